#include "editor/dialogs/dialog_setup.h"

#include "editor/dialogs/history_edit.h"
#include "editor/valueedit/popup_list_box.h"
#include "platform/core/text_form.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/register_std_controls.h"

#include "platform/ui/stdctrls/buttons.h"
#include <mutex>

bool EdShowHelpButtons = false;

void NotifyChildControls(TCustomForm *Form) {
    if (!Form)
        return;
    for (int i = 0; i < Form->ControlCount(); ++i)
        Form->Controls(i)->Perform(EdNotifyChildMessage, 0, 0);
}
bool EdUseApplicationFont = true;

void ApplyMainFormFont(TCustomForm *Form) {
    if (EdUseApplicationFont && Form->ParentFont() && Application && Application->MainForm() &&
        Application->MainForm() != Form)
        Form->SetFont(Application->MainForm()->Font());
}

void SetupDialogButtons(TButton *Ok, TButton *Cancel, TButton *Help) {
    Ok->SetCaption("OK");
    Cancel->SetCaption("Cancel");
    Help->SetCaption("&Help");
    Help->SetVisible(EdShowHelpButtons);
    if (!EdShowHelpButtons) {
        Ok->SetLeft(Cancel->Left());
        Cancel->SetLeft(Help->Left());
    }
}

void RegisterEditorDialogClasses() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        RegisterStandardControls();
        RegisterClasses({&TEdHistoryEditor::StaticClass, &TPopupListBox::StaticClass});
    });
}
