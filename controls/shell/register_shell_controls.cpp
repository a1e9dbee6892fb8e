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
} // namespace
} // namespace sxshell

bool RunShellFileDialog(TOpenDialog *Dialog, bool Save) {
    using namespace sxshell;
    auto *extras = dynamic_cast<TSxFileDialogExtras *>(Dialog);
    auto form = std::make_unique<TSxShellOpenSaveForm>(nullptr);
    form->SetCaption(!Dialog->Title().empty() ? Dialog->Title() : Save ? AnsiString("Save As") : AnsiString("Open"));
    form->SetAcceptCaption(Save ? "&Save" : "&Open");
    // The suite's dialogs drag and drop files like any shell view.
    TSxOpenSaveOptions options{osoAllowTree, osoShowHints, osoOleDrag, osoOleDrop};
    for (const auto &[from, to] : OptionMap)
        if (Dialog->Options().Contains(from))
            options.Include(to);
    if (extras && extras->FormState().ShowTree)
        options.Include(osoShowTree);
    form->SetOptions(options);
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
    form->OnTypeChanged = [Dialog, window](TObject *) {
        Dialog->SetFilterIndex(window->FilterIndex());
        if (Dialog->OnTypeChange)
            Dialog->OnTypeChange(Dialog);
    };
    form->OnSelectionChanged = [Dialog, window](TObject *) {
        // While the window runs, FileName is the selected file, as the handlers read it.
        if (TSxShellListData *data = window->ShellList()->SelectedData(); data && !data->IsFolder())
            Dialog->SetFileName(data->PathName());
        if (Dialog->OnSelectionChange)
            Dialog->OnSelectionChange(Dialog);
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
    form->OnFolderChanged = [Dialog](TObject *) {
        if (Dialog->OnFolderChange)
            Dialog->OnFolderChange(Dialog);
    };
    // The item filters, again whenever the dialog's change while the window runs.
    auto takeFilters = [extras, window] {
        window->ShellList()->OnAddItem = extras->OnAddListItem();
        window->ShellTree()->OnAddItem = extras->OnAddTreeItem();
    };
    if (extras) {
        takeFilters();
        extras->AddItemFiltersChanged = [takeFilters, window] {
            takeFilters();
            TSxShellTree *tree = window->ShellTree();
            const TItemIdList selected = tree->SelectedFolder();
            tree->RebuildTree();
            tree->SetSelectedFolder(selected);
            window->ShellList()->FillList();
        };
    }
    // While it runs the window is the dialog's form, for the handlers that extend it.
    Dialog->SetRunningForm(window);
    bool accepted = false;
    {
        TScopeExit done([Dialog, extras] {
            Dialog->SetRunningForm(nullptr);
            if (extras)
                extras->AddItemFiltersChanged = nullptr;
        });
        if (extras && extras->OnInitialized)
            extras->OnInitialized(Dialog);
        if (Dialog->OnShow)
            Dialog->OnShow(Dialog);
        accepted = form->ShowModal() == mrOk;
        if (Dialog->OnClose)
            Dialog->OnClose(Dialog);
    }
    Dialog->SetFilterIndex(form->FilterIndex());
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
