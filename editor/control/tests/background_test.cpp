// Backgrounds: gradients, tiles, centring, the fold button, and the memo painting over a gradient.
#include "editor/control/background.h"
#include "memo_fixture.h"

#include "platform/graphics/colors.h"

#include <memory>

namespace {

TEST(Background, GradientBandsFollowTheLargestChannelChange) {
    TBitmap b;
    b.SetSize(512, 4);
    GradientFill(*b.Canvas(), 512, 4, false, clBlack, 0x0000FF); // black to pure red: 256 bands of 3
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(b.Canvas()->Pixels(2, 0), clBlack);
    EXPECT_NE(b.Canvas()->Pixels(3, 0), clBlack);
    EXPECT_EQ(b.Canvas()->Pixels(3, 0), b.Canvas()->Pixels(5, 0));
    const int last = b.Canvas()->Pixels(511, 0);
    EXPECT_GT(GetRValue(static_cast<TColorRef>(last)), 240);
    // One colour: one band over everything.
    GradientFill(*b.Canvas(), 512, 4, true, clGreen, clGreen);
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clGreen);
    EXPECT_EQ(b.Canvas()->Pixels(511, 3), clGreen);
}

class BackgroundTest : public MemoTest {};

TEST_F(BackgroundTest, TileCentreAndStretchFillTheArea) {
    TControlBackground bg(Memo);
    TBitmap pic;
    pic.SetSize(10, 10);
    pic.Canvas()->Brush()->SetColor(clRed);
    pic.Canvas()->FillRect({0, 0, 10, 10});
    pic.Canvas()->SetPixels(0, 0, clBlue);
    EXPECT_FALSE(bg.CanDraw());
    bg.SetBkgndOption(boStretch);
    EXPECT_FALSE(bg.CanDraw()) << "no picture yet";
    bg.SetBackground(&pic);
    EXPECT_TRUE(bg.CanDraw());
    ASSERT_EQ(bg.Rendered()->Width(), Memo->ClientWidth());
    EXPECT_EQ(bg.Rendered()->Canvas()->Pixels(200, 150), clRed);
    bg.SetBkgndOption(boTile);
    TBitmap &r = *bg.Rendered();
    for (int x : {0, 10, 20, 390})
        EXPECT_EQ(r.Canvas()->Pixels(x, 0), clBlue) << x;
    EXPECT_EQ(r.Canvas()->Pixels(5, 5), clRed);
    // Centred, a picture bigger than the area sits at a negative offset.
    TBitmap big;
    big.SetSize(500, 400);
    big.Canvas()->Brush()->SetColor(clRed);
    big.Canvas()->FillRect({0, 0, 500, 400});
    big.Canvas()->SetPixels(250, 200, clBlue);
    bg.SetBackground(&big);
    bg.SetBkgndOption(boCenter);
    EXPECT_EQ(bg.Rendered()->Canvas()->Pixels(200, 150), clBlue);
}

TEST_F(BackgroundTest, FoldButtonSignSizes) {
    struct Case {
        int Size, Inset, Sign;
    };
    for (const Case &c : {Case{11, 2, 5}, Case{9, 2, 3}, Case{7, 2, 1}}) {
        SCOPED_TRACE(c.Size);
        TBitmap b;
        b.SetSize(20, 20);
        b.Canvas()->Brush()->SetColor(clWhite);
        b.Canvas()->FillRect({0, 0, 20, 20});
        DrawFoldButton(*b.Canvas(), 0, 0, false, c.Inset, c.Size);
        // The minus runs along the sign's middle row: count its black pixels.
        const int bw = c.Size - 2 * c.Inset;
        const int y = c.Inset + (bw - c.Sign) / 2 + c.Sign / 2;
        int black = 0;
        for (int x = c.Inset + 1; x < c.Size - c.Inset - 1; ++x)
            black += b.Canvas()->Pixels(x, y) == clBlack;
        EXPECT_EQ(black, c.Sign);
    }
}

TEST_F(BackgroundTest, MemoPaintsItsTextOverTheGradient) {
    Memo->SetOptions({});
    Memo->MemoBackground()->SetGradientBeginColor(clYellow);
    Memo->MemoBackground()->SetGradientEndColor(clYellow);
    Memo->MemoBackground()->SetBkgndOption(boVertGradient);
    Memo->SetText("text");
    Display.ProcessMessages();
    const TSurface s = Display.Snapshot(Memo->Handle());
    EXPECT_EQ(s.Pixel(300, 5), ColorToPixel(clYellow));
    EXPECT_EQ(s.Pixel(300, 200), ColorToPixel(clYellow));
    bool ink = false;
    for (int x = 0; x < 4 * Memo->CharWidth(); ++x)
        for (int y = 0; y < Memo->LineHeight(); ++y)
            ink = ink || s.Pixel(x, y) == ColorToPixel(clWindowText);
    EXPECT_TRUE(ink);
}

} // namespace

namespace {

TEST(DrawingHelpers, MaskedAndTransparentCopiesLeaveTheKeyedPixels) {
    // A 4x2 source: magenta is the key; the rest red, green and blue.
    TBitmap src(4, 2, pf32bit);
    TCanvas &s = *src.Canvas();
    const TColor row[4] = {clFuchsia, clRed, clLime, clBlue};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            s.SetPixels(x, y, row[x]);
    const auto fresh = [] {
        auto d = std::make_unique<TBitmap>(8, 4, pf32bit);
        d->Canvas()->Brush()->SetColor(clYellow);
        d->Canvas()->FillRect({0, 0, 8, 4});
        return d;
    };
    // Same size: the keyed column keeps the destination, the others take the source.
    auto d = fresh();
    DrawTransparent(d->Canvas(), &s, {0, 0, 4, 2}, clFuchsia, {1, 1, 5, 3});
    TCanvas &c = *d->Canvas();
    EXPECT_EQ(c.Pixels(1, 1), clYellow);
    EXPECT_EQ(c.Pixels(2, 1), clRed);
    EXPECT_EQ(c.Pixels(3, 2), clLime);
    EXPECT_EQ(c.Pixels(4, 2), clBlue);
    EXPECT_EQ(c.Pixels(5, 1), clYellow) << "outside the target";
    // Stretched to twice the size: each source pixel covers two columns and rows.
    d = fresh();
    DrawTransparent(d->Canvas(), &s, {0, 0, 4, 2}, clFuchsia, {0, 0, 8, 4});
    TCanvas &e = *d->Canvas();
    EXPECT_EQ(e.Pixels(1, 3), clYellow);
    EXPECT_EQ(e.Pixels(2, 0), clRed);
    EXPECT_EQ(e.Pixels(7, 3), clBlue);
    // A mask of its own: white keeps the destination, black lets the source through.
    TBitmap mask(4, 2, pf32bit);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect({0, 0, 4, 2});
    mask.Canvas()->SetPixels(2, 0, clWhite);
    d = fresh();
    EXPECT_TRUE(MaskedStretchBlt(d->Canvas(), 0, 0, 4, 2, &s, 0, 0, 4, 2, mask.Canvas(), 0, 0));
    EXPECT_EQ(d->Canvas()->Pixels(0, 0), clFuchsia);
    EXPECT_EQ(d->Canvas()->Pixels(2, 0), clYellow);
    EXPECT_EQ(d->Canvas()->Pixels(2, 1), clLime);
}

TEST(DrawingHelpers, FontMetricsGrowWithTheFont) {
    TFont f;
    f.SetName("Courier New");
    f.SetSize(12);
    TTextMetric m;
    GetFontMetrics(f, m);
    EXPECT_GT(m.tmHeight, 0);
    EXPECT_GT(m.tmAveCharWidth, 0);
    f.SetSize(24);
    TTextMetric big;
    GetFontMetrics(f, big);
    EXPECT_GT(big.tmHeight, m.tmHeight);
}

TEST(DrawingHelpers, BorderStyleOfEditLikeControls) {
    const struct {
        TBorderStyle Style;
        bool Ctl3D;
        DWORD Style0, StyleAfter, ExAfter;
    } cases[] = {
        {bsSingleBorder, true, WS_BORDER, 0, WS_EX_CLIENTEDGE},
        {bsSingleBorder, false, 0, WS_BORDER, 0},
        {bsNoBorder, true, WS_BORDER, WS_BORDER, 0},
    };
    for (const auto &c : cases) {
        TCreateParams p;
        p.Style = c.Style0;
        UpdateBorderStyle(p, c.Style, c.Ctl3D);
        EXPECT_EQ(p.Style, c.StyleAfter) << c.Ctl3D;
        EXPECT_EQ(p.ExStyle, c.ExAfter) << c.Ctl3D;
    }
}

TEST_F(MemoTest, ScrollBarShortcutsSetOnlyWhatChanged) {
    Memo->SetScrollBars(ssVertical);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "x\n";
    Memo->SetText(text);
    Display.ProcessMessages();
    const HWND w = Memo->Handle();
    SetScrollRange(w, SB_VERT, 0, 50, 10);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(w, SB_VERT, si);
    EXPECT_EQ(si.nMax, 50);
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(SetScrollPosIfChanged(w, SB_VERT, 7), 0);
    EXPECT_EQ(SetScrollPosIfChanged(w, SB_VERT, 7), 7) << "unchanged: the old position answered";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 7);
    // The memo's own bar follows its top row through the same shortcut.
    Memo->SetTopRow(12);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 12);
}

} // namespace
