// The tree keeps no row cache: the rows shown are a walk of the expanded nodes, made when painting
// or when a row is looked for. Only their number is kept, so that adding a node costs the same
// however large the tree is (a scan adds a node per page of the site).
#include "platform/ui/stdctrls/tree_view.h"

#include "platform/core/properties.h"
#include "platform/core/scope_guard.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/label_edit.h"
#include "platform/ui/stdctrls/tree_node_order.h"

#include <algorithm>

const TEnumInfo MultiSelectStyleInfo("TMultiSelectStyles",
                                     {"msControlSelect", "msShiftSelect", "msVisibleOnly", "msSiblingOnly"});

// --- TCustomTreeView --------------------------------------------------------------------------------

const TMetaClass TCustomTreeView::StaticClass("TCustomTreeView", &TCustomControl::StaticClass);
const TMetaClass TTreeView::StaticClass("TTreeView", &TCustomTreeView::StaticClass, &TTreeView::Publish,
                                        &ComponentFactory<TTreeView>);

void TTreeView::Publish(TPropertyTable &Table) {
    TPublisher<TCustomTreeView> p(Table);
    p.Boolean("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand).Default(false);
    p.Integer("ChangeDelay", &TCustomTreeView::ChangeDelay, &TCustomTreeView::SetChangeDelay).Default(0);
    p.Boolean("HotTrack", &TCustomTreeView::HotTrack, &TCustomTreeView::SetHotTrack).Default(false);
    p.Set("MultiSelectStyle", MultiSelectStyleInfo, &TCustomTreeView::MultiSelectStyle,
          &TCustomTreeView::SetMultiSelectStyle)
        .Default(TMultiSelectStyle{msControlSelect});
    p.Boolean("RightClickSelect", &TCustomTreeView::RightClickSelect, &TCustomTreeView::SetRightClickSelect)
        .Default(false);
    p.Object("StateImages", &TCustomTreeView::StateImages, &TCustomTreeView::SetStateImages);
    p.Boolean("ToolTips", &TCustomTreeView::ToolTips, &TCustomTreeView::SetToolTips).Default(true);
    p.Enumeration("BorderStyle", BorderStyleInfo, &TCustomTreeView::BorderStyle, &TCustomTreeView::SetBorderStyle)
        .Default(bsSingleBorder);
    p.Boolean("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection).Default(true);
    p.Object("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages);
    p.Integer("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent).Default(19);
    p.Boolean("MultiSelect", &TCustomTreeView::MultiSelect, &TCustomTreeView::SetMultiSelect).Default(false);
    p.Boolean("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly).Default(false);
    p.Boolean("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect).Default(false);
    p.Boolean("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons).Default(true);
    p.Boolean("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines).Default(true);
    p.Boolean("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).Default(true);
    p.Enumeration("SortType", SortTypeInfo, &TCustomTreeView::SortType, &TCustomTreeView::SetSortType).Default(stNone);
    p.Event("OnChange", &TCustomTreeView::OnChange);
    p.Event("OnChanging", &TCustomTreeView::OnChanging);
    p.Event("OnCollapsed", &TCustomTreeView::OnCollapsed);
    p.Event("OnCollapsing", &TCustomTreeView::OnCollapsing);
    p.Event("OnCompare", &TCustomTreeView::OnCompare);
    p.Event("OnDeletion", &TCustomTreeView::OnDeletion);
    p.Event("OnEdited", &TCustomTreeView::OnEdited);
    p.Event("OnEditing", &TCustomTreeView::OnEditing);
    p.Event("OnExpanded", &TCustomTreeView::OnExpanded);
    p.Event("OnGetImageIndex", &TCustomTreeView::OnGetImageIndex);
    p.Event("OnGetSelectedIndex", &TCustomTreeView::OnGetSelectedIndex);
    p.Event("OnExpanding", &TCustomTreeView::OnExpanding);
}

TCustomTreeView::TCustomTreeView(TComponent *AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
    FWidth = 121;
    FHeight = 97;
    FTabStop = true;
    FColor = clWindow;
}

TCustomTreeView::~TCustomTreeView() {
    // OnDeletion and OnChange are not for a tree that is going away.
    OnDeletion = nullptr;
    OnChange = nullptr;
    FSelected = nullptr;
    FDropTarget = nullptr;
    // The label editor dies later, with the children; its leaving must not reach a freed node.
    Destroying();
    FEditNode = nullptr;
    FItems.reset();
}

void TCustomTreeView::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingleBorder)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::SetImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FImages, Value))
        LayoutChanged();
}

void TCustomTreeView::SetStateImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FStateImages, Value))
        LayoutChanged();
}

void TCustomTreeView::LayoutChanged() {
    FWidestRow = 0;
    TreeChanged();
}

void TCustomTreeView::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
    if (Operation == opRemove && AComponent == FStateImages)
        FStateImages = nullptr;
}

#define TREE_SETTER(Type, Name)                                                                                        \
    void TCustomTreeView::Set##Name(Type Value) {                                                                      \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        LayoutChanged();                                                                                               \
    }
TREE_SETTER(bool, ShowLines)
TREE_SETTER(bool, ShowButtons)
TREE_SETTER(bool, ShowRoot)
TREE_SETTER(bool, HideSelection)
TREE_SETTER(bool, RowSelect)
TREE_SETTER(int, Indent)
#undef TREE_SETTER

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomTreeView::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    ClearSelection();
}

void TCustomTreeView::SetSortType(TSortType Value) {
    if (FSortType == Value)
        return;
    FSortType = Value;
    if (Value != stNone)
        AlphaSort(true);
}

int TCustomTreeView::CompareNodes(TTreeNode *A, TTreeNode *B) {
    if (OnCompare) {
        int c = 0;
        OnCompare(this, A, B, 0, c);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    switch (FSortType) {
    case stData:
        return std::less<void *>()(A->Data(), B->Data()) ? -1 : A->Data() == B->Data() ? 0 : 1;
    case stBoth:
        if (int c = stdctrls::CompareNodeTexts(A, B))
            return c;
        return std::less<void *>()(A->Data(), B->Data()) ? -1 : A->Data() == B->Data() ? 0 : 1;
    default:
        return stdctrls::CompareNodeTexts(A, B);
    }
}

bool TCustomTreeView::AlphaSort(bool Recurse) {
    FItems->FUnsorted.clear();
    auto compare = [this](TTreeNode *A, TTreeNode *B) { return CompareNodes(A, B); };
    stdctrls::SortNodes(FItems->FRoots, compare);
    if (Recurse)
        for (TTreeNode *n : FItems->FRoots)
            n->SortChildren(compare, true);
    TreeChanged();
    return true;
}

bool TCustomTreeView::CustomSort(TTreeNode::TCompareProc Proc, long Data, bool Recurse) {
    if (!Proc)
        return AlphaSort(Recurse);
    FItems->FUnsorted.clear();
    auto compare = [Proc, Data](TTreeNode *A, TTreeNode *B) { return Proc(A, B, Data); };
    stdctrls::SortNodes(FItems->FRoots, compare);
    if (Recurse)
        for (TTreeNode *n : FItems->FRoots)
            n->SortChildren(compare, true);
    TreeChanged();
    return true;
}

void TCustomTreeView::NodeInserted(TTreeNode *) { FItems->Changed(); }

void TCustomTreeView::Delete(TTreeNode *Node) {
    if (OnDeletion)
        OnDeletion(this, Node);
}

void TCustomTreeView::NodeDeleting(TTreeNode *Node) {
    if (FEditNode == Node)
        EndEditing(true);
    if (FHotNode == Node)
        FHotNode = nullptr;
    Delete(Node);
    if (FAnchor == Node)
        FAnchor = nullptr;
    if (FDropTarget == Node)
        FDropTarget = nullptr;
    if (FSelected == Node) {
        // The selection moves to a neighbour, as the user would expect after a delete.
        TTreeNode *next = Node->GetNextSibling();
        if (!next)
            next = Node->GetPrevSibling();
        if (!next)
            next = Node->Parent();
        FSelected = nullptr;
        if (!ComponentState().Contains(csDestroying)) {
            // With no neighbour left the tree has no selection, and OnChange hears of that too.
            FSelected = next;
            if (OnChange)
                OnChange(this, next);
        }
    }
}

void TCustomTreeView::DropSelection() {
    FAnchor = nullptr;
    if (!FSelected)
        return;
    FSelected = nullptr;
    if (OnChange && !ComponentState().Contains(csDestroying))
        OnChange(this, nullptr);
}

void TCustomTreeView::TreeChanged() {
    if (FItems && FItems->FUpdateCount > 0)
        return;
    if (FRowCount == 0)
        FWidestRow = 0;
    FTopRow = std::clamp(FTopRow, 0, std::max(0, FRowCount - VisibleRows()));
    UpdateScrollBar();
    Invalidate();
}

int TCustomTreeView::RowHeight() const {
    TCanvas &m = *const_cast<TCustomTreeView *>(this)->Canvas();
    m.SetFont(Font());
    int h = m.TextHeight("Ag") + 3;
    if (FImages)
        h = std::max(h, FImages->Height() + 1);
    return h;
}

int TCustomTreeView::RowsBelow(const TTreeNode *Node) {
    int rows = 0;
    for (const TTreeNode *child : Node->Children())
        rows += 1 + (child->FExpanded ? RowsBelow(child) : 0);
    return rows;
}

std::vector<TTreeNode *> TCustomTreeView::RowsFrom(int First, int Count) const {
    std::vector<TTreeNode *> out;
    if (!FItems || Count <= 0)
        return out;
    int skip = std::max(0, First);
    if (FExpandedCount == 0) {
        // Only the top level shows: the first row is found without reading the nodes above it, so
        // a tree scrolled far down paints as fast as one shown from the top.
        const std::vector<TTreeNode *> &roots = FItems->FRoots;
        for (std::size_t i = std::size_t(skip); i < roots.size() && int(out.size()) < Count; ++i) {
            roots[i]->FIndexHint = i;
            out.push_back(roots[i]);
        }
        return out;
    }
    // A closed branch above the first row is passed over whole.
    std::function<bool(const std::vector<TTreeNode *> &)> walk = [&](const std::vector<TTreeNode *> &Nodes) {
        for (std::size_t i = 0; i < Nodes.size(); ++i) {
            TTreeNode *n = Nodes[i];
            if (skip > 0) {
                const int span = 1 + (n->Expanded() ? RowsBelow(n) : 0);
                if (skip >= span) {
                    skip -= span;
                    continue;
                }
                --skip;
            } else {
                n->FIndexHint = i; // the painter asks each row for its place among its siblings
                out.push_back(n);
                if (int(out.size()) >= Count)
                    return true;
            }
            if (n->Expanded() && walk(n->Children()))
                return true;
        }
        return false;
    };
    walk(FItems->FRoots);
    return out;
}

std::vector<TTreeNode *> TCustomTreeView::VisibleNodes() const {
    std::vector<TTreeNode *> out;
    if (!FItems)
        return out;
    std::function<void(const std::vector<TTreeNode *> &)> walk = [&](const std::vector<TTreeNode *> &Nodes) {
        for (TTreeNode *n : Nodes) {
            out.push_back(n);
            if (n->Expanded())
                walk(n->Children());
        }
    };
    walk(FItems->FRoots);
    return out;
}

int TCustomTreeView::VisibleRows() const { return std::max(1, ClientHeight() / RowHeight()); }

void TCustomTreeView::UpdateScrollBar() {
    if (!HandleAllocated())
        return;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = std::max(0, FRowCount - 1);
    si.nPage = UINT(VisibleRows());
    si.nPos = FTopRow;
    SetScrollInfo(FHandle, SB_VERT, si, true);
    FLeftPos = std::clamp(FLeftPos, 0, std::max(0, FWidestRow - ClientWidth()));
    stdctrls::SetHorizontalBar(FHandle, FWidestRow, ClientWidth(), FLeftPos);
}

void TCustomTreeView::ScrollToVisible(TTreeNode *Node) {
    auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), Node);
    if (it == rows.end())
        return;
    int row = int(it - rows.begin());
    if (row < FTopRow)
        SetTopRow(row);
    else if (row >= FTopRow + VisibleRows())
        SetTopRow(row - VisibleRows() + 1);
    TreeChanged();
}

void TCustomTreeView::SetTopRow(int Row) {
    stdctrls::MoveTopRow(FTopRow, Row, VisibleRows(), FRowCount, [this] { Scrolling(); });
}

void TCustomTreeView::Scrolling() {
    if (FEditNode)
        EndEditing(false); // the editor would be left over another row
}

TTreeNode *TCustomTreeView::TopItem() const {
    auto rows = VisibleNodes();
    return FTopRow < int(rows.size()) ? rows[size_t(FTopRow)] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode *Value) {
    auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), Value);
    if (it != rows.end()) {
        SetTopRow(int(it - rows.begin()));
        TreeChanged();
    }
}

void TCustomTreeView::Resize() {
    TCustomControl::Resize();
    TreeChanged();
}

TTreeNode *TCustomTreeView::GetNodeAt(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= ClientWidth())
        return nullptr;
    auto rows = VisibleNodes();
    size_t row = size_t(FTopRow + Y / RowHeight());
    return row < rows.size() ? rows[row] : nullptr;
}

void TCustomTreeView::GetImageIndex(TTreeNode *Node) {
    if (OnGetImageIndex)
        OnGetImageIndex(this, Node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode *Node) {
    if (OnGetSelectedIndex)
        OnGetSelectedIndex(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode *Node) {
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode *Node) {
    if (!CanExpand(Node))
        return;
    if (!Node->FExpanded) {
        ++FExpandedCount;
        if (Node->IsVisible())
            FRowCount += RowsBelow(Node);
    }
    Node->FExpanded = true;
    // A node whose children come on demand shows no button once it turned out to have none.
    if (Node->Children().empty())
        Node->FHasChildren = false;
    TreeChanged();
    if (OnExpanded)
        OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode *Node) {
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode *Node) {
    if (!CanCollapse(Node))
        return;
    if (Node->FExpanded) {
        --FExpandedCount;
        if (Node->IsVisible())
            FRowCount -= RowsBelow(Node);
    }
    Node->FExpanded = false;
    // A selection inside the closed branch moves up to the node.
    if (FSelected && FSelected->HasAsParent(Node))
        UserSelect(Node, {});
    TreeChanged();
    if (OnCollapsed)
        OnCollapsed(this, Node);
}

bool TCustomTreeView::CanChange(TTreeNode *Node) {
    bool allow = true;
    if (OnChanging)
        OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode *Node) {
    if (OnChange)
        OnChange(this, Node);
}

void TCustomTreeView::SetSelected(TTreeNode *Value) {
    if (FMultiSelect) {
        for (TTreeNode *n = FItems->GetFirstNode(); n; n = n->GetNext())
            n->FSelected = n == Value;
    }
    if (FSelected == Value)
        return;
    FSelected = Value;
    FAnchor = Value;
    if (Value)
        Value->MakeVisible();
    Invalidate();
    Change(Value);
}

void TCustomTreeView::UserSelect(TTreeNode *Node, TShiftState Shift) {
    if (!FMultiSelectStyle.Contains(msControlSelect))
        Shift.Exclude(ssCtrl);
    if (!FMultiSelectStyle.Contains(msShiftSelect))
        Shift.Exclude(ssShift);
    if (FMultiSelect && Node && (Shift.Contains(ssCtrl) || Shift.Contains(ssShift))) {
        if (Shift.Contains(ssCtrl)) {
            Node->FSelected = !Node->FSelected;
        } else {
            // A range in display order between the anchor and the node.
            auto rows = VisibleNodes();
            auto a = std::find(rows.begin(), rows.end(), FAnchor ? FAnchor : Node);
            auto b = std::find(rows.begin(), rows.end(), Node);
            if (a > b)
                std::swap(a, b);
            for (TTreeNode *n = FItems->GetFirstNode(); n; n = n->GetNext())
                n->FSelected = false;
            if (a != rows.end() && b != rows.end())
                for (auto it = a; it <= b; ++it)
                    (*it)->FSelected = true;
        }
        if (FSelected != Node && CanChange(Node)) {
            FSelected = Node;
            Change(Node);
        }
        Invalidate();
        return;
    }
    if (Node == FSelected) {
        if (FMultiSelect && SelectionCount() > 1)
            SetSelected(Node);
        return;
    }
    if (!CanChange(Node))
        return;
    SetSelected(Node);
}

int TCustomTreeView::SelectionCount() const {
    if (!FMultiSelect)
        return FSelected ? 1 : 0;
    int n = 0;
    for (TTreeNode *node = FItems->GetFirstNode(); node; node = node->GetNext())
        n += node->FSelected ? 1 : 0;
    return n;
}

TTreeNode *TCustomTreeView::Selections(int Index) const {
    if (!FMultiSelect) {
        if (Index == 0 && FSelected)
            return FSelected;
    } else {
        int i = 0;
        for (TTreeNode *node = FItems->GetFirstNode(); node; node = node->GetNext())
            if (node->FSelected && i++ == Index)
                return node;
    }
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TCustomTreeView::SetDropTarget(TTreeNode *Value) {
    if (FDropTarget == Value)
        return;
    FDropTarget = Value;
    Invalidate();
}

void TCustomTreeView::ClearSelection() {
    for (TTreeNode *n = FItems->GetFirstNode(); n; n = n->GetNext())
        n->FSelected = false;
    FSelected = nullptr;
    FAnchor = nullptr;
    Invalidate();
}

void TCustomTreeView::FullExpand() {
    FItems->BeginUpdate();
    for (TTreeNode *n : std::vector<TTreeNode *>(FItems->FRoots))
        n->Expand(true);
    FItems->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
    FItems->BeginUpdate();
    for (TTreeNode *n : std::vector<TTreeNode *>(FItems->FRoots))
        n->Collapse(true);
    FItems->EndUpdate();
}

// --- label editing ----------------------------------------------------------------------------------

TEdit *TCustomTreeView::EditControl() const { return FEditor; }

bool TCustomTreeView::CanEdit(TTreeNode *Node) { return stdctrls::AllowLabelEdit(this, FReadOnly, Node, OnEditing); }

void TCustomTreeView::StartEdit(TTreeNode *Node) {
    if (FEditNode)
        EndEditing(false);
    Node->MakeVisible();
    if (!FEditor)
        FEditor = new stdctrls::TLabelEdit(
            this, [this] { return IsEditing(); }, [this](bool Cancel) { EndEditing(Cancel); });
    FEditNode = Node;
    TRect r = Node->DisplayRect(true);
    FEditor->Open(Bounds(r.Left - 2, r.Top - 1, std::max(r.Width() + 40, 60), r.Height() + 2), Node->Text());
}

void TCustomTreeView::EndEditing(bool Cancel) {
    stdctrls::FinishLabelEdit(this, FEditor, FEditNode, Cancel, OnEdited,
                              [](TTreeNode *Node, const AnsiString &Text) { Node->SetText(Text); });
}

// --- painting ---------------------------------------------------------------------------------------

namespace {
// Private to the tree: the width of the rows painted grew past what the horizontal bar knows.
constexpr UINT TreeWidthGrew = WM_APP + 0x7A1;
} // namespace

void TCustomTreeView::Paint() {
    TCanvas *c = Canvas();
    TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Color());
    // The rows are drawn where they lie in the whole width; the canvas shows them from FLeftPos on.
    const TPoint origin = c->Origin();
    c->SetOrigin({origin.x - FLeftPos, origin.y});
    TScopeExit restore([c, origin] { c->SetOrigin(origin); });
    client = {FLeftPos, client.Top, FLeftPos + client.Right, client.Bottom};
    int widest = FWidestRow;
    c->SetFont(Font());
    int h = RowHeight();
    // Only the rows in view are looked for: a large tree costs no more to paint than a small one.
    auto rows = RowsFrom(FTopRow, client.Bottom / h + 2);
    int rootShift = FShowRoot ? 1 : 0;
    auto dotted = [&](int X1, int Y1, int X2, int Y2) {
        for (int x = X1; x <= X2; x += 2)
            for (int y = Y1; y <= Y2; y += 2)
                c->SetPixels(x, y, clGrayText);
    };
    for (int row = FTopRow; row - FTopRow < int(rows.size()) && (row - FTopRow) * h < client.Bottom; ++row) {
        TTreeNode *node = rows[size_t(row - FTopRow)];
        int y = (row - FTopRow) * h;
        int level = node->Level() + rootShift;
        int mid = y + h / 2;
        // Lines: to the parent's column, and down past following siblings of each ancestor.
        if (FShowLines) {
            int cx = (level - 1) * FIndent + FIndent / 2;
            if (level > 0) {
                dotted(cx, mid, cx + FIndent / 2, mid);
                bool first = !node->Parent() && node->Index() == 0;
                dotted(cx, first ? mid : y, cx, node->GetNextSibling() ? y + h : mid);
            }
            for (TTreeNode *a = node->Parent(); a; a = a->Parent()) {
                int ax = (a->Level() + rootShift - 1) * FIndent + FIndent / 2;
                if (a->GetNextSibling() && a->Level() + rootShift > 0)
                    dotted(ax, y, ax, y + h);
            }
        }
        if (FShowButtons && node->HasChildren() && level > 0) {
            int cx = (level - 1) * FIndent + FIndent / 2;
            TRect box{cx - 4, mid - 4, cx + 5, mid + 5};
            c->Brush()->SetColor(clWindow);
            c->FillRect(box);
            c->Brush()->SetColor(clGrayText);
            c->FrameRect(box);
            c->Pen()->SetColor(clWindowText);
            c->MoveTo(cx - 2, mid);
            c->LineTo(cx + 3, mid);
            if (!node->Expanded()) {
                c->MoveTo(cx, mid - 2);
                c->LineTo(cx, mid + 3);
            }
        }
        int x = level * FIndent + 2;
        bool selected = node->Selected() || (!FMultiSelect && node == FSelected);
        if (FStateImages) {
            if (node->StateIndex() >= 0)
                FStateImages->Draw(c, x, y + (h - FStateImages->Height()) / 2, node->StateIndex(), Enabled());
            x += FStateImages->Width() + 2;
        }
        if (FImages) {
            GetImageIndex(node);
            if (selected)
                GetSelectedIndex(node);
            int image = selected && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
            if (image >= 0)
                FImages->Draw(c, x, y + (h - FImages->Height()) / 2, image, Enabled());
            x += FImages->Width() + 2;
        }
        TRect text{x, y, x + c->TextWidth(node->Text()) + 4, y + h};
        widest = std::max(widest, text.Right + 2);
        if (FRowSelect)
            text = {client.Left, y, client.Right, y + h};
        // A drop target shows as the selection does while the tree has the focus.
        const bool drop = node == FDropTarget;
        bool showSelected = drop || (selected && (Focused() || !FHideSelection));
        const bool strong = drop || Focused();
        c->Brush()->SetColor(showSelected ? (strong ? clHighlight : clBtnFace) : Color());
        c->FillRect(text);
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(showSelected && strong ? clHighlightText : node == FHotNode ? clHotLight : Font()->Color());
        if (node == FHotNode) {
            TFontStyles hot = Font()->Style();
            hot.Include(fsUnderline);
            c->Font()->SetStyle(hot);
        }
        c->TextOut(x + 2, y + (h - c->TextHeight("Ag")) / 2, node->Text());
        if (node == FHotNode)
            c->Font()->SetStyle(Font()->Style());
        c->Brush()->SetStyle(bsSolid);
        if (node == FSelected && Focused())
            c->DrawFocusRect(text);
    }
    if (widest > FWidestRow) {
        FWidestRow = widest;
        PostMessage(FHandle, TreeWidthGrew, 0, 0);
    }
}

// --- input ------------------------------------------------------------------------------------------

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard guard(this);
    KillTimer(FHandle, stdctrls::EditDelayTimer);
    // Only a click on a tree that had the focus asks for the editor: the click that brings the
    // window or the tree forward does not.
    const bool hadFocus = Focused() && GetActiveWindow() == GetTopLevelWindow(FHandle);
    if (CanFocus() && !Focused())
        SetFocus();
    if (!guard)
        return;
    TTreeNode *node = GetNodeAt(X, Y);
    if (node && Button == mbLeft) {
        int level = node->Level() + (FShowRoot ? 1 : 0);
        int buttonLeft = (level - 1) * FIndent - FLeftPos;
        if (FShowButtons && node->HasChildren() && level > 0 && X >= buttonLeft && X < buttonLeft + FIndent) {
            node->SetExpanded(!node->Expanded());
        } else {
            TRect label = node->DisplayRect(true);
            // A second click on the label of the selected node starts editing it.
            bool edit = hadFocus && node == FSelected && PtInRect(label, {X, Y}) && !FReadOnly &&
                        !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
            UserSelect(node, Shift);
            // It opens once a double click (which means something else) can no longer come.
            if (guard && edit && !Shift.Contains(ssDouble))
                SetTimer(FHandle, stdctrls::EditDelayTimer, UINT(GetDoubleClickTime()));
            else if (guard && FAutoExpand && node == FSelected)
                node->Expand(false);
        }
    } else if (node && Button == mbRight && FRightClickSelect) {
        UserSelect(node, {});
    }
    if (guard)
        TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    TTreeNode *node = FHotTrack ? GetNodeAt(X, Y) : nullptr;
    SetHotNode(node && PtInRect(node->DisplayRect(true), {X, Y}) ? node : nullptr);
}

void TCustomTreeView::SetHotNode(TTreeNode *Node) {
    if (FHotNode == Node)
        return;
    FHotNode = Node;
    Invalidate();
}

void TCustomTreeView::SetHotTrack(bool Value) {
    FHotTrack = Value;
    if (!Value)
        SetHotNode(nullptr);
}

void TCustomTreeView::DblClick() {
    KillTimer(FHandle, stdctrls::EditDelayTimer);
    if (FEditNode)
        EndEditing(true);
    if (FSelected && FSelected->HasChildren())
        FSelected->SetExpanded(!FSelected->Expanded());
    TCustomControl::DblClick();
}

void TCustomTreeView::KeyDown(unsigned short &Key, TShiftState Shift) {
    auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), FSelected);
    int row = it == rows.end() ? -1 : int(it - rows.begin());
    auto go = [&](int Row) {
        if (!rows.empty())
            UserSelect(rows[size_t(std::clamp(Row, 0, int(rows.size()) - 1))],
                       Shift.Contains(ssShift) ? TShiftState{ssShift} : TShiftState{});
    };
    switch (Key) {
    case VK_UP:
        go(row < 0 ? 0 : row - 1);
        break;
    case VK_DOWN:
        go(row + 1);
        break;
    case VK_HOME:
        go(0);
        break;
    case VK_END:
        go(int(rows.size()) - 1);
        break;
    case VK_PRIOR:
        go(row - VisibleRows() + 1);
        break;
    case VK_NEXT:
        go(row + VisibleRows() - 1);
        break;
    case VK_LEFT:
        if (FSelected && FSelected->Expanded())
            FSelected->Collapse(false);
        else if (FSelected && FSelected->Parent())
            UserSelect(FSelected->Parent(), {});
        break;
    case VK_RIGHT:
        if (FSelected && FSelected->HasChildren() && !FSelected->Expanded())
            FSelected->Expand(false);
        else if (FSelected && FSelected->GetFirstChild())
            UserSelect(FSelected->GetFirstChild(), {});
        break;
    case VK_ADD:
        if (FSelected)
            FSelected->Expand(false);
        break;
    case VK_SUBTRACT:
        if (FSelected)
            FSelected->Collapse(false);
        break;
    case VK_MULTIPLY:
        if (FSelected)
            FSelected->Expand(true);
        break;
    case VK_F2:
        if (FSelected)
            FSelected->EditText();
        break;
    default:
        TCustomControl::KeyDown(Key, Shift);
        return;
    }
    Key = 0;
}

// Typing finds a node among those shown, as in a list.
void TCustomTreeView::KeyPress(char32_t &Key) {
    TCustomControl::KeyPress(Key);
    if (Key < 32)
        return;
    const auto rows = VisibleNodes();
    if (rows.empty())
        return;
    const auto it = std::find(rows.begin(), rows.end(), FSelected);
    const int found =
        FTypeAhead.Find(Key, GetMessageTime(), int(rows.size()), it == rows.end() ? -1 : int(it - rows.begin()),
                        [&](int I) { return rows[size_t(I)]->Text(); });
    if (found >= 0)
        UserSelect(rows[size_t(found)], {});
    Key = 0;
}

void TCustomTreeView::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case CM_FONTCHANGED:
        LayoutChanged();
        break;
    case TreeWidthGrew:
        UpdateScrollBar();
        return;
    case WM_HSCROLL: {
        const int left = stdctrls::ScrolledLeft(FHandle, Message.WParam, FLeftPos, ClientWidth(), FWidestRow);
        if (left != FLeftPos) {
            Scrolling();
            FLeftPos = left;
            UpdateScrollBar();
            Invalidate();
        }
        return;
    }
    case WM_VSCROLL:
        SetTopRow(stdctrls::ScrolledTopRow(FHandle, Message.WParam, FTopRow, VisibleRows(), FRowCount));
        TreeChanged();
        return;
    case WM_MOUSEWHEEL:
        // The program's handler first; the tree scrolls itself and the turn goes no further up.
        if (!WheelHandled(Message)) {
            SetTopRow(FTopRow - 3 * GET_WHEEL_DELTA_WPARAM(Message.WParam) / WHEEL_DELTA);
            TreeChanged();
        }
        Message.Result = 1;
        return;
    case WM_SIZE:
    case CM_SHOWINGCHANGED:
        TCustomControl::WndProc(Message);
        UpdateScrollBar();
        return;
    case CN_SYSCHAR:
        if (stdctrls::ForwardSysChar(this, Message))
            return;
        break;
    case CM_MOUSELEAVE:
        SetHotNode(nullptr);
        break;
    case WM_TIMER:
        if (Message.WParam == stdctrls::EditDelayTimer) {
            KillTimer(FHandle, stdctrls::EditDelayTimer);
            if (FSelected && Focused())
                FSelected->EditText();
            return;
        }
        break;
    }
    TCustomControl::WndProc(Message);
}
