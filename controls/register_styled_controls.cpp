#include "controls/register_styled_controls.h"

#include "controls/sx_background.h"
#include "controls/sx_buttons.h"
#include "controls/sx_color_picker.h"
#include "controls/sx_combos.h"
#include "controls/sx_dialogs.h"
#include "controls/sx_edits.h"
#include "controls/sx_frame_controller.h"
#include "controls/sx_list_box.h"
#include "controls/sx_pages.h"
#include "controls/sx_panels.h"
#include "controls/sx_popup.h"
#include "controls/sx_reg_ini_file.h"
#include "controls/sx_splitter.h"
#include "controls/sx_status_bar.h"
#include "controls/sx_toolbar.h"
#include "controls/sx_tree_view.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/register_std_controls.h"

void RegisterStyledControls() {
    RegisterStandardControls();
    RegisterClasses({&TSxEdit::StaticClass,          &TSxMemo::StaticClass,
                     &TSxSpinEdit::StaticClass,      &TSxColorEdit::StaticClass,
                     &TSxButton::StaticClass,        &TSxBitBtn::StaticClass,
                     &TSxCheckBox::StaticClass,      &TSxRadioButton::StaticClass,
                     &TSxPanel::StaticClass,         &TSxGroupBox::StaticClass,
                     &TSxLabel::StaticClass,         &TSxComboBox::StaticClass,
                     &TSxFontComboBox::StaticClass,  &TSxToolbar::StaticClass,
                     &TSxToolButton::StaticClass,    &TSxPageControl::StaticClass, &TSxSplitter::StaticClass,
                     &TSxTabSheet::StaticClass,      &TSxTabControl::StaticClass, &TSxOpenDialog::StaticClass,
                     &TSxSaveDialog::StaticClass,    &TSxFrameController::StaticClass,
                     &TSxControlButton::StaticClass, &TSxBackground::StaticClass, &TSxSpinButtons::StaticClass,
                     &TSxStatusBar::StaticClass,     &TSxListBox::StaticClass,
                     &TSxTreeView::StaticClass,      &TSxRichEdit::StaticClass,
                     &TSxPopupPanel::StaticClass,    &TSxBorder::StaticClass,
                     &TSxColorPicker::StaticClass,   &TSxCustomColors::StaticClass,
                     &TSxRegIniFile::StaticClass});
}
