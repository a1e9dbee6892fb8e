// Pixel-format conversion: chosen pixels of every source format into every target, palettes,
// refused pairs, black and white by dither and threshold, colour to palette, the alpha channel
// kept, at memory, file and TBitmap locations.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/black_white.h"
#include "platform/graphics/bitmap.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace testimg;

namespace {

// A one-row picture from raw pixel bytes.
void MakeRow(TPxBitmap &b, TPxPixelFormat f, int Width, const std::vector<uint8_t> &Bytes) {
    b.Allocate(Width, 1, f);
    auto *row = static_cast<uint8_t *>(b.ScanLine(0));
    std::memset(row, 0, size_t(b.RowLength()));
    std::memcpy(row, Bytes.data(), Bytes.size());
    b.UnmapAllRows();
}

std::vector<uint8_t> U16(std::initializer_list<unsigned> v) {
    std::vector<uint8_t> out;
    for (unsigned x : v) {
        out.push_back(uint8_t(x));
        out.push_back(uint8_t(x >> 8));
    }
    return out;
}

std::vector<uint8_t> F32(std::initializer_list<float> v) {
    std::vector<uint8_t> out(v.size() * 4);
    std::memcpy(out.data(), std::data(v), out.size());
    return out;
}

std::vector<uint8_t> PixelsOf(TPxBitmap &b) {
    const auto *row = static_cast<const uint8_t *>(b.ScanLine(0));
    std::vector<uint8_t> out(row, row + PixelBytes(b));
    b.UnmapAllRows();
    return out;
}

struct Case {
    TPxPixelFormat From;
    int Width;
    std::vector<uint8_t> Source;
    TPxPixelFormat To;
    std::vector<uint8_t> Expected;
};

// Palette of the px8p sources: entry 7 pure red, entry 9 (r 10, g 20, b 30).
void SetSourcePalette(TPxBitmap &b) {
    b.SetPaletteColor(7, 0xFF0000);
    b.SetPaletteColor(9, 0x0A141E);
}

const std::vector<Case> &Cases() {
    static const std::vector<Case> cases = {
        // 1-bit: pixels black, white (bits 0, 1).
        {px1g, 2, {0x40}, px8p, {0, 1}},
        {px1g, 2, {0x40}, px8g, {0, 255}},
        {px1g, 2, {0x40}, px16g, U16({0, 65535})},
        {px1g, 2, {0x40}, px24RGB, {0, 0, 0, 255, 255, 255}},
        {px1g, 2, {0x40}, px32f, F32({0.0f, 1.0f})},
        {px1g, 2, {0x40}, pxRGB48, U16({0, 0, 0, 65535, 65535, 65535})},
        // Palette: red, (10, 20, 30).
        {px8p, 2, {7, 9}, px8g, {53, 18}},
        {px8p, 2, {7, 9}, px16g, U16({13839, 4769})},
        {px8p, 2, {7, 9}, px24RGB, {0, 0, 255, 30, 20, 10}},
        {px8p, 2, {7, 9}, px32f, F32({0.2126f, float((10 * 0.2126 + 20 * 0.7152 + 30 * 0.0722) / 255)})},
        {px8p, 2, {7, 9}, pxRGB48, U16({65535, 0, 0, 2570, 5140, 7710})},
        // Grey 0, 128, 255.
        {px8g, 3, {0, 128, 255}, px8p, {0, 128, 255}},
        {px8g, 3, {0, 128, 255}, px16g, U16({0, 32768, 65280})},
        {px8g, 3, {0, 128, 255}, px24RGB, {0, 0, 0, 128, 128, 128, 255, 255, 255}},
        {px8g, 3, {0, 128, 255}, px32f, F32({0.0f, float(128 / 255.0), 1.0f})},
        {px8g, 3, {0, 128, 255}, pxRGB48, U16({0, 0, 0, 32896, 32896, 32896, 65535, 65535, 65535})},
        // 16-bit grey 256, 65535, 0x1234.
        {px16g, 3, U16({256, 65535, 0x1234}), px8p, {1, 255, 0x12}},
        {px16g, 3, U16({256, 65535, 0x1234}), px8g, {1, 255, 0x12}},
        {px16g, 3, U16({256, 65535, 0x1234}), px24RGB, {1, 1, 1, 255, 255, 255, 0x12, 0x12, 0x12}},
        {px16g, 3, U16({256, 65535, 0x1234}), px32f, F32({float(256 / 65535.0), 1.0f, float(0x1234 / 65535.0)})},
        {px16g, 3, U16({256, 65535, 0x1234}), pxRGB48,
         U16({256, 256, 256, 65535, 65535, 65535, 0x1234, 0x1234, 0x1234})},
        // Colour: white, black, (r 200, g 100, b 50).
        {px24RGB, 3, {255, 255, 255, 0, 0, 0, 50, 100, 200}, px8g, {255, 0, 117}},
        {px24RGB, 3, {255, 255, 255, 0, 0, 0, 50, 100, 200}, px16g, U16({65280, 0, 30067})},
        {px24RGB, 3, {255, 255, 255, 0, 0, 0, 50, 100, 200}, px32f, F32({1.0f, 0.0f, float(117.65 / 255)})},
        {px24RGB,
         3,
         {255, 255, 255, 0, 0, 0, 50, 100, 200},
         pxCMYK,
         {255, 255, 255, 255, 0, 0, 0, 1, 255, 127, 63, 200}},
        {px24RGB,
         3,
         {255, 255, 255, 0, 0, 0, 50, 100, 200},
         pxRGB48,
         U16({65535, 65535, 65535, 0, 0, 0, 51400, 25700, 12850})},
        // Float 0.5, 1.0 and 1.5 (not clamped: the low bits of the truncated value are kept).
        {px32f, 3, F32({0.5f, 1.0f, 1.5f}), px8p, {127, 255, 126}},
        {px32f, 3, F32({0.5f, 1.0f, 1.5f}), px8g, {127, 255, 126}},
        {px32f, 3, F32({0.5f, 1.0f, 1.5f}), px16g, U16({32767, 65535, 32766})},
        {px32f, 3, F32({0.5f, 1.0f, 1.5f}), px24RGB, {127, 127, 127, 255, 255, 255, 126, 126, 126}},
        {px32f, 3, F32({0.5f, 1.0f, 1.5f}), pxRGB48,
         U16({32767, 32767, 32767, 65535, 65535, 65535, 32766, 32766, 32766})},
        // CMYK (stored inverted) to colour.
        {pxCMYK, 2, {255, 128, 0, 200, 255, 255, 255, 255}, px24RGB, {0, 100, 200, 255, 255, 255}},
        // 48-bit colour: computed from the high byte of each value.
        {pxRGB48, 1, U16({0x1280, 0x3400, 0x5600}), px24RGB, {0x56, 0x34, 0x12}},
        {pxRGB48, 1, U16({0xFF00, 0xFF00, 0xFF00}), px8g, {255}},
    };
    return cases;
}

} // namespace

TEST(PxBitmapConvert, ChosenPixelsOfEveryPairInMemoryAndInFiles) {
    for (int64_t threshold : {int64_t(-1), int64_t(0)}) {
        TStorageScope storage(threshold);
        for (const Case &c : Cases()) {
            TPxBitmap b;
            MakeRow(b, c.From, c.Width, c.Source);
            if (c.From == px8p)
                SetSourcePalette(b);
            b.SetPixelFormat(c.To);
            const std::string what = std::string(PxFormatName(c.From)) + " -> " + PxFormatName(c.To) +
                                     (threshold == 0 ? " (file)" : " (memory)");
            ASSERT_EQ(b.PixelFormat(), c.To) << what;
            EXPECT_EQ(b.Location(), threshold == 0 ? pxFile : pxMemory) << what;
            EXPECT_EQ(PixelsOf(b), c.Expected) << what;
            if (c.To == px8p && c.From != px1g) {
                // Grey sources get the grey ramp.
                TRGB e;
                b.GetPaletteColor(200, e);
                EXPECT_EQ(e, MakeRGB(200, 200, 200)) << what;
            }
        }
    }
}

TEST(PxBitmapConvert, OneBitToPaletteGivesBlackAndWhiteEntries) {
    TPxBitmap b;
    MakeRow(b, px1g, 2, {0x40});
    b.SetPixelFormat(px8p);
    TRGB c0, c1;
    b.GetPaletteColor(0, c0);
    b.GetPaletteColor(1, c1);
    EXPECT_EQ(c0, MakeRGB(0, 0, 0));
    EXPECT_EQ(c1, MakeRGB(255, 255, 255));
}

TEST(PxBitmapConvert, RefusedPairsNameBothFormats) {
    struct Refused {
        TPxPixelFormat From, To;
        const char *Text;
    } cases[] = {{px1g, pxCMYK, "1bit gray scale to CMYK not supported"},
                 {px8p, pxCMYK, "8bit paletted to CMYK not supported"},
                 {px8g, pxCMYK, "8bit gray scale to CMYK not supported"},
                 {px16g, pxCMYK, "16bit gray scale to CMYK not supported"},
                 {px32f, pxCMYK, "32bit float point gray scale to CMYK not supported"},
                 {pxCMYK, px1g, "CMYK to 1bit gray scale not supported"},
                 {pxCMYK, px8p, "CMYK to 8bit paletted not supported"},
                 {pxCMYK, px8g, "CMYK to 8bit gray scale not supported"},
                 {pxCMYK, px16g, "CMYK to 16bit gray scale not supported"},
                 {pxCMYK, px32f, "CMYK to 32bit float point gray scale not supported"},
                 {pxCMYK, pxRGB48, "CMYK to 48 bit RGB not supported"}};
    for (const Refused &c : cases) {
        TPxBitmap b;
        b.Allocate(2, 2, c.From);
        try {
            b.SetPixelFormat(c.To);
            ADD_FAILURE() << c.Text;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Text);
        }
    }
}

TEST(PxBitmapConvert, OrderedDitherSetsHalfOfEveryBlockAtMidGrey) {
    // 128 has level 32: exactly the matrix entries below 32 are white, 32 of each 8 x 8 block.
    for (TPxPixelFormat from : {px8g, px24RGB}) {
        TPxBitmap b;
        b.Allocate(16, 16, from);
        b.Fill(from == px8g ? 128 : 0x808080);
        b.BWConversionMethod = 0;
        b.SetPixelFormat(px1g);
        ASSERT_EQ(b.PixelFormat(), px1g);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(b.GetPixelRGB(x, y).r == 255, PxDitherMatrix[x % 8][y % 8] < 32) << x << "," << y;
    }
    // A float 0.5 dithers as the byte 127.
    TPxBitmap f, g;
    f.Allocate(8, 8, px32f);
    f.Fill(0.5);
    f.BWConversionMethod = 0;
    f.SetPixelFormat(px1g);
    g.Allocate(8, 8, px8g);
    g.Fill(127);
    g.BWConversionMethod = 0;
    g.SetPixelFormat(px1g);
    EXPECT_EQ(Rows(f), Rows(g));
}

TEST(PxBitmapConvert, AutomaticThresholdSplitsAtTheMeanGrey) {
    TPxBitmap b;
    b.Allocate(4, 1, px8g);
    auto *row = static_cast<uint8_t *>(b.ScanLine(0));
    row[0] = 10, row[1] = 100, row[2] = 140, row[3] = 250; // mean 125
    b.SetPixelFormat(px1g);                                // method 1 by default
    EXPECT_EQ(PixelsOf(b)[0] & 0xF0, 0x30);                // 140 and 250 white
}

TEST(PxBitmapConvert, ColourToPaletteUsesTheExactColoursOrTheBoxes) {
    // Three colours: the palette is them in first-seen order.
    TPxBitmap b;
    MakeRow(b, px24RGB, 4, {0, 0, 255, 0, 255, 0, 0, 0, 255, 255, 0, 0});
    b.SetPixelFormat(px8p);
    EXPECT_EQ(PixelsOf(b), (std::vector<uint8_t>{0, 1, 0, 2}));
    TRGB c;
    b.GetPaletteColor(2, c);
    EXPECT_EQ(c, MakeRGB(0, 0, 255));
    // A grey picture maps to the identity ramp.
    TPxBitmap g;
    MakeRow(g, px24RGB, 2, {7, 7, 7, 200, 200, 200});
    g.SetPixelFormat(px8p);
    EXPECT_EQ(PixelsOf(g), (std::vector<uint8_t>{7, 200}));
    // Many colours: every pixel maps to an entry near its colour.
    TPxBitmap m;
    m.Allocate(64, 64, px24RGB);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<TRGB *>(m.ScanLine(y))[x] = MakeRGB(uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2));
    TPxBitmap original;
    original.Assign(&m);
    m.PaletteSizeForConversion = 64;
    m.SetPixelFormat(px8p);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const TRGB a = original.GetPixelRGB(x, y), q = m.GetPixelRGB(x, y);
            worst = std::max({worst, std::abs(a.r - q.r), std::abs(a.g - q.g), std::abs(a.b - q.b)});
        }
    EXPECT_LT(worst, 64);
    EXPECT_GT(worst, 0);
}

TEST(PxBitmapConvert, AlphaChannelSurvivesAndSameFormatIsNoOp) {
    TPxBitmap b;
    b.Allocate(3, 3, px24RGB);
    b.Fill(0x336699);
    b.SetAlpha(2, 2, 17);
    b.SetPixelFormat(px8g);
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.GetAlpha(2, 2), 17);
    const auto before = Rows(b);
    b.SetPixelFormat(px8g);
    EXPECT_EQ(Rows(b), before);
}

TEST(PxBitmapConvert, TBitmapLocationConvertsOnlyBetweenOneAndTwentyFourBits) {
    TPxBitmap b;
    b.SetLocation(pxTBitmap);
    b.Allocate(9, 2, px24RGB);
    b.Fill(0xFFFFFF);
    b.FillRect(0, 0, 3, 1, 0);
    b.SetPixelFormat(px8g); // not a pair the TBitmap converts
    EXPECT_EQ(b.PixelFormat(), px24RGB);
    b.BWConversionMethod = 0;
    b.SetPixelFormat(px1g);
    EXPECT_EQ(b.PixelFormat(), px1g);
    EXPECT_EQ(b.AsTBitmap()->PixelFormat(), pf1bit);
    EXPECT_EQ(b.GetPixelRGB(3, 1).r, 0);
    EXPECT_EQ(b.GetPixelRGB(4, 1).r, 255);
    b.SetPixelFormat(px24RGB);
    EXPECT_EQ(b.AsTBitmap()->PixelFormat(), pf24bit);
    EXPECT_EQ(b.GetPixelRGB(3, 0), MakeRGB(0, 0, 0));
    EXPECT_EQ(b.GetPixelRGB(8, 0), MakeRGB(255, 255, 255));
}

#include "image/core/bitmap/pixel_rows.h"

// The row loops of the photo conversions against the per-pixel definitions, for every 24-bit colour
// (the rows start at odd offsets and have odd lengths so that the vector loops meet their tails).
TEST(PxBitmapConvert, PhotoRowLoopsMatchThePixelDefinitionsForEveryColour) {
    const int w = 65536 + 5;
    std::vector<uint8_t> src(size_t(w) * 3 + 1), cmyk(size_t(w) * 4);
    std::vector<float> grey(static_cast<size_t>(w));
    for (int r = 0; r < 256; ++r) {
        uint8_t *s = src.data() + 1;
        for (int i = 0; i < w; ++i) {
            const int gb = i % 65536;
            s[3 * i] = uint8_t(gb & 255);
            s[3 * i + 1] = uint8_t(gb >> 8);
            s[3 * i + 2] = uint8_t(r);
        }
        pxrows::CMYKRow24(s, cmyk.data(), w);
        pxrows::FloatGreyRow24(s, grey.data(), w);
        for (int i = 0; i < w; ++i) {
            const TRGB c = MakeRGB(uint8_t(r), s[3 * i + 1], s[3 * i]);
            uint8_t want[4];
            pxrows::RGBToCMYK(c, want);
            ASSERT_EQ(0, std::memcmp(want, &cmyk[size_t(4 * i)], 4)) << r << ' ' << i;
            const float g = float((c.r * 0.2126 + c.g * 0.7152 + c.b * 0.0722) / 255);
            ASSERT_EQ(g, grey[size_t(i)]) << r << ' ' << i;
        }
    }
}
