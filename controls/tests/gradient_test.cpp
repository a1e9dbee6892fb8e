// Gradient fills: drawn onto a sentinel surface, checked by probes, symmetry and band lengths.
#include "controls/gradient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

constexpr uint32_t Sentinel = 0xFF123456u;

struct Painted {
    TSurface Surface;
    std::unique_ptr<TCanvas> Canvas; // movable: the surface's pixels stay where they are
    Painted(int w, int h) : Surface(w, h, Sentinel), Canvas(std::make_unique<TCanvas>(Surface.View())) {}
    TColorRef At(int x, int y) const { return PixelToRGB(Surface.Pixel(x, y)); }
};

Painted Fill(int w, int h, TGradientDirection d, TColor c1, TColor c2, uint8_t band) {
    Painted p(w, h);
    FillGradientArea(p.Canvas.get(), {0, 0, w, h}, d, c1, c2, band);
    return p;
}

// Lengths of the runs of equal colour along a column (or row).
std::vector<int> Runs(const Painted &p, bool alongY, int fixed) {
    std::vector<int> runs;
    const int n = alongY ? p.Surface.Height() : p.Surface.Width();
    TColorRef last = 0xFFFFFFFF;
    for (int i = 0; i < n; ++i) {
        TColorRef c = alongY ? p.At(fixed, i) : p.At(i, fixed);
        if (runs.empty() || c != last)
            runs.push_back(0);
        ++runs.back();
        last = c;
    }
    return runs;
}

const TGradientDirection AllDirections[] = {gdDiagonalUp,    gdDiagonalDown, gdHorizontalEnd,  gdHorizontalCenter,
                                            gdHorizontalBox, gdVerticalEnd,  gdVerticalCenter, gdVerticalBox,
                                            gdSquareBox,     gdBigSquareBox};

} // namespace

TEST(Gradient, EveryDirectionCoversTheWholeRectangleAndNothingElse) {
    for (TGradientDirection d : AllDirections) {
        for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{2, 9}, std::pair{64, 64}}) {
            Painted p(w + 4, h + 4);
            FillGradientArea(p.Canvas.get(), {2, 2, 2 + w, 2 + h}, d, clRed, clBlue, 1);
            for (int y = 0; y < h + 4; ++y)
                for (int x = 0; x < w + 4; ++x) {
                    const bool inside = x >= 2 && y >= 2 && x < 2 + w && y < 2 + h;
                    EXPECT_EQ(p.Surface.Pixel(x, y) != Sentinel, inside)
                        << "direction " << d << " size " << w << "x" << h << " at " << x << "," << y;
                }
        }
    }
}

// The same on a window resized ahead of its repaint, whose pixels still hold what lay there before
// and wait for their fill: the gradient leaves none of them showing.
TEST(Gradient, EveryDirectionCoversTheWholeRectangleOfAResizedWindow) {
    constexpr uint32_t Stale = 0xFF0BAD00u, Waiting = 0xFF00C0C0u;
    for (TGradientDirection d : AllDirections) {
        for (auto [w, h] : {std::pair{37, 23}, std::pair{2, 9}, std::pair{64, 64}}) {
            TSurface s(w + 4, h + 4, Stale);
            s.SetSizeForRepaint(w + 4, h + 4, Waiting);
            TCanvas c(s.View());
            FillGradientArea(&c, {2, 2, 2 + w, 2 + h}, d, clRed, clBlue, 1);
            s.Settle();
            for (int y = 0; y < h + 4; ++y)
                for (int x = 0; x < w + 4; ++x) {
                    const bool inside = x >= 2 && y >= 2 && x < 2 + w && y < 2 + h;
                    ASSERT_NE(s.Pixel(x, y), Stale) << "direction " << d << " size " << w << "x" << h << " at " << x
                                                    << "," << y;
                    ASSERT_EQ(s.Pixel(x, y) == Waiting, !inside)
                        << "direction " << d << " size " << w << "x" << h << " at " << x << "," << y;
                }
        }
    }
}

TEST(Gradient, EmptyAndInvertedRectanglesDrawNothing) {
    for (TGradientDirection d : AllDirections)
        for (TRect r : {TRect{5, 5, 5, 9}, TRect{5, 5, 9, 5}, TRect{9, 9, 2, 2}, TRect{8, 2, 3, 9}}) {
            Painted p(12, 12);
            FillGradientArea(p.Canvas.get(), r, d, clRed, clBlue, 1);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(p.Surface.Pixel(x, y), Sentinel) << "direction " << d;
        }
}

TEST(Gradient, EqualColoursGiveOneColour) {
    for (TGradientDirection d : AllDirections) {
        Painted p = Fill(30, 20, d, clTeal, clTeal, 1);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(p.At(x, y), ColorToRGB(clTeal)) << d;
    }
}

TEST(Gradient, LinearRampsRunFromTheFirstToTheSecondColour) {
    // Top edge first colour (near), bottom edge second colour (far), constant across.
    Painted h = Fill(20, 50, gdHorizontalEnd, clBlack, clWhite, 1);
    EXPECT_EQ(h.At(0, 49), ColorToRGB(clWhite));
    EXPECT_LT(GetRValue(h.At(0, 0)), 8);
    for (int y = 0; y < 50; ++y)
        for (int x = 1; x < 20; ++x)
            ASSERT_EQ(h.At(x, y), h.At(0, y)) << x << "," << y;
    for (int y = 1; y < 50; ++y)
        EXPECT_LE(GetRValue(h.At(0, y - 1)), GetRValue(h.At(0, y)));
    // The vertical ramp is the same picture turned.
    Painted v = Fill(50, 20, gdVerticalEnd, clBlack, clWhite, 1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(v.At(i, 5), h.At(3, i)) << i;
}

TEST(Gradient, CentreRampsPeakAtTheMiddle) {
    // The brightest band lies on the centre line (the far half ends just past it), the edges are dark.
    auto brightest = [](const Painted &p, bool alongY) {
        int best = 0, bestValue = -1;
        const int n = alongY ? p.Surface.Height() : p.Surface.Width();
        for (int i = 0; i < n; ++i) {
            int v = GetRValue(alongY ? p.At(0, i) : p.At(i, 0));
            if (v > bestValue)
                best = i, bestValue = v;
        }
        return std::pair{best, bestValue};
    };
    Painted p = Fill(10, 41, gdHorizontalCenter, clBlack, clWhite, 1);
    auto [row, value] = brightest(p, true);
    EXPECT_NEAR(row, 20, 2);
    EXPECT_GT(value, 200);
    EXPECT_LT(GetRValue(p.At(0, 0)), 16);
    EXPECT_LT(GetRValue(p.At(0, 40)), 16);
    Painted q = Fill(41, 10, gdVerticalCenter, clBlack, clWhite, 1);
    auto [col, v2] = brightest(q, false);
    EXPECT_NEAR(col, 20, 2);
    EXPECT_GT(v2, 200);
    EXPECT_LT(GetRValue(q.At(40, 0)), 16);
}

TEST(Gradient, BoxRampsAreMirrorSymmetric) {
    for (TGradientDirection d : {gdHorizontalBox, gdVerticalBox, gdSquareBox, gdBigSquareBox}) {
        for (auto [w, h] : {std::pair{40, 30}, std::pair{41, 31}}) {
            Painted p = Fill(w, h, d, clBlack, clWhite, 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(p.At(x, y), p.At(w - 1 - x, y)) << d << " " << x << "," << y;
                    ASSERT_EQ(p.At(x, y), p.At(x, h - 1 - y)) << d << " " << x << "," << y;
                }
            // Second colour in the middle, nearly the first at the corner.
            EXPECT_EQ(p.At(w / 2, h / 2), ColorToRGB(clWhite)) << d;
            EXPECT_LT(GetRValue(p.At(0, 0)), 32) << d;
        }
    }
    // The horizontal box keeps a plateau of the second colour around the middle of each row.
    Painted hb = Fill(40, 30, gdHorizontalBox, clBlack, clWhite, 1);
    EXPECT_EQ(hb.At(12, 15), ColorToRGB(clWhite));
}

TEST(Gradient, DiagonalRampsRunCornerToCorner) {
    Painted down = Fill(40, 30, gdDiagonalDown, clBlack, clWhite, 1);
    EXPECT_LT(GetRValue(down.At(0, 0)), 16);
    EXPECT_GT(GetRValue(down.At(39, 29)), 240);
    // Lines of equal colour are parallel to the other diagonal: the corners it joins match.
    EXPECT_NEAR(GetRValue(down.At(39, 0)), GetRValue(down.At(0, 29)), 12);
    Painted up = Fill(40, 30, gdDiagonalUp, clBlack, clWhite, 1);
    EXPECT_LT(GetRValue(up.At(0, 29)), 16);
    EXPECT_GT(GetRValue(up.At(39, 0)), 240);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(up.At(x, y), down.At(x, 29 - y)) << x << "," << y;
    // Every pixel, the far corner included, lies on the ramp (where the lines stop short of the
    // corner, it must not keep a colour of its own). 37 x 23 is such a size.
    for (TGradientDirection d : {gdDiagonalDown, gdDiagonalUp}) {
        Painted p = Fill(37, 23, d, clBlack, clNavy, 1);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(p.At(x, y) & 0xFFFFu, 0u) << d << " at " << x << "," << y;
    }
}

TEST(Gradient, BandFactor) {
    // 0 and 1 are the same; larger factors give longer runs of one colour.
    Painted zero = Fill(8, 200, gdHorizontalEnd, clBlack, clWhite, 0);
    Painted one = Fill(8, 200, gdHorizontalEnd, clBlack, clWhite, 1);
    EXPECT_TRUE(std::equal(zero.Surface.Pixels(), zero.Surface.Pixels() + 8 * 200, one.Surface.Pixels()));
    struct Case {
        TGradientDirection Direction;
        uint8_t Factor;
        int MinimumRun;
    } cases[] = {
        {gdHorizontalEnd, 8, 8},
        {gdHorizontalEnd, 16, 255 / 16 + 1},
        {gdVerticalEnd, 16, 255 / 16 + 1},
        {gdSquareBox, 16, 256 / 16 + 1},
    };
    for (const auto &c : cases) {
        const bool alongY = c.Direction == gdHorizontalEnd;
        Painted p = c.Direction == gdSquareBox
                        ? Fill(200, 200, c.Direction, clBlack, clWhite, c.Factor)
                        : Fill(alongY ? 8 : 300, alongY ? 300 : 8, c.Direction, clBlack, clWhite, c.Factor);
        // Along a line from the edge to the middle; the band nearest the edge may be cut short.
        std::vector<int> runs;
        if (c.Direction == gdSquareBox) {
            // The middle row from the left edge to the centre.
            runs = Runs(p, false, 100);
            runs.resize(runs.size() / 2);
        } else {
            runs = Runs(p, alongY, 2);
        }
        ASSERT_GT(runs.size(), 2u) << "direction " << c.Direction << " factor " << int(c.Factor);
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            EXPECT_GE(runs[i], c.MinimumRun) << "direction " << c.Direction << " factor " << int(c.Factor);
    }
}

TEST(Gradient, ReplicateStripDoublesTheFirstStrip) {
    TSurface s(10, 7, Sentinel);
    TCanvas c(s.View());
    // A 3 x 2 strip of distinct pixels.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            c.SetPixels(x, y, TColor(RGB(uint8_t(x * 50), uint8_t(y * 50), 0)));
    ReplicateStrip(&c, 0, 0, SRCCOPY, 2, 3, 7, 10);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(s.Pixel(x, y), s.Pixel(x % 3, y % 2)) << x << "," << y;
}

TEST(Gradient, MirrorQuadrantsCompletesFromTheTopLeft) {
    for (auto [w, h] : {std::pair{8, 6}, std::pair{7, 5}}) {
        TSurface s(w, h, Sentinel);
        TCanvas c(s.View());
        for (int y = 0; y < (h + 1) / 2; ++y)
            for (int x = 0; x < (w + 1) / 2; ++x)
                c.SetPixels(x, y, TColor(RGB(uint8_t(x * 30), uint8_t(y * 30), 7)));
        MirrorQuadrants(&c, 0, 0, SRCCOPY, h, w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(s.Pixel(x, y), s.Pixel(w - 1 - x, y)) << x << "," << y;
                ASSERT_EQ(s.Pixel(x, y), s.Pixel(x, h - 1 - y)) << x << "," << y;
            }
    }
}

TEST(Gradient, SystemColoursAreResolved) {
    Painted p = Fill(10, 10, gdHorizontalEnd, clBtnFace, clBtnFace, 1);
    EXPECT_EQ(p.At(5, 5), ColorToRGB(clBtnFace));
}
