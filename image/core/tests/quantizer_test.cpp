// Colour quantizers: the network (from 128 colours) and the boxes (below) on photographs give at
// most the asked number of colours and a bounded mean error; the sampling factor; conversion of a
// photo to a palette picture goes through the network.
#include "image/core/proc/quantizer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

using namespace testimg;

namespace {

// Mean Euclidean RGB distance between each pixel and the palette entry it maps to; the set of
// indices used.
double MeanError(TPxBitmap &b, const TPxQuantizer &q, const TRGB *Palette, int N, std::set<int> &Used) {
    double sum = 0;
    for (int y = 0; y < b.Height(); ++y) {
        const auto *row = static_cast<const TRGB *>(b.ScanLine(y));
        for (int x = 0; x < b.Width(); ++x) {
            const int i = q.RGBToIndex(PackRGB(row[x]));
            EXPECT_TRUE(i >= 0 && i < N) << i;
            if (i < 0 || i >= N)
                return 1e9;
            Used.insert(i);
            const TRGB p = Palette[i];
            const double dr = p.r - row[x].r, dg = p.g - row[x].g, db = p.b - row[x].b;
            sum += std::sqrt(dr * dr + dg * dg + db * db);
        }
    }
    return sum / (double(b.Width()) * b.Height());
}

} // namespace

// Bounds: about 1.3x the largest error measured on these photos when the quantizers were written
// (network at 256 colours 4.7-6.4, at 128 colours 5.0-6.8; boxes at 64 colours 10.0-11.8, at 16
// colours 14.8-20.7). For scale, ImageMagick's -colors without dither gives 4.5-6.5 at 256 colours.
TEST(PxQuantizer, PhotographsGetAtMostNColoursWithinTheErrorBound) {
    struct Case {
        int N;
        double Bound;
    } cases[] = {{256, 8.5}, {128, 9.0}, {64, 15.5}, {16, 27.0}};
    for (const char *photo : {"cat.ppm", "coffee.ppm", "astronaut.ppm"}) {
        TPxBitmap b;
        LoadPPM(photo, b);
        for (const Case &c : cases) {
            std::vector<TRGB> palette(256, MakeRGB(1, 2, 3));
            TPxQuantizer q(b, palette.data(), c.N);
            std::set<int> used;
            const double err = MeanError(b, q, palette.data(), c.N, used);
            EXPECT_LE(int(used.size()), c.N) << photo << ' ' << c.N;
            EXPECT_GT(int(used.size()), c.N / 2) << photo << ' ' << c.N;
            EXPECT_LT(err, c.Bound) << photo << ' ' << c.N;
        }
    }
}

TEST(PxQuantizer, NetworkSamplingFactor) {
    const std::pair<int64_t, int> cases[] = {{1, 1},       {1999, 1},     {2000, 2},
                                             {100000, 11}, {1000000, 30}, {int64_t(12e6), 30}};
    for (auto [pixels, factor] : cases)
        EXPECT_EQ(factor, NetSamplingFactor(pixels)) << pixels;
}

// The network is deterministic, and two close colours of a photo map to palette entries near them.
TEST(PxQuantizer, NetworkIsDeterministicAndMapsToTheNearestEntries) {
    TPxBitmap b;
    LoadPPM("coffee.ppm", b);
    std::vector<TRGB> p1(256), p2(256);
    TPxQuantizer q1(b, p1.data(), 200), q2(b, p2.data(), 200);
    EXPECT_EQ(0, std::memcmp(p1.data(), p2.data(), 200 * sizeof(TRGB)));
    // For every entry's own colour the lookup finds an entry at distance 0 (itself or an equal one).
    for (int i = 0; i < 200; ++i) {
        const TRGB got = p1[size_t(q1.RGBToIndex(PackRGB(p1[size_t(i)])))];
        EXPECT_TRUE(got == p1[size_t(i)]) << i;
    }
}

TEST(PxQuantizer, ConversionOfAPhotoToPaletteUsesTheNetwork) {
    TPxBitmap b, original;
    LoadPPM("cat.ppm", b);
    original.Assign(&b);
    std::vector<TRGB> expected(256);
    TPxQuantizer q(original, expected.data(), 256);
    b.SetPixelFormat(px8p);
    ASSERT_EQ(px8p, b.PixelFormat());
    EXPECT_EQ(0, std::memcmp(expected.data(), b.Palette(), 256 * sizeof(TRGB)));
    const auto *src = static_cast<const TRGB *>(original.ScanLine(60));
    const auto *idx = static_cast<const uint8_t *>(b.ScanLine(60));
    for (int x = 0; x < b.Width(); ++x)
        EXPECT_EQ(q.RGBToIndex(PackRGB(src[x])), idx[x]) << x;
}
