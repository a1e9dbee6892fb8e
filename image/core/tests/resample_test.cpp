// Resampling: every kernel filter against ImageMagick's -resize with the same filter on photos
// (tests/data/down_*.ppm: cat.ppm to 64 x 48, up_*.ppm: small.ppm to 70 x 52; Bell is
// ImageMagick's Quadratic, BSpline its Cubic), and hand-checked pictures for the fixed-point and
// area-weighted paths, the projections, the 1-bit paths and the alpha channel.
#include "image/core/proc/resample.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace testimg;

namespace {

double MeanDifference(TPxBitmap &a, TPxBitmap &b) {
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TRGB p = a.GetPixelRGB(x, y), q = b.GetPixelRGB(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * a.Width() * a.Height());
}

void Grey24(TPxBitmap &b, int w, int h, std::initializer_list<int> values) {
    b.Allocate(w, h, px24RGB);
    auto it = values.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++it)
            std::memset(static_cast<uint8_t *>(b.ScanLine(y)) + 3 * x, *it, 3);
}

std::vector<int> GreyValues(TPxBitmap &b) {
    std::vector<int> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            v.push_back(b.GetPixelRGB(x, y).g);
    return v;
}

// The area-weighted bilinear sweep written the plain way: every overlap rectangle of a source and a
// target pixel adds its area times the bilinear sample at its far corner.
std::vector<uint8_t> NaiveAreaBilinear(TPxBitmap &S, int dw, int dh) {
    const int sw = S.Width(), sh = S.Height();
    const double sx = double(sw) / dw, sy = double(sh) / dh, tol = 0.0001;
    auto at = [&](int x, int y, int ch) { return double(static_cast<const uint8_t *>(S.ScanLine(y))[3 * x + ch]); };
    // Pieces of one axis: (source index, target index, width, far-end position within the source pixel).
    struct Piece {
        int s, t;
        double w, far;
    };
    auto walk = [tol](int src, int dst, double step) {
        std::vector<Piece> out;
        double cur = 0, T = 0;
        int s = 0, t = 0;
        while (t < dst) {
            if (s + 1 + tol >= T + step) {
                T += step;
                out.push_back({std::min(s, src - 1), t++, T - cur, T - s});
                cur = T;
            } else {
                out.push_back({std::min(s, src - 1), t, s + 1 - cur, 1});
                cur = ++s;
            }
        }
        return out;
    };
    const auto cols = walk(sw, dw, sx), rows = walk(sh, dh, sy);
    std::vector<double> acc(size_t(dw) * dh * 3, 0);
    for (const Piece &r : rows)
        for (const Piece &c : cols)
            for (int ch = 0; ch < 3; ++ch) {
                const double L = sx < 1 ? c.far : 0, G = sy < 1 ? r.far : 0;
                const int x1 = std::min(c.s + 1, sw - 1), y1 = std::min(r.s + 1, sh - 1);
                const double v = (1 - G) * ((1 - L) * at(c.s, r.s, ch) + L * at(x1, r.s, ch)) +
                                 G * ((1 - L) * at(c.s, y1, ch) + L * at(x1, y1, ch));
                acc[(size_t(r.t) * dw + size_t(c.t)) * 3 + size_t(ch)] += c.w * r.w * v;
            }
    std::vector<uint8_t> out(acc.size());
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = uint8_t(std::clamp(int(std::trunc(acc[i] / (sx * sy))), 0, 255));
    return out;
}

} // namespace

TEST(PxResample, AreaWeightedBilinearMatchesThePlainSweep) {
    // Shrinking, enlarging and each direction alone, at sizes whose grids rarely meet.
    const int sizes[][4] = {{37, 23, 10, 7}, {9, 7, 31, 22}, {13, 29, 40, 11}, {41, 6, 17, 19}, {5, 5, 5, 5}};
    for (const auto &z : sizes) {
        SCOPED_TRACE(std::to_string(z[0]) + "x" + std::to_string(z[1]) + " to " + std::to_string(z[2]) + "x" +
                     std::to_string(z[3]));
        TPxBitmap s, t;
        s.Allocate(z[0], z[1], px24RGB);
        FillPattern(s, z[0]);
        t.Allocate(z[2], z[3], px24RGB);
        ResampleBilinearBicubic24(s, t, false, nullptr, nullptr);
        const std::vector<uint8_t> want = NaiveAreaBilinear(s, z[2], z[3]);
        int off = 0;
        for (int y = 0; y < z[3]; ++y)
            for (int x = 0; x < 3 * z[2]; ++x) {
                const int d =
                    std::abs(int(static_cast<const uint8_t *>(t.ScanLine(y))[x]) - want[size_t(y * 3 * z[2] + x)]);
                // Summing in another order may move a value that sits on an integer by one step.
                ASSERT_LE(d, 1) << x / 3 << "," << y;
                off += d;
            }
        EXPECT_LE(off, z[2] * z[3] * 3 / 50);
        if (z[2] <= z[0] && z[3] <= z[1]) {
            // Shrinking both ways interpolates nothing, so the cubic filter gives the same box means.
            TPxBitmap cubic;
            cubic.Allocate(z[2], z[3], px24RGB);
            ResampleBilinearBicubic24(s, cubic, true, nullptr, nullptr);
            EXPECT_EQ(Rows(t), Rows(cubic));
        }
    }
}

// The kernel path places target pixel i at source position i x (sw - 1) / (dw - 1) (corners on
// corners), ImageMagick at pixel centres, so photos differ by a fraction of a pixel of shift; the
// bounds are about 1.4x the mean difference per channel measured per filter (2.2-3.7 levels down,
// 1.4-2.4 up).
TEST(PxResample, KernelFiltersMatchImageMagickWithinTolerance) {
    struct Case {
        TResampleFilter Filter;
        const char *Name;
        double Down, Up;
    } cases[] = {
        {rfTriangle, "triangle", 3.6, 2.2}, {rfHermite, "hermite", 3.8, 2.3},  {rfBell, "quadratic", 3.3, 2.1},
        {rfBSpline, "cubic", 3.1, 2.0},     {rfLanczos3, "lanczos", 4.4, 2.5}, {rfMitchell, "mitchell", 3.7, 2.3},
        {rfNearest, "box", 5.2, 3.4},
    };
    for (const Case &c : cases) {
        for (bool down : {true, false}) {
            TPxBitmap src, expected, got;
            LoadPPM(down ? "cat.ppm" : "small.ppm", src);
            LoadPPM(std::string(down ? "down_" : "up_") + c.Name + ".ppm", expected);
            got.Allocate(expected.Width(), expected.Height(), px24RGB);
            int last = -1;
            bool ordered = true;
            Resample24bit(src, got, c.Filter, nullptr, [&](TObject *, int p) {
                ordered = ordered && p >= last && p <= 100;
                last = p;
            });
            EXPECT_TRUE(ordered);
            EXPECT_GE(last, 99);
            const double d = MeanDifference(got, expected);
            EXPECT_LT(d, down ? c.Down : c.Up) << c.Name << (down ? " down" : " up");
        }
    }
}

TEST(PxResample, KernelPathEdgesAndOneChannelForms) {
    // A 1 x 1 source leaves the target as it was.
    TPxBitmap one, t;
    Grey24(one, 1, 1, {9});
    Grey24(t, 2, 2, {1, 2, 3, 4});
    Resample24bit(one, t, rfLanczos3, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), GreyValues(t));
    // Triangle enlarging 2 -> 3 columns: corners kept, the middle is the mean (scale (3-1)/(2-1)).
    TPxBitmap s;
    Grey24(s, 2, 2, {0, 200, 0, 200});
    t.Allocate(3, 2, px24RGB);
    Resample24bit(s, t, rfTriangle, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{0, 100, 200, 0, 100, 200}), GreyValues(t));
    // The 8-bit and 1-bit forms give the grey the 24-bit form gives.
    TPxBitmap g, g8, bits, b24;
    g.Allocate(2, 2, px8g);
    bits.Allocate(2, 2, px1g);
    for (int y = 0; y < 2; ++y) {
        auto *r = static_cast<uint8_t *>(g.ScanLine(y));
        r[0] = 0, r[1] = 255;
        static_cast<uint8_t *>(bits.ScanLine(y))[0] = 0x40;
    }
    Grey24(s, 2, 2, {0, 255, 0, 255});
    TPxBitmap want;
    want.Allocate(5, 3, px24RGB);
    Resample24bit(s, want, rfMitchell, nullptr, nullptr);
    g8.Allocate(5, 3, px8g);
    Resample8bit(g, g8, rfMitchell);
    b24.Allocate(5, 3, px24RGB);
    Resample1bit(bits, b24, rfMitchell);
    EXPECT_EQ(GreyValues(want), GreyValues(g8));
    EXPECT_EQ(GreyValues(want), GreyValues(b24));
}

TEST(PxResample, FixedPointLinearByHand) {
    // Only the height changes: every pixel is averaged with its right-hand neighbour.
    TPxBitmap s, t;
    Grey24(s, 3, 1, {10, 20, 41});
    t.Allocate(3, 2, px24RGB);
    ResampleFastLinear24(s, t, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{15, 30, 41, 15, 30, 41}), GreyValues(t));
    // Doubling the width interpolates halfway: 10, 15, 20, 30, 41, 41 (a + (b - a) / 2 truncated).
    t.Allocate(6, 1, px24RGB);
    ResampleFastLinear24(s, t, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{10, 15, 20, 30, 41, 41}), GreyValues(t));
    // Equal sizes copy, also for 1-bit sources (which stay 1-bit).
    TPxBitmap bits, copy;
    bits.Allocate(9, 2, px1g);
    FillPattern(bits);
    copy.Allocate(9, 2, px24RGB);
    ResampleFastLinear1bit(bits, copy, nullptr, nullptr);
    EXPECT_EQ(px1g, copy.PixelFormat());
    EXPECT_EQ(Rows(bits), Rows(copy));
}

TEST(PxResample, AreaWeightedBilinearAndBicubicByHand) {
    TPxBitmap s, t;
    Grey24(s, 4, 2, {0, 10, 100, 51, 20, 30, 0, 0});
    // Equal sizes copy exactly.
    for (bool bicubic : {false, true}) {
        t.Allocate(4, 2, px24RGB);
        ResampleBilinearBicubic24(s, t, bicubic, nullptr, nullptr);
        EXPECT_EQ(GreyValues(s), GreyValues(t));
    }
    // Halving: the truncated mean of each 2 x 2 block.
    t.Allocate(2, 1, px24RGB);
    ResampleBilinearBicubic24(s, t, false, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{15, 37}), GreyValues(t)); // (0+10+20+30)/4, (100+51+0+0)/4 = 37.75
    // Doubling with bilinear: the sample at the far corner ((t + 1) / 2, (r + 1) / 2).
    TPxBitmap d;
    Grey24(d, 2, 2, {0, 100, 40, 200});
    t.Allocate(4, 4, px24RGB);
    ResampleBilinearBicubic24(d, t, false, nullptr, nullptr);
    // f(0.5, 0.5) = 85, f(1, 0.5) = 150, f(0.5, 1) = 120, f(1, 1) = 200; past the last column and row
    // the last one repeats.
    EXPECT_EQ((std::vector<int>{85, 150, 150, 150, 120, 200, 200, 200, 120, 200, 200, 200, 120, 200, 200, 200}),
              GreyValues(t));
    // Bicubic ringing on a sharp edge stays inside the byte range.
    TPxBitmap e;
    Grey24(e, 4, 1, {0, 0, 255, 255});
    t.Allocate(16, 1, px24RGB);
    ResampleBilinearBicubic24(e, t, true, nullptr, nullptr);
    for (int v : GreyValues(t))
        EXPECT_TRUE(v >= 0 && v <= 255);
    EXPECT_DOUBLE_EQ(255.0, BicubicWeight(0, 255, 255, 0, 0.5)); // 318.75 limited
    EXPECT_DOUBLE_EQ(0.0, BicubicWeight(255, 0, 0, 255, 0.5));   // -63.75 limited
    EXPECT_DOUBLE_EQ(100.0, BicubicWeight(0, 100, 0, 0, 0));
}

TEST(PxResample, ProjectionsKeepThinLinesAndMidGreyCountsAsNeither) {
    // A single black pixel in white survives a shrink to a third: target row 1 examines source rows
    // 0-1, target column 2 source columns 3-6; target row 0 examines source row 0 alone.
    TPxBitmap s, t;
    s.Allocate(9, 3, px24RGB);
    for (int y = 0; y < 3; ++y)
        std::memset(s.ScanLine(y), 255, 27);
    std::memset(static_cast<uint8_t *>(s.ScanLine(1)) + 3 * 4, 0, 3);
    t.Allocate(3, 2, px24RGB);
    Project24bit(s, t, false, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255, 255, 0}), GreyValues(t));
    // The same picture as bits (set = white) through the 1-bit projection.
    TPxBitmap bits;
    bits.Allocate(9, 3, px1g);
    bits.Fill(1);
    SetBit(static_cast<uint8_t *>(bits.ScanLine(1)), 4, false);
    Project1bitTo24(bits, t, false, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255, 255, 0}), GreyValues(t));
    // Grey 128 is neither black nor white.
    s.Fill(0);
    for (int y = 0; y < 3; ++y)
        std::memset(s.ScanLine(y), 128, 27);
    Project24bit(s, t, false, nullptr, nullptr);
    EXPECT_EQ(std::vector<int>(6, 255), GreyValues(t));
    Project24bit(s, t, true, nullptr, nullptr);
    EXPECT_EQ(std::vector<int>(6, 0), GreyValues(t));
}

TEST(PxResample, OneBitShrinkAveragesTheArea) {
    // 4 x 2 -> 2 x 1: left area columns 0-1 (xr = 2: Trunc(-1) = -1 clamped, Trunc(1)), rows 0-1.
    TPxBitmap bits, t;
    bits.Allocate(4, 2, px1g);
    static_cast<uint8_t *>(bits.ScanLine(0))[0] = 0xF0;
    static_cast<uint8_t *>(bits.ScanLine(1))[0] = 0x80;
    t.Allocate(2, 1, px24RGB);
    Shrink1bitAveraged(bits, 0, 0, 3, 1, t);
    // Left: columns 0-1, rows 0-1: 3 of 4 set; right: columns 1-3 (Trunc(1 + 2)), 3 of 6 set.
    EXPECT_EQ((std::vector<int>{191, 127}), GreyValues(t));
}

TEST(PxResample, AlphaChannelIsResizedAndTransparentPixelsTurnGrey) {
    TPxBitmap s, t;
    Grey24(s, 4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    s.AlphaChannel()->Fill(255);
    for (int x = 0; x < 4; ++x)
        s.SetAlpha(x, 3, 0);
    t.Allocate(8, 8, px24RGB);
    ResampleWithAlpha(s, t, rfTriangle, nullptr, nullptr);
    EXPECT_EQ(128, s.GetPixelRGB(0, 3).g); // the source itself is changed
    ASSERT_TRUE(t.HasAlphaChannel());
    EXPECT_EQ(8, t.AlphaChannel()->Width());
    EXPECT_EQ(255, t.GetAlpha(3, 0));
    EXPECT_EQ(0, t.GetAlpha(3, 7));
    EXPECT_EQ(128, t.GetPixelRGB(3, 7).g); // the edge blends towards grey, not black
    // Without a filter: nearest neighbour, a palette picture keeps its palette.
    TPxBitmap p, q;
    p.Allocate(2, 1, px8p);
    p.Palette()[1] = MakeRGB(1, 2, 3);
    static_cast<uint8_t *>(p.ScanLine(0))[0] = 1;
    q.Allocate(4, 2, px8p);
    ResampleWithAlpha(p, q, rfNone, nullptr, nullptr);
    EXPECT_TRUE(q.GetPixelRGB(1, 1) == MakeRGB(1, 2, 3));
    // Other formats are filtered as 24-bit colour.
    TPxBitmap g16, out;
    g16.Allocate(2, 2, px16g);
    g16.Fill(0);
    out.Allocate(3, 3, px16g);
    ResampleWithAlpha(g16, out, rfHermite, nullptr, nullptr);
    EXPECT_EQ(px24RGB, out.PixelFormat());
    EXPECT_EQ(0, out.GetPixelRGB(1, 1).g);
}
