// Block transfers: raster operations, stretching and mirroring, masks, transparency and blending.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/region.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t S = 0xFF00F0CCu; // source pixel
constexpr uint32_t D = 0xFF0FAA33u; // destination pixel
constexpr uint32_t P = 0xFFF00F55u; // pattern (brush) pixel

struct Pair {
    TSurface Src{4, 4, S};
    TSurface Dst{4, 4, D};
    TCanvas SrcCanvas{Src.View()};
    TCanvas DstCanvas{Dst.View()};
    Pair() { DstCanvas.Brush()->SetColor(TColor(PixelToRGB(P))); }
};

} // namespace

TEST(Blit, RasterOperations) {
    const uint32_t s = S & 0xFFFFFF, d = D & 0xFFFFFF, p = P & 0xFFFFFF;
    struct Case {
        const char *Name;
        TCopyMode Rop;
        uint32_t Expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCAND", SRCAND, s & d},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & ~d},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d)},
        {"MERGECOPY", MERGECOPY, p & s},
        {"MERGEPAINT", MERGEPAINT, ~s | d},
        {"PATCOPY", PATCOPY, p},
        {"PATPAINT", PATPAINT, p | ~s | d},
        {"PATINVERT", PATINVERT, p ^ d},
        {"DSTINVERT", DSTINVERT, ~d},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
        {"DSTCOPY", DSTCOPY, d},
    };
    for (const auto &c : cases) {
        Pair pr;
        ASSERT_TRUE(BitBlt(&pr.DstCanvas, 1, 1, 2, 2, &pr.SrcCanvas, 0, 0, c.Rop));
        EXPECT_EQ(pr.Dst.Pixel(1, 1), 0xFF000000u | (c.Expected & 0xFFFFFF)) << c.Name;
        EXPECT_EQ(pr.Dst.Pixel(0, 0), D) << c.Name; // outside the target: untouched
    }
}

TEST(Blit, StretchAndMirror) {
    TSurface src(4, 1), dst(8, 2, 0);
    for (int x = 0; x < 4; ++x)
        src.Pixels()[x] = 0xFF000000u | uint32_t(x + 1);
    TCanvas s(src.View()), d(dst.View());
    StretchBlt(&d, 0, 0, 8, 1, &s, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.Pixel(x, 0) & 0xFF, uint32_t(x / 2 + 1)) << x;
    // A negative width at the last column lands the copy mirrored.
    StretchBlt(&d, 3, 1, -4, 1, &s, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.Pixel(x, 1) & 0xFF, uint32_t(4 - x)) << x;
}

TEST(Blit, OverlappingCopyOnOneSurface) {
    TSurface s(8, 1);
    for (int x = 0; x < 8; ++x)
        s.Pixels()[x] = 0xFF000000u | uint32_t(x);
    TCanvas c(s.View());
    BitBlt(&c, 2, 0, 6, 1, &c, 0, 0, SRCCOPY);
    const uint32_t expected[8] = {0, 1, 0, 1, 2, 3, 4, 5};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.Pixel(x, 0) & 0xFF, expected[x]) << x;
}

TEST(Blit, TransparentAndMasked) {
    TSurface src(2, 1), dst(2, 1, 0xFF000000u);
    src.Pixels()[0] = 0xFFFF00FFu; // fuchsia: the transparent colour
    src.Pixels()[1] = 0xFF00FF00u;
    TCanvas s(src.View()), d(dst.View());
    TransparentBlt(&d, 0, 0, 2, 1, &s, 0, 0, 2, 1, clFuchsia);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFF00FF00u);
    // Mask white keeps the destination (foreground DSTCOPY), black copies the source.
    TBitmap mask(2, 1, pf1bit);
    mask.Canvas()->SetPixels(0, 0, clWhite);
    mask.Canvas()->SetPixels(1, 0, clBlack);
    TSurface dst2(2, 1, 0xFF0000FFu);
    TCanvas d2(dst2.View());
    MaskBlt(&d2, 0, 0, 2, 1, &s, 0, 0, &mask, 0, 0, MAKEROP4(DSTCOPY, SRCCOPY));
    EXPECT_EQ(dst2.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dst2.Pixel(1, 0), 0xFF00FF00u);
}

// Unstretched keyed and masked blits walk their rows without a column table: the source area may
// run off the source surface on any side, both canvases have origins, and the destination's clip
// has a hole. Every pixel is checked against a plain per-pixel rule.
TEST(Blit, UnstretchedKeyedAndMaskedBlitsKeepToSourceAndClip) {
    constexpr uint32_t Key = 0xFFFF00FFu, Under = 0xFF101010u;
    TSurface src(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            src.Pixels()[y * 6 + x] = (x + y) % 3 == 0 ? Key : 0xFF000000u | uint32_t(y << 8 | x);
    TBitmap mask(4, 4, pf1bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            mask.Canvas()->SetPixels(x, y, (x + 2 * y) % 3 ? clWhite : clBlack);
    const TPoint srcOrigin{1, 0}, dstOrigin{2, 1};
    TRegion clip(TRect{0, 0, 12, 9});
    TRegion::Combine(clip, clip, TRegion(TRect{5, 3, 7, 5}), RGN_DIFF);
    struct Case {
        int X, Y, W, H, SX, SY;
    } cases[] = {
        {0, 0, 4, 3, 0, 0},   // inside
        {1, 1, 7, 6, 3, 2},   // past the source's right and bottom
        {3, 2, 6, 6, -3, -2}, // before its left and top
        {-2, -1, 9, 8, -1, 0},
    };
    for (const bool masked : {false, true})
        for (const Case &c : cases) {
            TSurface dst(12, 9, Under);
            TCanvas s(src.View()), d(dst.View());
            s.SetOrigin(srcOrigin);
            d.SetOrigin(dstOrigin);
            d.SetDeviceClip(clip);
            if (masked)
                MaskBlt(&d, c.X, c.Y, c.W, c.H, &s, c.SX, c.SY, &mask, 0, 0, MAKEROP4(DSTCOPY, SRCCOPY));
            else
                TransparentBlt(&d, c.X, c.Y, c.W, c.H, &s, c.SX, c.SY, c.W, c.H, clFuchsia);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 12; ++x) {
                    const int lx = x - dstOrigin.x, ly = y - dstOrigin.y; // the destination's own coordinates
                    const int sx = c.SX + lx - c.X, sy = c.SY + ly - c.Y;
                    const int px = sx + srcOrigin.x, py = sy + srcOrigin.y;
                    uint32_t expected = Under;
                    const bool inArea = lx >= c.X && lx < c.X + c.W && ly >= c.Y && ly < c.Y + c.H;
                    if (inArea && clip.Contains({x, y}) && px >= 0 && px < 6 && py >= 0 && py < 5) {
                        const uint32_t p = src.Pixel(px, py);
                        const int mx = sx - c.SX, my = sy - c.SY;
                        const bool maskOn = mx < 4 && my < 4 && (mx + 2 * my) % 3 != 0;
                        if (masked ? !maskOn : p != Key)
                            expected = p;
                    }
                    ASSERT_EQ(dst.Pixel(x, y), expected)
                        << (masked ? "masked" : "keyed") << " case " << c.SX << "," << c.SY << " at " << x << ","
                        << y;
                }
        }
}

TEST(Blit, AlphaBlend) {
    TSurface src(1, 1, 0xFFFFFFFFu), dst(1, 1, 0xFF000000u);
    TCanvas s(src.View()), d(dst.View());
    AlphaBlend(&d, 0, 0, 1, 1, &s, 0, 0, 1, 1, {128, 0});
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF808080u);
    // Premultiplied source at half alpha over white.
    src.Pixels()[0] = 0x80400000u;
    dst.Fill(0xFFFFFFFFu);
    AlphaBlend(&d, 0, 0, 1, 1, &s, 0, 0, 1, 1, {255, AC_SRC_ALPHA});
    EXPECT_EQ(dst.Pixel(0, 0), 0xFFBF7F7Fu);
}

TEST(Edges, RaisedAndSunkenUseTheClassicColours) {
    TSurface s(6, 6, 0xFF123456u);
    TCanvas c(s.View());
    TRect r{0, 0, 6, 6};
    DrawEdge(&c, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, (TRect{2, 2, 4, 4}));
    EXPECT_EQ(PixelToRGB(s.Pixel(0, 0)), ColorToRGB(cl3DLight));
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 5)), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 0)), ColorToRGB(cl3DDkShadow)); // dark sides cover the corners
    EXPECT_EQ(PixelToRGB(s.Pixel(1, 1)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelToRGB(s.Pixel(4, 4)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(s.Pixel(2, 2), 0xFF123456u);
    r = {0, 0, 6, 6};
    DrawEdge(&c, r, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
    EXPECT_EQ(PixelToRGB(s.Pixel(0, 0)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 5)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelToRGB(s.Pixel(2, 2)), ColorToRGB(clBtnFace));
    // Only the sides asked for.
    s.Fill(0xFF123456u);
    r = {0, 0, 6, 6};
    DrawEdge(&c, r, BDR_RAISEDINNER, BF_BOTTOM);
    EXPECT_EQ(s.Pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(PixelToRGB(s.Pixel(3, 5)), ColorToRGB(clBtnShadow));
}

TEST(Edges, CheckBoxFrameControl) {
    TSurface s(13, 13, 0xFF123456u);
    TCanvas c(s.View());
    TRect r{0, 0, 13, 13};
    DrawFrameControl(&c, r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(PixelToRGB(s.Pixel(0, 0)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelToRGB(s.Pixel(2, 2)), ColorToRGB(clWindow));
    int ink = 0;
    for (int y = 2; y < 11; ++y)
        for (int x = 2; x < 11; ++x)
            ink += PixelToRGB(s.Pixel(x, y)) == ColorToRGB(clBtnText);
    EXPECT_EQ(ink, 21); // the check mark's pixels
    DrawFrameControl(&c, r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE);
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 5)), ColorToRGB(clBtnFace));
}
