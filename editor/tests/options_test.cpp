// Option objects stored in the settings store and read back; tampered values are refused with a
// warning; global options reach the sources that follow them.
#include "editor/foundation/options.h"
#include "editor/model/memo_source.h"
#include "platform/core/properties.h"
#include "platform/system/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class OptionsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() / ("editor_opts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        ::setenv("FARROWDEX_REGISTRY_FILE", (Dir / "user.reg").c_str(), 1);
        ::setenv("FARROWDEX_SYSTEM_REGISTRY_FILE", (Dir / "system.reg").c_str(), 1);
        SetOptionWarningHandler([this](const AnsiString &m) { Warnings.push_back(m); });
        FreeGlobalOptions();
    }
    void TearDown() override {
        FreeGlobalOptions();
        SetOptionWarningHandler(nullptr);
        std::filesystem::remove_all(Dir);
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
        ::unsetenv("FARROWDEX_SYSTEM_REGISTRY_FILE");
    }
    static AnsiString Key(const AnsiString &sub) { return "\\" + AnsiString(EditorRootKey) + sub; }
    std::filesystem::path Dir;
    std::vector<AnsiString> Warnings;
};

enum TFooMode { fmOne, fmTwo, fmThree };
const TEnumInfo FooModeInfo("TFooMode", {"fmOne", "fmTwo", "fmThree"});

class TFooOptions : public TOptionExt {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TFooOptions> p(Table);
        p.Boolean(
            "Enabled", [](TFooOptions *o) { return o->Enabled; }, [](TFooOptions *o, bool v) { o->Enabled = v; });
        p.Integer(
            "Size", [](TFooOptions *o) { return o->Size; }, [](TFooOptions *o, int v) { o->Size = v; });
        p.Enumeration(
            "Mode", FooModeInfo, [](TFooOptions *o) { return o->Mode; },
            [](TFooOptions *o, TFooMode v) { o->Mode = v; });
        p.String(
            "Title", [](TFooOptions *o) { return o->Title; }, [](TFooOptions *o, AnsiString v) { o->Title = v; });
        p.Float(
            "Ratio", [](TFooOptions *o) { return o->Ratio; }, [](TFooOptions *o, double v) { o->Ratio = v; });
    }
    void Changed() override { ++ChangedCount; }
    bool Enabled = false;
    int Size = 3;
    TFooMode Mode = fmOne;
    AnsiString Title = "x";
    double Ratio = 0.5;
    int ChangedCount = 0;
};
const TMetaClass TFooOptions::StaticClass{"TFooOptions", &TOptionExt::StaticClass, &TFooOptions::Publish};

TEST_F(OptionsStore, SavedValuesReadBackWithTheirStoredTypes) {
    auto &g = TOptionExt::GetGlobalOptions<TFooOptions>();
    g.Enabled = true;
    g.Size = 42;
    g.Mode = fmThree;
    g.Title = "Заголовок 中文 😀";
    g.Ratio = 2.25;
    SaveGlobalOptions();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key("FooOptions"), false));
        EXPECT_EQ(reg.GetDataType("Enabled"), rdInteger);
        EXPECT_EQ(reg.ReadInteger("Enabled"), 1);
        EXPECT_EQ(reg.GetDataType("Ratio"), rdBinary);
        EXPECT_EQ(reg.ReadString("Title"), "Заголовок 中文 😀");
    }
    FreeGlobalOptions();
    auto &again = TOptionExt::GetGlobalOptions<TFooOptions>();
    EXPECT_NE(&again, nullptr);
    EXPECT_TRUE(again.Enabled);
    EXPECT_EQ(again.Size, 42);
    EXPECT_EQ(again.Mode, fmThree);
    EXPECT_EQ(again.Title, "Заголовок 中文 😀");
    EXPECT_DOUBLE_EQ(again.Ratio, 2.25);
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(OptionsStore, TamperedValuesKeepTheCurrentValueAndWarn) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key("FooOptions"), true));
        reg.WriteString("Size", "forty"); // a text where an integer belongs
        reg.WriteInteger("Mode", 77);     // no such enumeration value
        reg.WriteInteger("Title", 5);     // an integer where a text belongs
        reg.WriteInteger("Enabled", 1);   // fine
    }
    auto &g = TOptionExt::GetGlobalOptions<TFooOptions>();
    EXPECT_EQ(g.Size, 3);
    EXPECT_EQ(g.Mode, fmOne);
    EXPECT_EQ(g.Title, "x");
    EXPECT_TRUE(g.Enabled);
    ASSERT_EQ(Warnings.size(), 3u);
    EXPECT_NE(Warnings[0].find("Mode"), AnsiString::npos);
}

TEST_F(OptionsStore, LocalCopiesAndOneChangedPerAssign) {
    auto &g = TOptionExt::GetGlobalOptions<TFooOptions>();
    g.Size = 9;
    auto local = TOptionExt::CreateLocal<TFooOptions>();
    EXPECT_EQ(local->Size, 9);
    EXPECT_FALSE(local->IsGlobal());
    local->Size = 11;
    local->Title = "y";
    int before = g.ChangedCount;
    local->ApplyToGlobal();
    EXPECT_EQ(g.Size, 11);
    EXPECT_EQ(g.ChangedCount, before + 1);
}

TEST_F(OptionsStore, GlobalMemoOptionsReachFollowingSourcesOnly) {
    TMemoSource follower(nullptr), own(nullptr);
    follower.SetUseGlobalOptions(true);
    GetMemoSourceOptions().SetTabStops("5,10");
    EXPECT_EQ(follower.TabStops(), "5,10");
    EXPECT_EQ(own.TabStops(), "9,17");
    GetMemoSourceOptions().SetKeepTrailingBlanks(true);
    EXPECT_TRUE(follower.KeepTrailingBlanks());
    SaveGlobalOptions();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key("CodeEdit\\MemoSource"), false));
    EXPECT_EQ(reg.ReadString("TabStops"), "5,10");
}

TEST_F(OptionsStore, SearchOptionsRoundTrip) {
    auto &s = GetSearchOptions();
    EXPECT_EQ(s.Origin, soEntireScope);
    s.TextToFind = U"поиск";
    s.CaseSensitive = true;
    s.Direction = sdBackward;
    SaveGlobalOptions();
    FreeGlobalOptions();
    auto &again = GetSearchOptions();
    EXPECT_EQ(again.TextToFind, U"поиск");
    EXPECT_TRUE(again.CaseSensitive);
    EXPECT_EQ(again.Direction, sdBackward);
}

TEST(MemoSourceOptions, SetterRules) {
    TMemoSource s(nullptr);
    s.SetSpacesInTab(12);
    EXPECT_EQ(s.SpacesInTab(), 8);
    s.SetOptions(s.Options() + TStringsOptions{soUseTabCharacter, soSmartTab});
    EXPECT_TRUE(s.HasOption(soUseTabCharacter));
    EXPECT_FALSE(s.HasOption(soSmartTab));
    s.SetOptions(s.Options() + TStringsOptions{soSmartTab});
    EXPECT_TRUE(s.HasOption(soSmartTab));
    EXPECT_FALSE(s.HasOption(soUseTabCharacter));

    s.SetOptions(s.Options() + TStringsOptions{soBeyondFileEnd});
    s.SetTextUtf8("a\r\nbb\r\nccc");
    s.SetCaretPos(0, 10);
    s.SetOptions(s.Options() - TStringsOptions{soBeyondFileEnd});
    EXPECT_EQ(s.CaretLine(), 2);
    EXPECT_EQ(s.CaretChar(), 3);
}

} // namespace

#include "editor/foundation/component_streams.h"
#include "editor/model/code_templates.h"

namespace {

class TTemplateOptions : public TOptionExt {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TTemplateOptions> p(Table);
        p.Object("Templates", [](TTemplateOptions *o) { return &o->Templates; });
    }
    TMemoCodeTemplates Templates{nullptr};
};
const TMetaClass TTemplateOptions::StaticClass{"TTemplateOptions", &TOptionExt::StaticClass,
                                               &TTemplateOptions::Publish};

TEST_F(OptionsStore, CollectionsTravelAsOneTextValue) {
    auto &g = TOptionExt::GetGlobalOptions<TTemplateOptions>();
    AddTemplate(g.Templates, "fori", "цикл", "for i := 1 to |\r\nnext i");
    AddTemplate(g.Templates, "w", "while", "while");
    SaveGlobalOptions();
    EXPECT_GT(GetValueSize("TemplateOptions\\Templates"), 0);
    FreeGlobalOptions();
    auto &again = TOptionExt::GetGlobalOptions<TTemplateOptions>();
    ASSERT_EQ(again.Templates.Count(), 2);
    EXPECT_EQ(again.Templates.Template(0)->Description(), "цикл");
    EXPECT_EQ(again.Templates.Template(0)->Code()->Count(), 2);
    EXPECT_EQ(again.Templates.Template(1)->Name(), "w");
}

TEST_F(OptionsStore, RegistryStreamStoresOnlyWhenChanged) {
    {
        TRegistryStream missing("Streams\\Value", fmOpenRead);
        EXPECT_EQ(missing.Size(), 0);
        EXPECT_EQ(missing.InitialSize(), -1);
    }
    EXPECT_EQ(GetValueSize("Streams\\Value"), -1);
    {
        TRegistryStream out("Streams\\Value", fmOpenRead);
        out.WriteBuffer("abc", 3);
    }
    TRegistryStream in("Streams\\Value", fmOpenRead);
    ASSERT_EQ(in.Size(), 3);
    EXPECT_EQ(std::string(static_cast<const char *>(in.Memory()), 3), "abc");
}

TEST_F(OptionsStore, CollectionFileRoundTrip) {
    TMemoCodeTemplates a(nullptr), b(nullptr);
    AddTemplate(a, "x", "first 中", "one\r\ntwo");
    const AnsiString file = (Dir / "templates.txt").string();
    SaveComponentToFile(&a, file);
    LoadComponentFromFile(&b, file);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.Template(0)->Description(), "first 中");
    EXPECT_EQ(b.Template(0)->Code()->Text(), "one\r\ntwo\r\n");
}

} // namespace

namespace {

TEST(MemoSourceStreaming, PublishedPropertiesRoundTripThroughTheTextForm) {
    TMemoSource a(nullptr), b(nullptr);
    a.SetName("Source1");
    a.SetTabStops("4,8");
    a.SetOptions(TStringsOptions{soAutoIndent, soUseTabCharacter});
    a.SetOutFormat(ofUnix);
    TMemoryStream text;
    WriteComponentAsText(&text, &a);
    std::string form(static_cast<const char *>(text.Memory()), static_cast<size_t>(text.Size()));
    EXPECT_NE(form.find("TabStops = '4,8'"), std::string::npos) << form;
    EXPECT_EQ(form.find("BlockIndent"), std::string::npos) << form; // its default is left out
    EXPECT_NE(form.find("ReadOnly = False"), std::string::npos) << form;
    text.SetPosition(0);
    ReadComponentFromText(&text, &b);
    EXPECT_EQ(b.TabStops(), "4,8");
    EXPECT_EQ(b.Options(), (TStringsOptions{soAutoIndent, soUseTabCharacter}));
    EXPECT_EQ(b.OutFormat(), ofUnix);
}

TEST(MemoSourceStreaming, TheBinaryStreamCarriesComponentsAndCollections) {
    TMemoSource a(nullptr), b(nullptr);
    a.SetTabStops("2,6");
    a.SetOutFormat(ofMac);
    TMemoryStream bin;
    WriteComponentToStream(&bin, &a);
    ASSERT_GT(bin.Size(), 4);
    EXPECT_EQ(std::string(static_cast<const char *>(bin.Memory()), 4), "EBF1");
    bin.SetPosition(0);
    ReadComponentFromStream(&bin, &b);
    EXPECT_EQ(b.TabStops(), "2,6");
    EXPECT_EQ(b.OutFormat(), ofMac);
    // A collection travels through the holder and is refilled from the stream's items.
    TMemoCodeTemplates t1(nullptr), t2(nullptr);
    AddTemplate(t1, "for", "loop", "for (;;)\r\n  body");
    AddTemplate(t2, "old", "replaced", "x");
    TMemoryStream items;
    WriteComponentToStream(&items, &t1);
    items.SetPosition(0);
    ReadComponentFromStream(&items, &t2);
    ASSERT_EQ(t2.Count(), 1);
    EXPECT_EQ(t2.Template(0)->Description(), "loop");
    EXPECT_EQ(t2.Template(0)->Code()->Text(), "for (;;)\r\n  body\r\n");
    // The text form is no binary stream.
    TMemoryStream text;
    WriteComponentAsText(&text, &a);
    text.SetPosition(0);
    EXPECT_THROW(ReadComponentFromStream(&text, &b), EReadError);
}

} // namespace

namespace {

TEST_F(OptionsStore, VariantAndBinaryPrimitives) {
    WriteRegistryVariant("Misc\\Count", TPropValue(5));
    WriteRegistryVariant("Misc\\Name", TPropValue(AnsiString("имя")));
    EXPECT_EQ(ReadRegistryVariant("Misc\\Count", TPropValue(0)).AsInt(), 5);
    EXPECT_EQ(ReadRegistryVariant("Misc\\Name", TPropValue(AnsiString())).AsStr(), "имя");
    EXPECT_EQ(ReadRegistryVariant("Misc\\Missing", TPropValue(7)).AsInt(), 7);
    EXPECT_THROW(ReadRegistryVariant("Misc\\Name", TPropValue(0)), Exception); // a text where an integer belongs
    EXPECT_THROW(WriteRegistryVariant("Misc\\X", TPropValue()), Exception);
    std::string big(20000, 'q');
    WriteLongRegistryValue("Misc\\Big", big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(GetValueSize("Misc\\Big"), 20000);
    std::string back(20000, '\0');
    EXPECT_EQ(ReadLongRegistryValue("Misc\\Big", back.data(), 20000), 20000);
    EXPECT_EQ(back, big);
    EXPECT_EQ(ReadBinaryValue("Misc\\Big", back.data(), 100), 0); // does not fit: nothing read
}

} // namespace
