#include "codec_oracle.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "platform/core/datetime.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

struct ToolCase {
    const char *Name, *Args;
    bool Compressed;
};

class TGAFromTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(TGAFromTool, DecodesAsTheToolReadsIt) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const std::string file = dir / "t.tga";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm " + GetParam().Args + " TGA:" + file), 0);
    TPxImageIO io;
    io.LoadFromFile(file);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().TGACompressed, GetParam().Compressed);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TGAFromTool,
                         ::testing::Values(ToolCase{"rgb", "-compress none", false},
                                           ToolCase{"rgbrle", "-compress RLE", true},
                                           ToolCase{"mapped", "-colors 50 -type Palette -compress none", false},
                                           ToolCase{"mappedrle", "-colors 50 -type Palette -compress RLE", true},
                                           ToolCase{"grey", "-type Grayscale -compress none", false},
                                           ToolCase{"greyrle", "-type Grayscale -compress RLE", true},
                                           ToolCase{"topdown", "-orient TopLeft -compress none", false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(TGACodec, AlphaOfRunLengthFilesLandsOnItsOwnPixel) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const std::string file = dir / "a.tga";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm -alpha set -channel A -fx 'i>10?1:j/h' -compress RLE TGA:" + file), 0);
    TPxImageIO io;
    io.LoadFromFile(file);
    ASSERT_FALSE(io.Aborting);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file)));
    EXPECT_TRUE(SameAlpha(*io.PxBitmap(), ToolPixels(file, true)));

    // Written as 32 bits, uncompressed, the tool reads the same alpha back.
    const std::string back = dir / "back.tga";
    io.SaveToFile(back);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(ReadBytes(back)[16], 32);
    EXPECT_TRUE(SameAlpha(*io.PxBitmap(), ToolPixels(back, true)));
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(back)));
}

struct WriteCase {
    const char *Name, *Prepare;
    int Bits, Samples;
    bool Compressed, Grey;
    int Type, Depth;
};

class TGAWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TGAWrite, ToolReadsBackTheSamePixels) {
    const WriteCase &c = GetParam();
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm " + c.Prepare + " " + dir / "in.png"), 0);
    TPxImageIO io;
    io.LoadFromFile(dir / "in.png");
    io.Params().BitsPerSample = c.Bits;
    io.Params().SamplesPerPixel = c.Samples;
    io.Params().TGACompressed = c.Compressed;
    io.Params().TGAGrayScale = c.Grey;
    io.Params().TGAImageID = "id";
    const std::string out = dir / "out.tga";
    io.SaveToFile(out);
    ASSERT_FALSE(io.Aborting);
    const std::vector<uint8_t> b = ReadBytes(out);
    EXPECT_EQ(b[0], 3); // "id" and its zero byte
    EXPECT_EQ(b[2], c.Type);
    EXPECT_EQ(b[16], c.Depth);
    EXPECT_EQ(std::string(b.end() - 18, b.end() - 1), "TRUEVISION-XFILE.");
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(out)));
    TPxImageIO back;
    back.LoadFromFile(out);
    ASSERT_FALSE(back.Aborting);
    EXPECT_EQ(OurRGB(*back.PxBitmap()), OurRGB(*io.PxBitmap()));
    EXPECT_EQ(back.Params().TGAImageID, "id");
    EXPECT_EQ(back.Params().GetFormatDescription(),
              std::string("Targa Bitmap (TGA) ") + (c.Compressed ? "Compressed" : "Uncompressed"));
}

INSTANTIATE_TEST_SUITE_P(Depths, TGAWrite,
                         ::testing::Values(WriteCase{"rgb", "", 8, 3, false, false, 2, 24},
                                           WriteCase{"rgbrle", "", 8, 3, true, false, 10, 24},
                                           WriteCase{"mapped", "-colors 60", 8, 1, false, false, 1, 8},
                                           WriteCase{"mappedrle", "-colors 60", 8, 1, true, false, 9, 8},
                                           WriteCase{"grey", "-colorspace gray", 8, 1, true, true, 11, 8}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(TGACodec, LowDepthsReadBackExactly) {
    // Four colours: exact at 4 bits; black and white: exact at 1 bit, which goes out as 8-bit grey
    // (type 3, depth 8), since other readers refuse a 1-bit grey file.
    const struct {
        int Bits, Type, Depth;
        uint32_t Colours[2];
    } cases[] = {{4, 1, 4, {0x102030, 0xC0B0A0}}, {1, 3, 8, {0x000000, 0xFFFFFF}}};
    for (const auto &c : cases) {
        TPxImageIO io;
        io.PxBitmap()->Allocate(7, 3, px24RGB);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                const TRGB colour = UnpackRGB(c.Colours[(x + y) % 2]);
                std::memcpy(static_cast<uint8_t *>(io.PxBitmap()->ScanLine(y)) + 3 * x, &colour, 3);
            }
        io.Params().BitsPerSample = c.Bits;
        io.Params().SamplesPerPixel = 1;
        TMemoryStream s;
        io.SaveToStreamOfType(s, ioTGA);
        ASSERT_FALSE(io.Aborting);
        const auto *b = static_cast<const uint8_t *>(s.Memory());
        EXPECT_EQ(b[2], c.Type);
        EXPECT_EQ(b[16], c.Depth);
        TPxImageIO back;
        s.SetPosition(0);
        back.LoadFromStreamOfType(s, ioTGA);
        ASSERT_FALSE(back.Aborting) << c.Bits;
        EXPECT_EQ(OurRGB(*back.PxBitmap()), OurRGB(*io.PxBitmap())) << c.Bits;
        if (c.Bits == 1) {
            ScratchDir dir;
            const std::string out = dir / "bilevel.tga";
            WriteBytes(out, std::vector<uint8_t>(b, b + s.Size()));
            EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(out))) << "another reader takes the bilevel file";
        }
    }
}

TEST(TGACodec, ExtensionAreaRoundTripsAndDefaultsWithoutFooter) {
    TPxImageIO io;
    io.PxBitmap()->Allocate(3, 2, px24RGB);
    io.PxBitmap()->Fill(0x123456);
    io.Params().TGAAuthor = "An author whose name is far longer than forty characters";
    io.Params().TGAJobName = "job";
    io.Params().TGADate = EncodeDate(2021, 7, 9) + EncodeTime(13, 14, 15, 0);
    io.Params().TGABackground = MakeRGB(10, 20, 30);
    io.Params().TGAAspectRatio = 1.0;
    io.Params().TGAGamma = 2.2;
    TMemoryStream s;
    io.SaveToStreamOfType(s, ioTGA);
    ASSERT_FALSE(io.Aborting);
    const auto *b = static_cast<const uint8_t *>(s.Memory());
    const size_t ext = b[s.Size() - 26] | b[s.Size() - 25] << 8;
    EXPECT_EQ(b[ext + 474] | b[ext + 475] << 8, 10000); // aspect 10000 / 10000
    EXPECT_EQ(b[ext + 478] | b[ext + 479] << 8, 22000); // gamma 22000 / 10000
    EXPECT_EQ(b[ext + 480] | b[ext + 481] << 8, 10000);

    TPxImageIO back;
    s.SetPosition(0);
    back.LoadFromStreamOfType(s, ioTGA);
    ASSERT_FALSE(back.Aborting);
    EXPECT_EQ(back.Params().TGAAuthor, "An author whose name is far longer than ");
    EXPECT_EQ(back.Params().TGAJobName, "job");
    EXPECT_DOUBLE_EQ(back.Params().TGADate, io.Params().TGADate);
    EXPECT_EQ(back.Params().TGABackground, MakeRGB(10, 20, 30));
    EXPECT_DOUBLE_EQ(back.Params().TGAGamma, 2.2);

    // An impossible month keeps today's date; no footer gives the defaults.
    std::vector<uint8_t> bytes(b, b + s.Size());
    bytes[ext + 367] = 13;
    TPxMemStream bad(bytes.data(), int64_t(bytes.size()));
    back.LoadFromStreamOfType(bad, ioTGA);
    EXPECT_DOUBLE_EQ(back.Params().TGADate, Date());
    bytes.resize(ext);
    TPxMemStream bare(bytes.data(), int64_t(bytes.size()));
    back.LoadFromStreamOfType(bare, ioTGA);
    ASSERT_FALSE(back.Aborting);
    EXPECT_EQ(back.Params().TGAAuthor, "");
    EXPECT_DOUBLE_EQ(back.Params().TGAGamma, 2.2);
    EXPECT_DOUBLE_EQ(back.Params().TGAAspectRatio, 1.0);
}

// An 18-byte header and what follows it.
std::vector<uint8_t> MakeTGA(int MapType, int Type, int MapFirst, int MapLength, int MapEntry, int W, int H, int Depth,
                             int Descriptor, std::vector<uint8_t> Rest) {
    std::vector<uint8_t> b = {0,
                              uint8_t(MapType),
                              uint8_t(Type),
                              uint8_t(MapFirst),
                              uint8_t(MapFirst >> 8),
                              uint8_t(MapLength),
                              uint8_t(MapLength >> 8),
                              uint8_t(MapEntry),
                              0,
                              0,
                              0,
                              0,
                              uint8_t(W),
                              uint8_t(W >> 8),
                              uint8_t(H),
                              uint8_t(H >> 8),
                              uint8_t(Depth),
                              uint8_t(Descriptor)};
    b.reserve(b.size() + Rest.size());
    b.insert(b.end(), Rest.begin(), Rest.end());
    return b;
}

TEST(TGACodec, OrientationBitsAndPacketsAcrossRows) {
    // 2 x 2 bottom-up; a run packet of 3 crosses from the first stored row into the second.
    const std::vector<uint8_t> px = {0x82, 1, 2, 3, 0x00, 9, 9, 9};
    TPxImageIO up, mirrored;
    const auto a = MakeTGA(0, 10, 0, 0, 0, 2, 2, 24, 0, px), b = MakeTGA(0, 10, 0, 0, 0, 2, 2, 24, 0x10, px);
    TPxMemStream sa(a.data(), int64_t(a.size())), sb(b.data(), int64_t(b.size()));
    up.LoadFromStreamOfType(sa, ioTGA);
    mirrored.LoadFromStreamOfType(sb, ioTGA);
    ASSERT_FALSE(up.Aborting || mirrored.Aborting);
    EXPECT_EQ(PackRGB(up.PxBitmap()->GetPixelRGB(0, 1)), 0x030201u);
    EXPECT_EQ(PackRGB(up.PxBitmap()->GetPixelRGB(0, 0)), 0x030201u);
    EXPECT_EQ(PackRGB(up.PxBitmap()->GetPixelRGB(1, 0)), 0x090909u);
    EXPECT_EQ(PackRGB(mirrored.PxBitmap()->GetPixelRGB(0, 0)), 0x090909u);
}

TEST(TGACodec, MalformedFilesFailCleanly) {
    const struct {
        const char *What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"header cut", {0, 0, 2, 0, 0}},
        {"type 4", MakeTGA(0, 4, 0, 0, 0, 2, 2, 24, 0, std::vector<uint8_t>(12, 1))},
        {"depth 12", MakeTGA(0, 2, 0, 0, 0, 2, 2, 12, 0, std::vector<uint8_t>(12, 1))},
        {"height 0", MakeTGA(0, 2, 0, 0, 0, 2, 0, 24, 0, std::vector<uint8_t>(12, 1))},
        {"map type 2", MakeTGA(2, 1, 0, 0, 0, 2, 2, 8, 0, std::vector<uint8_t>(12, 1))},
        {"map entry 8 bits", MakeTGA(1, 1, 0, 2, 8, 2, 2, 8, 0, std::vector<uint8_t>(12, 1))},
        {"huge", MakeTGA(0, 10, 0, 0, 0, 65535, 65535, 24, 0, {0x80, 1, 2, 3})},
        {"pixels cut", MakeTGA(0, 2, 0, 0, 0, 4, 4, 24, 0, std::vector<uint8_t>(20, 1))},
        {"run past the end", MakeTGA(0, 10, 0, 0, 0, 4, 4, 24, 0, {0x7F, 1, 2, 3})},
    };
    for (const auto &c : cases) {
        TPxImageIO io;
        TPxMemStream s(c.Bytes.data(), int64_t(c.Bytes.size()));
        io.LoadFromStreamOfType(s, ioTGA);
        EXPECT_TRUE(io.Aborting) << c.What;
    }
    // A colour map that starts at 250 with 20 entries keeps to the 256-entry table.
    std::vector<uint8_t> map(20 * 3, 7);
    map.push_back(255);
    map.push_back(0);
    const auto ok = MakeTGA(1, 1, 250, 20, 24, 2, 1, 8, 0, map);
    TPxImageIO io;
    TPxMemStream s(ok.data(), int64_t(ok.size()));
    io.LoadFromStreamOfType(s, ioTGA);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(0, 0)), 0x070707u);
    EXPECT_EQ(io.Params().ColorMapCount, 20);
}

} // namespace
