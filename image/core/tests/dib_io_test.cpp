// Packed DIBs: ImageMagick's BMP files (tests/data/small24.bmp, small4.bmp from small16c.ppm, and
// small565.bmp with its masks in a 124-byte header) read as the pictures ImageMagick reads from
// them (5- and 6-bit channels here take the low bits 0, there a copy of the high bits: within 7), hand-
// made DIBs of every bit count, export and import round trips, and malformed blocks refused.
#include "image/core/bitmap/dib_io.h"
#include "image/core/util/image_limits.h"
#include "test_support.h"

#include <gtest/gtest.h>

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
