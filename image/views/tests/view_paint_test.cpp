// Painting of the image view, probed pixel by pixel off screen and on the headless display.
#include "view_fixture.h"

#include "platform/graphics/canvas.h"

#include <stdexcept>

namespace {
constexpr uint32_t Red = 0xFF0000, White = 0xFFFFFF;
uint32_t Rgb(TColor C) {
    TColorRef c = ColorToRGB(C);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
} // namespace

TEST_F(ViewTest, SolidBackgroundAroundTheCentredPicture) {
    View->SetBackground(clRed);
    Setup(200, 150, 100, 80, 0x123456);
    EXPECT_EQ(Rendered(0, 0), Red);
    EXPECT_EQ(Rendered(49, 75), Red);
    EXPECT_EQ(Rendered(50, 35), 0x123456u);
    EXPECT_EQ(Rendered(149, 114), 0x123456u);
    EXPECT_EQ(Rendered(150, 114), Red);
    // A blank 1 x 1 picture shows only the background.
    View->Blank();
    EXPECT_EQ(Rendered(100, 75), Red);
}

TEST_F(ViewTest, ChessboardStartsWithTheComplementOfTheColour) {
    View->SetBackground(clWhite);
    View->SetBackgroundStyle(pxbsChessboard);
    Setup(100, 100, 1, 1);
    // The complement of white is 0xFF000000, which resolves as system colour 0.
    uint32_t first = Rgb(clScrollBar);
    ASSERT_NE(first, White);
    EXPECT_EQ(Rendered(0, 0), first);
    EXPECT_EQ(Rendered(15, 15), first);
    EXPECT_EQ(Rendered(16, 0), White);
    EXPECT_EQ(Rendered(0, 16), White);
    EXPECT_EQ(Rendered(16, 16), first);
    View->SetChessboardStyle(12, bsSolid);
    View->Update();
    EXPECT_EQ(Rendered(12, 0), White);
    EXPECT_EQ(Rendered(24, 0), first);
}

TEST_F(ViewTest, GradientHatchesAndDiagonals) {
    View->SetBackground(clRed);
    View->GradientEndColor = TColor(0xFF0000); // blue
    View->SetBackgroundStyle(pxbsGradient);
    Setup(60, 100, 1, 1);
    EXPECT_EQ(Rendered(30, 0), Red);
    EXPECT_EQ(Rendered(30, 99), 0x0000FFu);

    View->SetBackgroundStyle(pxbsHorizontal);
    View->Update();
    int lines = 0, gaps = 0;
    for (int y = 0; y < 16; ++y) {
        uint32_t c = Rendered(5, y);
        lines += c == Red;
        gaps += c == White;
    }
    EXPECT_EQ(lines + gaps, 16) << "hatch gaps are white, never left over";
    EXPECT_GT(lines, 0);
    EXPECT_GT(gaps, lines);

    View->SetBackground(clWhite);
    View->SetBackgroundStyle(pxbsDiagonals);
    View->Update();
    EXPECT_EQ(Rendered(10, 10 * 100 / 60 + 0), Rgb(clScrollBar)) << "on the diagonal";
    EXPECT_EQ(Rendered(50, 5), White);
}

TEST_F(ViewTest, OpaquePictureCoveringTheClientDrawsNoBackground) {
    Setup(50, 40, 100, 100, 0x00FF00);
    Target.SetPixelFormat(pf32bit);
    Target.SetSize(50, 40);
    // A sentinel where the background would go: the picture covers it completely.
    View->SetBackground(clRed);
    View->DrawTo(&Target);
    for (int y : {0, 39})
        for (int x : {0, 49})
            EXPECT_EQ(Target.SurfaceView().Row(y)[x] & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ViewTest, TheBackBufferIsAnnouncedOnlyWhenDrawnAgain) {
    Setup(50, 40, 20, 20);
    int drawn = 0;
    View->OnDrawBackBuffer = [&](TObject *) { ++drawn; };
    View->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(drawn, 1) << "a dirty buffer is rendered and announced";
    View->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(drawn, 1) << "a clean one is only copied to the screen";
    View->Update();
    Display.ProcessMessages();
    EXPECT_EQ(drawn, 2);
}

TEST_F(ViewTest, ZoomedPixelsAndAlphaOverTheBackground) {
    Setup(100, 100, 4, 4, 0);
    TPxBitmap *b = View->GetImageBitmap();
    static_cast<TRGB *>(b->ScanLine(0))[1] = MakeRGB(200, 10, 20);
    View->SetZoom(200);
    // 4 x 4 at 200 % is 8 x 8, centred at 46.
    int x0 = View->OffsetX(), y0 = View->OffsetY();
    EXPECT_EQ(x0, 46);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            EXPECT_EQ(Rendered(x0 + 2 + dx, y0 + dy), 0xC80A14u);
    EXPECT_EQ(Rendered(x0 + 4, y0), 0u);
    EXPECT_EQ(Rendered(x0 + 2, y0 + 2), 0u);

    // Half-transparent red over a white background, then drawn opaque when the alpha is off.
    View->SetBackground(clWhite);
    View->SetZoom(100);
    b->Fill(Fill(0xC80000));
    TPxBitmap *alpha = b->AlphaChannel();
    alpha->Fill(128);
    alpha->SetOpaque(false);
    View->SetEnableAlphaChannel(true);
    uint32_t c = Rendered(View->OffsetX(), View->OffsetY());
    EXPECT_EQ(c, (uint32_t((200 * 128 + 255 * 127 + 127) / 255) << 16) | 0x7F7F);
    View->SetEnableAlphaChannel(false);
    EXPECT_EQ(Rendered(View->OffsetX(), View->OffsetY()), 0xC80000u);

    // Merged into the picture: 200 at alpha 128 over 0 gives 100.
    View->SetBackground(clBlack);
    View->MergeAlphaWithBackground(true);
    EXPECT_FALSE(View->HasAlphaChannel());
    EXPECT_EQ(b->GetPixelRGB(0, 0).r, 100);
}

TEST_F(ViewTest, PaletteGreyAndBilevelPicturesRender) {
    Setup(20, 20, 2, 1);
    TPxBitmap *b = View->GetImageBitmap();
    b->Allocate(2, 1, px1g);
    static_cast<uint8_t *>(b->ScanLine(0))[0] = 0x80; // first pixel white, second black
    View->Update();
    int x = View->OffsetX(), y = View->OffsetY();
    EXPECT_EQ(Rendered(x, y), White);
    EXPECT_EQ(Rendered(x + 1, y), 0u);
    b->Allocate(2, 1, px8g);
    static_cast<uint8_t *>(b->ScanLine(0))[0] = 0x40;
    View->Update();
    EXPECT_EQ(Rendered(x, y), 0x404040u);
}

TEST_F(ViewTest, PixelGridOnlyAtHighZoomWhenAsked) {
    Setup(64, 64, 8, 8, 0x000000);
    View->SetZoom(400);
    View->SetViewXY(0, 0);
    uint32_t inside = Rendered(View->BitmapToScreenX(1) + 1, View->BitmapToScreenY(1));
    EXPECT_EQ(inside, 0u);
    View->ShowPixelGrid = true;
    View->Update();
    EXPECT_EQ(Rendered(View->BitmapToScreenX(1) + 1, View->BitmapToScreenY(1)), White) << "inverted black";
    View->SetZoom(300);
    EXPECT_EQ(Rendered(View->BitmapToScreenX(1) + 1, View->BitmapToScreenY(1)), 0u);
}

TEST_F(ViewTest, WindowShowsTheBackBufferVersionTextAndLockedPaints) {
    View->SetBackground(clRed);
    Setup(200, 150, 100, 80, 0x0000FF);
    Display.ProcessMessages();
    TSurface s = Display.Snapshot(View->Handle());
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 5)), RGB(255, 0, 0));
    EXPECT_EQ(PixelToRGB(s.Pixel(100, 75)), RGB(0, 0, 255));

    // While locked the window keeps what it showed, yet OnPaint still fires.
    int paints = 0;
    View->OnPaint = [&](TObject *) { ++paints; };
    View->LockUpdate();
    View->SetBackground(clLime);
    View->Invalidate();
    Display.ProcessMessages();
    EXPECT_GT(paints, 0);
    EXPECT_EQ(PixelToRGB(Display.Snapshot(View->Handle()).Pixel(5, 5)), RGB(255, 0, 0));
    View->UnlockUpdate();
    Display.ProcessMessages();
    EXPECT_EQ(PixelToRGB(Display.Snapshot(View->Handle()).Pixel(5, 5)), RGB(0, 255, 0));

    // The version text still shows when OnPaint raises.
    View->OnPaint = [](TObject *) { throw std::runtime_error("handler failed"); };
    View->SetDrawVersion(true);
    Display.ProcessMessages();
    s = Display.Snapshot(View->Handle());
    int dark = 0;
    for (int y = 135; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            dark += PixelToRGB(s.Pixel(x, y)) == RGB(0, 0, 0);
    EXPECT_GT(dark, 20);
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 5)), RGB(0, 255, 0));
}

TEST_F(ViewTest, SmoothedZoomBlendsNeighboursAfterTheFilterDelay) {
    Setup(40, 10, 2, 1, 0);
    static_cast<TRGB *>(View->GetImageBitmap()->ScanLine(0))[1] = MakeRGB(200, 200, 200);
    View->SetZoom(1000);
    const int x0 = View->OffsetX(), y = View->OffsetY() + 5;
    // Nearest: a hard edge between the two source pixels.
    EXPECT_EQ(Rendered(x0 + 9, y), 0u);
    EXPECT_EQ(Rendered(x0 + 10, y), 0xC8C8C8u);
    // Smoothed: the pixels about the edge take values in between, rising from left to right.
    View->SetZoomFilter(rfFastLinear);
    uint32_t a = Rendered(x0 + 8, y) & 0xFF, b = Rendered(x0 + 11, y) & 0xFF;
    EXPECT_GT(a, 0u);
    EXPECT_LT(b, 200u);
    EXPECT_LT(a, b);
    EXPECT_EQ(Rendered(x0, y), 0u);
    EXPECT_EQ(Rendered(x0 + 19, y), 0xC8C8C8u);
    // While the filter is delayed after a zoom (or a scroll), nearest pixels are drawn.
    View->DelayZoomFilter = true;
    View->SetZoom(900);
    View->SetZoom(1000);
    EXPECT_GT(View->FilterDelay(), 0);
    EXPECT_EQ(Rendered(x0 + 9, y), 0u);
    for (int i = 0; i < 4; ++i)
        View->DelayTick();
    EXPECT_EQ(View->FilterDelay(), 0);
    EXPECT_GT(Rendered(x0 + 9, y) & 0xFF, 0u);
}

TEST_F(ViewTest, LayersShareTheLargestSizeAndOnlyARealChangeOfLayerIsReported) {
    View->SetBackground(clRed);
    Setup(200, 200, 100, 80, 0x00FF00);
    TPxBitmap second;
    second.Allocate(120, 60, px24RGB);
    second.Fill(Fill(0x0000FF));
    EXPECT_EQ(View->AddLayer(second), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(View->GetLayer(i)->Bitmap->Width(), 120) << i;
        EXPECT_EQ(View->GetLayer(i)->Bitmap->Height(), 80) << i;
    }
    // The new parts take the background colour.
    EXPECT_EQ(PackRGB(View->GetLayer(0)->Bitmap->GetPixelRGB(110, 10)), 0xFF0000u);
    EXPECT_EQ(PackRGB(View->GetLayer(1)->Bitmap->GetPixelRGB(10, 70)), 0xFF0000u);
    std::vector<std::pair<int, TPxLayerEvent>> events;
    View->OnLayerNotify = [&](TObject *, int L, TPxLayerEvent E) { events.push_back({L, E}); };
    View->SetCurrentLayer(0);
    View->SetCurrentLayer(2);
    View->SetCurrentLayer(-1);
    EXPECT_TRUE(events.empty());
    View->SetCurrentLayer(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<int, TPxLayerEvent>{1, pxlSelected}));
    EXPECT_EQ(View->GetImageBitmap(), View->GetLayer(1)->Bitmap);
    // The upper layer covers the lower one.
    EXPECT_EQ(Rendered(View->OffsetX() + 5, View->OffsetY() + 5), 0x0000FFu);
}
