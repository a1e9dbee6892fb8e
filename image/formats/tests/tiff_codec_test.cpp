// TIFF files through the reader and the writer. Files made by the installed TIFF tools and ImageMagick in
// every layout and coding the reader takes must decode to the pixels ImageMagick gives; what the writer
// writes must be accepted by tiffinfo and decode in ImageMagick to the picture saved; damaged structures
// end cleanly.
#include "format_test_support.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/exif_block.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "image/formats/tiff_codec.h"
#include "image/formats/tiff_lzw.h"
#include "image/formats/tiff_packbits.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace fmt_test;

namespace {

const std::string IM = "convert-im6.q16";
constexpr int W = 67, H = 45; // odd sizes: partial bytes, strips and tiles at the edges

// A PPM gradient with saturated corners and a PAM of it with a varying alpha.
void WriteSources(const ScratchDir &Dir) {
    std::vector<uint8_t> rgb, rgba;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t r = uint8_t(x * 255 / (W - 1)), g = uint8_t(y * 255 / (H - 1)), b = uint8_t((x * 7 + y * 3) % 256);
            if (x < 9 && y < 6)
                r = 255, g = 0, b = 0;
            rgb.insert(rgb.end(), {r, g, b});
            rgba.insert(rgba.end(), {r, g, b, uint8_t((x + y) * 4 % 256)});
        }
    const std::string head = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
    std::vector<uint8_t> ppm(head.begin(), head.end());
    ppm.insert(ppm.end(), rgb.begin(), rgb.end());
    WriteBytes(Dir / "src.ppm", ppm);
    const std::string pamHead = "P7\nWIDTH " + std::to_string(W) + "\nHEIGHT " + std::to_string(H) +
                                "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> pam(pamHead.begin(), pamHead.end());
    pam.insert(pam.end(), rgba.begin(), rgba.end());
    WriteBytes(Dir / "src.pam", pam);
}

std::string Text(const std::vector<uint8_t> &Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

bool Shell(const std::string &Command) { return std::system((Command + " >/dev/null 2>&1").c_str()) == 0; }

// The picture as red, green, blue bytes (px1g: 0 or 255).
std::vector<uint8_t> RGBOf(TPxBitmap &B) {
    std::vector<uint8_t> out;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) {
            const TRGB c = B.GetPixelRGB(x, y);
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    return out;
}

double MeanDifference(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B) {
    if (A.size() != B.size() || A.empty())
        return 1000;
    double sum = 0;
    for (size_t i = 0; i < A.size(); ++i)
        sum += std::abs(int(A[i]) - int(B[i]));
    return sum / double(A.size());
}

int MaxDifference(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B) {
    if (A.size() != B.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < A.size(); ++i)
        worst = std::max(worst, std::abs(int(A[i]) - int(B[i])));
    return worst;
}

struct Loaded {
    TPxBitmap Bitmap;
    TIOParamsVals Params;
    int Pages = 0;
    bool Aborted = false;
    std::string Reason;
    int Percent = 0; // the highest progress reported
};

void Load(const std::vector<uint8_t> &File, Loaded &Out, int Page = 0, bool Native = false) {
    TPxMemStream stream(File.data(), int64_t(File.size()));
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    progress.Reason = &Out.Reason;
    progress.OnProgress = [&](TObject *, int Percent) { Out.Percent = std::max(Out.Percent, Percent); };
    Out.Params.TIFFImageIndex = Page;
    Out.Params.NativePixelFormat = Native;
    ReadTIFFStream(&Out.Bitmap, stream, Out.Pages, false, false, true, false, progress, &Out.Params);
    Out.Aborted = aborting;
}

struct MadeFile {
    const char *Name;
    const char *Command; // {src} {pam} {out} replaced
    int Tolerance;       // largest channel difference; negative: the largest mean difference
};

std::string Expand(std::string Command, const ScratchDir &Dir, const std::string &Out) {
    auto put = [&](const std::string &Key, const std::string &Value) {
        for (size_t at; (at = Command.find(Key)) != std::string::npos;)
            Command.replace(at, Key.size(), Value);
    };
    put("{im}", IM);
    put("{src}", Dir / "src.ppm");
    put("{pam}", Dir / "src.pam");
    put("{tif}", Dir / "base.tif");
    put("{out}", Out);
    return Command;
}

} // namespace

TEST(TIFFReader, FilesOfTheToolsDecodeToTheirPixels) {
    if (!Shell(IM + " -version"))
        GTEST_SKIP() << IM << " is not installed";
    ScratchDir dir;
    WriteSources(dir);
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.ppm") + " -depth 8 -compress None " + (dir / "base.tif")));
    const MadeFile cases[] = {
        {"none", "tiffcp -c none {tif} {out}", 0},
        {"lzw", "tiffcp -c lzw {tif} {out}", 0},
        {"lzw predictor", "tiffcp -c lzw:2 {tif} {out}", 0},
        {"packbits", "tiffcp -c packbits {tif} {out}", 0},
        {"short strips", "tiffcp -c lzw -r 7 {tif} {out}", 0},
        {"tiles", "tiffcp -c lzw:2 -t -w 16 -l 32 {tif} {out}", 0},
        {"motorola", "tiffcp -B -c lzw {tif} {out}", 0},
        {"planar", "tiffcp -p separate -c packbits {tif} {out}", 0},
        {"planar 16", "{im} {src} -depth 16 -interlace Plane -compress LZW {out}", 1},
        {"planar rgba", "{im} {pam} -interlace Plane -compress None {out}", 0},
        {"jpeg ycbcr", "tiffcp -c jpeg:90 -r 16 {tif} {out}", 3},
        {"jpeg tiles", "tiffcp -c jpeg:90 -t -w 32 -l 32 {tif} {out}", 3},
        {"jpeg rgb", "tiffcp -c jpeg:r:90 -r 16 {tif} {out}", 3},
        {"grey 8", "{im} {src} -colorspace Gray -depth 8 -compress LZW {out}", 0},
        {"grey 4", "{im} {src} -colorspace Gray -depth 4 -compress None {out}", 0},
        {"grey 2", "{im} {src} -colorspace Gray -depth 2 -compress None {out}", 0},
        {"grey 16 motorola", "{im} {src} -colorspace Gray -depth 16 -endian MSB -compress None {out}", 1},
        {"white is zero", "{im} {src} -colorspace Gray -depth 8 -define tiff:photometric=min-is-white {out}", 0},
        {"rgb 16 predictor", "{im} {src} -depth 16 -compress LZW -define tiff:predictor=2 {out}", 1},
        {"rgb 16 motorola", "{im} {src} -depth 16 -endian MSB -compress LZW -define tiff:predictor=2 {out}", 1},
        {"palette", "{im} {src} -colors 50 -type Palette -compress LZW {out}", 1}, // 16-bit map: high byte vs rounding
        {"palette 4 bits", "{im} {src} -colors 12 -type Palette -depth 4 -compress None {out}", 1},
        {"cmyk", "{im} {src} -colorspace CMYK -depth 8 -compress LZW {out}", 2},
        {"cie lab", "{im} {src} -colorspace Lab -depth 8 -compress None {out}", -3}, // gamut edges differ
        {"cmyk 16", "{im} {src} -colorspace CMYK -depth 16 -compress None {out}", 2},
        {"jpeg cmyk", "{im} {src} -colorspace CMYK -depth 8 -compress JPEG {out}", 2},
        {"rgba", "{im} {pam} -compress LZW {out}", 0},
        {"bilevel none", "{im} {src} -monochrome -depth 1 -compress None {out}", 0},
        {"bilevel packbits", "{im} {src} -monochrome -depth 1 -compress RLE {out}", 0},
        {"fax g3", "{im} {src} -monochrome -compress Fax {out}", 0},
        {"fax g4", "{im} {src} -monochrome -compress Group4 {out}", 0},
        {"fax g3 2-d", "{im} {src} -monochrome -depth 1 -compress None TIFF:{tif}.bw && tiffcp -c g3:2d {tif}.bw {out}",
         0},
        {"fax g4 lsb first",
         "{im} {src} -monochrome -depth 1 -compress None TIFF:{tif}.bw && tiffcp -f lsb2msb -c g4 {tif}.bw {out}", 0},
    };
    for (const MadeFile &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir / "case.tif";
        std::remove(file.c_str());
        ASSERT_TRUE(Shell(Expand(c.Command, dir, file))) << Expand(c.Command, dir, file);
        int rc = -1;
        const std::vector<uint8_t> expected = RunTool(IM + " '" + file + "[0]' -depth 8 rgb:-", &rc);
        ASSERT_EQ(rc, 0);
        Loaded got;
        Load(ReadBytes(file), got);
        ASSERT_FALSE(got.Aborted);
        ASSERT_EQ(got.Bitmap.Width(), W);
        ASSERT_EQ(got.Bitmap.Height(), H);
        if (c.Tolerance < 0) // held to a mean difference
            EXPECT_LE(MeanDifference(RGBOf(got.Bitmap), expected), -c.Tolerance);
        else
            EXPECT_LE(MaxDifference(RGBOf(got.Bitmap), expected), c.Tolerance);
    }
}

TEST(TIFFReader, AlphaSamplesGoToTheAlphaChannelUnlessRefused) {
    if (!Shell(IM + " -version"))
        GTEST_SKIP() << IM << " is not installed";
    ScratchDir dir;
    WriteSources(dir);
    // Interleaved and planar, 8 and 16 bits, colour and grey; the refusal of alpha is shown on the first.
    for (const char *options : {"-compress LZW", "-depth 16 -compress None", "-depth 16 -colorspace Gray",
                                "-interlace Plane -compress LZW", "-depth 16 -interlace Plane -compress None"}) {
        SCOPED_TRACE(options);
        const std::string file = dir / "alpha.tif";
        ASSERT_TRUE(Shell(IM + " " + (dir / "src.pam") + " " + options + " " + file));
        const std::vector<uint8_t> alpha = RunTool(IM + " " + file + " -alpha extract -depth 8 gray:-");
        ASSERT_EQ(alpha.size(), size_t(W * H));
        Loaded got;
        Load(ReadBytes(file), got);
        ASSERT_TRUE(got.Bitmap.HasAlphaChannel());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(got.Bitmap.GetAlpha(x, y), alpha[size_t(y * W + x)]) << x << "," << y;
    }
    const std::string file = dir / "rgba.tif";
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.pam") + " -compress LZW " + file));
    Loaded got;
    Load(ReadBytes(file), got);

    const std::vector<uint8_t> bytes = ReadBytes(file);
    TPxMemStream stream(bytes.data(), int64_t(bytes.size()));
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    TPxBitmap plain;
    TIOParamsVals params;
    int pages = 0;
    ReadTIFFStream(&plain, stream, pages, false, true, true, false, progress, &params);
    EXPECT_FALSE(plain.HasAlphaChannel());
    EXPECT_EQ(RGBOf(plain), RGBOf(got.Bitmap));
}

TEST(TIFFReader, AssociatedAlphaIsUnpremultiplied) {
    // The same RGBA picture stored with associated (premultiplied) and unassociated alpha must read
    // back as the same straight colours; premultiplied ones would be darker wherever alpha < 255.
    ScratchDir dir;
    WriteSources(dir);
    const std::string straight = dir / "straight.tif", associated = dir / "associated.tif";
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.pam") + " -depth 8 " + straight));
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.pam") + " -depth 8 -define tiff:alpha=associated " + associated));
    ASSERT_NE(Text(RunTool("tiffinfo " + associated)).find("assoc-alpha"), std::string::npos);
    Loaded a, b;
    Load(ReadBytes(associated), a);
    Load(ReadBytes(straight), b);
    ASSERT_TRUE(a.Bitmap.HasAlphaChannel());
    int worst = 0, checked = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(a.Bitmap.GetAlpha(x, y), b.Bitmap.GetAlpha(x, y));
            // Premultiplying rounds to 1/alpha steps: only fairly opaque pixels keep exact colours.
            if (a.Bitmap.GetAlpha(x, y) < 64)
                continue;
            const TRGB p = a.Bitmap.GetPixelRGB(x, y), q = b.Bitmap.GetPixelRGB(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            ++checked;
        }
    EXPECT_GT(checked, W * H / 2);
    EXPECT_LE(worst, 3);
}

TEST(TIFFReader, NativeFormatsKeepTheSamples) {
    ScratchDir dir;
    WriteSources(dir);
    struct {
        const char *Command;
        TPxPixelFormat Format;
    } cases[] = {
        {"{im} {src} -colorspace Gray -depth 8 {out}", px8g},
        {"{im} {src} -colorspace Gray -depth 16 {out}", px16g},
        {"{im} {src} -colors 20 -type Palette {out}", px8p},
        {"{im} {src} -colorspace CMYK -depth 8 {out}", pxCMYK},
        {"{im} {src} -depth 16 {out}", pxRGB48},
    };
    for (const auto &c : cases) {
        const std::string file = dir / "native.tif";
        ASSERT_TRUE(Shell(Expand(c.Command, dir, file)));
        Loaded native, plain;
        Load(ReadBytes(file), native, 0, true);
        Load(ReadBytes(file), plain, 0, false);
        SCOPED_TRACE(PxFormatName(c.Format));
        ASSERT_EQ(native.Bitmap.PixelFormat(), c.Format);
        ASSERT_EQ(plain.Bitmap.PixelFormat(), px24RGB);
        if (c.Format == pxCMYK) {
            // 255 = no ink: pure red has no cyan, full magenta.
            const auto *row = static_cast<const uint8_t *>(native.Bitmap.ScanLine(0));
            EXPECT_EQ(row[0], 255);
            EXPECT_EQ(row[1], 0);
        } else {
            native.Bitmap.ConvertTo(px24RGB);
            EXPECT_LE(MaxDifference(RGBOf(native.Bitmap), RGBOf(plain.Bitmap)), 1);
        }
    }
}

TEST(TIFFReader, PagesOfAMultiPageFile) {
    ScratchDir dir;
    WriteSources(dir);
    const std::string file = dir / "multi.tif";
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.ppm") + " -compress LZW " + (dir / "src.ppm") + " -negate -compress LZW " +
                      (dir / "src.ppm") + " -flip " + file));
    const std::vector<uint8_t> bytes = ReadBytes(file);
    TPxMemStream stream(bytes.data(), int64_t(bytes.size()));
    EXPECT_EQ(CountTIFFPages(stream), 3);
    EXPECT_EQ(stream.Position(), 0);
    for (int page = 0; page < 3; ++page) {
        Loaded got;
        Load(bytes, got, page);
        EXPECT_EQ(got.Pages, 3);
        EXPECT_EQ(got.Params.TIFFImageCount, 3);
        EXPECT_EQ(RGBOf(got.Bitmap), RunTool(IM + " '" + file + "[" + std::to_string(page) + "]' -depth 8 rgb:-"));
    }
    // A page beyond the last: the count, no failure, the bitmap untouched.
    Loaded beyond;
    beyond.Bitmap.Allocate(3, 2, px24RGB);
    Load(bytes, beyond, 5);
    EXPECT_EQ(beyond.Pages, 3);
    EXPECT_FALSE(beyond.Aborted);
    EXPECT_EQ(beyond.Bitmap.Width(), 3);
}

namespace {

// A little-endian TIFF put together by hand: one directory per page, each a list of SHORT/LONG entries
// (values in the entry), then whatever bytes the test appends.
struct HandMade {
    struct Tag {
        uint16_t Id, Type;
        uint32_t Count, Value;
    };
    std::vector<uint8_t> Bytes = {'I', 'I', 42, 0, 0, 0, 0, 0};
    void U16(uint32_t v) { Bytes.insert(Bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void Set32(size_t At, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Bytes[At + i] = uint8_t(v >> (8 * i));
    }
    // The end of the file, padded to a word boundary as a value's offset must be.
    uint32_t Here() {
        if (Bytes.size() % 2)
            Bytes.push_back(0);
        return uint32_t(Bytes.size());
    }
    // Appends the blocks (strips or tiles), then the arrays of their offsets and byte counts.
    struct TBlocks {
        uint32_t OffsetsAt, CountsAt;
    };
    TBlocks Blocks(const std::vector<std::vector<uint8_t>> &Data) {
        std::vector<uint32_t> offsets, counts;
        for (const auto &b : Data) {
            offsets.push_back(Here());
            counts.push_back(uint32_t(b.size()));
            Bytes.insert(Bytes.end(), b.begin(), b.end());
        }
        TBlocks at{Here(), 0};
        for (uint32_t o : offsets)
            U32(o);
        at.CountsAt = Here();
        for (uint32_t c : counts)
            U32(c);
        return at;
    }
    // Appends a directory; returns the position of its next-offset field.
    size_t Directory(const std::vector<Tag> &Tags) {
        U16(uint32_t(Tags.size()));
        for (const Tag &t : Tags) {
            U16(t.Id), U16(t.Type), U32(t.Count);
            if (t.Type == 3 && t.Count == 1)
                U16(t.Value), U16(0);
            else
                U32(t.Value);
        }
        U32(0);
        return Bytes.size() - 4;
    }
};

// An 8 x 2 grey page whose one strip (16 bytes) follows the directory.
std::vector<HandMade::Tag> GreyPage(uint32_t StripAt, uint32_t Width = 8, uint32_t Height = 2) {
    return {{256, 4, 1, Width}, {257, 4, 1, Height},  {258, 3, 1, 8}, {259, 3, 1, 1},
            {262, 3, 1, 1},     {273, 4, 1, StripAt}, {277, 3, 1, 1}, {279, 4, 1, 16}};
}

} // namespace

TEST(TIFFReader, DamagedStructuresEndCleanly) {
    struct Case {
        const char *Name;
        std::vector<uint8_t> File;
        bool Aborts;
        int Pages;
        const char *Reason = nullptr; // checked where given
    };
    std::vector<Case> cases;
    {
        HandMade f; // A -> B -> A
        f.Set32(4, 8);
        const size_t a = f.Directory(GreyPage(200));
        const auto b = uint32_t(f.Bytes.size());
        f.Set32(a, b);
        const size_t bn = f.Directory(GreyPage(200));
        f.Set32(bn, 8);
        f.Bytes.resize(220, 7);
        cases.push_back({"loop of two directories", f.Bytes, false, 2});
    }
    {
        HandMade f; // points at itself
        f.Set32(4, 8);
        f.Set32(f.Directory(GreyPage(200)), 8);
        f.Bytes.resize(220, 7);
        cases.push_back({"directory pointing at itself", f.Bytes, false, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        auto tags = GreyPage(200);
        tags[2] = {258, 3, 2, 8 | 16 << 16};
        tags[6] = {277, 3, 1, 2};
        f.Directory(tags);
        f.Bytes.resize(220, 7);
        cases.push_back({"samples of different bits", f.Bytes, true, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        f.Directory(GreyPage(200, 0, 2));
        f.Bytes.resize(220, 7);
        cases.push_back({"zero width", f.Bytes, true, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        f.Directory(GreyPage(200, 100000, 100000));
        f.Bytes.resize(220, 7);
        cases.push_back({"absurd size", f.Bytes, true, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        f.Directory(GreyPage(200, 30000, 30000)); // 900 MB of pixels declared, 20 bytes there
        f.Bytes.resize(220, 7);
        cases.push_back({"page far larger than its data", f.Bytes, true, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        f.Directory(GreyPage(0x7FFFFFF0));
        cases.push_back({"strip beyond the file", f.Bytes, false, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        f.Directory(GreyPage(200));
        f.Bytes.resize(203, 7);
        cases.push_back({"strip cut short", f.Bytes, false, 1});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        auto tags = GreyPage(200);
        tags[3] = {259, 3, 1, 5};
        f.Directory(tags);
        f.Bytes.resize(220, 0xFF); // codes beyond the table
        cases.push_back({"broken LZW data", f.Bytes, true, 1});
    }
    {
        HandMade f;
        f.Bytes[0] = f.Bytes[1] = 'X';
        cases.push_back({"unknown byte order", f.Bytes, true, 0});
    }
    {
        HandMade f;
        f.Set32(4, 8);
        auto tags = GreyPage(200);
        tags.push_back({322, 3, 1, 16});
        tags.push_back({323, 3, 1, 16});
        tags.push_back({324, 4, 1, 0x7FFFFFF0});
        f.Directory(tags);
        cases.push_back({"tile beyond the file", f.Bytes, false, 1});
    }
    {
        HandMade f; // old-style JPEG whose interchange stream would start past the end
        f.Set32(4, 8);
        auto tags = GreyPage(200);
        tags[3] = {259, 3, 1, 6};
        tags.push_back({512, 3, 1, 1});
        tags.push_back({513, 4, 1, 0x7FFFFFF0});
        tags.push_back({514, 4, 1, 1000});
        f.Directory(tags);
        f.Bytes.resize(220, 7);
        cases.push_back({"old JPEG stream beyond the file", f.Bytes, true, 1, "The page's data lies outside the file"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Loaded got;
        Load(c.File, got);
        EXPECT_EQ(got.Aborted, c.Aborts);
        EXPECT_EQ(got.Pages, c.Pages);
        if (c.Reason) {
            EXPECT_EQ(got.Reason, c.Reason);
        }
    }
}

namespace {

// YCbCr pages made by hand from a 10 x 7 picture: twelve colours in regions of 4 x 2 pixels, each
// pixel of a region lifted or lowered by a grey step of its own place there. A grey step leaves the
// chroma as it is, so every subsampling block has one chroma for all its pixels and a luma of its own
// for each; the odd sizes leave blocks padded at the right and the bottom.
constexpr int YccW = 10, YccH = 7, YccRowsPerStrip = 4;

struct Rgb {
    int R, G, B;
};

Rgb YccPicture(int X, int Y) {
    static const Rgb colours[4][3] = {{{200, 60, 60}, {60, 200, 60}, {60, 60, 200}},
                                      {{200, 200, 60}, {60, 200, 200}, {200, 60, 200}},
                                      {{200, 130, 60}, {130, 60, 200}, {60, 130, 100}},
                                      {{120, 120, 120}, {200, 160, 160}, {90, 60, 40}}};
    const Rgb &c = colours[Y / 2][X / 4];
    const int step = (X % 4 + 4 * (Y % 2)) * 5 - 17;
    return {c.R + step, c.G + step, c.B + step};
}

struct YccCase {
    const char *Name;
    int H, V; // subsampling as tagged; 0, 0: no tag (2 x 2 meant)
    bool Planar;
    int Compression;                         // 1 or 5
    std::vector<double> BlackWhite, Weights; // empty: no tag
    bool Refused;
};

// The code of channel 0 (Y), 1 (Cb) or 2 (Cr) of a colour, with the page's black and white and luma weights.
uint8_t YccCode(const Rgb &C, int Channel, const std::vector<double> &BlackWhite, const std::vector<double> &Weights) {
    const std::vector<double> &w = Weights;
    const double y = w[0] * C.R + w[1] * C.G + w[2] * C.B;
    const double value = Channel == 0 ? y : Channel == 1 ? (C.B - y) / (2 - 2 * w[2]) : (C.R - y) / (2 - 2 * w[0]);
    const double black = BlackWhite[size_t(2 * Channel)], white = BlackWhite[size_t(2 * Channel + 1)];
    return uint8_t(std::clamp(std::lround(black + value * (white - black) / (Channel ? 127 : 255)), 0L, 255L));
}

// The page in two strips of 4 and 3 rows: chunky rows of blocks (luma row by row, then Cb, Cr), or the
// planes one after the other, Cb and Cr with a sample per block.
std::vector<uint8_t> YccPage(const YccCase &C) {
    const int h = C.H ? C.H : 2, v = C.H ? C.V : 2;
    const std::vector<double> bw =
        C.BlackWhite.empty() ? std::vector<double>{0, 255, 128, 255, 128, 255} : C.BlackWhite;
    const std::vector<double> w = C.Weights.empty() ? std::vector<double>{0.299, 0.587, 0.114} : C.Weights;
    auto code = [&](int X, int Y, int Channel) { return YccCode(YccPicture(X, Y), Channel, bw, w); };
    std::vector<std::vector<uint8_t>> strips;
    for (int plane = 0; plane < (C.Planar ? 3 : 1); ++plane)
        for (int top = 0; top < YccH; top += YccRowsPerStrip) {
            std::vector<uint8_t> s;
            const int bottom = std::min(top + YccRowsPerStrip, YccH);
            if (!C.Planar) {
                for (int by = top; by < bottom; by += v)
                    for (int bx = 0; bx < YccW; bx += h) {
                        for (int j = 0; j < v; ++j)
                            for (int i = 0; i < h; ++i)
                                s.push_back(bx + i < YccW && by + j < YccH ? code(bx + i, by + j, 0) : 0x55);
                        s.push_back(code(bx, by, 1));
                        s.push_back(code(bx, by, 2));
                    }
            } else {
                for (int y = top; y < bottom; y += plane ? v : 1)
                    for (int x = 0; x < YccW; x += plane ? h : 1)
                        s.push_back(code(x, y, plane));
            }
            if (C.Compression == 5) {
                TMemoryStream packed;
                TTIFFLZWEncoderState state;
                TIFFLZWCompress(s.data(), int64_t(s.size()), &packed, state);
                TIFFLZWCompress(nullptr, 0, &packed, state);
                const auto *m = static_cast<const uint8_t *>(packed.Memory());
                s.assign(m, m + packed.Size());
            }
            strips.push_back(s);
        }
    HandMade f;
    const auto [offsetsAt, countsAt] = f.Blocks(strips);
    const uint32_t bitsAt = f.Here();
    f.U16(8), f.U16(8), f.U16(8);
    auto rationals = [&](const std::vector<double> &Values) {
        const uint32_t at = f.Here();
        for (double x : Values)
            f.U32(uint32_t(std::lround(x * 10000))), f.U32(10000);
        return at;
    };
    const auto n = uint32_t(strips.size());
    std::vector<HandMade::Tag> tags = {{256, 4, 1, YccW},     {257, 4, 1, YccH},
                                       {258, 3, 3, bitsAt},   {259, 3, 1, uint32_t(C.Compression)},
                                       {262, 3, 1, 6},        {273, 4, n, offsetsAt},
                                       {277, 3, 1, 3},        {278, 4, 1, YccRowsPerStrip},
                                       {279, 4, n, countsAt}, {284, 3, 1, C.Planar ? 2u : 1u}};
    if (!C.Weights.empty())
        tags.push_back({529, 5, 3, rationals(C.Weights)});
    if (C.H)
        tags.push_back({530, 3, 2, uint32_t(C.H | C.V << 16)});
    if (!C.BlackWhite.empty())
        tags.push_back({532, 5, 6, rationals(C.BlackWhite)});
    f.Set32(4, f.Here());
    f.Directory(tags);
    return f.Bytes;
}

} // namespace

TEST(TIFFReader, YCbCrPagesWithoutJPEGDecodeToTheirColours) {
    const std::vector<double> studio = {16, 235, 128, 240, 128, 240}, hd = {0.2126, 0.7152, 0.0722};
    const YccCase cases[] = {
        {"1 x 1, none", 1, 1, false, 1, {}, {}, false},
        {"2 x 1, LZW", 2, 1, false, 5, {}, {}, false},
        {"2 x 2 untagged, none", 0, 0, false, 1, {}, {}, false},
        {"4 x 2, LZW, studio range", 4, 2, false, 5, studio, {}, false},
        {"4 x 1, none, other luma weights", 4, 1, false, 1, {}, hd, false},
        {"planar 1 x 1, LZW", 1, 1, true, 5, {}, {}, false},
        {"planar 2 x 2, none", 2, 2, true, 1, {}, {}, false},
        {"planar 4 x 2, LZW, studio range, other luma weights", 4, 2, true, 5, studio, hd, false},
        {"1 x 2: more down than across", 1, 2, false, 1, {}, {}, true},
    };
    for (const YccCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Loaded got;
        Load(YccPage(c), got);
        if (c.Refused) {
            EXPECT_TRUE(got.Aborted);
            EXPECT_EQ(got.Reason, "The page's colour layout is not supported");
            continue;
        }
        ASSERT_FALSE(got.Aborted) << got.Reason;
        ASSERT_EQ(got.Bitmap.Width(), YccW);
        ASSERT_EQ(got.Bitmap.Height(), YccH);
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < YccH; ++y)
            for (int x = 0; x < YccW; ++x) {
                const TRGB p = got.Bitmap.GetPixelRGB(x, y);
                const Rgb e = YccPicture(x, y);
                const int d = std::max({std::abs(p.r - e.R), std::abs(p.g - e.G), std::abs(p.b - e.B)});
                if (d > worst)
                    worst = d, worstX = x, worstY = y;
            }
        EXPECT_LE(worst, 2) << "at " << worstX << "," << worstY;
    }
}

TEST(TIFFReader, LayoutsWithoutAConversionAreRefused) {
    // Pages whose samples or compression the reader has no decoding for fail with the reason; they
    // never load black.
    // A page of one sample is the same in either arrangement: planar grey reads as grey.
    struct Case {
        const char *Name;
        uint32_t Photometric, Bits, Samples, Planar, SampleFormat; // 0: no sample-format tag
        const char *Refusal;                                         // nullptr: the page loads
        uint32_t Compression = 1;
    };
    const char *layout = "The page's colour layout is not supported";
    const char *compression = "The page's compression is not supported";
    const Case cases[] = {
        {"ycbcr of 16 bits", 6, 16, 3, 1, 0, layout},
        {"rgb of 4 bits", 2, 4, 3, 1, 0, layout},
        {"cie lab of 16 bits", 8, 16, 3, 1, 0, layout},
        {"planar cmyk", 5, 8, 4, 2, 0, layout},
        {"rgb of 16-bit floats", 2, 16, 3, 1, 3, layout},
        {"signed grey", 1, 8, 1, 1, 2, layout},
        {"deflate", 1, 8, 1, 1, 0, compression, 8},
        {"deflate, older code", 1, 8, 1, 1, 0, compression, 32946},
        {"planar grey", 1, 8, 1, 2, 0, nullptr},
        {"grey, unsigned said", 1, 8, 1, 1, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        HandMade f;
        std::vector<uint8_t> data(256);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 37 + 11);
        f.Bytes.insert(f.Bytes.end(), data.begin(), data.end()); // every strip is these bytes
        const auto strips = c.Planar == 2 ? c.Samples : 1;
        const auto offsetsAt = uint32_t(f.Bytes.size());
        for (uint32_t i = 0; i < strips; ++i)
            f.U32(8);
        const auto countsAt = uint32_t(f.Bytes.size());
        for (uint32_t i = 0; i < strips; ++i)
            f.U32(256);
        f.Set32(4, uint32_t(f.Bytes.size()));
        std::vector<HandMade::Tag> tags = {{256, 4, 1, 8},
                                           {257, 4, 1, 2},
                                           {258, 3, 1, c.Bits},
                                           {259, 3, 1, c.Compression},
                                           {262, 3, 1, c.Photometric},
                                           {273, 4, strips, strips == 1 ? 8 : offsetsAt},
                                           {277, 3, 1, c.Samples},
                                           {279, 4, strips, strips == 1 ? 256 : countsAt},
                                           {284, 3, 1, c.Planar}};
        if (c.SampleFormat)
            tags.push_back({339, 3, 1, c.SampleFormat});
        f.Directory(tags);
        Loaded got;
        Load(f.Bytes, got);
        if (c.Refusal) {
            EXPECT_TRUE(got.Aborted);
            EXPECT_EQ(got.Reason, c.Refusal);
            continue;
        }
        ASSERT_FALSE(got.Aborted) << got.Reason;
        ASSERT_EQ(got.Bitmap.Width(), 8);
        for (int y = 0; y < 2; ++y) {
            const auto *row = static_cast<const uint8_t *>(got.Bitmap.ScanLine(y));
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(row[x * 3], data[size_t(y * 8 + x)]) << x << "," << y;
        }
    }
}

namespace {

// Planar pages in tiles, made by hand: each plane cut into tiles of its own sample size (a YCbCr page's
// chroma subsampled), all tiles of plane 0 row by row of tiles, then those of plane 1 and so on. The
// page is 37 x 21 in tiles 16 rows long: tiles at the right and the bottom are whole in the file,
// padded with a filler that must not show.
constexpr int TiledW = 37, TiledH = 21, TileLength = 16;

struct PlanarTiles {
    const char *Name;
    int Photometric, Bits, Samples;
    int SubH, SubV; // YCbCr: luma samples per chroma sample across and down
    int TileWidth;
    int Compression; // 1, 5 LZW, 32773 PackBits; others are tagged only, the tiles stored plain
    int Predictor;
    uint16_t Without = 0;          // a tag left out
    bool Damaged = false;          // tiles of 0xFF bytes in place of their data
    const char *Refusal = nullptr; // the reason a refused page gives
};

bool Ycc(const PlanarTiles &C) { return C.Photometric == 6; }
int PlaneSubH(const PlanarTiles &C, int K) { return Ycc(C) && K > 0 ? C.SubH : 1; }
int PlaneSubV(const PlanarTiles &C, int K) { return Ycc(C) && K > 0 ? C.SubV : 1; }

// The YCbCr picture repeated over the page: its 4 x 2 regions keep one chroma for every block.
Rgb YccRepeated(int X, int Y) { return YccPicture(X % 12, Y % 8); }

// Sample of plane K at its own position X, Y: RGB(A) samples differ from tile to tile and plane to
// plane (16-bit ones in both bytes), YCbCr ones code the repeated picture (chroma that of its block).
uint16_t PlaneSample(const PlanarTiles &C, int K, int X, int Y) {
    if (Ycc(C)) {
        static const std::vector<double> bw = {0, 255, 128, 255, 128, 255}, w = {0.299, 0.587, 0.114};
        return YccCode(YccRepeated(X * PlaneSubH(C, K), Y * PlaneSubV(C, K)), K, bw, w);
    }
    const auto high = uint16_t((X * 29 + Y * 53 + K * 85) & 255), low = uint16_t((X * 13 + Y * 7 + K * 5) & 255);
    return C.Bits == 16 ? uint16_t(high << 8 | low) : high;
}

std::vector<uint8_t> PlanarTilePage(const PlanarTiles &C) {
    const int across = (TiledW + C.TileWidth - 1) / C.TileWidth, down = (TiledH + TileLength - 1) / TileLength;
    std::vector<std::vector<uint8_t>> tiles;
    for (int k = 0; k < C.Samples; ++k) {
        const int h = PlaneSubH(C, k), v = PlaneSubV(C, k);
        const int tileW = C.TileWidth / h, tileL = TileLength / v;
        const int planeW = (TiledW + h - 1) / h, planeH = (TiledH + v - 1) / v;
        for (int ty = 0; ty < down; ++ty)
            for (int tx = 0; tx < across; ++tx) {
                std::vector<uint8_t> tile;
                TMemoryStream packed;
                for (int j = 0; j < tileL; ++j) {
                    std::vector<uint16_t> s;
                    for (int i = 0; i < tileW; ++i) {
                        const int x = tx * tileW + i, y = ty * tileL + j;
                        s.push_back(x < planeW && y < planeH ? PlaneSample(C, k, x, y) : 0xA5A5);
                    }
                    if (C.Predictor == 2)
                        for (int i = tileW - 1; i > 0; --i)
                            s[size_t(i)] = uint16_t(s[size_t(i)] - s[size_t(i - 1)]);
                    std::vector<uint8_t> row;
                    for (uint16_t x : s)
                        if (C.Bits == 16)
                            row.insert(row.end(), {uint8_t(x), uint8_t(x >> 8)});
                        else
                            row.push_back(uint8_t(x));
                    if (C.Compression == 32773) { // PackBits codes each row by itself
                        bool abort = false;
                        PackBitsEncode(row.data(), int64_t(row.size()), &packed, abort);
                    } else {
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                }
                if (C.Compression == 5) {
                    TTIFFLZWEncoderState state;
                    TIFFLZWCompress(tile.data(), int64_t(tile.size()), &packed, state);
                    TIFFLZWCompress(nullptr, 0, &packed, state);
                }
                if (C.Compression == 5 || C.Compression == 32773) {
                    const auto *m = static_cast<const uint8_t *>(packed.Memory());
                    tile.assign(m, m + packed.Size());
                }
                if (C.Damaged)
                    std::fill(tile.begin(), tile.end(), 0xFF);
                tiles.push_back(tile);
            }
    }
    HandMade f;
    const auto [offsetsAt, countsAt] = f.Blocks(tiles);
    const uint32_t bitsAt = f.Here();
    for (int k = 0; k < C.Samples; ++k)
        f.U16(uint32_t(C.Bits));
    const auto n = uint32_t(tiles.size()), samples = uint32_t(C.Samples);
    std::vector<HandMade::Tag> tags = {{256, 4, 1, TiledW},
                                       {257, 4, 1, TiledH},
                                       {258, 3, samples, bitsAt},
                                       {259, 3, 1, uint32_t(C.Compression)},
                                       {262, 3, 1, uint32_t(C.Photometric)},
                                       {277, 3, 1, samples},
                                       {284, 3, 1, 2},
                                       {322, 4, 1, uint32_t(C.TileWidth)},
                                       {323, 4, 1, TileLength},
                                       {324, 4, n, offsetsAt},
                                       {325, 4, n, countsAt}};
    if (C.Predictor != 1)
        tags.push_back({317, 3, 1, uint32_t(C.Predictor)});
    if (C.Samples == 4 && C.Photometric == 2)
        tags.push_back({338, 3, 1, 2}); // unassociated alpha
    if (Ycc(C))
        tags.push_back({530, 3, 2, uint32_t(C.SubH | C.SubV << 16)});
    std::erase_if(tags, [&](const HandMade::Tag &t) { return t.Id == C.Without; });
    std::sort(tags.begin(), tags.end(), [](const HandMade::Tag &A, const HandMade::Tag &B) { return A.Id < B.Id; });
    f.Set32(4, f.Here());
    f.Directory(tags);
    return f.Bytes;
}

} // namespace

TEST(TIFFReader, PlanarPagesInTilesDecodeToTheirPlanes) {
    const PlanarTiles cases[] = {
        {"rgb 8, none", 2, 8, 3, 1, 1, 16, 1, 1},
        {"rgb 8, LZW, predictor, wide tiles", 2, 8, 3, 1, 1, 32, 5, 2},
        {"rgb 8, PackBits", 2, 8, 3, 1, 1, 16, 32773, 1},
        {"rgba 16, none", 2, 16, 4, 1, 1, 16, 1, 1},
        {"rgba 16, LZW, predictor, wide tiles", 2, 16, 4, 1, 1, 32, 5, 2},
        {"ycbcr 2 x 2, none", 6, 8, 3, 2, 2, 16, 1, 1},
        {"ycbcr 4 x 2, LZW, predictor, wide tiles", 6, 8, 3, 4, 2, 32, 5, 2},
    };
    for (const PlanarTiles &c : cases) {
        SCOPED_TRACE(c.Name);
        Loaded got;
        Load(PlanarTilePage(c), got);
        EXPECT_FALSE(got.Aborted) << got.Reason;
        if (got.Aborted)
            continue;
        ASSERT_EQ(got.Bitmap.Width(), TiledW);
        ASSERT_EQ(got.Bitmap.Height(), TiledH);
        ASSERT_EQ(got.Bitmap.HasAlphaChannel(), c.Samples == 4);
        // Tiles across each step the page's rows: the count still ends at the whole.
        EXPECT_GE(got.Percent, 99);
        EXPECT_LE(got.Percent, 100);
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < TiledH; ++y)
            for (int x = 0; x < TiledW; ++x) {
                const TRGB p = got.Bitmap.GetPixelRGB(x, y);
                bool same;
                if (Ycc(c)) { // rounding of the codes only
                    const Rgb e = YccRepeated(x, y);
                    same = std::max({std::abs(p.r - e.R), std::abs(p.g - e.G), std::abs(p.b - e.B)}) <= 2;
                } else {
                    auto level = [&](int K) { return PlaneSample(c, K, x, y) >> (c.Bits - 8); };
                    same = p.r == level(0) && p.g == level(1) && p.b == level(2) &&
                           (c.Samples < 4 || got.Bitmap.GetAlpha(x, y) == level(3));
                }
                if (!same && wrong++ == 0)
                    firstX = x, firstY = y;
            }
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    }
}

TEST(TIFFReader, PlanarPagesInTilesRefusedWithTheirReason) {
    const char *layout = "The page's colour layout is not supported";
    const PlanarTiles cases[] = {
        {"cmyk", 5, 8, 4, 1, 1, 16, 1, 1, 0, false, layout},
        {"rgb in JPEG", 2, 8, 3, 1, 1, 16, 7, 1, 0, false, layout},
        {"no tile length", 2, 8, 3, 1, 1, 16, 1, 1, 323, false, "The page's tile size is missing or zero"},
        {"no tile offsets", 2, 8, 3, 1, 1, 16, 1, 1, 324, false, "The page has no image data"},
        {"LZW data broken", 2, 8, 3, 1, 1, 16, 5, 1, 0, true, "The page's data cannot be decoded"},
    };
    for (const PlanarTiles &c : cases) {
        SCOPED_TRACE(c.Name);
        Loaded got;
        Load(PlanarTilePage(c), got);
        EXPECT_TRUE(got.Aborted);
        EXPECT_EQ(got.Reason, c.Refusal);
    }
}

TEST(TIFFReader, ResolutionOrientationAndTexts) {
    ScratchDir dir;
    WriteSources(dir);
    const std::string file = dir / "res.tif";
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.ppm") + " -units PixelsPerCentimeter -density 118.11 -orient RightTop " +
                      "-set comment 'A picture' " + file));
    Loaded got;
    got.Params.TIFFEnableAdjustOrientation = true;
    Load(ReadBytes(file), got);
    EXPECT_EQ(got.Params.DpiX, 299);
    EXPECT_EQ(got.Params.TIFFOrientation, 6);
    EXPECT_EQ(got.Params.TIFFImageDescription, "A picture");
    // Turned upright: the stored rows become columns.
    EXPECT_EQ(got.Bitmap.Width(), H);
    EXPECT_EQ(got.Bitmap.Height(), W);
}

namespace {

// Saves Bitmap with Params through the component and returns the file.
std::string Save(const ScratchDir &Dir, TPxBitmap &Bitmap, const TIOParamsVals &Settings, const std::string &Name) {
    TPxImageIO io;
    io.PxBitmap()->Assign(&Bitmap);
    io.Params().Assign(Settings);
    const std::string file = Dir / Name;
    io.SaveToFileTIFF(file);
    EXPECT_FALSE(io.Aborting);
    return file;
}

std::vector<uint8_t> LoadedRGB(const std::string &File) {
    TPxImageIO io;
    io.LoadFromFileTIFF(File);
    EXPECT_FALSE(io.Aborting);
    return RGBOf(*io.PxBitmap());
}

} // namespace

TEST(TIFFWriter, WrittenFilesAreReadByTheToolsAndByUs) {
    ScratchDir dir;
    WriteSources(dir);
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.ppm") + " -depth 8 -compress None " + (dir / "src.tif")));
    TPxBitmap picture;
    {
        Loaded l;
        Load(ReadBytes(dir / "src.tif"), l);
        picture.Assign(&l.Bitmap);
    }
    const std::vector<uint8_t> original = RGBOf(picture);
    struct Case {
        const char *Name;
        int Bits, Samples, Compression, Photometric;
        int Tolerance;
        const char *TiffinfoSays;
    };
    const Case cases[] = {
        {"rgb none", 8, 3, 0, 2, 0, "Compression Scheme: None"},
        {"rgb lzw predictor", 8, 3, 5, 2, 0, "horizontal differencing"},
        {"rgb packbits", 8, 3, 8, 2, 0, "PackBits"},
        {"rgb jpeg", 8, 3, 7, 2, -1, "Compression Scheme: JPEG"},
        {"cmyk lzw", 8, 4, 5, 5, 3, "Photometric Interpretation: separated"},
        {"cie lab", 8, 3, 0, 7, -1, "CIE L*a*b*"}, // 8-bit a* and b* steps: close, not exact
        {"palette lzw", 8, 1, 5, 3, 255, "palette color"},
        {"bilevel g4", 1, 1, 4, 0, 255, "CCITT Group 4"},
        {"bilevel g3 2-d", 1, 1, 3, 0, 255, "CCITT Group 3"},
        {"bilevel g3", 1, 1, 2, 0, 255, "CCITT Group 3"},
        {"bilevel mh", 1, 1, 1, 0, 255, "CCITT RLE"},
        {"bilevel lzw", 1, 1, 5, 1, 255, "Compression Scheme: LZW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TIOParamsVals settings;
        settings.BitsPerSample = c.Bits;
        settings.SamplesPerPixel = c.Samples;
        settings.TIFFCompression = c.Compression;
        settings.TIFFPhotometric = c.Photometric;
        settings.TIFFJPEGQuality = 95;
        const std::string file = Save(dir, picture, settings, "out.tif");
        int rc = -1;
        const std::vector<uint8_t> info = RunTool("tiffinfo -D " + file, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_NE(std::string(info.begin(), info.end()).find(c.TiffinfoSays), std::string::npos)
            << std::string(info.begin(), info.end());
        const std::vector<uint8_t> theirs = RunTool(IM + " " + file + " -depth 8 rgb:-", &rc);
        ASSERT_EQ(rc, 0);
        const std::vector<uint8_t> ours = LoadedRGB(file);
        // The tool and our reader see the same picture; lossless colour codings give the original back.
        if (c.Photometric == 7) // the tools convert L*a*b* their own way
            EXPECT_LE(MeanDifference(ours, theirs), 2);
        else
            EXPECT_LE(MaxDifference(ours, theirs), c.Compression == 7 ? 3 : c.Samples == 4 ? 1 : 0);
        if (c.Tolerance < 0) // lossy: sharp steps blur or colours round, the picture stays close
            EXPECT_LE(MeanDifference(ours, original), 4);
        else
            EXPECT_LE(MaxDifference(ours, original), c.Tolerance);
    }
}

TEST(TIFFWriter, AlphaIsWrittenAsUnassociatedExtraSample) {
    ScratchDir dir;
    WriteSources(dir);
    ASSERT_TRUE(Shell(IM + " " + (dir / "src.pam") + " -depth 8 " + (dir / "src.tif")));
    Loaded l;
    Load(ReadBytes(dir / "src.tif"), l);
    ASSERT_TRUE(l.Bitmap.HasAlphaChannel());
    for (int compression : {0, 5, 8}) {
        SCOPED_TRACE(compression);
        TIOParamsVals settings;
        settings.TIFFCompression = compression;
        const std::string file = Save(dir, l.Bitmap, settings, "rgba.tif");
        const std::string info = Text(RunTool("tiffinfo " + file));
        EXPECT_NE(info.find("Samples/Pixel: 4"), std::string::npos) << info;
        EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
        // The tools see our alpha; we read back the same colours and alpha.
        EXPECT_EQ(RunTool(IM + " " + file + " -alpha extract -depth 8 gray:-"),
                  RunTool(IM + " " + (dir / "src.pam") + " -alpha extract -depth 8 gray:-"));
        Loaded back;
        Load(ReadBytes(file), back);
        ASSERT_TRUE(back.Bitmap.HasAlphaChannel());
        EXPECT_EQ(RGBOf(back.Bitmap), RGBOf(l.Bitmap));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(back.Bitmap.GetAlpha(x, y), l.Bitmap.GetAlpha(x, y)) << x << "," << y;
    }
}

TEST(TIFFWriter, TwoColoursBecomeAFaxPageOfBlackAndWhite) {
    ScratchDir dir;
    TPxBitmap b;
    b.Allocate(40, 20, px24RGB);
    for (int y = 0; y < 20; ++y) {
        auto *row = static_cast<TRGB *>(b.ScanLine(y));
        for (int x = 0; x < 40; ++x)
            row[x] = (x / 5 + y / 4) % 2 ? TRGB{200, 30, 10} : TRGB{240, 250, 255};
    }
    TIOParamsVals settings;
    settings.BitsPerSample = settings.SamplesPerPixel = 1;
    settings.TIFFCompression = 4;
    const std::string file = Save(dir, b, settings, "fax.tif");
    TPxImageIO io;
    io.LoadFromFileTIFF(file);
    ASSERT_EQ(io.PxBitmap()->PixelFormat(), px1g);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const TRGB c = io.PxBitmap()->GetPixelRGB(x, y);
            ASSERT_EQ(c.r, (x / 5 + y / 4) % 2 ? 0 : 255) << x << "," << y;
        }
    EXPECT_EQ(io.Params().TIFFCompression, 4);
    EXPECT_EQ(io.Params().TIFFPhotometric, 0);
}

TEST(TIFFWriter, LargePicturesSplitIntoStripsAndSettingsAreNormalised) {
    ScratchDir dir;
    TPxBitmap b;
    b.Allocate(1000, 1000, px24RGB);
    b.Fill(0);
    TIOParamsVals settings;
    const std::string file = Save(dir, b, settings, "big.tif");
    const std::vector<uint8_t> info = RunTool("tiffinfo " + file);
    EXPECT_NE(std::string(info.begin(), info.end()).find("Rows/Strip: 200"), std::string::npos);

    // One 8-bit sample asked for with JPEG: a grey or palette page, uncompressed.
    TPxImageIO io;
    io.PxBitmap()->Assign(&b);
    io.Params().SamplesPerPixel = 1;
    io.Params().BitsPerSample = 8;
    io.Params().TIFFCompression = 7;
    TMemoryStream stream;
    io.SaveToStreamTIFF(stream);
    EXPECT_EQ(io.Params().TIFFCompression, 0);
    EXPECT_EQ(io.Params().TIFFPhotometric, 1);

    // LZW without any encoder: uncompressed and no predictor.
    TIOParamsVals noCoder;
    noCoder.TIFFCompression = 5;
    noCoder.TIFFLZWEncoder = nullptr;
    const TTIFFEncodeProc global = TIFFEncodeProc;
    TIFFEncodeProc = nullptr;
    const std::string plain = Save(dir, b, noCoder, "plain.tif");
    TIFFEncodeProc = global;
    const std::vector<uint8_t> plainInfo = RunTool("tiffinfo " + plain);
    const std::string text(plainInfo.begin(), plainInfo.end());
    EXPECT_NE(text.find("Compression Scheme: None"), std::string::npos);
    EXPECT_EQ(text.find("Predictor"), std::string::npos);
}

TEST(TIFFWriter, TextsPagesAndEXIFSurviveTheRoundTrip) {
    ScratchDir dir;
    TPxBitmap b;
    b.Allocate(30, 20, px24RGB);
    b.Fill(0x336699);
    TIOParamsVals settings;
    settings.TIFFDocumentName = "Doc";
    settings.TIFFPageName = "Front";
    settings.TIFFPageNumber = 2;
    settings.TIFFPageCount = 5;
    settings.EXIFPresent = true;
    settings.EXIFMake = "TestCam";
    settings.EXIFModel = "Model X";
    settings.EXIFExposureTime = 0.008;
    settings.EXIFUserComment = "Hello there";
    settings.EXIFUserCommentCode = AnsiString("ASCII\0\0\0", 8);
    settings.SetDPIX(300);
    settings.SetDPIY(300);
    settings.IPTCInfo.AddRecord(2, 120, "A caption", 9);
    std::vector<uint8_t> profile(300);
    for (size_t i = 0; i < profile.size(); ++i)
        profile[i] = uint8_t(i * 7);
    settings.InputICCProfile.LoadFromBuffer(profile.data(), int64_t(profile.size()));
    const std::string file = Save(dir, b, settings, "exif.tif");
    EXPECT_NE(Text(RunTool("exiv2 -q -pi " + file)).find("Iptc.Application2.Caption"), std::string::npos);
    EXPECT_EQ(RunTool("exiv2 -q -pC " + file), profile);

    const std::vector<uint8_t> dump = RunTool("exiv2 -q -Pkv " + file);
    const std::string text(dump.begin(), dump.end());
    EXPECT_NE(text.find("Exif.Image.Make                               TestCam"), std::string::npos) << text;
    EXPECT_NE(text.find("Exif.Photo.ExposureTime"), std::string::npos);
    EXPECT_NE(text.find("Exif.Image.PageNumber                         2 5"), std::string::npos) << text;

    TPxImageIO io;
    io.LoadFromFileTIFF(file);
    const TIOParamsVals &p = io.Params();
    EXPECT_EQ(p.TIFFDocumentName, "Doc");
    EXPECT_EQ(p.TIFFPageName, "Front");
    EXPECT_EQ(p.TIFFPageNumber, 2);
    EXPECT_EQ(p.TIFFPageCount, 5);
    EXPECT_TRUE(p.EXIFPresent);
    EXPECT_EQ(p.EXIFModel, "Model X");
    EXPECT_NEAR(p.EXIFExposureTime, 0.008, 1e-9);
    EXPECT_EQ(p.EXIFUserComment, "Hello there");
    EXPECT_EQ(p.DpiX, 300);
    bool caption = false;
    for (int i = 0; i < p.IPTCInfo.Count(); ++i)
        caption |=
            p.IPTCInfo.DatasetNumberAt(i) == 120 && std::string(reinterpret_cast<const char *>(p.IPTCInfo.DataAt(i)),
                                                                size_t(p.IPTCInfo.DataLengthAt(i))) == "A caption";
    EXPECT_TRUE(caption);
    ASSERT_EQ(p.InputICCProfile.Length(), 300);
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), p.InputICCProfile.Profile()));
}

TEST(TIFFWriter, TagsOnlyWritesNoPicture) {
    TIOParamsVals settings;
    settings.EXIFPresent = true;
    settings.EXIFMake = "Maker";
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    TMemoryStream stream;
    EXPECT_EQ(WriteTIFFStream(stream, nullptr, progress, settings), 1);
    EXPECT_FALSE(aborting);
    stream.SetPosition(0);
    TIOParamsVals back;
    ASSERT_TRUE(LoadEXIFFromTIFFStream(stream, back));
    EXPECT_EQ(back.EXIFMake, "Maker");
}

TEST(TIFFWriter, RationalsKeepTheirPrecision) {
    const struct {
        double Value;
        int32_t Numerator, Denominator;
    } cases[] = {
        {300, 300000000, 1000000}, {0.008, 8000, 1000000}, {5000, 500000000, 100000}, {3e9, 0, 0}, {-3e9, 0, 0},
        {-0.5, -500000, 1000000}};
    for (const auto &c : cases) {
        int32_t n, d;
        DoubleToTIFFRational(c.Value, n, d);
        EXPECT_EQ(n, c.Numerator) << c.Value;
        EXPECT_EQ(d, c.Denominator) << c.Value;
    }
}

// The ITU fax test page as files: written by us in Group 3 and Group 4, decoded by the tools; made by
// the tools in both codings, decoded by us.
TEST(TIFFWriter, FaxTestPageRoundTrips) {
    const std::string page = "/usr/share/jbigkit-testdata/test-t82.pbm";
    if (!std::filesystem::exists(page))
        GTEST_SKIP() << page << " is missing";
    ScratchDir dir;
    const std::string plain = dir / "page.tif";
    ASSERT_TRUE(Shell(IM + " " + page + " -compress None " + plain));
    Loaded original;
    Load(ReadBytes(plain), original);
    ASSERT_EQ(original.Bitmap.PixelFormat(), px1g);
    const std::vector<uint8_t> pixels = RGBOf(original.Bitmap);
    for (int compression : {3, 4}) {
        SCOPED_TRACE(compression);
        TIOParamsVals settings;
        settings.BitsPerSample = settings.SamplesPerPixel = 1;
        settings.TIFFCompression = compression;
        const std::string ours = Save(dir, original.Bitmap, settings, "ours.tif");
        const std::string decoded = dir / "decoded.tif";
        ASSERT_TRUE(Shell("tiffcp -c none " + ours + " " + decoded));
        EXPECT_EQ(LoadedRGB(decoded), pixels);

        const std::string theirs = dir / "theirs.tif";
        ASSERT_TRUE(
            Shell(std::string("tiffcp -c ") + (compression == 3 ? "g3:2d" : "g4") + " " + plain + " " + theirs));
        EXPECT_EQ(LoadedRGB(theirs), pixels);
    }
}
