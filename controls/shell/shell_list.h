// The shell list: the contents of one folder of our namespace as list-view items, with four fixed
// columns (Name, Size, Type, Modified), sorting by any of them, an optional file-name filter,
// opening of folders and files, rename and new folder with name checks, deletion to the trash
// after asking, and a refresh when the folder changes behind its back.
#pragma once

#include "controls/shell/shell_caption_editor.h"
#include "controls/shell/shell_change_notify.h"
#include "controls/shell/shell_device_change.h"
#include "controls/shell/shell_drag.h"
#include "controls/shell/shell_locator.h"
#include "controls/sx_dialogs.h"
#include "controls/sx_list_view.h"

#include <memory>

enum TSxShellListOption {
    sloAutoFill,
    sloNonFilesystemAncestors,
    sloDesignInteractive,
    sloDefaultKeyHandling,
    sloContextMenus,
    sloDontChangeFolder,
    sloDontGoBelowBase,
    sloDynamicRefresh,
    sloHideFoldersWhenLinkedToTree,
    sloOleDrag,
    sloOleDrop,
    sloFolderContextMenu,
    sloShowHidden,
};
using TSxShellListOptions = TSet<TSxShellListOption>;
extern const TSxShellListOptions DefaultShellListOptions;

class TEdit;
class TPopupMenu;
class TSxCustomShellList;
class TSxShellTree;
class TTreeNode;

// What the list knows of one item, held in the item's data pointer.
class TSxShellListData {
  public:
    TSxShellListData(TSxCustomShellList *Owner, TItemIdList RelIdList);
    TSxShellListData(const TItemIdList &Folder, TItemIdList RelIdList);
    const TItemIdList &RelIdList() const { return FRel; }
    const TItemIdList &AbsIdList() const { return FAbs; }
    bool IsFolder() const { return FFolder; }
    // Roots, volumes and the desktop's virtual items cannot be renamed or deleted.
    bool CanRename() const { return FFileSystemItem; }
    const AnsiString &DisplayName() const { return FName; }
    AnsiString PathName() const { return IdListToPath(&FAbs); }
    AnsiString FileName() const;
    std::int64_t Size() const { return FSize; }
    std::int64_t Modified() const { return FModified; } // seconds since 1970, 0 unknown
    // Column 1 size ("%sKB"), 2 type, 3 modified; others empty.
    AnsiString GetDetailText(int Column) const;
    // A symbolic link (its own entry, whatever it points at).
    bool IsShortcut() const { return FLink; }
    bool IsHidden() const { return !FName.empty() && FName[0] == '.' && FFileSystemItem; }
    // Same item as on disk: name, kind, size and time.
    bool SameAs(const TSxShellListData &Other) const;

  private:
    TItemIdList FRel, FAbs;
    AnsiString FName;
    bool FFolder = false;
    bool FFileSystemItem = false;
    bool FLink = false;
    bool FFound = false; // what the entry names exists (a link may lead nowhere)
    std::int64_t FSize = 0;
    std::int64_t FModified = 0;
};

// "1,234" for 1234.
AnsiString WithThousands(std::int64_t N);

using TSxShDblClickOpenEvent = std::function<void(TObject *Sender, bool &Handled)>;
using TSxShListDeleteItemEvent = std::function<void(TObject *Sender, TListItem *Item, TSxShellListData *Data)>;

class TSxCustomShellList : public TSxCustomListView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // The change message of the folder watch, and the fill the list posts to itself.
    static constexpr UINT WM_SHELLCHANGE = WM_USER + 101, WM_SHELLFILL = WM_USER + 103;
    explicit TSxCustomShellList(TComponent *AOwner);
    ~TSxCustomShellList() override;

    TSxShellLocator &Folder() { return FFolder; }
    TSxShellLocator *FolderLocator() { return &FFolder; }
    void SetFolder(TSxShellLocator *Value) { FFolder.Assign(static_cast<const TPersistent *>(Value)); }
    TSxShellListOptions Options() const { return FOptions; }
    void SetOptions(TSxShellListOptions Value);
    const AnsiString &FileFilter() const { return FFileFilter; }
    // Patterns separated by ";" ("*.xml;index.html"); folders are never filtered out.
    void SetFileFilter(const AnsiString &Value);

    void FillList();
    // Reads the folder again (F5): the items still there keep their selection and focus.
    void RereadList();
    // Brings the items up to date without rebuilding: selection and scrolling survive.
    void RefreshList();
    // n > 0: column n - 1 ascending; n < 0: column -n - 1 descending; 0: by caption.
    int ShellSortColumn() const { return FSortColumn; }
    void SetShellSortColumn(int Value);
    void SortItems();

    void OpenItem(TListItem *Item);
    void OpenSelectedItems();
    void UpOneLevel(int Levels = 1);
    // Runs waiting updates now: with WithLinked the linked tree's delayed selection first, then
    // the list's own refresh after a change on disk.
    void FlushPendingUpdates(bool WithLinked);
    // A new folder with the first free name in the listed folder.
    bool CreateFolderHere();
    // Renames an item on disk; refuses (with a message) names the file system cannot take or
    // that another entry has.
    bool RenameItem(TListItem *Item, const AnsiString &NewName);
    // Asks, then moves the selected items to the trash (Permanent: removes them for good).
    void DeleteSelection(bool Permanent);

    // The selected items as a "Shell IDList Array" and a file-drop block on the clipboard.
    void CopySelectionToClipboard();
    // The selected items on the clipboard for a move: drawn ghosted until pasted.
    void CutSelectionToClipboard();
    // Copies (or, after a cut, moves) the items on the clipboard into the folder; an entry of the
    // same name is never replaced.
    void PasteFromClipboard();
    // The file-system items selected, and their paths.
    std::vector<TSxShellListData *> SelectedFileItems() const;
    std::vector<AnsiString> SelectedPaths() const;
    // What a drag may do with every selected item (ShellEffect bits); nothing without one.
    int SelectedAllowedEffects() const;

    // Runs a verb on the selected items: "open", "cut", "copy", "delete", "rename", "properties";
    // and on the folder shown: "paste", "newfolder", "refresh", "properties". False for a verb the items do not know.
    bool InvokeVerbOnSelection(const AnsiString &Verb);
    bool InvokeVerbOnFolder(const AnsiString &Verb);
    // The list's own menu of those verbs for the selection (or the folder), opened at a client
    // point; it stays open until a choice or a click elsewhere.
    void ShowShellContextMenu(TPoint Pos);
    TPopupMenu *ShellContextMenu() const { return FMenu.get(); }
    // The menu a drop with the right button opened, if any.
    TPopupMenu *DropMenu() const { return FDrag.DropMenu(); }
    // Edits the caption of an item in place; Enter renames, Escape keeps the name.
    void EditCaption(TListItem *Item);
    // The rename editor belongs to the old layout: it closes, keeping the old name.
    void SetViewStyle(TViewStyle Value) override;
    TEdit *CaptionEditor() const { return FCaptionEditor.Editor(); }
    bool Dragging() const { return FDrag.Dragging(); }
    // Shows one item as where a drag would drop (nullptr: none).
    void SetDropItem(TListItem *Item);
    // The folder a drop at a client point goes into (an item's folder, else the list's own);
    // empty where nothing may be dropped.
    AnsiString DropFolderAt(TPoint Pos, bool OwnDrag) const;

    TSxShellListData *ItemData(int Index) const;
    TSxShellListData *SelectedData() const;
    // How many selected items show something of the namespace.
    int SelectedShellCount() const;
    TListItem *FindItem(const AnsiString &DisplayName) const;
    // Whether a folder watch is in place.
    bool Watching() const { return FThread && FThread->WatchCount() > 0; }
    // The tree that drives the list (set by the tree's SetShellList): folder changes move its
    // selection, and with sloHideFoldersWhenLinkedToTree the list shows no folders.
    TSxShellTree *LinkedTree() const { return FLinkedTree; }
    // The linked tree's selected node becomes the listed folder (a node not selected, or one that
    // shows no folder, changes nothing; nor does anything while the list loads).
    void SyncToTreeNode(TTreeNode *Node);
    void SetLinkedTree(TSxShellTree *Value);
    // A change was reported and the refresh waits for the burst to end.
    bool RefreshPending() const { return FRefresh.Pending(); }

    TSxShDblClickOpenEvent OnDblClickOpen;
    TSxShListAddItemEvent OnAddItem;
    TSxShListDeleteItemEvent OnDeleteItem;
    // Asked for each new item's picture: an ImageIndex set above 0 is kept, else the item's own
    // icon is used.
    std::function<void(TObject *Sender, TListItem *Item)> OnGetImageIndex;
    TNotifyEvent OnFillStart;
    TNotifyEvent OnFillComplete;
    TNotifyEvent OnFolderChanged;
    // The help text of the highlighted command of the list's menu (empty when none is).
    std::function<void(TObject *Sender, const AnsiString &Hint)> OnPopupHint;

  protected:
    void CreateWnd() override;
    // The rename editor would stay over another row: it ends, keeping the old name.
    void Scrolling() override;
    void DestroyWnd() override;
    void Loaded() override;
    void WndProc(TMessage &Message) override;
    void ColClick(TListColumn *Column) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoItemContextMenu(TListItem *Item, TPoint &Pos, TPopupMenu *&Menu) override;
    // Items are renamed on disk through the list's own editor, never as a bare caption.
    bool CanEdit(TListItem *Item) override;
    virtual bool DoDblClickOpen();
    virtual void DoFolderChanged();
    // A volume came or went: a list showing "Computer" refills.
    virtual void DeviceChanged(const TDeviceChange &Change);
    // Whether a listed entry is shown: the filter, then OnAddItem.
    virtual bool DoAddItem(const TSxShellListData &Data);

  private:
    void PutSelectionOnClipboard(bool Cut);
    void MarkCutItems();
    void SetupColumns();
    void BuildMatchSet();
    bool MatchesFilter(const TSxShellListData &Data) const;
    TListItem *AddShellItem(std::unique_ptr<TSxShellListData> Data);
    void DeleteShellItem(TListItem *Item);
    void ClearShellItems();
    void StartWatching();
    void StopWatching();
    void FolderChanged();
    void NavigateTo(const TItemIdList &List);
    int CompareItems(TListItem *A, TListItem *B) const;
    static int CompareProc(TListItem *A, TListItem *B, long Data);
    bool Ask(const AnsiString &Text);
    void Warn(const AnsiString &Text);

    TSxShellLocator FFolder;
    TSxShellListOptions FOptions = DefaultShellListOptions;
    AnsiString FFileFilter;
    std::vector<AnsiString> FPatterns;
    // Names of the files the patterns let through, while a fill or refresh runs.
    std::unique_ptr<std::vector<AnsiString>> FMatchSet;
    int FSortColumn = 1;
    std::unique_ptr<TChangeHandlerThread> FThread;
    TShellRefreshTimer FRefresh;
    TSxShellTree *FLinkedTree = nullptr;
    int FFolderChangeSuspended = 0;
    std::unique_ptr<TPopupMenu> FMenu;
    bool FRightPress = false; // inside a right press, before the view opens its menu
    TShellCaptionEditor FCaptionEditor{this};
    TShellDrag FDrag{this};
    void BuildMenu(bool OnItems);
};

// The published shell list.
class TSxShellList : public TSxCustomShellList {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TSxCustomShellList::TSxCustomShellList;
};
extern const TEnumInfo SxShellListOptionInfo;
