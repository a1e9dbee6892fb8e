// A tree's nodes and their list: texts, pictures, states, family walks, sorting and moves. Every
// change tells the view, which keeps only the number of rows shown (see tree_view.cpp).
#include "platform/ui/stdctrls/tree_view.h"

#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/tree_node_order.h"

#include <cstring>
#include <new>

// --- TTreeNode --------------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes *Owner, TTreeNode *Parent) : FOwner(Owner), FParent(Parent) {}

TTreeNode::~TTreeNode() {
    for (TTreeNode *child : Children())
        delete child;
}

TCustomTreeView *TTreeNode::TreeView() const { return FOwner->Owner(); }

struct TTreeNode::TOwnText {
    // A long text shown after the own one without a copy; its owner keeps it alive.
    const AnsiString *Tail;
    std::size_t Size;
    // The characters follow in the same block.
    std::string_view Text() const { return {reinterpret_cast<const char *>(this + 1), Size}; }
};

void TTreeNode::TOwnTextFree::operator()(TOwnText *Text) const { ::operator delete(Text); }

AnsiString TTreeNode::Text() const {
    if (FOwnText && FOwnText->Tail)
        return AnsiString(FOwnText->Text()) + *FOwnText->Tail;
    return AnsiString(*TextInPlace());
}

std::optional<std::string_view> TTreeNode::TextInPlace() const {
    if (FOwnText)
        return FOwnText->Tail ? std::nullopt : std::optional<std::string_view>(FOwnText->Text());
    std::string_view text;
    if (TCustomTreeView *tree = FTextFromData ? TreeView() : nullptr; tree && tree->OnGetText)
        tree->OnGetText(tree, const_cast<TTreeNode *>(this), text);
    return text;
}

void TTreeNode::SetText(const AnsiString &Value) {
    if (!FTextFromData && (FOwnText ? !FOwnText->Tail && FOwnText->Text() == Value : Value.empty()))
        return;
    SetOwnText(Value, nullptr);
    FTextFromData = false;
    FSortKey = 0; // given for the text it had
    Replace();
}

void TTreeNode::SetOwnText(const AnsiString &Value, const AnsiString *Tail) {
    if (Value.empty() && !Tail) {
        FOwnText.reset();
        return;
    }
    void *block = ::operator new(sizeof(TOwnText) + Value.size());
    auto *text = new (block) TOwnText{Tail, Value.size()};
    std::memcpy(text + 1, Value.data(), Value.size());
    FOwnText.reset(text);
}

void TTreeNode::TextChanged() {
    if (FTextFromData)
        Replace();
}

void TTreeNode::Replace() {
    TCustomTreeView *tree = TreeView();
    // A sorted tree keeps the node in its place among its siblings (after an update, for a list
    // that already waits to be sorted).
    if (auto pending = FOwner->FUnsorted.find(FParent);
        (tree->SortType() == stText || tree->SortType() == stBoth) && pending != FOwner->FUnsorted.end()) {
        // Goes behind the nodes added so far, to be put in place with them.
        auto &siblings = FOwner->SiblingsOf(FParent);
        const std::size_t at = std::size_t(Index());
        siblings.erase(siblings.begin() + std::ptrdiff_t(at));
        if (at < pending->second)
            --pending->second;
        FIndexHint = siblings.size();
        siblings.push_back(this);
    } else if (tree->SortType() == stText || tree->SortType() == stBoth) {
        auto &siblings = FOwner->SiblingsOf(FParent);
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        auto at = std::upper_bound(siblings.begin(), siblings.end(), this,
                                   [tree](TTreeNode *A, TTreeNode *B) { return TTreeNodes::NodeLess(tree, A, B); });
        siblings.insert(at, this);
    }
    tree->TreeChanged();
}

void TTreeNode::SetStateIndex(int Value) {
    if (FStateIndex == Value)
        return;
    FStateIndex = Value;
    FOwner->LooksChanged();
}

void TTreeNode::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    FOwner->LooksChanged();
}

void TTreeNode::SetSelectedIndex(int Value) {
    if (FSelectedIndex == Value)
        return;
    FSelectedIndex = Value;
    FOwner->LooksChanged();
}

void TTreeNode::SetExpanded(bool Value) {
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

void TTreeNode::SetHasChildren(bool Value) {
    if (FHasChildren == Value)
        return;
    FHasChildren = Value;
    FOwner->LooksChanged();
}

bool TTreeNode::Selected() const {
    TCustomTreeView *tree = TreeView();
    return tree->MultiSelect() ? FSelected : tree->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView *tree = TreeView();
    if (tree->MultiSelect()) {
        FSelected = Value;
        if (Value && !tree->Selected())
            tree->FSelected = this;
        tree->Invalidate();
    } else if (Value) {
        tree->SetSelected(this);
    } else if (tree->Selected() == this) {
        tree->SetSelected(nullptr);
    }
}

bool TTreeNode::Focused() const { return TreeView()->Selected() == this; }

int TTreeNode::Index() const {
    auto &siblings = FOwner->SiblingsOf(FParent);
    if (FIndexHint < siblings.size() && siblings[FIndexHint] == this)
        return int(FIndexHint);
    FIndexHint = std::size_t(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    return int(FIndexHint);
}

int TTreeNode::AbsoluteIndex() const {
    int i = 0;
    for (TTreeNode *n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++i)
        if (n == this)
            return i;
    return -1;
}

int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode *p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

TTreeNode *TTreeNode::GetNextSibling() const {
    auto &siblings = FOwner->SiblingsOf(FParent);
    size_t i = size_t(Index()) + 1;
    if (i >= siblings.size())
        return nullptr;
    siblings[i]->FIndexHint = i;
    return siblings[i];
}

TTreeNode *TTreeNode::GetPrevSibling() const {
    auto &siblings = FOwner->SiblingsOf(FParent);
    size_t i = size_t(Index());
    if (i == 0)
        return nullptr;
    siblings[i - 1]->FIndexHint = i - 1;
    return siblings[i - 1];
}

TTreeNode *TTreeNode::GetNext() const {
    if (!Children().empty())
        return Children().front();
    for (const TTreeNode *n = this; n; n = n->FParent)
        if (TTreeNode *s = n->GetNextSibling())
            return s;
    return nullptr;
}

bool TTreeNode::IsVisible() const {
    for (TTreeNode *p = FParent; p; p = p->FParent)
        if (!p->FExpanded)
            return false;
    return true;
}

bool TTreeNode::HasAsParent(const TTreeNode *Value) const {
    for (TTreeNode *p = FParent; p; p = p->FParent)
        if (p == Value)
            return true;
    return false;
}

void TTreeNode::Expand(bool Recurse) {
    if (HasChildren() && !FExpanded)
        TreeView()->Expand(this);
    if (Recurse)
        for (TTreeNode *child : std::vector<TTreeNode *>(Children()))
            child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    if (Recurse)
        for (TTreeNode *child : std::vector<TTreeNode *>(Children()))
            child->Collapse(true);
    if (FExpanded)
        TreeView()->Collapse(this);
}

void TTreeNode::MakeVisible() {
    for (TTreeNode *p = FParent; p; p = p->FParent)
        p->Expand(false);
    TreeView()->ScrollToVisible(this);
}

bool TTreeNode::EditText() {
    TCustomTreeView *tree = TreeView();
    if (!tree->CanEdit(this))
        return false;
    tree->StartEdit(this);
    return true;
}

void TTreeNode::Delete() { FOwner->Delete(this); }

void TTreeNode::DeleteChildren() {
    while (!Children().empty())
        FOwner->Delete(Children().back());
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    TCustomTreeView *tree = TreeView();
    auto rows = tree->VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), this);
    if (it == rows.end())
        return {};
    int row = int(it - rows.begin()) - tree->FTopRow;
    int h = tree->RowHeight();
    TRect r{0, row * h, tree->ClientWidth(), row * h + h};
    if (!TextOnly)
        return r;
    int x = (Level() + (tree->ShowRoot() ? 1 : 0)) * tree->Indent() + 2 - tree->FLeftPos;
    if (tree->StateImages())
        x += tree->StateImages()->Width() + 2;
    if (tree->Images())
        x += tree->Images()->Width() + 2;
    TCanvas &m = *tree->Canvas();
    m.SetFont(tree->Font());
    return {x, r.Top, x + m.TextWidth(Text()) + 4, r.Bottom};
}

void TTreeNode::SortChildren(const std::function<int(TTreeNode *, TTreeNode *)> &Compare, bool Recurse) {
    FOwner->FUnsorted.erase(this);
    if (!FItems)
        return;
    stdctrls::SortNodes(*FItems, Compare);
    if (Recurse)
        for (TTreeNode *child : *FItems)
            child->SortChildren(Compare, true);
}

bool TTreeNode::AlphaSort(bool Recurse) {
    SortChildren([](TTreeNode *A, TTreeNode *B) { return stdctrls::CompareNodeTexts(A, B); }, Recurse);
    TreeView()->TreeChanged();
    return true;
}

bool TTreeNode::CustomSort(TCompareProc Proc, long Data, bool Recurse) {
    if (!Proc)
        return AlphaSort(Recurse);
    SortChildren([Proc, Data](TTreeNode *A, TTreeNode *B) { return Proc(A, B, Data); }, Recurse);
    TreeView()->TreeChanged();
    return true;
}

void TTreeNode::MoveTo(TTreeNode *Destination, TNodeAttachMode Mode) {
    if (Destination == this || (Destination && Destination->HasAsParent(this)))
        throw EInvalidOperation("A node cannot move below itself");
    TCustomTreeView *tree = TreeView();
    const int rows = IsVisible() ? 1 + TCustomTreeView::RowsBelow(this) : 0;
    tree->FRowCount -= rows;
    if (FOwner->FUnsorted.contains(FParent))
        FOwner->MarkUnsorted(FParent, 0);
    auto &from = FOwner->SiblingsOf(FParent);
    from.erase(from.begin() + Index());
    TTreeNode *parent = nullptr;
    int index = 0;
    switch (Mode) {
    case naAdd:
    case naAddFirst:
    case naInsert:
        parent = Destination ? Destination->FParent : nullptr;
        index = Mode == naAdd      ? int(FOwner->SiblingsOf(parent).size())
                : Mode == naInsert ? (Destination ? Destination->Index() : 0)
                                   : 0;
        break;
    case naAddChild:
    case naAddChildFirst:
        parent = Destination;
        index = Mode == naAddChild ? int(FOwner->SiblingsOf(parent).size()) : 0;
        break;
    }
    FParent = parent;
    auto &to = FOwner->SiblingsOf(parent);
    to.insert(to.begin() + index, this);
    if (FOwner->FUnsorted.contains(parent))
        FOwner->MarkUnsorted(parent, 0);
    if (IsVisible())
        tree->FRowCount += 1 + TCustomTreeView::RowsBelow(this);
    tree->TreeChanged();
}

// --- TTreeNodes -------------------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView *Owner) : FOwner(Owner) {}

TTreeNodes::~TTreeNodes() {
    for (TTreeNode *n : FRoots)
        delete n;
}

int TTreeNodes::Count() const {
    int n = 0;
    for (TTreeNode *node = GetFirstNode(); node; node = node->GetNext())
        ++n;
    return n;
}

TTreeNode *TTreeNodes::Item(int Index) const {
    int i = 0;
    for (TTreeNode *node = GetFirstNode(); node; node = node->GetNext(), ++i)
        if (i == Index)
            return node;
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TTreeNode *TTreeNodes::InsertNode(TTreeNode *Parent, int Index, const AnsiString &S, void *Ptr, const AnsiString *Tail,
                                  bool TextFromData) {
    auto *node = new TTreeNode(this, Parent);
    node->SetOwnText(S, Tail);
    node->FTextFromData = TextFromData;
    node->FData = Ptr;
    auto &siblings = SiblingsOf(Parent);
    if (FOwner->SortType() != stNone && FUpdateCount > 0) {
        MarkUnsorted(Parent, siblings.size());
        node->FIndexHint = siblings.size();
        siblings.push_back(node);
    } else if (FOwner->SortType() != stNone) {
        auto at = std::upper_bound(siblings.begin(), siblings.end(), node,
                                   [this](TTreeNode *A, TTreeNode *B) { return NodeLess(FOwner, A, B); });
        node->FIndexHint = std::size_t(at - siblings.begin());
        siblings.insert(at, node);
    } else {
        node->FIndexHint = std::size_t(std::clamp(Index, 0, int(siblings.size())));
        siblings.insert(siblings.begin() + std::ptrdiff_t(node->FIndexHint), node);
    }
    if (node->IsVisible())
        ++FOwner->FRowCount;
    FOwner->NodeInserted(node);
    return node;
}

TTreeNode *TTreeNodes::Add(TTreeNode *Sibling, const AnsiString &S) { return AddObject(Sibling, S, nullptr); }

TTreeNode *TTreeNodes::AddObject(TTreeNode *Sibling, const AnsiString &S, void *Ptr) {
    TTreeNode *parent = Sibling ? Sibling->Parent() : nullptr;
    return InsertNode(parent, int(SiblingsOf(parent).size()), S, Ptr);
}

TTreeNode *TTreeNodes::AddFirst(TTreeNode *Sibling, const AnsiString &S) {
    return InsertNode(Sibling ? Sibling->Parent() : nullptr, 0, S, nullptr);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *Parent, const AnsiString &S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *Parent, const AnsiString &S, void *Ptr) {
    return InsertNode(Parent, int(SiblingsOf(Parent).size()), S, Ptr);
}

TTreeNode *TTreeNodes::AddObjectTextFromData(TTreeNode *Sibling, void *Ptr) {
    TTreeNode *parent = Sibling ? Sibling->Parent() : nullptr;
    return InsertNode(parent, int(SiblingsOf(parent).size()), AnsiString(), Ptr, nullptr, true);
}

TTreeNode *TTreeNodes::AddChildReferring(TTreeNode *Parent, const AnsiString &Head, const AnsiString &Tail) {
    return InsertNode(Parent, int(SiblingsOf(Parent).size()), Head, nullptr, &Tail);
}

TTreeNode *TTreeNodes::AddChildFirst(TTreeNode *Parent, const AnsiString &S) {
    return InsertNode(Parent, 0, S, nullptr);
}

TTreeNode *TTreeNodes::Insert(TTreeNode *Sibling, const AnsiString &S) {
    return InsertNode(Sibling ? Sibling->Parent() : nullptr, Sibling ? Sibling->Index() : 0, S, nullptr);
}

void TTreeNodes::Delete(TTreeNode *Node) {
    if (!Node)
        return;
    while (!Node->Children().empty())
        Delete(Node->Children().back());
    auto &siblings = SiblingsOf(Node->FParent);
    // Clearing and deleting children go from the back: the place is known without a search.
    const std::size_t at = siblings.back() == Node ? siblings.size() - 1 : std::size_t(Node->Index());
    Node->FIndexHint = at;
    FOwner->NodeDeleting(Node);
    if (auto pending = FUnsorted.find(Node->FParent); pending != FUnsorted.end() && at < pending->second)
        --pending->second;
    FUnsorted.erase(Node);
    if (Node->IsVisible())
        --FOwner->FRowCount;
    if (Node->FExpanded)
        --FOwner->FExpandedCount;
    siblings.erase(siblings.begin() + std::ptrdiff_t(at));
    delete Node;
    Changed();
}

void TTreeNodes::Clear() {
    // The selection is let go once, not handed from each node to the neighbour that goes next.
    FOwner->DropSelection();
    BeginUpdate();
    while (!FRoots.empty())
        Delete(FRoots.back());
    EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

void TTreeNodes::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        SortPending();
        Changed();
    }
}

bool TTreeNodes::NodeLess(TCustomTreeView *Tree, TTreeNode *A, TTreeNode *B) {
    const std::uint64_t a = A->FSortKey, b = B->FSortKey;
    if (a != b && a != 0 && b != 0)
        return a < b;
    return Tree->CompareNodes(A, B) < 0;
}

void TTreeNodes::MarkUnsorted(TTreeNode *Parent, std::size_t SortedPrefix) {
    auto [it, added] = FUnsorted.try_emplace(Parent, SortedPrefix);
    if (!added)
        it->second = std::min(it->second, SortedPrefix);
}

// The nodes appended to a sorted list are sorted among themselves; then the place of each in the
// sorted part is found, and they are merged in from the back: each, from the greatest, goes behind
// the last node of the sorted part that is not greater, and the sorted nodes above it move up by the
// number still to place. Equal nodes keep the order they came in, as inserting them one by one would.
// Only the list from the first place taken on is moved, in place, with nothing the size of the list
// allocated.
// In a long list the searches are what costs: every step reads a node that is nowhere near the last
// (and through it, unless the nodes' sort keys settle it, its data). So each search runs over the
// whole sorted part, where the searches of a batch share their first steps and find those nodes in
// the cache, and the nodes the next step may read are fetched while the current one is compared.
void TTreeNodes::SortPending() {
    auto less = [this](TTreeNode *A, TTreeNode *B) { return NodeLess(FOwner, A, B); };
    std::vector<std::size_t> places;
    for (auto &[parent, prefix] : FUnsorted) {
        auto &siblings = SiblingsOf(parent);
        std::size_t sorted = std::min(prefix, siblings.size());
        const auto middle = siblings.begin() + std::ptrdiff_t(sorted);
        // Nodes often come in order (a page's detail lines): then one comparison each.
        if (!std::is_sorted(middle, siblings.end(), less))
            std::stable_sort(middle, siblings.end(), less);
        if (sorted == 0)
            continue;
        TTreeNode *const *list = siblings.data();
        const auto placeOf = [&](TTreeNode *Node) {
            std::size_t low = 0, count = sorted;
            while (count > 0) {
                const std::size_t half = count / 2;
                __builtin_prefetch(list[low + half / 2]);
                __builtin_prefetch(list[low + half + 1 + (count - half - 1) / 2]);
                if (less(Node, list[low + half])) {
                    count = half;
                } else {
                    low += half + 1;
                    count -= half + 1;
                }
            }
            return low;
        };
        places.clear();
        for (auto node = middle; node != siblings.end(); ++node)
            places.push_back(placeOf(*node));
        const std::vector<TTreeNode *> added(middle, siblings.end());
        std::size_t write = siblings.size();
        for (std::size_t i = added.size(); i-- > 0;) {
            const auto first = siblings.begin();
            const std::size_t place = places[i];
            std::move_backward(first + std::ptrdiff_t(place), first + std::ptrdiff_t(sorted),
                               first + std::ptrdiff_t(write));
            write -= sorted - place;
            siblings[--write] = added[i];
            sorted = place;
        }
    }
    FUnsorted.clear();
}

void TTreeNodes::Changed() {
    if (FUpdateCount == 0)
        FOwner->TreeChanged();
}

void TTreeNodes::LooksChanged() {
    // An update ends in one repaint of the whole tree: each node of a batch need not add its own.
    if (FUpdateCount == 0)
        FOwner->Invalidate();
}
