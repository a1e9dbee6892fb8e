// TWrTree: items in an ordered n-ary tree under a root sentinel. Items are addressed by their
// place in memory; each node keeps its five links just before its item.
#pragma once

#include "webread/containers/container.h"
#include "webread/containers/standard_handlers.h"

class TWrTree : public TWrLinearContainer {
  public:
    explicit TWrTree(TWrItemHandler *ItemHandler);
    ~TWrTree() override;
    AnsiString ClassName() const override { return "TWrTree"; }

    void Clear() override;
    bool ExistsForward(void *Data, TWrTestItemFunc Test) override;
    bool ExistsBackward(void *Data, TWrTestItemFunc Test) override;
    void Iterate(TWrIterateProc Routine, void *Data) override;
    void *FindForward(void *Data, TWrTestItemFunc Test) override;
    void *FindBackward(void *Data, TWrTestItemFunc Test) override;
    void ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) override;
    void WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) override;

    void *InsertFirst() override;
    void *InsertFirstRaw() override;
    void *InsertLast() override;
    void *InsertLastRaw() override;
    // First top-level item / last item in pre-order; nullptr when empty.
    void *First() override;
    void *Last() override;

    // New last child of ParentItem (a top-level node for nullptr).
    void *AddChild(void *ParentItem);
    void DeleteNode(void *Item);
    bool HasChildren(const void *Item) const;
    void *FirstChild(void *Item);
    void *NextSibling(void *Item);
    // First item from StartItem on among its siblings (from the first top-level node for nullptr)
    // for which Test holds.
    void *FindSibling(void *Data, TWrTestItemFunc Test, void *StartItem);
    void Assign(const TPersistent *Source) override;

    struct TNode;

  private:
    TNode *NewNode(TNode *Parent, bool AsFirst, bool Init);
    void FreeSubtree(TNode *Node);
    TNode *NodeOf(const void *Item) const;
    static void *ItemOf(TNode *Node);
    TNode *PreOrderNext(TNode *Node) const;
    TNode *PreOrderPrev(TNode *Node) const;
    TNode *LastInPreOrder() const;
    void WriteSubtree(TWrBinaryWriter *Writer, TNode *Node, void *UserData);
    void ReadSubtree(TWrBinaryReader *Reader, TNode *Parent, void *UserData);

    TNode *FRoot;
};

class TWrCardinalTree : public TWrTree {
  public:
    TWrCardinalTree() : TWrTree(CardinalItemHandler()) {}
    AnsiString ClassName() const override { return "TWrCardinalTree"; }

    std::uint32_t *AddNumber(std::uint32_t Number);
    std::uint32_t *AddChildNumber(void *ParentItem, std::uint32_t Number);
    std::uint32_t *FindNumber(std::uint32_t Number, void *StartItem);
};
