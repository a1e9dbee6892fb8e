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

TEST(TextFiles, UndoingAJoinGivesTheLineItsOwnBreakBack) {
    const std::string Bytes = "a\r\nb\rc\nd";
    const char *Joined[] = {"ab\rc\nd", "a\r\nbc\nd", "a\r\nb\rcd"};
    for (int L = 0; L < 3; ++L) {
        TMemoSource S(nullptr);
        LoadBytes(S, Bytes);
        S.SetCaretPos(1, L);
        S.JoinWithNextLine();
        EXPECT_EQ(Saved(S), Joined[L]) << "join of line " << L;
        S.Undo();
        EXPECT_EQ(Saved(S), Bytes) << "undo of the join of line " << L;
        S.Redo();
        EXPECT_EQ(Saved(S), Joined[L]) << "redo of the join of line " << L;
    }
    // A line the program made keeps following the document's break through a join and its undo.
    TMemoSource S(nullptr);
    LoadBytes(S, "x\ny\r\n");
    S.SetCaretPos(1, 1);
    S.BreakLine(); // y now ends with the document's break (the file's first, LF)
    EXPECT_EQ(Saved(S), "x\ny\n\r\n");
    S.JoinWithNextLine();
    EXPECT_EQ(Saved(S), "x\ny\r\n");
    S.Undo();
    EXPECT_EQ(Saved(S), "x\ny\n\r\n");
}

TEST(TextFiles, TextSetByTheProgramKeepsWhatFollowsANul) {
    const std::string Text("a\0b\r\nc\0\0", 8);
    const EdString Expected = U"a" + EdString(1, U'\0') + U"b\r\nc" + EdString(2, U'\0');
    TMemoSource S(nullptr);
    S.SetTextUtf8(Text);
    EXPECT_EQ(S.GetText(), Expected) << "SetTextUtf8";
    S.SetText(U"");
    S.SetText(Expected);
    EXPECT_EQ(S.GetText(), Expected) << "SetText";
    S.Lines()->SetText(Text);
    EXPECT_EQ(S.GetText(), Expected) << "the Lines view's SetText";
    EXPECT_EQ(S.Lines()->Text(), Text);
}

// A loaded line stays as its file bytes until it is read. Twin sources load the same bytes; in one
// every line is decoded first, and every answer of the other must match it.
TEST(TextFiles, LinesHeldAsBytesAnswerAsDecodedOnes) {
    const std::string Bytes = "plain\r\nЖук 😀 ü\n\tindented \t \nbad \xFF\xC3 bytes\n\n" + std::string("nul\0x\0", 6) +
                              "\r\xEF\xBB\xBF mid-file mark\n" + std::string(300, 'w') + "\rlast";
    struct Setup {
        const char *Name;
        bool Tabs, Blanks;
    } Setups[] = {{"defaults", false, false}, {"tab characters", true, false}, {"trailing blanks", false, true},
                  {"both kept", true, true}};
    for (const Setup &U : Setups) {
        SCOPED_TRACE(U.Name);
        TMemoSource Held(nullptr), Decoded(nullptr);
        for (TMemoSource *S : {&Held, &Decoded}) {
            if (U.Tabs)
                S->SetOptions(S->Options() << soUseTabCharacter);
            S->SetKeepTrailingBlanks(U.Blanks);
            S->TrackLongestLine(true);
            LoadBytes(*S, Bytes);
        }
        for (int I = 0; I < Decoded.GetLineCount(); ++I)
            Decoded.Strings().GetRawLine(I);
        EXPECT_TRUE(Held.Strings().HoldsFileBytes());
        EXPECT_FALSE(Decoded.Strings().HoldsFileBytes()) << "the file's copy goes once every line is decoded";
        ASSERT_EQ(Held.GetLineCount(), Decoded.GetLineCount());
        EXPECT_EQ(Held.LongestLineLength(), Decoded.LongestLineLength());
        EXPECT_EQ(Held.LongestLineIndex(), Decoded.LongestLineIndex());
        EXPECT_EQ(Held.GetText(), Decoded.GetText());
        EXPECT_EQ(Saved(Held), Saved(Decoded));
        for (int I = 0; I < Held.GetLineCount(); ++I) {
            EdString A, B;
            EXPECT_EQ(Held.Strings().View(I, A), Decoded.Strings().View(I, B)) << I;
            EXPECT_EQ(Held.Strings().Get(I), Decoded.Strings().Get(I)) << I;
            EXPECT_EQ(Held.Lines()->Strings(I), Decoded.Lines()->Strings(I)) << I;
            EXPECT_EQ(Held.DisplayLength(I), Decoded.DisplayLength(I)) << I;
            EXPECT_EQ(Held.Strings().RawLength(I), Decoded.Strings().RawLength(I)) << I;
            EXPECT_EQ(Held.Strings().Contains(I, U'\t'), Decoded.Strings().Contains(I, U'\t')) << I;
        }
        // Edits on lines never read: typing, a join, a break, a line deleted and one replaced.
        for (TMemoSource *S : {&Held, &Decoded}) {
            S->SetCaretPos(2, 1);
            S->InsertText(U"typed");
            S->SetCaretPos(0, 3);
            S->BreakLine();
            S->SetCaretPos(S->DisplayLength(0), 0);
            S->JoinWithNextLine();
            S->Lines()->Delete(5);
            S->Lines()->Put(6, "put");
        }
        EXPECT_EQ(Saved(Held), Saved(Decoded));
        EXPECT_EQ(Held.GetText(), Decoded.GetText());
        for (int I = 0; I < Held.GetLineCount(); ++I)
            EXPECT_EQ(Held.Strings().GetRawLine(I), Decoded.Strings().GetRawLine(I)) << I;
        EXPECT_FALSE(Held.Strings().HoldsFileBytes());
    }
}
