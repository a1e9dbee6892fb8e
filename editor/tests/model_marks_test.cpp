// Bookmarks, hidden lines, selections of each kind, the Lines view and the highlighting driver.
#include "editor/model/code_templates.h"
#include "editor/parser/token_parser.h"
#include "editor/tests/model_helpers.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

namespace {

TEST(Bookmarks, ToggleMoveAndFollowEdits) {
    TMemoSource s(nullptr);
    Load(s, {"abcdef", "ghijkl", "mnopqr"}, 4, 2);
    s.ToggleBookmark(3);
    int c, l;
    ASSERT_TRUE(s.GetBookmark(3, c, l));
    EXPECT_EQ(std::make_pair(c, l), std::make_pair(4, 2));
    s.SetCaretPos(2, 2);
    s.InsertText(U"xy"); // two characters before it on the line
    s.GetBookmark(3, c, l);
    EXPECT_EQ(std::make_pair(c, l), std::make_pair(6, 2));
    s.BreakLine(); // at (2, 2): moves down and loses the break column
    s.GetBookmark(3, c, l);
    EXPECT_EQ(std::make_pair(c, l), std::make_pair(4, 3));
    s.SetCaretPos(0, 0);
    s.DeleteCurrentLine(); // the line above goes
    s.GetBookmark(3, c, l);
    EXPECT_EQ(l, 2);
    s.SetCaretPos(0, 2);
    s.ToggleBookmark(3);
    EXPECT_FALSE(s.GetBookmark(3, c, l));
    s.ToggleBookmark(0); // ignored
    EXPECT_EQ(s.Bookmarks().Count(), 0);
}

TEST(Bookmarks, GotoOwnPositionStillReportsAMove) {
    TMemoSource s(nullptr);
    Load(s, {"abc"}, 1, 0);
    s.SetBookmark(1);
    StateRecorder view(s);
    s.GotoBookmark(1);
    EXPECT_TRUE(view.Last.Contains(msPositionChanged));
}

TEST(HiddenLines, VisibleIndexConversions) {
    TVisibleLinesList h;
    h.SetHidden(2, false);
    h.SetHidden(3, false);
    EXPECT_EQ(h.LineToVisible(4), 2);
    EXPECT_EQ(h.VisibleToLine(2), 4);
    EXPECT_EQ(h.VisibleToLine(1), 1);
}

TEST(HiddenLines, CollapsedRangeRevealedByDirectPlacement) {
    TMemoSource s(nullptr);
    Load(s, {"start", "m1", "m2", "after"});
    s.SetLineHidden(1, false);
    s.SetLineHidden(2, false);
    s.SetRangeState(0, 0);
    EXPECT_FALSE(s.IsLineVisible(1));
    EXPECT_EQ(s.LineToVisible(3), 1);
    s.SetCaretPos(0, 2);
    EXPECT_TRUE(s.IsLineVisible(2));
    EXPECT_EQ(s.GetRangeState(0), 1);
}

TEST(Selection, StreamAndBlockExtension) {
    TMemoSource s(nullptr);
    Load(s, {"abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh"}, 2, 0);
    for (int i = 0; i < 3; ++i)
        s.SelectCharRight();
    s.SelectCharLeft();
    EXPECT_EQ(s.SelectionType(), stStreamSel);
    EXPECT_EQ(s.GetSelectionRect(), (TMemoRect{2, 0, 4, 0}));
    EXPECT_EQ(EdToUtf8(s.SelectedText()), "cd");
    s.LineDown(); // drops it
    EXPECT_FALSE(s.HasSelection());

    s.SetCaretPos(5, 3);
    s.BlockSelectLineDown();
    EXPECT_EQ(s.SelectionType(), stBlockSel);
    EXPECT_EQ(s.GetSelectionRect(), (TMemoRect{5, 3, 5, 4}));
    s.BlockSelectCharRight();
    EXPECT_EQ(EdToUtf8(s.SelectedText()), "fg\r\nfg");

    s.SetOptions(s.Options() + TStringsOptions{soPersistentBlocks});
    s.LineUp();
    EXPECT_TRUE(s.HasSelection());
}

TEST(Selection, CornersCrossAndSwap) {
    TMemoSource s(nullptr);
    Load(s, {"abcdefgh"}, 4, 0);
    s.SelectCharRight();
    s.SelectCharRight(); // (4..6)
    s.SetCaretPos(4, 0);
    s.SetSelection(stStreamSel, 4, 0, 6, 0);
    s.SelectCharLeft(); // moves the top-left corner
    EXPECT_EQ(s.GetSelectionRect(), (TMemoRect{3, 0, 6, 0}));
}

TEST(Selection, LimitEolAndClampedMoves) {
    TMemoSource s(nullptr);
    Load(s, {"abcdefghijkl", "abcd", "x"}, 10, 0);
    s.SetOptions(s.Options() + TStringsOptions{soLimitEOL});
    s.LineDown();
    EXPECT_EQ(s.CaretChar(), 4);
    s.MoveCaret(-5, 0);
    EXPECT_EQ(s.CaretLine(), 0);
    s.MoveCaret(10, 0);
    EXPECT_EQ(s.CaretLine(), 2);
}

TEST(Selection, WordQueries) {
    TMemoSource s(nullptr);
    Load(s, {"  hello, мир  x"}, 4, 0);
    EXPECT_EQ(EdToUtf8(s.GetWordAtCaret()), "hello,");
    s.SetDelimeters(",");
    EXPECT_EQ(EdToUtf8(s.GetWordAtCaret()), "hello");
    s.SetCaretPos(9, 0);
    s.SelectWordAtCaret();
    EXPECT_EQ(EdToUtf8(s.SelectedText()), "мир");
    s.SetCaretPos(0, 0);
    s.WordRight();
    EXPECT_EQ(s.CaretChar(), 2);
}

TEST(LinesView, LoadSaveAndTerminators) {
    TMemoSource s(nullptr);
    s.Lines()->SetText("x\r\n\r\n");
    EXPECT_EQ(s.Lines()->Text(), "x\r\n");
    s.SetOutFormat(ofUnix);
    TMemoryStream unix;
    s.Lines()->SaveToStream(&unix);
    EXPECT_EQ(std::string(static_cast<const char *>(unix.Memory()), static_cast<size_t>(unix.Size())), "x\n\n");
    s.SetLineReadOnly(0, true);
    s.SetOptions(s.Options() + TStringsOptions{soExcludeReadOnlyLines});
    s.SetOutFormat(ofWindows);
    TMemoryStream win;
    s.Lines()->SaveToStream(&win);
    EXPECT_EQ(std::string(static_cast<const char *>(win.Memory()), static_cast<size_t>(win.Size())), "\r\n");
}

TEST(LinesView, SelectionViewPadsBlocks) {
    TMemoSource s(nullptr);
    Load(s, {"abcdef", "ab"});
    s.SetSelection(stBlockSel, 1, 0, 3, 1);
    EXPECT_EQ(s.SelectionStrings()->Count(), 2);
    EXPECT_EQ(s.SelectionStrings()->Strings(0), "bcd");
    EXPECT_EQ(s.SelectionStrings()->Strings(1), "b  ");
}

// Brace comments carry state across lines; digits are numbers; everything else symbols.
class TBraceParser : public TCustomEdParser {
  public:
    explicit TBraceParser(TComponent *Owner) : TCustomEdParser(Owner) {
        SetDefaultHandlers();
        std::vector<EdChar> digits;
        for (EdChar c = U'0'; c <= U'9'; ++c)
            digits.push_back(c);
        AddHandler(digits, [this] { return ScanNumber(); });
        AddHandler({U'{'}, [this] { return ScanBraceComment(); });
        EnsureStates(1);
        std::vector<EdChar> all;
        for (EdChar c = 1; c <= 255; ++c)
            all.push_back(c);
        AddStateHandler(
            {1}, [this] { return ScanBraceComment(); }, all);
    }
    std::int32_t ParseLine(EdStringView Text, std::int32_t Start, std::string &Style) override {
        ++Calls;
        return TCustomEdParser::ParseLine(Text, Start, Style);
    }
    int Calls = 0;
};

TEST(Tokenizer, NumbersSymbolsAndLineBreaks) {
    TBraceParser p(nullptr);
    struct Case {
        EdStringView Text;
        std::vector<int> Tokens;
    } cases[] = {
        {U"12", {tkInteger}},
        {U"1.5", {tkReal}},
        {U"1e5", {tkReal}},
        {U"1.", {tkInteger, tkSymbol}},
        {U"a+b", {tkSymbol, tkSymbol, tkSymbol}},
        {U"   ", {}},
    };
    for (const auto &c : cases) {
        p.SetState(0);
        p.SetSource(c.Text);
        std::vector<int> got;
        while (p.NextToken() != tkEndOfText)
            got.push_back(p.Token());
        EXPECT_EQ(got, c.Tokens) << EdToUtf8(c.Text);
    }
    for (auto [text, lines] : {std::pair{EdStringView(U"a\r\nb"), 1}, {U"a\n\rb", 1}, {U"a\r\rb", 2}}) {
        p.SetParsePos(0);
        p.SetSource(text);
        while (p.NextToken() != tkEndOfText) {
        }
        EXPECT_EQ(p.LinePos(), lines);
    }
    EXPECT_THROW(p.PopState(), Exception);
    p.ReservedWords().Add("Begin");
    p.ReservedWords().Add("begin ");
    EXPECT_EQ(p.WordList().Count(), 1);
}

TEST(Highlighting, CommentStateFlowsLazilyIntoLaterLines) {
    TMemoSource s(nullptr);
    TBraceParser p(nullptr);
    Load(s, {"a {x", "b", "c}", "1"});
    s.SetSyntaxParser(&p);
    EXPECT_EQ(s.GetLineStyle(3), std::string(1, static_cast<char>(tkInteger)));
    EXPECT_EQ(s.GetLineStyle(1), std::string(1, static_cast<char>(tkBraceComment)));
    int calls = p.Calls;
    // Closing the comment on line 0 re-parses the lines whose start state changed, once each.
    s.SetCaretPos(4, 0);
    s.InsertText(U"}");
    EXPECT_EQ(s.GetLineStyle(1), std::string(1, static_cast<char>(tkSymbol)));
    EXPECT_EQ(s.GetLineStyle(3), std::string(1, static_cast<char>(tkInteger)));
    EXPECT_EQ(p.Calls - calls, 3); // line 0 at once, lines 1 and 2 on request; line 3 kept its start state
    s.SetSyntaxParser(nullptr);
    EXPECT_TRUE(s.GetLineStyle(1).empty());
}

TEST(Highlighting, ParserFreedFirstDetachesItself) {
    TMemoSource a(nullptr), b(nullptr);
    auto *p = new TBraceParser(nullptr);
    a.SetSyntaxParser(p);
    b.SetSyntaxParser(p);
    delete p;
    EXPECT_EQ(a.SyntaxParser(), nullptr);
    EXPECT_EQ(b.SyntaxParser(), nullptr);
}

TEST(Highlighting, UrlsGetTheirStyleWithoutAParser) {
    TMemoSource s(nullptr);
    Load(s, {"see http://example.org/x now"});
    s.SetHighlightUrls(true);
    std::string st = s.GetLineStyle(0);
    ASSERT_EQ(st.size(), 28u);
    EXPECT_EQ(st.substr(4, 20), std::string(20, '\x0c'));
    EXPECT_EQ(st[0], '\0');
    EXPECT_EQ(st[25], '\0');
}

TEST(Highlighting, TemporaryHighlightLastsUntilTheNextChange) {
    TMemoSource s(nullptr);
    Load(s, {"a", "b"});
    s.SetLineState(1, 2);
    s.SetTempHighlight(1, 7);
    EXPECT_EQ(s.GetLineState(1), 7);
    s.SetCaretPos(1, 0);
    EXPECT_EQ(s.GetLineState(1), 2);
}

TEST(CodeTemplates, SetsAndFiltering) {
    TMemoSource s(nullptr);
    s.SetTemplatesType("clipper");
    ASSERT_EQ(s.CodeTemplates()->Count(), 16);
    s.SetTemplatesType("NoSuchSet");
    EXPECT_EQ(s.TemplatesType(), "clipper");
    s.SetTemplatesType("None");
    EXPECT_EQ(s.CodeTemplates()->Count(), 16);
    TStringList list;
    EXPECT_EQ(FillTemplateList(*s.CodeTemplates(), list, "for"), -1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(FillTemplateList(*s.CodeTemplates(), list, "fori"), 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), "for statement (with i)|~fori~");
    FillTemplateList(*s.CodeTemplates(), list, "x");
    EXPECT_EQ(list.Count(), 16);
    TMemoCodeTemplates own(nullptr);
    AddTemplate(own, "forx", "", "");
    AddTemplate(own, "for", "", "");
    EXPECT_EQ(FillTemplateList(own, list, "for"), -1);
    EXPECT_EQ(list.Count(), 2);
    bool found;
    FindTemplateSet("Pascal", found);
    EXPECT_TRUE(found);
    s.SetTemplatesType("Pascal");
    EXPECT_EQ(s.CodeTemplates()->Count(), 22);
    s.SetTemplatesType("C");
    EXPECT_EQ(s.CodeTemplates()->Count(), 17);
}

} // namespace

namespace {

TEST(Highlighting, ParsingIsLazyAndBounded) {
    TMemoSource s(nullptr);
    TBraceParser p(nullptr);
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "a 1\r\n";
    s.SetTextUtf8(text);
    s.SetSyntaxParser(&p);
    EXPECT_EQ(p.Calls, 0); // nothing is parsed until asked
    s.ParseUpTo(5, false);
    EXPECT_EQ(p.Calls, 106);
    EXPECT_EQ(s.NotParsedLine(), 106);
}

} // namespace

namespace {

TEST(Selection, CaretStepsOverTabsAndLineEnds) {
    TMemoSource s(nullptr);
    s.SetOptions(TStringsOptions{soUseTabCharacter, soCursorOnTabs, soLimitEOL});
    Load(s, {"a\tb", "c"}, 1, 0); // the tab spans columns 1..8, b at 9
    s.CharRight();
    EXPECT_EQ(s.CaretChar(), 9);
    s.CharLeft();
    EXPECT_EQ(s.CaretChar(), 1);
    s.SetCaretPos(10, 0);
    s.CharRight(); // at the line end: to the next line
    EXPECT_EQ(s.CaretPoint(), (TMemoPoint{0, 1}));
    EXPECT_EQ(EdToUtf8(s.GetLineWithSymbols(0, true, U'»', U'·')), "a   »    b");
    s.SetOptions(TStringsOptions{soUseTabCharacter, soCursorAlwaysOnTabs});
    s.SetCaretPos(4, 0); // nearer the tab's start: snaps there
    EXPECT_EQ(s.CaretChar(), 1);
}

} // namespace
