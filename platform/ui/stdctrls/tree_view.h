// TTreeView: nodes with text, data and images under TTreeNodes, expanded and collapsed by the
// buttons, the keyboard or code; labels edited in place (F2, or a click on the selected node);
// children kept sorted by text (SortType) or by OnCompare; single or multiple selection.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class TCustomImageList;
class TCustomTreeView;
class TTreeNodes;
class TEdit;
namespace stdctrls {
class TLabelEdit;
}

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
enum TMultiSelectStyles { msControlSelect, msShiftSelect, msVisibleOnly, msSiblingOnly };
using TMultiSelectStyle = TSet<TMultiSelectStyles>;

class TTreeNode {
  public:
    TTreeNode(TTreeNodes *Owner, TTreeNode *Parent);
    ~TTreeNode();
    TTreeNode(const TTreeNode &) = delete;
    TTreeNode &operator=(const TTreeNode &) = delete;

    AnsiString Text() const;
    // The node's text without a copy: its own, or its data's as the tree's OnGetText gives it
    // (nullopt with a referred tail). Comparisons in a sort read it in place. Valid until the node
    // or what its data shows changes.
    std::optional<std::string_view> TextInPlace() const;
    // Gives the node a text of its own again (a referred tail or its data's text is dropped).
    void SetText(const AnsiString &Value);
    // What a node showing its data's text shows has changed: a sorted tree puts it in its place
    // again, and it is painted anew.
    void TextChanged();
    void *Data() const { return FData; }
    void SetData(void *Value) { FData = Value; }
    // A number in the order the tree sorts in, given by an owner that knows what the node shows:
    // two nodes that both have one (0: none) and whose keys differ are in the order of their keys,
    // found without reading their texts; equal keys leave it to the texts. A search through a long
    // sorted list then reads the nodes alone. The owner gives a new key before the text changes;
    // SetText drops it.
    std::uint64_t SortKey() const { return FSortKey; }
    void SetSortKey(std::uint64_t Value) { FSortKey = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // The image while selected (-1: ImageIndex).
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value);
    // The picture of the tree's StateImages shown before the node's image (-1: none).
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int Value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    // Shows a button even without children (filled when first expanded).
    bool HasChildren() const { return FHasChildren || !Children().empty(); }
    void SetHasChildren(bool Value);
    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const;

    TTreeNodes *Owner() const { return FOwner; }
    TCustomTreeView *TreeView() const;
    TTreeNode *Parent() const { return FParent; }
    int Count() const { return int(Children().size()); }
    TTreeNode *Item(int Index) const { return Children().at(size_t(Index)); }
    // Position among its siblings.
    int Index() const;
    // Position in the whole tree, in display order with every node counted.
    int AbsoluteIndex() const;
    int Level() const;
    TTreeNode *GetFirstChild() const { return Children().empty() ? nullptr : Children().front(); }
    TTreeNode *GetLastChild() const { return Children().empty() ? nullptr : Children().back(); }
    TTreeNode *GetNextSibling() const;
    TTreeNode *GetPrevSibling() const;
    // The next node in display order, expanded or not.
    TTreeNode *GetNext() const;
    bool IsVisible() const;
    bool HasAsParent(const TTreeNode *Value) const;

    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    void MakeVisible();
    // Starts editing the label; false when the tree refuses (read-only, OnEditing).
    bool EditText();
    void Delete();
    void DeleteChildren();
    // The row of the node in the tree's client coordinates (empty when it is not shown); TextOnly
    // gives the part behind the label.
    TRect DisplayRect(bool TextOnly) const;
    // Sorts the children by text (Recurse: the whole branch).
    bool AlphaSort(bool Recurse = false);
    using TCompareProc = int (*)(TTreeNode *A, TTreeNode *B, long Data);
    bool CustomSort(TCompareProc Proc, long Data, bool Recurse = false);
    void MoveTo(TTreeNode *Destination, TNodeAttachMode Mode);

  private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    void SortChildren(const std::function<int(TTreeNode *, TTreeNode *)> &Compare, bool Recurse);
    // Takes the node's place among its siblings again after its text changed.
    void Replace();
    void SetOwnText(const AnsiString &Value, const AnsiString *Tail);
    const std::vector<TTreeNode *> &Children() const {
        static const std::vector<TTreeNode *> none;
        return FItems ? *FItems : none;
    }
    // The children's list, made for the first child.
    std::vector<TTreeNode *> &ChildList() {
        if (!FItems)
            FItems = std::make_unique<std::vector<TTreeNode *>>();
        return *FItems;
    }
    TTreeNodes *FOwner;
    TTreeNode *FParent;
    // None until the first child: most nodes of a long tree are leaves.
    std::unique_ptr<std::vector<TTreeNode *>> FItems;
    // A text the node keeps itself, apart from the node (a node that shows its data's text, most
    // of a long tree, then costs no room for one), with its characters in the same block: a sort
    // reads them one step from the node, as from a string's own buffer.
    struct TOwnText;
    struct TOwnTextFree {
        void operator()(TOwnText *Text) const;
    };
    // Empty: no text of its own (none at all, or the data's).
    std::unique_ptr<TOwnText, TOwnTextFree> FOwnText;
    void *FData = nullptr;
    std::uint64_t FSortKey = 0;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    int FStateIndex = -1;
    bool FExpanded = false;
    bool FHasChildren = false;
    bool FSelected = false; // multiple selection only
    // The text is the data's, asked of the tree each time (FOwnText empty).
    bool FTextFromData = false;
    // Where the node last was among its siblings: walks in order find it there at once.
    mutable std::uint32_t FIndexHint = 0;
};

class TTreeNodes {
  public:
    explicit TTreeNodes(TCustomTreeView *Owner);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes &) = delete;
    TTreeNodes &operator=(const TTreeNodes &) = delete;

    TCustomTreeView *Owner() const { return FOwner; }
    // Every node, in display order.
    int Count() const;
    TTreeNode *Item(int Index) const;
    TTreeNode *GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    int RootCount() const { return int(FRoots.size()); }
    TTreeNode *Root(int Index) const { return FRoots.at(size_t(Index)); }

    // A node after the last sibling of Sibling (at the top level when Sibling is nullptr).
    TTreeNode *Add(TTreeNode *Sibling, const AnsiString &S);
    TTreeNode *AddObject(TTreeNode *Sibling, const AnsiString &S, void *Ptr);
    TTreeNode *AddFirst(TTreeNode *Sibling, const AnsiString &S);
    TTreeNode *AddChild(TTreeNode *Parent, const AnsiString &S);
    TTreeNode *AddChildObject(TTreeNode *Parent, const AnsiString &S, void *Ptr);
    TTreeNode *AddChildFirst(TTreeNode *Parent, const AnsiString &S);
    // A last child whose text is Head followed by Tail, which the node refers to rather than
    // copies: Tail must stay alive while the node lives (or until its SetText). Its current value
    // is what the node shows.
    TTreeNode *AddChildReferring(TTreeNode *Parent, const AnsiString &Head, const AnsiString &Tail);
    // A node after the last sibling of Sibling that keeps no text: it shows what the tree's
    // OnGetText gives for it, asked each time the text is needed.
    TTreeNode *AddObjectTextFromData(TTreeNode *Sibling, void *Ptr);
    // A node before Sibling.
    TTreeNode *Insert(TTreeNode *Sibling, const AnsiString &S);
    void Delete(TTreeNode *Node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

  private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode *InsertNode(TTreeNode *Parent, int Index, const AnsiString &S, void *Ptr,
                          const AnsiString *Tail = nullptr, bool TextFromData = false);
    std::vector<TTreeNode *> &SiblingsOf(TTreeNode *Parent) { return Parent ? Parent->ChildList() : FRoots; }
    void Changed();
    // A node's picture or button changed: the tree is painted again, after the update if one runs.
    void LooksChanged();
    // In a sorted tree, nodes added during an update are appended and put in place, all at once,
    // when the update ends; a sibling list here (by its parent) is sorted up to the position given.
    void MarkUnsorted(TTreeNode *Parent, std::size_t SortedPrefix);
    void SortPending();
    // The tree's order, settled by the nodes' sort keys where both have one and they differ.
    static bool NodeLess(TCustomTreeView *Tree, TTreeNode *A, TTreeNode *B);
    TCustomTreeView *FOwner;
    std::vector<TTreeNode *> FRoots;
    int FUpdateCount = 0;
    std::unordered_map<TTreeNode *, std::size_t> FUnsorted;
};

using TTVChangedEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;
using TTVChangingEvent = std::function<void(TObject *Sender, TTreeNode *Node, bool &AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject *Sender, TTreeNode *Node, bool &AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject *Sender, TTreeNode *Node, bool &AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;
using TTVEditingEvent = std::function<void(TObject *Sender, TTreeNode *Node, bool &AllowEdit)>;
using TTVEditedEvent = std::function<void(TObject *Sender, TTreeNode *Node, AnsiString &S)>;
using TTVGetTextEvent = std::function<void(TObject *Sender, TTreeNode *Node, std::string_view &Text)>;
using TTVCompareEvent =
    std::function<void(TObject *Sender, TTreeNode *Node1, TTreeNode *Node2, int Data, int &Compare)>;

class TCustomTreeView : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomTreeView(TComponent *AOwner);
    ~TCustomTreeView() override;

    TTreeNodes *Items() const { return FItems.get(); }
    TTreeNode *Selected() const { return FSelected; }
    void SetSelected(TTreeNode *Value);
    // The node a drag would drop on, drawn highlighted (nullptr: none); the selection stays.
    TTreeNode *DropTarget() const { return FDropTarget; }
    void SetDropTarget(TTreeNode *Value);
    TTreeNode *TopItem() const;
    void SetTopItem(TTreeNode *Value);
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool Value) { FAutoExpand = Value; }
    // Which modifier keys extend a multiple selection (Ctrl toggles, Shift takes a range).
    TMultiSelectStyle MultiSelectStyle() const { return FMultiSelectStyle; }
    void SetMultiSelectStyle(TMultiSelectStyle Value) { FMultiSelectStyle = Value; }
    // A right click selects the node under it.
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool Value) { FRightClickSelect = Value; }
    // Kept for form files and the styled tree, which delays OnChange by ChangeDelay and shows the
    // tool tips; here OnChange comes at once and no tips are drawn.
    int ChangeDelay() const { return FChangeDelay; }
    void SetChangeDelay(int Value) { FChangeDelay = Value; }
    // The label under the pointer is drawn underlined in the hot-light colour.
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value);
    // The node hot tracking shows under the pointer, else nullptr.
    TTreeNode *HotNode() const { return FHotNode; }
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool Value) { FToolTips = Value; }
    // With state images every node keeps room for one before its image; a node's StateIndex picks it.
    TCustomImageList *StateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList *Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    // Multiple selection: the selected nodes in display order.
    int SelectionCount() const;
    TTreeNode *Selections(int Index) const;
    void ClearSelection();

    TTreeNode *GetNodeAt(int X, int Y) const;
    bool IsEditing() const { return FEditNode != nullptr; }
    // The in-place editor while a label is edited.
    TEdit *EditControl() const;
    // Ends the label edit: Cancel throws the text away.
    void EndEditing(bool Cancel);
    void FullExpand();
    void FullCollapse();
    bool AlphaSort(bool Recurse = true);
    bool CustomSort(TTreeNode::TCompareProc Proc, long Data, bool Recurse = true);
    void WndProc(TMessage &Message) override;

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCompareEvent OnCompare;
    TTVExpandedEvent OnDeletion;
    // Asked each time a node's picture is drawn, so a handler may set ImageIndex (SelectedIndex
    // for a selected node) on demand.
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    // The text of a node added by AddObjectTextFromData, asked each time it is needed (painting,
    // measuring, sorting, editing). It must stay valid until the node's data changes; whoever
    // changes that tells the node (TextChanged) or deletes it.
    TTVGetTextEvent OnGetText;

  protected:
    virtual void GetImageIndex(TTreeNode *Node);
    virtual void GetSelectedIndex(TTreeNode *Node);
    friend class TTreeNode;
    friend class TTreeNodes;
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void Resize() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    virtual bool CanExpand(TTreeNode *Node);
    virtual void Expand(TTreeNode *Node);
    virtual bool CanCollapse(TTreeNode *Node);
    virtual void Collapse(TTreeNode *Node);
    virtual bool CanChange(TTreeNode *Node);
    virtual void Change(TTreeNode *Node);
    virtual bool CanEdit(TTreeNode *Node);
    // A node is about to go: fires OnDeletion. Views that keep data per node free it here.
    virtual void Delete(TTreeNode *Node);
    // How two siblings order under SortType and OnCompare.
    int CompareNodes(TTreeNode *A, TTreeNode *B);
    void NodeInserted(TTreeNode *Node);
    void NodeDeleting(TTreeNode *Node);
    // No node selected any more; OnChange hears of it with none.
    void DropSelection();
    void TreeChanged();
    // Moves the selection as the user does: OnChanging may refuse, OnChange follows.
    void UserSelect(TTreeNode *Node, TShiftState Shift);
    int RowHeight() const;
    std::vector<TTreeNode *> VisibleNodes() const;
    // At most Count rows from row First on.
    std::vector<TTreeNode *> RowsFrom(int First, int Count) const;
    // The number of rows the expanded tree shows, kept up to date as nodes come, go, open and close.
    int RowCount() const { return FRowCount; }
    int VisibleRows() const;
    void UpdateScrollBar();
    void ScrollToVisible(TTreeNode *Node);
    // The rows are about to move (scroll bar, wheel, a node brought into view): whatever floats
    // over a row must go first. Ends the view's own label edit.
    virtual void Scrolling();

  private:
    // The rows' look changed (font, indent, pictures, what a row shows): their widths are measured anew.
    void LayoutChanged();
    void StartEdit(TTreeNode *Node);
    // Moves the first shown row (clamped), telling Scrolling first when it moves.
    void SetTopRow(int Row);
    // The rows that the children of Node, and their open branches, add below it.
    static int RowsBelow(const TTreeNode *Node);
    std::unique_ptr<TTreeNodes> FItems;
    int FRowCount = 0;
    // Nodes open, shown or inside a closed branch: with none, the rows are the top-level nodes.
    int FExpandedCount = 0;
    TTreeNode *FSelected = nullptr;
    stdctrls::TTypeAhead FTypeAhead;
    TTreeNode *FDropTarget = nullptr;
    TTreeNode *FAnchor = nullptr;
    TTreeNode *FHotNode = nullptr;
    void SetHotNode(TTreeNode *Node);
    TTreeNode *FEditNode = nullptr;
    stdctrls::TLabelEdit *FEditor = nullptr;
    TCustomImageList *FImages = nullptr;
    int FTopRow = 0;
    // Scrolled sideways by this many pixels; the widest row painted so far sets how far it can go,
    // so a tree of any size is measured only where it is seen.
    int FLeftPos = 0;
    int FWidestRow = 0;
    int FIndent = 19;
    bool FReadOnly = false;
    bool FShowLines = true;
    bool FShowButtons = true;
    bool FShowRoot = true;
    bool FHideSelection = true;
    bool FRowSelect = false;
    bool FAutoExpand = false;
    bool FMultiSelect = false;
    bool FRightClickSelect = false;
    bool FHotTrack = false;
    bool FToolTips = true;
    int FChangeDelay = 0;
    TMultiSelectStyle FMultiSelectStyle{msControlSelect};
    TCustomImageList *FStateImages = nullptr;
    TSortType FSortType = stNone;
    TBorderStyle FBorderStyle = bsSingleBorder;
};

class TTreeView : public TCustomTreeView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomTreeView::TCustomTreeView;
};

extern const TEnumInfo MultiSelectStyleInfo;
