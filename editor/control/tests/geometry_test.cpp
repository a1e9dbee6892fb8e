// Caret to pixel and back: tabs, wide characters, the gutter and margin bands, word wrap at several
// widths, hidden lines.
#include "memo_fixture.h"

namespace {

std::vector<std::pair<int, int>> Breaks(const TEdMemo &M) {
    std::vector<std::pair<int, int>> r;
    for (int i = 0; i < M.WrapList().Count(); ++i)
        r.emplace_back(M.WrapList().Item(i).WrapLine, M.WrapList().Item(i).WrapChar);
    return r;
}

TEST_F(MemoTest, ASingleBorderTakesItsEdgeFromTheClientArea) {
    auto *m = new TEdMemo(Form);
    m->SetParent(Form);
    m->SetBounds(0, 0, 200, 100);
    Display.ProcessMessages();
    EXPECT_EQ(m->BorderStyle(), bsSingleBorder);
    EXPECT_LT(m->ClientWidth(), 200);
    m->SetBorderStyle(bsNoBorder);
    EXPECT_EQ(m->ClientWidth(), 200);
}

TEST_F(MemoTest, TextLeftAddsTheBandsThatAreOn) {
    const int cw = Memo->CharWidth();
    Memo->SetOptions({moDrawGutter});
    EXPECT_EQ(Memo->TextLeft(), 32);
    Memo->SetOptions({moDrawGutter, moLeftIndent});
    Memo->SetLeftIndent(6);
    EXPECT_EQ(Memo->TextLeft(), 38);
    Memo->SetOptions({moDrawGutter, moLeftIndent, moLineNumbers});
    EXPECT_EQ(Memo->TextLeft(), 38 + Memo->LineNumbersWidth());
    // One line, but the window shows rows 1 to 20 and more: two digits and a spare cell.
    ASSERT_GT(Memo->LastVisibleRow(), 9);
    EXPECT_EQ(Memo->LineNumbersWidth(), 3 * cw);
    Memo->SetOptions({moDrawGutter, moLineNumbers, moLimitLineNumbers});
    EXPECT_EQ(Memo->LineNumbersWidth(), 2 * cw);
    std::string text(1200, '\n');
    Memo->SetText(text);
    EXPECT_EQ(Memo->LineNumberDigits(), 4);
    Memo->SetOptions({});
    EXPECT_EQ(Memo->TextLeft(), 0);
}

struct PixelCase {
    const char *Name;
    const char *Text;
    TMemoPoint Pos;
    int Column; // expected cell column of the position
};

TEST_F(MemoTest, CaretToPixelAndBack) {
    // Tabs are expanded to display columns; a wide character or an emoji is one character.
    const PixelCase cases[] = {
        {"plain", "hello", {3, 0}, 3},
        {"after a tab", "\tx", {9, 0}, 9},
        {"inside the tab span", "\tx", {4, 0}, 4},
        {"after a CJK character", "\xe6\xbc\xa2z", {1, 0}, 1},
        {"after an emoji", "\xf0\x9f\x98\x80!", {2, 0}, 2},
        {"second line", "a\nbcd", {2, 1}, 2},
    };
    for (const int gutter : {0, 32}) {
        Memo->SetOptions(gutter ? TMemoOptions{moDrawGutter} : TMemoOptions{});
        for (const PixelCase &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " gutter " + std::to_string(gutter));
            Memo->SetText(c.Text);
            const TPoint px = Memo->TextPosToPixel(c.Pos);
            EXPECT_EQ(px.x, gutter + c.Column * Memo->CharWidth());
            EXPECT_EQ(px.y, c.Pos.Line * Memo->LineHeight());
            // Back: the left half of the cell gives the position, the right half the next one.
            EXPECT_EQ(Memo->PosAtPixel(px.x + 1, px.y + 1), c.Pos);
            EXPECT_EQ(Memo->PosAtPixel(px.x + Memo->CharWidth() - 1, px.y + 1),
                      (TMemoPoint{c.Pos.Char + 1, c.Pos.Line}));
        }
    }
}

TEST_F(MemoTest, PixelsBelowTheTextAndLeftOfItClamp) {
    Memo->SetText("one\ntwo");
    EXPECT_EQ(Memo->PosAtPixel(2, 10 * Memo->LineHeight()).Line, 1);
    Memo->SetStringsOptions(Memo->StringsOptions() + TStringsOptions{soBeyondFileEnd});
    EXPECT_EQ(Memo->PosAtPixel(2, 10 * Memo->LineHeight()).Line, 10);
    EXPECT_EQ(Memo->PosAtPixel(-50, 0), (TMemoPoint{0, 0}));
}

TEST_F(MemoTest, WordWrapBreaksAfterDelimitersAtSeveralWidths) {
    Memo->SetText("alpha beta gamma delta\nshort\nabcdefghijklmnopqrstuvwxyz");
    Memo->SetWordWrap(true);
    const int cw = Memo->CharWidth();
    struct WrapCase {
        int Columns;
        std::vector<std::pair<int, int>> Breaks; // (line, start character) of each row after the first
    };
    const WrapCase cases[] = {
        {10, {{0, 11}, {2, 11}, {2, 22}}},
        {12, {{0, 11}, {2, 13}}},
        {6, {{0, 6}, {0, 11}, {0, 17}, {2, 7}, {2, 14}, {2, 21}}},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.Columns);
        Memo->SetBounds(0, 0, c.Columns * cw + cw / 2, 300);
        ASSERT_EQ(Memo->WordWrapCount(), c.Columns);
        EXPECT_EQ(Breaks(*Memo), c.Breaks);
        EXPECT_EQ(Memo->RowCount(), 3 + static_cast<int>(c.Breaks.size()));
        // Every break start maps to column 0 of its row and back.
        for (int i = 0; i < Memo->WrapList().Count(); ++i) {
            const TWrapEntry &e = Memo->WrapList().Item(i);
            const TScreenPos s = Memo->TextToScreenPos({e.WrapChar, e.WrapLine});
            EXPECT_EQ(s, (TScreenPos{0, e.WrapLine + i + 1}));
            EXPECT_EQ(Memo->ScreenToTextPos(s), (TMemoPoint{e.WrapChar, e.WrapLine}));
            EXPECT_EQ(Memo->PosAtPixel(1, s.Row * Memo->LineHeight() + 1), (TMemoPoint{e.WrapChar, e.WrapLine}));
        }
    }
}

TEST_F(MemoTest, EnterInOverwriteModeLandsAtTheStartOfTheWrappedRowBelow) {
    Memo->SetText("alpha beta gamma\ndelta epsilon zeta");
    Memo->SetBounds(0, 0, 7 * Memo->CharWidth() + 2, 300);
    Memo->Source()->SetOverwriteMode(true);
    // The caret on the second row of a wrapped line: Enter takes it to the second row of the next
    // line, at that row's start ("epsilon " starts at 6), not to the line's start.
    Memo->SetWordWrap(true);
    Memo->Source()->SetCaretPos(8, 0);
    Memo->Source()->NewLine();
    EXPECT_EQ(Memo->Source()->CaretPoint(), (TMemoPoint{6, 1}));
    // Unwrapped, the indent is the line's start.
    Memo->SetWordWrap(false);
    Memo->Source()->SetCaretPos(8, 0);
    Memo->Source()->NewLine();
    EXPECT_EQ(Memo->Source()->CaretPoint(), (TMemoPoint{0, 1}));
    Memo->Source()->SetOverwriteMode(false);
}

TEST_F(MemoTest, ClickRightOfAWrappedRowStaysOnThatRow) {
    Memo->SetText("alpha beta gamma");
    Memo->SetWordWrap(true);
    Memo->SetBounds(0, 0, 7 * Memo->CharWidth() + 2, 300);
    // Row 0 is "alpha " and row 1 "beta ": right of a row's end gives its last character, not
    // the next row's first.
    EXPECT_EQ(Memo->PosAtPixel(6 * Memo->CharWidth() + 1, 1), (TMemoPoint{5, 0}));
    EXPECT_EQ(Memo->PosAtPixel(6 * Memo->CharWidth() + 1, Memo->LineHeight() + 1), (TMemoPoint{10, 0}));
    // The last row runs to the line's end and beyond.
    EXPECT_EQ(Memo->PosAtPixel(6 * Memo->CharWidth() + 1, 2 * Memo->LineHeight() + 1), (TMemoPoint{17, 0}));
}

TEST_F(MemoTest, EditingAWrappedLineRewrapsOnlyWhatChanged) {
    Memo->SetText("one\nalpha beta gamma\nthree\nxx yy zz ww");
    Memo->SetBounds(0, 0, 7 * Memo->CharWidth() + 2, 300);
    Memo->SetWordWrap(true);
    const int before = Memo->RowCount();
    Memo->Source()->SetCaretPos(0, 1);
    Memo->Source()->NewLine(); // a line inserted above the wrapped ones shifts their breaks
    EXPECT_EQ(Memo->RowCount(), before + 1);
    // The incremental rewrap gives the same entries as a full one.
    std::vector<std::pair<int, int>> inc = Breaks(*Memo);
    Memo->RewrapLines(0, INT32_MAX);
    EXPECT_EQ(inc, Breaks(*Memo));
    Memo->Source()->SetCaretPos(0, 2);
    Memo->Source()->Backspace(); // joins lines 1 and 2
    inc = Breaks(*Memo);
    Memo->RewrapLines(0, INT32_MAX);
    EXPECT_EQ(inc, Breaks(*Memo));
}

TEST_F(MemoTest, HiddenLinesHaveNoRowWhenCollapsing) {
    Memo->SetText("a\nb\nc\nd");
    Memo->Source()->SetLineHidden(1, false);
    Memo->Source()->SetLineHidden(2, false);
    Memo->Source()->SetRangeState(0, 0); // line 0 collapses its range members 1 and 2
    Memo->SetOptions({moHideInvisibleLines});
    EXPECT_EQ(Memo->RowCount(), 2);
    EXPECT_EQ(Memo->TextPosToPixel({0, 3}).y, Memo->LineHeight());
    EXPECT_EQ(Memo->PosAtPixel(1, Memo->LineHeight() + 1).Line, 3);
    Memo->Source()->SetCaretPos(0, 0);
    Memo->CaretDown();
    EXPECT_EQ(Caret().Line, 3);
    Memo->SetOptions({});
    EXPECT_EQ(Memo->RowCount(), 4);
}

} // namespace

namespace {

TEST_F(MemoTest, SwitchingSourcesKeepsEachOnesView) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    Memo->SetText(text);
    Memo->SetTopRow(40);
    Memo->Source()->SetCaretPos(3, 45);
    auto *other = new TMemoSource(Form);
    other->SetTextUtf8("other\ntext");
    Memo->SetMemoSource(other);
    EXPECT_EQ(Memo->Source(), other);
    EXPECT_EQ(Memo->TopRow(), 0);
    EXPECT_EQ(Text(), "other\r\ntext");
    Memo->Source()->SetCaretPos(2, 1);
    Memo->SetMemoSource(nullptr);
    EXPECT_EQ(Memo->TopRow(), 40);
    EXPECT_EQ(Caret(), (TMemoPoint{3, 45}));
    Memo->SetMemoSource(other);
    EXPECT_EQ(Caret(), (TMemoPoint{2, 1}));
    // A source that goes away leaves the control on its own text.
    delete other;
    EXPECT_EQ(Memo->MemoSource(), nullptr);
    EXPECT_EQ(Memo->Source()->GetLineCount(), 100);
    Display.Type("x");
    Display.ProcessMessages();
}

} // namespace
