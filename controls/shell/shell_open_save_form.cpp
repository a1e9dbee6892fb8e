#include "controls/shell/shell_open_save_form.h"

#include "controls/shell/option_map.h"
#include "platform/ui/stdctrls/menus.h"

#include "controls/shell/named_control.h"
#include "controls/shell/shell_column_widths.h"
#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_id_list.h"
#include "controls/shell/shell_text.h"
#include "controls/shell/shell_tree.h"
#include "controls/sx_combos.h"
#include "controls/sx_splitter.h"
#include "controls/sx_toolbar.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <sys/stat.h>

namespace sxshell {
namespace {
constexpr int Margin = 8;
constexpr int ButtonWidth = 75, ButtonHeight = 22;
constexpr int JumpsWidth = 105, JumpHeight = 65, EditsHeight = 90;

// The places bar: each button browses to its special folder.
struct TJump {
    const char *Name;
    int Folder;
};
constexpr TJump Jumps[] = {
    {"BtnJumpDesktop", sfDesktop},
    {"BtnJumpHome", sfProfile},
    {"BtnJumpDocuments", sfPersonal},
    {"BtnJumpComputer", sfDrives},
};

bool HasWildcard(const AnsiString &Name) { return Name.find_first_of("*?") != AnsiString::npos; }

AnsiString NamePart(const AnsiString &Path) {
    return Path.substr(Path.rfind('/') == AnsiString::npos ? 0 : Path.rfind('/') + 1);
}

AnsiString FolderPart(const AnsiString &Path) {
    const size_t slash = Path.rfind('/');
    return slash == AnsiString::npos ? AnsiString() : Path.substr(0, slash + 1);
}
} // namespace
} // namespace sxshell

using namespace sxshell;

TSxShellOpenSaveForm::TSxShellOpenSaveForm(TComponent *AOwner) : TForm(AOwner), FGlyphs(MakeShellGlyphs()) {
    SetCaption("Open");
    SetPosition(poScreenCenter);
    SetClientWidth(552);
    SetClientHeight(386);
    SetKeyPreview(true);
    BuildControls();
    OnKeyDown = [this](TObject *, unsigned short &Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
}

TSxShellOpenSaveForm::~TSxShellOpenSaveForm() = default;

void TSxShellOpenSaveForm::BuildPlaces() {
    FPnlJumps = MakeNamedControl<TPanel>(this, "PnlJumps");
    FPnlJumps->SetBevelOuter(bvNone);
    FPnlJumps->SetColor(clAppWorkSpace);
    int top = 8;
    for (const TJump &jump : Jumps) {
        auto *button = new TSxToolButton(this);
        button->SetName(jump.Name);
        button->SetParent(FPnlJumps);
        button->SetTag(jump.Folder);
        const std::optional<TItemIdList> place = GetSpecialFolderLocation(jump.Folder);
        button->SetCaption(place ? GetIdListDisplayName(&*place) : AnsiString());
        button->SetImages(FGlyphs.get());
        button->SetImageIndex(place ? ShellComboImageIndex(*place, false) : -1);
        button->SetLayout(blGlyphTop);
        button->SetShowCaption(true);
        button->SetFlat(true);
        button->SetBounds(8, top, JumpsWidth - 16, JumpHeight);
        button->OnClick = [this, button](TObject *) { JumpTo(int(button->Tag())); };
        top += JumpHeight;
    }
}

void TSxShellOpenSaveForm::BuildControls() {
    BuildPlaces();
    FLookInTxt = MakeNamedControl<TLabel>(this, "LookInTxt");
    FLookInTxt->SetCaption("Look &in:");
    FShellCombo = MakeNamedControl<TSxShellCombo>(this, "ShellCombo");
    FShellCombo->SetDropDownCount(16);
    FShellCombo->SetAutoDropDownCount(false);
    FLookInTxt->SetFocusControl(FShellCombo);
    auto tool = [this](const char *Name, const AnsiString &Caption, const AnsiString &Hint) {
        TSxToolButton *b = MakeNamedControl<TSxToolButton>(this, Name);
        b->SetCaption(Caption);
        b->SetShowCaption(true);
        b->SetHint(Hint);
        b->SetFlat(true);
        return b;
    };
    FUpOneLevelBtn = tool("UpOneLevelBtn", "Up", "Up One Level");
    FUpOneLevelBtn->OnClick = [this](TObject *) { FShellCombo->UpLevels(1); };
    FShowDesktopBtn = tool("ShowDesktopBtn", "Desktop", "Show Desktop");
    FShowDesktopBtn->OnClick = [this](TObject *) { JumpTo(sfDesktop); };
    FCreateNewFolderBtn = tool("CreateNewFolderBtn", "New", "Create New Folder");
    FCreateNewFolderBtn->OnClick = [this](TObject *) { CreateNewFolderBtnClick(); };
    FShowTreeBtn = tool("ShowTreeBtn", "Tree", "Show Tree (F12)");
    FShowTreeBtn->SetGroupIndex(2);
    FShowTreeBtn->SetAllowAllUp(true);
    FShowTreeBtn->OnClick = [this](TObject *) { ShowTree(FShowTreeBtn->Down()); };
    FListBtn = tool("ListBtn", "List", "List|Displays items in a list.");
    FListBtn->SetGroupIndex(1);
    FListBtn->SetDown(true);
    FListBtn->OnClick = [this](TObject *) { ViewBtnClick(vsList); };
    FDetailsBtn = tool("DetailsBtn", "Details", "Details|Displays information about each item in the window.");
    FDetailsBtn->SetGroupIndex(1);
    FDetailsBtn->OnClick = [this](TObject *) { ViewBtnClick(vsReport); };

    FSplitter = MakeNamedControl<TSxSplitter>(this, "SxSplitter1");
    FSplitter->SetBevelOuter(bvNone);
    FSplitter->SetSplitterWidth(7);
    FSplitter->SetHotSpotVisible(true);
    FSplitter->SetUseGradients(true);
    FSplitter->SetPosition(160);
    FShellTree = new TSxShellTree(this);
    FShellTree->SetName("ShellTree");
    FShellTree->SetParent(FSplitter->UpperLeft());
    FShellTree->SetAlign(alClient);
    FShellTree->SetTabStop(false);
    FSplitter->UpperLeft()->SetVisible(false);
    FShellList = new TSxShellList(this);
    FShellList->SetName("ShellList");
    FShellList->SetParent(FSplitter->LowerRight());
    FShellList->SetAlign(alClient);
    FShellList->SetViewStyle(vsList);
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
    FShellCombo->SetShellList(FShellList);
    MakeListPopup();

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
    FHelpBtn = MakeNamedControl<TButton>(this, "HelpBtn");
    FHelpBtn->SetCaption("&Help");
    FHelpBtn->SetVisible(false);
    FHelpBtn->OnClick = [this](TObject *) { HelpBtnClick(); };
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

void TSxShellOpenSaveForm::Resize() {
    TForm::Resize();
    if (FShellList)
        Layout();
}

void TSxShellOpenSaveForm::Layout() {
    // A dialog that extends the window (a picture preview) puts its own panels to the right of or
    // below the area the window had; the window keeps to what is left.
    int w = ClientWidth(), h = ClientHeight(), jumpsHeight = h;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (c->Owner() == this || !c->Visible())
            continue;
        if (c->Left() > JumpsWidth) {
            w = std::min(w, c->Left());
        } else if (c->Top() > 0) {
            h = std::min(h, c->Top());
            // A strip that starts beside the places bar leaves the bar its full height.
            if (c->Left() < JumpsWidth)
                jumpsHeight = std::min(jumpsHeight, c->Top());
        }
    }
    FPnlJumps->SetBounds(0, 0, JumpsWidth, jumpsHeight);
    const int left = JumpsWidth + Margin;
    FLookInTxt->SetBounds(left, 12, 52, 16);
    // The tool buttons show their captions: each as wide as its text, the combo takes the rest.
    const std::vector<TSxToolButton *> tools{FUpOneLevelBtn, FShowDesktopBtn, FCreateNewFolderBtn,
                                             FShowTreeBtn,   FListBtn,        FDetailsBtn};
    Canvas()->SetFont(Font());
    int toolsWidth = 0;
    for (TSxToolButton *b : tools)
        if (b->Visible())
            toolsWidth += Canvas()->TextWidth(b->Caption()) + 12 + 2;
    FShellCombo->SetBounds(left + 56, 8, std::max(120, w - left - 56 - toolsWidth - 2 * Margin), 22);
    int x = FShellCombo->Left() + FShellCombo->Width() + Margin;
    for (TSxToolButton *b : tools) {
        if (!b->Visible())
            continue;
        const int width = Canvas()->TextWidth(b->Caption()) + 12;
        b->SetBounds(x, 8, width, ButtonHeight);
        x += width + 2;
    }
    const int editsTop = h - EditsHeight;
    const int splitTop = FShellCombo->Top() + FShellCombo->Height() + Margin;
    FSplitter->SetBounds(left, splitTop, w - left - Margin, editsTop - splitTop);
    FSplitter->UpdatePanes(); // before the window exists no size message does it
    const int buttonLeft = w - ButtonWidth - Margin;
    FFileNameTxt->SetBounds(left, editsTop + 10, 80, 16);
    FFilesOfTypeTxt->SetBounds(left, editsTop + 38, 80, 16);
    FFileNameEdt->SetBounds(left + 88, editsTop + 6, buttonLeft - left - 88 - Margin, 21);
    FFileTypesCbx->SetBounds(left + 88, editsTop + 34, buttonLeft - left - 88 - Margin, 21);
    FReadOnlyChk->SetBounds(left + 88, editsTop + 62, 233, 17);
    FOpenBtn->SetBounds(buttonLeft, editsTop + 6, ButtonWidth, ButtonHeight);
    FCancelBtn->SetBounds(buttonLeft, editsTop + 33, ButtonWidth, ButtonHeight);
    FHelpBtn->SetBounds(buttonLeft, editsTop + 60, ButtonWidth, ButtonHeight);
}

// The new folder goes where the user can see it: into the tree when the tree has the focus, or
// when the list hides its folders beside the tree.
void TSxShellOpenSaveForm::CreateNewFolderBtnClick() {
    if (FShellTree->Focused() || (TreeShown() && FOptions.Contains(osoHideFoldersInListWhenTreeVisible)))
        FShellTree->CreateFolderHere();
    else
        FShellList->CreateFolderHere();
}

void TSxShellOpenSaveForm::SetOptions(TSxOpenSaveOptions Value) {
    FOptions = Value;
    FShellList->SetOptions(FollowOptions<TSxOpenSaveOption, TSxShellListOption>(
        FShellList->Options(), Value,
        {{osoOleDrag, sloOleDrag},
         {osoOleDrop, sloOleDrop},
         {osoShowHidden, sloShowHidden},
         {osoHideFoldersInListWhenTreeVisible, sloHideFoldersWhenLinkedToTree}}));
    FShellTree->SetOptions(FollowOptions<TSxOpenSaveOption, TSxShellTreeOption>(
        FShellTree->Options(), Value,
        {{osoOleDrag, stoOleDrag}, {osoOleDrop, stoOleDrop}, {osoShowHidden, stoShowHidden}}));
    FShellList->SetMultiSelect(Value.Contains(osoAllowMultiselect));
    FReadOnlyChk->SetVisible(!Value.Contains(osoHideReadOnly));
    FReadOnlyChk->SetChecked(Value.Contains(osoReadOnly));
    FHelpBtn->SetVisible(Value.Contains(osoShowHelp));
    SetShowHint(Value.Contains(osoShowHints));
}

void TSxShellOpenSaveForm::SetInitialDir(const AnsiString &Value) {
    FInitialDir = Value;
    if (!Value.empty())
        FShellList->Folder().SetPathName(Value);
}

int TSxShellOpenSaveForm::SplitterPos() const { return FSplitter->Position(); }

void TSxShellOpenSaveForm::SetSplitterPos(int Value) {
    // Negative: the designed position stays.
    if (Value >= 0)
        FSplitter->SetPosition(Value);
}

bool TSxShellOpenSaveForm::TreeShown() const { return FSplitter->UpperLeft()->Visible(); }

void TSxShellOpenSaveForm::ShowTree(bool On) {
    if (On) {
        if (FShellCombo->ShellTree() == FShellTree && TreeShown())
            return;
        FShowTreeBtn->SetDown(true);
        try {
            // The tree drives the list; the combo follows the tree.
            FShellTree->SetShellList(FShellList);
            FShellCombo->SetShellList(nullptr);
            FShellCombo->SetShellTree(FShellTree);
            FSplitter->UpperLeft()->SetVisible(true);
            FSplitter->SetPosition(FSplitter->Position() < 0 ? 200 : FSplitter->Position());
        } catch (...) {
            FShowTreeBtn->SetDown(false);
            throw;
        }
        FOptions.Include(osoShowTree);
        FShellTree->SetTabStop(true);
    } else {
        FShowTreeBtn->SetDown(false);
        if (FShellTree->Focused())
            FShellList->SetFocus();
        FShellTree->SetTabStop(false);
        FShellTree->SetShellList(nullptr);
        FShellCombo->SetShellTree(nullptr);
        FShellCombo->SetShellList(FShellList);
        FSplitter->UpperLeft()->SetVisible(false);
        FSplitter->SetPosition(FSplitter->Position());
        FOptions.Exclude(osoShowTree);
    }
    if (FShellList->Visible() && FShellList->Options().Contains(sloHideFoldersWhenLinkedToTree))
        FShellList->FillList();
}

void TSxShellOpenSaveForm::JumpTo(int SpecialFolder) {
    if (const std::optional<TItemIdList> place = GetSpecialFolderLocation(SpecialFolder))
        FShellList->Folder().SetIdList(*place);
}

// The list's menu on empty space: the view, Paste, New Folder and the folder's properties.
void TSxShellOpenSaveForm::MakeListPopup() {
    FLvPopup = new TPopupMenu(this);
    FLvPopup->SetName("LvPopup");
    auto item = [this](TMenuItem *Parent, const char *Caption, const char *Hint, std::function<void()> Run) {
        auto *i = new TMenuItem(this);
        i->SetCaption(Caption);
        i->SetHint(Hint);
        if (Run)
            i->OnClick = [Run = std::move(Run)](TObject *) { Run(); };
        (Parent ? Parent : FLvPopup->Items())->Add(i);
        return i;
    };
    TMenuItem *view = item(nullptr, "&View", "Contains commands for customizing this window.", nullptr);
    const struct {
        const char *Caption, *Hint;
        TViewStyle Style;
    } styles[] = {{"Lar&ge Icons", "Displays items by using large icons.", vsIcon},
                  {"S&mall Icons", "Displays items by using small icons.", vsSmallIcon},
                  {"&List", "Displays items in a list.", vsList},
                  {"&Details", "Displays information about each item in the window.", vsReport}};
    for (const auto &s : styles) {
        const TViewStyle style = s.Style;
        TMenuItem *i = item(view, s.Caption, s.Hint, [this, style] { ViewBtnClick(style); });
        i->SetRadioItem(true);
        // The window offers these two styles only, as its buttons do.
        i->SetEnabled(style == vsList || style == vsReport);
        i->SetChecked(style == vsList);
        FViewItems.push_back({i, style});
    }
    item(nullptr, "-", "", nullptr);
    item(nullptr, "&Paste", "Inserts the items you have copied or cut into the selected location.",
         [this] { FShellList->InvokeVerbOnFolder("paste"); });
    item(nullptr, "-", "", nullptr);
    TMenuItem *newItem = item(nullptr, "Ne&w", "Contains commands for creating new items.", nullptr);
    item(newItem, "&Folder", "Creates a new, empty folder.", [this] { CreateNewFolderBtnClick(); });
    item(nullptr, "-", "", nullptr);
    item(nullptr, "P&roperties", "Displays the properties of the selected items.",
         [this] { FShellList->InvokeVerbOnFolder("properties"); });
    FShellList->SetPopupMenu(FLvPopup);
}

void TSxShellOpenSaveForm::ViewBtnClick(TViewStyle Style) {
    FShellList->SetViewStyle(Style);
    FListBtn->SetDown(Style == vsList);
    FDetailsBtn->SetDown(Style == vsReport);
    for (const auto &[item, style] : FViewItems)
        item->SetChecked(style == Style);
}

void TSxShellOpenSaveForm::HelpBtnClick() {
    bool callHelp = true;
    if (OnHelp)
        OnHelp(HELP_CONTEXT, HelpContext(), callHelp);
}

// Keys for the whole window, ahead of the focused control; only without modifiers.
void TSxShellOpenSaveForm::FormKeyDown(unsigned short &Key, TShiftState Shift) {
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        return;
    switch (Key) {
    case VK_F4:
        Key = 0;
        if (FShellCombo->DroppedDown()) {
            // The highlighted folder takes effect as if chosen in the list.
            const int choice = FShellCombo->DropList() ? FShellCombo->DropList()->ItemIndex() : -1;
            FShellCombo->SetDroppedDown(false);
            FShellList->SetFocus();
            if (choice >= 0)
                FShellCombo->SetItemIndex(choice);
            FShellCombo->DoSelEndOk();
        } else {
            FShellCombo->SetFocus();
            FShellCombo->SetDroppedDown(true);
        }
        break;
    case VK_F5:
        if (!FShellCombo->Focused())
            FShellCombo->FillCombo();
        if (!FShellList->Focused())
            FShellList->RereadList();
        if (FShellTree->ShellList() == FShellList && !FShellTree->Focused())
            FShellTree->RefreshTree();
        break;
    case VK_F12:
        if (FOptions.Contains(osoAllowTree)) {
            Key = 0;
            ShowTree(!TreeShown());
        }
        break;
    default:
        break;
    }
}

void TSxShellOpenSaveForm::SetFilter(const AnsiString &Value) {
    // A new filter while the window runs replaces the types it lists.
    FTypes.clear();
    FFileTypesCbx->Items()->Clear();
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

AnsiString TSxShellOpenSaveForm::TypedPath() const {
    return ResolveTypedName(FShellList->Folder().PathName(), Trim(FFileNameEdt->Text()));
}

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
    if (!FOptions.Contains(osoAllowTree))
        FShowTreeBtn->SetVisible(false);
    Layout();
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
    if (!FShellCombo->SelectedFolder().SetPathName(folder) ||
        FShellList->Folder().IdList() != FShellCombo->SelectedFolder().IdList())
        FShellList->Folder().SetIdList(FShellCombo->SelectedFolder().IdList());
    RestoreShellColumnWidths(FShellList);
    if (FOptions.Contains(osoShowTree) && FOptions.Contains(osoAllowTree))
        ShowTree(true);
    FNameFromList = true;
    FShown = true;
    FFileNameEdt->SetFocus();
    if (OnFormShow)
        OnFormShow(this);
}

void TSxShellOpenSaveForm::DoHide() {
    FShown = false;
    SaveShellColumnWidths(FShellList);
    TForm::DoHide();
    if (OnFormClose)
        OnFormClose(this);
}

void TSxShellOpenSaveForm::FolderChanged() {
    FShellCombo->SelectedFolder().SetIdList(FShellList->Folder().IdList());
    if (FShown && OnFolderChanged)
        OnFolderChanged(this);
    // The new folder's list holds no selection: what was selected in the old one is gone.
    if (FShown && OnSelectionChanged)
        OnSelectionChanged(this);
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
    FShellCombo->SelectedFolder().SetPathName(Path);
    FFileNameEdt->SelectAll();
    return true;
}

bool TSxShellOpenSaveForm::ValidateFileNames(const AnsiString &Text) {
    FAccepted.clear();
    // A folder chosen in the tree a moment ago must be the list's before a name is taken.
    FShellCombo->FlushLinked(true);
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
                    FShellCombo->SelectedFolder().SetPathName(FolderPart(path));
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
        // A chosen link stands for the file it leads to, typed or picked, unless the caller asked
        // for links themselves; a link to nothing stays as it is (and is checked as such).
        if (!FOptions.Contains(osoNoDereferenceLinks)) {
            TLinkData link;
            if (ResolveShortcut(path, link, true) == 0)
                path = link.TargetPath;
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
            if (close && OnFileOk)
                OnFileOk(this, close);
        }
    }
    if (close && !FOptions.Contains(osoNoChangeDir) && !FShellList->Folder().PathName().empty())
        SetCurrentDir(FShellList->Folder().PathName());
    return close;
}
