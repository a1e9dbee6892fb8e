#include "codec_oracle.h"
#include "image/formats/bmp_codec.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace codec_test;

namespace {

struct ToolCase {
    const char *Name;
    const char *Args; // ImageMagick options between the source and the output
    TPxPixelFormat Format;
    int Tolerance;
};

class BMPFromTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(BMPFromTool, DecodesAsTheToolReadsIt) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const std::string file = dir / "t.bmp";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm" + " " + GetParam().Args + file), 0);
    TPxImageIO io;
    io.LoadFromFile(file);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), GetParam().Format);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file), GetParam().Tolerance));
    EXPECT_EQ(io.Params().FileType, ioBMP);
}

// 5-bit channels: the tool scales 31 to 255, the file format keeps the bits at the top (248).
INSTANTIATE_TEST_SUITE_P(
    Depths, BMPFromTool,
    ::testing::Values(ToolCase{"rgb24", "BMP3:", px24RGB, 0}, ToolCase{"os2", "BMP2:", px24RGB, 0},
                      ToolCase{"pal8", "-colors 200 -type Palette -compress None BMP3:", px24RGB, 0},
                      ToolCase{"rle8", "-colors 200 -type Palette -compress RLE BMP3:", px24RGB, 0},
                      ToolCase{"pal4", "-colors 16 -type Palette -compress None BMP3:", px24RGB, 0},
                      ToolCase{"mono", "-monochrome BMP3:", px1g, 0},
                      ToolCase{"rgb565", "-define bmp:subtype=RGB565 BMP:", px24RGB, 7}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(BMPCodec, AlphaOfTheFileBecomesTheAlphaChannel) {
    if (ToolMissing())
        GTEST_SKIP() << IM << " is not installed";
    // The source's alpha fits each field exactly: a 4-bit field holds multiples of 17, a 1-bit one 0 or 255.
    // A field is stretched so that its full value is opaque (the tool reads a set 1-bit field as 128, so
    // the source is the reference). Colours of 4 and 5 bits keep their bits at the top.
    struct Case {
        const char *Name, *Alpha, *Args;
        int Samples, Tolerance;
    } cases[] = {
        {"32 bits", "i/w", "BMP:", 4, 0},
        {"argb4444", "floor(i/w*16)/15", "-define bmp:subtype=ARGB4444 BMP:", 3, 15},
        {"argb1555", "i>w/2", "-define bmp:subtype=ARGB1555 BMP:", 3, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        WriteSourcePPM(dir / "src.ppm");
        const std::string source = dir / "a.png", file = dir / "a.bmp";
        ASSERT_EQ(Shell(IM + " " + dir / "src.ppm" + " -alpha set -channel A -fx '" + c.Alpha + "' " + source), 0);
        ASSERT_EQ(Shell(IM + " " + source + " " + c.Args + file), 0);
        TPxImageIO io;
        io.LoadFromFile(file);
        ASSERT_FALSE(io.Aborting);
        EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file), c.Tolerance));
        EXPECT_TRUE(SameAlpha(*io.PxBitmap(), ToolPixels(source, true)));
        EXPECT_EQ(io.Params().SamplesPerPixel, c.Samples);

        // Written back as 32 bits, the tool reads the same alpha.
        const std::string back = dir / "back.bmp";
        io.SaveToFile(back);
        ASSERT_FALSE(io.Aborting);
        EXPECT_TRUE(SameAlpha(*io.PxBitmap(), ToolPixels(back, true)));
    }
}

TEST(BMPCodec, BitFieldsInAnyOrderAreHonoured) {
    if (ToolMissing())
        GTEST_SKIP() << IM << " is not installed";
    // The tool's 32-bit file (blue, green, red, alpha) rewritten with its bytes as alpha, blue, green,
    // red and masks that say so: the same picture.
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const std::string file = dir / "a.bmp";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm" + " -alpha set -channel A -fx i/w BMP:" + file), 0);
    std::vector<uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(bytes[28], 32);
    ASSERT_EQ(bytes[30], 3); // bit fields
    // Red, green, blue and alpha masks.
    const uint32_t masks[4] = {0xFF000000, 0xFF0000, 0xFF00, 0xFF};
    std::memcpy(&bytes[54], masks, sizeof masks);
    const uint32_t offset = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | uint32_t(bytes[13]) << 24;
    for (size_t at = offset; at + 4 <= bytes.size(); at += 4)
        std::rotate(&bytes[at], &bytes[at + 3], &bytes[at + 4]);
    const std::string moved = dir / "moved.bmp";
    WriteBytes(moved, bytes);
    TPxImageIO a, b;
    a.LoadFromFile(file);
    b.LoadFromFile(moved);
    ASSERT_FALSE(b.Aborting);
    EXPECT_EQ(OurRGB(*b.PxBitmap()), OurRGB(*a.PxBitmap()));
    EXPECT_TRUE(SameAlpha(*b.PxBitmap(), ToolPixels(file, true)));
}

TEST(BMPCodec, TopDownRowsLoadLikeBottomUpRows) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm" + " BMP3:" + dir / "up.bmp"), 0);
    std::vector<uint8_t> up = ReadBytes(dir / "up.bmp"), down = up;
    const int w = 23, h = 13, rowLen = (w * 3 + 3) / 4 * 4, offset = 54;
    const int32_t negative = -h;
    std::memcpy(&down[22], &negative, 4);
    for (int n = 0; n < h; ++n)
        std::memcpy(&down[offset + n * rowLen], &up[offset + (h - 1 - n) * rowLen], rowLen);
    WriteBytes(dir / "down.bmp", down);
    TPxImageIO a, b;
    a.LoadFromFile(dir / "up.bmp");
    b.LoadFromFile(dir / "down.bmp");
    ASSERT_FALSE(b.Aborting);
    EXPECT_EQ(OurRGB(*a.PxBitmap()), OurRGB(*b.PxBitmap()));
}

struct WriteCase {
    const char *Name;
    const char *ToolArgs; // how the tool prepares the picture we load and write again
    int Bits, Samples, Version;
    bool Compressed;
    int ExpectBitCount, ExpectCompression;
};

class BMPWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(BMPWrite, ToolReadsBackTheSamePixels) {
    const WriteCase &c = GetParam();
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm" + " " + c.ToolArgs + " " + dir / "in.png"), 0);
    TPxImageIO io;
    io.LoadFromFile(dir / "in.png");
    ASSERT_FALSE(io.Aborting);
    io.Params().BitsPerSample = c.Bits;
    io.Params().SamplesPerPixel = c.Samples;
    io.Params().BMPVersion = c.Version;
    io.Params().BMPCompressed = c.Compressed;
    const std::string out = dir / "out.bmp";
    io.SaveToFile(out);
    ASSERT_FALSE(io.Aborting);
    const std::vector<uint8_t> bytes = ReadBytes(out);
    const int header = bytes[14] | bytes[15] << 8;
    EXPECT_EQ(bytes[header == 12 ? 24 : 28], c.ExpectBitCount);
    if (header != 12) {
        EXPECT_EQ(bytes[30], c.ExpectCompression);
    }
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(out)));
    // And our own reader agrees.
    TPxImageIO back;
    back.LoadFromFile(out);
    EXPECT_EQ(OurRGB(*back.PxBitmap()), OurRGB(*io.PxBitmap()));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BMPWrite,
    ::testing::Values(WriteCase{"rgb24", "", 8, 3, 1, false, 24, 0}, WriteCase{"rgb24os2", "", 8, 3, 2, true, 24, 0},
                      WriteCase{"pal8", "-colors 100", 8, 1, 1, false, 8, 0},
                      WriteCase{"rle8", "-colors 100", 8, 1, 1, true, 8, 1},
                      WriteCase{"pal4", "-colors 16", 4, 1, 1, false, 4, 0},
                      WriteCase{"rle4", "-colors 9", 4, 1, 1, true, 4, 2},
                      WriteCase{"mono", "-monochrome", 1, 1, 1, false, 1, 0},
                      WriteCase{"twocolours", "-colors 2 -fill red -opaque white", 1, 1, 1, false, 1, 0}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(BMPCodec, RunLengthRowsCodeTheEdgeCases) {
    struct Row {
        std::vector<uint8_t> In;
        bool Four;
        std::vector<uint8_t> Out;
    };
    const Row rows[] = {
        {{7}, false, {1, 7, 0, 0}},
        {{7, 7}, false, {2, 7, 0, 0}},
        {{1, 2, 3}, false, {0, 3, 1, 2, 3, 0, 0, 0}},
        {{1, 2}, false, {1, 1, 1, 2, 0, 0}},
        {{5, 5, 5, 1}, false, {3, 5, 1, 1, 0, 0}},
        {{3}, true, {1, 0x30, 0, 0}},
        {{3, 4}, true, {2, 0x34, 0, 0}},
        {{1, 2, 3}, true, {0, 3, 0x12, 0x30, 0, 0}},
        {{9, 9, 9}, true, {3, 0x99, 0, 0}},
    };
    for (const Row &r : rows) {
        std::vector<uint8_t> out(r.In.size() * 2 + 8);
        const int n = r.Four ? EncodeBMPRLE4Row(r.In.data(), int(r.In.size()), out.data())
                             : EncodeBMPRLE8Row(r.In.data(), int(r.In.size()), out.data());
        out.resize(size_t(n));
        EXPECT_EQ(out, r.Out) << "row of " << r.In.size() << (r.Four ? " (RLE4)" : " (RLE8)");
    }
    // A long run is cut at 255.
    std::vector<uint8_t> run(300, 4), out(700);
    out.resize(size_t(EncodeBMPRLE8Row(run.data(), 300, out.data())));
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 4, 45, 4, 0, 0}));
}

// A minimal 40-byte-header file: W x H at Bits, Compression, with the given palette and pixel bytes.
std::vector<uint8_t> MakeBMP(int32_t W, int32_t H, int Bits, int Compression, std::vector<uint8_t> Palette,
                             std::vector<uint8_t> Pixels) {
    std::vector<uint8_t> b(54, 0);
    auto le32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    le32(10, uint32_t(54 + Palette.size()));
    le32(14, 40);
    le32(18, uint32_t(W));
    le32(22, uint32_t(H));
    b[26] = 1;
    b[28] = uint8_t(Bits);
    le32(30, uint32_t(Compression));
    le32(46, uint32_t(Palette.size() / 4));
    b.insert(b.end(), Palette.begin(), Palette.end());
    b.insert(b.end(), Pixels.begin(), Pixels.end());
    le32(2, uint32_t(b.size()));
    return b;
}

TEST(BMPCodec, MalformedFilesFailCleanly) {
    const std::vector<uint8_t> grey2 = {0, 0, 0, 0, 255, 255, 255, 0};
    struct Bad {
        const char *What;
        std::vector<uint8_t> Bytes;
    };
    std::vector<uint8_t> truncated = MakeBMP(8, 8, 24, 0, {}, std::vector<uint8_t>(100, 9));
    std::vector<uint8_t> header = MakeBMP(2, 2, 24, 0, {}, std::vector<uint8_t>(16, 1));
    header.resize(30);
    std::vector<uint8_t> notBM = MakeBMP(2, 2, 24, 0, {}, std::vector<uint8_t>(16, 1));
    notBM[0] = 'X';
    const Bad cases[] = {
        {"not BM", notBM},
        {"header cut", header},
        {"pixels cut", truncated},
        {"huge size", MakeBMP(100000, 100000, 24, 0, {}, std::vector<uint8_t>(64, 0))},
        {"huge RLE", MakeBMP(60000, 60000, 8, 1, grey2, {0, 1})},
        {"negative width", MakeBMP(-5, 2, 24, 0, {}, std::vector<uint8_t>(64, 0))},
        {"minimum height", MakeBMP(2, INT32_MIN, 24, 0, {}, std::vector<uint8_t>(64, 0))},
        {"bit count 7", MakeBMP(2, 2, 7, 0, {}, std::vector<uint8_t>(64, 0))},
        {"width 0", MakeBMP(0, 2, 24, 0, {}, std::vector<uint8_t>(64, 0))},
        {"RLE8 at 4 bits", MakeBMP(2, 2, 4, 1, grey2, {2, 1, 0, 1})},
        {"empty", {}},
    };
    for (const Bad &c : cases) {
        TPxImageIO io;
        TPxMemStream s(c.Bytes.data(), int64_t(c.Bytes.size()));
        io.LoadFromStreamOfType(s, ioBMP);
        EXPECT_TRUE(io.Aborting) << c.What;
    }
}

TEST(BMPCodec, OutOfRangeRunsAndIndicesStayInsideThePicture) {
    // RLE8 runs far past the row, a delta past the last row, and indices beyond a 2-entry palette.
    const std::vector<uint8_t> pal = {0, 0, 255, 0, 0, 255, 0, 0};
    const std::vector<uint8_t> rle = {255, 1, 0, 0, 0, 5, 1, 0, 9, 200, 7, 0, 0, 2, 0, 100, 0, 1};
    const std::vector<uint8_t> file = MakeBMP(3, 2, 8, 1, pal, rle);
    TPxImageIO io;
    TPxMemStream s(file.data(), int64_t(file.size()));
    io.LoadFromStreamOfType(s, ioBMP);
    ASSERT_FALSE(io.Aborting);
    TPxBitmap &b = *io.PxBitmap();
    ASSERT_EQ(b.Width(), 3);
    // Bottom row: the run of index 1 (green) clipped to the row.
    EXPECT_EQ(PackRGB(b.GetPixelRGB(2, 1)), 0x00FF00u);
    // Top row: literal 1, 0, 9 — index 9 lies outside the palette and reads as black.
    EXPECT_EQ(PackRGB(b.GetPixelRGB(0, 0)), 0x00FF00u);
    EXPECT_EQ(PackRGB(b.GetPixelRGB(1, 0)), 0xFF0000u);
    EXPECT_EQ(PackRGB(b.GetPixelRGB(2, 0)), 0u);
}

TEST(BMPCodec, TwoColourPaletteOtherThanBlackAndWhiteKeepsItsColours) {
    // Palette blue, red: a one-bit picture of those colours, not black and white.
    const std::vector<uint8_t> pal = {255, 0, 0, 0, 0, 0, 255, 0};
    const std::vector<uint8_t> file = MakeBMP(2, 1, 1, 0, pal, {0x40, 0, 0, 0});
    TPxImageIO io;
    TPxMemStream s(file.data(), int64_t(file.size()));
    io.LoadFromStreamOfType(s, ioBMP);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(0, 0)), 0x0000FFu);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(1, 0)), 0xFF0000u);
}

} // namespace

namespace {

// Faults mended earlier, one row each: the file and whether its load must fail.
TEST(BMPCodec, FormerFaults) {
    struct Row {
        const char *Fault;
        std::vector<uint8_t> Bytes;
        bool Fails;
    };
    const std::vector<uint8_t> pixels(64, 0x5A);
    const Row rows[] = {
        // A 24- or 32-bit file wrapping a JPEG or PNG stream was decoded as plain rows of garbage.
        {"embedded JPEG stream at 24 bits", MakeBMP(4, 4, 24, 4, {}, pixels), true},
        {"embedded PNG stream at 32 bits", MakeBMP(4, 4, 32, 5, {}, pixels), true},
        {"plain 24-bit rows still load", MakeBMP(4, 4, 24, 0, {}, pixels), false},
    };
    for (const Row &r : rows) {
        TPxImageIO io;
        TPxMemStream s(r.Bytes.data(), int64_t(r.Bytes.size()));
        io.LoadFromStreamOfType(s, ioBMP);
        EXPECT_EQ(io.Aborting, r.Fails) << r.Fault;
    }
}

} // namespace
