// WMF and EMF files built here record by record, so where each shape lands is known.
#include "format_test_support.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace fmt_test;

namespace {

struct TBytes {
    std::vector<uint8_t> B;
    void U16(int V) { B.insert(B.end(), {uint8_t(V), uint8_t(V >> 8)}); }
    void U32(uint32_t V) { U16(int(V & 0xFFFF)), U16(int(V >> 16)); }
};

// A placeable WMF of 3000 x 1500 units at 1440 per inch: 200 x 100 pixels.
std::vector<uint8_t> ShapesWMF() {
    TBytes w;
    w.U32(0x9AC6CDD7);
    for (int v : {0, 0, 0, 3000, 1500, 1440})
        w.U16(v);
    w.U32(0);
    w.U16(0);
    for (int v : {1, 9, 0x0300})
        w.U16(v);
    w.U32(0);
    w.U16(3);
    w.U32(0);
    w.U16(0);
    auto rec = [&](int Fn, std::initializer_list<int> Params) {
        w.U32(uint32_t(3 + Params.size()));
        w.U16(Fn);
        for (int p : Params)
            w.U16(p);
    };
    rec(0x020B, {0, 0});                // window origin
    rec(0x020C, {1500, 3000});          // window extent (y, x)
    rec(0x02FC, {0, 0x00FF, 0, 0});     // slot 0: red brush
    rec(0x02FA, {5, 0, 0, 0, 0});       // slot 1: null pen
    rec(0x012D, {0});
    rec(0x012D, {1});
    rec(0x041B, {750, 1500, 0, 0});     // red rectangle, top left quarter
    rec(0x02FC, {0, 0, 0x00FF, 0});     // slot 2: blue brush
    rec(0x012D, {2});
    rec(0x01F0, {0});                   // frees slot 0 ...
    rec(0x02FC, {0, 0xFF00, 0, 0});     // ... which the green brush takes
    rec(0x012D, {0});
    rec(0x0324, {3, 1500, 750, 3000, 750, 3000, 1500}); // green triangle, bottom right
    rec(0x012D, {2});
    rec(0x0418, {1500, 1500, 750, 0});  // blue ellipse, bottom left quarter
    rec(0x0000, {});
    return w.B;
}

// An EMF whose frame is 96 x 48 pixels; logical units are tenths of a pixel.
std::vector<uint8_t> ShapesEMF() {
    TBytes e;
    auto rec = [&](uint32_t Type, std::initializer_list<uint32_t> Params) {
        e.U32(Type);
        e.U32(uint32_t(8 + 4 * Params.size()));
        for (uint32_t p : Params)
            e.U32(p);
    };
    // bounds, frame (0.01 mm), signature, version, bytes, records, handles, description, palette,
    // device 960 x 480 pixels, 254 x 127 mm
    rec(1, {0, 0, 95, 47, 0, 0, 2540, 1270, 0x464D4520, 0x10000, 0, 0, 2, 0, 0, 0, 960, 480, 254, 127});
    rec(17, {8});                              // anisotropic
    rec(9, {960, 480});                        // window extent
    rec(11, {96, 48});                         // viewport extent
    rec(39, {1, 0, 0x00FFFF, 0});              // brush 1: yellow
    rec(37, {1});
    rec(37, {0x80000008});                     // stock null pen
    rec(43, {0, 0, 480, 240});                 // yellow rectangle, top left quarter
    rec(37, {0x80000004});                     // stock black brush
    rec(86, {480, 0, 960, 480, 3, 480 | 0u << 16, 960 | 0u << 16, 960 | 480u << 16}); // triangle
    rec(14, {0, 16, 20});
    return e.B;
}

uint32_t At(TPxImageIO &IO, int X, int Y) { return PackRGB(IO.PxBitmap()->GetPixelRGB(X, Y)); }
int AlphaAt(TPxImageIO &IO, int X, int Y) { return IO.PxBitmap()->GetAlpha(X, Y); }

} // namespace

TEST(Metafile, ShapesLandWhereTheRecordsPutThemAndTheRestIsTransparent) {
    ScratchDir dir;
    WriteBytes(dir / "shapes.wmf", ShapesWMF());
    WriteBytes(dir / "shapes.emf", ShapesEMF());

    TPxImageIO io;
    io.LoadFromFile(dir / "shapes.wmf");
    ASSERT_FALSE(io.Aborting);
    ASSERT_EQ(io.PxBitmap()->Width(), 200);
    ASSERT_EQ(io.PxBitmap()->Height(), 100);
    EXPECT_EQ(io.Params().FileType, ioWMF);
    EXPECT_EQ(io.Params().Width, 200);
    EXPECT_EQ(At(io, 50, 25), 0xFF0000u);
    EXPECT_EQ(At(io, 50, 75), 0x0000FFu);
    EXPECT_EQ(At(io, 190, 60), 0x00FF00u) << "the brush created after a delete takes the freed slot";
    EXPECT_EQ(AlphaAt(io, 50, 25), 255);
    for (auto [x, y] : {std::pair{2, 98}, {150, 30}, {110, 90}})
        EXPECT_EQ(AlphaAt(io, x, y), 0) << x << "," << y;

    io.LoadFromFileOfType(dir / "shapes.emf", ioEMF);
    ASSERT_FALSE(io.Aborting);
    ASSERT_EQ(io.PxBitmap()->Width(), 96);
    ASSERT_EQ(io.PxBitmap()->Height(), 48);
    EXPECT_EQ(io.Params().FileType, ioEMF);
    EXPECT_EQ(At(io, 20, 10), 0xFFFF00u);
    EXPECT_EQ(At(io, 90, 5), 0x000000u);
    EXPECT_EQ(AlphaAt(io, 90, 5), 255);
    EXPECT_EQ(AlphaAt(io, 20, 40), 0);

    // Parameters only: the size it renders at by default, nothing decoded.
    TPxImageIO params;
    params.ReadParamsFromFileOfType(dir / "shapes.wmf", ioWMF);
    EXPECT_EQ(params.Params().FileType, ioWMF);
    EXPECT_EQ(params.Params().Width, 200);
    EXPECT_EQ(params.Params().Height, 100);
    EXPECT_EQ(params.PxBitmap()->Width(), 0);
    WriteBytes(dir / "not.emf", {'n', 'o'});
    params.ReadParamsFromFileOfType(dir / "not.emf", ioEMF);
    EXPECT_EQ(params.Params().FileType, 0);

    // Asked size, one side in proportion; without alpha the ground is the background colour.
    io.SetBackground(clWhite);
    io.ImportMetafile(dir / "shapes.wmf", 100, -1, false);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->Width(), 100);
    EXPECT_EQ(io.PxBitmap()->Height(), 50);
    EXPECT_FALSE(io.PxBitmap()->HasAlphaChannel());
    EXPECT_EQ(At(io, 25, 12), 0xFF0000u);
    EXPECT_EQ(At(io, 75, 10), 0xFFFFFFu);
    io.ImportMetafile(dir / "shapes.emf", 30000, 20, false);
    EXPECT_EQ(io.PxBitmap()->Width(), 16000) << "the longer side is held at 16000";
    EXPECT_EQ(io.PxBitmap()->Height(), 10);
}

TEST(Metafile, DamagedOrForeignFilesEndCleanly) {
    ScratchDir dir;
    std::vector<uint8_t> cut = ShapesEMF();
    cut.resize(cut.size() - 40); // inside the triangle's record
    std::vector<uint8_t> zeroRecord = ShapesWMF();
    zeroRecord[22 + 18] = 0; // the first record claims no size
    zeroRecord[22 + 19] = 0;
    const struct {
        const char *Name;
        std::vector<uint8_t> Bytes;
        bool Loads;
    } cases[] = {
        {"text.wmf", {'h', 'e', 'l', 'l', 'o'}, false},
        {"empty.emf", {}, false},
        {"cut.emf", cut, true},
        {"zero-record.wmf", zeroRecord, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(dir / c.Name, c.Bytes);
        TPxImageIO io;
        int finished = 0;
        io.OnFinishWork = [&](TObject *) { ++finished; };
        io.LoadFromFile(dir / c.Name);
        EXPECT_EQ(io.Aborting, !c.Loads);
        EXPECT_EQ(finished, 1);
    }
    TPxImageIO io;
    int finished = 0;
    io.OnFinishWork = [&](TObject *) { ++finished; };
    io.PxBitmap()->Allocate(5, 5, px24RGB);
    WriteBytes(dir / "shapes.wmf", ShapesWMF());
    io.ImportMetafile(dir / "shapes.wmf", 0, 50, true);
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(io.PxBitmap()->Width(), 5) << "a zero width draws nothing";
    EXPECT_THROW(io.LoadFromFile(dir / "missing.wmf"), Exception);
}
