// Packed DIBs: ImageMagick's BMP files (tests/data/small24.bmp, small4.bmp from small16c.ppm, and
// small565.bmp with its masks in a 124-byte header) read as the pictures ImageMagick reads from
// them (5- and 6-bit channels here take the low bits 0, there a copy of the high bits: within 7), hand-
// made DIBs of every bit count and of the video YUV layouts, export and import round trips, malformed
// blocks refused, and the copies between class-library bitmaps.
#include "image/core/bitmap/dib_bitmap.h"
#include "image/core/bitmap/dib_io.h"
#include "image/core/bitmap/tbitmap_copy.h"
#include "image/core/util/image_limits.h"
#include "platform/graphics/bitmap.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace testimg;

namespace {

std::vector<uint8_t> FileDIB(const std::string &Name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + Name, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::vector<uint8_t>(file.begin() + 14, file.end()); // after the 14-byte file header
}

// A 40-byte header, then Extra (table or masks), then Rows.
std::vector<uint8_t> MakeDIB(int W, int H, int Bits, uint32_t Compression, std::vector<uint8_t> Extra,
                             std::vector<uint8_t> Rows, uint32_t ClrUsed = 0) {
    std::vector<uint8_t> d(40, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            d[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    put(0, 40, 4);
    put(4, uint32_t(W), 4);
    put(8, uint32_t(H), 4);
    put(12, 1, 2);
    put(14, uint32_t(Bits), 2);
    put(16, Compression, 4);
    put(32, ClrUsed, 4);
    d.insert(d.end(), Extra.begin(), Extra.end());
    d.insert(d.end(), Rows.begin(), Rows.end());
    return d;
}

} // namespace

TEST(PxDIB, ImageMagickBitmapsReadAsTheirPictures) {
    struct Case {
        const char *Dib, *Picture;
        int Bits, Tolerance;
    } cases[] = {{"small24.bmp", "small.ppm", 24, 0},
                 {"small4.bmp", "small16c.ppm", 4, 0},
                 {"small565.bmp", "small565.ppm", 16, 7}};
    for (const Case &c : cases) {
        const auto dib = FileDIB(c.Dib);
        TPxBitmap b, want;
        EXPECT_EQ(c.Bits, DIBToTPxBitmap(dib.data(), dib.size(), b));
        LoadPPM(c.Picture, want);
        ASSERT_EQ(want.Width(), b.Width());
        ASSERT_EQ(want.Height(), b.Height());
        int worst = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const TRGB p = b.GetPixelRGB(x, y), q = want.GetPixelRGB(x, y);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        EXPECT_LE(worst, c.Tolerance) << c.Dib;
    }
}

TEST(PxDIB, HandMadeBlocksOfEveryBitCount) {
    TPxBitmap b;
    // 4 bits, 5 wide: three bytes a row, the fifth pixel from the high nibble of the third.
    std::vector<uint8_t> table16(64, 0);
    table16[4 * 2 + 2] = 200; // entry 2 red
    table16[4 * 7 + 0] = 50;  // entry 7 blue
    EXPECT_EQ(4, DIBToTPxBitmap(MakeDIB(5, 1, 4, 0, table16, {0x20, 0x00, 0x70, 0}).data(), 40 + 64 + 4, b));
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == MakeRGB(200, 0, 0));
    EXPECT_TRUE(b.GetPixelRGB(4, 0) == MakeRGB(0, 0, 50));
    // 16 bits: 5-5-5 by default, 5-6-5 from masks.
    auto d16 = MakeDIB(1, 1, 16, 0, {}, {0xFF, 0x7F, 0, 0});
    DIBToTPxBitmap(d16.data(), d16.size(), b);
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == MakeRGB(248, 248, 248));
    auto d565 = MakeDIB(1, 1, 16, 3, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0xFF, 0xFF, 0, 0});
    DIBToTPxBitmap(d565.data(), d565.size(), b);
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == MakeRGB(248, 252, 248));
    // 32 bits with bit fields: still blue, green, red, unused.
    auto d32 = MakeDIB(1, 1, 32, 3, std::vector<uint8_t>(12, 0xAB), {10, 20, 30, 40});
    DIBToTPxBitmap(d32.data(), d32.size(), b);
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == MakeRGB(30, 20, 10));
    // 1 bit with white at entry 0: bits inverted so that the picture looks the same.
    auto d1 = MakeDIB(3, 2, 1, 0, {255, 255, 255, 0, 0, 0, 0, 0}, {0x80, 0, 0, 0, 0x20, 0, 0, 0});
    DIBToTPxBitmap(d1.data(), d1.size(), b);
    ASSERT_EQ(px1g, b.PixelFormat());
    EXPECT_TRUE(b.GetPixelRGB(0, 1) == MakeRGB(0, 0, 0)); // bottom row first: bit 0 set = entry 1 black
    EXPECT_TRUE(b.GetPixelRGB(1, 1) == MakeRGB(255, 255, 255));
    EXPECT_TRUE(b.GetPixelRGB(2, 0) == MakeRGB(0, 0, 0));
    // Top-down rows (negative height).
    auto td = MakeDIB(1, -2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0});
    DIBToTPxBitmap(td.data(), td.size(), b);
    EXPECT_TRUE(b.GetPixelRGB(0, 0) == MakeRGB(3, 2, 1));
    EXPECT_TRUE(b.GetPixelRGB(0, 1) == MakeRGB(6, 5, 4));
}

TEST(PxDIB, ExportAndImportRoundTrip) {
    for (TPxPixelFormat f : {px24RGB, px1g, px8g}) {
        TPxBitmap b, back;
        if (f == px24RGB)
            LoadPPM("small.ppm", b);
        else {
            b.Allocate(13, 5, f);
            FillPattern(b);
        }
        const auto dib = TPxBitmapToDIB(b);
        EXPECT_EQ(f == px1g ? 1 : 24, DIBToTPxBitmap(dib.data(), dib.size(), back));
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                ASSERT_TRUE(b.GetPixelRGB(x, y) == back.GetPixelRGB(x, y)) << int(f) << ' ' << x << ',' << y;
    }
    // A sub-rectangle gets rows of its own width.
    TPxBitmap b, part;
    LoadPPM("small.ppm", b);
    const auto dib = TPxBitmapToDIB(b, 3, 4, 10, 8); // columns 3-7, rows 4-9
    DIBToTPxBitmap(dib.data(), dib.size(), part);
    ASSERT_EQ(5, part.Width());
    ASSERT_EQ(6, part.Height());
    EXPECT_TRUE(part.GetPixelRGB(0, 0) == b.GetPixelRGB(3, 4));
    EXPECT_TRUE(part.GetPixelRGB(4, 5) == b.GetPixelRGB(7, 9));
}

TEST(PxDIB, MalformedBlocksAreRefusedAndLeaveTheBitmap) {
    const auto good = MakeDIB(2, 2, 24, 0, {}, std::vector<uint8_t>(16, 7));
    auto withField = [&](size_t at, uint32_t v) {
        auto d = good;
        for (int k = 0; k < 4; ++k)
            d[at + size_t(k)] = uint8_t(v >> (8 * k));
        return d;
    };
    struct Case {
        const char *What;
        std::vector<uint8_t> Dib;
        size_t Length;
    } cases[] = {
        {"short header", good, 39},
        {"rows cut off", good, good.size() - 1},
        {"header size past the block", withField(0, 4000), good.size()},
        {"header size too small", withField(0, 12), good.size()},
        {"RLE8", withField(16, 1), good.size()},
        {"unknown compression", withField(16, 9), good.size()},
        {"bit count 7",
         [&] {
             auto d = good;
             d[14] = 7;
             return d;
         }(),
         good.size()},
        {"zero width", withField(4, 0), good.size()},
        {"huge size", withField(4, 100000), good.size()},
        {"colour table of 300", MakeDIB(1, 1, 8, 0, std::vector<uint8_t>(1200), {0, 0, 0, 0}, 300), 1244},
        {"table past the block", MakeDIB(1, 1, 8, 0, {}, {0, 0, 0, 0}), 44},
        {"YUY2 picture cut off", MakeDIB(4, 2, 16, 0x32595559, {}, std::vector<uint8_t>(15)), 55},
    };
    for (const Case &c : cases) {
        TPxBitmap b;
        b.Allocate(3, 3, px8g);
        b.Fill(5);
        EXPECT_ANY_THROW(DIBToTPxBitmap(c.Dib.data(), std::min(c.Length, c.Dib.size()), b)) << c.What;
        EXPECT_EQ(3, b.Width()) << c.What;
        EXPECT_EQ(5, b.GetByte(2, 2)) << c.What;
    }
    TPxBitmap b;
    try {
        DIBToTPxBitmap(good.data(), 10, b);
        FAIL();
    } catch (const EPxDIB &e) {
        EXPECT_NE(std::string(e.Message().c_str()).find("short"), std::string::npos);
    }
}

namespace {

constexpr uint32_t Code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

struct YCC {
    int Y, Cb, Cr;
};

} // namespace

TEST(PxDIB, VideoYUVLayouts) {
    // Y 50, 60, 70, 80 ... with Cb 100 / Cr 150 for the first chroma sample and 110 / 160 for the next.
    const std::vector<YCC> pair = {{50, 100, 150}, {60, 100, 150}};
    const std::vector<YCC> twoPairs = {{50, 100, 150}, {60, 100, 150}, {70, 110, 160}, {80, 110, 160}};
    const std::vector<YCC> pairsUpsideDown = {{70, 110, 160}, {80, 110, 160}, {50, 100, 150}, {60, 100, 150}};
    const std::vector<YCC> planar420 = {{50, 100, 150}, {60, 100, 150}, {70, 110, 160}, {80, 110, 160},
                                        {90, 100, 150}, {95, 100, 150}, {105, 110, 160}, {115, 110, 160}};
    const uint32_t cljr = 40u | 25u << 6 | 6u << 12 | 8u << 17 | 10u << 22 | 12u << 27;
    struct Case {
        const char *Name;
        int W, H;
        std::vector<uint8_t> Pixels;
        std::vector<YCC> Want; // top row first
    } cases[] = {
        // clang-format off
        {"YUY2", 4, 1, {50, 100, 60, 150, 70, 110, 80, 160}, twoPairs},
        {"YUNV", 2, 1, {50, 100, 60, 150}, pair},
        {"UYVY", 4, 1, {100, 50, 150, 60, 110, 70, 160, 80}, twoPairs},
        {"UYNV", 2, 1, {100, 50, 150, 60}, pair},
        {"YVYU", 2, 1, {50, 150, 60, 100}, pair},
        {"IYU1", 4, 1, {100, 50, 60, 150, 70, 80}, {{50, 100, 150}, {60, 100, 150}, {70, 100, 150}, {80, 100, 150}}},
        {"IYU2", 2, 1, {100, 50, 150, 110, 60, 160}, {{50, 100, 150}, {60, 110, 160}}},
        {"Y211", 4, 1, {50, 100, 70, 150}, {{50, 100, 150}, {50, 100, 150}, {70, 100, 150}, {70, 100, 150}}},
        {"Y41P", 8, 1, {100, 50, 150, 60, 110, 70, 160, 80, 90, 95, 105, 115},
         {{50, 100, 150}, {60, 100, 150}, {70, 100, 150}, {80, 100, 150},
          {90, 110, 160}, {95, 110, 160}, {105, 110, 160}, {115, 110, 160}}},
        // Rows: top-down for a positive height, bottom-up for a negative one; cyuv the other way round.
        {"YUY2", 2, 2, {50, 100, 60, 150, 70, 110, 80, 160}, twoPairs},
        {"YUY2", 2, -2, {50, 100, 60, 150, 70, 110, 80, 160}, pairsUpsideDown},
        {"cyuv", 2, 2, {100, 50, 150, 60, 110, 70, 160, 80}, pairsUpsideDown},
        // 5-bit luma and 6-bit chroma widened to 8 bits: Cr 40 -> 162, Cb 25 -> 101, Y 6, 8, 10, 12 -> 49, 66, 82, 99.
        {"CLJR", 4, 1, {uint8_t(cljr), uint8_t(cljr >> 8), uint8_t(cljr >> 16), uint8_t(cljr >> 24)},
         {{49, 101, 162}, {66, 101, 162}, {82, 101, 162}, {99, 101, 162}}},
        // Planar: the Y plane, then Cb and Cr (I420, IYUV) or Cr and Cb (YV12, YVU9), one sample for
        // 2 x 2 (4 x 4 for YVU9) pixels; a picture too small for a chroma sample is grey.
        {"I420", 4, 2, {50, 60, 70, 80, 90, 95, 105, 115, 100, 110, 150, 160}, planar420},
        {"IYUV", 2, 2, {50, 60, 70, 80, 100, 150}, {{50, 100, 150}, {60, 100, 150}, {70, 100, 150}, {80, 100, 150}}},
        {"YV12", 4, 2, {50, 60, 70, 80, 90, 95, 105, 115, 150, 160, 100, 110}, planar420},
        {"YVU9", 4, 1, {50, 60, 70, 80}, {{50, 128, 128}, {60, 128, 128}, {70, 128, 128}, {80, 128, 128}}},
        // clang-format on
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.W) + "x" + std::to_string(c.H));
        const char name[5] = {c.Name[0], c.Name[1], c.Name[2], c.Name[3], 0};
        const auto header = MakeDIB(c.W, c.H, 16, Code(name), {}, {});
        TPxBitmap b;
        DIBToTPxBitmap(header.data(), header.size(), b, c.Pixels.data(), c.Pixels.size());
        ASSERT_EQ(px24RGB, b.PixelFormat());
        ASSERT_EQ(c.W, b.Width());
        ASSERT_EQ(std::abs(c.H), b.Height());
        for (size_t i = 0; i < c.Want.size(); ++i) {
            const YCC &w = c.Want[i];
            EXPECT_EQ(YCbCrToRGB(w.Y, w.Cb, w.Cr), b.GetPixelRGB(int(i) % c.W, int(i) / c.W)) << "pixel " << i;
        }
        // Without a pixel pointer the picture follows the header; one byte short is refused.
        const auto whole = MakeDIB(c.W, c.H, 16, Code(name), {}, c.Pixels);
        TPxBitmap behind;
        DIBToTPxBitmap(whole.data(), whole.size(), behind);
        EXPECT_EQ(Rows(b), Rows(behind));
        EXPECT_THROW(DIBToTPxBitmap(header.data(), header.size(), b, c.Pixels.data(), c.Pixels.size() - 1), EPxDIB);
    }
}

TEST(PxDIB, IntoADibSection) {
    std::vector<uint8_t> table(1024, 0);
    for (int i = 0; i < 256; ++i)
        table[size_t(4 * i + 1)] = uint8_t(i); // green ramp
    const auto d8 = MakeDIB(3, 2, 8, 0, table, {0, 100, 255, 0, 7, 8, 9, 0});
    TPxBitmap reference;
    DIBToTPxBitmap(d8.data(), d8.size(), reference);
    TPxDibbitmap section;
    EXPECT_EQ(8, DIBToDibbitmap(d8.data(), d8.size(), section));
    ASSERT_EQ(24, section.BitCount());
    ASSERT_EQ(3, section.Width());
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(reference.ScanLine(y), section.ScanLine(y), 9)) << y;

    const auto d1 = MakeDIB(9, 1, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0xA5, 0x80, 0, 0});
    EXPECT_EQ(1, DIBToDibbitmap(d1.data(), d1.size(), section));
    ASSERT_EQ(1, section.BitCount());
    EXPECT_EQ(0xA5, static_cast<uint8_t *>(section.ScanLine(0))[0]);

    // A bit count nothing draws leaves the target without a section.
    TPxDibbitmap untouched;
    const auto d12 = MakeDIB(2, 2, 12, 0, {}, std::vector<uint8_t>(8));
    EXPECT_EQ(12, DIBToDibbitmap(d12.data(), d12.size(), untouched));
    EXPECT_EQ(nullptr, untouched.Section());
}

TEST(PxTBitmapCopy, CopiesPixelsAndPalette) {
    TBitmap source(5, 3, pf8bit);
    std::vector<TPaletteEntry> palette(256);
    palette[7] = {10, 20, 30, 0};
    source.SetPalette(palette);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            static_cast<uint8_t *>(source.ScanLine(y))[x] = uint8_t(y * 5 + x);
    TBitmap target(2, 9, pf24bit);
    CopyTBitmap(source, target);
    ASSERT_EQ(pf8bit, target.PixelFormat());
    ASSERT_EQ(5, target.Width());
    ASSERT_EQ(3, target.Height());
    EXPECT_EQ(palette[7], target.Palette()[7]);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(source.ScanLine(y), target.ScanLine(y), 5)) << y;
    const auto clone = CloneTBitmap(source);
    EXPECT_EQ(11, static_cast<uint8_t *>(clone->ScanLine(2))[1]);

    // An empty source leaves a 1 x 1 target in its format.
    TBitmap empty(0, 0, pf1bit);
    CopyTBitmap(empty, target);
    EXPECT_EQ(1, target.Width());
    EXPECT_EQ(1, target.Height());
    EXPECT_EQ(pf1bit, target.PixelFormat());
}

TEST(PxTBitmapCopy, OneBitExpandsToBlackAndWhite) {
    TBitmap bits(11, 2, pf1bit); // one whole byte and three pixels of the next per row
    static_cast<uint8_t *>(bits.ScanLine(0))[0] = 0xA5;
    static_cast<uint8_t *>(bits.ScanLine(0))[1] = 0x5F; // 010 of the last three pixels, the rest padding
    static_cast<uint8_t *>(bits.ScanLine(1))[0] = 0xFF;
    static_cast<uint8_t *>(bits.ScanLine(1))[1] = 0x00;
    TBitmap wide;
    std::vector<int> percents;
    Expand1bitTBitmapTo24(bits, wide, nullptr, [&](TObject *, int p) { percents.push_back(p); });
    ASSERT_EQ(pf24bit, wide.PixelFormat());
    ASSERT_EQ(11, wide.Width());
    const char *rows[2] = {"10100101010", "11111111000"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x) {
            const uint8_t *p = static_cast<uint8_t *>(wide.ScanLine(y)) + 3 * x;
            const uint8_t want = rows[y][x] == '1' ? 255 : 0;
            EXPECT_TRUE(p[0] == want && p[1] == want && p[2] == want) << x << "," << y;
        }
    EXPECT_EQ((std::vector<int>{40, 80}), percents); // trunc(row x 100 / (height + 0.5))
    // The image buffer's 1-bit class-library bitmaps widen the same way.
    TPxBitmap buffer;
    buffer.SetLocation(pxTBitmap);
    buffer.LoadFromTBitmap(&bits);
    buffer.ConvertTo(px24RGB);
    ASSERT_EQ(px24RGB, buffer.PixelFormat());
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(rows[0][x] == '1' ? MakeRGB(255, 255, 255) : MakeRGB(0, 0, 0), buffer.GetPixelRGB(x, 0)) << x;
}
