// The component's services around its loads and saves: working on an image control's bitmap, the
// allowed pixel formats, square-pixel adjustment, acquisition, formats without a codec, and copying
// writer settings between parameter records.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/view_services.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/ui/stdctrls/panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace fmt_test;

namespace {

// Exposes the format check every operation makes first.
struct TCheckedIO : TPxImageIO {
    using TPxImageIO::PrepareBitmap;
};

// A view that keeps its picture only as a class-library bitmap.
class LegacyView : public StubView<IPxView> {
  public:
    TBitmap Picture;
    TBitmap *GetLegacyBitmap() override { return &Picture; }
};

// A px24RGB picture whose pixel (x, y) is (x*10, y*10, 7) in red, green, blue.
void FillGradient(TPxBitmap &b, int W, int H) {
    b.Allocate(W, H, px24RGB);
    for (int y = 0; y < H; ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < W; ++x) {
            row[3 * x] = 7;
            row[3 * x + 1] = uint8_t(y * 10);
            row[3 * x + 2] = uint8_t(x * 10);
        }
    }
}

} // namespace

TEST(ImageIOServices, LoadsIntoAndSavesFromAnImageControl) {
    THeadlessDisplay display;
    auto image = std::make_unique<TImage>(nullptr);
    // The control must hear of the change once the pixels are in, not only when the bitmap was sized.
    TColor shownAtChange = clNone;
    image->Picture()->OnChange = [&](TObject *) {
        TBitmap *b = image->Picture()->Bitmap();
        if (b->Width() > 0)
            shownAtChange = b->Canvas()->Pixels(0, 0);
    };

    TPxImageIO io;
    io.SetAttachedTImage(image.get());
    EXPECT_EQ(io.GetTBitmap(), image->Picture()->Bitmap());
    io.LoadFromFile(Fixture("src.png"));
    ASSERT_FALSE(io.Aborting);
    TBitmap *shown = image->Picture()->Bitmap();
    EXPECT_EQ(shown->Width(), 24);
    EXPECT_EQ(shown->Height(), 16);
    EXPECT_NE(shownAtChange, clNone);
    EXPECT_EQ(shownAtChange, shown->Canvas()->Pixels(0, 0));

    // What the control holds is what a save writes, also after the control's bitmap was redrawn.
    TPxImageIO plain;
    plain.LoadFromFile(Fixture("src.png"));
    plain.PxBitmap()->ConvertTo(px24RGB);
    shown->Canvas()->SetPixels(3, 2, TColor(0x00FF00)); // green
    TMemoryStream out;
    io.SaveToStreamPNG(out);
    ASSERT_FALSE(io.Aborting);
    out.SetPosition(0);
    TPxImageIO back;
    back.LoadFromStreamPNG(out);
    ASSERT_EQ(back.PxBitmap()->Width(), 24);
    back.PxBitmap()->ConvertTo(px24RGB);
    const auto *row = static_cast<const uint8_t *>(back.PxBitmap()->ScanLine(2));
    EXPECT_EQ(row[9], 0);
    EXPECT_EQ(row[10], 255);
    EXPECT_EQ(row[11], 0);
    const auto *ref = static_cast<const uint8_t *>(plain.PxBitmap()->ScanLine(5));
    EXPECT_EQ(0, std::memcmp(back.PxBitmap()->ScanLine(5), ref, 24 * 3));

    // Resized by its owner, the control's bitmap is saved at its new size.
    shown->SetSize(10, 5);
    out.Clear();
    io.SaveToStreamPNG(out);
    out.SetPosition(0);
    back.LoadFromStreamPNG(out);
    EXPECT_EQ(back.PxBitmap()->Width(), 10);
    EXPECT_EQ(back.PxBitmap()->Height(), 5);

    // A bitmap of the caller's takes over; nil afterwards leaves it alone.
    TPxBitmap own;
    io.AttachPxBitmap(&own);
    EXPECT_EQ(io.AttachedTImage(), nullptr);
    EXPECT_EQ(io.PxBitmap(), &own);
    io.SetAttachedTImage(image.get());
    io.AttachPxBitmap(nullptr); // an image control is attached: nothing changes
    EXPECT_EQ(io.AttachedTImage(), image.get());

    // The control goes away first: the component lets go of it and keeps working.
    image.reset();
    EXPECT_EQ(io.AttachedTImage(), nullptr);
    EXPECT_EQ(io.GetTBitmap(), nullptr);
    io.LoadFromFile(Fixture("baseline.jpg"));
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->Width(), 24);
}

TEST(ImageIOServices, LoadsIntoAViewsClassLibraryBitmap) {
    LegacyView view;
    TPxImageIO io;
    io.SetAttachedPxImage(&view);
    EXPECT_EQ(io.GetTBitmap(), &view.Picture);
    io.LoadFromFile(Fixture("src.png"));
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(view.Picture.Width(), 24);
    EXPECT_EQ(view.Picture.Height(), 16);
    EXPECT_EQ(view.Updates, 1);

    // Detached, the component works on a fresh bitmap of its own and leaves the view's picture be.
    io.SetAttachedPxImage(nullptr);
    EXPECT_EQ(io.GetTBitmap(), nullptr);
    EXPECT_EQ(io.PxBitmap()->Width(), 0);
    io.LoadFromFile(Fixture("baseline.jpg"));
    EXPECT_EQ(view.Picture.Height(), 16);
    EXPECT_EQ(view.Links.Count(), 0);
}

TEST(ImageIOServices, AllowedPixelFormats) {
    TCheckedIO io;
    io.PxBitmap()->Allocate(4, 4, px8g);
    EXPECT_TRUE(io.PrepareBitmap());
    EXPECT_TRUE(io.PrepareBitmap({px8g, px24RGB}));
    EXPECT_FALSE(io.PrepareBitmap({px1g, px24RGB}));

    // Text art is made from 24-bit pictures only: another format leaves the file empty.
    ScratchDir dir;
    io.SaveToText(dir / "art.txt", 0, 3);
    EXPECT_TRUE(ReadBytes(dir / "art.txt").empty());
    io.PxBitmap()->ConvertTo(px24RGB);
    io.SaveToText(dir / "art.txt", 0, 3);
    EXPECT_EQ(ReadBytes(dir / "art.txt").size(), 4u * 5u);

    // Without a bitmap every operation only reports its end.
    io.AttachPxBitmap(nullptr);
    EXPECT_FALSE(io.PrepareBitmap());
    int finished = 0;
    io.OnFinishWork = [&](TObject *) { ++finished; };
    io.LoadFromFilePNG(Fixture("src.png"));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(io.Params().FileType, 0);
}

TEST(ImageIOServices, SquarePixelAdjustment) {
    struct Case {
        int w, h, dpiX, dpiY;
        int newW, newH, newDpiX, newDpiY;
    };
    const Case cases[] = {
        {400, 200, 300, 150, 400, 400, 300, 300}, // wide: the height is rescaled
        {200, 400, 300, 150, 100, 400, 150, 150}, // tall: the width is rescaled
        {100, 100, 300, 150, 50, 100, 150, 150},  // square: the width
        {40, 20, 300, 300, 40, 20, 300, 300},     // equal resolutions: nothing
        {40, 20, 0, 150, 40, 20, 0, 150},         // unknown resolution: nothing
    };
    for (const Case &c : cases) {
        for (bool filtered : {false, true}) {
            TPxImageIO io;
            io.FilteredAdjustDPI = filtered;
            FillGradient(*io.PxBitmap(), c.w, c.h);
            io.PxBitmap()->AlphaChannel()->Fill(200);
            TIOParamsVals &p = io.Params();
            p.Width = c.w;
            p.Height = c.h;
            p.SetDPIX(c.dpiX);
            p.SetDPIY(c.dpiY);
            io.AdjustDPI();
            const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + (filtered ? " filtered" : "");
            EXPECT_EQ(io.PxBitmap()->Width(), c.newW) << at;
            EXPECT_EQ(io.PxBitmap()->Height(), c.newH) << at;
            EXPECT_EQ(p.Width, c.newW) << at;
            EXPECT_EQ(p.Height, c.newH) << at;
            EXPECT_EQ(p.DpiX, c.newDpiX) << at;
            EXPECT_EQ(p.DpiY, c.newDpiY) << at;
            EXPECT_EQ(p.EXIFYResolution, c.newDpiY) << at;
            ASSERT_TRUE(io.PxBitmap()->HasAlphaChannel()) << at;
            EXPECT_EQ(io.PxBitmap()->AlphaChannel()->Width(), c.newW) << at;
            EXPECT_EQ(io.PxBitmap()->GetAlpha(c.newW - 1, c.newH - 1), 200) << at;
        }
    }

    // The free form leaves the bitmap alone and hands back a new one; with nothing to do, the same one.
    TPxBitmap grey;
    grey.Allocate(40, 20, px8g);
    grey.Fill(90);
    TIOParamsVals p;
    p.Width = 40;
    p.Height = 20;
    p.SetDPIX(100);
    p.SetDPIY(50);
    std::unique_ptr<TPxBitmap> adjusted(AdjustBitmapDPI(&grey, p, false));
    ASSERT_NE(adjusted.get(), &grey);
    EXPECT_EQ(adjusted->Height(), 40);
    EXPECT_EQ(adjusted->PixelFormat(), px8g);
    EXPECT_EQ(adjusted->GetByte(39, 39), 90);
    EXPECT_EQ(grey.Height(), 20);
    EXPECT_EQ(AdjustBitmapDPI(&grey, p, false), &grey); // resolutions now equal
}

TEST(ImageIOServices, LoadsAdjustPixelsWhenAsked) {
    TPxImageIO writer;
    FillGradient(*writer.PxBitmap(), 20, 10);
    writer.Params().SetDPIX(200);
    writer.Params().SetDPIY(100);
    TMemoryStream png;
    writer.SaveToStreamPNG(png);

    for (bool adjust : {false, true}) {
        TPxImageIO io;
        io.AutoAdjustDPI = adjust;
        png.SetPosition(0);
        io.LoadFromStream(png);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Height(), adjust ? 20 : 10);
        EXPECT_EQ(io.Params().DpiY, adjust ? 200 : 100);
    }
}

TEST(ImageIOServices, ReceivedImages) {
    TPxBitmap scanned;
    FillGradient(scanned, 8, 4);
    TPxImageIO io;
    bool takeIt = true;
    int offered = 0;
    io.OnAcquireBitmap = [&](TObject *, TPxBitmap *b, bool &handled) {
        ++offered;
        EXPECT_EQ(b, &scanned);
        handled = takeIt;
    };
    TIOParamsVals *params = nullptr;
    io.ReceiveBitmap(&scanned, params);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(io.PxBitmap()->Width(), 0);

    takeIt = false;
    io.ReceiveBitmap(&scanned, params);
    EXPECT_EQ(params, &io.Params());
    ASSERT_EQ(io.PxBitmap()->Width(), 8);
    EXPECT_EQ(io.PxBitmap()->GetByte(3 * 5 + 2, 1), 50); // red of pixel (5, 1)
}

TEST(ImageIOServices, ProgressAndMonoConversion) {
    TPxImageIO io;
    std::vector<int> reported;
    io.OnProgress = [&](TObject *, int percent) { reported.push_back(percent); };
    EXPECT_TRUE(io.DoProgress(30));
    io.Aborting = true;
    EXPECT_FALSE(io.DoProgress(60));
    EXPECT_EQ(reported, (std::vector<int>{30, 60}));

    io.SetMonoConversion(0);
    EXPECT_EQ(io.MonoConversion(), 0);
    EXPECT_EQ(io.PxBitmap()->BWConversionMethod, 0);
}

TEST(ImageIOServices, FormatsWithoutACodecAbortCleanly) {
    // Every format the library names has a codec now; what is left is a name or code it cannot place.
    ScratchDir dir;
    TPxImageIO io;
    io.LoadFromFile(Fixture("src.png"));
    int finished = 0;
    io.OnFinishWork = [&](TObject *) { ++finished; };
    const std::function<void()> calls[] = {
        [&] { io.LoadFromFile(dir / "picture.unknown"); },
        [&] { io.LoadFromFileOfType(Fixture("src.png"), 9999); },
        [&] {
            TMemoryStream s;
            io.LoadFromStreamOfType(s, 9999);
        },
        [&] { io.SaveToFile(dir / "out.unknown"); },
    };
    for (const auto &call : calls) {
        io.Aborting = false;
        call();
        EXPECT_TRUE(io.Aborting);
    }
    EXPECT_GE(finished, 3) << "the loads end with the finish event";
    EXPECT_FALSE(std::filesystem::exists(dir / "out.unknown"));
    EXPECT_EQ(io.PxBitmap()->Width(), 24); // the picture is untouched
}

TEST(IOParamsVals, BothICCProfilesAreCopiedAndEmptiedBeforeALoad) {
    const uint8_t input[] = {1, 2, 3}, output[] = {9, 8, 7, 6};
    TIOParamsVals source;
    source.InputICCProfile.LoadFromBuffer(input, sizeof input);
    source.OutputICCProfile.LoadFromBuffer(output, sizeof output);
    TIOParamsVals copy;
    copy.Assign(source);
    ASSERT_EQ(copy.OutputICCProfile.Length(), 4);
    EXPECT_TRUE(std::equal(output, output + 4, copy.OutputICCProfile.Profile()));
    EXPECT_EQ(copy.InputICCProfile.Length(), 3);
    copy.ResetInfo();
    EXPECT_EQ(copy.InputICCProfile.Length(), 0);
    EXPECT_EQ(copy.OutputICCProfile.Length(), 0);
    EXPECT_EQ(source.OutputICCProfile.Length(), 4); // the copy owns its own bytes
}

TEST(IOParamsVals, FormatSettingsCopyOnlyWriterChoices) {
    TIOParamsVals source;
    source.FileName = "a.jpg";
    source.FileType = ioJPEG;
    source.Width = 640;
    source.SetDPIX(72);
    source.JPEGMarkers.AddMarker(0xE1, "x", 1);
    source.BitsPerSample = 1;
    source.SamplesPerPixel = 1;
    source.JPEGColorSpace = 1;
    source.JPEGQuality = 35;
    source.JPEGDCTMethod = 2;
    source.JPEGOptimalHuffman = true;
    source.JPEGSmoothing = 12;
    source.JPEGProgressive = true;
    source.JPEGScale = 3;
    source.PNGInterlaced = true;
    source.PNGFilter = 2;
    source.PNGCompression = 9;

    TIOParamsVals target;
    target.SetDPIX(300);
    target.AssignFormatSettings(source);
    EXPECT_EQ(target.BitsPerSample, 1);
    EXPECT_EQ(target.SamplesPerPixel, 1);
    EXPECT_EQ(target.JPEGColorSpace, 1);
    EXPECT_EQ(target.JPEGQuality, 35);
    EXPECT_EQ(target.JPEGDCTMethod, 2);
    EXPECT_TRUE(target.JPEGOptimalHuffman);
    EXPECT_EQ(target.JPEGSmoothing, 12);
    EXPECT_TRUE(target.JPEGProgressive);
    EXPECT_TRUE(target.PNGInterlaced);
    EXPECT_EQ(target.PNGFilter, 2);
    EXPECT_EQ(target.PNGCompression, 9);
    // What describes one file or how to read it stays.
    EXPECT_EQ(target.FileName, "");
    EXPECT_EQ(target.FileType, 0);
    EXPECT_EQ(target.Width, 0);
    EXPECT_EQ(target.DpiX, 300);
    EXPECT_EQ(target.JPEGScale, 1);
    EXPECT_EQ(target.JPEGMarkers.Count(), 0);
}
