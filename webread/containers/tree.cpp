#include "webread/containers/tree.h"

#include "webread/containers/filers.h"
#include "webread/containers/vector.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Five links, then the item. Walks are iterative so that a deep tree (one read from a stream,
// say) cannot exhaust the call stack.
struct TWrTree::TNode {
    TNode *Parent;
    TNode *Prev;
    TNode *Next;
    TNode *FirstChild;
    TNode *LastChild;
};

static_assert(sizeof(TWrTree::TNode) % 8 == 0, "items after the links stay 8-byte aligned");

TWrTree::TWrTree(TWrItemHandler *ItemHandler) : TWrLinearContainer(ItemHandler), FRoot(new TNode{}) {}

TWrTree::~TWrTree() {
    Clear();
    delete FRoot;
}

void *TWrTree::ItemOf(TNode *Node) { return Node != nullptr ? reinterpret_cast<unsigned char *>(Node + 1) : nullptr; }

TWrTree::TNode *TWrTree::NodeOf(const void *Item) const {
    return Item != nullptr ? reinterpret_cast<TNode *>(const_cast<void *>(Item)) - 1 : FRoot;
}

TWrTree::TNode *TWrTree::NewNode(TNode *Parent, bool AsFirst, bool Init) {
    const int ItemSize = FItemHandler->ItemSize();
    auto *Node = static_cast<TNode *>(std::malloc(sizeof(TNode) + ItemSize));
    if (Node == nullptr)
        throw std::bad_alloc();
    std::memset(Node, 0, sizeof(TNode) + ItemSize);
    Node->Parent = Parent;
    if (AsFirst) {
        Node->Next = Parent->FirstChild;
        if (Parent->FirstChild != nullptr)
            Parent->FirstChild->Prev = Node;
        else
            Parent->LastChild = Node;
        Parent->FirstChild = Node;
    } else {
        Node->Prev = Parent->LastChild;
        if (Parent->LastChild != nullptr)
            Parent->LastChild->Next = Node;
        else
            Parent->FirstChild = Node;
        Parent->LastChild = Node;
    }
    if (Init && FItemHandler->OnInitItem() != nullptr)
        FItemHandler->OnInitItem()(ItemOf(Node));
    ++FCount;
    return Node;
}

void TWrTree::FreeSubtree(TNode *Node) {
    auto Free = FItemHandler->OnFreeItem();
    TNode *N = Node;
    for (;;) {
        while (N->FirstChild != nullptr)
            N = N->FirstChild;
        TNode *Parent = N->Parent;
        if (N->Prev != nullptr)
            N->Prev->Next = N->Next;
        else
            Parent->FirstChild = N->Next;
        if (N->Next != nullptr)
            N->Next->Prev = N->Prev;
        else
            Parent->LastChild = N->Prev;
        if (Free)
            Free(ItemOf(N));
        std::free(N);
        --FCount;
        if (N == Node)
            return;
        N = Parent;
    }
}

void TWrTree::Clear() {
    while (FRoot->FirstChild != nullptr)
        FreeSubtree(FRoot->FirstChild);
}

TWrTree::TNode *TWrTree::PreOrderNext(TNode *Node) const {
    if (Node->FirstChild != nullptr)
        return Node->FirstChild;
    for (TNode *N = Node; N != FRoot; N = N->Parent)
        if (N->Next != nullptr)
            return N->Next;
    return nullptr;
}

TWrTree::TNode *TWrTree::PreOrderPrev(TNode *Node) const {
    if (Node->Prev != nullptr) {
        TNode *N = Node->Prev;
        while (N->LastChild != nullptr)
            N = N->LastChild;
        return N;
    }
    return Node->Parent != FRoot ? Node->Parent : nullptr;
}

TWrTree::TNode *TWrTree::LastInPreOrder() const {
    TNode *N = FRoot->LastChild;
    if (N != nullptr)
        while (N->LastChild != nullptr)
            N = N->LastChild;
    return N;
}

void *TWrTree::InsertFirst() { return ItemOf(NewNode(FRoot, true, true)); }
void *TWrTree::InsertFirstRaw() { return ItemOf(NewNode(FRoot, true, false)); }
void *TWrTree::InsertLast() { return ItemOf(NewNode(FRoot, false, true)); }
void *TWrTree::InsertLastRaw() { return ItemOf(NewNode(FRoot, false, false)); }
void *TWrTree::First() { return ItemOf(FRoot->FirstChild); }
void *TWrTree::Last() { return ItemOf(LastInPreOrder()); }

void *TWrTree::AddChild(void *ParentItem) { return ItemOf(NewNode(NodeOf(ParentItem), false, true)); }

void TWrTree::DeleteNode(void *Item) {
    if (Item == nullptr)
        RaiseContainerError("Item is nil");
    FreeSubtree(NodeOf(Item));
}

bool TWrTree::HasChildren(const void *Item) const { return NodeOf(Item)->FirstChild != nullptr; }

void *TWrTree::FirstChild(void *Item) { return ItemOf(NodeOf(Item)->FirstChild); }

void *TWrTree::NextSibling(void *Item) { return Item != nullptr ? ItemOf(NodeOf(Item)->Next) : nullptr; }

void *TWrTree::FindSibling(void *Data, TWrTestItemFunc Test, void *StartItem) {
    if (Test == nullptr)
        RaiseContainerError("SameItems not assigned");
    for (TNode *N = StartItem != nullptr ? NodeOf(StartItem) : FRoot->FirstChild; N != nullptr; N = N->Next)
        if (Test(ItemOf(N), Data))
            return ItemOf(N);
    return nullptr;
}

bool TWrTree::ExistsForward(void *Data, TWrTestItemFunc Test) { return FindForward(Data, Test) != nullptr; }

bool TWrTree::ExistsBackward(void *Data, TWrTestItemFunc Test) { return FindBackward(Data, Test) != nullptr; }

void TWrTree::Iterate(TWrIterateProc Routine, void *Data) {
    if (Routine == nullptr)
        RaiseContainerError("IterateItems not assigned");
    for (TNode *N = FRoot->FirstChild; N != nullptr; N = PreOrderNext(N))
        Routine(Data, ItemOf(N));
}

void *TWrTree::FindForward(void *Data, TWrTestItemFunc Test) {
    if (Test == nullptr)
        RaiseContainerError("SameItems not assigned");
    for (TNode *N = FRoot->FirstChild; N != nullptr; N = PreOrderNext(N))
        if (Test(ItemOf(N), Data))
            return ItemOf(N);
    return nullptr;
}

void *TWrTree::FindBackward(void *Data, TWrTestItemFunc Test) {
    if (Test == nullptr)
        RaiseContainerError("SameItems not assigned");
    for (TNode *N = LastInPreOrder(); N != nullptr; N = PreOrderPrev(N))
        if (Test(ItemOf(N), Data))
            return ItemOf(N);
    return nullptr;
}

void TWrTree::Assign(const TPersistent *Source) {
    if (Source == this)
        return;
    const auto *SourceVector = dynamic_cast<const TWrVector *>(Source);
    const auto *SourceTree = dynamic_cast<const TWrTree *>(Source);
    if (SourceVector == nullptr && SourceTree == nullptr) {
        TWrLinearContainer::Assign(Source);
        return;
    }
    const auto Copy = CopyRoutineFor(static_cast<const TWrContainer *>(Source));
    Clear();
    if (SourceVector != nullptr) {
        for (int I = 0; I < SourceVector->Count(); ++I)
            Copy(SourceVector->Items(I), InsertLast());
        return;
    }
    // Pre-order walk of the source, keeping the copy of the current node's parent chain.
    std::vector<std::pair<TNode *, TNode *>> Parents{{SourceTree->FRoot, FRoot}};
    for (TNode *N = SourceTree->FRoot->FirstChild; N != nullptr; N = SourceTree->PreOrderNext(N)) {
        while (Parents.back().first != N->Parent)
            Parents.pop_back();
        TNode *Copied = NewNode(Parents.back().second, false, true);
        Copy(ItemOf(N), ItemOf(Copied));
        Parents.emplace_back(N, Copied);
    }
}

void TWrTree::WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) {
    auto Write = FItemHandler->OnWriteItem();
    if (Write == nullptr)
        RaiseContainerError("OnWriteItem not assigned");
    WriteStreamHeader(Writer, Flags, "DITC", UserData);
    auto ChildCount = [](const TNode *Parent) {
        int N = 0;
        for (const TNode *C = Parent->FirstChild; C != nullptr; C = C->Next)
            ++N;
        return N;
    };
    // In pre-order each node's child count and item come right before its children's subtrees,
    // which is the nested form of the stream.
    Writer->WriteInteger(ChildCount(FRoot));
    for (TNode *N = FRoot->FirstChild; N != nullptr; N = PreOrderNext(N)) {
        Writer->WriteInteger(ChildCount(N));
        Write(this, Writer, ItemOf(N), UserData);
    }
}

void TWrTree::ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) {
    auto Read = FItemHandler->OnReadItem();
    if (Read == nullptr)
        RaiseContainerError("OnReadItem not assigned");
    ReadStreamHeader(Reader, Flags, "DITC", UserData);
    Clear();
    struct TFrame {
        TNode *Parent;
        std::int32_t Left;
    };
    std::vector<TFrame> Stack{{FRoot, Reader->ReadInteger()}};
    while (!Stack.empty()) {
        TFrame &Top = Stack.back();
        if (Top.Left < 0)
            RaiseContainerError("Invalid stream format");
        if (Top.Left == 0) {
            Stack.pop_back();
            continue;
        }
        --Top.Left;
        TNode *Node = NewNode(Top.Parent, false, true);
        const std::int32_t Children = Reader->ReadInteger();
        Read(this, Reader, ItemOf(Node), UserData);
        Stack.push_back({Node, Children});
    }
}

std::uint32_t *TWrCardinalTree::AddNumber(std::uint32_t Number) {
    auto *Item = static_cast<std::uint32_t *>(InsertLast());
    *Item = Number;
    return Item;
}

std::uint32_t *TWrCardinalTree::AddChildNumber(void *ParentItem, std::uint32_t Number) {
    auto *Item = static_cast<std::uint32_t *>(AddChild(ParentItem));
    *Item = Number;
    return Item;
}

std::uint32_t *TWrCardinalTree::FindNumber(std::uint32_t Number, void *StartItem) {
    return static_cast<std::uint32_t *>(FindSibling(
        &Number,
        [](const void *Item, void *Data) {
            return *static_cast<const std::uint32_t *>(Item) == *static_cast<std::uint32_t *>(Data);
        },
        StartItem));
}
