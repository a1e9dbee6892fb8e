// Bitmaps: formats, bottom-up rows, the canvas and scanlines seeing one picture, BMP round trips.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/jpeg.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <fstream>

TEST(Bitmap, RowsAreBottomUpAndPadded) {
    TBitmap b(3, 2, pf24bit);
    EXPECT_EQ(b.BytesPerScanLine(), 12);
    auto *top = static_cast<uint8_t *>(b.ScanLine(0));
    auto *next = static_cast<uint8_t *>(b.ScanLine(1));
    EXPECT_EQ(top - next, 12); // the row below the top row lies before it in memory
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphic);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);
}

TEST(Bitmap, CanvasAndScanLineSeeOnePicture) {
    struct Case {
        TPixelFormat Format;
        TColor Color;
    } cases[] = {{pf1bit, clWhite},           {pf4bit, clRed},     {pf8bit, clBlue},
                 {pf15bit, clLime},           {pf16bit, clYellow}, {pf24bit, TColor(0x123456)},
                 {pf32bit, TColor(0x123456)}, {pfDevice, clAqua}};
    for (const auto &c : cases) {
        TBitmap b(4, 3, c.Format);
        b.Canvas()->Brush()->SetColor(clBlack);
        b.Canvas()->FillRect({0, 0, 4, 3});
        b.Canvas()->SetPixels(1, 0, c.Color);
        EXPECT_EQ(b.Canvas()->Pixels(1, 0), c.Color) << c.Format;
        EXPECT_EQ(b.Canvas()->Pixels(2, 0), clBlack) << c.Format;
        // Written through the rows, read back through the canvas: the top row's first pixel.
        void *row = b.ScanLine(0);
        switch (c.Format) {
        case pf24bit:
            static_cast<uint8_t *>(row)[2] = 0xFF; // red of pixel 0
            EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
            break;
        case pf8bit:
            static_cast<uint8_t *>(row)[0] = 15; // white in the default palette
            EXPECT_EQ(b.Canvas()->Pixels(0, 0), clWhite);
            break;
        case pf1bit:
            static_cast<uint8_t *>(row)[0] |= 0x80;
            EXPECT_EQ(b.Canvas()->Pixels(0, 0), clWhite);
            break;
        default:
            break;
        }
    }
}

TEST(Bitmap, ResizeKeepsContentAndFillsWhite) {
    TBitmap b(2, 2, pf24bit);
    b.Canvas()->SetPixels(1, 1, clRed);
    b.SetSize(4, 3);
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(b.Canvas()->Pixels(3, 2), clWhite);
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(b.Palette().size(), 256u);
}

TEST(Bitmap, BmpRoundTripForEveryFormat) {
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap b(5, 3, f);
        b.Canvas()->Brush()->SetColor(clBlack);
        b.Canvas()->FillRect({0, 0, 5, 3});
        b.Canvas()->SetPixels(4, 2, clWhite);
        b.Canvas()->SetPixels(0, 0, clWhite);
        auto bytes = b.SaveToBytes();
        TBitmap c;
        c.LoadFromBytes(bytes.data(), bytes.size());
        EXPECT_EQ(c.PixelFormat(), f);
        EXPECT_EQ(c.Width(), 5);
        EXPECT_EQ(c.Height(), 3);
        EXPECT_EQ(c.Canvas()->Pixels(4, 2), clWhite) << f;
        EXPECT_EQ(c.Canvas()->Pixels(0, 0), clWhite) << f;
        EXPECT_EQ(c.Canvas()->Pixels(1, 1), clBlack) << f;
    }
}

TEST(Bitmap, MalformedBmpIsRefused) {
    TBitmap good(4, 4, pf8bit);
    const auto bytes = good.SaveToBytes();
    struct Case {
        const char *Name;
        size_t Offset;
        std::vector<uint8_t> Patch;
        size_t CutTo;
    } cases[] = {
        {"bad signature", 0, {'X'}, 0},
        {"huge width", 18, {0xFF, 0xFF, 0xFF, 0x7F}, 0},
        {"zero height", 22, {0, 0, 0, 0}, 0},
        {"odd depth", 28, {7, 0}, 0},
        {"compressed", 30, {1, 0, 0, 0}, 0},
        {"palette cut off", 0, {}, 60},
        {"pixels cut off", 0, {}, bytes.size() - 1},
        {"empty", 0, {}, 1},
    };
    for (const auto &c : cases) {
        auto data = bytes;
        std::copy(c.Patch.begin(), c.Patch.end(), data.begin() + ptrdiff_t(c.Offset));
        if (c.CutTo)
            data.resize(c.CutTo);
        TBitmap b;
        EXPECT_THROW(b.LoadFromBytes(data.data(), data.size()), EInvalidGraphic) << c.Name;
    }
}

// The program's picture limits hold here as in the image library: a side past 65535 or more than
// 2^30 pixels is refused before anything is allocated, whatever the depth.
TEST(Bitmap, SizesPastThePictureLimitsAreRefused) {
    const struct {
        int Width, Height;
        TPixelFormat Format;
    } refused[] = {{65536, 1, pf1bit},    {1, 65536, pf32bit},  {40000, 40000, pf1bit},
                   {32768, 32769, pf8bit}};
    for (const auto &r : refused) {
        SCOPED_TRACE(std::to_string(r.Width) + " x " + std::to_string(r.Height));
        TBitmap b;
        b.SetPixelFormat(r.Format);
        EXPECT_THROW(b.SetSize(r.Width, r.Height), EInvalidGraphic);
        EXPECT_EQ(b.Width(), 0);
    }
}

TEST(Bitmap, TransparentDrawLeavesTheKeyColourOut) {
    TBitmap b(2, 1, pf24bit);
    b.Canvas()->SetPixels(0, 0, clRed);
    b.Canvas()->SetPixels(1, 0, clFuchsia);
    b.SetTransparent(true);
    b.SetTransparentColor(clFuchsia);
    TSurface s(2, 1, 0xFF000000u);
    TCanvas c(s.View());
    c.Draw(0, 0, &b);
    EXPECT_EQ(s.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(1, 0), 0xFF000000u);
    // Auto mode takes the bottom-left pixel.
    b.SetTransparentMode(tmAuto);
    EXPECT_EQ(b.TransparentColor(), clRed);
}

TEST(Bitmap, MaskTurnsTheKeyColourWhite) {
    TBitmap b(2, 1, pf24bit);
    b.Canvas()->SetPixels(0, 0, clRed);
    b.Canvas()->SetPixels(1, 0, clLime);
    b.Mask(clLime);
    EXPECT_EQ(b.PixelFormat(), pf1bit);
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(b.Canvas()->Pixels(1, 0), clWhite);
}

TEST(Picture, RegistryPicksTheClassByExtension) {
    const AnsiString dir = TEST_BINARY_DIR;
    TBitmap b(3, 3, pf24bit);
    b.SaveToFile(dir + "/pic.bmp");
    TPicture p;
    p.LoadFromFile(dir + "/pic.bmp");
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_EQ(p.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(p.Width(), 3);
    EXPECT_THROW(p.LoadFromFile(dir + "/pic.unknownext"), EInvalidGraphic);
    // A later subsystem registers its own class.
    RegisterFileFormat("xyz", "Test pictures", "TBitmap", [] { return std::unique_ptr<TGraphic>(new TBitmap); });
    b.SaveToFile(dir + "/pic.xyz");
    p.LoadFromFile(dir + "/pic.xyz");
    EXPECT_EQ(p.Width(), 3);
    EXPECT_NE(GraphicFilter().find("*.xyz"), AnsiString::npos);
    UnregisterGraphicClass("TBitmap");
    EXPECT_THROW(p.LoadFromFile(dir + "/pic.xyz"), EInvalidGraphic);
    RegisterFileFormat("bmp", "Bitmaps", "TBitmap", [] { return std::unique_ptr<TGraphic>(new TBitmap); });
}

TEST(Picture, FileErrorsNameTheFile) {
    const AnsiString missing = AnsiString(TEST_BINARY_DIR) + "/no-such-folder/pic.bmp";
    TBitmap b(2, 2, pf24bit);
    struct Case {
        std::function<void()> Run;
        AnsiString Message;
    } cases[] = {
        {[&] { b.LoadFromFile(missing); }, "Cannot open file \"" + missing + "\""},
        {[&] { b.SaveToFile(missing); }, "Cannot create file \"" + missing + "\""},
    };
    for (const auto &c : cases) {
        try {
            c.Run();
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EInvalidGraphic &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_EQ(b.Width(), 2); // a failed load leaves the picture as it was
}

TEST(Jpeg, RoundTripKeepsSizeAndColour) {
    TBitmap b(16, 8, pf24bit);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect({0, 0, 16, 8});
    TJPEGImage j;
    j.Assign(&b);
    j.SetCompressionQuality(90);
    auto bytes = j.SaveToBytes();
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    TJPEGImage k;
    k.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(k.Width(), 16);
    EXPECT_EQ(k.Height(), 8);
    EXPECT_FALSE(k.ProgressiveDisplay());
    TColorRef c = ColorToRGB(k.Bitmap()->Canvas()->Pixels(8, 4));
    EXPECT_GT(GetRValue(c), 240);
    EXPECT_LT(GetGValue(c), 16);
    // Truncated data fails with our exception, not a crash.
    TJPEGImage bad;
    EXPECT_THROW(bad.LoadFromBytes(bytes.data(), 20), EJPEG);
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_THROW(bad.LoadFromBytes(junk, sizeof junk), EJPEG);
    EXPECT_TRUE(bad.Empty());
}

#include "platform/core/streams.h"
#include "platform/graphics/icon.h"

TEST(Icon, StreamRoundTripKeepsTransparency) {
    TBitmap b(4, 4, pf24bit);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect({0, 0, 4, 4});
    TIcon icon;
    icon.Assign(&b);
    // Make one pixel fully transparent.
    static_cast<uint32_t *>(icon.Image()->ScanLine(0))[0] = 0;
    TMemoryStream m;
    icon.SaveToStream(&m);
    m.SetPosition(0);
    TIcon back;
    back.LoadFromStream(&m);
    ASSERT_EQ(back.Width(), 4);
    TSurface s(4, 4, 0xFF00FF00u);
    TCanvas c(s.View());
    back.Draw(&c, {0, 0, 4, 4});
    EXPECT_EQ(s.Pixel(0, 0), 0xFF00FF00u); // transparent: the green beneath shows
    EXPECT_EQ(s.Pixel(1, 1), 0xFFFF0000u);
    // A cut-off directory is refused.
    TIcon bad;
    const uint8_t header[] = {0, 0, 1, 0, 5, 0};
    EXPECT_THROW(bad.LoadFromBytes(header, sizeof header), EInvalidGraphic);
}

TEST(Bitmap, StreamRoundTrip) {
    TBitmap b(7, 5, pf8bit);
    b.Canvas()->SetPixels(6, 4, clRed);
    TMemoryStream m;
    b.SaveToStream(&m);
    m.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(&m);
    EXPECT_EQ(c.PixelFormat(), pf8bit);
    EXPECT_EQ(c.Canvas()->Pixels(6, 4), clRed);
}
