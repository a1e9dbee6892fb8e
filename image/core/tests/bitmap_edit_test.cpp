// Editing and exchange: size changes that keep the content, aligned resizing, rectangle copies and
// fills, pixels and alpha values, and the exchange with TBitmap, masks and DIB bitmaps.
#include "image/core/bitmap/dib_bitmap.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/mask/px_mask.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testimg;

namespace {

// Pixel (x, y) of a 24-bit picture numbered so that moves can be traced: blue x, green y, red 1.
void Number(TPxBitmap &b) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            static_cast<TRGB *>(b.ScanLine(y))[x] = MakeRGB(1, uint8_t(y), uint8_t(x));
    b.UnmapAllRows();
}

} // namespace

TEST(PxBitmapEdit, SetWidthAndHeightKeepTheTopLeftAtEveryLocation) {
    for (int64_t threshold : {int64_t(-1), int64_t(0)}) {
        TStorageScope storage(threshold);
        TPxBitmap b;
        b.Allocate(10, 5, px24RGB);
        EXPECT_EQ(b.Location(), threshold == 0 ? pxFile : pxMemory);
        Number(b);
        b.SetWidth(4);
        EXPECT_EQ(b.Width(), 4);
        EXPECT_EQ(b.GetPixelRGB(3, 4), MakeRGB(1, 4, 3));
        b.SetWidth(20);
        EXPECT_EQ(b.GetPixelRGB(3, 2), MakeRGB(1, 2, 3));
        b.SetHeight(2);
        EXPECT_EQ(b.Height(), 2);
        EXPECT_EQ(b.GetPixelRGB(2, 1), MakeRGB(1, 1, 2));
    }
    TPxBitmap p;
    p.Allocate(3, 3, px8p);
    p.SetPaletteColor(4, 0xABCDEF);
    p.SetWidth(6);
    TRGB c;
    p.GetPaletteColor(4, c);
    EXPECT_EQ(PackRGB(c), 0xABCDEFu);
}

TEST(PxBitmapEdit, ResizeAlignsAndFillsImageAndAlpha) {
    TPxBitmap b;
    b.Allocate(10, 10, px24RGB);
    Number(b);
    b.SetAlpha(0, 0, 50);
    b.Resize(20, 20, 0, 255, 1, 1);
    EXPECT_EQ(b.GetPixelRGB(5, 5), MakeRGB(1, 0, 0)) << "old (0, 0) now at (5, 5)";
    EXPECT_EQ(b.GetPixelRGB(14, 14), MakeRGB(1, 9, 9));
    EXPECT_EQ(b.GetPixelRGB(4, 4), MakeRGB(0, 0, 0));
    EXPECT_EQ(b.GetPixelRGB(15, 10), MakeRGB(0, 0, 0));
    EXPECT_EQ(b.GetAlpha(5, 5), 50);
    EXPECT_EQ(b.GetAlpha(0, 0), 255);
    EXPECT_EQ(b.GetAlpha(19, 19), 255);

    TPxBitmap cut;
    cut.Allocate(10, 10, px24RGB);
    Number(cut);
    cut.Resize(4, 10, 0, 0, 2, 0);
    EXPECT_EQ(cut.GetPixelRGB(0, 3), MakeRGB(1, 3, 6)) << "columns 6..9 kept";
    EXPECT_EQ(cut.GetPixelRGB(3, 3), MakeRGB(1, 3, 9));
}

TEST(PxBitmapEdit, CopyRectIntoClipsAndCopiesBits) {
    TPxBitmap src, dst;
    src.Allocate(10, 4, px24RGB);
    Number(src);
    dst.Allocate(10, 4, px24RGB);
    dst.Fill(0);
    src.CopyRectInto(dst, 2, 0, -3, 1, 6, 2);
    EXPECT_EQ(dst.GetPixelRGB(0, 1), MakeRGB(1, 0, 5)) << "source x moved right by 3";
    EXPECT_EQ(dst.GetPixelRGB(2, 2), MakeRGB(1, 1, 7));
    EXPECT_EQ(dst.GetPixelRGB(3, 1), MakeRGB(0, 0, 0)) << "3 columns fewer";
    EXPECT_EQ(dst.GetPixelRGB(0, 3), MakeRGB(0, 0, 0));

    // 1-bit runs at odd offsets keep the bits around them; 1-bit into 24-bit expands.
    TPxBitmap b1, d1;
    b1.Allocate(16, 1, px1g);
    b1.Fill(1);
    d1.Allocate(16, 1, px1g);
    d1.Fill(0);
    b1.CopyRectInto(d1, 0, 0, 3, 0, 5, 1);
    EXPECT_EQ(static_cast<uint8_t *>(d1.ScanLine(0))[0], 0x1F);
    EXPECT_EQ(static_cast<uint8_t *>(d1.ScanLine(0))[1], 0x00);
    TPxBitmap d24;
    d24.Allocate(4, 1, px24RGB);
    d24.Fill(0);
    b1.CopyRectInto(d24, 0, 0, 1, 0, 2, 1);
    EXPECT_EQ(d24.GetPixelRGB(1, 0), MakeRGB(255, 255, 255));
    EXPECT_EQ(d24.GetPixelRGB(3, 0), MakeRGB(0, 0, 0));
    // A pair of other formats copies nothing.
    TPxBitmap g;
    g.Allocate(4, 1, px8g);
    g.Fill(5);
    src.CopyRectInto(g, 0, 0, 0, 0, 4, 1);
    EXPECT_EQ(g.GetByte(0, 0), 5);
}

TEST(PxBitmapEdit, CopyAlphaRectKeepsTheLargerValue) {
    TPxBitmap a, b;
    a.Allocate(2, 2, px24RGB);
    b.Allocate(2, 2, px24RGB);
    a.SetAlpha(0, 0, 100);
    b.SetAlpha(0, 0, 200);
    b.SetAlpha(1, 0, 10);
    a.CopyAlphaRectInto(b, 0, 0, 0, 0, 2, 2);
    EXPECT_EQ(b.GetAlpha(0, 0), 200);
    EXPECT_EQ(b.GetAlpha(1, 0), 255);
}

TEST(PxBitmapEdit, FillSetsTheOpaqueFlagByFormat) {
    struct Case {
        TPxPixelFormat Format;
        double Value;
        bool Opaque;
    } cases[] = {{px1g, 1, true},      {px1g, 0, false},          {px8g, 255, true},          {px8g, 254, false},
                 {px16g, 65535, true}, {px24RGB, 0xFFFFFF, true}, {px24RGB, 0xFFFFFE, false}, {px32f, 1.0, true},
                 {px32f, 0.5, false},  {pxCMYK, 0xFFFFFF, true},  {pxRGB48, 0xFFFFFF, true}};
    for (const Case &c : cases) {
        TPxBitmap b;
        b.Allocate(3, 2, c.Format);
        b.Fill(c.Value);
        EXPECT_EQ(b.Opaque(), c.Opaque) << PxFormatName(c.Format) << " " << c.Value;
    }
    TPxBitmap f;
    f.Allocate(2, 1, px32f);
    f.Fill(0.5);
    float v;
    std::memcpy(&v, f.ScanLine(0), 4);
    EXPECT_EQ(v, 0.5f);
    // Colours are class-library values: red in the low byte.
    TPxBitmap c;
    c.Allocate(1, 1, px24RGB);
    c.Fill(double(clRed));
    EXPECT_EQ(c.GetPixelRGB(0, 0), MakeRGB(255, 0, 0));
}

TEST(PxBitmapEdit, FillRectClipsAndLeavesTheFlag) {
    TPxBitmap b;
    b.Allocate(5, 5, px8g);
    b.Fill(255);
    b.FillRect(-3, 3, 1, 10, 7);
    EXPECT_TRUE(b.Opaque());
    EXPECT_EQ(b.GetByte(0, 4), 7);
    EXPECT_EQ(b.GetByte(1, 3), 7);
    EXPECT_EQ(b.GetByte(2, 3), 255);
    EXPECT_EQ(b.GetByte(0, 2), 255);
    b.FillRect(4, 0, 2, 0, 1); // empty range
    EXPECT_EQ(b.GetByte(3, 0), 255);
}

TEST(PxBitmapEdit, SetAlphaCreatesTheChannelAndClearsBothFlags) {
    TPxBitmap b;
    b.Allocate(2, 2, px24RGB);
    b.Fill(0xFFFFFF);
    ASSERT_TRUE(b.Opaque());
    b.SetAlpha(1, 1, 0);
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.GetAlpha(1, 1), 0);
    EXPECT_EQ(b.GetAlpha(0, 1), 255);
    EXPECT_FALSE(b.Opaque());
    EXPECT_FALSE(b.AlphaChannel()->Opaque());
}

TEST(PxBitmapEdit, GetPixelRGBReadsEveryFormat) {
    TPxBitmap b;
    b.Allocate(1, 1, pxRGB48);
    const uint8_t rgb48[6] = {0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00};
    std::memcpy(b.ScanLine(0), rgb48, 6);
    EXPECT_EQ(b.GetPixelRGB(0, 0), MakeRGB(255, 127, 0));
    b.Allocate(1, 1, pxCMYK);
    const uint8_t cmyk[4] = {255, 0, 255, 128};
    std::memcpy(b.ScanLine(0), cmyk, 4);
    EXPECT_EQ(b.GetPixelRGB(0, 0), MakeRGB(128, 0, 128));
    b.Allocate(1, 1, px16g);
    const uint8_t g16[2] = {0x34, 0x12};
    std::memcpy(b.ScanLine(0), g16, 2);
    EXPECT_EQ(b.GetPixelRGB(0, 0), MakeRGB(0x12, 0x12, 0x12));
}

TEST(PxBitmapEdit, LoadFromTBitmapOfEveryDepth) {
    struct Case {
        TPixelFormat Format;
        TPxPixelFormat Result;
    } cases[] = {{pf1bit, px1g},     {pf4bit, px8p},     {pf8bit, px8p},    {pf15bit, px24RGB},
                 {pf16bit, px24RGB}, {pf24bit, px24RGB}, {pf32bit, px24RGB}};
    for (const Case &c : cases) {
        TBitmap tb(5, 3, c.Format);
        tb.Canvas()->Brush()->SetColor(clBlack);
        tb.Canvas()->FillRect(TRect{0, 0, 5, 3});
        tb.Canvas()->Pixels(0, 0); // read back through the canvas before the rows
        tb.Canvas()->SetPixels(2, 1, clWhite);
        TPxBitmap b;
        b.LoadFromTBitmap(&tb);
        ASSERT_EQ(b.PixelFormat(), c.Result) << PixelFormatBits(c.Format);
        EXPECT_EQ(b.GetPixelRGB(2, 1).g >= 248, true) << PixelFormatBits(c.Format);
        EXPECT_EQ(b.GetPixelRGB(1, 1), MakeRGB(0, 0, 0)) << PixelFormatBits(c.Format);
    }
    TBitmap hi(1, 1, pf16bit);
    static_cast<uint8_t *>(hi.ScanLine(0))[0] = 0xFF;
    static_cast<uint8_t *>(hi.ScanLine(0))[1] = 0xFF;
    TPxBitmap b;
    b.LoadFromTBitmap(&hi);
    EXPECT_EQ(b.GetPixelRGB(0, 0), MakeRGB(248, 252, 248));
}

TEST(PxBitmapEdit, MaskExchange) {
    TPxMask m;
    m.AllocateMask(10, 3, 8);
    m.SetPixel(4, 1, 200);
    TPxBitmap b;
    b.LoadFromMask(&m);
    EXPECT_EQ(b.PixelFormat(), px8g);
    EXPECT_EQ(b.GetByte(4, 1), 200);
    EXPECT_FALSE(b.Opaque());
    b.SetByte(0, 0, 9);
    TPxMask back;
    b.SaveToMask(back);
    EXPECT_EQ(back.BitsPerPixel, 8);
    EXPECT_EQ(back.GetPixel(0, 0), 9);
    EXPECT_EQ(back.GetPixel(4, 1), 200);
    EXPECT_TRUE(back.IsEmpty()) << "the box is left empty";
    TPxBitmap fill;
    fill.Allocate(2, 2, px8g);
    fill.LoadFromMask(nullptr);
    EXPECT_TRUE(fill.Opaque());
    TPxBitmap colour;
    colour.Allocate(2, 2, px24RGB);
    colour.SaveToMask(back); // other formats change nothing
    EXPECT_EQ(back.Width, 10);
}

TEST(PxBitmapEdit, DibBitmapRoundTrip) {
    TPxDibbitmap dib;
    dib.Allocate(10, 10, px8g);
    EXPECT_EQ(dib.PixelFormat(), pxNone) << "only 1 and 24 bits";
    dib.CreateSection(33, 2, 1);
    EXPECT_EQ(dib.RowLength(), 8);
    dib.CreateSection(3, 2, 24);
    EXPECT_EQ(dib.RowLength(), 12);
    EXPECT_EQ(static_cast<uint8_t *>(dib.ScanLine(0)) - static_cast<uint8_t *>(dib.ScanLine(1)), 12)
        << "row 0 is the last in memory";
    dib.Canvas()->SetPixels(1, 1, clBlue);
    TPxBitmap b;
    b.LoadFromDibbitmap(&dib);
    EXPECT_EQ(b.PixelFormat(), px24RGB);
    EXPECT_EQ(b.GetPixelRGB(1, 1), MakeRGB(0, 0, 255));
    TPxDibbitmap copy;
    copy.Assign(&dib);
    EXPECT_EQ(std::memcmp(copy.ScanLine(1), dib.ScanLine(1), 12), 0);

    TPxWorkBitmap work(4, 4, 24);
    const uint8_t *block = work.Bits();
    work.Allocate(4, 4, 24);
    EXPECT_EQ(work.Bits(), block) << "same shape keeps the block";
    EXPECT_EQ(work.ScanLine(0) - work.ScanLine(1), work.RowLength());
}

TEST(PxBitmapEdit, OpaqueAndGreyTests) {
    TPxBitmap b;
    b.Allocate(3, 2, px8g);
    b.Fill(255);
    static_cast<uint8_t *>(b.ScanLine(1))[3] = 0; // the padding byte counts
    b.UpdateOpaqueFlag();
    EXPECT_FALSE(b.Opaque());
    TPxBitmap c;
    c.Allocate(2, 1, px24RGB);
    c.Fill(0x808080);
    EXPECT_TRUE(c.AllGray());
    c.SetPaletteColor(0, 0); // no palette: nothing
    static_cast<uint8_t *>(c.ScanLine(0))[4] = 1;
    EXPECT_FALSE(c.AllGray());
    TPxBitmap g16;
    g16.Allocate(1, 1, px16g);
    EXPECT_TRUE(g16.AllGray());
}
