#include "codec_oracle.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"
#include "image/formats/pcx_codec.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

struct ToolCase {
    const char *Name, *Command; // makes $OUT from src.ppm ($IN), in the scratch folder
};

class PCXFromTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(PCXFromTool, DecodesAsTheToolReadsIt) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm -colors 12 " + dir / "q12.ppm"), 0);
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm -colors 200 " + dir / "q200.ppm"), 0);
    ASSERT_EQ(Shell("(cd " + dir / "" + " && " + GetParam().Command + " > t.pcx)"), 0);
    TPxImageIO io;
    io.LoadFromFile(dir / "t.pcx");
    ASSERT_FALSE(io.Aborting);
    // netpbm's reader: it honours the header palette of 1-bit files.
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ParsePnm(RunTool("pcxtoppm '" + dir / "t.pcx" + "'"))));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PCXFromTool,
                         ::testing::Values(ToolCase{"planar16", "ppmtopcx q12.ppm"},
                                           ToolCase{"packed4", "ppmtopcx -packed q12.ppm"},
                                           ToolCase{"palette8", "ppmtopcx -8bit q200.ppm"},
                                           ToolCase{"rgb24", "ppmtopcx -24bit src.ppm"},
                                           ToolCase{"mono", "ppmtopgm src.ppm | pgmtopbm -th | ppmtopcx"},
                                           ToolCase{"imagemagick", "convert-im6.q16 src.ppm PCX:-"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(PCXCodec, WrittenPicturesReadBackInTheTools) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const struct {
        const char *Prepare;
        int Bits, Samples;
        bool Compressed;
        int HeaderBits, Planes;
    } cases[] = {
        {"", 8, 3, true, 8, 3},           {"", 8, 3, false, 8, 3},           {"-colors 100", 8, 1, true, 8, 1},
        {"-colors 16", 4, 1, true, 4, 1}, {"-colors 16", 4, 1, false, 4, 1}, {"-monochrome", 1, 1, true, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Prepare) + " " + std::to_string(c.Bits * c.Samples));
        ASSERT_EQ(Shell(IM + " " + dir / "src.ppm " + c.Prepare + " " + dir / "in.png"), 0);
        TPxImageIO io;
        io.LoadFromFile(dir / "in.png");
        io.Params().BitsPerSample = c.Bits;
        io.Params().SamplesPerPixel = c.Samples;
        io.Params().PCXCompressed = c.Compressed;
        const std::string out = dir / "out.pcx";
        io.SaveToFile(out);
        ASSERT_FALSE(io.Aborting);
        const std::vector<uint8_t> b = ReadBytes(out);
        EXPECT_EQ(b[2], c.Compressed ? 1 : 0);
        EXPECT_EQ(b[3], c.HeaderBits);
        EXPECT_EQ(b[65], c.Planes);
        EXPECT_EQ((b[66] | b[67] << 8) % 2, 0);
        // netpbm reads only run-length coded files.
        EXPECT_TRUE(
            SamePixels(*io.PxBitmap(), c.Compressed ? ParsePnm(RunTool("pcxtoppm '" + out + "'")) : ToolPixels(out)));
        TPxImageIO back;
        back.LoadFromFile(out);
        ASSERT_FALSE(back.Aborting);
        EXPECT_EQ(OurRGB(*back.PxBitmap()), OurRGB(*io.PxBitmap()));
    }
}

// A PCX header for W x H at Bits and Planes with BytesPerLine, then Body.
std::vector<uint8_t> MakePCX(int W, int H, int Bits, int Planes, int BytesPerLine, int Encoding,
                             std::vector<uint8_t> Body, int Dpi = 72) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = uint8_t(Encoding);
    b[3] = uint8_t(Bits);
    b[8] = uint8_t(W - 1);
    b[9] = uint8_t((W - 1) >> 8);
    b[10] = uint8_t(H - 1);
    b[11] = uint8_t((H - 1) >> 8);
    b[12] = uint8_t(Dpi);
    b[16 + 3] = b[16 + 4] = b[16 + 5] = 255; // entry 1 white
    b[65] = uint8_t(Planes);
    b[66] = uint8_t(BytesPerLine);
    b.reserve(b.size() + Body.size());
    b.insert(b.end(), Body.begin(), Body.end());
    return b;
}

TEST(PCXCodec, RunsCrossLinesAndShortLinesStayInside) {
    // 1-bit, 9 wide, 2 bytes a line: one run of 4 x 0xFF covers both lines.
    const auto runs = MakePCX(9, 2, 1, 1, 2, 1, {0xC4, 0xFF});
    TPxImageIO io;
    TPxMemStream s(runs.data(), int64_t(runs.size()));
    io.LoadFromStreamOfType(s, ioPCX);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), px1g);
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(8, 1), (TRGB{255, 255, 255})); // the ninth pixel of the last line
    // One resolution 0: both take the defaults.
    EXPECT_NE(io.Params().DpiY, 0);

    // A 4-bit picture whose lines claim 1 byte while 3 pixels need 2: the rest reads as index 0.
    const auto shortLines = MakePCX(3, 1, 4, 1, 1, 0, {0x10});
    TPxMemStream s2(shortLines.data(), int64_t(shortLines.size()));
    io.LoadFromStreamOfType(s2, ioPCX);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(0, 0), (TRGB{255, 255, 255}));
    EXPECT_EQ(io.PxBitmap()->GetPixelRGB(2, 0), (TRGB{0, 0, 0}));
}

TEST(PCXCodec, MalformedFilesFailCleanly) {
    std::vector<uint8_t> inverted = MakePCX(4, 4, 8, 1, 4, 0, std::vector<uint8_t>(16 + 769, 0));
    inverted[8] = 0; // xmax below xmin
    inverted[4] = 9;
    const struct {
        const char *What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"manufacturer",
         [] {
             auto b = MakePCX(2, 2, 8, 1, 2, 0, std::vector<uint8_t>(800, 0));
             b[0] = 11;
             return b;
         }()},
        {"bits 9", MakePCX(2, 2, 9, 1, 2, 0, std::vector<uint8_t>(800, 0))},
        {"2-bit layout", MakePCX(2, 2, 2, 1, 2, 0, std::vector<uint8_t>(800, 0))},
        {"window inverted", inverted},
        {"header cut", std::vector<uint8_t>(60, 10)},
        {"huge", MakePCX(65535, 65535, 8, 3, 65535, 1, {0xFF, 0})},
        {"data cut", MakePCX(8, 8, 8, 3, 8, 0, std::vector<uint8_t>(20, 0))},
        {"DCX without pages", {0xB1, 0x68, 0xDE, 0x3A, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        TPxImageIO io;
        TPxMemStream s(c.Bytes.data(), int64_t(c.Bytes.size()));
        io.LoadFromStreamOfType(s, c.What == std::string("DCX without pages") ? ioDCX : ioPCX);
        EXPECT_TRUE(io.Aborting) << c.What;
    }
}

TEST(DCXCodec, PagesOfToolFilesAndInsertedPages) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm");
    const std::string file = dir / "t.dcx";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm \\( " + dir / "src.ppm -negate \\) \\( " +
                    dir / "src.ppm -flip \\) DCX:" + file),
              0);
    TFileStream f(file, fmOpenRead);
    EXPECT_EQ(CountDCXPages(f), 3);
    TPxImageIO io;
    io.Params().DCXImageIndex = 7;
    io.LoadFromFile(file);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().DCXImageIndex, 2);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file + "[2]")));

    // Into an empty stream: the magic, the table 12, 0, and the page from offset 12.
    TMemoryStream container;
    io.Params().DCXImageIndex = 0;
    TProgressRecord progress;
    std::atomic<bool> aborting{false};
    progress.Aborting = &aborting;
    InsertDCXPage(container, *io.PxBitmap(), io.Params(), progress);
    ASSERT_FALSE(aborting);
    const auto *b = static_cast<const uint8_t *>(container.Memory());
    EXPECT_EQ(std::vector<uint8_t>(b, b + 12), (std::vector<uint8_t>{0xB1, 0x68, 0xDE, 0x3A, 12, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b[12], 10);
    // A second page in front of the first.
    TPxBitmap other;
    other.Allocate(5, 3, px24RGB);
    other.Fill(0);
    InsertDCXPage(container, other, io.Params(), progress);
    container.SetPosition(0);
    EXPECT_EQ(CountDCXPages(container), 2);
    TPxImageIO back;
    container.SetPosition(0);
    back.LoadFromStreamOfType(container, ioDCX);
    EXPECT_EQ(back.PxBitmap()->Width(), 5);
    back.Params().DCXImageIndex = 1;
    container.SetPosition(0);
    back.LoadFromStreamOfType(container, ioDCX);
    EXPECT_EQ(OurRGB(*back.PxBitmap()), OurRGB(*io.PxBitmap()));
    // Not a container: refused, untouched.
    TMemoryStream text;
    text.WriteBuffer("hello", 5);
    InsertDCXPage(text, other, io.Params(), progress);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(text.Size(), 5);

    // The component's DCX saves: a one-page container; the stream save replaces what the stream held.
    TMemoryStream saved;
    saved.WriteBuffer("old bytes", 9);
    io.SaveToStreamDCX(saved);
    ASSERT_FALSE(io.Aborting);
    saved.SetPosition(0);
    EXPECT_EQ(CountDCXPages(saved), 1);
    EXPECT_EQ(static_cast<const uint8_t *>(saved.Memory())[0], 0xB1);
    io.SaveToFileDCX(dir / "one.dcx");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(GetDCXPageCount(dir / "one.dcx"), 1);
    back.Params().DCXImageIndex = 0;
    back.LoadFromFile(dir / "one.dcx");
    EXPECT_EQ(OurRGB(*back.PxBitmap()), OurRGB(*io.PxBitmap()));
}

} // namespace
