// Painting probed on the window's off-screen surface: gutter, selection, caret line, margin column,
// line numbers and text colours.
#include "memo_fixture.h"

#include "editor/dialogs/history_edit.h"
#include "editor/dialogs/search_dialogs.h"
#include "platform/core/streams.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"
#include "platform/ui/window_manager.h"

namespace {

constexpr TColor Gutter = 0xE0E0E0, SelBack = 0x804000, SelText = 0x00FFFF, CaretLine = 0xC0FFFF, Margin = 0x0000FF;

class PaintTest : public MemoTest {
  protected:
    void SetUp() override {
        MemoTest::SetUp();
        Memo->SetOptions({moDrawGutter, moDrawMargin});
        Memo->GutterBrush()->SetColor(Gutter);
        Memo->SetSelBackColor(SelBack);
        Memo->SetSelTextColor(SelText);
        Memo->LineHighlight()->SetVisible(true);
        Memo->LineHighlight()->Brush()->SetColor(CaretLine);
        Memo->LineHighlight()->Pen()->SetColor(Margin);
        Memo->MarginPen()->SetColor(Margin);
        Memo->SetMarginPos(30);
        Memo->SetText("hello world\nsecond line\nthird\n\tx");
    }
    TSurface Shot() {
        Display.ProcessMessages();
        return Display.Snapshot(Memo->Handle());
    }
    // The pixel in the middle of the cell of a text position (client coordinates).
    uint32_t Cell(const TSurface &S, TMemoPoint P, int Dy = 0) {
        const TPoint p = Memo->TextPosToPixel(P);
        return S.Pixel(p.x + Memo->CharWidth() / 2, p.y + Memo->LineHeight() / 2 + Dy);
    }
    static bool HasColor(const TSurface &S, TRect R, TColor C) {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (S.Pixel(x, y) == ColorToPixel(C))
                    return true;
        return false;
    }
};

TEST_F(PaintTest, SelectionCaretLineMarginAndGutter) {
    Memo->Source()->SetCaretPos(2, 2);
    Memo->Source()->SetSelection(stStreamSel, 6, 0, 3, 1); // "world" and the break, "sec"
    const TSurface s = Shot();
    const int cw = Memo->CharWidth(), lh = Memo->LineHeight();
    EXPECT_EQ(s.Pixel(4, 4), ColorToPixel(Gutter));
    EXPECT_EQ(s.Pixel(4, 3 * lh + 4), ColorToPixel(Gutter));
    // The space before "world" is not selected; the rest of the row after the line's end is (the
    // selection runs on to the next line), and so is "sec" but not "ond".
    EXPECT_EQ(Cell(s, {5, 0}), ColorToPixel(clWindow));
    EXPECT_EQ(Cell(s, {11, 0}), ColorToPixel(SelBack));
    EXPECT_EQ(Cell(s, {20, 0}), ColorToPixel(SelBack));
    const TPoint w = Memo->TextPosToPixel({6, 0});
    EXPECT_TRUE(HasColor(s, {w.x, w.y, w.x + 5 * cw, w.y + lh}, SelText)) << "selected text in its colour";
    EXPECT_FALSE(HasColor(s, {w.x, w.y, w.x + 5 * cw, w.y + lh}, clWindowText));
    EXPECT_EQ(Cell(s, {0, 1}, -lh / 2 + 1), ColorToPixel(SelBack));
    EXPECT_EQ(Cell(s, {4, 1}, -lh / 2 + 1), ColorToPixel(clWindow));
    // The caret's line is shaded to the right edge, other lines are not.
    EXPECT_EQ(Cell(s, {8, 2}), ColorToPixel(CaretLine));
    EXPECT_EQ(Cell(s, {12, 3}), ColorToPixel(clWindow));
    // The margin column at character 30.
    const int mx = Memo->TextLeft() + 30 * cw;
    EXPECT_EQ(s.Pixel(mx, lh / 2), ColorToPixel(Margin));
    EXPECT_EQ(s.Pixel(mx, 3 * lh + lh / 2), ColorToPixel(Margin));
    // The tab leaves its eight cells blank and "x" starts at the ninth.
    const TPoint x = Memo->TextPosToPixel({8, 3});
    EXPECT_FALSE(HasColor(s, {Memo->TextLeft(), x.y, x.x, x.y + lh}, clWindowText));
    EXPECT_TRUE(HasColor(s, {x.x, x.y, x.x + cw, x.y + lh}, clWindowText));
}

TEST_F(PaintTest, AFilesTabCharactersShowAtTheStopsAndTakeTheCaretByColumn) {
    // Loaded with the default options: the tabs stay in the lines.
    TStringStream file("\tx\r\nab\tc  \r\n");
    Memo->Source()->LoadFromStream(&file);
    ASSERT_EQ(EdToUtf8(Memo->Source()->Strings().GetRawLine(1)), "ab\tc  ");
    const TSurface s = Shot();
    Display.SaveSnapshot(Memo->Handle(), TEST_BINARY_DIR "/memo_file_tabs.png");
    const int cw = Memo->CharWidth(), lh = Memo->LineHeight();
    // The default tab stops are "9,17": both tabs end at column 9.
    for (const TMemoPoint ink : {TMemoPoint{9, 0}, TMemoPoint{9, 1}}) {
        const TPoint p = Memo->TextPosToPixel(ink);
        EXPECT_TRUE(HasColor(s, {p.x, p.y, p.x + cw, p.y + lh}, clWindowText)) << ink.Line;
    }
    const TPoint gap = Memo->TextPosToPixel({2, 1});
    EXPECT_FALSE(HasColor(s, {gap.x, gap.y, gap.x + 7 * cw, gap.y + lh}, clWindowText)) << "the tab's cells are blank";
    // A click on "c" puts the caret at its display column; End counts columns too.
    Display.Click(ScreenAt({9, 1}));
    EXPECT_EQ(Caret().Char, 9);
    EXPECT_EQ(Caret().Line, 1);
    Display.PressKey(VK_END);
    EXPECT_EQ(Caret().Char, 10);
    // Selecting across the tab copies the tab itself.
    Display.PressKey(VK_HOME);
    Display.PressKey(VK_END, TShiftState{ssShift});
    Display.SetClipboardText("");
    Display.PressKey('C', TShiftState{ssCtrl});
    EXPECT_EQ(Display.ClipboardText(), "ab\tc");
    // Passing over the line leaves the file's blanks and tabs as they were.
    Display.PressKey(VK_UP);
    Display.PressKey(VK_DOWN);
    Display.PressKey(VK_DOWN);
    EXPECT_FALSE(Memo->Source()->Modified());
    EXPECT_EQ(EdToUtf8(Memo->Source()->Strings().GetRawLine(1)), "ab\tc  ");
}

TEST_F(PaintTest, GutterBrushFillsAndMarginPenDrawsTheMargin) {
    const int gw = Memo->EffectiveGutterWidth(), mx = Memo->TextLeft() + 30 * Memo->CharWidth();
    Memo->SetGutterBackColor(clYellow);
    Memo->SetGutterLineColor(clGreen);
    Memo->GutterBrush()->SetStyle(bsDiagCross);
    Memo->MarginPen()->SetWidth(5);
    EXPECT_EQ(Memo->MarginPen()->Width(), 2) << "held to two pixels";
    TSurface s = Shot();
    // A hatched gutter shows the brush colour and gaps; the fill stops before the two edge lines.
    EXPECT_TRUE(HasColor(s, {0, 0, gw - 2, 8}, Gutter));
    bool gap = false;
    for (int x = 0; x < 8; ++x)
        gap = gap || s.Pixel(x, 1) != ColorToPixel(Gutter);
    EXPECT_TRUE(gap) << "not filled solid";
    EXPECT_FALSE(HasColor(s, {0, 0, gw - 2, 40}, clYellow));
    EXPECT_EQ(s.Pixel(gw - 2, 5), ColorToPixel(clYellow));
    EXPECT_EQ(s.Pixel(gw - 1, 5), ColorToPixel(clGreen));
    // The margin takes the pen's width and then its style (below the framed caret line).
    const int top = Memo->LineHeight(), h = 3 * Memo->LineHeight();
    auto ink = [&](int X) {
        int n = 0;
        for (int y = top; y < top + h; ++y)
            n += s.Pixel(X, y) == ColorToPixel(Margin);
        return n;
    };
    EXPECT_EQ(ink(mx), h);
    EXPECT_EQ(ink(mx + 1), h) << "two pixels wide";
    Memo->MarginPen()->SetWidth(1);
    Memo->MarginPen()->SetStyle(psDot);
    s = Shot();
    EXPECT_GT(ink(mx), 0);
    EXPECT_LT(ink(mx), h) << "dotted";
    EXPECT_EQ(ink(mx + 1), 0);
    // The gutter's hatch does not carry over into the rows painted after it.
    const TPoint end = Memo->TextPosToPixel({12, 3});
    for (int x = end.x; x < end.x + 16; ++x)
        EXPECT_EQ(s.Pixel(x, end.y + 1), ColorToPixel(clWindow)) << x;
}

TEST_F(PaintTest, HiddenSelectionShowsOnlyWithTheFocusAndHiddenCaretNever) {
    auto *other = new TEdMemo(Form);
    other->SetParent(Form);
    other->SetBounds(0, 302, 50, 16);
    Memo->Source()->SetSelection(stStreamSel, 0, 0, 5, 0);
    other->SetFocus();
    const int top = -Memo->LineHeight() / 2 + 1; // above the ink
    EXPECT_EQ(Cell(Shot(), {1, 0}, top), ColorToPixel(SelBack)) << "shown without the focus by default";
    Memo->SetHideSelection(true);
    EXPECT_EQ(Cell(Shot(), {1, 0}, top), ColorToPixel(clWindow));
    EXPECT_FALSE(Memo->IsCharSelected(1, 0));
    Memo->SetFocus();
    EXPECT_EQ(Cell(Shot(), {1, 0}, top), ColorToPixel(SelBack));
    EXPECT_TRUE(Memo->IsCharSelected(1, 0));
    EXPECT_FALSE(Memo->IsCharSelected(5, 0)) << "the selection ends before its end column";

    HWND window = nullptr;
    TRect caret;
    ASSERT_TRUE(GetCaretOverlay(window, caret));
    Memo->SetHideCaret(true);
    EXPECT_FALSE(GetCaretOverlay(window, caret));
    other->SetFocus();
    Memo->SetFocus();
    EXPECT_FALSE(GetCaretOverlay(window, caret)) << "not made again on entering";
    Memo->SetHideCaret(false);
    EXPECT_TRUE(GetCaretOverlay(window, caret));
}

// A find marks its hit in the match colours and scrolls it into view from the side the search came
// from; the shared find window moves off the hit.
TEST_F(PaintTest, FoundTextShowsInTheMatchColoursAndComesIntoView) {
    Memo->SetMatchColor(clYellow);
    Memo->SetMatchBackColor(clPurple);
    Memo->LineHighlight()->SetVisible(false);
    Memo->SetBounds(0, 0, 400, 200); // wholly inside the form
    AnsiString text;
    for (int i = 0; i < 40; ++i)
        text += AnsiString(90, 'a' + i % 20) + "\n";
    text += " needle " + AnsiString(90, 'z');
    Memo->SetText(text);
    TSearchOptions &o = GetSearchOptions();
    // The options are shared by every test.
    struct Restore {
        TSearchOptions &O;
        bool Case, Whole, Regex;
        TSearchDirection Direction;
        TSearchScope Scope;
        TSearchOrigin Origin;
        EdString Text;
        ~Restore() {
            O.CaseSensitive = Case;
            O.WholeWordsOnly = Whole;
            O.RegularExpr = Regex;
            O.Direction = Direction;
            O.Scope = Scope;
            O.Origin = Origin;
            O.TextToFind = Text;
        }
    } restore{o, o.CaseSensitive, o.WholeWordsOnly, o.RegularExpr, o.Direction, o.Scope, o.Origin, o.TextToFind};
    o.CaseSensitive = o.WholeWordsOnly = o.RegularExpr = false;
    o.Scope = ssGlobal;
    o.Origin = soEntireScope;
    o.TextToFind = U"needle";
    const int under = Memo->LineHeight() / 2 - 1; // below the ink of "needle"
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        o.Direction = forward ? sdForward : sdBackward;
        Memo->Source()->SetCaretPos(forward ? 0 : 60, forward ? 0 : 40);
        Memo->SetTopRow(0);
        Memo->SetLeftColumn(60);
        Memo->Source()->DoFind();
        EXPECT_EQ(Memo->Source()->FoundRect(), (TMemoRect{1, 40, 7, 41}));
        EXPECT_LE(Memo->LeftColumn(), 1) << "the hit's start is in view";
        EXPECT_GT(Memo->TopRow(), 0);
        const TSurface s = Shot();
        for (int ch = 1; ch < 7; ++ch)
            EXPECT_EQ(Cell(s, {ch, 40}, under), ColorToPixel(clPurple)) << ch;
        EXPECT_EQ(Cell(s, {7, 40}, under), ColorToPixel(clWindow));
        const TPoint from = Memo->TextPosToPixel({1, 40}), to = Memo->TextPosToPixel({7, 40});
        EXPECT_TRUE(HasColor(s, {from.x, from.y, to.x, to.y + Memo->LineHeight()}, clYellow));
        // The mark lasts until the next change of the view's text or caret.
        Display.PressKey(VK_HOME);
        EXPECT_EQ(Cell(Shot(), {3, 40}, under), ColorToPixel(clWindow));
    }

    // The shared find window stands over the hit: it moves below it.
    o.Direction = sdForward;
    SetModalSearchDialogs(false);
    Memo->Source()->SetCaretPos(0, 0);
    Memo->SetTopRow(0);
    ASSERT_TRUE(ShowSearchForm(*Memo->Source(), false));
    TFrmSearRepl *f = SearchReplaceForm();
    ASSERT_NE(f, nullptr);
    f->SearText->SetText("needle");
    Display.ProcessMessages();
    Memo->SetTopRow(40);
    const TPoint hit = Memo->ClientToScreen(Memo->TextPosToPixel({1, 40}));
    f->SetBounds(hit.x - 10, hit.y - 10, f->Width(), f->Height());
    Memo->SetTopRow(0);
    Display.ClickControl(f->FindBtn);
    EXPECT_EQ(Memo->Source()->FoundRect(), (TMemoRect{1, 40, 7, 41}));
    const TPoint shown = Memo->ClientToScreen(Memo->TextPosToPixel({1, 40}));
    EXPECT_GE(f->Top(), shown.y + Memo->LineHeight()) << "below the found line";
    SetModalSearchDialogs(true);
    SetActiveMemoSource(nullptr);
    Display.ClickControl(f->CloseBtn);
    Display.ProcessMessages();
}

TEST_F(PaintTest, ScrolledViewDrawsFromTheTopRowAndLineNumbersFollow) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += (i == 20 ? "target" : "") + std::string("\n");
    Memo->SetText(text);
    Memo->SetOptions({moDrawGutter, moLineNumbers});
    Memo->SetLineNumColor(clGray);
    Memo->SetTopRow(20);
    const TSurface s = Shot();
    const int lh = Memo->LineHeight();
    // Row 0 shows line 20: ink in its text cells, and its number in the numbers column.
    EXPECT_TRUE(HasColor(s, {Memo->TextLeft(), 0, Memo->TextLeft() + 6 * Memo->CharWidth(), lh}, clWindowText));
    EXPECT_FALSE(HasColor(s, {Memo->TextLeft(), lh, Memo->TextLeft() + 6 * Memo->CharWidth(), 2 * lh}, clWindowText));
    EXPECT_TRUE(HasColor(s, {Memo->GutterWidth(), 0, Memo->TextLeft(), lh}, clGray));
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_paint.png", const_cast<TSurface &>(s).View());
}

TEST_F(PaintTest, WrappedRowsPaintTheirPieces) {
    Memo->SetOptions({});
    Memo->SetText("alpha beta gamma");
    Memo->SetWordWrap(true);
    Memo->SetBounds(0, 0, 7 * Memo->CharWidth() + 2, 100);
    const TSurface s = Shot();
    const int lh = Memo->LineHeight(), cw = Memo->CharWidth();
    // Row 1 holds "beta " and row 2 "gamma"; nothing is drawn beyond a row's characters.
    EXPECT_TRUE(HasColor(s, {0, lh, 4 * cw, 2 * lh}, clWindowText));
    EXPECT_FALSE(HasColor(s, {5 * cw, lh, 7 * cw, 2 * lh}, clWindowText));
    EXPECT_TRUE(HasColor(s, {0, 2 * lh, 5 * cw, 3 * lh}, clWindowText));
}

TEST_F(PaintTest, SpecialSymbolsAndSeparators) {
    Memo->SetOptions({moDrawSpecialSymbols});
    Memo->SpecialSymbols()->SetEOLString("<");
    Memo->SpecialSymbols()->SetEOFString("#");
    Memo->LineSeparator()->SetOptions({moDrawLineSeparator});
    Memo->LineSeparator()->Pen()->SetColor(Margin);
    Memo->LineSeparator()->Pen()->SetWidth(5);
    EXPECT_EQ(Memo->LineSeparator()->Pen()->Width(), 2) << "pens are at most 2 wide";
    Memo->SetText("ab\ncd");
    const TSurface s = Shot();
    const int cw = Memo->CharWidth(), lh = Memo->LineHeight();
    auto ink = [&](int c0, int c1, int row) {
        for (int y = row * lh; y < (row + 1) * lh - 2; ++y)
            for (int x = c0 * cw; x < c1 * cw; ++x)
                if (s.Pixel(x, y) == ColorToPixel(clWindowText))
                    return true;
        return false;
    };
    EXPECT_TRUE(ink(2, 3, 0)) << "the line-end symbol after the first line";
    EXPECT_FALSE(ink(2, 3, 1)) << "none after the last line";
    auto grey = [&](int row) {
        for (int y = row * lh; y < (row + 1) * lh; ++y)
            for (int x = 0; x < cw; ++x)
                if (s.Pixel(x, y) == ColorToPixel(clGrayText))
                    return true;
        return false;
    };
    EXPECT_TRUE(grey(2)) << "the end-of-text symbol below the last line";
    EXPECT_EQ(s.Pixel(10 * cw, lh - 1), ColorToPixel(Margin)) << "the separator under the line";
    EXPECT_EQ(s.Pixel(10 * cw, 2 * lh - 1), ColorToPixel(Margin));
    // Symbols off: nothing after the text.
    Memo->SetOptions({});
    const TSurface plain = Shot();
    bool any = false;
    for (int y = 0; y < lh - 2; ++y)
        for (int x = 2 * cw; x < 3 * cw; ++x)
            any = any || plain.Pixel(x, y) == ColorToPixel(clWindowText);
    EXPECT_FALSE(any);
}

TEST(SpecialSymbols, BinaryFormKeepsEveryByteAndChecksItsLength) {
    const AnsiString eol = "\xb6\x01\xff";
    const std::string block = TSpecialSymbols::WriteBinary(eol);
    EXPECT_EQ(block, std::string("\x03\0\0\0", 4) + eol);
    AnsiString back;
    ASSERT_TRUE(TSpecialSymbols::ReadBinary(block, back));
    EXPECT_EQ(back, eol);
    AnsiString untouched = "x";
    EXPECT_FALSE(TSpecialSymbols::ReadBinary(std::string("\x09\0\0\0ab", 6), untouched));
    EXPECT_EQ(untouched, "x");
    // A highlight takes visibility, pen and brush from another but keeps its shape.
    TLineHighlight a, b;
    b.SetShape(shSingleLine);
    b.SetVisible(true);
    a.Assign(b);
    EXPECT_TRUE(a.Visible());
    EXPECT_EQ(a.Shape(), shDoubleLine);
}

} // namespace

namespace {

TEST_F(MemoTest, ReadOnlyColourAndWrappedTextSelectsOnlyStreams) {
    Memo->SetOptions({moUseReadOnlyColor});
    Memo->SetReadOnlyColor(clSilver);
    Memo->SetText("text");
    Memo->SetReadOnly(true);
    Display.ProcessMessages();
    EXPECT_EQ(Display.Snapshot(Memo->Handle()).Pixel(300, 100), ColorToPixel(clSilver));
    Memo->SetReadOnly(false);
    Display.ProcessMessages();
    EXPECT_EQ(Display.Snapshot(Memo->Handle()).Pixel(300, 100), ColorToPixel(clWindow));
    // Word wrap narrows the block option and gives it back.
    EXPECT_EQ(Memo->BlockOption(), bkBoth);
    Memo->SetWordWrap(true);
    EXPECT_EQ(Memo->BlockOption(), bkStreamSel);
    Memo->SetWordWrap(false);
    EXPECT_EQ(Memo->BlockOption(), bkBoth);
    // Set in between, it stays.
    Memo->SetWordWrap(true);
    Memo->SetBlockOption(bkNone);
    Memo->SetWordWrap(false);
    EXPECT_EQ(Memo->BlockOption(), bkNone);
}

} // namespace

namespace {

class LineStyleTest : public PaintTest {
  protected:
    // The text style behind a line state, by its name.
    int StyleIndex(const char *Name) {
        for (int i = 0; i < Memo->TextStyles()->Count(); ++i)
            if (Memo->TextStyles()->Items(i)->Name() == Name)
                return i;
        ADD_FAILURE() << Name;
        return 0;
    }
    bool HasInk(const TSurface &S, int Line, int From, int To, TColor C) {
        const TPoint a = Memo->TextPosToPixel({From, Line});
        return HasColor(S, {a.x, a.y, a.x + (To - From) * Memo->CharWidth(), a.y + Memo->LineHeight()}, C);
    }
};

TEST_F(LineStyleTest, LineStatesPaintTheirStyleAndSelectionOnThemIsInverted) {
    Memo->LineHighlight()->SetVisible(false);
    const int breakPoint = StyleIndex("BreakPoint"), error = StyleIndex("Error line");
    const TColor bpBack = Memo->TextStyles()->Items(breakPoint)->Color();
    const TColor errBack = Memo->TextStyles()->Items(error)->Color();
    const TColor errInk = Memo->TextStyles()->Items(error)->Font()->Color();
    Memo->Source()->SetLineState(0, breakPoint);
    Memo->Source()->SetSelection(stStreamSel, 1, 2, 3, 2); // "hi" of "third"
    // Last: the temporary highlight goes with the next caret or selection change.
    Memo->Source()->SetTempHighlight(2, error);
    TSurface s = Shot();
    Display.SaveSnapshot(Memo->Handle(), TEST_BINARY_DIR "/memo_line_styles.png");
    // The whole line in the style's background, up to the window's edge, and its text in the
    // style's ink.
    EXPECT_EQ(Cell(s, {8, 0}), ColorToPixel(bpBack));
    EXPECT_EQ(Cell(s, {40, 0}), ColorToPixel(bpBack));
    EXPECT_EQ(Cell(s, {0, 2}, -Memo->LineHeight() / 2 + 1), ColorToPixel(errBack));
    EXPECT_EQ(Cell(s, {40, 2}), ColorToPixel(errBack));
    EXPECT_TRUE(HasInk(s, 2, 0, 1, errInk));
    EXPECT_EQ(Cell(s, {20, 1}), ColorToPixel(clWindow)) << "a line without a state";
    // Selected text on a line style: the style's colours swapped.
    EXPECT_EQ(Cell(s, {1, 2}, -Memo->LineHeight() / 2 + 1), ColorToPixel(errInk));
    EXPECT_TRUE(HasInk(s, 2, 1, 3, errBack));
    // moDisableInvertedSel: the usual selection colours there too.
    Memo->SetOptions(Memo->Options() + TMemoOptions{moDisableInvertedSel});
    s = Shot();
    EXPECT_EQ(Cell(s, {1, 2}, -Memo->LineHeight() / 2 + 1), ColorToPixel(SelBack));
    // The temporary highlight goes with the next change (here a caret move); the line's own
    // state stays.
    Memo->Source()->SetCaretPos(0, 1);
    s = Shot();
    EXPECT_EQ(Cell(s, {40, 2}), ColorToPixel(clWindow));
    EXPECT_EQ(Cell(s, {40, 0}), ColorToPixel(bpBack));
    // Cleared on its own, outside any change, it goes from the screen as well.
    Memo->Source()->SetTempHighlight(1, error);
    EXPECT_EQ(Cell(Shot(), {40, 1}), ColorToPixel(errBack));
    Memo->Source()->ClearTempHighlight();
    EXPECT_EQ(Cell(Shot(), {40, 1}), ColorToPixel(clWindow));
    EXPECT_EQ(Memo->Source()->GetLineState(1), 0);
}

TEST_F(LineStyleTest, ColouredLineStyleKeepsTheSyntaxInk) {
    Memo->LineHighlight()->SetVisible(false);
    // A style byte of our own on "hello" (through the colour-style event), then a line state.
    Memo->TextStyles()->Items(3)->Font()->SetColor(clGreen);
    Memo->OnGetColorStyle = [](TObject *, TPoint P, int &Style) {
        if (P.y == 0 && P.x <= 5)
            Style = 3;
    };
    const int error = StyleIndex("Error line");
    Memo->Source()->SetLineState(0, error);
    TSurface s = Shot();
    EXPECT_FALSE(HasInk(s, 0, 0, 5, clGreen)) << "the line style's ink wins";
    Memo->SetOptions(Memo->Options() + TMemoOptions{moColoredLineStyle});
    s = Shot();
    EXPECT_TRUE(HasInk(s, 0, 0, 5, clGreen));
    EXPECT_EQ(Cell(s, {40, 0}), ColorToPixel(Memo->TextStyles()->Items(error)->Color()));
}

TEST_F(LineStyleTest, DisabledMemoPaintsGreyTextAndNoSelection) {
    Memo->LineHighlight()->SetVisible(false);
    Memo->SetDisabledColor(clGrayText);
    Memo->Source()->SetSelection(stStreamSel, 0, 0, 5, 0);
    Memo->SetEnabled(false);
    const TSurface s = Shot();
    Display.SaveSnapshot(Memo->Handle(), TEST_BINARY_DIR "/memo_disabled.png");
    EXPECT_FALSE(Memo->Source()->HasSelection());
    EXPECT_TRUE(HasInk(s, 0, 0, 5, clGrayText));
    EXPECT_FALSE(HasInk(s, 0, 0, 11, clWindowText));
    Memo->SetEnabled(true);
    const TSurface t = Shot();
    EXPECT_TRUE(HasInk(t, 0, 0, 5, clWindowText));
    EXPECT_FALSE(HasInk(t, 0, 0, 11, clGrayText));
}

TEST_F(LineStyleTest, SelectOnlyTextLeavesTheRoomAfterTheLine) {
    Memo->LineHighlight()->SetVisible(false);
    Memo->Source()->SetSelection(stStreamSel, 6, 0, 3, 1);
    TSurface s = Shot();
    EXPECT_EQ(Cell(s, {20, 0}), ColorToPixel(SelBack));
    Memo->SetOptions(Memo->Options() + TMemoOptions{moSelectOnlyText});
    s = Shot();
    EXPECT_EQ(Cell(s, {20, 0}), ColorToPixel(clWindow));
    EXPECT_EQ(Cell(s, {8, 0}), ColorToPixel(SelBack)) << "the text itself stays selected";
    // A block selection is a rectangle: it still covers the room past a short line.
    Memo->Source()->SetSelection(stBlockSel, 2, 2, 8, 3);
    s = Shot();
    EXPECT_EQ(Cell(s, {7, 2}), ColorToPixel(SelBack));
}

TEST_F(LineStyleTest, CustomStringAndCustomDrawSeeEachRun) {
    Memo->LineHighlight()->SetVisible(false);
    // The handler shows line 1 in capitals; a custom draw blanks every run it is offered on line 2.
    Memo->OnCustomString = [](TObject *, AnsiString &S, AnsiString &) {
        if (S == "second line")
            S = "SECOND LINE";
    };
    std::vector<std::pair<int, AnsiString>> before;
    int after = 0;
    Memo->OnCustomDraw = [&](TObject *, TCanvas *C, const TRect &R, int Line, int, const AnsiString &S,
                             TDrawStates State, bool &Handled) {
        if (State.Contains(dsBeforePaint) && State.Contains(dsText))
            before.emplace_back(Line, S);
        if (State.Contains(dsAfterPaint))
            ++after;
        if (Line == 2 && State.Contains(dsBeforePaint)) {
            C->Brush()->SetColor(clYellow);
            C->FillRect(R);
            Handled = true;
        }
    };
    const TSurface s = Shot();
    EXPECT_NE(std::find(before.begin(), before.end(), std::make_pair(1, AnsiString("SECOND LINE"))), before.end());
    EXPECT_NE(std::find(before.begin(), before.end(), std::make_pair(2, AnsiString("third"))), before.end());
    EXPECT_GT(after, 0);
    EXPECT_EQ(Cell(s, {2, 2}), ColorToPixel(clYellow));
    EXPECT_FALSE(HasInk(s, 2, 0, 5, clWindowText)) << "a handled run draws no text";
}

} // namespace
