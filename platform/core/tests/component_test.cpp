#include "component_fixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

class ComponentTest : public ::testing::Test {
  protected:
    void SetUp() override { Log().clear(); }
    void TearDown() override { Log().clear(); }
};

TEST_F(ComponentTest, NameMustBeAnIdentifier) {
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Button1", true}, {"_x", true},   {"a_1", true},  {"", true},          {"1abc", false},
        {"a b", false},    {"a-b", false}, {"a.b", false}, {"\xC3\xA4", false}, {" a", false},
    };
    for (const Case &c : cases) {
        TComponent owner(nullptr);
        auto *comp = new TComponent(&owner);
        if (c.valid) {
            EXPECT_NO_THROW(comp->SetName(c.name)) << c.name;
            EXPECT_EQ(comp->Name(), c.name);
        } else {
            try {
                comp->SetName(c.name);
                ADD_FAILURE() << "accepted " << c.name;
            } catch (const EComponentError &e) {
                EXPECT_EQ(e.Message(), AnsiString("Component name \"") + c.name + "\" is not valid");
            }
            EXPECT_EQ(comp->Name(), "") << "a refused name must leave the old one";
        }
    }
}

TEST_F(ComponentTest, NameMustBeUniqueAmongTheOwnersComponents) {
    TComponent owner(nullptr);
    auto *a = new TComponent(&owner);
    auto *b = new TComponent(&owner);
    a->SetName("Button1");
    try {
        b->SetName("BUTTON1");
        FAIL() << "duplicate accepted";
    } catch (const EComponentError &e) {
        EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
    }
    EXPECT_EQ(b->Name(), "");
    // Changing the case of one's own name is no clash.
    EXPECT_NO_THROW(a->SetName("BUTTON1"));
    EXPECT_EQ(a->Name(), "BUTTON1");
    // The same name under another owner is fine, and so is a name freed by a rename.
    TComponent other(nullptr);
    auto *c = new TComponent(&other);
    EXPECT_NO_THROW(c->SetName("Button1"));
    a->SetName("Renamed");
    EXPECT_NO_THROW(b->SetName("Button1"));
}

TEST_F(ComponentTest, InsertingAClashingNameIsRefusedAndKeepsTheOldOwner) {
    TComponent first(nullptr), second(nullptr);
    auto *a = new TComponent(&first);
    a->SetName("Same");
    auto *b = new TComponent(&second);
    b->SetName("same");
    EXPECT_THROW(first.InsertComponent(b), EComponentError);
    EXPECT_EQ(b->Owner(), &second);
    EXPECT_EQ(first.ComponentCount(), 1);
    // Taking a component away from its owner moves it.
    b->SetName("Other");
    first.InsertComponent(b);
    EXPECT_EQ(b->Owner(), &first);
    EXPECT_EQ(second.ComponentCount(), 0);
    EXPECT_EQ(first.Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // Nor may a component own its owner.
    EXPECT_THROW(a->InsertComponent(&first), EComponentError);
}

TEST_F(ComponentTest, FindComponentIgnoresCaseAndListIndexIsChecked) {
    TComponent owner(nullptr);
    auto *a = new TComponent(&owner);
    a->SetName("SxListBox1");
    EXPECT_EQ(owner.FindComponent("sxlistbox1"), a);
    EXPECT_EQ(owner.FindComponent("SxListBox"), nullptr);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_THROW(owner.Components(1), EListError);
    EXPECT_THROW(owner.Components(-1), EListError);
}

TEST_F(ComponentTest, OwnerFreesChildrenLastInsertedFirst) {
    auto *owner = new TTestBox(nullptr);
    owner->SetName("Owner");
    for (const char *n : {"A", "B", "C"})
        (new TTestBox(owner))->SetName(n);
    auto *b = static_cast<TTestBox *>(owner->FindComponent("B"));
    new TTestBox(b); // a grandchild, unnamed
    b->Components(0)->SetName("B1");
    delete owner;
    std::vector<std::string> expected{"~Owner", "~C", "~B", "~B1", "~A"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(ComponentTest, AChildFreedAloneLeavesItsOwner) {
    TComponent owner(nullptr);
    auto *a = new TComponent(&owner);
    auto *b = new TComponent(&owner);
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    owner.RemoveComponent(b);
    EXPECT_EQ(b->Owner(), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 0);
    delete b;
}

TEST_F(ComponentTest, DestroyingMarksTheWholeTree) {
    bool childSawIt = false, ownerSawIt = false;
    struct Watch : TComponent {
        Watch(TComponent *o, bool &self, bool &owner) : TComponent(o), Self(self), OwnerFlag(owner) {}
        ~Watch() override {
            Self = ComponentState().Contains(csDestroying);
            OwnerFlag = Owner() == nullptr; // removed quietly before being freed
        }
        bool &Self;
        bool &OwnerFlag;
    };
    auto *owner = new TComponent(nullptr);
    new Watch(owner, childSawIt, ownerSawIt);
    EXPECT_FALSE(owner->ComponentState().Contains(csDestroying));
    delete owner;
    EXPECT_TRUE(childSawIt);
    EXPECT_TRUE(ownerSawIt);
}

TEST_F(ComponentTest, FreeNotificationReachesTheOtherSideOnce) {
    TTestBox owner(nullptr);
    auto *menu = new TTestBox(nullptr);
    menu->SetName("Menu");
    auto *box = new TTestBox(&owner);
    box->SetName("Box");
    box->SetBuddy(menu);
    box->LogNotifications = true;
    delete menu;
    EXPECT_EQ(box->Buddy(), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"~Menu", "Notify Box opRemove Menu"}));

    // Freed the other way round: the survivor forgets the dead one (ASan would see a stale call).
    auto *menu2 = new TTestBox(nullptr);
    box->SetBuddy(menu2);
    box->LogNotifications = false;
    delete box;
    Log().clear();
    menu2->LogNotifications = true;
    delete menu2;
    EXPECT_EQ(Log(), (std::vector<std::string>{"~"}));
}

TEST_F(ComponentTest, RemoveFreeNotificationStopsIt) {
    auto *a = new TTestBox(nullptr);
    auto *b = new TTestBox(nullptr);
    b->SetName("B");
    a->FreeNotification(b);
    EXPECT_TRUE(a->ComponentState().Contains(csFreeNotification));
    a->RemoveFreeNotification(b);
    EXPECT_FALSE(a->ComponentState().Contains(csFreeNotification));
    b->LogNotifications = true;
    delete a;
    EXPECT_EQ(Log(), (std::vector<std::string>{"~"}));
    delete b;
}

TEST_F(ComponentTest, OwnerIsToldOfInsertAndRemoveAndForwardsToItsComponents) {
    TTestBox owner(nullptr);
    owner.SetName("Owner");
    owner.LogNotifications = true;
    auto *watcher = new TTestBox(&owner);
    watcher->SetName("Watcher");
    watcher->LogNotifications = true;
    auto *item = new TTestBox(nullptr);
    item->SetName("Item");
    owner.InsertComponent(item);
    owner.RemoveComponent(item);
    // The watcher was inserted before it had a name.
    std::vector<std::string> expected{"Notify Owner opInsert ", "Notify Watcher opInsert Item",
                                      "Notify Owner opInsert Item", "Notify Watcher opRemove Item",
                                      "Notify Owner opRemove Item"};
    EXPECT_EQ(Log(), expected);
    delete item;
}

TEST_F(ComponentTest, OwnersFieldFollowsTheComponentOfItsName) {
    TTestForm form(nullptr);
    auto *box = new TTestBox(&form);
    EXPECT_EQ(form.Box1, nullptr);
    box->SetName("Box1");
    EXPECT_EQ(form.Box1, box);
    box->SetName("Box2");
    EXPECT_EQ(form.Box1, nullptr);
    box->SetName("Box1");
    delete box;
    EXPECT_EQ(form.Box1, nullptr);
    // A component of another class does not fit the field.
    auto *plain = new TComponent(&form);
    plain->SetName("Box1");
    EXPECT_EQ(form.Box1, nullptr);
}

TEST_F(ComponentTest, StateFlagsAndUpdating) {
    TComponent c(nullptr);
    EXPECT_TRUE(c.ComponentState().Empty());
    c.Updating();
    EXPECT_TRUE(c.ComponentState().Contains(csUpdating));
    c.Updated();
    EXPECT_FALSE(c.ComponentState().Contains(csUpdating));
}

TEST_F(ComponentTest, CreateComponentUsesTheClassFactory) {
    TComponent owner(nullptr);
    TComponent *c = CreateComponent(&TTestBox::StaticClass, &owner);
    EXPECT_EQ(c->ClassName(), "TTestBox");
    EXPECT_EQ(c->Owner(), &owner);
    EXPECT_TRUE(c->InheritsFrom(&TComponent::StaticClass));
    EXPECT_FALSE(TComponent::StaticClass.InheritsFrom(&TTestBox::StaticClass));
    EXPECT_THROW(CreateComponent(&TTestFont::StaticClass, &owner), EComponentError);
    EXPECT_THROW(CreateComponent(nullptr, &owner), EComponentError);
}

TEST(SetTest, Operations) {
    TFontStyles s{fsBold};
    s << fsItalic;
    EXPECT_TRUE(s.Contains(fsItalic));
    EXPECT_EQ(s, (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(s - TFontStyles{fsBold}, TFontStyles{fsItalic});
    EXPECT_EQ(s * (TFontStyles{fsItalic, fsUnderline}), TFontStyles{fsItalic});
    EXPECT_EQ(s + TFontStyles{fsStrikeOut}, (TFontStyles{fsBold, fsItalic, fsStrikeOut}));
    EXPECT_TRUE(TFontStyles{fsBold} <= s);
    EXPECT_FALSE(s <= TFontStyles{fsBold});
    s >> fsBold >> fsItalic;
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(TFontStyles::FromInt(0b1010).ToInt(), 0b1010u);
    EXPECT_THROW(TFontStyles().Include(static_cast<TFontStyle>(64)), std::out_of_range);
}

} // namespace
