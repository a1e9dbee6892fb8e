// Rendering into a 24-bit destination: clipping and the maps, 1:1 copies, transparency and the
// alpha channel, display ranges, grey and 1-bit sources, the pixel operations and the filtered path.
#include "image/core/proc/render.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace testimg;

namespace {

void Solid(TPxBitmap &b, int W, int H, TRGB c) {
    b.Allocate(W, H, px24RGB);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            static_cast<TRGB *>(b.ScanLine(y))[x] = c;
}

} // namespace

TEST(PxRender, ClippedEnlargementPicksTheMappedColumns) {
    // 10 x 10 into 20 x 20 at (-5, 0): source x grows by 2, drawn columns 0..14 read 2 + trunc(c / 2).
    TPxBitmap src, dst;
    src.Allocate(10, 10, px8g);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            static_cast<uint8_t *>(src.ScanLine(y))[x] = uint8_t(10 * x + y);
    Solid(dst, 16, 20, MakeRGB(1, 1, 1));
    DrawToTPxBitmap(src, dst, nullptr, -5, 0, 20, 20, 0, 0, 10, 10, false, false, 255, rfNone, 0);
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(10 * (2 + c / 2) + 3, dst.GetPixelRGB(c, 6).g) << c;
    EXPECT_EQ(1, dst.GetPixelRGB(15, 0).g); // past the drawing
    // A clip rectangle limits the drawn area.
    Solid(dst, 16, 20, MakeRGB(1, 1, 1));
    const TRect clip{2, 3, 4, 5};
    DrawToTPxBitmap(src, dst, &clip, 0, 0, 10, 10, 0, 0, 10, 10, false, false, 255, rfNone, 0);
    EXPECT_EQ(10 * 2 + 3, dst.GetPixelRGB(2, 3).g);
    EXPECT_EQ(1, dst.GetPixelRGB(1, 3).g);
    EXPECT_EQ(1, dst.GetPixelRGB(2, 6).g);
}

TEST(PxRender, OneToOneCopiesAndBlending) {
    TPxBitmap src, dst;
    LoadPPM("small.ppm", src);
    Solid(dst, 40, 30, MakeRGB(0, 0, 0));
    DrawToTPxBitmap(src, dst, nullptr, 0, 0, 40, 30, 0, 0, 40, 30, true, false, 255, rfNone, 0);
    EXPECT_EQ(Rows(src), Rows(dst));
    // Transparency 128: white over black gives 127.
    TPxBitmap white;
    Solid(white, 4, 4, MakeRGB(255, 255, 255));
    Solid(dst, 4, 4, MakeRGB(0, 0, 0));
    DrawToTPxBitmap(white, dst, nullptr, 0, 0, 4, 4, 0, 0, 4, 4, false, false, 128, rfNone, 0);
    EXPECT_TRUE(dst.GetPixelRGB(2, 2) == MakeRGB(127, 127, 127));
    // The alpha channel: 0 keeps the destination, 255 the source, the smaller of it and the transparency.
    white.AlphaChannel()->Fill(255);
    white.SetAlpha(0, 0, 0);
    white.SetAlpha(1, 0, 64);
    white.AlphaChannel()->SetOpaque(false);
    Solid(dst, 4, 4, MakeRGB(0, 0, 0));
    DrawToTPxBitmap(white, dst, nullptr, 0, 0, 4, 4, 0, 0, 4, 4, true, false, 255, rfNone, 0);
    EXPECT_EQ(0, dst.GetPixelRGB(0, 0).r);
    EXPECT_EQ(63, dst.GetPixelRGB(1, 0).r);
    EXPECT_EQ(254, dst.GetPixelRGB(2, 0).r); // 0 + floor(255 x 255 / 256)
}

TEST(PxRender, GreySourcesAndDisplayRange) {
    TPxBitmap g, dst;
    g.Allocate(3, 1, px8g);
    uint8_t *row = static_cast<uint8_t *>(g.ScanLine(0));
    row[0] = 50, row[1] = 150, row[2] = 250;
    g.DisplayRangeMin = 100;
    g.DisplayRangeMax = 200;
    Solid(dst, 3, 1, MakeRGB(9, 9, 9));
    DrawToTPxBitmap(g, dst, nullptr, 0, 0, 3, 1, 0, 0, 3, 1, false, false, 255, rfNone, 0);
    EXPECT_EQ(0, dst.GetPixelRGB(0, 0).g);
    EXPECT_EQ(127, dst.GetPixelRGB(1, 0).g);
    EXPECT_EQ(255, dst.GetPixelRGB(2, 0).g);
    TPxBitmap g16;
    g16.Allocate(1, 1, px16g);
    static_cast<uint8_t *>(g16.ScanLine(0))[0] = 0x34;
    static_cast<uint8_t *>(g16.ScanLine(0))[1] = 0x12;
    DrawToTPxBitmap(g16, dst, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, false, false, 255, rfNone, 0);
    EXPECT_TRUE(dst.GetPixelRGB(0, 0) == MakeRGB(0x12, 0x12, 0x12));
}

TEST(PxRender, PixelOperations) {
    struct Case {
        int Op;
        TRGB S, D, Want;
    } cases[] = {
        {2, MakeRGB(10, 200, 30), MakeRGB(20, 100, 30), MakeRGB(10, 100, 0)},
        {1, MakeRGB(200, 10, 0), MakeRGB(100, 10, 0), MakeRGB(255, 20, 0)},
        {4, MakeRGB(128, 255, 0), MakeRGB(100, 100, 100), MakeRGB(50, 99, 0)},
        {11, MakeRGB(0, 255, 128), MakeRGB(0, 0, 128), MakeRGB(1, 255, 192)}, // 255 - (127 x 127 >> 8)
        {18, MakeRGB(255, 127, 0), MakeRGB(10, 100, 50), MakeRGB(255, 200, 50)},
        {31, MakeRGB(1, 2, 3), MakeRGB(9, 9, 9), MakeRGB(1, 9, 9)},
        {99, MakeRGB(1, 2, 3), MakeRGB(9, 9, 9), MakeRGB(9, 9, 9)},
    };
    for (const Case &c : cases) {
        TRGB d = c.D;
        CombinePixel(c.S, d, c.Op);
        EXPECT_TRUE(d == c.Want) << c.Op << ": " << int(d.r) << ',' << int(d.g) << ',' << int(d.b);
    }
    // Through a drawing: the operation combines with what the destination holds.
    TPxBitmap s, dst;
    Solid(s, 2, 2, MakeRGB(10, 200, 30));
    Solid(dst, 2, 2, MakeRGB(20, 100, 30));
    DrawToTPxBitmap(s, dst, nullptr, 0, 0, 2, 2, 0, 0, 2, 2, false, false, 255, rfNone, 2);
    EXPECT_TRUE(dst.GetPixelRGB(1, 1) == MakeRGB(10, 100, 0));
}

TEST(PxRender, FilteredAndOneBitShrinks) {
    // A 1-bit checkerboard halved: pixel picking gives black or white, a filter averages to grey.
    TPxBitmap bits, dst;
    bits.Allocate(8, 8, px1g);
    for (int y = 0; y < 8; ++y)
        static_cast<uint8_t *>(bits.ScanLine(y))[0] = y % 2 == 0 ? 0xAA : 0x55;
    Solid(dst, 4, 4, MakeRGB(7, 7, 7));
    DrawToTPxBitmap(bits, dst, nullptr, 0, 0, 4, 4, 0, 0, 8, 8, false, false, 255, rfNone, 0);
    const int picked = dst.GetPixelRGB(1, 1).g;
    EXPECT_TRUE(picked == 0 || picked == 255);
    // With a filter: each target pixel averages its 3 x 3 area (columns and rows 2i - 1 .. 2i + 1),
    // 5 of 9 set here.
    DrawToTPxBitmap(bits, dst, nullptr, 0, 0, 4, 4, 0, 0, 8, 8, false, false, 255, rfTriangle, 0);
    EXPECT_EQ(255 * 5 / 9, dst.GetPixelRGB(1, 1).g);
    // A 24-bit photo through a filter equals the resampler's own output.
    TPxBitmap photo, want;
    LoadPPM("cat.ppm", photo);
    Solid(dst, 64, 48, MakeRGB(0, 0, 0));
    DrawToTPxBitmap(photo, dst, nullptr, 0, 0, 64, 48, 0, 0, 160, 120, false, false, 255, rfLanczos3, 0);
    want.Allocate(64, 48, px24RGB);
    Resample24bit(photo, want, rfLanczos3, nullptr, nullptr);
    EXPECT_EQ(Rows(want), Rows(dst));
}

TEST(PxRender, CallerMapsAreUsedAndHandedBack) {
    TPxBitmap src, dst, again;
    src.Allocate(10, 10, px8g);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            static_cast<uint8_t *>(src.ScanLine(y))[x] = uint8_t(10 * x + y);

    // A drawing that made its maps hands them back; drawing again with them gives the same picture.
    TPxDrawMaps maps;
    Solid(dst, 16, 12, MakeRGB(1, 1, 1));
    DrawToTPxBitmap(src, dst, nullptr, 3, 2, 13, 10, 1, 0, 7, 9, false, false, 255, rfNone, 0, &maps);
    EXPECT_EQ(3, maps.ColumnOrigin);
    EXPECT_EQ(2, maps.RowOrigin);
    ASSERT_EQ(13u, maps.Columns.size());
    EXPECT_EQ(1 + 12 * 7 / 13, maps.Columns.back());
    Solid(again, 16, 12, MakeRGB(1, 1, 1));
    DrawToTPxBitmap(src, again, nullptr, 3, 2, 13, 10, 1, 0, 7, 9, false, false, 255, rfNone, 0, &maps);
    EXPECT_EQ(Rows(dst), Rows(again));

    // A supplied column map: its entries pick the columns, trailing entries past the source's width
    // and columns it does not reach are not drawn.
    TPxDrawMaps given;
    given.Columns = {9, 0, 4, 10, 12};
    given.ColumnOrigin = 2;
    Solid(dst, 8, 10, MakeRGB(1, 1, 1));
    DrawToTPxBitmap(src, dst, nullptr, 0, 0, 8, 10, 0, 0, 10, 10, false, false, 255, rfNone, 0, &given);
    const int expected[8] = {1, 1, 90, 0, 40, 1, 1, 1};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(expected[c], dst.GetPixelRGB(c, 0).g) << c;
    EXPECT_EQ(10 * 4 + 7, dst.GetPixelRGB(4, 7).g);                // rows made by the drawing
    EXPECT_EQ((std::vector<int>{9, 0, 4, 10, 12}), given.Columns); // the caller's map is left as it was

    // A stray entry inside the map is kept to the source.
    given.Columns = {-7, 3};
    given.ColumnOrigin = 0;
    DrawToTPxBitmap(src, dst, nullptr, 0, 0, 8, 10, 0, 0, 10, 10, false, false, 255, rfNone, 0, &given);
    EXPECT_EQ(0, dst.GetPixelRGB(0, 0).g);
    EXPECT_EQ(30, dst.GetPixelRGB(1, 0).g);
}

TEST(PxRender, IntoAClassLibraryBitmap) {
    TPxBitmap src, reference;
    LoadPPM("small.ppm", src);
    Solid(reference, 30, 20, MakeRGB(9, 9, 9));
    DrawToTPxBitmap(src, reference, nullptr, 2, 1, 25, 17, 0, 0, 40, 30, true, false, 200, rfNone, 0);

    TBitmap shown(30, 20, pf24bit);
    shown.Canvas()->Brush()->SetColor(TColor(0x090909));
    shown.Canvas()->FillRect(TRect{0, 0, 30, 20});
    DrawToTBitmapEx(src, shown, 2, 1, 25, 17, 0, 0, 40, 30, 200, rfNone, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const TRGB c = reference.GetPixelRGB(x, y);
            ASSERT_EQ(TColor(c.r | c.g << 8 | c.b << 16), shown.Canvas()->Pixels(x, y)) << x << "," << y;
        }

    // Only 24-bit bitmaps are drawn into.
    TBitmap grey(4, 4, pf8bit);
    const std::vector<uint8_t> before(static_cast<uint8_t *>(grey.ScanLine(0)),
                                      static_cast<uint8_t *>(grey.ScanLine(0)) + 4);
    DrawToTBitmapEx(src, grey, 0, 0, 4, 4, 0, 0, 4, 4, 255, rfNone, 0);
    EXPECT_EQ(before, std::vector<uint8_t>(static_cast<uint8_t *>(grey.ScanLine(0)),
                                           static_cast<uint8_t *>(grey.ScanLine(0)) + 4));
}
