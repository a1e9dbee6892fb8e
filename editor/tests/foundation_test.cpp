// Sorted and record lists, free notifiers and notifier lists, the class parameter registry and
// named-item collections.
#include "editor/foundation/class_params.h"
#include "editor/foundation/named_items.h"
#include "editor/foundation/notifiers.h"
#include "editor/foundation/sorted_lists.h"

#include <gtest/gtest.h>

namespace {

// Items are small integers stored in the pointer slots.
class IntList : public TSortedListEx {
  public:
    int CompareItems(void *a, void *b) const override { return CompareInts(V(a), V(b)); }
    int CompareKey(void *a, const void *k) const override { return CompareInts(V(a), V(k)); }
    static intptr_t V(const void *p) { return reinterpret_cast<intptr_t>(p) >> 4; }
    static void *P(intptr_t v, intptr_t tag = 0) { return reinterpret_cast<void *>((v << 4) | tag); }
};

TEST(SortedList, DuplicateModes) {
    IntList ignore;
    ignore.Add(IntList::P(5));
    EXPECT_EQ(ignore.Add(IntList::P(5, 1)), 0);
    EXPECT_EQ(ignore.Count(), 1);

    IntList accept;
    accept.SetDuplicates(sdAccept);
    accept.Add(IntList::P(1));
    for (intptr_t tag = 1; tag <= 3; ++tag)
        accept.Add(IntList::P(5, tag));
    // Each equal item goes to the front of its run.
    EXPECT_EQ(accept.Items(1), IntList::P(5, 3));
    EXPECT_EQ(accept.Items(3), IntList::P(5, 1));
    int index;
    EXPECT_TRUE(accept.FindKey(IntList::P(5), index));
    EXPECT_EQ(index, 1);

    IntList refuse;
    refuse.SetDuplicates(sdRefuse);
    refuse.Add(IntList::P(5));
    EXPECT_THROW(refuse.Add(IntList::P(5, 1)), Exception);
    EXPECT_EQ(refuse.Count(), 1);
    EXPECT_THROW(refuse.Items(1), EListError);
}

TEST(SortedList, SortedSwitchSortsOnlyBrokenOrder) {
    IntList l;
    l.SetSorted(false);
    for (int v : {3, 1, 2})
        l.Add(IntList::P(v));
    l.SetSorted(true);
    EXPECT_EQ(IntList::V(l.Items(0)), 1);
    EXPECT_EQ(IntList::V(l.Items(2)), 3);
}

TEST(SortedList, FindNearGivesABracket) {
    IntList l;
    int index = -1;
    EXPECT_FALSE(l.FindNear(IntList::P(5), index));
    EXPECT_EQ(index, 0);
    l.Add(IntList::P(1));
    l.Add(IntList::P(5));
    EXPECT_FALSE(l.FindNear(IntList::P(5), index));
    EXPECT_EQ(index, 0);
    l.Add(IntList::P(9));
    EXPECT_TRUE(l.FindNear(IntList::P(5), index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(l.LastIndex, 1);
}

TEST(RecordList, GrowthAndBounds) {
    TRecordList<int> r;
    r.Add(1);
    EXPECT_EQ(r.Capacity(), 32);
    for (int i = 0; i < 32; ++i)
        r.Add(i);
    EXPECT_EQ(r.Capacity(), 64);
    r.SetCount(100);
    EXPECT_EQ(r.Capacity(), 128);
    EXPECT_THROW(r.GetRecord(r.Count()), EListError);
    EXPECT_THROW(r.GetRecord(-1), EListError);
    EXPECT_THROW(r.Delete(r.Count()), EListError);
}

struct Watched : TFreeNotifyObject {};

struct Watcher {
    std::vector<std::string> *Log;
    std::string Name;
    void Freed(const void *) { Log->push_back(Name); }
};

TEST(FreeNotifiers, ObjectNotifiersFireInOrderAndOnce) {
    std::vector<std::string> log;
    Watcher a{&log, "a"}, b{&log, "b"};
    auto ma = EdMethod<void(const void *)>(&a, &Watcher::Freed);
    auto mb = EdMethod<void(const void *)>(&b, &Watcher::Freed);
    AddFreeNotifier(static_cast<TFreeNotifyObject *>(nullptr), ma); // ignored
    {
        Watched w;
        AddFreeNotifier(&w, ma);
        AddFreeNotifier(&w, mb);
        AddFreeNotifier(&w, ma); // registered twice: called twice
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(FreeNotifierRecordCount(), 0);

    log.clear();
    {
        Watched w;
        AddFreeNotifier(&w, ma);
        AddFreeNotifier(&w, ma);
        RemoveFreeNotifier(&w, ma); // one removal drops both
    }
    EXPECT_TRUE(log.empty());
}

TEST(FreeNotifiers, ComponentStorageGoesWithItsLastRecord) {
    std::vector<std::string> log;
    Watcher a{&log, "a"};
    auto ma = EdMethod<void(const void *)>(&a, &Watcher::Freed);
    auto *c = new TComponent(nullptr);
    AddFreeNotifier(c, ma);
    EXPECT_TRUE(FreeNotifierStorageExists());
    RemoveFreeNotifier(c, ma);
    EXPECT_FALSE(FreeNotifierStorageExists());
    AddFreeNotifier(c, ma);
    delete c;
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(FreeNotifierStorageExists());
}

struct Subscriber {
    std::vector<std::string> *Log;
    std::string Name;
    TNotifierList *List = nullptr;
    bool LeaveOnCall = false;
    void Call(TObject *, int, int) {
        Log->push_back(Name);
        if (LeaveOnCall)
            List->Remove(EdMethod<void(TObject *, int, int)>(this, &Subscriber::Call));
    }
};

TEST(NotifierList, NewestFirstAndSafeAgainstRemoval) {
    std::vector<std::string> log;
    TNotifierList list;
    Subscriber a{&log, "a", &list}, b{&log, "b", &list, true}, c{&log, "c", &list};
    for (Subscriber *s : {&a, &b, &c})
        list.Add(EdMethod<void(TObject *, int, int)>(s, &Subscriber::Call));
    list.Add(EdMethod<void(TObject *, int, int)>(&a, &Subscriber::Call)); // moves a to the end
    list.Notify(nullptr, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(list.Count(), 2);
}

struct BaseCls : TObject {
    static const TMetaClass StaticClass;
};
struct DerivedCls : BaseCls {
    static const TMetaClass StaticClass;
};
const TMetaClass BaseCls::StaticClass{"TTestBase", &TObject::StaticClass};
const TMetaClass DerivedCls::StaticClass{"TTestDerived", &BaseCls::StaticClass};

TEST(ClassParams, MatchesByClassAndValues) {
    RegisterObjectParams(&BaseCls::StaticClass, {{"Test.Name", TParamValue(AnsiString("Alpha"))}}, true, 1);
    RegisterObjectParams(&BaseCls::StaticClass, {{"Test.Name", TParamValue(AnsiString("Alpha"))}}, true, 2);
    auto *found =
        FindObjectParam(&DerivedCls::StaticClass, {{"test.name", TParamValue(AnsiString("ALPHA"))}}, pmIgnoreCase);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::any_cast<int>(found->Payload), 1); // the first registered wins
    EXPECT_EQ(FindObjectParam(&DerivedCls::StaticClass, {{"Test.Name", TParamValue(AnsiString("ALPHA"))}}, 0), nullptr);
    RegisterObjectParams(&DerivedCls::StaticClass, {{"Test.Kind", TParamValue(AnsiString("D"))}});
    EXPECT_EQ(FindObjectParam(&BaseCls::StaticClass, {{"Test.Kind", TParamValue(AnsiString("D"))}}, 0), nullptr);
    EXPECT_NE(FindObjectParamOfSubclass(&BaseCls::StaticClass, {{"Test.Kind", TParamValue(AnsiString("D"))}}, 0),
              nullptr);
    EXPECT_EQ(FindObjectParam(&DerivedCls::StaticClass, {{"Test.Missing", TParamValue(AnsiString("D"))}}, 0), nullptr);
    EXPECT_NE(FindObjectParam(&DerivedCls::StaticClass, {{"Test.Name", TParamValue(AnsiString("lph"))}},
                              pmIgnoreCase | pmPartial),
              nullptr);
}

TEST(NamedItems, CollectionForgetsAFreedOwner) {
    auto *owner = new TComponent(nullptr);
    TEdNamedItems items(owner, &TEdNamedItem::StaticClass);
    EXPECT_EQ(items.GetOwner(), owner);
    delete owner;
    EXPECT_EQ(items.GetOwner(), nullptr);
}

} // namespace

namespace {

TEST(NamedItems, UniqueNamesAndNamePaths) {
    TComponent owner(nullptr);
    owner.SetName("Form1");
    auto *a = new TComponent(&owner);
    a->SetName("Item1");
    auto *b = new TComponent(&owner);
    b->SetName("Item2");
    EXPECT_EQ(UniqueName(&owner, "Item"), "Item3");
    EXPECT_EQ(UniqueName(nullptr, "Item"), "Item1");
    EXPECT_FALSE(IsUniqueName(b, "Item1")); // found in the owner
    EXPECT_EQ(GetNamePath(b), "Form1.Item2");
}

} // namespace

#include "editor/foundation/class_registries.h"

namespace {

TEST(ClassRegistries, DesignGroupsAndRegistrations) {
    TPackagedCollection own(&TEditClassInfo::StaticClass);
    SetCurrentDesignGroup(7);
    own.Add();
    SetCurrentDesignGroup(0);
    own.Add();
    BroadcastToCollections(ED_UNLOADDESIGNGROUP, 7, 0, false);
    ASSERT_EQ(own.Count(), 1);
    EXPECT_EQ(static_cast<TPackagedCollectionItem *>(own.Last())->DesignGroup(), 0);

    RegisterComponentClasses("Editor", {&TEdNamedItem::StaticClass}, rfPalette);
    RegisterComponentClasses("Other", {&TEdNamedItem::StaticClass}, rfNoIcon);
    TClassItem *item = ComponentClasses().Find(&TEdNamedItem::StaticClass);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Flags, rfPalette | rfNoIcon);
    EXPECT_EQ(item->Name, "Editor");
    RegisterClassSafe(&TEdNamedItem::StaticClass); // again: harmless

    RegisterEditClass("TColor", 0, "", nullptr, true);
    RegisterEditClass("TColor", 1, "mask", nullptr);
    EXPECT_EQ(FindEditClass(EditClasses(), "tcolor")->Name, "mask");
    EXPECT_EQ(FindEditClass(PopupClasses(), "TColor"), nullptr);
}

} // namespace
