// Rotation, mirroring and the nearest-neighbour stretch: quarter turns and mirrors against
// ImageMagick's output for a photo crop (tests/data/small*.ppm, made with -rotate -90, -flip, -flop
// and -background '#204060' -rotate -30; its angles are clockwise), the shear sizes and the 1-bit
// routine on hand-checked pictures, every pixel format, the alpha channel following the pixels.
#include "image/core/proc/geometry.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace testimg;

namespace {

bool SamePixels(TPxBitmap &a, TPxBitmap &b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
           Rows(a) == Rows(b);
}

// Sets the 1-bit pixels of a picture from strings of '#' and '.'.
void Bits(TPxBitmap &b, std::initializer_list<const char *> rows) {
    const int h = int(rows.size()), w = int(std::strlen(*rows.begin()));
    b.Allocate(w, h, px1g);
    b.Fill(0);
    int y = 0;
    for (const char *r : rows) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y++));
        for (int x = 0; x < w; ++x)
            SetBit(row, x, r[x] == '#');
    }
}

std::string BitText(TPxBitmap &b) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < b.Width(); ++x)
            s += GetBit(row, x) ? '#' : '.';
        s += '|';
    }
    return s;
}

} // namespace

TEST(PxGeometry, QuarterTurnAndMirrorsMatchImageMagick) {
    struct Case {
        const char *Expected;
        std::function<void(TPxBitmap &)> Op;
    } cases[] = {
        {"small_ccw90.ppm", [](TPxBitmap &b) { RotateBitmap(b, true, nullptr, nullptr, 0, 90); }},
        {"small_flip.ppm", [](TPxBitmap &b) { FlipBitmap(b, 1); }},
        {"small_flop.ppm", [](TPxBitmap &b) { FlipBitmap(b, 0); }},
    };
    for (const Case &c : cases) {
        TPxBitmap b, expected;
        LoadPPM("small.ppm", b);
        LoadPPM(c.Expected, expected);
        c.Op(b);
        EXPECT_TRUE(SamePixels(b, expected)) << c.Expected;
    }
    // Four quarter turns clockwise give the picture back.
    TPxBitmap b, original;
    LoadPPM("small.ppm", b);
    original.Assign(&b);
    for (int i = 0; i < 4; ++i)
        RotateBitmap(b, false, nullptr, nullptr, 0, -90);
    EXPECT_TRUE(SamePixels(b, original));
}

// 30 degrees by three shears against ImageMagick's three-shear rotation of the same crop, centres
// aligned: the sizes differ by a pixel (51 x 48 here, 52 x 48 there); inside the picture the mean
// difference per channel stays below 6 levels (measured 4.5), and the corners are the background.
TEST(PxGeometry, ShearRotationMatchesImageMagickWithinTolerance) {
    TPxBitmap b, expected;
    LoadPPM("small.ppm", b);
    LoadPPM("small_ccw30.ppm", expected);
    int lastProgress = -1;
    bool ordered = true;
    RotateBitmap(
        b, true, nullptr,
        [&](TObject *, int p) { ordered = ordered && p >= lastProgress && p <= 100, lastProgress = p; }, 0x204060, 30);
    EXPECT_TRUE(ordered);
    ASSERT_EQ(51, b.Width());
    ASSERT_EQ(48, b.Height());
    const TRGB back = MakeRGB(0x20, 0x40, 0x60);
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == back);
    EXPECT_TRUE(b.GetPixelRGB(50, 47) == back);
    // The two place the picture up to two pixels apart (here its box spans columns 0-49 against 1-50):
    // the best alignment within two pixels is compared.
    double best = 1e9;
    for (int oy = -2; oy <= 2; ++oy)
        for (int ox = -2; ox <= 2; ++ox) {
            double sum = 0;
            int n = 0;
            for (int y = 12; y < 36; ++y)
                for (int x = 14; x < 37; ++x) {
                    const TRGB p = b.GetPixelRGB(x, y), q = expected.GetPixelRGB(x + ox, y + oy);
                    sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                    n += 3;
                }
            best = std::min(best, sum / n);
        }
    EXPECT_LT(best, 6.0);
}

TEST(PxGeometry, ShearSizesAndAnglesThatCopy) {
    TPxBitmap b;
    b.Allocate(100, 50, px24RGB);
    FillPattern(b);
    RotateBitmap(b, false, nullptr, nullptr, 0xFFFFFF, 30);
    EXPECT_EQ(112, b.Width());
    EXPECT_EQ(94, b.Height());

    TPxBitmap c, original;
    c.Allocate(7, 5, px24RGB);
    FillPattern(c);
    original.Assign(&c);
    RotateBitmap(c, true, nullptr, nullptr, 0, 360.0004); // truncated to a whole turn
    EXPECT_TRUE(SamePixels(c, original));
    RotateBitmap(c, true, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(SamePixels(c, original));
}

TEST(PxGeometry, OneBitRotationByHand) {
    TPxBitmap b;
    Bits(b, {"##..", "#...", "...."});
    RotateArbitrary(b, false, nullptr, nullptr, 90); // counter-clockwise
    EXPECT_EQ("...|...|#..|##.|", BitText(b));
    Bits(b, {"##..", "#...", "...."});
    RotateArbitrary(b, false, nullptr, nullptr, -90);
    EXPECT_EQ(".##|..#|...|...|", BitText(b));
    Bits(b, {"##........", "#........."}); // 10 wide: the reversed bytes are shifted back
    RotateArbitrary(b, false, nullptr, nullptr, 180);
    EXPECT_EQ(".........#|........##|", BitText(b));
    Bits(b, {"##........", "#........."});
    FlipBitmap(b, 0);
    EXPECT_EQ("........##|.........#|", BitText(b));

    // 45 degrees enlarges the picture; outside it the corners are black or white as asked.
    for (bool white : {false, true}) {
        TPxBitmap s;
        s.Allocate(20, 20, px1g);
        s.Fill(white ? 0 : 1);
        RotateArbitrary(s, white, nullptr, nullptr, 45);
        EXPECT_EQ(28, s.Width());
        EXPECT_EQ(28, s.Height());
        const auto *top = static_cast<const uint8_t *>(s.ScanLine(0));
        const auto *mid = static_cast<const uint8_t *>(s.ScanLine(14));
        EXPECT_EQ(white, GetBit(top, 0));
        EXPECT_EQ(!white, GetBit(mid, 14)); // the centre comes from the picture
    }
    // Other formats go the same way: a grey picture with a white background.
    TPxBitmap g;
    g.Allocate(2, 1, px8g);
    static_cast<uint8_t *>(g.ScanLine(0))[0] = 10;
    static_cast<uint8_t *>(g.ScanLine(0))[1] = 20;
    RotateBitmap(g, false, nullptr, nullptr, 0xFFFFFF, -90);
    ASSERT_EQ(1, g.Width());
    EXPECT_EQ(10, g.GetByte(0, 0));
    EXPECT_EQ(20, g.GetByte(0, 1));
}

TEST(PxGeometry, EveryFormatMirrorsTwiceToItselfAndStretchesByColumns) {
    for (TPxPixelFormat f : {px1g, px8p, px8g, px16g, px24RGB, px32f, pxCMYK, pxRGB48}) {
        TPxBitmap b, original;
        b.Allocate(11, 3, f);
        FillPattern(b, int(f));
        if (f == px1g) // bits past the width are not pixels
            for (int y = 0; y < 3; ++y)
                static_cast<uint8_t *>(b.ScanLine(y))[1] &= 0xE0;
        original.Assign(&b);
        FlipBitmap(b, 0);
        EXPECT_FALSE(SamePixels(b, original)) << int(f);
        FlipBitmap(b, 0);
        FlipBitmap(b, 1);
        FlipBitmap(b, 1);
        EXPECT_TRUE(SamePixels(b, original)) << int(f);

        // 11 -> 4 columns: Trunc(2.75 x i) = 0, 2, 5, 8; 3 -> 6 rows: each row twice.
        TPxBitmap s;
        StretchNearest(b, s, 4, 6, nullptr, nullptr);
        ASSERT_EQ(f, s.PixelFormat());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x) {
                const int sx = int(std::trunc(11.0 / 4 * x));
                const auto *sr = static_cast<const uint8_t *>(b.ScanLine(y / 2));
                std::vector<uint8_t> want(sr, sr + b.RowLength());
                const auto *dr = static_cast<const uint8_t *>(s.ScanLine(y));
                if (f == px1g)
                    EXPECT_EQ(GetBit(want.data(), sx), GetBit(dr, x)) << x;
                else {
                    const int u = PxFormatBits(f) / 8;
                    EXPECT_EQ(0, std::memcmp(want.data() + sx * u, dr + x * u, size_t(u))) << f << ' ' << x;
                }
            }
    }
}

TEST(PxGeometry, AlphaChannelFollowsThePixels) {
    TPxBitmap b;
    b.Allocate(4, 2, px24RGB);
    b.Fill(0);
    b.AlphaChannel()->Fill(255);
    b.SetAlpha(0, 0, 7);
    FlipBitmap(b, 0);
    EXPECT_EQ(7, b.GetAlpha(3, 0));
    RotateBitmap(b, false, nullptr, nullptr, 0, 90); // (3, 0) goes to (0, 0)
    ASSERT_EQ(2, b.AlphaChannel()->Width());
    ASSERT_EQ(4, b.AlphaChannel()->Height());
    EXPECT_EQ(7, b.GetAlpha(0, 0));
    b.SetWidth(20);
    b.SetHeight(10);
    b.AlphaChannel()->Fill(255);
    RotateBitmap(b, true, nullptr, nullptr, 0, 20);
    EXPECT_EQ(b.Width(), b.AlphaChannel()->Width());
    EXPECT_EQ(b.Height(), b.AlphaChannel()->Height());
    EXPECT_EQ(0, b.GetAlpha(0, 0)); // the corner outside the old picture is transparent
    EXPECT_EQ(255, b.GetAlpha(b.Width() / 2, b.Height() / 2));
}
