#include "platform/core/list.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"

#include <gtest/gtest.h>

namespace {

int a = 1, b = 2, c = 3, d = 4;

std::vector<void *> Items(const TList &list) {
    std::vector<void *> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Items(i));
    return out;
}

struct Tracked : TObject {
    explicit Tracked(int &counter) : Counter(counter) {}
    ~Tracked() override { ++Counter; }
    int &Counter;
};

} // namespace

TEST(List, EditingOperations) {
    TList list;
    EXPECT_EQ(list.Add(&a), 0);
    list.Add(&b);
    list.Insert(0, &c);
    list.Insert(3, &d); // at Count: appends
    EXPECT_EQ(Items(list), (std::vector<void *>{&c, &a, &b, &d}));
    EXPECT_EQ(list.First(), &c);
    EXPECT_EQ(list.Last(), &d);
    list.Exchange(0, 3);
    list.Move(0, 2);
    EXPECT_EQ(Items(list), (std::vector<void *>{&a, &b, &d, &c}));
    EXPECT_EQ(list.Remove(&b), 1);
    EXPECT_EQ(list.Remove(&b), -1);
    EXPECT_EQ(list.Extract(&d), &d);
    EXPECT_EQ(list.Extract(&d), nullptr);
    EXPECT_EQ(Items(list), (std::vector<void *>{&a, &c}));
    list.SetCount(4);
    list.SetItems(2, &b);
    list.Pack();
    EXPECT_EQ(Items(list), (std::vector<void *>{&a, &c, &b}));
    list.Sort([](void *x, void *y) {
        const int l = *static_cast<int *>(x), r = *static_cast<int *>(y);
        return (l > r) - (l < r);
    });
    EXPECT_EQ(Items(list), (std::vector<void *>{&a, &b, &c}));
    EXPECT_THROW(list.SetCapacity(2), EListError);
    list.SetCapacity(10);
    EXPECT_GE(list.Capacity(), 10);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(List, IndexErrors) {
    TList list;
    list.Add(&a);
    struct Case {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { list.Items(1); }, "List index out of bounds (1)"},
        {[&] { list.Delete(-1); }, "List index out of bounds (-1)"},
        {[&] { list.Insert(2, &b); }, "List index out of bounds (2)"},
        {[&] { list.SetItems(3, &b); }, "List index out of bounds (3)"},
        {[&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
        {[&] { list.Move(1, 0); }, "List index out of bounds (1)"},
        {[&] { TList().First(); }, "List index out of bounds (0)"},
        {[&] { TList().Last(); }, "List index out of bounds (-1)"},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ObjectList, OwnsWhatItDeletesButNotWhatItExtracts) {
    int destroyed = 0;
    Tracked *kept = nullptr;
    {
        TObjectList list;
        for (int i = 0; i < 5; ++i)
            list.Add(new Tracked(destroyed));
        list.Delete(0);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(list.Remove(list.Items(0)), 0);
        EXPECT_EQ(destroyed, 2);
        kept = static_cast<Tracked *>(list.Extract(list.First()));
        EXPECT_EQ(destroyed, 2);
        list.SetItems(0, new Tracked(destroyed)); // replacing frees the old one
        EXPECT_EQ(destroyed, 3);
        list.SetCount(1);
        EXPECT_EQ(destroyed, 4);
        list.Move(0, 0);
        EXPECT_EQ(list.Count(), 1);
    }
    EXPECT_EQ(destroyed, 5);
    delete kept;
    destroyed = 0;
    {
        TObjectList borrowing(false);
        Tracked local(destroyed);
        borrowing.Add(&local);
        borrowing.Clear();
        EXPECT_EQ(destroyed, 0);
    }
}

TEST(ClassModel, RuntimeClassesReportTheirNameAndAncestry) {
    TStringList strings;
    TMemoryStream memory;
    TStringStream text;
    TObjectList objects;
    struct Case {
        const TObject *object;
        const char *name;
        TClass ancestor;
    } cases[] = {
        {&strings, "TStringList", &TStrings::StaticClass},
        {&memory, "TMemoryStream", &TStream::StaticClass},
        {&text, "TStringStream", &TStream::StaticClass},
        {&objects, "TObjectList", &TList::StaticClass},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.object->ClassName(), c.name);
        EXPECT_TRUE(c.object->InheritsFrom(c.ancestor)) << c.name;
        EXPECT_FALSE(c.object->InheritsFrom(&TPersistent::StaticClass) && c.ancestor != &TStrings::StaticClass)
            << c.name << " is not persistent";
    }
}
