// Thumbnail effects: the fixed-point Gaussian kernel, the blur against ImageMagick's -blur 0x1.5 on
// a photo crop (tests/data/small_blur.ppm), the soft shadow, rounded corners and the presets.
#include "image/core/proc/effects.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace testimg;

TEST(PxEffects, GaussKernelWeightsAndRadius) {
    TGaussKernel k;
    GaussKernel(k, 1.0);
    const int want[] = {26145, 15858, 3538, 290, 9, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(want[i], k.Fixed[100 + i]) << i;
        EXPECT_EQ(want[i], k.Fixed[100 - i]) << i;
    }
    EXPECT_EQ(4, k.Radius);
    // A row of one bright pixel spreads by the weights; the ends repeat the edge pixels.
    const uint8_t row[7] = {0, 0, 0, 255, 0, 0, 0};
    uint8_t out[7];
    BlurRow8(k, row, out, 7);
    EXPECT_EQ((255 * 26145 + 32768) >> 16, out[3]);
    EXPECT_EQ((255 * 15858 + 32768) >> 16, out[2]);
    EXPECT_EQ(out[2], out[4]);
}

// Mean difference per channel below 0.5 levels, none above 2 (measured 0.18 and 1).
TEST(PxEffects, BlurMatchesImageMagick) {
    TPxBitmap b, want;
    LoadPPM("small.ppm", b);
    LoadPPM("small_blur.ppm", want);
    int last = -1;
    GaussianBlur(
        b, nullptr, [&](TObject *, int p) { last = p; }, 1.5);
    EXPECT_GE(last, 95);
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TRGB p = b.GetPixelRGB(x, y), q = want.GetPixelRGB(x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b}) {
                sum += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    EXPECT_LT(sum / (3.0 * b.Width() * b.Height()), 0.5);
    EXPECT_LE(worst, 2);
    // Radius 0 and palette pictures are left alone.
    TPxBitmap p;
    p.Allocate(5, 5, px8p);
    FillPattern(p);
    const auto before = Rows(p);
    GaussianBlur(p, nullptr, nullptr, 2);
    EXPECT_EQ(before, Rows(p));
    LoadPPM("small.ppm", b);
    const auto photo = Rows(b);
    GaussianBlur(b, nullptr, nullptr, 0);
    EXPECT_EQ(photo, Rows(b));
}

TEST(PxEffects, SoftShadowGrowsThePictureAndColoursTheShadow) {
    TPxBitmap b;
    b.Allocate(20, 20, px24RGB);
    b.Fill(0);
    for (int y = 0; y < 20; ++y)
        std::memset(b.ScanLine(y), 200, 60);
    AddSoftShadow(b, 3, 3, nullptr, nullptr, 0x102030, true, 3);
    ASSERT_EQ(41, b.Width()); // grow = 2 x 3 + 15 = 21
    ASSERT_EQ(41, b.Height());
    EXPECT_FALSE(b.AlphaChannel()->Opaque());
    EXPECT_EQ(255, b.GetAlpha(20, 20)); // the picture, centred at 10..29
    EXPECT_TRUE(b.GetPixelRGB(20, 20) == MakeRGB(200, 200, 200));
    // Just past the picture's bottom-right corner, along the offset: the shadow.
    EXPECT_TRUE(b.GetPixelRGB(31, 31) == MakeRGB(0x10, 0x20, 0x30));
    EXPECT_GT(b.GetAlpha(31, 31), 0);
    EXPECT_LT(b.GetAlpha(31, 31), 255);
    EXPECT_EQ(0, b.GetAlpha(0, 0)); // far from it: clear
}

TEST(PxEffects, RoundedCornersAndPresets) {
    TPxBitmap b;
    b.Allocate(100, 100, px24RGB);
    b.AlphaChannel()->Fill(255);
    RoundImageCorners(b, 10, 10);
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {2, 1}})
        EXPECT_EQ(0, b.GetAlpha(x, y)) << x << ',' << y;
    EXPECT_EQ(255, b.GetAlpha(50, 50));
    EXPECT_EQ(255, b.GetAlpha(10, 10)); // inside the arc
    EXPECT_EQ(255, b.GetAlpha(50, 0));  // between the corners
    EXPECT_FALSE(b.AlphaChannel()->Opaque());

    ASSERT_GE(FilterPresets().size(), 9u);
    EXPECT_EQ("None", FilterPresetNames()[0]);
    EXPECT_EQ("Low Pass 2", FilterPresetNames()[8]);
    EXPECT_EQ(16, FilterPresets()[8].Divisor);
    EXPECT_EQ(4, FilterPresets()[8].Values[4]);
    const int i = RegisterFilterPreset({{0, 0, 0, 0, 2, 0, 0, 0, 0}, 2}, "Double");
    EXPECT_EQ("Double", FilterPresetNames()[size_t(i)]);
}
