// Colour reduction: a photo reduced to N colours, grey rectangles, two-colour pictures as 1-bit,
// the nearest palette entry and the row conversions between bit depths.
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/quantizer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace testimg;

TEST(PxColourReduce, PhotoReducedToNColoursUsesTheCallersPalette) {
    for (int n : {8, 200}) {
        TPxBitmap b;
        LoadPPM("coffee.ppm", b);
        std::vector<TRGB> palette(256);
        int last = 0;
        ReduceColors24(b, n, palette.data(), nullptr, [&](TObject *, int p) { last = p; });
        EXPECT_EQ(99, last);
        std::set<uint32_t> colours, allowed;
        for (int i = 0; i < n; ++i)
            allowed.insert(PackRGB(palette[size_t(i)]));
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                colours.insert(PackRGB(b.GetPixelRGB(x, y)));
        EXPECT_LE(int(colours.size()), n);
        for (uint32_t c : colours)
            EXPECT_TRUE(allowed.count(c)) << n << ' ' << c;
        EXPECT_EQ(px24RGB, b.PixelFormat());
    }
}

TEST(PxColourReduce, GreyRectangleLeavesTheRestAlone) {
    TPxBitmap b;
    b.Allocate(3, 2, px24RGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            static_cast<TRGB *>(b.ScanLine(y))[x] = MakeRGB(200, 100, 0);
    ConvertToGray24(b, 1, 0, 10, 1, nullptr, nullptr); // x2 limited to the width
    // (200 x 21 + 100 x 71 + 0 x 8) div 100 = 113
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == MakeRGB(200, 100, 0));
    EXPECT_TRUE(b.GetPixelRGB(1, 0) == MakeRGB(113, 113, 113));
    EXPECT_TRUE(b.GetPixelRGB(2, 0) == MakeRGB(113, 113, 113));
    EXPECT_TRUE(b.GetPixelRGB(2, 1) == MakeRGB(200, 100, 0));
}

TEST(PxColourReduce, TwoColourPicturesBecomeOneBitWithTheDarkerOnClearBits) {
    TPxBitmap b;
    b.Allocate(10, 2, px24RGB);
    b.Fill(0);
    static_cast<TRGB *>(b.ScanLine(0))[0] = MakeRGB(255, 255, 255); // first pixel white
    TRGB c0, c1;
    auto bits = TwoColorsTo1Bit(b, c0, c1);
    ASSERT_TRUE(bits);
    EXPECT_TRUE(c0 == MakeRGB(0, 0, 0));
    EXPECT_TRUE(c1 == MakeRGB(255, 255, 255));
    EXPECT_TRUE(GetBit(static_cast<const uint8_t *>(bits->ScanLine(0)), 0));
    EXPECT_FALSE(GetBit(static_cast<const uint8_t *>(bits->ScanLine(0)), 1));
    EXPECT_FALSE(GetBit(static_cast<const uint8_t *>(bits->ScanLine(1)), 9));
    // One colour, or a third colour: none.
    TPxBitmap one;
    one.Allocate(4, 4, px24RGB);
    one.Fill(0);
    EXPECT_FALSE(TwoColorsTo1Bit(one, c0, c1));
    static_cast<TRGB *>(b.ScanLine(1))[5] = MakeRGB(1, 2, 3);
    EXPECT_FALSE(TwoColorsTo1Bit(b, c0, c1));
}

TEST(PxColourReduce, NearestPaletteEntryKeepsTheFirstOnTies) {
    const TRGB pal[] = {MakeRGB(10, 0, 0), MakeRGB(0, 0, 10), MakeRGB(5, 5, 5)};
    EXPECT_EQ(0, NearestPaletteIndex(pal, 2, PackRGB(MakeRGB(5, 0, 5))));
    EXPECT_EQ(2, NearestPaletteIndex(pal, 3, PackRGB(MakeRGB(5, 4, 5))));
    EXPECT_EQ(0, NearestPaletteIndex(pal, 0, 0));
}

TEST(PxColourReduce, RowConversionsBetweenBitDepths) {
    const TRGB pal[4] = {MakeRGB(0, 0, 0), MakeRGB(255, 255, 255), MakeRGB(1, 2, 3), MakeRGB(9, 8, 7)};
    struct Case {
        std::vector<uint8_t> Source;
        int From, To, Width;
        std::vector<uint8_t> Expected;
        int Bytes;
    } cases[] = {
        {{1, 0, 1, 1, 0, 0, 0, 0, 1}, 8, 1, 9, {0xB0, 0x80}, 2},
        {{0xA0}, 1, 8, 3, {1, 0, 1}, 3},
        {{0x23}, 4, 8, 2, {2, 3}, 2},
        {{0x31}, 4, 24, 2, {7, 8, 9, 255, 255, 255}, 6},
        {{0x80}, 1, 4, 2, {0x10}, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 32, 24, 2, {1, 2, 3, 5, 6, 7}, 6},
        {{1, 2}, 16, 8, 2, {0xEE, 0xEE}, 0}, // a pair it does not convert: nothing written
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(c.Expected.size(), c.Bytes == 0 ? 0xEE : 0);
        EXPECT_EQ(c.Bytes, QuantizeRows24To8(c.Source.data(), out.data(), c.From, c.To, c.Width, pal, nullptr))
            << c.From << "->" << c.To;
        EXPECT_EQ(c.Expected, out) << c.From << "->" << c.To;
    }
    // 24 -> 4 ORs the quantizer's indices into what the row holds, high nibble first.
    TPxBitmap two;
    two.Allocate(2, 1, px24RGB);
    static_cast<TRGB *>(two.ScanLine(0))[0] = MakeRGB(9, 9, 9);
    static_cast<TRGB *>(two.ScanLine(0))[1] = MakeRGB(200, 0, 0);
    std::vector<TRGB> p(256);
    TPxQuantizer q(two, p.data(), 16); // exact colours: indices 0 and 1
    uint8_t row24[6];
    std::memcpy(row24, two.ScanLine(0), 6);
    uint8_t nib = 0x02;
    EXPECT_EQ(1, QuantizeRows24To8(row24, &nib, 24, 4, 2, nullptr, &q));
    EXPECT_EQ(0x03, nib);
}
