#include "stream_helpers.h"
#include "webread/containers/tree.h"
#include "webread/containers/vector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::uint32_t N(const void *Item) { return *static_cast<const std::uint32_t *>(Item); }

std::string Walk(TWrTree &T) {
    std::string Out;
    T.Iterate([](void *Data, void *Item) { *static_cast<std::string *>(Data) += std::to_string(N(Item)) + " "; }, &Out);
    return Out;
}

std::string WalkBackward(TWrTree &T) {
    std::string Out;
    T.FindBackward(&Out, [](const void *Item, void *Data) {
        *static_cast<std::string *>(Data) += std::to_string(N(Item)) + " ";
        return false;
    });
    return Out;
}

// A (1) with children A1 (11) and A2 (12), then B (2).
struct SampleTree {
    TWrCardinalTree T;
    std::uint32_t *A, *A1, *A2, *B;
    SampleTree() {
        A = T.AddNumber(1);
        A1 = T.AddChildNumber(A, 11);
        A2 = T.AddChildNumber(A, 12);
        B = T.AddNumber(2);
    }
};

TEST(WrTreeOrder, PreOrderBothWays) {
    SampleTree S;
    EXPECT_EQ(S.T.Count(), 4);
    EXPECT_EQ(Walk(S.T), "1 11 12 2 ");
    EXPECT_EQ(WalkBackward(S.T), "2 12 11 1 ");
    EXPECT_EQ(S.T.First(), S.A);
    EXPECT_EQ(S.T.Last(), S.B);
    S.T.AddChildNumber(S.B, 21);
    EXPECT_EQ(N(S.T.Last()), 21u);
    EXPECT_TRUE(S.T.HasChildren(S.A));
    EXPECT_FALSE(S.T.HasChildren(S.A1));
    EXPECT_TRUE(S.T.HasChildren(nullptr));
    EXPECT_EQ(S.T.FirstChild(S.A), S.A1);
    EXPECT_EQ(S.T.NextSibling(S.A1), S.A2);
    EXPECT_EQ(S.T.NextSibling(S.A2), nullptr);
    EXPECT_EQ(S.T.FirstChild(nullptr), S.A);
    *static_cast<std::uint32_t *>(S.T.InsertFirst()) = 0;
    EXPECT_EQ(Walk(S.T), "0 1 11 12 2 21 ");
}

TEST(WrTreeOrder, EmptyTree) {
    TWrCardinalTree T;
    EXPECT_EQ(T.First(), nullptr);
    EXPECT_EQ(T.Last(), nullptr);
    EXPECT_EQ(Walk(T), "");
    EXPECT_EQ(T.FindNumber(1, nullptr), nullptr);
}

TEST(WrTreeFind, FindNumberSearchesOneLevel) {
    TWrCardinalTree T;
    auto *X = T.AddNumber(5);
    T.AddChildNumber(X, 7);
    auto *Top7 = T.AddNumber(7);
    EXPECT_EQ(T.FindNumber(7, nullptr), Top7);
    EXPECT_EQ(T.FindNumber(7, T.FirstChild(X)), T.FirstChild(X));
    EXPECT_EQ(T.FindNumber(5, Top7), nullptr); // from the start item on
    EXPECT_EQ(ErrorOf([&] { T.FindSibling(nullptr, nullptr, nullptr); }),
              "Class TWrCardinalTree: SameItems not assigned");
}

std::string FreeLog;

TEST(WrTreeDelete, SubtreeBeforeItsOwnItem) {
    TWrItemHandler Logged(4);
    Logged.SetOnFreeItem([](void *Item) { FreeLog += std::to_string(N(Item)) + " "; });
    FreeLog.clear();
    {
        TWrTree T(&Logged);
        auto Add = [&](void *Parent, std::uint32_t V) {
            auto *Item = static_cast<std::uint32_t *>(T.AddChild(Parent));
            *Item = V;
            return Item;
        };
        auto *A = Add(nullptr, 1);
        auto *A1 = Add(A, 11);
        Add(A1, 111);
        Add(A, 12);
        Add(nullptr, 2);
        T.DeleteNode(A);
        EXPECT_EQ(FreeLog, "111 11 12 1 ");
        EXPECT_EQ(T.Count(), 1);
        EXPECT_EQ(ErrorOf([&] { T.DeleteNode(nullptr); }), "Class TWrTree: Item is nil");
        FreeLog.clear();
    }
    EXPECT_EQ(FreeLog, "2 ");
}

TEST(WrTreeStream, GoldenBytes) {
    SampleTree S;
    const Bytes Expected = {
        0x44, 0x49, 0x54, 0x43, // marker "DITC"
        0x02, 0x01,             // version 1
        0x02, 0x04,             // item size 4
        0x02, 0x02,             // 2 top-level nodes
        0x02, 0x02, 0x02, 0x01, // A: 2 children, item 1
        0x02, 0x00, 0x02, 0x0B, //   A1: no children, item 11
        0x02, 0x00, 0x02, 0x0C, //   A2: no children, item 12
        0x02, 0x00, 0x02, 0x02, // B: no children, item 2
    };
    EXPECT_EQ(WrittenBytes(S.T), Expected);
    TWrCardinalTree Back;
    Back.AddNumber(99);
    ReadBytes(Back, Expected);
    EXPECT_EQ(Back.Count(), 4);
    EXPECT_EQ(Walk(Back), "1 11 12 2 ");
    EXPECT_EQ(N(Back.FirstChild(Back.FirstChild(nullptr))), 11u);
    EXPECT_EQ(ErrorOf([&] {
                  ReadBytes(Back, {'D', 'I', 'T', 'X', 2, 1});
              }),
              "Class TWrCardinalTree: Invalid stream format");
    EXPECT_EQ(ErrorOf([&] { ReadBytes(Back, {0x01, 0xFF}, 0); }), "Class TWrCardinalTree: Invalid stream format");
}

TEST(WrTreeStream, DeepTreesDoNotExhaustTheStack) {
    // 200000 nested nodes: header-less body, each node one child.
    Bytes Data = {0x02, 0x01};
    for (int I = 0; I < 200000; ++I)
        Data.insert(Data.end(), {0x02, 0x01, 0x02, 0x05});
    Data.back() = 0x05;
    Data[Data.size() - 4] = 0x02;
    Data[Data.size() - 3] = 0x00; // the last node has no child
    TWrCardinalTree T;
    ReadBytes(T, Data, 0);
    EXPECT_EQ(T.Count(), 200000);
    EXPECT_EQ(WrittenBytes(T, 0), Data);
    T.Clear();
    EXPECT_EQ(T.Count(), 0);
}

TEST(WrTreeAssign, FromVectorAndFromTree) {
    TWrVector V(CardinalItemHandler());
    for (std::uint32_t I = 1; I <= 3; ++I)
        *static_cast<std::uint32_t *>(V.InsertLast()) = I;
    TWrCardinalTree T;
    T.AddNumber(42);
    T.Assign(&V);
    EXPECT_EQ(Walk(T), "1 2 3 ");
    EXPECT_FALSE(T.HasChildren(T.First()));

    SampleTree S;
    TWrCardinalTree Copy;
    Copy.Assign(&S.T);
    EXPECT_EQ(Walk(Copy), "1 11 12 2 ");
    EXPECT_EQ(WrittenBytes(Copy), WrittenBytes(S.T)); // same structure
    TWrWideStringVector Other;
    EXPECT_EQ(ErrorOf([&] { Copy.Assign(&Other); }), "Class TWrCardinalTree: Itemhandlers do not match");
}

} // namespace
