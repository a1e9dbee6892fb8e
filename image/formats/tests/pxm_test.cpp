#include "codec_oracle.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

// Loads Bytes through the component's road for Code.
void LoadBytes(TPxImageIO &IO, const std::string &Bytes, int Code) {
    TPxMemStream s(Bytes.data(), int64_t(Bytes.size()));
    IO.LoadFromStreamOfType(s, Code);
}

struct ToolCase {
    const char *Name, *Args;
    TPxPixelFormat Format;
    int Tolerance;
};

class PXMFromTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(PXMFromTool, DecodesAsTheToolReadsIt) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const std::string file = dir / "t.pnm";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm " + GetParam().Args + file), 0);
    TPxImageIO io;
    io.LoadFromFileOfType(file, ioPXM);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), GetParam().Format);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file), GetParam().Tolerance));
}

// Two-byte samples: the tool rounds v / 257, the codec truncates.
INSTANTIATE_TEST_SUITE_P(Kinds, PXMFromTool,
                         ::testing::Values(ToolCase{"p6", "PPM:", px24RGB, 0},
                                           ToolCase{"p5", "-colorspace gray PGM:", px24RGB, 0},
                                           ToolCase{"p4", "-monochrome PBM:", px1g, 0},
                                           ToolCase{"p3", "-compress none PPM:", px24RGB, 0},
                                           ToolCase{"p2", "-colorspace gray -compress none PGM:", px24RGB, 0},
                                           ToolCase{"p1", "-monochrome -compress none PBM:", px1g, 0},
                                           ToolCase{"p6wide", "-depth 16 PPM:", px24RGB, 1}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(PXMCodec, TextHeadersCommentsAndMaxvalScaling) {
    TPxImageIO io;
    LoadBytes(io, "P3\n# made by hand \n2 1\n255\n255 0 0 0 0 255\n", ioPXM);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(0, 0)), 0xFF0000u);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(1, 0)), 0x0000FFu);
    ASSERT_EQ(io.Params().PXMComments.size(), 1u);
    EXPECT_EQ(io.Params().PXMComments[0], "made by hand");

    LoadBytes(io, "P2 2 1 15 15 7", ioPXM);
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(0, 0).g, 255);
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(1, 0).g, 119);

    LoadBytes(io, std::string("P5 2 1 100\n") + char(100) + char(50), ioPXM);
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(0, 0).r, 255);
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(1, 0).r, 127);

    // The same bits as text and as binary.
    TPxImageIO text, binary;
    LoadBytes(text, "P1 9 1 1 0 1 0 0 0 0 0 1", ioPXM);
    LoadBytes(binary, std::string("P4 9 1\n") + char(0xA0) + char(0x80), ioPXM);
    ASSERT_FALSE(text.Aborting || binary.Aborting);
    EXPECT_EQ(OurRGB(*text.PxBitmap()), OurRGB(*binary.PxBitmap()));
    EXPECT_EQ(text.PxBitmap()->GetPixelRGB(8, 0).r, 0);
    EXPECT_EQ(text.PxBitmap()->GetPixelRGB(7, 0).r, 255);
}

TEST(PXMCodec, WritesWhatTheToolsReadBack) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    TPxImageIO io;
    io.LoadFromFileOfType(dir / "src.ppm", ioPXM);
    io.Params().PXMComments = {"first", "second"};
    const struct {
        int Bits, Samples;
        const char *Magic;
    } kinds[] = {{8, 3, "P6"}, {8, 1, "P5"}, {1, 1, "P4"}};
    for (const auto &k : kinds) {
        TPxImageIO copy;
        copy.PxBitmap()->Assign(io.PxBitmap());
        copy.Params().Assign(io.Params());
        copy.Params().BitsPerSample = k.Bits;
        copy.Params().SamplesPerPixel = k.Samples;
        const std::string out = dir / "out.pnm";
        copy.SaveToFilePXM(out);
        ASSERT_FALSE(copy.Aborting) << k.Magic;
        const std::vector<uint8_t> bytes = ReadBytes(out);
        const std::string head(bytes.begin(), bytes.begin() + 30);
        EXPECT_EQ(head.substr(0, 27), std::string(k.Magic) + " \n# first\n\n# second\n23 13");
        // netpbm's reading of our file agrees with our reading of it.
        TPxImageIO back;
        back.LoadFromFileOfType(out, ioPXM);
        ASSERT_FALSE(back.Aborting);
        EXPECT_TRUE(SamePixels(*back.PxBitmap(), ParsePnm(RunTool("pnmtopnm < '" + out + "'"))));
        EXPECT_EQ(back.Params().PXMComments, (std::vector<AnsiString>{"first", "second"}));
    }
}

TEST(WBMPCodec, MultiByteSizesRoundTripThroughTheTool) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm", 300, 20);
    const std::string file = dir / "t.wbmp";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm -monochrome WBMP:" + file), 0);
    TPxImageIO io;
    io.LoadFromFileOfType(file, ioWBMP);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->Width(), 300);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file)));

    TMemoryStream out;
    io.SaveToStreamOfType(out, ioWBMP);
    ASSERT_FALSE(io.Aborting);
    // 300 = 0x82 0x2C; rows of 38 bytes.
    const auto *b = static_cast<const uint8_t *>(out.Memory());
    EXPECT_EQ(out.Size(), 5 + 20 * 38);
    EXPECT_EQ(b[2], 0x82);
    EXPECT_EQ(b[3], 0x2C);
    const std::string back = dir / "back.wbmp";
    WriteBytes(back, {b, b + out.Size()});
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(back)));
}

TEST(PXMCodec, MalformedFilesFailCleanly) {
    const struct {
        int Code;
        std::string Bytes;
    } cases[] = {
        {ioPXM, "P6 2 2 0\n012345678901"},                      // maxval 0
        {ioPXM, "P6 2 2 70000\n012345678901"},                  // maxval too large
        {ioPXM, "P6 0 2 255\n"},                                // width 0
        {ioPXM, "P6 2"},                                        // header cut
        {ioPXM, "P7 2 2 255\n012345678901"},                    // unknown kind
        {ioPXM, "P5 99999 99999 255\nxx"},                      // huge size, two bytes
        {ioPXM, "P6 4 4 255\n0123"},                            // pixels cut
        {ioPXM, "P6 -3 4 255\n0123"},                           // not a number
        {ioWBMP, std::string("\1\0\2\2\0\0", 6)},               // type 1
        {ioWBMP, std::string("\0\0\xFF\xFF\xFF\xFF\x7F\1", 8)}, // integer too long
        {ioWBMP, std::string("\0\0\x83\x80\x83\x80\0", 7)},     // huge, no pixels
        {ioWBMP, std::string("\0\0\x10\x10\0", 5)},             // pixels cut
    };
    for (const auto &c : cases) {
        TPxImageIO io;
        LoadBytes(io, c.Bytes, c.Code);
        EXPECT_TRUE(io.Aborting) << c.Bytes;
    }
}

} // namespace
