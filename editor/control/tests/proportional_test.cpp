// Proportional layout (UseMonoFont off): lines measured in the fonts of their attributes, rows of
// their own height and baseline, caret to pixel and back over measured widths, tabs, word wrap at
// several widths, painting on the baseline without clipping, and a scripted editing run.
#include "memo_fixture.h"

#include "editor/control/font_manager.h"
#include "platform/core/streams.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"
#include "platform/ui/window_manager.h"

#include <cstring>
#include <random>

namespace {

class PropTest : public MemoTest {
  protected:
    void SetUp() override {
        MemoTest::SetUp();
        Memo->SetOptions(Memo->Options() << moDrawGutter);
        Memo->SetClipboardType(cbRtf); // the attribute parser gives characters their own fonts
        Memo->Font()->SetName("DejaVu Sans");
        Memo->Font()->SetSize(10);
        Memo->SetUseMonoFont(false);
    }
    // Gives the characters From..To-1 of a line a font size.
    void Size(int Line, int From, int To, int Points) {
        Memo->Source()->SetSelection(stStreamSel, From, Line, To, Line);
        Memo->UpdateSelAttributes(); // the look of the selected text, as a selection change gives it
        Memo->SelAttributes()->SetSize(Points);
        Memo->Source()->ClearSelection();
    }
    // Width of a text in the memo font at a size.
    int Width(const char *Text, int Points = 10) {
        TFont f;
        f.Assign(Memo->Font());
        f.SetSize(Points);
        const EdString s = Utf8ToEd(Text);
        return FontManTextWidth(f, s, static_cast<int>(s.size()), nullptr, nullptr);
    }
    TFontManMetrics Metrics(int Points) {
        TFont f;
        f.Assign(Memo->Font());
        f.SetSize(Points);
        return FontManMetrics(f);
    }
    TSurface Shot() {
        Display.ProcessMessages();
        return Display.Snapshot(Memo->Handle());
    }
    static bool Inked(const TSurface &S, TRect R) {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (S.Pixel(x, y) != ColorToPixel(clWindow))
                    return true;
        return false;
    }
};

TEST_F(PropTest, RowsTakeTheHeightAndBaselineOfTheirLargestFont) {
    Memo->SetText("small line\nBig word here\n\nend");
    Size(1, 0, 3, 24);
    const TFontManMetrics m10 = Metrics(10), m24 = Metrics(24);
    EXPECT_EQ(Memo->LineHeightOf(0), m10.Ascent + m10.Descent);
    EXPECT_EQ(Memo->LineHeightOf(1), m24.Ascent + m24.Descent);
    EXPECT_EQ(Memo->LineBaselineOf(1), m24.Ascent);
    EXPECT_EQ(Memo->LineHeightOf(2), Memo->LineHeight()) << "an empty line is as high as the memo font";
    // Rows stack by their own heights, and pixels find them again.
    const int h0 = Memo->LineHeightOf(0), h1 = Memo->LineHeightOf(1);
    EXPECT_EQ(Memo->TextPosToPixel({0, 2}).y, h0 + h1);
    EXPECT_EQ(Memo->TextPosToPixel({0, 3}).y, h0 + h1 + Memo->LineHeight());
    EXPECT_EQ(Memo->PosAtPixel(40, h0 + h1 - 1).Line, 1);
    EXPECT_EQ(Memo->PosAtPixel(40, h0 + h1).Line, 2);
    EXPECT_EQ(Memo->PosAtPixel(40, h0 + 2).Line, 1) << "inside the tall row, not at LineHeight steps";
    // The rows wholly in a window of that height: lines 0 to 2 (offset 2 from the top row).
    Memo->SetBounds(0, 0, 400, h0 + h1 + Memo->LineHeight() + 1);
    EXPECT_EQ(Memo->LastVisibleRow(), 2);
    Memo->SetBounds(0, 0, 400, h0 + h1 + Memo->LineHeight() - 1);
    EXPECT_EQ(Memo->LastVisibleRow(), 1);
    // Sizing the word back down re-measures the line.
    Size(1, 0, 3, 10);
    EXPECT_EQ(Memo->LineHeightOf(1), h0);
    // The grid ignores the measures.
    Memo->SetUseMonoFont(true);
    EXPECT_EQ(Memo->TextPosToPixel({0, 2}).y, 2 * Memo->LineHeight());
}

TEST_F(PropTest, CaretToPixelAndBackOverMeasuredWidths) {
    struct Case {
        const char *Name;
        const char *Text;
        TMemoPoint Pos;
        const char *Before; // the text whose width puts the position
        int Spaces;         // plus this many spaces (beyond the line's end)
    };
    const Case cases[] = {
        {"narrow letters", "iiiiWWWW", {4, 0}, "iiii", 0}, {"wide letters", "WWWWiiii", {4, 0}, "WWWW", 0},
        {"after a tab", "\tx", {8, 0}, "        ", 0},     {"second line", "ab\nmmm", {2, 1}, "mm", 0},
        {"beyond the end", "mm", {5, 0}, "mm", 3},
    };
    const int left = Memo->TextLeft(), sp = Width(" ");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Memo->SetText(c.Text);
        const TPoint px = Memo->TextPosToPixel(c.Pos);
        EXPECT_EQ(px.x, left + Width(c.Before) + c.Spaces * sp);
        EXPECT_EQ(px.y, c.Pos.Line * Memo->LineHeightOf(0));
        // Back: left of a character's middle gives the position, right of it the next one.
        EXPECT_EQ(Memo->PosAtPixel(px.x + 1, px.y + 1), c.Pos);
        EXPECT_EQ(Memo->PosAtPixel(px.x - 1, px.y + 1), c.Pos);
    }
    EXPECT_EQ(Memo->SpaceWidth(0, {0, 0}), 0);
    EXPECT_EQ(Memo->SpaceWidth(3, {0, 0}), 3 * sp);
    Memo->SetText("Wi");
    const int w = Width("W");
    EXPECT_EQ(Memo->PosAtPixel(left + w / 2 - 1, 2).Char, 0);
    EXPECT_EQ(Memo->PosAtPixel(left + w / 2 + 1, 2).Char, 1);
    // A bigger character is wider and moves everything after it.
    Memo->SetText("abc");
    Size(0, 1, 2, 30);
    EXPECT_EQ(Memo->TextPosToPixel({2, 0}).x, left + Width("a") + Width("b", 30));
    EXPECT_EQ(Memo->PosAtPixel(left + Width("a") + Width("b", 30) - 2, 3).Char, 2);
    // Scrolled by columns of the average character.
    Memo->SetLeftColumn(1);
    EXPECT_EQ(Memo->TextPosToPixel({2, 0}).x, left - Memo->CharWidth() + Width("a") + Width("b", 30));
    EXPECT_EQ(Memo->PosAtPixel(left - Memo->CharWidth() + Width("a") + 1, 3).Char, 1);
}

TEST_F(PropTest, WordWrapFitsRowsToTheWidthInPixels) {
    const char *text = "The quick brown fox jumps over the lazy dog and keeps running far away";
    for (const int width : {160, 240, 330}) {
        SCOPED_TRACE(width);
        Memo->SetBounds(0, 0, width, 300);
        Memo->SetWordWrap(true);
        Memo->SetText(text);
        Size(0, 4, 9, 18); // "quick" is larger: its row is taller
        const int room = Memo->ClientWidth() - Memo->TextLeft();
        const TWordWrapList &w = Memo->WrapList();
        ASSERT_GT(w.Count(), 0);
        int from = 0, y = 0;
        for (int i = 0; i <= w.Count(); ++i) {
            const bool last = i == w.Count();
            const int to = last ? static_cast<int>(strlen(text)) : w.Item(i).WrapChar;
            const int rowWidth = last ? Memo->LineInfoList().Size(0)->Width : w.Size(i)->Width;
            EXPECT_LE(rowWidth, room) << "row " << i;
            if (!last) {
                EXPECT_EQ(text[to - 1], ' ') << "rows break after a space";
            }
            // A row start shows at the text's left edge on its own row, and is found there again.
            EXPECT_EQ(Memo->TextPosToPixel({from, 0}), (TPoint{Memo->TextLeft(), y}));
            EXPECT_EQ(Memo->PosAtPixel(Memo->TextLeft() + 1, y + 1), (TMemoPoint{from, 0}));
            // Right of a row's end: that row's last character.
            if (!last) {
                EXPECT_EQ(Memo->PosAtPixel(Memo->ClientWidth() - 2, y + 1), (TMemoPoint{to - 1, 0}));
            }
            EXPECT_EQ(Memo->RowHeight(i),
                      from <= 4 && 4 < to ? Metrics(18).Ascent + Metrics(18).Descent : Memo->LineHeight());
            y += Memo->RowHeight(i);
            from = to;
        }
        Memo->SetWordWrap(false);
    }
}

TEST_F(PropTest, LargeTextIsDrawnOnTheBaselineWithoutClipping) {
    Memo->SetText("small Big\nnext");
    Size(0, 6, 9, 28);
    const TSurface s = Shot();
    const int h = Memo->LineHeightOf(0);
    ASSERT_GT(h, 2 * Memo->LineHeight());
    const TPoint big = Memo->TextPosToPixel({6, 0});
    const TPoint end = Memo->TextPosToPixel({9, 0});
    // The large letters reach below the memo font's row height ...
    EXPECT_TRUE(Inked(s, {big.x, Memo->LineHeight() + 2, end.x, h}));
    // ... the small ones sit low, on the shared baseline, leaving the row's top empty.
    const TPoint small = Memo->TextPosToPixel({0, 0});
    EXPECT_FALSE(Inked(s, {small.x, 0, big.x - 4, Memo->LineBaselineOf(0) - Metrics(10).Ascent}));
    EXPECT_TRUE(Inked(s, {small.x, Memo->LineBaselineOf(0) - Metrics(10).Ascent, big.x - 4, h}));
    // The next line starts below the tall one.
    EXPECT_TRUE(Inked(s, {small.x, h, end.x, h + Memo->LineHeight()}));
    // The selection is drawn over the measured characters.
    Memo->SetSelBackColor(clNavy);
    Memo->Source()->SetSelection(stStreamSel, 6, 0, 9, 0);
    const TSurface sel = Shot();
    EXPECT_EQ(sel.Pixel(big.x + 1, 1), ColorToPixel(clNavy));
    EXPECT_EQ(sel.Pixel(end.x - 2, h - 2), ColorToPixel(clNavy));
    EXPECT_NE(sel.Pixel(end.x + 3, 1), ColorToPixel(clNavy));
}

TEST_F(PropTest, SnapshotOfMixedSizesAndAProportionalFont) {
    Memo->SetOptions(Memo->Options() << moLineNumbers);
    Memo->LineHighlight()->SetVisible(true);
    Memo->SetText("Proportional text: iiii WWWW\nA Large heading word\n\tTabbed line with small print\n\nwrapped "
                  "when the window is narrow enough to need it");
    Size(1, 2, 7, 22);
    Size(2, 8, 20, 7);
    Memo->Source()->SetCaretPos(12, 0);
    Memo->Source()->SetSelection(stStreamSel, 4, 1, 10, 2);
    const TSurface s = Shot();
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_proportional.png", const_cast<TSurface &>(s).View());
    EXPECT_TRUE(Inked(s, {Memo->TextLeft(), 0, Memo->ClientWidth(), Memo->LineHeightOf(0)}));
    // The selection runs on to the window's edge after the text of the line it continues from,
    // and stops after its last character on the next line.
    const int y1 = Memo->TextPosToPixel({0, 1}).y + 2, y2 = Memo->TextPosToPixel({0, 2}).y + 2;
    EXPECT_EQ(s.Pixel(Memo->ClientWidth() - 3, y1), ColorToPixel(Memo->SelBackColor()));
    EXPECT_NE(s.Pixel(Memo->TextPosToPixel({10, 2}).x + 3, y2), ColorToPixel(Memo->SelBackColor()));
    // Wrapped into a narrow window: the tall row and the rows after it keep their own heights.
    Memo->SetBounds(0, 0, 230, 300);
    Memo->SetWordWrap(true);
    const TSurface w = Shot();
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_proportional_wrapped.png", const_cast<TSurface &>(w).View());
    EXPECT_GT(Memo->RowCount(), 6);
}

TEST_F(PropTest, VerticalMovesKeepThePixelColumn) {
    Memo->SetText("iiiiiiiiiiii\nWWWWWWWWWWWW\niiiiiiiiiiii");
    Memo->Source()->SetCaretPos(8, 0);
    const int x = Memo->TextPosToPixel({8, 0}).x;
    const int onW = Memo->PosAtPixel(x, Memo->TextPosToPixel({0, 1}).y + 1).Char;
    ASSERT_LT(onW, 8) << "the wide letters hold fewer characters in the same pixels";
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(Caret(), (TMemoPoint{onW, 1}));
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(Caret(), (TMemoPoint{8, 2})) << "back to the column the moves started from";
    Display.PressKey(VK_UP);
    EXPECT_EQ(Caret(), (TMemoPoint{onW, 1}));
    // A horizontal move starts a new memory.
    Display.PressKey(VK_RIGHT);
    Display.PressKey(VK_UP);
    EXPECT_EQ(Caret(), Memo->PosAtPixel(Memo->TextPosToPixel({onW + 1, 1}).x, 1));
}

TEST_F(PropTest, ResizingRewrapsToTheNewPixelWidth) {
    Memo->SetWordWrap(true);
    Memo->SetText("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor");
    const int before = Memo->WrapList().Count();
    Memo->SetBounds(0, 0, Memo->Width() / 2, Memo->Height());
    Display.ProcessMessages();
    EXPECT_GT(Memo->WrapList().Count(), before);
    const int room = Memo->ClientWidth() - Memo->TextLeft();
    for (int i = 0; i < Memo->WrapList().Count(); ++i)
        EXPECT_LE(Memo->WrapList().Size(i)->Width, room) << i;
    EXPECT_LE(Memo->LineInfoList().Size(0)->Width, room);
}

// Typing, keyboard and mouse selection, a double click and replacing typed text, on a line whose
// middle word is three times the size of the rest.
TEST_F(PropTest, ScriptedEditingOverMixedSizes) {
    Display.Type("Hello wide World");
    Display.PressKey(VK_RETURN);
    Display.Type("second line");
    EXPECT_EQ(Text(), "Hello wide World\r\nsecond line");
    Size(0, 6, 10, 30);
    // Keyboard: Shift+Home from the end of line 1.
    Display.PressKey(VK_HOME, TShiftState{ssShift});
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "second line");
    // Mouse: a drag over "World", which stands right of the large word.
    Display.Drag(ScreenAt({11, 0}), ScreenAt({16, 0}, -1));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "World");
    Display.Type("Earth");
    EXPECT_EQ(Text(), "Hello wide Earth\r\nsecond line");
    // A double click inside the large word selects it.
    Display.DoubleClick(ScreenAt({8, 0}));
    EXPECT_EQ(EdToUtf8(Memo->Source()->SelectedText()), "wide");
    Display.Type("big");
    EXPECT_EQ(Text(), "Hello big Earth\r\nsecond line");
    Display.PressKey('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Text(), "Hello wide Earth\r\nsecond line");
    // A click below the text lands on the last line.
    Display.Click(THeadlessDisplay::ClientToScreenPoint(Memo->Handle(), {Memo->TextLeft() + 2, 250}));
    EXPECT_EQ(Caret(), (TMemoPoint{0, 1}));
}

// Random edits, sizes and widths on wrapped proportional text: after each step every position of
// the text is found again at its own pixel, and every row's measured width fits the window.
TEST_F(PropTest, PositionsSurviveRandomEditsAndWidths) {
    Memo->SetWordWrap(true);
    Memo->SetText("one two three four five six seven\neight nine\n\nten eleven twelve thirteen fourteen");
    std::mt19937 rng(11);
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TCustomMemoSource &src = *Memo->Source();
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const int line = pick(src.GetLineCount());
        const int len = src.DisplayLength(line);
        switch (step % 4) {
        case 0:
            src.SetCaretPos(pick(len + 1), line);
            Display.Type(step % 8 ? "word " : "\r");
            break;
        case 1:
            Size(line, pick(len), len, 7 + pick(20));
            break;
        case 2:
            Memo->SetBounds(0, 0, 180 + pick(200), 300);
            Display.ProcessMessages();
            break;
        default:
            src.SetCaretPos(pick(len + 1), line);
            Display.PressKey(VK_BACK);
        }
        const int room = Memo->ClientWidth() - Memo->TextLeft();
        const TWordWrapList &w = Memo->WrapList();
        for (int i = 0; i < w.Count(); ++i) {
            ASSERT_NE(w.Size(i), nullptr);
            EXPECT_LE(w.Size(i)->Width, room) << "row ending at " << w.Item(i).WrapChar << " of " << w.Item(i).WrapLine;
        }
        for (int l = 0; l < src.GetLineCount(); ++l)
            for (int c = 0; c < src.DisplayLength(l); ++c) {
                const TPoint px = Memo->TextPosToPixel({c, l});
                if (px.y >= Memo->ClientHeight())
                    continue;
                EXPECT_EQ(Memo->PosAtPixel(px.x + 1, px.y + 1), (TMemoPoint{c, l}));
            }
    }
}

} // namespace

namespace {

TEST_F(PropTest, PageKeysMoveByTheWindowsHeightInPixels) {
    // Forty lines, every fifth one in a large size: a page holds fewer rows where those are.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    Memo->SetText(text);
    for (int i = 0; i < 40; i += 5)
        Size(i, 0, 4, 24);
    Memo->Source()->SetCaretPos(0, 0);
    Display.ProcessMessages();
    // Page Down: the last row that was fully shown becomes the top row; rows differ in height, so
    // that is a count of pixels, not of rows.
    const auto lastFull = [&](int Top) {
        int y = 0, r = Top;
        while (y + Memo->RowHeight(r) <= Memo->ClientHeight())
            y += Memo->RowHeight(r++);
        return r - 1;
    };
    const int first = lastFull(0);
    Display.PressKey(VK_NEXT);
    EXPECT_EQ(Memo->TopRow(), first);
    EXPECT_EQ(Caret().Line, first) << "the caret moves by as many rows as the view";
    const int second = lastFull(first);
    Display.PressKey(VK_NEXT);
    EXPECT_EQ(Memo->TopRow(), second);
    // Page Up: a window's height of rows above the old top row; one row more would not fit.
    Display.PressKey(VK_PRIOR);
    const int top = Memo->TopRow();
    int above = 0;
    for (int r = top; r < second; ++r)
        above += Memo->RowHeight(r);
    EXPECT_LT(above, Memo->ClientHeight());
    EXPECT_GE(above + Memo->RowHeight(top - 1), Memo->ClientHeight());
}

} // namespace
