// The control's scroll bars: ranges and positions follow the view, requests scroll it, and hidden
// bars give their room back to the text.
#include "memo_fixture.h"

#include "platform/graphics/surface.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <memory>

namespace {

std::string Lines(int N, int Width = 10) {
    std::string s;
    for (int i = 0; i < N; ++i)
        s += std::string(static_cast<size_t>(Width), static_cast<char>('a' + i % 26)) + "\n";
    return s;
}

SCROLLINFO Info(TEdMemo *M, int Bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(M->Handle(), Bar, si);
    return si;
}

bool HasBar(TEdMemo *M, DWORD Flag) { return (GetWindowLongPtr(M->Handle(), GWL_STYLE) & Flag) != 0; }

TEST_F(MemoTest, ScrollBarsFollowTheViewAndScrollIt) {
    Memo->SetScrollBars(ssBoth);
    Display.ProcessMessages();
    Memo->SetText(Lines(100));
    Display.ProcessMessages();
    ASSERT_TRUE(HasBar(Memo, WS_VSCROLL));
    ASSERT_TRUE(HasBar(Memo, WS_HSCROLL));
    EXPECT_LT(Memo->ClientWidth(), 400) << "the bar takes room from the client area";
    SCROLLINFO v = Info(Memo, SB_VERT);
    EXPECT_EQ(v.nMax, 99);
    EXPECT_EQ(static_cast<int>(v.nPage), Memo->LastVisibleRow() + 1);
    EXPECT_EQ(Info(Memo, SB_HORZ).nMax, 512);

    Memo->SetTopRow(10);
    EXPECT_EQ(Info(Memo, SB_VERT).nPos, 10);
    const int page = Memo->ClientHeight() / Memo->LineHeight();
    struct Step {
        int Bar, Code, TopRow, LeftColumn;
    };
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 11, 0},
        {WM_VSCROLL, SB_LINEUP, 10, 0},
        {WM_VSCROLL, SB_PAGEDOWN, 10 + page, 0},
        {WM_VSCROLL, SB_PAGEUP, 10, 0},
        {WM_HSCROLL, SB_LINERIGHT, 10, 1},
        {WM_HSCROLL, SB_PAGERIGHT, 10, 1 + Memo->VisibleColumns()},
        {WM_HSCROLL, SB_LEFT, 10, 0},
    };
    for (const Step &s : steps) {
        Memo->Perform(s.Bar, static_cast<WPARAM>(s.Code), 0);
        EXPECT_EQ(Memo->TopRow(), s.TopRow) << s.Bar << "/" << s.Code;
        EXPECT_EQ(Memo->LeftColumn(), s.LeftColumn) << s.Bar << "/" << s.Code;
        EXPECT_EQ(Info(Memo, SB_VERT).nPos, Memo->TopRow());
    }
    // A thumb dropped on the track scrolls there.
    SetScrollPos(Memo->Handle(), SB_VERT, 40, false);
    Memo->Perform(WM_VSCROLL, SB_THUMBPOSITION, 0);
    EXPECT_EQ(Memo->TopRow(), 40);
    // Bottom takes the caret to the end of the text and the view with it.
    Memo->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Caret().Line, Memo->Source()->GetLineCount() - 1);
    EXPECT_LE(Memo->TopRow(), Caret().Line);
    EXPECT_GE(Memo->TopRow() + Memo->LastVisibleRow(), Caret().Line);

    // Keyboard scrolling moves the bar as well.
    Memo->Source()->FileStart();
    EXPECT_EQ(Info(Memo, SB_VERT).nPos, 0);

    Display.ProcessMessages();
    TSurface shot = Display.Snapshot(Form->Handle());
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_scroll_bars.png", shot.View());
}

TEST_F(MemoTest, HiddenBarsAppearOnlyWhenTheTextNeedsThem) {
    Memo->SetScrollBars(ssBoth);
    Memo->SetHideScrollBars(true);
    Memo->SetText("short");
    Display.ProcessMessages();
    EXPECT_FALSE(HasBar(Memo, WS_VSCROLL));
    EXPECT_FALSE(HasBar(Memo, WS_HSCROLL));
    EXPECT_EQ(Memo->ClientWidth(), 400);

    Memo->SetText(Lines(100));
    Display.ProcessMessages();
    EXPECT_TRUE(HasBar(Memo, WS_VSCROLL));
    EXPECT_FALSE(HasBar(Memo, WS_HSCROLL)) << "every line fits";

    // Typing a line wider than the window brings the horizontal bar, sized to the longest line.
    Memo->Source()->SetCaretPos(0, 0);
    Memo->Source()->InsertText(EdString(200, U'w'));
    Display.ProcessMessages();
    EXPECT_TRUE(HasBar(Memo, WS_HSCROLL));
    EXPECT_EQ(Info(Memo, SB_HORZ).nMax, 210);

    // Without bars the window keeps its whole client area.
    Memo->SetScrollBars(ssNone);
    Display.ProcessMessages();
    EXPECT_FALSE(HasBar(Memo, WS_VSCROLL));
    EXPECT_EQ(Memo->ClientWidth(), 400);
}

TEST_F(MemoTest, RowsWrappedWiderThanTheWindowScrollByAPixelBar) {
    Memo->SetScrollBars(ssBoth);
    Memo->SetHideScrollBars(true);
    Memo->SetOptions(Memo->Options() << moBreakWordAtMargin);
    Memo->SetMarginPos(101); // rows of up to 100 columns, wider than the window
    Memo->SetWordWrap(true);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "word ";
    Memo->SetText(text + "\nshort");
    Display.ProcessMessages();
    const int cw = Memo->CharWidth();
    ASSERT_TRUE(HasBar(Memo, WS_HSCROLL));
    SCROLLINFO h = Info(Memo, SB_HORZ);
    EXPECT_EQ(static_cast<int>(h.nPage), Memo->ClientWidth());
    EXPECT_EQ(h.nMax, Memo->TextLeft() + 101 * cw);
    const int last = 101 - Memo->VisibleColumns(); // the row's last cell at the right edge

    struct Step {
        int Code, TrackPos, LeftColumn;
    };
    const Step steps[] = {
        {SB_LINERIGHT, 0, 1},
        {SB_PAGERIGHT, 0, 1 + Memo->VisibleColumns()},
        {SB_LEFT, 0, 0},
        {SB_THUMBPOSITION, 10 * cw + cw / 2 + 1, 11}, // nearest whole column
        {SB_THUMBPOSITION, 10 * cw + cw / 2 - 1, 10},
        {SB_RIGHT, 0, last},
        {SB_LINERIGHT, 0, last}, // no further than the rows need
        {SB_PAGERIGHT, 0, last},
    };
    for (const Step &s : steps) {
        if (s.Code == SB_THUMBPOSITION)
            SetScrollPos(Memo->Handle(), SB_HORZ, s.TrackPos, false);
        Memo->Perform(WM_HSCROLL, static_cast<WPARAM>(s.Code), 0);
        EXPECT_EQ(Memo->LeftColumn(), s.LeftColumn) << s.Code << "/" << s.TrackPos;
        EXPECT_EQ(Info(Memo, SB_HORZ).nPos, Memo->LeftColumn() * cw) << "the thumb counts pixels";
    }
    // The caret's column is brought into view: the end of the first row lies beyond the window.
    Memo->Perform(WM_HSCROLL, SB_LEFT, 0);
    Memo->Source()->SetCaretPos(0, 0);
    Memo->CaretToLineEnd();
    const TPoint caret = Memo->CaretPixel();
    EXPECT_GT(Memo->LeftColumn(), 0);
    EXPECT_GE(caret.x, Memo->TextLeft());
    EXPECT_LT(caret.x, Memo->ClientWidth());
    EXPECT_EQ(Memo->PosAtPixel(caret.x, caret.y), Memo->Source()->CaretPoint()) << "hit test follows the scroll";
    Display.ProcessMessages();
    SaveSurfaceToPng(TEST_BINARY_DIR "/memo_wrap_scrolled.png", Display.Snapshot(Form->Handle()).View());

    // Rows that fit the window again need no bar and no sideways scroll.
    Memo->SetMarginPos(20);
    Display.ProcessMessages();
    EXPECT_FALSE(HasBar(Memo, WS_HSCROLL));
    EXPECT_EQ(Memo->LeftColumn(), 0);
}

} // namespace

namespace {

TEST_F(MemoTest, ScrollingReportsItsDeltaAndTheThumbShowsTheLine) {
    Memo->SetScrollBars(ssVertical);
    Memo->SetText(Lines(100));
    Display.ProcessMessages();
    std::vector<std::pair<TScrollStyle, int>> scrolls;
    Memo->OnMemoScroll = [&](TObject *, TScrollStyle S, int D) { scrolls.emplace_back(S, D); };
    Memo->SetTopRow(2);
    Memo->ScrollRows(-5); // limited to the text
    Memo->ScrollRows(-1); // nothing left to scroll: no report
    Memo->ScrollColumns(3);
    EXPECT_EQ(scrolls, (std::vector<std::pair<TScrollStyle, int>>{{ssVertical, -2}, {ssHorizontal, 3}}));

    Memo->SetOptions(Memo->Options() << moShowScrollHint);
    SetScrollPos(Memo->Handle(), SB_VERT, 30, false);
    Memo->Perform(WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(Memo->TopRow(), 30) << "thumb tracking follows at once";
    ASSERT_NE(Memo->ScrollHint(), nullptr);
    EXPECT_TRUE(Memo->ScrollHint()->Visible());
    EXPECT_EQ(Memo->ScrollHint()->Caption(), "Line 31");
    // The hint stands at the client area's right edge.
    const TPoint origin = Memo->ClientOrigin();
    EXPECT_EQ(Memo->ScrollHint()->BoundsRect().Right, origin.x + Memo->ClientWidth());

    Memo->OnVerticalScroll = [](TObject *, int Line, bool, bool &, AnsiString &Hint) {
        Hint = "Row " + std::to_string(Line);
    };
    SetScrollPos(Memo->Handle(), SB_VERT, 40, false);
    Memo->Perform(WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(Memo->ScrollHint()->Caption(), "Row 40");
    Memo->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_FALSE(Memo->ScrollHint()->Visible());
}

} // namespace

TEST_F(MemoTest, TextGivenBeforeTheWindowExistsSetsTheBars) {
    // A window built and filled before it is first shown, as a dialog is.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 320);
    auto *memo = new TEdMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, 400, 300);
    memo->SetScrollBars(ssBoth);
    memo->SetHideScrollBars(true);
    memo->SetText(std::string(150, 'x') + "\nshort\n");
    form->Show();
    Display.ProcessMessages();
    EXPECT_TRUE(HasBar(memo, WS_HSCROLL));
    EXPECT_FALSE(HasBar(memo, WS_VSCROLL)) << "three rows fit";
    const SCROLLINFO h = Info(memo, SB_HORZ);
    EXPECT_EQ(h.nMax, 150) << "the bar spans the longest line";
    EXPECT_EQ(static_cast<int>(h.nPage), memo->VisibleColumns() + 1);
}
