// Text files open and save without an edit byte for byte: NULs, the UTF-8 byte-order mark, each
// line's own break and bytes that are not UTF-8 all come back.
#include "editor/tests/model_helpers.h"

#include "platform/core/streams.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string Saved(TCustomMemoSource &S) {
    TMemoryStream Out;
    S.Lines()->SaveToStream(&Out);
    return std::string(static_cast<const char *>(Out.Memory()), static_cast<size_t>(Out.Size()));
}

void LoadBytes(TCustomMemoSource &S, const std::string &Bytes) {
    TStringStream In(Bytes);
    S.LoadFromStream(&In);
}

std::string ManyLines() {
    std::string S;
    for (int I = 0; I < 100000; ++I)
        S += "line " + std::to_string(I) + (I % 7 == 0 ? "\r\n" : "\n");
    return S;
}

std::string LongLine() {
    std::string S;
    while (S.size() < (1u << 20))
        S += "word Жук 😀 ";
    return S + "end\r\n";
}

struct FileCase {
    const char *Name;
    std::string Bytes;
};

} // namespace

TEST(TextFiles, OpenAndSaveGiveTheSameBytes) {
    const FileCase Cases[] = {
        {"empty", ""},
        {"windows lines", "plain\r\nlines\r\n"},
        {"no final break", "a\nb"},
        {"NUL first", std::string("\0starts with NUL\n", 17)},
        {"NUL inside and last", std::string("a\0b\r\nc\0", 7)},
        {"NUL at a line end", std::string("ab\0\nx", 5)},
        {"byte-order mark", "\xEF\xBB\xBF" "bom\r\n"},
        {"byte-order mark only", "\xEF\xBB\xBF"},
        {"CR only", "a\rb\rc\r"},
        {"mixed breaks", "a\r\nb\nc\rd\n\r"},
        {"blank lines", "\n\n\r\n"},
        {"invalid UTF-8", "caf\xE9\n\xFF\xFE x \xC3\n\xED\xA0\x80 surrogate\n\xF4\x90\x80\x80 past U+10FFFF\n\xC0\xAF"},
        {"valid multi-byte", "Жук 😀 ü\n"},
        {"1 MB line", LongLine()},
        {"100,000 lines", ManyLines()},
    };
    for (const TOutFormatType Format : {ofWindows, ofUnix, ofMac})
        for (const auto &C : Cases) {
            TMemoSource S(nullptr);
            S.SetOutFormat(Format);
            LoadBytes(S, C.Bytes);
            const std::string Out = Saved(S);
            EXPECT_TRUE(Out == C.Bytes) << C.Name << " (format " << Format << "): " << Out.size() << " bytes back for "
                                        << C.Bytes.size();
        }
}

TEST(TextFiles, TabsAndTrailingBlanksOfAFileStayWhateverTheOptions) {
    const std::string Bytes = "\tindented  \r\nx\t\n";
    TMemoSource Keep(nullptr);
    Keep.SetOptions(Keep.Options() << soUseTabCharacter);
    Keep.SetKeepTrailingBlanks(true);
    LoadBytes(Keep, Bytes);
    EXPECT_EQ(Saved(Keep), Bytes);
    // With the default options the file's own tabs and blanks are data as well: shown at the tab
    // stops, moved over by display column, and still there after the caret has passed them.
    TMemoSource S(nullptr);
    LoadBytes(S, Bytes);
    EXPECT_EQ(Saved(S), Bytes);
    EXPECT_EQ(RawLines(S), L({"\tindented  ", "x\t"}));
    // The default stops are "9,17": a tab at column 0 reaches column 9.
    EXPECT_EQ(S.Lines()->Strings(0), "         indented  ");
    EXPECT_EQ(S.DisplayLength(1), 9);
    S.SetCaretPos(9, 0);
    S.MoveCaret(1, 0);
    S.MoveCaret(-1, 0);
    EXPECT_EQ(Saved(S), Bytes);
    EXPECT_FALSE(S.Modified());
    // An edit after the tab lands after it in the stored line.
    S.SetCaretPos(9, 0);
    S.InsertText(U"+");
    EXPECT_EQ(RawLines(S)[0], "\t+indented  ");
}

TEST(TextFiles, TypingStillFollowsTheTabAndBlankOptions) {
    // Tab typed: spaces by default, a tab character with soUseTabCharacter; blanks typed at a line's
    // end go when the caret leaves the line unless KeepTrailingBlanks, while loaded ones stay.
    struct Case {
        bool UseTab;
        std::vector<std::string> Lines;
    };
    const Case Cases[] = {{false, L({"a        b", "keep  "})}, {true, L({"a\tb", "keep  "})}};
    for (const Case &C : Cases) {
        TMemoSource S(nullptr);
        if (C.UseTab)
            S.SetOptions(S.Options() << soUseTabCharacter);
        LoadBytes(S, "a\nkeep  \n");
        S.SetCaretPos(1, 0);
        S.TabKey();
        S.InsertText(U"b  ");
        S.MoveCaret(1, 0);
        EXPECT_EQ(RawLines(S), C.Lines) << (C.UseTab ? "with tab characters" : "default");
    }
}

TEST(TextFiles, LoadReportsWhatItKept) {
    TMemoSource S(nullptr);
    LoadBytes(S, std::string("\xEF\xBB\xBF" "ok\r\nb\xFFy\n\0", 12));
    const TTextFileInfo &I = S.LastLoadInfo();
    EXPECT_TRUE(I.Bom);
    EXPECT_EQ(I.InvalidBytes, 1);
    EXPECT_EQ(I.FirstInvalid, 8);
    EXPECT_EQ(I.Nuls, 1);
    EXPECT_TRUE(I.MixedBreaks);
    // The line holds the byte as one character; the Lines view shows it as U+FFFD.
    EXPECT_EQ(S.Strings().GetRawLine(1).size(), 3u);
    EXPECT_EQ(S.Lines()->Strings(1), "b\xEF\xBF\xBDy");
}

struct TextFileOnDisk : testsupport::ScratchDir {};

TEST_F(TextFileOnDisk, BadBytesWarnAndSaveUnchanged) {
    TMemoSource S(nullptr);
    const std::string Path = Dir + "bad.txt";
    std::ofstream(Path, std::ios::binary) << "one\n\x80two\n";
    std::string Warning;
    S.OnLoadWarning = [&Warning](TObject *, const AnsiString &M) { Warning = M; };
    S.LoadFromFile(Path);
    EXPECT_NE(Warning.find("1 byte(s) are not UTF-8 (the first at offset 4)"), std::string::npos) << Warning;
    EXPECT_FALSE(S.Utf8Bom());
    S.SaveToFile(Path);
    std::ifstream In(Path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "one\n\x80two\n");
    // The Lines view loads and saves files the same way.
    Warning.clear();
    S.Lines()->LoadFromFile(Path);
    EXPECT_FALSE(Warning.empty());
    S.Lines()->SaveToFile(Dir + "again.txt");
    std::ifstream Again(Dir + "again.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Again), {}), "one\n\x80two\n");
}

TEST(TextFiles, EditedLinesKeepTheirBreaksAndNewOnesTakeTheFiles) {
    TMemoSource S(nullptr);
    LoadBytes(S, "a\nb\r\nc");
    S.SetCaretPos(1, 0);
    S.BreakLine(); // a | "" : the new line ends as "a" did, "a" takes the file's first break
    S.SetCaretPos(1, 3);
    S.BreakLine(); // after the last line, which had no break
    S.SetCaretPos(0, 4);
    S.InsertText(U"d");
    EXPECT_EQ(Saved(S), "a\n\nb\r\nc\nd");
    // Joining gives the line the break of the line joined to it.
    S.SetCaretPos(1, 3);
    S.JoinWithNextLine();
    EXPECT_EQ(Saved(S), "a\n\nb\r\ncd");
    // Choosing a format converts the whole text.
    S.SetOutFormat(ofUnix);
    EXPECT_EQ(Saved(S), "a\n\nb\ncd\n");
    // Text the program sets follows the format and has no byte-order mark.
    LoadBytes(S, "\xEF\xBB\xBFx\r\n");
    S.SetTextUtf8("y\r\nz");
    EXPECT_EQ(Saved(S), "y\nz\n");
}
