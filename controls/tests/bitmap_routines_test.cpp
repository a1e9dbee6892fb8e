#include "controls/bitmap_routines.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Sentinel = 0xFF123456u;

// A 3 x 2 bitmap of distinct colours.
std::unique_ptr<TBitmap> Pattern() {
    auto b = std::make_unique<TBitmap>(3, 2, pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b->Canvas()->SetPixels(x, y, TColor(RGB(uint8_t(10 + x * 60), uint8_t(10 + y * 60), 5)));
    return b;
}

} // namespace

TEST(BitmapRoutines, TileCoversTheRectangleAndCutsTheLastRowAndColumn) {
    auto b = Pattern();
    TSurface s(12, 9, Sentinel);
    TCanvas c(s.View());
    TileBitmap(&c, b.get(), {1, 1, 9, 6});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x < 9 && y >= 1 && y < 6;
            if (!inside) {
                EXPECT_EQ(s.Pixel(x, y), Sentinel) << x << "," << y;
                continue;
            }
            EXPECT_EQ(PixelToRGB(s.Pixel(x, y)), TColorRef(b->Canvas()->Pixels((x - 1) % 3, (y - 1) % 2)))
                << x << "," << y;
        }
}

TEST(BitmapRoutines, TransparentRectLeavesTheKeyColourOut) {
    auto b = Pattern();
    const TColor key = b->Canvas()->Pixels(1, 0);
    TSurface s(6, 4, Sentinel);
    TCanvas c(s.View());
    // The middle column of the source doubled in width: its top pixel is the key colour.
    DrawTransparentBitmapRect(&c, b.get(), {0, 0, 6, 4}, key, {0, 0, 3, 2});
    EXPECT_EQ(s.Pixel(2, 0), Sentinel);
    EXPECT_EQ(s.Pixel(3, 1), Sentinel);
    EXPECT_EQ(PixelToRGB(s.Pixel(0, 0)), TColorRef(b->Canvas()->Pixels(0, 0)));
    EXPECT_EQ(PixelToRGB(s.Pixel(2, 3)), TColorRef(b->Canvas()->Pixels(1, 1)));
    // A system colour key is resolved first.
    TSurface t(3, 2, Sentinel);
    TCanvas ct(t.View());
    TBitmap face(3, 2, pf24bit);
    face.Canvas()->Brush()->SetColor(clBtnFace);
    face.Canvas()->FillRect({0, 0, 3, 2});
    DrawTransparentBitmapRect(&ct, &face, {0, 0, 3, 2}, clBtnFace, {0, 0, 3, 2});
    EXPECT_EQ(t.Pixel(1, 1), Sentinel);
}
