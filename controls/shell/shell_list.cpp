#include "controls/shell/shell_list.h"

#include "controls/shell/shell_drag.h"
#include "controls/shell/shell_file_ops.h"
#include "controls/shell/shell_icons.h"
#include "controls/shell/shell_menu.h"
#include "controls/shell/shell_properties.h"
#include "controls/shell/shell_text.h"
#include "controls/shell/shell_trash.h"
#include "controls/shell/shell_tree.h"
#include "platform/core/datetime.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/system/clipboard_formats.h"
#include "platform/system/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>

const TSxShellListOptions DefaultShellListOptions{sloAutoFill,     sloNonFilesystemAncestors, sloDefaultKeyHandling,
                                                  sloContextMenus, sloDynamicRefresh,         sloOleDrag,
                                                  sloOleDrop,      sloFolderContextMenu,      sloShowHidden};

const TEnumInfo SxShellListOptionInfo("TSxShellListOption",
                                      {"sloAutoFill", "sloNonFilesystemAncestors", "sloDesignInteractive",
                                       "sloDefaultKeyHandling", "sloContextMenus", "sloDontChangeFolder",
                                       "sloDontGoBelowBase", "sloDynamicRefresh", "sloHideFoldersWhenLinkedToTree",
                                       "sloOleDrag", "sloOleDrop", "sloFolderContextMenu", "sloShowHidden"});

namespace sxshell {
namespace {
// Default widths of Name, Size, Type and Modified.
constexpr int ColumnWidths[4] = {200, 60, 100, 120};
const char *const ColumnCaptions[4] = {"Name", "Size", "Type", "Modified"};

} // namespace
} // namespace sxshell

using namespace sxshell;

AnsiString WithThousands(std::int64_t N) {
    AnsiString digits = std::to_string(N);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), 1, FormatSettings.ThousandSeparator);
    return digits;
}

// --- TSxShellListData -----------------------------------------------------------------------------

TSxShellListData::TSxShellListData(TSxCustomShellList *Owner, TItemIdList RelIdList)
    : TSxShellListData(Owner->Folder().IdList(), std::move(RelIdList)) {}

TSxShellListData::TSxShellListData(const TItemIdList &Folder, TItemIdList RelIdList) : FRel(std::move(RelIdList)) {
    FAbs = ConcatIdLists(&Folder, &FRel);
    FName = GetIdListDisplayName(&FAbs);
    const std::vector<TShellItem> items = IdListItems(FRel);
    const TShellItemKind kind = items.empty() ? sikRoot : items.back().Kind;
    FFolder = kind != sikFile;
    FFileSystemItem = kind == sikFolder || kind == sikFile;
    const AnsiString path = PathName();
    struct stat st {};
    FLink = FFileSystemItem && !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (FFileSystemItem && !path.empty() && ::stat(path.c_str(), &st) == 0) {
        FFound = true;
        FSize = S_ISDIR(st.st_mode) ? 0 : std::int64_t(st.st_size);
        FModified = std::int64_t(st.st_mtime);
    }
}

AnsiString TSxShellListData::FileName() const {
    const AnsiString path = PathName();
    return path.substr(path.rfind('/') + 1);
}

AnsiString TSxShellListData::GetDetailText(int Column) const {
    switch (Column) {
    case 1:
        if (FFolder || !FFound)
            return AnsiString();
        // Kilobytes rounded up: a byte is 1 KB, nothing is 0 KB.
        return WithThousands(FSize / 1024 + (FSize % 1024 ? 1 : 0)) + "KB";
    case 2: {
        if (!FFileSystemItem)
            return "System Folder";
        if (FFolder)
            return "File Folder";
        const size_t dot = FName.rfind('.');
        if (dot == AnsiString::npos || dot == 0 || dot + 1 == FName.size())
            return "File";
        return UpperCase(FName.substr(dot + 1)) + " File";
    }
    case 3:
        if (FModified <= 0)
            return AnsiString();
        return FormatDateTime(FormatSettings.ShortDateFormat + " " + FormatSettings.ShortTimeFormat,
                              FileDateToDateTime(FModified));
    default:
        return AnsiString();
    }
}

bool TSxShellListData::SameAs(const TSxShellListData &Other) const {
    return FRel == Other.FRel && FSize == Other.FSize && FModified == Other.FModified;
}

// --- TSxCustomShellList ---------------------------------------------------------------------------

const TMetaClass TSxCustomShellList::StaticClass("TSxCustomShellList", &TSxCustomListView::StaticClass);
const TMetaClass TSxShellList::StaticClass("TSxShellList", &TSxCustomShellList::StaticClass, &TSxShellList::Publish,
                                           &ComponentFactory<TSxShellList>);

void TSxShellList::Publish(TPropertyTable &Table) {
    TSxCustomListView::Publish(Table);
    TPublisher<TSxShellList> p(Table);
    // The shell's own picture lists, never a form's.
    p.Object("LargeImages", &TSxShellList::LargeImages, &TSxShellList::SetLargeImages).Stored(false);
    p.Object("SmallImages", &TSxShellList::SmallImages, &TSxShellList::SetSmallImages).Stored(false);
    // Linked to a tree, the list shows the tree's folder: its own is not stored.
    p.Object("Folder", &TSxShellList::FolderLocator, &TSxShellList::SetFolder)
        .Stored([](TSxShellList *L) { return !L->LinkedTree(); });
    p.String("FileFilter", &TSxShellList::FileFilter, &TSxShellList::SetFileFilter);
    p.Set("Options", SxShellListOptionInfo, &TSxShellList::Options, &TSxShellList::SetOptions);
    p.Event("OnDblClickOpen", &TSxShellList::OnDblClickOpen);
    p.Event("OnAddItem", &TSxShellList::OnAddItem);
    p.Event("OnDeleteItem", &TSxShellList::OnDeleteItem);
    p.Event("OnFillStart", &TSxShellList::OnFillStart);
    p.Event("OnFillComplete", &TSxShellList::OnFillComplete);
    p.Event("OnFolderChanged", &TSxShellList::OnFolderChanged);
    p.Event("OnPopupHint", &TSxShellList::OnPopupHint);
    p.Event("OnGetImageIndex", &TSxShellList::OnGetImageIndex);
}

TSxCustomShellList::TSxCustomShellList(TComponent *AOwner) : TSxCustomListView(AOwner) {
    SetFillLastColumn(false);
    // The shared lists of the shell's icons: one index per item serves both views.
    SetSmallImages(GetSystemImageList(0));
    SetLargeImages(GetSystemImageList(1));
    IconOptions()->SetAutoArrange(true);
    SetupColumns();
    FFolder.OnChange = [this](TObject *) { FolderChanged(); };
    // Rows moving under an open rename box would leave it over another item: the refresh waits.
    FRefresh.OnRefresh = [this] {
        if (!FCaptionEditor.HoldUntilEnd([this] { RefreshList(); }))
            RefreshList();
    };
    DeviceChangeHandler().AddHandler(this, [this](const TDeviceChange &Change) { DeviceChanged(Change); });
}

TSxCustomShellList::~TSxCustomShellList() {
    DeviceChangeHandler().RemoveHandler(this);
    if (FLinkedTree)
        FLinkedTree->SetShellList(nullptr);
    StopWatching();
    FThread.reset();
    ClearShellItems();
}

void TSxCustomShellList::SetupColumns() {
    Columns()->Clear();
    for (int i = 0; i < 4; ++i) {
        TListColumn *c = Columns()->Add();
        c->SetCaption(ColumnCaptions[i]);
        c->SetWidth(ColumnWidths[i]);
        if (i == 1)
            c->SetAlignment(taRightJustify);
    }
    SetShellSortColumn(FSortColumn > 4 || FSortColumn < -4 ? 1 : FSortColumn);
}

void TSxCustomShellList::SetOptions(TSxShellListOptions Value) {
    if (FOptions == Value)
        return;
    const TSxShellListOptions old = FOptions;
    FOptions = Value;
    if (!HandleAllocated() || ComponentState().Contains(csLoading))
        return;
    if (old.Contains(sloDynamicRefresh) != Value.Contains(sloDynamicRefresh)) {
        if (Value.Contains(sloDynamicRefresh))
            StartWatching();
        else
            StopWatching();
    }
    if (old.Contains(sloShowHidden) != Value.Contains(sloShowHidden) ||
        old.Contains(sloHideFoldersWhenLinkedToTree) != Value.Contains(sloHideFoldersWhenLinkedToTree))
        FillList();
}

void TSxCustomShellList::SetFileFilter(const AnsiString &Value) {
    if (FFileFilter == Value)
        return;
    FFileFilter = Value;
    FPatterns.clear();
    size_t start = 0;
    while (start <= Value.size()) {
        size_t end = Value.find(';', start);
        if (end == AnsiString::npos)
            end = Value.size();
        if (end > start)
            FPatterns.push_back(Value.substr(start, end - start));
        start = end + 1;
    }
    if (!ComponentState().Contains(csLoading) && FOptions.Contains(sloAutoFill) && HandleAllocated())
        FillList();
}

// The folder's own files that one of the patterns matches, case ignored. No set (everything
// shows) for a virtual folder and for an empty, "*" or "*.*" filter; a pattern naming a folder
// part ("a/b") matches nothing.
void TSxCustomShellList::BuildMatchSet() {
    FMatchSet.reset();
    const AnsiString path = FFolder.PathName();
    if (path.empty() || FFileFilter.empty() || FFileFilter == "*" || FFileFilter == "*.*")
        return;
    FMatchSet = std::make_unique<std::vector<AnsiString>>();
    for (const TItemIdList &child : ListFolder(FFolder.IdList(), true)) {
        const std::vector<TShellItem> items = IdListItems(child);
        if (items.empty() || items.back().Kind != sikFile)
            continue;
        const AnsiString &name = items.back().Name;
        for (const AnsiString &pattern : FPatterns)
            if (pattern.find('/') == AnsiString::npos &&
                ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) {
                FMatchSet->push_back(name);
                break;
            }
    }
    std::sort(FMatchSet->begin(), FMatchSet->end());
}

bool TSxCustomShellList::MatchesFilter(const TSxShellListData &Data) const {
    return std::binary_search(FMatchSet->begin(), FMatchSet->end(), Data.FileName());
}

void TSxCustomShellList::SetLinkedTree(TSxShellTree *Value) {
    if (FLinkedTree == Value)
        return;
    FLinkedTree = Value;
    if (FOptions.Contains(sloHideFoldersWhenLinkedToTree) && HandleAllocated() &&
        !ComponentState().Contains(csDestroying))
        FillList();
}

bool TSxCustomShellList::DoAddItem(const TSxShellListData &Data) {
    if (Data.IsFolder() && FLinkedTree && FOptions.Contains(sloHideFoldersWhenLinkedToTree))
        return false;
    bool allow = Data.IsFolder() || !FMatchSet || MatchesFilter(Data);
    if (allow && OnAddItem)
        OnAddItem(this, Data, allow);
    return allow;
}

TListItem *TSxCustomShellList::AddShellItem(std::unique_ptr<TSxShellListData> Data) {
    TListItem *item = Items()->Add();
    item->SetCaption(Data->DisplayName());
    item->SetCut(Data->IsHidden());
    for (int column = 1; column < 4; ++column)
        item->SubItems()->Add(Data->GetDetailText(column));
    const TItemIdList *abs = &Data->AbsIdList();
    item->SetData(Data.release());
    item->SetImageIndex(-1);
    if (OnGetImageIndex)
        OnGetImageIndex(this, item);
    if (item->ImageIndex() < 1)
        item->SetImageIndex(GetIdListIconIndex(abs, sifSmall));
    return item;
}

void TSxCustomShellList::DeleteShellItem(TListItem *Item) {
    auto *data = static_cast<TSxShellListData *>(Item->Data());
    if (data && OnDeleteItem)
        OnDeleteItem(this, Item, data);
    Item->SetData(nullptr);
    Item->Delete();
    delete data;
}

void TSxCustomShellList::ClearShellItems() {
    Items()->BeginUpdate();
    while (Items()->Count() > 0)
        DeleteShellItem(Items()->Item(Items()->Count() - 1));
    Items()->EndUpdate();
}

void TSxCustomShellList::FillList() {
    if (!HandleAllocated())
        return;
    if (OnFillStart)
        OnFillStart(this);
    SetSelected(nullptr);
    Items()->BeginUpdate();
    ClearShellItems();
    BuildMatchSet();
    for (TItemIdList &child : ListFolder(FFolder.IdList(), FOptions.Contains(sloShowHidden))) {
        TSxIdListArray view(&child);
        auto data = std::make_unique<TSxShellListData>(this, *view.GetItem(view.Count() - 1));
        if (DoAddItem(*data))
            AddShellItem(std::move(data));
    }
    FMatchSet.reset();
    SortItems();
    MarkCutItems();
    Items()->EndUpdate();
    if (Items()->Count() > 0)
        SetItemFocused(Items()->Item(0));
    if (FOptions.Contains(sloDynamicRefresh) && !ComponentState().Contains(csDesigning))
        StartWatching();
    if (OnFillComplete)
        OnFillComplete(this);
}

void TSxCustomShellList::RereadList() {
    auto nameOf = [](TListItem *Item) {
        auto *data = Item ? static_cast<TSxShellListData *>(Item->Data()) : nullptr;
        return data ? data->FileName() : AnsiString();
    };
    std::vector<AnsiString> selected;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Selected())
            selected.push_back(nameOf(Items()->Item(i)));
    const AnsiString focused = nameOf(ItemFocused());
    FillList();
    for (int i = 0; i < Items()->Count(); ++i) {
        TListItem *item = Items()->Item(i);
        const AnsiString name = nameOf(item);
        if (name.empty())
            continue;
        if (name == focused)
            SetItemFocused(item);
        if (std::find(selected.begin(), selected.end(), name) != selected.end())
            item->SetSelected(true);
    }
}

void TSxCustomShellList::RefreshList() {
    if (!HandleAllocated())
        return;
    if (Items()->Count() == 0) {
        FillList();
        return;
    }
    if (OnFillStart)
        OnFillStart(this);
    BuildMatchSet();
    std::vector<std::unique_ptr<TSxShellListData>> fresh;
    for (TItemIdList &child : ListFolder(FFolder.IdList(), FOptions.Contains(sloShowHidden))) {
        TSxIdListArray view(&child);
        fresh.push_back(std::make_unique<TSxShellListData>(this, *view.GetItem(view.Count() - 1)));
    }
    Items()->BeginUpdate();
    // Items that are still there as they were stay (with their selection); the rest go.
    for (int i = Items()->Count() - 1; i >= 0; --i) {
        TSxShellListData *old = ItemData(i);
        auto same =
            std::find_if(fresh.begin(), fresh.end(), [&](const auto &F) { return F && old && old->SameAs(*F); });
        if (same != fresh.end())
            same->reset();
        else
            DeleteShellItem(Items()->Item(i));
    }
    for (auto &data : fresh)
        if (data && DoAddItem(*data))
            AddShellItem(std::move(data));
    FMatchSet.reset();
    SortItems();
    MarkCutItems();
    Items()->EndUpdate();
    // The tree shows this folder's folders too.
    if (FLinkedTree)
        FLinkedTree->RefreshFolder(FFolder.PathName());
    if (OnFillComplete)
        OnFillComplete(this);
}

TSxShellListData *TSxCustomShellList::ItemData(int Index) const {
    if (Index < 0 || Index >= Items()->Count())
        return nullptr;
    return static_cast<TSxShellListData *>(Items()->Item(Index)->Data());
}

TSxShellListData *TSxCustomShellList::SelectedData() const {
    TListItem *item = Selected();
    return item ? static_cast<TSxShellListData *>(item->Data()) : nullptr;
}

int TSxCustomShellList::SelectedShellCount() const {
    int count = 0;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Selected() && ItemData(i))
            ++count;
    return count;
}

TListItem *TSxCustomShellList::FindItem(const AnsiString &DisplayName) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Caption() == DisplayName)
            return Items()->Item(i);
    return nullptr;
}

// --- sorting --------------------------------------------------------------------------------------

int TSxCustomShellList::CompareItems(TListItem *A, TListItem *B) const {
    auto *a = static_cast<TSxShellListData *>(A->Data());
    auto *b = static_cast<TSxShellListData *>(B->Data());
    if (!a || !b)
        return 0;
    // Folders before files whatever the column, as a file manager lists them.
    if (a->IsFolder() != b->IsFolder())
        return a->IsFolder() ? -1 : 1;
    const int column = std::abs(FSortColumn) - 1;
    int c = 0;
    switch (column) {
    case 1:
        c = a->Size() < b->Size() ? -1 : a->Size() > b->Size() ? 1 : 0;
        break;
    case 2:
        c = AnsiCompareText(a->GetDetailText(2), b->GetDetailText(2));
        break;
    case 3:
        c = a->Modified() < b->Modified() ? -1 : a->Modified() > b->Modified() ? 1 : 0;
        break;
    default:
        break;
    }
    if (c == 0)
        c = AnsiCompareText(a->DisplayName(), b->DisplayName());
    if (c == 0)
        c = a->DisplayName().compare(b->DisplayName());
    return FSortColumn < 0 ? -c : c;
}

int TSxCustomShellList::CompareProc(TListItem *A, TListItem *B, long Data) {
    return reinterpret_cast<const TSxCustomShellList *>(Data)->CompareItems(A, B);
}

void TSxCustomShellList::SortItems() {
    if (FSortColumn == 0)
        AlphaSort();
    else
        CustomSort(&CompareProc, reinterpret_cast<long>(this));
}

void TSxCustomShellList::SetShellSortColumn(int Value) {
    SetSortColumn(std::abs(Value) - 1);
    // The header's arrow points down for an ascending order, up for a descending one.
    SetSortDescending(Value >= 0);
    if (Value == FSortColumn)
        return;
    FSortColumn = Value;
    SortItems();
}

void TSxCustomShellList::ColClick(TListColumn *Column) {
    const int before = FSortColumn;
    TSxCustomListView::ColClick(Column);
    if (FSortColumn != before)
        return; // the handler chose
    const int index = Column->Index() + 1;
    SetShellSortColumn(std::abs(FSortColumn) == index ? -FSortColumn : index);
}

// --- watching -------------------------------------------------------------------------------------

void TSxCustomShellList::StartWatching() {
    FRefresh.Stop();
    if (!FThread)
        FThread = std::make_unique<TChangeHandlerThread>(Handle(), WM_SHELLCHANGE);
    FThread->RemoveAllWatches();
    const AnsiString path = FFolder.PathName();
    if (!path.empty())
        FThread->AddWatch(path, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, false);
}

void TSxCustomShellList::StopWatching() {
    FRefresh.Stop();
    if (FThread)
        FThread->RemoveAllWatches();
}

// --- navigation and opening -----------------------------------------------------------------------

void TSxCustomShellList::FolderChanged() {
    if (FFolderChangeSuspended == 0) {
        ++FFolderChangeSuspended;
        struct TResume {
            int &Count;
            ~TResume() { --Count; }
        } resume{FFolderChangeSuspended};
        if (FLinkedTree)
            FLinkedTree->SetSelectedFolder(FFolder.IdList());
        if (HandleAllocated())
            FillList();
    }
    DoFolderChanged();
}

void TSxCustomShellList::DoFolderChanged() {
    if (OnFolderChanged)
        OnFolderChanged(this);
}

void TSxCustomShellList::DeviceChanged(const TDeviceChange &Change) {
    if ((Change.Event == DBT_DEVICEARRIVAL || Change.Event == DBT_DEVICEREMOVECOMPLETE) && HandleAllocated() &&
        SpecialFolderOfIdList(&FFolder.IdList()) == sfDrives)
        FillList();
}

void TSxCustomShellList::NavigateTo(const TItemIdList &List) {
    if (FOptions.Contains(sloDontChangeFolder))
        return;
    SetSelected(nullptr);
    ClearShellItems();
    FFolder.SetIdList(List);
}

void TSxCustomShellList::FlushPendingUpdates(bool WithLinked) {
    if (WithLinked && FLinkedTree)
        FLinkedTree->FlushDelayedSelection(false);
    if (FRefresh.Pending()) {
        FRefresh.Stop();
        RefreshList();
    }
}

void TSxCustomShellList::UpOneLevel(int Levels) {
    if (FOptions.Contains(sloDontChangeFolder))
        return;
    // The tree owns the navigation: it moves up, and the list follows its selection.
    if (FLinkedTree && FLinkedTree->Selected()) {
        FLinkedTree->SelectAncestor(Levels);
        return;
    }
    if (IdListCount(&FFolder.IdList()) == 0)
        return;
    TSxIdListArray view(&FFolder.IdList());
    if (const TItemIdList *up = view.GetAncestor(std::min(Levels, view.Count())))
        NavigateTo(TItemIdList(*up));
}

bool TSxCustomShellList::DoDblClickOpen() {
    bool handled = false;
    if (OnDblClickOpen)
        OnDblClickOpen(this, handled);
    return handled;
}

void TSxCustomShellList::OpenItem(TListItem *Item) {
    auto *data = Item ? static_cast<TSxShellListData *>(Item->Data()) : nullptr;
    if (!data) {
        if (Item)
            DoDblClickOpen();
        return;
    }
    if (data->IsShortcut()) {
        // A link is followed to where it leads: a folder is browsed there, a file opened; a link
        // to nothing is refused rather than handed on.
        TLinkData link;
        const int result = ResolveShortcut(data->PathName(), link, true);
        if (result != 0) {
            Warn(result == ENOENT
                     ? FormatStrPos("'%1' cannot be opened: it leads to '%2', which does not exist.",
                                    {data->DisplayName(), link.TargetPath})
                     : FormatStrPos("'%1' cannot be opened: %2", {data->DisplayName(), std::strerror(result)}));
            return;
        }
        if (link.TargetIsFolder && link.IdList) {
            NavigateTo(*link.IdList);
            return;
        }
    } else if (data->IsFolder()) {
        NavigateTo(TItemIdList(data->AbsIdList()));
        return;
    }
    TControlGuard alive(this);
    if (DoDblClickOpen() || !alive)
        return;
    const AnsiString path = data->PathName();
    struct stat st {};
    // Only regular files go to the desktop's opener.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const TShellOpenResult result = ShellOpen(path);
    if (result != sorOpened)
        Warn(FormatStrPos("'%1' could not be opened: %2", {data->DisplayName(), ShellOpenResultText(result)}));
}

void TSxCustomShellList::OpenSelectedItems() {
    std::vector<TListItem *> selected;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Selected())
            selected.push_back(Items()->Item(i));
    if (selected.size() < 2) {
        OpenItem(Selected());
        return;
    }
    if (DoDblClickOpen())
        return;
    for (TListItem *item : selected)
        if (auto *data = static_cast<TSxShellListData *>(item->Data()); data && !data->IsFolder())
            OpenItem(item);
}

// --- changes made by the user ---------------------------------------------------------------------

bool TSxCustomShellList::Ask(const AnsiString &Text) {
    return MessageDlg(Text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
}

void TSxCustomShellList::Warn(const AnsiString &Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

bool TSxCustomShellList::CreateFolderHere() {
    const AnsiString path = FFolder.PathName();
    if (path.empty())
        return false;
    FRefresh.SkipNextChange();
    const TNewFolderResult made = CreateNewFolder(path, [this](const AnsiString &Text) { Warn(Text); });
    if (!made.Created)
        return false;
    RefreshList();
    if (TListItem *item = FindItem(made.Name)) {
        SetSelected(item);
        SetItemFocused(item);
        // Named at once, as the tree does: the typed name goes to the new folder, not to whatever
        // had the focus (the file name box, or the list's type-ahead).
        if (CanFocus() && !ReadOnly()) {
            SetFocus();
            EditCaption(item);
        }
    }
    return true;
}

bool TSxCustomShellList::RenameItem(TListItem *Item, const AnsiString &NewName) {
    auto *data = Item ? static_cast<TSxShellListData *>(Item->Data()) : nullptr;
    if (!data || !data->CanRename())
        return false;
    const AnsiString name = Trim(NewName);
    if (name == data->FileName())
        return true;
    FRefresh.SkipNextChange();
    if (const AnsiString fault = RenameEntry(data->PathName(), name); !fault.empty()) {
        FRefresh.Stop();
        Warn(fault);
        return false;
    }
    const bool wasSelected = Item->Selected();
    DeleteShellItem(Item);
    RefreshList();
    if (TListItem *renamed = FindItem(name); renamed && wasSelected)
        SetSelected(renamed);
    return true;
}

std::vector<TSxShellListData *> TSxCustomShellList::SelectedFileItems() const {
    std::vector<TSxShellListData *> chosen;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Selected())
            if (TSxShellListData *data = ItemData(i); data && data->CanRename())
                chosen.push_back(data);
    return chosen;
}

void TSxCustomShellList::SyncToTreeNode(TTreeNode *Node) {
    if (!FLinkedTree || !Node || !Node->Selected() || ComponentState().Contains(csLoading))
        return;
    if (const TItemIdList *list = FLinkedTree->NodeIdList(Node))
        FFolder.SetIdList(*list);
}

int TSxCustomShellList::SelectedAllowedEffects() const {
    if (SelectedShellCount() == 0)
        return 0;
    int effects = ShellEffectCopy | ShellEffectMove | ShellEffectLink;
    for (const AnsiString &path : SelectedPaths())
        effects &= ItemAllowedEffects(path);
    return effects;
}

std::vector<AnsiString> TSxCustomShellList::SelectedPaths() const {
    std::vector<AnsiString> paths;
    for (TSxShellListData *data : SelectedFileItems())
        paths.push_back(data->PathName());
    return paths;
}

void TSxCustomShellList::DeleteSelection(bool Permanent) {
    const std::vector<AnsiString> paths = SelectedPaths();
    TControlGuard alive(this);
    const bool done = DeleteItems(
        paths, Permanent, [this](const AnsiString &Text) { return Ask(Text); },
        [this](const AnsiString &Text) { Warn(Text); });
    if (done && alive)
        RefreshList();
}

void TSxCustomShellList::CopySelectionToClipboard() { PutSelectionOnClipboard(false); }

void TSxCustomShellList::CutSelectionToClipboard() { PutSelectionOnClipboard(true); }

void TSxCustomShellList::PutSelectionOnClipboard(bool Cut) {
    std::vector<TItemIdList> items;
    std::vector<AnsiString> paths;
    for (TSxShellListData *data : SelectedFileItems()) {
        items.push_back(data->RelIdList());
        paths.push_back(data->PathName());
    }
    if (items.empty())
        return;
    PutItemsOnClipboard(FFolder.IdList(), items, paths, Cut);
    MarkCutItems();
}

// Items on the clipboard as cut are drawn ghosted until they are pasted or something else is put
// there; hidden items always are.
void TSxCustomShellList::MarkCutItems() {
    const TClipboardItems clip = ClipboardItems();
    for (int i = 0; i < Items()->Count(); ++i)
        if (TSxShellListData *data = ItemData(i))
            Items()->Item(i)->SetCut(data->IsHidden() || (clip.Cut && std::find(clip.Paths.begin(), clip.Paths.end(),
                                                                                data->PathName()) != clip.Paths.end()));
}

void TSxCustomShellList::PasteFromClipboard() {
    const AnsiString folder = FFolder.PathName();
    if (folder.empty())
        return;
    PasteClipboardInto(folder, [this](const AnsiString &Text) { Warn(Text); });
    RefreshList();
}

// --- keys, mouse and messages ---------------------------------------------------------------------

void TSxCustomShellList::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (FDrag.Dragging() && Key == VK_ESCAPE) {
        Key = 0;
        FDrag.Cancel();
        return;
    }
    if (FOptions.Contains(sloDefaultKeyHandling) && !ComponentState().Contains(csDesigning)) {
        const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
        if (Key == VK_F5 && !ctrl) {
            Key = 0;
            RereadList();
            return;
        }
        if (Key == VK_DELETE && !ctrl) {
            Key = 0;
            DeleteSelection(shift);
            return;
        }
        if (ctrl && !shift && (Key == 'C' || Key == 'V' || Key == 'X' || Key == 'A')) {
            const unsigned short key = Key;
            Key = 0;
            if (key == 'A') {
                Items()->BeginUpdate();
                for (int i = 0; i < Items()->Count(); ++i)
                    Items()->Item(i)->SetSelected(true);
                Items()->EndUpdate();
            } else if (key == 'V')
                InvokeVerbOnFolder("paste");
            else
                InvokeVerbOnSelection(key == 'C' ? "copy" : "cut");
            return;
        }
        if (Key == VK_F2 && !ctrl && !shift) {
            Key = 0;
            InvokeVerbOnSelection("rename");
            return;
        }
    }
    TSxCustomListView::KeyDown(Key, Shift);
}

void TSxCustomShellList::KeyPress(char32_t &Key) {
    if (FOptions.Contains(sloDefaultKeyHandling) && !ComponentState().Contains(csDesigning)) {
        if (Key == 8) {
            Key = 0;
            UpOneLevel(1);
            return;
        }
        if (Key == '\r') {
            Key = 0;
            OpenSelectedItems();
            return;
        }
    }
    TSxCustomListView::KeyPress(Key);
}

void TSxCustomShellList::DblClick() {
    TControlGuard alive(this);
    TSxCustomListView::DblClick();
    if (alive && Selected())
        OpenSelectedItems();
}

void TSxCustomShellList::CreateWnd() {
    TSxCustomListView::CreateWnd();
    if (FOptions.Contains(sloAutoFill) && Items()->Count() == 0)
        PostMessage(Handle(), WM_SHELLFILL, 0, 0);
}

void TSxCustomShellList::DestroyWnd() {
    // The worker posts to this window: it goes first.
    FRefresh.Stop();
    FThread.reset();
    TSxCustomListView::DestroyWnd();
}

void TSxCustomShellList::Loaded() {
    TSxCustomListView::Loaded();
    if (HandleAllocated() && FOptions.Contains(sloAutoFill) && Items()->Count() == 0)
        PostMessage(Handle(), WM_SHELLFILL, 0, 0);
}

void TSxCustomShellList::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_SHELLCHANGE:
        // The drop refreshes when it ends.
        if (!FDrag.Dragging())
            FRefresh.Changed(Focused());
        return;
    case WM_SHELLFILL:
        if (Items()->Count() == 0)
            FillList();
        return;
    case WM_DESTROY:
        FRefresh.Stop();
        FThread.reset();
        break;
    case WM_GETDLGCODE:
        TSxCustomListView::WndProc(Message);
        // Enter on a folder opens it, also inside a dialog.
        if (SelectedData() && SelectedData()->IsFolder())
            Message.Result |= DLGC_WANTALLKEYS;
        return;
    default:
        break;
    }
    TSxCustomListView::WndProc(Message);
}

// --- verbs and the context menu -------------------------------------------------------------------

bool TSxCustomShellList::InvokeVerbOnSelection(const AnsiString &Verb) {
    const AnsiString verb = LowerCase(Verb);
    if (verb == "open")
        OpenSelectedItems();
    else if (verb == "copy")
        CopySelectionToClipboard();
    else if (verb == "cut")
        CutSelectionToClipboard();
    else if (verb == "delete")
        DeleteSelection(false);
    else if (verb == "rename") {
        TListItem *item = ItemFocused() && ItemFocused()->Selected() ? ItemFocused() : Selected();
        auto *data = item ? static_cast<TSxShellListData *>(item->Data()) : nullptr;
        if (data && data->CanRename() && !ReadOnly())
            EditCaption(item);
    } else if (verb == "properties") {
        // Every selected item is told of, the focused one first.
        std::vector<TItemIdList> items;
        TListItem *focused = ItemFocused() && ItemFocused()->Selected() ? ItemFocused() : nullptr;
        if (auto *data = focused ? static_cast<TSxShellListData *>(focused->Data()) : nullptr)
            items.push_back(data->AbsIdList());
        for (int i = 0; i < Items()->Count(); ++i)
            if (TListItem *item = Items()->Item(i); item != focused && item->Selected())
                if (TSxShellListData *data = ItemData(i))
                    items.push_back(data->AbsIdList());
        ShowShellProperties(items);
    } else
        return InvokeVerbOnFolder(Verb);
    return true;
}

bool TSxCustomShellList::InvokeVerbOnFolder(const AnsiString &Verb) {
    const AnsiString verb = LowerCase(Verb);
    if (verb == "paste")
        PasteFromClipboard();
    else if (verb == "newfolder")
        CreateFolderHere();
    else if (verb == "refresh")
        RereadList();
    else if (verb == "properties")
        ShowShellProperties(FFolder.IdList());
    else
        return false;
    return true;
}

void TSxCustomShellList::BuildMenu(bool OnItems) {
    if (!FMenu)
        FMenu = std::make_unique<TPopupMenu>(nullptr);
    FMenu->OnHighlight = [this](TMenuItem *Item) {
        if (OnPopupHint)
            OnPopupHint(this, Item ? Item->Hint() : AnsiString());
    };
    FMenu->Items()->Clear();
    const bool files = !SelectedFileItems().empty();
    const bool folder = !FFolder.PathName().empty();
    auto add = [this](const char *Caption, const char *Verb, const char *Keys, bool Enabled, bool OnFolder) {
        const AnsiString verb = Verb;
        return AddShellMenuItem(FMenu.get(), Caption, ShellVerbHelp(Verb), Keys, Enabled, [this, verb, OnFolder] {
            if (OnFolder)
                InvokeVerbOnFolder(verb);
            else
                InvokeVerbOnSelection(verb);
        });
    };
    auto line = [this] { AddShellMenuLine(FMenu.get()); };
    const bool paste = folder && !ClipboardItems().Paths.empty();
    if (OnItems) {
        add("&Open", "open", "", true, false)->SetDefault(true);
        line();
        add("Cu&t", "cut", "Ctrl+X", files, false);
        add("&Copy", "copy", "Ctrl+C", files, false);
        add("&Paste", "paste", "Ctrl+V", paste, true);
        line();
        add("&Delete", "delete", "Del", files, false);
        add("Rena&me", "rename", "F2", files && !ReadOnly(), false);
        line();
        add("P&roperties", "properties", "", Selected() != nullptr, false);
    } else {
        add("&Paste", "paste", "Ctrl+V", paste, true);
        line();
        add("New &Folder", "newfolder", "", folder && !ReadOnly(), true);
        add("&Refresh", "refresh", "F5", true, true);
        line();
        add("P&roperties", "properties", "", true, true);
    }
}

void TSxCustomShellList::DoItemContextMenu(TListItem *Item, TPoint &Pos, TPopupMenu *&Menu) {
    TSxCustomListView::DoItemContextMenu(Item, Pos, Menu);
    if (!FOptions.Contains(sloContextMenus) || ComponentState().Contains(csDesigning) || FDrag.Dragging())
        return;
    // A right press on the selection may start a drag: its menu waits for the release.
    if (FRightPress && Item && Item->Selected() && FOptions.Contains(sloOleDrag)) {
        FDrag.Arm(Pos, mbRight, SelectedAllowedEffects());
        Menu = nullptr;
        return;
    }
    // Empty space shows the control's own menu when it has one (the file windows' view menu).
    const bool onItems = Item && Item->Selected();
    if (!onItems && Menu && !FOptions.Contains(sloFolderContextMenu))
        return;
    // Our menu in place of the control's own: for the selection, or for the folder on empty space.
    stdctrls::CloseMenus();
    BuildMenu(Item && Item->Selected());
    Menu = FMenu.get();
}

void TSxCustomShellList::ShowShellContextMenu(TPoint Pos) {
    stdctrls::CloseMenus();
    BuildMenu(Selected() != nullptr);
    FMenu->SetPopupComponent(this);
    const TPoint screen = ClientToScreen(Pos);
    FMenu->Popup(screen.x, screen.y);
}

// --- rename in place ------------------------------------------------------------------------------

bool TSxCustomShellList::CanEdit(TListItem *Item) {
    auto *data = Item ? static_cast<TSxShellListData *>(Item->Data()) : nullptr;
    if (!data)
        return TSxCustomListView::CanEdit(Item);
    if (data->CanRename() && TSxCustomListView::CanEdit(Item) && !ComponentState().Contains(csDesigning))
        EditCaption(Item);
    return false;
}

void TSxCustomShellList::Scrolling() {
    FCaptionEditor.End(false);
    TSxCustomListView::Scrolling();
}

void TSxCustomShellList::SetViewStyle(TViewStyle Value) {
    FCaptionEditor.End(false);
    TSxCustomListView::SetViewStyle(Value);
}

void TSxCustomShellList::EditCaption(TListItem *Item) {
    if (!Item || !HandleAllocated())
        return;
    FCaptionEditor.End(false);
    Item->MakeVisible();
    const TRect r = Item->DisplayRect();
    const int image = SmallImages() && ViewStyle() != vsIcon ? SmallImages()->Width() + 4 : 0;
    const int width = ViewStyle() == vsReport && Columns()->Count() ? Columns()->Items(0)->Width() : r.Width();
    auto *data = static_cast<TSxShellListData *>(Item->Data());
    FCaptionEditor.Start(Bounds(r.Left + image, r.Top, width - image, r.Height()),
                         data ? data->FileName() : Item->Caption(), [this, Item](const AnsiString &Text) {
                             if (Items()->IndexOf(Item) < 0)
                                 return;
                             // The handler sees the trimmed name and may change it.
                             AnsiString name = Trim(Text);
                             if (OnEdited)
                                 OnEdited(this, Item, name);
                             RenameItem(Item, name);
                         });
}

// --- dragging items into folders ------------------------------------------------------------------

AnsiString TSxCustomShellList::DropFolderAt(TPoint Pos, bool OwnDrag) const {
    if (!FOptions.Contains(sloOleDrop))
        return AnsiString();
    if (TListItem *item = GetItemAt(Pos.x, Pos.y)) {
        auto *data = static_cast<TSxShellListData *>(item->Data());
        if (!data || !data->IsFolder())
            return AnsiString();
        return data->PathName();
    }
    // Empty space of the list the drag started in is where the items are already.
    return OwnDrag ? AnsiString() : FFolder.PathName();
}

void TSxCustomShellList::SetDropItem(TListItem *Item) {
    for (int i = 0; i < Items()->Count(); ++i)
        Items()->Item(i)->SetDropTarget(Items()->Item(i) == Item);
}

void TSxCustomShellList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The other button during a drag ends it without a drop.
    if (FDrag.Dragging()) {
        FDrag.Cancel();
        return;
    }
    TControlGuard alive(this);
    FDrag.Cancel();
    FRightPress = Button == mbRight;
    TSxCustomListView::MouseDown(Button, Shift, X, Y);
    if (!alive)
        return;
    FRightPress = false;
    if (Button == mbLeft && FOptions.Contains(sloOleDrag) && !ComponentState().Contains(csDesigning))
        if (TListItem *item = GetItemAt(X, Y); item && item->Selected())
            FDrag.Arm({X, Y}, mbLeft, SelectedAllowedEffects());
}

void TSxCustomShellList::MouseMove(TShiftState Shift, int X, int Y) {
    TSxCustomListView::MouseMove(Shift, X, Y);
    FDrag.Move({X, Y}, Shift, [this] { return SelectedPaths(); });
}

void TSxCustomShellList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard alive(this);
    const bool drop = FDrag.Dragging() && Button == FDrag.Button();
    // A right press that never became a drag opens the menu it held back.
    const bool menu = FDrag.Armed() && Button == mbRight && FDrag.Button() == mbRight;
    TSxCustomListView::MouseUp(Button, Shift, X, Y);
    if (!alive)
        return;
    if (drop) {
        FDrag.Drop({X, Y}, Shift, [this](const AnsiString &Text) { Warn(Text); });
    } else {
        FDrag.Cancel();
        if (menu)
            ShowShellContextMenu({X, Y});
    }
}
