#include "codec_oracle.h"
#include "image/formats/format_registry.h"
#include "image/formats/ico_codec.h"
#include "image/formats/io_params.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace codec_test;

namespace {

// Opaque pixels equal the reference picture's, transparent ones are transparent in both.
::testing::AssertionResult SameIcon(TPxBitmap &Ours, const std::string &ReferencePNG) {
    const Pnm rgb = ToolPixels(ReferencePNG), alpha = ToolPixels(ReferencePNG, true);
    if (Ours.Width() != rgb.Width || Ours.Height() != rgb.Height)
        return ::testing::AssertionFailure() << "size " << Ours.Width() << "x" << Ours.Height();
    for (int y = 0; y < Ours.Height(); ++y)
        for (int x = 0; x < Ours.Width(); ++x) {
            const size_t i = size_t(y) * Ours.Width() + x;
            const bool transparent = alpha.Samples[i] < 128;
            const uint8_t ourAlpha = Ours.HasAlphaChannel() ? Ours.GetAlpha(x, y) : 255;
            if (transparent != (ourAlpha < 128))
                return ::testing::AssertionFailure() << "transparency at " << x << "," << y;
            const TRGB c = Ours.GetPixelRGB(x, y);
            if (!transparent &&
                (c.r != rgb.Samples[3 * i] || c.g != rgb.Samples[3 * i + 1] || c.b != rgb.Samples[3 * i + 2]))
                return ::testing::AssertionFailure() << "colour at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// A 16 x 16 picture of Colours colours whose first columns are transparent.
std::string MakeSource(const ScratchDir &Dir, int Colours) {
    WriteSourcePPM(Dir / "src.ppm", 16, 16);
    const std::string png = Dir / ("src" + std::to_string(Colours) + ".png");
    Shell(IM + " " + Dir / "src.ppm -colors " + std::to_string(Colours) +
          " -alpha set -channel A -fx 'i>2?1:0' -define png:color-type=6 " + png);
    return png;
}

// The single image icotool extracts from File, as a PNG path.
std::string Extracted(const ScratchDir &Dir, const std::string &File, int Index) {
    const std::string out = Dir / ("x" + std::to_string(Index));
    std::filesystem::create_directories(out);
    Shell("icotool -x -i " + std::to_string(Index + 1) + " -o " + out + " '" + File + "'");
    for (const auto &e : std::filesystem::directory_iterator(out))
        return e.path().string();
    return {};
}

TEST(ICOCodec, ImagesMadeByIcotoolDecodeLikeItsExtraction) {
    ScratchDir dir;
    const struct {
        int Depth, Colours;
        const char *Extra;
    } cases[] = {{1, 2, ""}, {4, 12, ""}, {8, 200, ""}, {24, 256, ""}, {32, 256, ""}, {32, 256, "-r"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Depth) + c.Extra);
        const std::string png = MakeSource(dir, c.Colours), ico = dir / "t.ico";
        ASSERT_EQ(Shell("icotool -c -b " + std::to_string(c.Depth) + " -o " + ico + " " + c.Extra + " " + png), 0);
        TPxImageIO io;
        io.LoadFromFile(ico);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params().FileType, ioICO);
        EXPECT_TRUE(SameIcon(*io.PxBitmap(), png));
        EXPECT_EQ(io.Params().ICOSizes[0].Width, 16);
        // Pixels under the AND mask take the background colour (32-bit images carry their own alpha).
        if (c.Depth < 32) {
            EXPECT_EQ(io.PxBitmap()->GetPixelRGB(0, 0), (TRGB{255, 255, 255}));
        }
    }
}

TEST(ICOCodec, CursorHotSpotAndIndexBeyondTheFile) {
    ScratchDir dir;
    const std::string png = MakeSource(dir, 100), cur = dir / "t.cur";
    ASSERT_EQ(Shell("icotool -c --cursor -X 3 -Y 7 -b 8 -o " + cur + " " + png), 0);
    TPxImageIO io;
    io.LoadFromFile(cur);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().CURHotSpotX, 3);
    EXPECT_EQ(io.Params().CURHotSpotY, 7);
    EXPECT_TRUE(SameIcon(*io.PxBitmap(), png));
    io.Params().CURImageIndex = 1;
    io.LoadFromFile(cur);
    EXPECT_TRUE(io.Aborting);
}

TEST(ICOCodec, WrittenIconsListAndExtractInIcotool) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm", 40, 40);
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm -alpha set -channel A -fx 'i>7?1:0' " + dir / "in.png"), 0);
    TPxImageIO io;
    io.LoadFromFile(dir / "in.png");
    ASSERT_TRUE(io.PxBitmap()->HasAlphaChannel());
    io.Params().ICOSizes = {};
    io.Params().ICOBitCount = {};
    const int sizes[][2] = {{16, 4}, {31, 8}, {40, 32}, {24, 24}};
    for (int i = 0; i < 4; ++i) {
        io.Params().ICOSizes[size_t(i)] = {sizes[i][0], sizes[i][0]};
        io.Params().ICOBitCount[size_t(i)] = sizes[i][1];
    }
    const std::string ico = dir / "out.ico";
    io.SaveToFile(ico);
    ASSERT_FALSE(io.Aborting);
    const std::vector<uint8_t> listing = RunTool("icotool -l '" + ico + "'");
    const std::string text(listing.begin(), listing.end());
    EXPECT_NE(text.find("--width=16 --height=16 --bit-depth=4 --palette-size=16"), std::string::npos) << text;
    EXPECT_NE(text.find("--width=31 --height=31 --bit-depth=8 --palette-size=256"), std::string::npos) << text;
    EXPECT_NE(text.find("--width=40 --height=40 --bit-depth=32"), std::string::npos) << text;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TPxImageIO back;
        back.Params().ICOImageIndex = i;
        back.LoadFromFile(ico);
        ASSERT_FALSE(back.Aborting);
        EXPECT_TRUE(SameIcon(*back.PxBitmap(), Extracted(dir, ico, i)));
    }
    // The palette depths keep entry 0, black, for transparent pixels.
    const std::vector<uint8_t> b = ReadBytes(ico);
    const uint32_t first = b[18] | b[19] << 8;
    EXPECT_EQ(b[6 + 2], 16);
    EXPECT_EQ(b[16 + 6 + 2], 255);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + first + 40, b.begin() + first + 44), std::vector<uint8_t>(4, 0));
}

// An icon file of one entry whose image is the given info header fields and body.
std::vector<uint8_t> MakeICO(int EntryWidth, int EntryBits, int32_t W, int32_t H2, int Bits, size_t Body,
                             uint32_t Offset = 22) {
    std::vector<uint8_t> b = {
        0, 0, 1, 0, 1, 0, uint8_t(EntryWidth), uint8_t(EntryWidth), 0, 0, 1, 0, uint8_t(EntryBits), 0};
    const uint32_t size = uint32_t(40 + Body);
    for (uint32_t v : {size, Offset})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    std::vector<uint8_t> h(40, 0);
    h[0] = 40;
    std::memcpy(&h[4], &W, 4);
    std::memcpy(&h[8], &H2, 4);
    h[12] = 1;
    h[14] = uint8_t(Bits);
    b.insert(b.end(), h.begin(), h.end());
    b.insert(b.end(), Body, 0x55);
    return b;
}

TEST(ICOCodec, MalformedFilesFailCleanly) {
    const struct {
        const char *What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"depth 7", MakeICO(4, 0, 4, 8, 7, 200)},
        {"depth 65535", MakeICO(4, 0, 4, 8, 255, 200)},
        {"no depth", MakeICO(4, 0, 4, 8, 0, 200)},
        {"cut", MakeICO(16, 8, 16, 32, 8, 100)},
        {"offset outside", MakeICO(4, 8, 4, 8, 8, 100, 5000)},
        {"huge header size", MakeICO(0, 24, 60000, 120000, 24, 10)},
        {"header only", {0, 0, 1, 0, 1, 0}},
    };
    for (const auto &c : cases) {
        TPxImageIO io;
        TPxMemStream s(c.Bytes.data(), int64_t(c.Bytes.size()));
        io.LoadFromStreamOfType(s, ioICO);
        EXPECT_TRUE(io.Aborting) << c.What;
    }
}

} // namespace
