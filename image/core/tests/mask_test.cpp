// Selection masks: pixels and the bounding box, polygon filling, moving, resizing, copying through
// the mask and the three drawings.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/mask/px_mask.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows of the mask as text, '#' for a set pixel.
std::string Dump(const TPxMask &m) {
    std::string s;
    for (int y = 0; y < m.Height; ++y) {
        for (int x = 0; x < m.Width; ++x)
            s += m.GetPixel(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

} // namespace

TEST(PxMask, PixelsAndTheBox) {
    TPxMask m;
    m.AllocateMask(10, 10, 1);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetPixel(3, 3), 0);
    m.SetPixel(5, 5, 1);
    EXPECT_EQ(m.GetPixel(5, 5), 1);
    EXPECT_EQ((std::array{m.X1, m.Y1, m.X2, m.Y2}), (std::array{5, 5, 5, 5}));
    m.SetPixel(20, 5, 1);
    EXPECT_EQ(m.X2, 5);
    EXPECT_EQ(m.GetPixel(-1, 0), 0);
    m.Fill(255);
    EXPECT_TRUE(m.Full);
    m.SetPixel(1, 1, 0);
    EXPECT_FALSE(m.Full);
    m.UpdateAllSetFlag();
    EXPECT_FALSE(m.Full);
    m.SetPixel(1, 1, 1);
    m.UpdateAllSetFlag();
    EXPECT_TRUE(m.Full);
    m.Clear();
    EXPECT_TRUE(m.IsEmpty());
}

TEST(PxMask, TriangleFillsEvenOdd) {
    TPxMask m;
    m.AllocateMask(20, 20, 1);
    const TPoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    m.DrawPolygon(1, tri, 3);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(m.GetPixel(x, 0), x <= 9 ? 1 : 0) << x;
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(m.GetPixel(x, 9), x == 0 ? 1 : 0) << x;
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(m.GetPixel(x, 10), 0);
    EXPECT_EQ((std::array{m.X1, m.Y1, m.X2, m.Y2}), (std::array{0, 0, 9, 9}));
    // A degenerate polygon fills nothing and empties the box.
    const TPoint flat[] = {{0, 3}, {5, 3}};
    m.DrawPolygon(1, flat, 2);
    EXPECT_TRUE(m.IsEmpty());
}

TEST(PxMask, ApexAtTheTopFillsTheUpperRows) {
    // Both edges start at the apex: the one going left must come first or the rows stay empty.
    TPxMask m;
    m.AllocateMask(11, 6, 1);
    const TPoint tri[] = {{5, 0}, {10, 5}, {0, 5}};
    m.DrawPolygon(1, tri, 3);
    EXPECT_EQ(Dump(m), "...........\n"
                       "....##.....\n"
                       "...####....\n"
                       "..######...\n"
                       ".########..\n"
                       "...........\n");
}

TEST(PxMask, PolygonListsSplitAtTheSeparator) {
    TPxMask m;
    m.AllocateMask(12, 4, 8);
    const TPoint pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {PxPolygonSeparator, 0}, {6, 0}, {10, 0}, {10, 2}, {6, 2}};
    m.DrawPolygons(255, pts, 9);
    EXPECT_EQ(Dump(m), "####..####..\n"
                       "####..####..\n"
                       "####........\n"
                       "####........\n");
    EXPECT_FALSE(m.Full);
}

TEST(PxMask, TranslateLimitsOrClips) {
    TPxMask m;
    m.AllocateMask(10, 15, 1);
    for (int y = 5; y <= 12; ++y)
        for (int x = 3; x <= 4; ++x)
            m.SetPixel(x, y, 1);
    int dx = -100, dy = 0;
    m.Translate(dx, dy, false);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(m.GetPixel(0, 5), 1);
    EXPECT_EQ(m.GetPixel(3, 5), 0);
    dx = 0, dy = -10;
    m.Translate(dx, dy, true);
    EXPECT_EQ(dy, -10);
    for (int y = 0; y < 15; ++y)
        EXPECT_EQ(m.GetPixel(0, y), y <= 2 ? 1 : 0) << y;
    EXPECT_EQ(m.Y1, 0);
    EXPECT_EQ(m.Y2, 2);
}

TEST(PxMask, ResizeKeepsTheTopLeft) {
    TPxMask m;
    m.AllocateMask(3, 2, 1);
    m.SetPixel(2, 1, 1);
    m.Resize(40, 5);
    EXPECT_EQ(m.GetPixel(2, 1), 1);
    EXPECT_EQ(m.GetPixel(39, 4), 0);
    EXPECT_EQ(m.RowLength, 8);
    EXPECT_THROW(m.Resize(-1, 5), Exception);
    EXPECT_EQ(m.Width, 40);
}

TEST(PxMask, CopyThroughMaskCopiesOrBlends) {
    TPxBitmap src, dst;
    src.Allocate(4, 1, px24RGB);
    src.Fill(0xFFFFFF);
    dst.Allocate(4, 1, px24RGB);
    dst.Fill(0);
    TPxMask m;
    m.AllocateMask(4, 1, 8);
    m.SetPixel(1, 0, 128);
    m.SetPixel(2, 0, 255);
    m.CopyThroughMask(dst, src, false, false, true);
    EXPECT_EQ(dst.GetPixelRGB(0, 0), MakeRGB(0, 0, 0));
    EXPECT_EQ(dst.GetPixelRGB(1, 0), MakeRGB(127, 127, 127));
    EXPECT_EQ(dst.GetPixelRGB(2, 0), MakeRGB(254, 254, 254));
    // The alpha follows: the mask value where it is set (source opaque), 0 elsewhere in the box.
    EXPECT_EQ(dst.GetAlpha(1, 0), 128);
    EXPECT_EQ(dst.GetAlpha(2, 0), 255);
    EXPECT_EQ(dst.GetAlpha(0, 0), 255) << "outside the box";

    TPxMask sel;
    sel.AllocateMask(4, 1, 1);
    sel.SetPixel(3, 0, 1);
    TPxBitmap boxOnly;
    boxOnly.Allocate(1, 1, px24RGB);
    boxOnly.Fill(0x0000FF);
    sel.CopyThroughMask(dst, boxOnly, false, true, false);
    EXPECT_EQ(dst.GetPixelRGB(3, 0), MakeRGB(255, 0, 0));
}

TEST(PxMask, DrawingsInvertShadeAndOutline) {
    TPxMask m;
    m.AllocateMask(8, 8, 1);
    const TPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    m.DrawPolygons(1, square, 4);

    TBitmap canvasBitmap(8, 8, pf24bit);
    canvasBitmap.Canvas()->Brush()->SetColor(clWhite);
    canvasBitmap.Canvas()->FillRect(TRect{0, 0, 8, 8});
    m.StretchDraw(canvasBitmap.Canvas(), 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(canvasBitmap.Canvas()->Pixels(3, 3), clBlack) << "selected pixels inverted";
    EXPECT_EQ(canvasBitmap.Canvas()->Pixels(0, 0), clWhite);

    TBitmap shade(8, 8, pf24bit);
    shade.Canvas()->Brush()->SetColor(clWhite);
    shade.Canvas()->FillRect(TRect{0, 0, 8, 8});
    m.DrawToBitmap(&shade, 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(static_cast<uint8_t *>(shade.ScanLine(0))[0], 97) << "(0, 0) outside, even: grey";
    EXPECT_EQ(static_cast<uint8_t *>(shade.ScanLine(0))[3], 255) << "(1, 0) odd: untouched";
    EXPECT_EQ(static_cast<uint8_t *>(shade.ScanLine(4))[3 * 4], 255) << "(4, 4) selected: untouched";

    TBitmap outline(8, 8, pf24bit);
    outline.Canvas()->Brush()->SetColor(clWhite);
    outline.Canvas()->FillRect(TRect{0, 0, 8, 8});
    m.DrawOutline(outline.Canvas(), 0, 0, 8, 8, 0, 0, 8, 8, 0, clRed, clBlue);
    EXPECT_NE(outline.Canvas()->Pixels(2, 2), clWhite) << "corner on the outline";
    EXPECT_NE(outline.Canvas()->Pixels(2, 4), clWhite) << "left edge on the outline";
    EXPECT_EQ(outline.Canvas()->Pixels(4, 4), clWhite) << "inside is not drawn";
    EXPECT_EQ(outline.Canvas()->Pixels(0, 0), clWhite);

    // An 8-bit mask is not drawn inverted.
    TPxMask grey;
    grey.AllocateMask(8, 8, 8);
    grey.SetPixel(3, 3, 255);
    canvasBitmap.Canvas()->FillRect(TRect{0, 0, 8, 8});
    grey.StretchDraw(canvasBitmap.Canvas(), 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(canvasBitmap.Canvas()->Pixels(3, 3), clWhite);
}
