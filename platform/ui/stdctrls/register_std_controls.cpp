#include "platform/ui/stdctrls/register_std_controls.h"

#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/list_view.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/status_bar.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"
#include "platform/ui/stdctrls/tool_bar.h"
#include "platform/ui/stdctrls/tree_view.h"

void RegisterStandardControls() {
    RegisterClasses({&TLabel::StaticClass,         &TEdit::StaticClass,        &TMemo::StaticClass,
                     &TRichEdit::StaticClass,      &TButton::StaticClass,      &TBitBtn::StaticClass,
                     &TSpeedButton::StaticClass,   &TCheckBox::StaticClass,    &TRadioButton::StaticClass,
                     &TGroupBox::StaticClass,      &TRadioGroup::StaticClass,  &TPanel::StaticClass,
                     &TScrollBox::StaticClass,     &TBevel::StaticClass,       &TShape::StaticClass,
                     &TImage::StaticClass,         &TListBox::StaticClass,     &TComboBox::StaticClass,
                     &TImageList::StaticClass,     &TActionList::StaticClass,  &TAction::StaticClass,
                     &TEditCut::StaticClass,       &TEditCopy::StaticClass,    &TEditPaste::StaticClass,
                     &TEditSelectAll::StaticClass, &TEditUndo::StaticClass,    &TEditDelete::StaticClass,
                     &TTabControl::StaticClass,    &TPageControl::StaticClass, &TTabSheet::StaticClass,
                     &TMainMenu::StaticClass,      &TPopupMenu::StaticClass,   &TMenuItem::StaticClass,
                     &TToolBar::StaticClass,       &TToolButton::StaticClass,  &TStatusBar::StaticClass,
                     &TTreeView::StaticClass,      &TListView::StaticClass,    &TScrollBar::StaticClass,
                     &TTrackBar::StaticClass,      &TProgressBar::StaticClass, &TUpDown::StaticClass,
                     &TSplitter::StaticClass,      &TOpenDialog::StaticClass,  &TSaveDialog::StaticClass,
                     &TColorDialog::StaticClass,   &TFontDialog::StaticClass});
    stdctrls::InstallMenuHooks();
}
