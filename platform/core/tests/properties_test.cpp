#include "component_fixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

TEST(PropertiesTest, GetAndSetEveryKindByName) {
    TTestBox box(nullptr);
    SetOrdProp(&box, "Width", 120);
    EXPECT_EQ(box.Width(), 120);
    EXPECT_EQ(GetOrdProp(&box, "width"), 120) << "names are case-insensitive";

    SetEnumProp(&box, "Align", "baclient");
    EXPECT_EQ(box.Align(), baClient);
    EXPECT_EQ(GetEnumProp(&box, "Align"), "baClient");

    SetEnumProp(&box, "Visible", "False");
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(GetEnumProp(&box, "Visible"), "False");

    SetStrProp(&box, "Caption", "Hello");
    EXPECT_EQ(GetStrProp(&box, "Caption"), "Hello");
    SetWideStrProp(&box, "Hint", u"\u00e9t\u00e9");
    EXPECT_EQ(box.Hint(), u"\u00e9t\u00e9");
    EXPECT_EQ(GetStrProp(&box, "Hint"), "\xC3\xA9t\xC3\xA9");

    SetFloatProp(&box, "Ratio", 0.25);
    EXPECT_DOUBLE_EQ(GetFloatProp(&box, "Ratio"), 0.25);
    SetOrdProp(&box, "Accel", 'K');
    EXPECT_EQ(box.Accel(), 'K');

    TTestBox other(nullptr);
    SetObjectProp(&box, "Buddy", &other);
    EXPECT_EQ(box.Buddy(), &other);
    EXPECT_EQ(GetObjectProp(&box, "Buddy"), &other);
    SetObjectProp(&box, "Buddy", nullptr);
    EXPECT_EQ(box.Buddy(), nullptr);
}

TEST(PropertiesTest, SetsByNames) {
    TTestBox box(nullptr);
    struct Case {
        const char *text;
        TFontStyles expected;
        const char *back;
    } cases[] = {
        {"fsBold,fsItalic", {fsBold, fsItalic}, "fsBold,fsItalic"},
        {"[fsStrikeOut, fsbold]", {fsBold, fsStrikeOut}, "fsBold,fsStrikeOut"},
        {"[]", {}, ""},
        {"", {}, ""},
    };
    for (const Case &c : cases) {
        SetSetProp(&box, "Font.Style", c.text);
        EXPECT_EQ(box.Font()->Style(), c.expected) << c.text;
        EXPECT_EQ(GetSetProp(&box, "Font.Style"), c.back);
    }
    EXPECT_EQ(GetSetProp(&box, "Font.Style", true), "[]");
    for (const char *bad : {"fsBold,fsHeavy", "fsBold,", "[fsBold"})
        EXPECT_THROW(SetSetProp(&box, "Font.Style", bad), EPropertyConvertError) << bad;
}

TEST(PropertiesTest, WrongNamesAndKindsAreRefused) {
    TTestBox box(nullptr);
    try {
        GetOrdProp(&box, "Height");
        FAIL();
    } catch (const EPropertyError &e) {
        EXPECT_EQ(e.Message(), "Property Height does not exist");
    }
    EXPECT_THROW(SetEnumProp(&box, "Align", "alClient"), EPropertyConvertError);
    EXPECT_THROW(SetEnumProp(&box, "Width", "baTop"), EPropertyConvertError);
    EXPECT_THROW(SetOrdProp(&box, "Align", 4), EPropertyConvertError) << "beyond the enumeration";
    EXPECT_THROW(SetOrdProp(&box, "ReadOnlyCount", 1), EPropertyError);
    EXPECT_THROW(SetStrProp(&box, "Width", "12"), EPropertyConvertError);
    TTestFont font;
    EXPECT_THROW(SetObjectProp(&box, "Buddy", &font), EPropertyConvertError) << "not a TTestBox";
    EXPECT_THROW(SetOrdProp(&box, "Width", int64_t{1} << 40), EPropertyConvertError) << "does not fit an int";
    EXPECT_THROW(SetOrdProp(&box, "Accel", 300), EPropertyConvertError) << "does not fit a char";
    EXPECT_EQ(box.Width(), 64);
    EXPECT_THROW(GetOrdProp(&box, "Font.Size.Extra"), EPropertyError);
    EXPECT_THROW(GetOrdProp(&box, "Font..Size"), EPropertyError);
}

TEST(PropertiesTest, DottedPathsThroughSubObjectsAndOwnedComponents) {
    TTestForm form(nullptr);
    form.SetName("winSpider");
    auto *list = new TTestBox(&form);
    list->SetName("SxListBox1");

    SetOrdProp(&form, "SxListBox1.Font.Size", 14);
    EXPECT_EQ(list->Font()->Size(), 14);
    EXPECT_EQ(GetStrProp(&form, "SxListBox1.Font.Name"), "Sans");

    TStringList lines;
    lines.Add("htm");
    lines.Add("php");
    SetObjectProp(&form, "SxListBox1.Items.Strings", &lines);
    ASSERT_EQ(list->Items()->Count(), 2);
    EXPECT_EQ(list->Items()->Strings(1), "php");

    TPropPath path = ResolvePropPath(&form, "SxListBox1.Items.Strings");
    EXPECT_EQ(path.Instance, list->Items());
    EXPECT_EQ(path.Info, nullptr);
    EXPECT_EQ(GetObjectProp(&form, "SxListBox1.Items"), list->Items());

    // Setting the string-list property itself copies the lines as well.
    lines.Clear();
    lines.Add("asp");
    SetObjectProp(&form, "SxListBox1.Items", &lines);
    EXPECT_EQ(list->Items()->Text(), "asp\r\n");

    TPropPath missing;
    EXPECT_FALSE(TryResolvePropPath(&form, "SxListBox2.Width", missing));
    EXPECT_FALSE(TryResolvePropPath(&form, "SxListBox1.Strings", missing)) << "a box is no string list";
}

TEST(PropertiesTest, InheritedAndRedeclaredProperties) {
    // TTestForm adds nothing of its own but a new Width default.
    const TPropInfo *width = GetPropInfo(&TTestForm::StaticClass, "Width");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->Default->AsInt(), 300);
    EXPECT_EQ(GetPropInfo(&TTestBox::StaticClass, "Width")->Default->AsInt(), 64);
    EXPECT_NE(GetPropInfo(&TTestForm::StaticClass, "Caption"), nullptr);
    // Name and Tag come from TComponent; Name is never stored as a property.
    TTestForm form(nullptr);
    auto *box = new TTestBox(&form);
    SetStrProp(&form, "Name", "Form1");
    SetOrdProp(&form, "Tag", 3);
    EXPECT_EQ(form.Name(), "Form1");
    EXPECT_EQ(form.Tag(), 3);
    box->SetName("Box1");
    EXPECT_EQ(GetStrProp(&form, "Box1.Name"), "Box1");
    EXPECT_FALSE(GetPropInfo(&form, "Name")->IsStoredValue(&form));
    EXPECT_EQ(GetPropInfo(&TComponent::StaticClass, "Caption"), nullptr);

    std::vector<AnsiString> names;
    for (const TPropInfo *p : GetPropList(&TTestForm::StaticClass))
        names.push_back(p->Name);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "Name") << "the base class's properties come first";
    EXPECT_EQ(names[1], "Tag");
    EXPECT_EQ(names[2], "Width") << "a redeclared property keeps its base position";
    EXPECT_EQ(std::count(names.begin(), names.end(), "Width"), 1);
    EXPECT_EQ(GetPropList(&TTestForm::StaticClass)[2], width);
}

TEST(PropertiesTest, EventsBindToHandlerMethodsByName) {
    TTestForm form(nullptr);
    auto *box = new TTestBox(&form);
    box->SetName("Box1");
    SetMethodProp(box, "OnClick", &form, "box1click");
    ASSERT_TRUE(box->OnClick);
    box->OnClick(box);
    EXPECT_EQ(form.Clicks, 1);
    ASSERT_EQ(box->EventBindings().size(), 1u);
    EXPECT_EQ(box->EventBindings()[0].Method, "Box1Click");

    SetMethodProp(box, "OnQuery", &form, "Box1Query");
    bool go = true;
    box->OnQuery(box, go);
    EXPECT_FALSE(go) << "reference parameters reach the handler";

    try {
        SetMethodProp(box, "OnClick", &form, "Box1Query");
        FAIL();
    } catch (const EPropertyConvertError &e) {
        EXPECT_EQ(e.Message(), "Method Box1Query does not fit event OnClick");
    }
    EXPECT_THROW(SetMethodProp(box, "OnClick", &form, "Nowhere"), EPropertyError);
    EXPECT_THROW(SetMethodProp(box, "Width", &form, "Box1Click"), EPropertyConvertError);

    SetMethodProp(box, "OnClick", &form, "");
    EXPECT_FALSE(box->OnClick);
    EXPECT_EQ(box->EventBindings().size(), 1u) << "only OnQuery stays bound";
}

namespace {
// An event whose setter must see every change.
class TPickBox : public TTestBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TTestBox::TTestBox;
    const std::function<void(TObject *)> &OnPick() const { return FOnPick; }
    void SetOnPick(std::function<void(TObject *)> Value) {
        FOnPick = std::move(Value);
        Sets.push_back(static_cast<bool>(FOnPick));
    }
    std::vector<bool> Sets;
    static void Publish(TPropertyTable &Table) {
        TPublisher<TPickBox> p(Table);
        p.Event("OnPick", &TPickBox::OnPick, &TPickBox::SetOnPick);
    }

  private:
    std::function<void(TObject *)> FOnPick;
};
const TMetaClass TPickBox::StaticClass{"TPickBox", &TTestBox::StaticClass, &TPickBox::Publish,
                                       &ComponentFactory<TPickBox>};
} // namespace

TEST(PropertiesTest, AnEventBehindASetterIsBoundAndClearedThroughIt) {
    TTestForm form(nullptr);
    auto *box = new TPickBox(&form);
    box->SetName("Box1");
    const TPropInfo *info = GetPropInfo(box, "OnPick");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->EventAssigned(box));
    SetMethodProp(box, "OnPick", &form, "Box1Click");
    ASSERT_TRUE(box->OnPick());
    box->OnPick()(box);
    EXPECT_EQ(form.Clicks, 1);
    EXPECT_TRUE(info->EventAssigned(box));
    EXPECT_THROW(SetMethodProp(box, "OnPick", &form, "Box1Query"), EPropertyConvertError);
    SetMethodProp(box, "OnPick", &form, "");
    EXPECT_FALSE(box->OnPick());
    EXPECT_FALSE(info->EventAssigned(box));
    EXPECT_EQ(box->Sets, (std::vector<bool>{true, false})) << "every change went through the setter";
}

TEST(PropertiesTest, StoredFollowsDefaultsAndPredicates) {
    TTestBox box(nullptr);
    auto stored = [&](const char *name) { return GetPropInfo(&box, name)->IsStoredValue(&box); };
    struct Case {
        const char *prop;
        std::function<void()> change;
    } cases[] = {
        {"Width", [&] { box.SetWidth(65); }},        {"Align", [&] { box.SetAlign(baTop); }},
        {"Visible", [&] { box.SetVisible(false); }}, {"Caption", [&] { box.SetCaption("x"); }},
        {"Hint", [&] { box.SetHint(u"x"); }},        {"Ratio", [&] { box.SetRatio(0.5); }},
        {"Accel", [&] { box.SetAccel('x'); }},       {"Buddy", [&] { box.SetBuddy(&box); }},
        {"Items", [&] { box.Items()->Add("x"); }},   {"Secret", [&] { box.SetSecret(5); }},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(stored(c.prop)) << c.prop << " at its default";
        c.change();
        EXPECT_TRUE(stored(c.prop)) << c.prop << " changed";
    }
    box.SetBuddy(nullptr);
    box.SetSecret(13);
    EXPECT_FALSE(stored("Secret")) << "the stored predicate says no";
}

TEST(PropertiesTest, EnumInfoNames) {
    EXPECT_EQ(BoxAlignInfo.Count(), 4);
    EXPECT_EQ(BoxAlignInfo.Name(2), "baBottom");
    EXPECT_EQ(BoxAlignInfo.Name(4), "");
    EXPECT_EQ(BoxAlignInfo.Name(-1), "");
    EXPECT_EQ(BoxAlignInfo.IndexOf("BATOP"), 1);
    EXPECT_EQ(BoxAlignInfo.IndexOf("alTop"), -1);
    EXPECT_EQ(SetToString(FontStyleInfo, 0b1001), "fsBold,fsStrikeOut");
    EXPECT_EQ(StringToSet(FontStyleInfo, " fsItalic , fsUnderline "), 0b0110u);
}

TEST(PropertiesTest, ValueConversions) {
    EXPECT_DOUBLE_EQ(TPropValue(int64_t{3}).AsFloat(), 3.0);
    EXPECT_EQ(TPropValue(AnsiString("\xC3\xA9")).AsWStr(), u"\u00e9");
    EXPECT_EQ(TPropValue().AsObject(), nullptr);
    EXPECT_THROW(TPropValue(1.5).AsInt(), EPropertyConvertError);
    EXPECT_THROW(TPropValue("x").AsBool(), EPropertyConvertError);
    EXPECT_THROW(TPropValue(int64_t{1}).AsStr(), EPropertyConvertError);
}

} // namespace
