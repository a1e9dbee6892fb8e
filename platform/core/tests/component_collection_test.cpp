#include "component_fixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

AnsiString Captions(const TCollection &c) {
    AnsiString s;
    for (int i = 0; i < c.Count(); ++i)
        s += static_cast<TTestItem *>(c.Items(i))->Caption() + ";";
    return s;
}

TTestItem *AddItem(TCollection &c, const char *caption) {
    auto *item = static_cast<TTestItem *>(c.Add());
    item->SetCaption(caption);
    return item;
}

TEST(CollectionTest, AddInsertDeleteKeepOrderAndIds) {
    TComponent owner(nullptr);
    TTestItems items(&owner, &TTestItem::StaticClass);
    EXPECT_EQ(items.GetOwner(), &owner);
    TTestItem *a = AddItem(items, "a");
    TTestItem *b = AddItem(items, "b");
    auto *c = static_cast<TTestItem *>(items.Insert(0));
    c->SetCaption("c");
    EXPECT_EQ(Captions(items), "c;a;b;");
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_EQ(a->Collection(), &items);
    EXPECT_EQ(a->GetOwner(), &items);
    EXPECT_EQ(std::vector<int>({a->ID(), b->ID(), c->ID()}), std::vector<int>({0, 1, 2}));

    items.Delete(1);
    EXPECT_EQ(Captions(items), "c;b;");
    TTestItem *d = AddItem(items, "d");
    EXPECT_EQ(d->ID(), 3) << "IDs are never reused";
    EXPECT_EQ(items.FindItemID(1), b);
    EXPECT_EQ(items.FindItemID(0), nullptr);

    delete c; // an item freed on its own leaves the collection
    EXPECT_EQ(Captions(items), "b;d;");
    EXPECT_THROW(items.Items(2), EListError);
    EXPECT_THROW(items.Insert(5), EListError);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

TEST(CollectionTest, SettingIndexMovesTheItem) {
    TTestItems items(nullptr, &TTestItem::StaticClass);
    for (const char *n : {"a", "b", "c", "d"})
        AddItem(items, n);
    struct Case {
        int from, to;
        const char *expected;
    } cases[] = {{0, 2, "b;c;a;d;"}, {3, 0, "d;b;c;a;"}, {1, 99, "d;c;a;b;"}, {2, 2, "d;c;a;b;"}};
    for (const Case &c : cases) {
        items.Items(c.from)->SetIndex(c.to);
        EXPECT_EQ(Captions(items), c.expected) << c.from << "->" << c.to;
    }
}

TEST(CollectionTest, UpdatesReachTheCollectionOncePerBracket) {
    TTestItems items(nullptr, &TTestItem::StaticClass);
    TTestItem *a = AddItem(items, "a");
    // Add: the list changed, then the caption of the item.
    EXPECT_EQ(items.Updates, (std::vector<int>{-1, a->ID()}));
    items.Updates.clear();

    items.BeginUpdate();
    AddItem(items, "b");
    a->SetWidth(10);
    items.Delete(0);
    EXPECT_TRUE(items.Updates.empty());
    items.EndUpdate();
    EXPECT_EQ(items.Updates, (std::vector<int>{-1}));
    EXPECT_EQ(items.Notifications, (std::vector<TCollectionNotification>{cnAdded, cnAdded, cnDeleting, cnExtracting}));
}

TEST(CollectionTest, AssignCopiesTheItems) {
    TTestItems source(nullptr, &TTestItem::StaticClass), target(nullptr, &TTestItem::StaticClass);
    AddItem(source, "x")->SetWidth(7);
    AddItem(source, "y");
    AddItem(target, "old");
    target.Assign(&source);
    EXPECT_EQ(Captions(target), "x;y;");
    EXPECT_EQ(static_cast<TTestItem *>(target.Items(0))->Width(), 7);
    EXPECT_EQ(target.Items(1)->DisplayName(), "y");
    EXPECT_EQ(TTestItems(nullptr, &TTestItem::StaticClass).Add()->DisplayName(), "TTestItem");
    TTestFont font;
    EXPECT_THROW(target.Assign(&font), EConvertError);
}

TEST(CollectionTest, ItemClassMustBeACollectionItem) {
    EXPECT_THROW((void)TCollection(&TTestFont::StaticClass), EInvalidOperation);
    EXPECT_THROW(TCollection(nullptr), EInvalidOperation);
}

} // namespace
