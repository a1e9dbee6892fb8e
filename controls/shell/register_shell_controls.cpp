#include "controls/shell/register_shell_controls.h"

#include "controls/register_styled_controls.h"
#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_folder_dialog.h"
#include "controls/shell/shell_open_save_form.h"
#include "controls/shell/shell_tree.h"
#include "controls/sx_dialogs.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text_form.h"

#include <memory>
#include <optional>

namespace sxshell {
namespace {
// The dialog's options as the window's, and back.
const std::pair<TOpenOption, TSxOpenSaveOption> OptionMap[] = {
    {ofAllowMultiSelect, osoAllowMultiselect},
    {ofCreatePrompt, osoCreatePrompt},
    {ofExtensionDifferent, osoExtensionDifferent},
    {ofFileMustExist, osoFileMustExist},
    {ofHideReadOnly, osoHideReadOnly},
    {ofNoChangeDir, osoNoChangeDir},
    {ofNoDereferenceLinks, osoNoDereferenceLinks},
    {ofNoReadOnlyReturn, osoNoReadOnlyReturn},
    {ofNoValidate, osoNoValidate},
    {ofOverwritePrompt, osoOverwritePrompt},
    {ofReadOnly, osoReadOnly},
    {ofPathMustExist, osoPathMustExist},
    {ofShowHelp, osoShowHelp},
    {ofForceShowHidden, osoShowHidden},
};

// The window's options for the dialog's; the tree's state is the window's own.
TSxOpenSaveOptions WindowOptions(TOpenOptions From, bool ShowTree) {
    // The suite's dialogs drag and drop files like any shell view.
    TSxOpenSaveOptions options{osoAllowTree, osoShowHints, osoOleDrag, osoOleDrop};
    for (const auto &[from, to] : OptionMap)
        if (From.Contains(from))
            options.Include(to);
    if (ShowTree)
        options.Include(osoShowTree);
    return options;
}

// The open window's side of the dialog's writes.
class TRunningWindowLink : public TSxRunningFileWindow {
  public:
    TRunningWindowLink(TSxShellOpenSaveForm *Window, TSxFileDialogExtras *Extras) : FWindow(Window), FExtras(Extras) {}
    void TakeOptions(TOpenOptions Value) override {
        FWindow->SetOptions(WindowOptions(Value, FWindow->Options().Contains(osoShowTree)));
    }
    void TakeFilter(const AnsiString &Value) override {
        const int index = FWindow->FilterIndex();
        FWindow->SetFilter(Value);
        FWindow->SetFilterIndex(index);
    }
    int FilterIndex() const override { return FWindow->FilterIndex(); }
    void TakeFilterIndex(int Value) override {
        // A handler of the type change may write the index it was told.
        if (Value != FWindow->FilterIndex())
            FWindow->SetFilterIndex(Value);
    }
    void TakeSplitterPos(int Value) override { FWindow->SetSplitterPos(Value); }
    void TakeAddItemFilters() override {
        TakeFilters();
        TSxShellTree *tree = FWindow->ShellTree();
        const TItemIdList selected = tree->SelectedFolder();
        tree->RebuildTree();
        tree->SetSelectedFolder(selected);
        FWindow->ShellList()->FillList();
    }
    void TakeFilters() {
        FWindow->ShellList()->OnAddItem = FExtras->OnAddListItem();
        FWindow->ShellTree()->OnAddItem = FExtras->OnAddTreeItem();
    }

  private:
    TSxShellOpenSaveForm *FWindow;
    TSxFileDialogExtras *FExtras;
};
} // namespace
} // namespace sxshell

bool RunShellFileDialog(TOpenDialog *Dialog, bool Save) {
    using namespace sxshell;
    auto *extras = dynamic_cast<TSxFileDialogExtras *>(Dialog);
    auto form = std::make_unique<TSxShellOpenSaveForm>(nullptr);
    form->SetCaption(!Dialog->Title().empty() ? Dialog->Title() : Save ? AnsiString("Save As") : AnsiString("Open"));
    form->SetAcceptCaption(Save ? "&Save" : "&Open");
    form->SetOptions(WindowOptions(Dialog->Options(), extras && extras->FormState().ShowTree));
    if (extras) {
        const TSxFileDialogFormState &state = extras->FormState();
        ApplyFormState(state, form.get());
        form->SetSplitterPos(state.FormSplitterPos);
        form->OnHelp = extras->OnHelp;
    }
    form->SetHelpContext(Dialog->HelpContext());
    form->SetInitialDir(Dialog->InitialDir());
    form->SetFileName(Dialog->FileName());
    form->SetDefaultExt(Dialog->DefaultExt());
    form->SetFilter(Dialog->Filter());
    form->SetFilterIndex(Dialog->FilterIndex());
    TSxShellOpenSaveForm *window = form.get();
    // The suite's own events have the window as Sender.
    auto fire = [extras, window](TNotifyEvent TSxFileDialogExtras::*Event) {
        if (extras && extras->*Event)
            (extras->*Event)(window);
    };
    form->OnTypeChanged = [Dialog, window, fire](TObject *) {
        Dialog->TOpenDialog::SetFilterIndex(window->FilterIndex());
        if (Dialog->OnTypeChange)
            Dialog->OnTypeChange(Dialog);
        fire(&TSxFileDialogExtras::OnTypeChanged);
    };
    form->OnSelectionChanged = [Dialog, window, fire](TObject *) {
        // While the window runs, FileName is what the handlers read as the choice: the selected
        // file, else the name typed, in the folder listed (a preview of the file selected before
        // would show what Open no longer takes).
        if (TSxShellListData *data = window->ShellList()->SelectedData(); data && !data->IsFolder())
            Dialog->SetFileName(data->PathName());
        else
            Dialog->SetFileName(window->TypedPath());
        if (Dialog->OnSelectionChange)
            Dialog->OnSelectionChange(Dialog);
        fire(&TSxFileDialogExtras::OnSelectionChanged);
    };
    // The dialog's owner may still refuse the checked names; the window then stays open.
    form->OnFileOk = [Dialog, window](TObject *, bool &CanClose) {
        if (!Dialog->OnCanClose || window->FileNames().empty())
            return;
        Dialog->Files()->Clear();
        for (const AnsiString &name : window->FileNames())
            Dialog->Files()->Add(name);
        Dialog->SetFileName(window->FileNames().front());
        Dialog->OnCanClose(Dialog, CanClose);
        Dialog->Files()->Clear();
    };
    form->OnFolderChanged = [Dialog, fire](TObject *) {
        if (Dialog->OnFolderChange)
            Dialog->OnFolderChange(Dialog);
        fire(&TSxFileDialogExtras::OnFolderChanged);
    };
    // While the window runs, the dialog's writes reach it at once.
    std::optional<TRunningWindowLink> link;
    if (extras) {
        form->OnFormShow = extras->OnFormShow;
        form->OnFormClose = extras->OnFormClose;
        link.emplace(window, extras);
        link->TakeFilters();
        extras->RunningWindow = &*link;
    }
    // While it runs the window is the dialog's form, for the handlers that extend it.
    Dialog->SetRunningForm(window);
    bool accepted = false;
    {
        TScopeExit done([Dialog, extras] {
            Dialog->SetRunningForm(nullptr);
            if (extras)
                extras->RunningWindow = nullptr;
        });
        if (extras && extras->OnInitialized)
            extras->OnInitialized(Dialog);
        if (Dialog->OnShow)
            Dialog->OnShow(Dialog);
        accepted = form->ShowModal() == mrOk;
        if (Dialog->OnClose)
            Dialog->OnClose(Dialog);
    }
    Dialog->TOpenDialog::SetFilterIndex(form->FilterIndex());
    if (extras) {
        TSxFileDialogFormState &state = extras->FormState();
        TakeFormState(state, form.get());
        state.ShowTree = form->Options().Contains(osoShowTree);
        state.FormSplitterPos = form->SplitterPos();
    }
    // Every run replaces the chosen names: a cancelled one leaves none.
    Dialog->Files()->Clear();
    if (!accepted) {
        Dialog->SetFileName(AnsiString());
        return false;
    }
    TOpenOptions back = Dialog->Options();
    for (const TOpenOption o : {ofReadOnly, ofExtensionDifferent}) {
        const auto it =
            std::find_if(std::begin(OptionMap), std::end(OptionMap), [o](const auto &Pair) { return Pair.first == o; });
        if (form->Options().Contains(it->second))
            back.Include(o);
        else
            back.Exclude(o);
    }
    Dialog->SetOptions(back);
    for (const AnsiString &name : form->FileNames())
        Dialog->Files()->Add(name);
    Dialog->SetFileName(form->FileName());
    return true;
}

void RegisterShellControls() {
    RegisterStyledControls();
    RegisterClasses({&TSxShellList::StaticClass, &TSxShellTree::StaticClass, &TSxShellCombo::StaticClass,
                     &TSxSelectFolderDialog::StaticClass});
    SetSxFileDialogWindow(&RunShellFileDialog);
}
