// Key bindings and dispatch, and the disk file system.
#include "editor/foundation/file_system.h"
#include "editor/foundation/key_bindings.h"
#include "platform/core/streams.h"
#include "platform/core/text_form.h"
#include "platform/display/headless_display.h"
#include "platform/ui/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class TTestKeyControl : public TEdCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TTestKeyControl(TComponent *Owner) : TEdCustomControl(Owner) { InitKeyMapping(); }
    void Press(unsigned short Key, TShiftState Shift) {
        unsigned short k = Key;
        KeyDown(k, Shift);
        LastConsumed = k == 0;
    }
    bool Type(char32_t C) {
        char32_t k = C;
        KeyPress(k);
        return k == 0;
    }
    std::vector<std::string> Log;
    bool LastConsumed = false;

  protected:
    void DefaultKeyMapping() override {
        KeyList().AddKey('A', 0, [this] { Log.push_back("default A"); });
    }
    bool HandleTypedChar(char32_t) override {
        Log.push_back("typed");
        return true;
    }
};
const TMetaClass TTestKeyControl::StaticClass{"TTestKeyControl", &TEdCustomControl::StaticClass};

class TDerivedKeyControl : public TTestKeyControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TTestKeyControl::TTestKeyControl;
};
const TMetaClass TDerivedKeyControl::StaticClass{"TDerivedKeyControl", &TTestKeyControl::StaticClass};

void BriefMap(TEdCustomControl *c) {
    auto *t = static_cast<TTestKeyControl *>(c);
    t->KeyList().AddBinding('K', kmCtrl, nullptr, 0, 1); // Ctrl+K prefix
    t->KeyList().AddBinding(
        'B', 0, [t] { t->Log.push_back("block begin"); }, 1, 0);
    t->KeyList().AddKey('X', kmCtrl, [t] { t->Log.push_back("first"); });
    t->KeyList().AddKey('X', kmCtrl, [t] { t->Log.push_back("second"); });
    t->KeyList().AddKeyAnyState('Z', 0, [t] { t->Log.push_back("any"); });
}

struct KeyMaps : ::testing::Test {
    static void SetUpTestSuite() { RegisterKeyMap(&TTestKeyControl::StaticClass, "Brief", &BriefMap); }
    THeadlessDisplay Display;
};

TEST_F(KeyMaps, DefaultMapAndNamedMapsPerClass) {
    TDerivedKeyControl c(nullptr);
    EXPECT_EQ(c.KeyMapping(), "Default");
    c.Press('A', {});
    EXPECT_EQ(c.Log, std::vector<std::string>{"default A"});
    c.SetKeyMapping("brief"); // names compare ignoring case; found through the base class
    EXPECT_EQ(c.KeyList().Count(), 5);
    c.SetKeyMapping("Unknown");
    EXPECT_EQ(c.KeyList().Count(), 1);
}

TEST_F(KeyMaps, PrefixSequencesAndStates) {
    TTestKeyControl c(nullptr);
    c.SetKeyMapping("Brief");
    c.Press('K', {ssCtrl});
    EXPECT_EQ(c.KeyState(), 1);
    EXPECT_FALSE(c.Type(U'k')); // no typing while a sequence is pending
    c.Press('B', {});
    EXPECT_EQ(c.KeyState(), 0);
    c.Press('K', {ssCtrl});
    c.Press('Q', {}); // unbound: ends the sequence, not consumed
    EXPECT_EQ(c.KeyState(), 0);
    EXPECT_FALSE(c.LastConsumed);
    c.Press('X', {ssCtrl}); // the later binding wins
    c.Press('K', {ssCtrl});
    c.Press('Z', {}); // any state
    EXPECT_TRUE(c.Type(U'ж'));
    EXPECT_EQ(c.Log, (std::vector<std::string>{"block begin", "second", "any", "typed"}));
}

TEST_F(KeyMaps, ReturnsAndTabsLeftToTheDialog) {
    TTestKeyControl c(nullptr);
    c.KeyList().AddKey(13, 0, [&] { c.Log.push_back("enter"); });
    c.KeyList().AddKey(9, 0, [&] { c.Log.push_back("tab"); });
    c.SetWantReturns(false);
    c.Press(13, {});
    EXPECT_FALSE(c.LastConsumed);
    c.Press(13, {ssCtrl}); // looked up as plain Enter
    EXPECT_TRUE(c.LastConsumed);
    c.Press(9, {});
    EXPECT_FALSE(c.LastConsumed);
    c.SetWantTabs(true);
    c.Press(9, {});
    EXPECT_EQ(c.Log, (std::vector<std::string>{"enter", "tab"}));
    EXPECT_EQ(c.Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), DLGC_WANTTAB);
}

TEST_F(KeyMaps, AltComesFromTheAsynchronousKeyState) {
    // Shift and Ctrl follow the messages a window has taken; Alt is read at once.
    Display.KeyDown(0x12);
    EXPECT_TRUE(IsAltDown());
    EXPECT_EQ(GetShiftByte(), kmAlt);
    Display.KeyUp(0x12);
    EXPECT_EQ(GetShiftByte(), 0);
}

class DiskFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() / ("editor_fs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::filesystem::path Dir;
};

TEST_F(DiskFiles, RenameDeleteTempAndStreams) {
    TDiskFileSystem fs(nullptr);
    const AnsiString a = (Dir / "a.txt").string(), b = (Dir / "b.txt").string();
    {
        auto out = fs.OpenStream(a, fmCreate);
        out->WriteBuffer("héllo", 6);
    }
    EXPECT_TRUE(fs.FileExists(a));
    EXPECT_GT(fs.FileAge(a), 0);
    EXPECT_EQ(fs.FileAge(b), -1);
    fs.RenameFileOrRaise(a, b);
    EXPECT_FALSE(fs.FileExists(a));
    try {
        fs.RenameFileOrRaise(a, b);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Can't rename file " + a + " to file " + b);
    }
    fs.DeleteFileOrRaise(a); // missing: nothing to do
    AnsiString tmp = fs.GetTempFileName(b);
    EXPECT_TRUE(fs.FileExists(tmp));
    EXPECT_EQ(tmp.substr(0, Dir.string().size()), Dir.string());
    fs.DeleteFileOrRaise(tmp);
    EXPECT_FALSE(fs.FileExists(tmp));
    EXPECT_EQ(fs.GetBackupFileName(b), (Dir / "b.~tx").string());
    EXPECT_EQ(fs.ChangeFileExt(b, ".md"), (Dir / "b.md").string());
    EXPECT_THROW(fs.GetTempFileName((Dir / "missing" / "x").string()), Exception);
    EXPECT_EQ(FindClass("TDiskFileSystem"), &TDiskFileSystem::StaticClass);
}

} // namespace
