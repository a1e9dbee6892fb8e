// Colour reduction and dithering: the fixed lookups, the octree's colour count, and the error of every
// method against a real photograph (a rose, 70 x 46) and a smooth gradient.
#include "gif/gif_quantize.h"
#include "gif_fixture.h"

#include <cmath>
#include <set>

namespace {

std::unique_ptr<TBitmap> Rose() {
    auto b = std::make_unique<TBitmap>();
    b->LoadFromFile(AnsiString(TEST_DATA_DIR) + "/rose.bmp");
    return b;
}

std::unique_ptr<TBitmap> Gradient() {
    auto b = std::make_unique<TBitmap>(256, 64, pf24bit);
    for (int y = 0; y < 64; ++y) {
        auto *row = static_cast<uint8_t *>(b->ScanLine(y));
        for (int x = 0; x < 256; ++x) {
            row[x * 3] = uint8_t(y * 4);       // blue
            row[x * 3 + 1] = uint8_t(255 - x); // green
            row[x * 3 + 2] = uint8_t(x);       // red
        }
    }
    return b;
}

struct TError {
    double Pixel;  // mean absolute difference per channel, pixel by pixel
    double Block;  // the same over 4 x 4 block averages (what dithering preserves)
    size_t Colors; // distinct indexes used
};

TError Compare(TBitmap &Original, TBitmap &Reduced) {
    TBitmap a, b;
    a.Assign(&Original);
    b.Assign(&Reduced);
    a.SetPixelFormat(pf24bit);
    b.SetPixelFormat(pf24bit);
    const int w = a.Width(), h = a.Height();
    double sum = 0, blockSum = 0;
    int blocks = 0;
    for (int y = 0; y < h; ++y) {
        auto *p = static_cast<uint8_t *>(a.ScanLine(y));
        auto *q = static_cast<uint8_t *>(b.ScanLine(y));
        for (int i = 0; i < w * 3; ++i)
            sum += std::abs(p[i] - q[i]);
    }
    for (int by = 0; by + 4 <= h; by += 4)
        for (int bx = 0; bx + 4 <= w; bx += 4)
            for (int c = 0; c < 3; ++c) {
                double d = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x)
                        d += static_cast<uint8_t *>(a.ScanLine(y))[x * 3 + c] -
                             static_cast<uint8_t *>(b.ScanLine(y))[x * 3 + c];
                blockSum += std::abs(d / 16);
                ++blocks;
            }
    std::set<int> used;
    TDIBReader r(&Reduced, pf8bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            used.insert(r.Scanline(y)[x]);
    return {sum / (double(w) * h * 3), blockSum / blocks, used.size()};
}

TEST(GifReduce, FixedLookupsMapAsDefined) {
    struct {
        TColorReduction Method;
        uint8_t R, G, B;
        int Index;
    } cases[] = {
        {rdColorCube, 255, 255, 255, 215}, {rdColorCube, 48, 48, 48, 43},    {rdColorCube, 47, 47, 47, 0},
        {rdMonochrome, 127, 127, 127, 0},  {rdMonochrome, 128, 127, 127, 1}, {rdGrayRamp, 10, 10, 10, 10},
        {rdFourGrays, 130, 130, 130, 1},
    };
    for (const auto &c : cases) {
        TBitmap b(1, 1, pf24bit);
        auto *p = static_cast<uint8_t *>(b.ScanLine(0));
        p[0] = c.B, p[1] = c.G, p[2] = c.R;
        auto out = ReduceImageColors(&b, c.Method, dtNearest, {}, 8);
        ASSERT_EQ(out->PixelFormat(), pf8bit);
        EXPECT_EQ(static_cast<uint8_t *>(out->ScanLine(0))[0], c.Index) << int(c.Method) << " " << int(c.R);
        EXPECT_EQ(b.PixelFormat(), pf24bit);
    }
}

TEST(GifReduce, OctreeGivesAtMostTheAskedColours) {
    for (int depth : {1, 3, 5, 8}) {
        auto rose = Rose();
        auto out = ReduceImageColors(rose.get(), rdOctree, dtNearest, {}, depth);
        EXPECT_EQ(out->Palette().size(), 256u); // the bitmap's table; only 2^depth entries are used
        EXPECT_LE(Compare(*Rose(), *out).Colors, size_t(1) << depth) << depth;
    }
    auto rose = Rose();
    auto sys = ReduceImageColors(rose.get(), rdOctreeSystem, dtNearest, {}, 8);
    const TGIFPalette stock = StockPalette();
    EXPECT_TRUE(std::equal(stock.begin(), stock.begin() + 10, sys->Palette().begin()));
    EXPECT_TRUE(std::equal(stock.begin() + 10, stock.end(), sys->Palette().begin() + 246));
}

TEST(GifReduce, ErrorOnAPhotographStaysWithinBounds) {
    // Bounds are mean absolute errors per channel (0..255), measured on both pictures and given a
    // little room. The cube lookup truncates ((c + 3) div 51), so undithered it is off by up to 48;
    // error diffusion brings the 4 x 4 block averages close to the original.
    struct {
        TColorReduction Method;
        TDitherMode Dither;
        int Depth;
        double PixelBound, BlockBound;
    } cases[] = {
        {rdOctree, dtNearest, 8, 5, 4},      {rdOctree, dtFloydSteinberg, 8, 6, 2},
        {rdOctree, dtNearest, 4, 18, 18},    {rdOctreeSystem, dtNearest, 8, 5, 4},
        {rdColorCube, dtNearest, 8, 24, 24}, {rdColorCube, dtFloydSteinberg, 8, 18, 4},
        {rdColorCube, dtStucki, 8, 18, 4},   {rdColorCube, dtSierra, 8, 18, 4},
        {rdColorCube, dtJaJuNi, 8, 18, 4},   {rdColorCube, dtSteveArche, 8, 18, 4},
        {rdColorCube, dtBurkes, 8, 18, 4},
    };
    for (const auto &c : cases)
        for (auto make : {&Rose, &Gradient}) {
            auto src = make();
            auto out = ReduceImageColors(src.get(), c.Method, c.Dither, {}, c.Depth);
            const TError e = Compare(*make(), *out);
            EXPECT_LE(e.Pixel, c.PixelBound) << int(c.Method) << "/" << int(c.Dither);
            EXPECT_LE(e.Block, c.BlockBound) << int(c.Method) << "/" << int(c.Dither);
        }
}

TEST(GifDither, FlatColourInThePaletteGivesOneIndexEverywhere) {
    for (int d = dtNearest; d <= dtBurkes; ++d)
        for (int width : {1, 2, 9}) {
            TBitmap b(width, 5, pf24bit);
            for (int y = 0; y < 5; ++y) {
                auto *p = static_cast<uint8_t *>(b.ScanLine(y));
                for (int x = 0; x < width; ++x)
                    p[x * 3] = 102, p[x * 3 + 1] = 51, p[x * 3 + 2] = 204; // cube colour (4, 1, 2)
            }
            auto out = ReduceImageColors(&b, rdColorCube, TDitherMode(d), {}, 8);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < width; ++x)
                    EXPECT_EQ(static_cast<uint8_t *>(out->ScanLine(y))[x], 4 * 36 + 6 + 2) << d << " " << width;
        }
}

TEST(GifDither, RowsAreWalkedInSerpentineOrder) {
    TNetscapeColorLookup lookup;
    TDitherEngine e(3, &lookup);
    std::vector<int> columns;
    int r, g, b;
    for (int row = 0; row < 2; ++row) {
        while (e.Column() >= 0 && e.Column() < 3) {
            columns.push_back(e.Column());
            e.DitherPixel(0, 0, 0, r, g, b);
        }
        e.NextRow();
    }
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST(GifReduce, OutOfRangeMethodsGiveAnEmptyBitmap) {
    auto rose = Rose();
    EXPECT_TRUE(ReduceImageColors(rose.get(), TColorReduction(10), dtNearest, {}, 8)->Empty());
    EXPECT_TRUE(ReduceImageColors(rose.get(), rdColorCube, TDitherMode(7), {}, 8)->Empty());
    EXPECT_TRUE(ReduceImageColors(rose.get(), rdCustomPalette, dtNearest, {}, 8)->Empty()); // no colours
    auto copy = ReduceImageColors(rose.get(), rdNone, dtNearest, {}, 8);
    EXPECT_EQ(copy->PixelFormat(), pf24bit);
}

} // namespace
