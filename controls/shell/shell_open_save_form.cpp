#include "controls/shell/shell_open_save_form.h"

#include "controls/shell/named_control.h"
#include "controls/shell/shell_text.h"
#include "controls/sx_combos.h"
#include "controls/sx_image_combo.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <sys/stat.h>

namespace openform {
namespace {
constexpr int Margin = 8;
constexpr int ButtonWidth = 75, ButtonHeight = 22;

bool HasWildcard(const AnsiString &Name) { return Name.find_first_of("*?") != AnsiString::npos; }

AnsiString NamePart(const AnsiString &Path) {
    return Path.substr(Path.rfind('/') == AnsiString::npos ? 0 : Path.rfind('/') + 1);
}

AnsiString FolderPart(const AnsiString &Path) {
    const size_t slash = Path.rfind('/');
    return slash == AnsiString::npos ? AnsiString() : Path.substr(0, slash + 1);
}
} // namespace
} // namespace openform

using namespace openform;

TSxShellOpenSaveForm::TSxShellOpenSaveForm(TComponent *AOwner) : TForm(AOwner) {
    SetCaption("Open");
    SetPosition(poScreenCenter);
    SetClientWidth(552);
    SetClientHeight(386);
    BuildControls();
}

TSxShellOpenSaveForm::~TSxShellOpenSaveForm() = default;

void TSxShellOpenSaveForm::BuildControls() {
    FLookInTxt = MakeNamedControl<TLabel>(this, "LookInTxt");
    FLookInTxt->SetCaption("Look &in:");
    FShellCombo = MakeNamedControl<TSxCustomImageComboBox>(this, "ShellCombo");
    FShellCombo->SetFreeObjOnDelete(true); // the window owns the folder items it adds
    FShellCombo->SetDropDownCount(16);
    FShellCombo->OnChange = [this](TObject *) {
        const int i = FShellCombo->ItemIndex();
        if (i >= 0 && size_t(i) < FComboFolders.size())
            FShellList->Folder().SetIdList(FComboFolders[size_t(i)]);
    };
    FUpOneLevelBtn = MakeNamedControl<TButton>(this, "UpOneLevelBtn");
    FUpOneLevelBtn->SetCaption("Up");
    FUpOneLevelBtn->SetHint("Up One Level");
    FUpOneLevelBtn->OnClick = [this](TObject *) { FShellList->UpOneLevel(1); };
    FCreateNewFolderBtn = MakeNamedControl<TButton>(this, "CreateNewFolderBtn");
    FCreateNewFolderBtn->SetCaption("New");
    FCreateNewFolderBtn->SetHint("Create New Folder");
    FCreateNewFolderBtn->OnClick = [this](TObject *) { FShellList->CreateFolderHere(); };
    FListBtn = MakeNamedControl<TButton>(this, "ListBtn");
    FListBtn->SetCaption("List");
    FListBtn->OnClick = [this](TObject *) { FShellList->SetViewStyle(vsList); };
    FDetailsBtn = MakeNamedControl<TButton>(this, "DetailsBtn");
    FDetailsBtn->SetCaption("Details");
    FDetailsBtn->OnClick = [this](TObject *) { FShellList->SetViewStyle(vsReport); };

    FShellList = MakeNamedControl<TSxShellList>(this, "ShellList");
    FShellList->SetViewStyle(vsReport);
    FShellList->SetOptions({sloAutoFill, sloDefaultKeyHandling, sloContextMenus, sloDynamicRefresh});
    FShellList->SetHideSelection(false);
    FShellList->OnChange = [this](TObject *, TListItem *, TItemChange Change) {
        if (Change == ctState)
            SelectionToName();
    };
    FShellList->OnSelectItem = [this](TObject *, TListItem *, bool) { SelectionToName(); };
    FShellList->OnFolderChanged = [this](TObject *) { FolderChanged(); };
    // A file opened in the list is the user's choice: the window closes through the checks.
    FShellList->OnDblClickOpen = [this](TObject *, bool &Handled) {
        Handled = true;
        SetModalResult(mrOk);
    };

    FFileNameTxt = MakeNamedControl<TLabel>(this, "FileNameTxt");
    FFileNameTxt->SetCaption("File &name:");
    FFilesOfTypeTxt = MakeNamedControl<TLabel>(this, "FilesOfTypeTxt");
    FFilesOfTypeTxt->SetCaption("Files of &type:");
    FFileNameEdt = MakeNamedControl<TEdit>(this, "FileNameEdt");
    FFileNameEdt->OnChange = [this](TObject *) {
        if (FShown && !FSettingName)
            FNameFromList = false;
    };
    FFileNameTxt->SetFocusControl(FFileNameEdt);
    FFileTypesCbx = MakeNamedControl<TSxComboBox>(this, "FileTypesCbx");
    FFileTypesCbx->SetStyle(csDropDownList);
    FFileTypesCbx->OnSelect = [this](TObject *) { TypeChanged(); };
    FFilesOfTypeTxt->SetFocusControl(FFileTypesCbx);
    FOpenBtn = MakeNamedControl<TButton>(this, "OpenBtn");
    FOpenBtn->SetCaption("&Open");
    FOpenBtn->SetDefault(true);
    FOpenBtn->SetModalResult(mrOk);
    FCancelBtn = MakeNamedControl<TButton>(this, "CancelBtn");
    FCancelBtn->SetCaption("Cancel");
    FCancelBtn->SetCancel(true);
    FCancelBtn->SetModalResult(mrCancel);
    FReadOnlyChk = MakeNamedControl<TCheckBox>(this, "ReadOnlyChk");
    FReadOnlyChk->SetCaption("Open as &read-only");
    FReadOnlyChk->OnClick = [this](TObject *) {
        if (FReadOnlyChk->Checked())
            FOptions.Include(osoReadOnly);
        else
            FOptions.Exclude(osoReadOnly);
    };
    Layout();
}

void TSxShellOpenSaveForm::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    FLookInTxt->SetBounds(Margin, 12, 60, 16);
    FShellCombo->SetBounds(72, 8, 253, 21);
    int x = 72 + 253 + Margin;
    for (TButton *b : {FUpOneLevelBtn, FCreateNewFolderBtn, FListBtn, FDetailsBtn}) {
        b->SetBounds(x, 8, 48, ButtonHeight);
        x += 48 + 4;
    }
    const int editsTop = h - 90;
    FShellList->SetBounds(Margin, 36, w - 2 * Margin, editsTop - 36 - Margin);
    const int buttonLeft = w - ButtonWidth - Margin;
    FFileNameTxt->SetBounds(Margin, editsTop + 10, 80, 16);
    FFilesOfTypeTxt->SetBounds(Margin, editsTop + 38, 80, 16);
    FFileNameEdt->SetBounds(96, editsTop + 6, buttonLeft - 96 - Margin, 21);
    FFileTypesCbx->SetBounds(96, editsTop + 34, buttonLeft - 96 - Margin, 21);
    FReadOnlyChk->SetBounds(96, editsTop + 62, 233, 17);
    FOpenBtn->SetBounds(buttonLeft, editsTop + 6, ButtonWidth, ButtonHeight);
    FCancelBtn->SetBounds(buttonLeft, editsTop + 33, ButtonWidth, ButtonHeight);
}

void TSxShellOpenSaveForm::SetOptions(TSxOpenSaveOptions Value) {
    FOptions = Value;
    TSxShellListOptions list = FShellList->Options();
    if (Value.Contains(osoShowHidden))
        list.Include(sloShowHidden);
    else
        list.Exclude(sloShowHidden);
    FShellList->SetOptions(list);
    FShellList->SetMultiSelect(Value.Contains(osoAllowMultiselect));
    FReadOnlyChk->SetVisible(!Value.Contains(osoHideReadOnly));
    FReadOnlyChk->SetChecked(Value.Contains(osoReadOnly));
    SetShowHint(Value.Contains(osoShowHints));
}

void TSxShellOpenSaveForm::SetFilter(const AnsiString &Value) {
    FShellList->SetFileFilter(AnsiString());
    for (const TFilterItem &item : ParseFilter(Value)) {
        FTypes.push_back(item);
        FFileTypesCbx->Items()->Add(item.Description);
    }
}

int TSxShellOpenSaveForm::FilterIndex() const {
    return FFileTypesCbx->Items()->Count() == 0 ? 0 : FFileTypesCbx->ItemIndex() + 1;
}

void TSxShellOpenSaveForm::SetFilterIndex(int Value) {
    if (Value >= 1 && Value <= int(FTypes.size())) {
        FFileTypesCbx->SetItemIndex(Value - 1);
        TypeChanged();
    } else if (!FTypes.empty()) {
        // Out of range: the first type shows, and so does its mask.
        FFileTypesCbx->SetItemIndex(0);
        TypeChanged();
    }
}

AnsiString TSxShellOpenSaveForm::FileNameText() const { return FFileNameEdt->Text(); }

AnsiString TSxShellOpenSaveForm::FileName() const {
    if (!FShown && FAccepted.empty())
        return FFileNameEdt->Text();
    return FAccepted.empty() ? AnsiString() : FAccepted.front();
}

void TSxShellOpenSaveForm::SetFileName(const AnsiString &Value) {
    FSettingName = true;
    FFileNameEdt->SetText(Value);
    FSettingName = false;
}

void TSxShellOpenSaveForm::SetAcceptCaption(const AnsiString &Value) { FOpenBtn->SetCaption(Value); }

void TSxShellOpenSaveForm::TypeChanged() {
    if (!FWildcard.empty())
        SetFileName(AnsiString());
    FWildcard.clear();
    const int i = FFileTypesCbx->ItemIndex();
    FShellList->SetFileFilter(i >= 0 && size_t(i) < FTypes.size() ? FTypes[size_t(i)].Mask : AnsiString());
    if (FShown && OnTypeChanged)
        OnTypeChanged(this);
}

void TSxShellOpenSaveForm::DoShow() {
    TForm::DoShow();
    // The first folder: the initial one, else the folder part of the name, else the current one.
    AnsiString folder = FInitialDir;
    const AnsiString typed = FFileNameEdt->Text();
    if (folder.empty() && typed.find('/') != AnsiString::npos) {
        folder = FolderPart(typed);
        if (!NamePart(typed).empty())
            SetFileName(NamePart(typed));
    }
    if (folder.empty() || !DirectoryExists(folder))
        folder = GetCurrentDir();
    if (!FShellList->Folder().SetPathName(folder))
        FShellList->FillList();
    FillShellCombo();
    FNameFromList = true;
    FShown = true;
    FFileNameEdt->SetFocus();
}

void TSxShellOpenSaveForm::DoHide() {
    FShown = false;
    TForm::DoHide();
}

// The combo shows the way from the desktop down to the listed folder.
void TSxShellOpenSaveForm::FillShellCombo() {
    FComboFolders.clear();
    FShellCombo->BeginUpdate();
    FShellCombo->ClearItems();
    const TItemIdList &current = FShellList->Folder().IdList();
    TSxIdListArray chain(&current);
    for (int level = chain.Count(); level >= 0; --level) {
        const TItemIdList *ancestor = chain.GetAncestor(level);
        if (!ancestor)
            continue;
        FComboFolders.push_back(*ancestor);
        FShellCombo->AddItem(GetIdListDisplayName(ancestor), -1, chain.Count() - level);
    }
    FShellCombo->EndUpdate();
    auto keep = std::move(FShellCombo->OnChange);
    FShellCombo->SetItemIndex(int(FComboFolders.size()) - 1);
    FShellCombo->OnChange = std::move(keep);
}

void TSxShellOpenSaveForm::FolderChanged() {
    FillShellCombo();
    if (FShown && OnFolderChanged)
        OnFolderChanged(this);
}

// Several selected files become quoted names; one file its name.
void TSxShellOpenSaveForm::SelectionToName() {
    if (!FShown)
        return;
    std::vector<TSxShellListData *> files;
    for (int i = 0; i < FShellList->Items()->Count(); ++i)
        if (FShellList->Items()->Item(i)->Selected())
            if (TSxShellListData *data = FShellList->ItemData(i); data && !data->IsFolder())
                files.push_back(data);
    if (files.size() > 1) {
        AnsiString text;
        for (TSxShellListData *data : files)
            text += (text.empty() ? "\"" : " \"") + data->FileName() + "\"";
        SetFileName(text);
    } else if (files.size() == 1) {
        SetFileName(files[0]->DisplayName());
    }
    FNameFromList = true;
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

bool TSxShellOpenSaveForm::Message(const AnsiString &Text, TShellMessageKind Kind) {
    TForm *box = CreateMessageDialog(
        Text, Kind == smkQuestion ? (Text.find("Create") != AnsiString::npos ? mtConfirmation : mtWarning) : mtWarning,
        Kind == smkQuestion ? TMsgDlgButtons{mbYes, mbNo} : TMsgDlgButtons{mbOK});
    std::unique_ptr<TForm> owned(box);
    box->SetCaption(Caption());
    return box->ShowModal() == mrYes;
}

bool TSxShellOpenSaveForm::NavigateIfFolder(const AnsiString &Path) {
    struct stat st {};
    if (::stat(Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    FShellList->Folder().SetPathName(Path);
    FFileNameEdt->SelectAll();
    return true;
}

bool TSxShellOpenSaveForm::ValidateFileNames(const AnsiString &Text) {
    FAccepted.clear();
    const std::vector<AnsiString> names =
        Text.find('"') != AnsiString::npos ? SplitQuotedNames(Text) : std::vector<AnsiString>{Text};
    const AnsiString folder = FShellList->Folder().PathName();
    bool any = false;
    for (const AnsiString &name : names) {
        if (!FOptions.Contains(osoNoValidate) && !IsValidFileName(Text)) {
            Message(Text + "\nThe above file name is invalid.", smkWarning);
            FAccepted.clear();
            return false;
        }
        AnsiString path = ResolveTypedName(folder, name);
        if (path.empty())
            continue;
        if (NavigateIfFolder(path)) {
            FAccepted.clear();
            return false;
        }
        if (names.size() == 1) {
            TSxShellListData *selected = FShellList->SelectedData();
            if (FNameFromList && selected && !selected->IsFolder()) {
                path = selected->PathName();
            } else {
                const int type = FFileTypesCbx->ItemIndex();
                ApplyDefaultExtension(path, FDefaultExt,
                                      type >= 0 && size_t(type) < FTypes.size() ? FTypes[size_t(type)].Mask
                                                                                : AnsiString(),
                                      FOptions, &IsRegisteredExtension);
                if (!SameText(IncludeTrailingChar(FolderPart(path), '/'), IncludeTrailingChar(folder, '/')) &&
                    DirectoryExists(FolderPart(path)))
                    FShellList->Folder().SetPathName(FolderPart(path));
                // Two listed items whose names differ only in case: the user must choose.
                TListItem *match = nullptr;
                for (int i = 0; i < FShellList->Items()->Count(); ++i) {
                    TListItem *item = FShellList->Items()->Item(i);
                    if (!SameText(item->Caption(), NamePart(path)))
                        continue;
                    if (match) {
                        Message(FormatStrPos("More than one file has the name '%1'.\n\nChoose one from the list of "
                                             "files.",
                                             {NamePart(path)}),
                                smkWarning);
                        FShellList->SetSelected(match);
                        FShellList->SetItemFocused(match);
                        FShellList->SetFocus();
                        FAccepted.clear();
                        return false;
                    }
                    match = item;
                }
                if (match)
                    if (auto *data = static_cast<TSxShellListData *>(match->Data()))
                        path = data->PathName();
            }
        }
        if (!CheckChosenFile(path, FOptions,
                             [this](const AnsiString &T, TShellMessageKind K) { return Message(T, K); })) {
            FAccepted.clear();
            return false;
        }
        FAccepted.push_back(path);
        any = true;
    }
    return any;
}

bool TSxShellOpenSaveForm::CloseQuery() {
    if (!TForm::CloseQuery())
        return false;
    bool close = true;
    if (ModalResult() == mrOk) {
        const AnsiString text = Trim(FFileNameEdt->Text());
        const AnsiString name = NamePart(text);
        if (HasWildcard(name)) {
            // A pattern filters the list and the window stays.
            if (!FolderPart(text).empty())
                NavigateIfFolder(ResolveTypedName(FShellList->Folder().PathName(), FolderPart(text)));
            FWildcard = name;
            FShellList->SetFileFilter(name);
            SetFileName(name);
            FFileNameEdt->SelectAll();
            close = false;
        } else {
            close = ValidateFileNames(text);
        }
    }
    if (close && !FOptions.Contains(osoNoChangeDir) && !FShellList->Folder().PathName().empty())
        SetCurrentDir(FShellList->Folder().PathName());
    return close;
}
