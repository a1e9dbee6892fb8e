// The shell tree: the folders of our namespace from the desktop down, filled as the user expands
// them. It can drive a shell list: selecting a folder shows it in the list, and the list's own
// navigation moves the selection along, expanding the way to it.
#pragma once

#include "controls/shell/shell_caption_editor.h"
#include "controls/shell/shell_change_notify.h"
#include "controls/shell/shell_device_change.h"
#include "controls/shell/shell_drag.h"
#include "controls/shell/shell_id_list.h"
#include "controls/shell/shell_locator.h"
#include "controls/sx_dialogs.h"
#include "controls/sx_tree_view.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class TPopupMenu;
class TTimer;
class TSxCustomShellList;
class TSxCustomShellCombo;

enum TSxShellTreeOption {
    stoAutoFill,
    stoVirtualFolders,
    stoDesignInteractive,
    stoDefaultKeyHandling,
    stoContextMenus,
    stoDynamicRefresh,
    stoIncludeNonFolders,
    stoOleDrag,
    stoOleDrop,
    stoShowHidden,
};
using TSxShellTreeOptions = TSet<TSxShellTreeOption>;
extern const TSxShellTreeOptions DefaultShellTreeOptions;
extern const TEnumInfo SxShellTreeOptionInfo;

// What the tree knows of one shell node, held in the node's data pointer.
class TSxShellTreeData {
  public:
    explicit TSxShellTreeData(TItemIdList AbsIdList) : FAbs(std::move(AbsIdList)) {}
    const TItemIdList &AbsIdList() const { return FAbs; }
    AnsiString PathName() const { return IdListToPath(&FAbs); }
    // Whether the node's children were read.
    bool Filled() const { return FFilled; }

  private:
    friend class TSxShellTree;
    TItemIdList FAbs;
    bool FFilled = false;
};

using TSxShTreeDeleteItemEvent = std::function<void(TObject *Sender, TTreeNode *Node, TSxShellTreeData *TreeData)>;
using TSxShTreeInsertItemEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;
// The help text of the shell menu's highlighted command (empty when none is).
using TSxShPopupHintEvent = std::function<void(TObject *Sender, const AnsiString &Hint)>;

class TSxShellTree : public TSxTreeView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxShellTree(TComponent *AOwner);
    ~TSxShellTree() override;

    // Rebuilds the tree: BaseFolder (the desktop when empty) as the one root, its folders below
    // it, unfilled.
    void RebuildTree();
    // Brings every folder the tree has read up to date with the disk, keeping what is open and
    // selected (a selected folder that went away passes the selection to its parent).
    void RefreshTree();
    // The root of the tree; a change clears the selection and, with stoAutoFill, rebuilds.
    TSxShellLocator &BaseFolder() { return FBaseFolder; }
    TSxShellLocator *BaseFolderLocator() { return &FBaseFolder; }
    void SetBaseFolder(TSxShellLocator *Value);
    TSxShellTreeOptions Options() const { return FOptions; }
    // Options that change what the tree lists rebuild it, keeping the selection where it can.
    void SetOptions(TSxShellTreeOptions Value);
    bool ShowHidden() const { return FOptions.Contains(stoShowHidden); }
    void SetShowHidden(bool Value);
    TSxShellTreeData *NodeData(TTreeNode *Node) const;
    // The folder of the selected node (the desktop when none).
    TItemIdList SelectedFolder() const;
    // The path of the selected shell node; empty for none or a folder outside the file system.
    AnsiString SelectedPathName() const;
    // A new folder in the selected one, selected and with its name open for editing; false when
    // none was made (no folder selected, read-only, or the file system refused).
    bool CreateFolderHere();
    // Selects the node that many levels above the selected one (the root at most), at once.
    void SelectAncestor(int Levels);
    // With a list linked, moving through the tree by keys updates the list only once the keys
    // rest this long; a click updates it at once.
    static constexpr unsigned SelectionDelay = 500;
    bool SelectionPending() const;
    // Runs a waiting selection update now (WithLinked: the linked list's pending refresh first).
    void FlushDelayedSelection(bool WithLinked);
    // Selects the node of a folder, filling and expanding the way to it; false when the tree
    // has no such folder (one outside BaseFolder, or one left out by OnAddItem).
    bool SetSelectedFolder(const TItemIdList &Folder);
    // The first top-level node that shows a folder, or none.
    TTreeNode *FirstShellRoot() const;
    // The child of Parent (nullptr: the top level) that shows the folder with that last item.
    TTreeNode *FindChildNode(TTreeNode *Parent, const TItemIdList &RelIdList) const;
    // Puts a node's children (nullptr: the top level) in their folder's order; nodes that show no
    // folder keep their places.
    void SortChildren(TTreeNode *Node);
    // What a drag may do with the node's item: ShellEffectCopy, ShellEffectMove and ShellEffectLink
    // as its folder allows (all three when that cannot be told).
    int NodeAllowedEffects(TTreeNode *Node) const;
    // The absolute id list of a node (nullptr for a node of another kind).
    const TItemIdList *NodeIdList(TTreeNode *Node) const;
    // Whether a node's children were read.
    bool NodeFilled(TTreeNode *Node) const;
    bool Dragging() const { return FDrag.Dragging(); }
    // The expanded folders are watched; a change behind the tree's back refreshes them after a
    // burst of changes settles.
    static constexpr UINT WM_SHELLCHANGE = WM_USER + 101;
    int WatchCount() const { return FThread ? FThread->WatchCount() : 0; }
    bool RefreshPending() const { return FRefresh.Pending(); }

    // The folder a drop at a client point goes into (the node's); empty for none.
    AnsiString DropFolderAt(TPoint Pos) const;
    // A drag from a shell view passes over a client point: a collapsed node kept under it for the
    // hover time opens, so that a drop can reach the folders inside.
    void DragHover(TPoint Pos);
    static constexpr unsigned HoverTime = 400;
    // Reads again the children of the node that shows a folder, when they were read.
    void RefreshFolder(const AnsiString &Path);
    // Runs a verb on a node: "open", "cut", "copy", "paste" (into it), "delete", "rename" (in
    // place), "newfolder" (in it), "refresh". False for a verb the node does not know.
    bool InvokeVerbOnNode(TTreeNode *Node, const AnsiString &Verb);
    TPopupMenu *ShellContextMenu() const { return FMenu.get(); }
    // The menu a drop with the right button opened; null before the first.
    TPopupMenu *DropMenu() const { return FDrag.DropMenu(); }
    TEdit *CaptionEditor() const { return FCaptionEditor.Editor(); }

    TSxCustomShellList *ShellList() const { return FShellList; }
    void SetShellList(TSxCustomShellList *Value);
    // Set by the combo that follows this tree.
    void SetLinkedCombo(TSxCustomShellCombo *Value) { FLinkedCombo = Value; }

    TSxShTreeAddItemEvent OnAddItem;
    TSxShTreeDeleteItemEvent OnDeleteItem;
    TSxShTreeInsertItemEvent OnInsertItem;
    TNotifyEvent OnFillStart;
    TNotifyEvent OnFillComplete;
    TSxShPopupHintEvent OnPopupHint;

  protected:
    // Shell nodes are renamed on disk through the tree's own editor, never as a bare caption.
    bool CanEdit(TTreeNode *Node) override;
    void Delete(TTreeNode *Node) override;
    virtual void DoInsertItem(TTreeNode *Node);
    virtual void DoFillStart();
    virtual void DoFillComplete();
    // A volume came or went: the volumes below "Computer" are read again.
    virtual void DeviceChanged(const TDeviceChange &Change);
    bool CanExpand(TTreeNode *Node) override;
    void Change(TTreeNode *Node) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void CreateWnd() override;
    // The rename editor would stay over another row: it ends, keeping the old name.
    void Scrolling() override;
    void DestroyWnd() override;
    void WndProc(TMessage &Message) override;
    void Expand(TTreeNode *Node) override;
    void Collapse(TTreeNode *Node) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoNodeContextMenu(TTreeNode *Node, TPoint &Pos, TPopupMenu *&Menu) override;

  private:
    // The selected folder reaches the linked list and combo.
    void ApplySelection(TTreeNode *Node);
    std::unique_ptr<TTimer> FSelectTimer;
    bool FImmediate = false, FKeyMove = false;
    void RefreshNode(TTreeNode *Node);
    // The button of a folder not read yet: shown only when the folder holds something to list.
    void MarkExpandable(TTreeNode *Node);
    void UpdateWatches();
    void RefreshChanged();
    std::vector<TItemIdList> ChildFolders(const TItemIdList &Folder) const;
    TTreeNode *FindFolderNode(const AnsiString &Path) const;
    std::unique_ptr<TPopupMenu> FMenu;
    std::unique_ptr<TTimer> FHoverTimer;
    TShellDrag FDrag{this};
    TShellCaptionEditor FCaptionEditor{this};
    AnsiString FDragPath; // the folder pressed on
    bool FRightPress = false;
    TTreeNode *FHoverNode = nullptr;
    TSxShellTreeData *DataOf(TTreeNode *Node) const { return NodeData(Node); }
    TTreeNode *AddFolderNode(TTreeNode *Parent, const TItemIdList &IdList);
    void FillNode(TTreeNode *Node);
    // A verb that changes the disk, refused while the tree is read-only.
    bool Forbidden(const AnsiString &Verb) const;
    std::map<TTreeNode *, std::unique_ptr<TSxShellTreeData>> FData;
    TSxShellTreeOptions FOptions = DefaultShellTreeOptions;
    bool FSelecting = false;
    TSxCustomShellList *FShellList = nullptr;
    TSxShellLocator FBaseFolder;
    TSxCustomShellCombo *FLinkedCombo = nullptr;
    std::unique_ptr<TChangeHandlerThread> FThread;
    TShellRefreshTimer FRefresh;
    std::map<int, AnsiString> FWatched; // slot -> folder
    std::set<AnsiString> FChanged;      // folders reported since the last refresh
};
