// Settings: value conversions, the registry layout of every value type, bound properties of every
// kind surviving a restart, removal of unchanged values, the scrambled form and damaged stored data.
#include "settings_fixtures.h"

#include "platform/core/streams.h"
#include "platform/system/registry.h"
#include "support/settings_streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

using namespace settings_fixtures;

namespace {

const char *const WindowKey = "\\Software\\Quillvane Software\\Quillvane Farrowdex\\winStupid";

// A free-standing setting, outside any container.
struct Loose {
    TSampleWindow Window{"winLoose"};
    TPSetting *Setting = new TPSetting(&Window);
};

std::string ExceptionText(const std::function<void()> &f) {
    try {
        f();
    } catch (const EPSettingException &e) {
        return e.Message();
    }
    return "(no exception)";
}

std::string ReadBinary(const AnsiString &Key, const AnsiString &Name) {
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(Key))
        return "(no key)";
    int size = registry.GetDataSize(Name);
    if (size < 0)
        return "(no value)";
    std::string data(static_cast<size_t>(size), '\0');
    registry.ReadBinaryData(Name, data.data(), size);
    return data;
}

void WriteBinary(const AnsiString &Key, const AnsiString &Name, const std::string &Data) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, true));
    registry.WriteBinaryData(Name, Data.data(), static_cast<int>(Data.size()));
}

std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

// --- conversions between the value types ---

TEST(SettingConversions, GettersFollowTheTableOfTypes) {
    struct Case {
        const char *Label;
        std::function<void(TPSetting *)> Set;
        std::function<std::string(TPSetting *)> Get;
        std::string Expected;
    };
    auto str = [](TPSetting *s) { return s->AsString(); };
    auto integer = [](TPSetting *s) { return std::to_string(s->AsInteger()); };
    auto boolean = [](TPSetting *s) { return std::string(s->AsBoolean() ? "true" : "false"); };
    auto flt = [](TPSetting *s) { return std::to_string(s->AsFloat()); };
    const Case cases[] = {
        {"text 3.9 as integer truncates", [](TPSetting *s) { s->SetAsString("3.9"); }, integer, "3"},
        {"text -3.9 as integer truncates toward zero", [](TPSetting *s) { s->SetAsString("-3.9"); }, integer, "-3"},
        {"text abc as integer is 0", [](TPSetting *s) { s->SetAsString("abc"); }, integer, "0"},
        {"huge text as integer saturates", [](TPSetting *s) { s->SetAsString("1e300"); }, integer, "2147483647"},
        {"text true is not True", [](TPSetting *s) { s->SetAsString("true"); }, boolean, "false"},
        {"text True", [](TPSetting *s) { s->SetAsString("True"); }, boolean, "true"},
        {"text 2.5 as float", [](TPSetting *s) { s->SetAsString("2.5"); }, flt, "2.500000"},
        {"integer as text", [](TPSetting *s) { s->SetAsInteger(-42); }, str, "-42"},
        {"integer as boolean", [](TPSetting *s) { s->SetAsInteger(7); }, boolean, "true"},
        {"float as integer", [](TPSetting *s) { s->SetAsFloat(2.7); }, integer, "2"},
        {"float as text", [](TPSetting *s) { s->SetAsFloat(1.5); }, str, "1.5"},
        {"boolean as text", [](TPSetting *s) { s->SetAsBoolean(true); }, str, "True"},
        {"boolean as integer", [](TPSetting *s) { s->SetAsBoolean(true); }, integer, "1"},
        {"date-time as float", [](TPSetting *s) { s->SetAsDateTime(45000.25); }, flt, "45000.250000"},
        {"variant integer as text", [](TPSetting *s) { s->SetAsVariant(TPVariant(int64_t{12})); }, str, "12"},
        {"variant text as integer", [](TPSetting *s) { s->SetAsVariant(TPVariant("8.2")); }, integer, "8"},
        {"nothing as text", [](TPSetting *) {}, str, ""},
        {"nothing as integer", [](TPSetting *) {}, integer, "0"},
    };
    for (const Case &c : cases) {
        Loose loose;
        c.Set(loose.Setting);
        EXPECT_EQ(c.Get(loose.Setting), c.Expected) << c.Label;
    }
}

TEST(SettingConversions, StringListsKeepTheirLinesAndRefuseNumbers) {
    Loose loose;
    TStringList lines;
    lines.Add("one");
    lines.Add("two words");
    loose.Setting->SetAsStrings(&lines);
    EXPECT_EQ(loose.Setting->ValueType(), pstStrings);
    TStringList back;
    back.Add("old");
    loose.Setting->AsStrings(&back);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Strings(1), "two words");
    EXPECT_EQ(ExceptionText([&] { loose.Setting->AsInteger(); }),
              "TPSetting.AsInteger cannot convert from TStrings type");
    EXPECT_EQ(ExceptionText([&] { loose.Setting->AsBoolean(); }),
              "TPSetting.AsBoolean cannot convert from TStrings type");
    EXPECT_EQ(ExceptionText([&] { loose.Setting->AsFloat(); }), "TPSetting.AsFloat cannot convert from TStrings type");

    // A single value goes into a list as one more line.
    loose.Setting->SetAsInteger(5);
    loose.Setting->AsStrings(&back);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Strings(2), "5");
}

TEST(SettingConversions, RefusedConversionsRaiseTheirTexts) {
    Loose loose;
    loose.Setting->SetAsDateTime(1.0);
    EXPECT_EQ(ExceptionText([&] { loose.Setting->AsInteger(); }),
              "TPSetting.AsInteger cannot convert from TDateTime type");
    EXPECT_EQ(ExceptionText([&] { loose.Setting->AsBoolean(); }),
              "TPSetting.AsBoolean cannot convert from TDateTime type");
    TStringList array;
    EXPECT_EQ(ExceptionText([&] { loose.Setting->SetAsVariant(TPVariant(static_cast<TObject *>(&array))); }),
              "TPSetting.AsVariant cannot accept variant arrays");
}

TEST(SettingConversions, HiddenPropertiesAndCollectionsRefuseGetAsAndSetAs) {
    TSampleWindow window;
    TSampleSettings settings(&window);
    TPSetting *hidden = settings.AddSetting("", "SxListBox1.Items.Strings");
    TPSetting *collection = settings.AddSetting("", "Control1.Columns");
    for (TPSetting *s : {hidden, collection}) {
        EXPECT_EQ(ExceptionText([&] { s->AsString(); }),
                  "Cannot use GetAs functions with collections or hidden properties");
        EXPECT_EQ(ExceptionText([&] { s->SetAsString("x"); }),
                  "Cannot use SetAs functions with collections or hidden properties");
    }
    EXPECT_EQ(hidden->ValueType(), pstHiddenProps);
    EXPECT_EQ(collection->ValueType(), pstCollection);
}

// --- names and locations ---

TEST(SettingNames, UniqueNameAndValueLocation) {
    struct Case {
        const char *Name;
        const char *Bound;
        const char *Unique;
        const char *Key;
        const char *Value;
    };
    const Case cases[] = {
        {"", "Edit1.Text", "Edit1_Text", "K\\Edit1", "Text"},
        {"Size", "", "Size", "K", "Size"},
        {"", "SxListBox1.Items.Strings", "SxListBox1_Items_Strings", "K\\SxListBox1\\Items", "Strings"},
        {"", "CheckBox1.Checked", "CheckBox1_Checked", "K\\CheckBox1", "Checked"},
        {"Width", "Control1.Width", "Control1_WidthWidth", "K", "Width"},
    };
    for (const Case &c : cases) {
        Loose loose;
        loose.Setting->SetName(c.Name);
        loose.Setting->SetBoundProperty(c.Bound);
        EXPECT_EQ(loose.Setting->UniqueName(), c.Unique) << c.Bound;
        auto location = loose.Setting->ValueLocation("K");
        EXPECT_EQ(location.KeyPath, c.Key) << c.Bound;
        EXPECT_EQ(location.ValueName, c.Value) << c.Bound;
    }
}

// --- the stored form of every value type ---

class SettingStore : public ::testing::Test {
  protected:
    ScopedRegistryFile Store;
};

TEST_F(SettingStore, EveryValueTypeIsStoredInItsLayoutAndReadBack) {
    struct Case {
        const char *Name;
        std::function<void(TPSetting *)> Set;
        TRegDataType StoredAs;
        int StoredSize; // bytes in the store
    };
    TStringList lines;
    lines.Add("a b");
    lines.Add("c");
    const Case cases[] = {
        {"Text", [](TPSetting *s) { s->SetAsString("h\xC3\xA9llo"); }, rdString, 6},
        {"Count", [](TPSetting *s) { s->SetAsInteger(-123456); }, rdInteger, 4},
        {"Ratio", [](TPSetting *s) { s->SetAsFloat(-0.1); }, rdBinary, 4 + 10},
        {"Flag", [](TPSetting *s) { s->SetAsBoolean(true); }, rdBinary, 4 + 1},
        {"Stamp", [](TPSetting *s) { s->SetAsDateTime(45123.5); }, rdBinary, 4 + 10},
        {"Any", [](TPSetting *s) { s->SetAsVariant(TPVariant(2.25)); }, rdBinary, 4 + 4 + 4},
        {"Lines", [&](TPSetting *s) { s->SetAsStrings(&lines); }, rdBinary, 4 + 4 + 7},
    };
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        for (const Case &c : cases)
            c.Set(settings.AddSetting(c.Name, ""));
        settings.SaveToRegistry();
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(WindowKey));
    for (const Case &c : cases) {
        EXPECT_EQ(registry.GetDataType(c.Name), c.StoredAs) << c.Name;
        EXPECT_EQ(registry.GetDataSize(c.Name), c.StoredSize + (c.StoredAs == rdString ? 1 : 0)) << c.Name;
    }
    registry.CloseKey();
    EXPECT_EQ(ReadBinary(WindowKey, "Flag"), Le32(pstBoolean) + std::string(1, '\1'));

    // A restart: new objects reading the same store.
    TSampleWindow window;
    TSampleSettings settings(&window);
    for (const Case &c : cases)
        settings.AddSetting(c.Name, "");
    settings.RestoreFromRegistry();
    EXPECT_EQ(settings.FindSetting("Text")->AsString(), "h\xC3\xA9llo");
    EXPECT_EQ(settings.FindSetting("Count")->AsInteger(), -123456);
    EXPECT_EQ(settings.FindSetting("Ratio")->AsFloat(), -0.1);
    EXPECT_EQ(settings.FindSetting("Ratio")->ValueType(), pstFloat);
    EXPECT_TRUE(settings.FindSetting("Flag")->AsBoolean());
    EXPECT_EQ(settings.FindSetting("Stamp")->ValueType(), pstDateTime);
    EXPECT_EQ(settings.FindSetting("Stamp")->AsDateTime(), 45123.5);
    EXPECT_EQ(settings.FindSetting("Any")->ValueType(), pstVariant);
    EXPECT_EQ(settings.FindSetting("Any")->AsFloat(), 2.25);
    TStringList back;
    settings.FindSetting("Lines")->AsStrings(&back);
    EXPECT_TRUE(back.Equals(&lines));
}

TEST_F(SettingStore, EncryptedValuesHaveTheScrambledLengthsAndReadBack) {
    struct Case {
        const char *Name;
        std::function<void(TPSetting *)> Set;
        int StoredSize;
    };
    const Case cases[] = {
        {"Text", [](TPSetting *s) { s->SetAsString("abcd"); }, 4 + 18},
        {"Count", [](TPSetting *s) { s->SetAsInteger(77); }, 18},
        {"Ratio", [](TPSetting *s) { s->SetAsFloat(3.5); }, 24},
        {"Stamp", [](TPSetting *s) { s->SetAsDateTime(3.5); }, 24},
        {"Flag", [](TPSetting *s) { s->SetAsBoolean(true); }, 15},
    };
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        for (const Case &c : cases)
            c.Set(settings.AddSetting(c.Name, "", true));
        settings.SaveToRegistry();
    }
    for (const Case &c : cases) {
        std::string stored = ReadBinary(WindowKey, c.Name);
        EXPECT_EQ(static_cast<int>(stored.size()), c.StoredSize) << c.Name;
        EXPECT_EQ(stored.find("abcd"), std::string::npos) << "plain text in the store";
    }
    TSampleWindow window;
    TSampleSettings settings(&window);
    for (const Case &c : cases)
        settings.AddSetting(c.Name, "", true);
    settings.RestoreFromRegistry();
    EXPECT_EQ(settings.FindSetting("Text")->AsString(), "abcd");
    EXPECT_EQ(settings.FindSetting("Count")->AsInteger(), 77);
    EXPECT_EQ(settings.FindSetting("Ratio")->AsFloat(), 3.5);
    EXPECT_EQ(settings.FindSetting("Stamp")->ValueType(), pstDateTime);
    EXPECT_TRUE(settings.FindSetting("Flag")->AsBoolean());

    // Read as another setting (another key) the block does not unscramble and changes nothing.
    WriteBinary(WindowKey, "Other", ReadBinary(WindowKey, "Count"));
    TSampleWindow window2;
    TSampleSettings settings2(&window2);
    TPSetting *reader = settings2.AddSetting("Other", "", true);
    reader->SetAsInteger(5);
    settings2.RestoreFromRegistry();
    EXPECT_EQ(reader->AsInteger(), 5);
}

TEST(SettingScramble, MarkKeyAndRandomStart) {
    std::string plain = std::string("\x05\x00\x00\x00TPSOK", 9) + Le32(pstInteger) + Le32(9);
    std::string first = ScrambleSettingValue(plain, "Key1");
    ASSERT_EQ(first.size(), plain.size() + 1);
    std::string back;
    ASSERT_TRUE(UnscrambleSettingValue(first, "Key1", back));
    EXPECT_EQ(back, plain);
    EXPECT_FALSE(UnscrambleSettingValue(first, "Key2", back));
    EXPECT_FALSE(UnscrambleSettingValue("", "Key1", back));
    std::string flipped = first;
    flipped[3] = static_cast<char>(flipped[3] ^ 0x40);
    EXPECT_FALSE(UnscrambleSettingValue(flipped, "Key1", back));
    // The random first byte changes the whole block.
    bool differs = false;
    for (int i = 0; i < 16 && !differs; ++i)
        differs = ScrambleSettingValue(plain, "Key1") != first;
    EXPECT_TRUE(differs);
}

TEST(SettingExtended, DoublesSurviveTheTenByteLayout) {
    // 1.0: mantissa with only the explicit integer bit, exponent 0x3FFF.
    unsigned char bytes[10];
    support::settings::DoubleToExtended(1.0, bytes);
    const unsigned char one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 10), std::string(reinterpret_cast<const char *>(one), 10));
    support::settings::DoubleToExtended(-2.0, bytes);
    EXPECT_EQ(bytes[9], 0xC0);
    EXPECT_EQ(bytes[8], 0x00);

    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             0.1,
                             45123.999988,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        support::settings::DoubleToExtended(v, bytes);
        double back = support::settings::ExtendedToDouble(bytes);
        EXPECT_EQ(back, v) << v;
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    support::settings::DoubleToExtended(std::nan(""), bytes);
    EXPECT_TRUE(std::isnan(support::settings::ExtendedToDouble(bytes)));
}

// --- bound properties ---

TEST_F(SettingStore, CheckBoxStateSurvivesARestartUnderTheWindowKey) {
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        settings.AddSetting("", "CheckBox1.Checked");
        settings.Remember();
        window.CheckBox1->SetChecked(true);
        settings.SaveToRegistry();
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string(WindowKey) + "\\CheckBox1"));
    EXPECT_EQ(registry.GetDataType("Checked"), rdString);
    EXPECT_EQ(registry.ReadString("Checked"), "True");
    registry.CloseKey();

    TSampleWindow window;
    TSampleSettings settings(&window);
    settings.AddSetting("", "CheckBox1.Checked");
    ASSERT_FALSE(window.CheckBox1->Checked());
    settings.RestoreFromRegistry();
    EXPECT_TRUE(window.CheckBox1->Checked());
}

TEST_F(SettingStore, ListItemsAreAHiddenPropertyAndReplaceTheWholeList) {
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        settings.AddSetting("", "SxListBox1.Items.Strings");
        for (const std::string &line : {std::string(".html"), std::string(".htm"), std::string(300, 'x')})
            window.SxListBox1->Items()->Add(line);
        settings.SaveToRegistry();
    }
    std::string stored = ReadBinary(std::string(WindowKey) + "\\SxListBox1\\Items", "Strings");
    ASSERT_GE(stored.size(), 5u);
    EXPECT_EQ(stored.substr(0, 4), Le32(pstHiddenProps));
    EXPECT_EQ(stored[4], support::settings::vaList);
    EXPECT_EQ(stored.back(), support::settings::vaNull);

    TSampleWindow window;
    TSampleSettings settings(&window);
    settings.AddSetting("", "SxListBox1.Items.Strings");
    window.SxListBox1->Items()->Add(".php");
    window.SxListBox1->Items()->Add(".asp");
    window.SxListBox1->Items()->Add(".cgi");
    window.SxListBox1->Items()->Add(".jsp");
    settings.RestoreFromRegistry();
    ASSERT_EQ(window.SxListBox1->Items()->Count(), 3);
    EXPECT_EQ(window.SxListBox1->Items()->Strings(0), ".html");
    EXPECT_EQ(window.SxListBox1->Items()->Strings(2), std::string(300, 'x'));
}

TEST_F(SettingStore, EveryPropertyKindSurvivesARestart) {
    const char *const bound[] = {"Control1.Width",   "Control1.Ratio",   "Control1.Align",
                                 "Control1.Style",   "Control1.Text",    "Control1.Title",
                                 "Control1.Letter",  "Control1.Buddy",   "Control1.Blob",
                                 "Control1.Columns", "SxListBox1.Items", "winStupid.CheckBox1.Checked"};
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        for (const char *b : bound)
            settings.AddSetting("", b);
        TSampleControl *c = window.Control1;
        c->SetWidth(-70000);
        c->SetRatio(0.3);
        c->SetAlign(saClient);
        c->SetStyle({ssBold, ssUnderline});
        c->SetText("it's \"quoted\"");
        c->SetTitle(u"\u00e9t\u00e9 \u2603");
        c->SetLetter('Z');
        c->SetBuddy(window.Other1);
        c->Blob = std::string("\0\x01\xFFraw", 6);
        auto *item = static_cast<TSampleItem *>(c->Columns()->Add());
        item->SetCaption("First");
        item->SetWidth(300);
        item->SetVisible(false);
        item->SetAlign(saTop);
        item->SetStyle({ssItalic});
        item->SetRatio(-1.25);
        item->Lines()->Add("l1");
        static_cast<TSampleItem *>(c->Columns()->Add())->SetCaption(std::string(400, 'c'));
        window.SxListBox1->Items()->Add("comma, inside");
        window.SxListBox1->Items()->Add("");
        window.CheckBox1->SetChecked(true);
        settings.SaveToRegistry();
    }
    TSampleWindow window;
    TSampleSettings settings(&window);
    for (const char *b : bound)
        settings.AddSetting("", b);
    window.Control1->Columns()->Add(); // replaced, not added to
    settings.RestoreFromRegistry();
    TSampleControl *c = window.Control1;
    EXPECT_EQ(c->Width(), -70000);
    EXPECT_EQ(c->Ratio(), 0.3);
    EXPECT_EQ(c->Align(), saClient);
    EXPECT_EQ(c->Style(), (TSampleStyles{ssBold, ssUnderline}));
    EXPECT_EQ(c->Text(), "it's \"quoted\"");
    EXPECT_EQ(c->Title(), u"\u00e9t\u00e9 \u2603");
    EXPECT_EQ(c->Letter(), 'Z');
    EXPECT_EQ(c->Buddy(), window.Other1);
    EXPECT_EQ(c->Blob, std::string("\0\x01\xFFraw", 6));
    ASSERT_EQ(c->Columns()->Count(), 2);
    auto *item = static_cast<TSampleItem *>(c->Columns()->Items(0));
    EXPECT_EQ(item->Caption(), "First");
    EXPECT_EQ(item->Width(), 300);
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(item->Align(), saTop);
    EXPECT_EQ(item->Style(), TSampleStyles{ssItalic});
    EXPECT_EQ(item->Ratio(), -1.25);
    ASSERT_EQ(item->Lines()->Count(), 1);
    EXPECT_EQ(static_cast<TSampleItem *>(c->Columns()->Items(1))->Caption(), std::string(400, 'c'));
    ASSERT_EQ(window.SxListBox1->Items()->Count(), 2);
    EXPECT_EQ(window.SxListBox1->Items()->Strings(0), "comma, inside");
    EXPECT_TRUE(window.CheckBox1->Checked());
}

TEST_F(SettingStore, SettersApplyToTheBoundPropertyOnlyWhenTheValueFits) {
    TSampleWindow window;
    TSampleSettings settings(&window);
    TPSetting *width = settings.AddSetting("", "Control1.Width");
    TPSetting *align = settings.AddSetting("", "Control1.Align");
    TPSetting *style = settings.AddSetting("", "Control1.Style");
    TPSetting *buddy = settings.AddSetting("", "Control1.Buddy");
    width->SetAsString("12.9");
    EXPECT_EQ(window.Control1->Width(), 12);
    width->SetAsString("wide");
    EXPECT_EQ(window.Control1->Width(), 12) << "a text that is no number leaves an integer alone";
    align->SetAsString("saBottom");
    EXPECT_EQ(window.Control1->Align(), saBottom);
    align->SetAsString("saNowhere");
    EXPECT_EQ(window.Control1->Align(), saBottom);
    style->SetAsString("ssItalic,ssBold");
    EXPECT_EQ(window.Control1->Style(), (TSampleStyles{ssBold, ssItalic}));
    style->SetAsString("ssBold,ssNoSuch");
    EXPECT_EQ(window.Control1->Style(), (TSampleStyles{ssBold, ssItalic}));
    buddy->SetAsString("NoSuchComponent");
    EXPECT_EQ(window.Control1->Buddy(), nullptr);
    buddy->SetAsString("Other1");
    EXPECT_EQ(window.Control1->Buddy(), window.Other1);
    // Getters read the control, not a stale copy.
    window.Control1->SetWidth(99);
    EXPECT_EQ(width->AsInteger(), 99);
    EXPECT_EQ(settings.AddSetting("", "Control1.NoSuchProperty")->ValueType(), pstNone);
}

TEST_F(SettingStore, NamedSettingWithoutBindingLandsUnderTheContainerKey) {
    TSampleWindow window;
    TSampleSettings settings(&window);
    settings.AddSetting("Size", "")->SetAsInteger(640);
    settings.SaveToRegistry();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(WindowKey));
    EXPECT_EQ(registry.ReadInteger("Size"), 640);
}

TEST_F(SettingStore, UnchangedValuesAreRemovedWhenNotSavingAll) {
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        settings.AddSetting("", "CheckBox1.Checked");
        settings.AddSetting("", "SxListBox1.Width");
        settings.AddSetting("", "SxListBox1.Items.Strings");
        window.CheckBox1->SetChecked(true);
        window.SxListBox1->Items()->Add("x");
        settings.SaveToRegistry();
    }
    TSampleWindow window;
    TSampleSettings settings(&window);
    settings.AddSetting("", "CheckBox1.Checked");
    settings.SetSaveAll(false);
    settings.RestoreFromRegistry();
    settings.Remember();
    settings.SaveToRegistry(); // the check box did not change
    TRegistry registry;
    EXPECT_FALSE(registry.KeyExists(std::string(WindowKey) + "\\CheckBox1")) << "emptied key deleted";

    // A changed value is written, an unchanged one is removed.
    window.CheckBox1->SetChecked(false);
    settings.SaveToRegistry();
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string(WindowKey) + "\\CheckBox1"));
    EXPECT_EQ(registry.ReadString("Checked"), "False");
    registry.CloseKey();
}

TEST_F(SettingStore, RemovingAValueKeepsAKeyThatHoldsOtherSettingsBelowIt) {
    {
        TSampleWindow window;
        TSampleSettings settings(&window);
        settings.AddSetting("", "SxListBox1.Items.Strings");
        window.SxListBox1->Items()->Add(".html");
        settings.SaveToRegistry();
    }
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(std::string(WindowKey) + "\\SxListBox1", true));
    writer.WriteString("Tag", "0");
    writer.CloseKey();

    // The value of SxListBox1.Tag goes; SxListBox1 itself must stay for Items\Strings below it.
    TSampleWindow window;
    TSampleSettings settings(&window);
    settings.AddSetting("", "SxListBox1.Tag");
    settings.SetSaveAll(false);
    settings.Remember();
    settings.SaveToRegistry();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string(WindowKey) + "\\SxListBox1"));
    EXPECT_FALSE(registry.ValueExists("Tag"));
    EXPECT_TRUE(registry.KeyExists(std::string(WindowKey) + "\\SxListBox1\\Items"));
}

static std::string Extended(double Value) {
    unsigned char bytes[10];
    support::settings::DoubleToExtended(Value, bytes);
    return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

TEST_F(SettingStore, DamagedStoredDataLeavesTheValueAsItWas) {
    const std::string damaged[] = {
        "",                                    // no type code
        Le32(pstFloat) + "short",              // fewer than 10 bytes of float
        Le32(pstBoolean),                      // no boolean byte
        Le32(pstStrings) + Le32(1000) + "abc", // length past the end
        Le32(pstStrings) + Le32(-5) + "abc",   // negative length
        Le32(77) + "xx",                       // unknown type code
        Le32(pstHiddenProps) + "\x01\x06\x09"
                               "abc",                 // hidden data of a setting bound to no list
        Le32(pstCollection) + std::string(1, '\x0E'), // a collection for a setting bound to no collection
        // Former fault: dates outside the calendar were taken and reached the date formatting.
        Le32(pstDateTime) + Extended(std::numeric_limits<double>::infinity()),
        Le32(pstDateTime) + Extended(-std::numeric_limits<double>::infinity()),
        Le32(pstDateTime) + Extended(std::nan("")),
        Le32(pstDateTime) + Extended(1e300),
        Le32(pstDateTime) + Extended(-1e300),
    };
    for (const std::string &data : damaged) {
        WriteBinary(WindowKey, "Value", data);
        TSampleWindow window;
        TSampleSettings settings(&window);
        TPSetting *setting = settings.AddSetting("Value", "");
        setting->SetAsInteger(31);
        settings.RestoreFromRegistry();
        EXPECT_EQ(setting->ValueType(), pstInteger);
        EXPECT_EQ(setting->AsInteger(), 31);
    }
}

TEST_F(SettingStore, DamagedListAndCollectionDataLeaveTheControlAsItWas) {
    const std::string lists[] = {
        Le32(pstHiddenProps) + "\x01\x06\x09"
                               "abc",                              // string shorter than its length
        Le32(pstHiddenProps) + "\x01\x0C" + Le32(1 << 30) + "abc", // long string past the end
        Le32(pstHiddenProps) + "\x01\x06\x01"
                               "a",    // no end marker
        Le32(pstHiddenProps) + "\x02", // not a list
    };
    for (const std::string &data : lists) {
        WriteBinary(std::string(WindowKey) + "\\SxListBox1\\Items", "Strings", data);
        TSampleWindow window;
        TSampleSettings settings(&window);
        settings.AddSetting("", "SxListBox1.Items.Strings");
        window.SxListBox1->Items()->Add("kept");
        settings.RestoreFromRegistry();
        ASSERT_EQ(window.SxListBox1->Items()->Count(), 1);
        EXPECT_EQ(window.SxListBox1->Items()->Strings(0), "kept");
    }
    const std::string collections[] = {
        Le32(pstCollection) + "\x0E\x01\x05Width\x02",                          // value cut off
        Le32(pstCollection) + std::string("\x0E\x01\x05Width\x63\x00\x00", 10), // unknown value marker
        Le32(pstCollection) + "\x0E\x01\x09"
                              "Caption", // name longer than the data
        Le32(pstCollection) + "\x0F",    // not a collection marker
    };
    for (const std::string &data : collections) {
        WriteBinary(std::string(WindowKey) + "\\Control1", "Columns", data);
        TSampleWindow window;
        TSampleSettings settings(&window);
        settings.AddSetting("", "Control1.Columns");
        static_cast<TSampleItem *>(window.Control1->Columns()->Add())->SetCaption("kept");
        settings.RestoreFromRegistry();
        ASSERT_EQ(window.Control1->Columns()->Count(), 1);
        EXPECT_EQ(static_cast<TSampleItem *>(window.Control1->Columns()->Items(0))->Caption(), "kept");
    }
}

TEST_F(SettingStore, CompanyNameDefaultsToTheRegisteredOrganization) {
    const std::string systemFile = std::string(std::getenv("FARROWDEX_SYSTEM_REGISTRY_FILE"));
    EXPECT_EQ(DefaultSettingsCompanyName(), "");
    std::ofstream(systemFile) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                                 "\"RegisteredOrganization\"=\"Acme Works\"\n";
    EXPECT_EQ(DefaultSettingsCompanyName(), "Acme Works");
}

TEST_F(SettingStore, MachineRootOpensReadOnlySoRestoringStillWorks) {
    const std::string systemFile = std::string(std::getenv("FARROWDEX_SYSTEM_REGISTRY_FILE"));
    std::ofstream(systemFile) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Quillvane Software\\Quillvane "
                                 "Farrowdex\\winStupid\\CheckBox1]\n\"Checked\"=\"True\"\n";
    TPRegistry registry(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenSettingsKey("\\Software\\New", true));
    EXPECT_TRUE(registry.OpenSettingsKey("\\Software\\Quillvane Software", false));
    EXPECT_TRUE(registry.OpenSettingsKey("Quillvane Farrowdex", false)) << "relative to the open key";
    EXPECT_EQ(registry.CurrentPath(), "Software\\Quillvane Software\\Quillvane Farrowdex");
    registry.CloseKey();

    TSampleWindow window;
    TSampleSettings settings(&window);
    settings.SetRegistryRootKey(prkLocalMachine);
    settings.AddSetting("", "CheckBox1.Checked");
    settings.RestoreFromRegistry();
    EXPECT_TRUE(window.CheckBox1->Checked());
    window.CheckBox1->SetChecked(false);
    settings.SaveToRegistry(); // refused quietly by the read-only root
    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKeyReadOnly(std::string(WindowKey) + "\\CheckBox1"));
    EXPECT_EQ(machine.ReadString("Checked"), "True");
}
