// Text beyond Latin-1 is edited and copied without loss; the clipboard commands.
#include "editor/tests/model_helpers.h"
#include "platform/display/headless_display.h"
#include "platform/ui/stdctrls/std_common.h"

#include <gtest/gtest.h>

namespace {

const char *const Mixed = "Привет 世界 😀 ok";

TEST(Unicode, RoundTripAndOneCaretStepPerCodePoint) {
    TMemoSource s(nullptr);
    s.SetTextUtf8(std::string(Mixed) + "\r\n第二行 🎉");
    EXPECT_EQ(s.Lines()->Text(), std::string(Mixed) + "\r\n第二行 🎉");
    EXPECT_EQ(s.DisplayLength(0), 14); // code points, not bytes or UTF-16 units
    s.SetCaretPos(11, 0);              // just after the emoji
    s.CharLeft();
    s.DeleteChars(1); // removes the whole emoji
    EXPECT_EQ(RawLines(s)[0], "Привет 世界  ok");
    s.InsertText(U"🚀");
    EXPECT_EQ(RawLines(s)[0], "Привет 世界 🚀 ok");
    EXPECT_EQ(EdToUtf8(EdUpperCase(U"привет ÿ")), "ПРИВЕТ Ÿ");
}

TEST(Unicode, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToEd("a\xff"
                       "b"),
              U"a\uFFFDb");
    EXPECT_EQ(Utf8ToEd("\xe4\xb8"), U"\uFFFD\uFFFD");
    EXPECT_EQ(EdToUtf8(Utf8ToEd("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

class Clipboard : public ::testing::Test {
  protected:
    THeadlessDisplay Display;
};

TEST_F(Clipboard, CopyCutPasteKeepEveryCharacter) {
    TMemoSource s(nullptr);
    Load(s, {Mixed, "中文行"});
    s.SetSelection(stStreamSel, 7, 0, 2, 1);
    s.CopyToClipboard();
    EXPECT_EQ(ClipboardText(), "世界 😀 ok\r\n中文");
    s.CutToClipboard();
    EXPECT_EQ(RawLines(s), L({"Привет 行"}));
    s.SetCaretPos(0, 0);
    s.PasteFromClipboard();
    EXPECT_EQ(RawLines(s), L({"世界 😀 ok", "中文Привет 行"}));
    EXPECT_EQ(s.CaretLine(), 1);
    EXPECT_EQ(s.CaretChar(), 2);
}

TEST_F(Clipboard, ForceCutCopyEmptiesWithoutSelection) {
    TMemoSource s(nullptr);
    Load(s, {"abc"});
    SetClipboardText("keep");
    s.CutToClipboard();
    EXPECT_EQ(ClipboardText(), "");
}

TEST_F(Clipboard, BlockCopyPastesAsBlockUntilAnotherProgramCopies) {
    TMemoSource s(nullptr);
    Load(s, {"abcd", "efgh", "ijkl"});
    s.SetSelection(stBlockSel, 1, 0, 2, 1);
    s.CopyToClipboard();
    s.SetCaretPos(0, 2);
    s.PasteFromClipboard();
    EXPECT_EQ(RawLines(s), L({"abcd", "efgh", "bcijkl", "fg"}));
    SetClipboardText("x\r\ny");
    s.SetCaretPos(0, 0);
    s.PasteFromClipboard();
    EXPECT_EQ(RawLines(s)[0], "x");
    EXPECT_EQ(RawLines(s)[1], "yabcd");
}

} // namespace

namespace {

TEST_F(Clipboard, ClipboardLinesKeepAFinalEmptyLine) {
    SetClipboardText("a\r\nb\n");
    EXPECT_EQ(ClipboardToLines(), (std::vector<EdString>{U"a", U"b", U""}));
    EXPECT_TRUE(CanPasteText());
    SetClipboardText("");
    EXPECT_TRUE(ClipboardToLines().empty());
    EXPECT_FALSE(CanPasteText());
}

TEST(MemoSource, LoadedResetsModifiedCaretAndUndo) {
    TMemoSource s(nullptr);
    Load(s, {"abc"}, 2, 0);
    s.InsertText(U"x");
    ASSERT_TRUE(s.Modified());
    s.Loaded();
    EXPECT_FALSE(s.Modified());
    EXPECT_FALSE(s.CanUndo());
    EXPECT_EQ(s.CaretPoint(), (TMemoPoint{0, 0}));
    StateRecorder view(s);
    s.ChangeObjectName("Memo1");
    EXPECT_TRUE(view.Last.Contains(msObjNameChanged));
}

} // namespace
