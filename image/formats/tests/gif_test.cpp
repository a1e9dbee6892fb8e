#include "codec_oracle.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace codec_test;

namespace {

const std::string Suite = std::string(TEST_CORPORA_DIR) + "/images/gif-suite/";

// The [config] and [frame0] keys of a test description.
std::map<std::string, std::string> ReadConf(const std::string &Name) {
    std::map<std::string, std::string> keys;
    std::ifstream f(Suite + Name + ".conf");
    std::string line, section;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos && (section == "config" || section == "frame0"))
            keys[section + "." + line.substr(0, eq)] = line.substr(eq + 3);
    }
    return keys;
}

// Where the suite expects no frame at all but this reader, by design, shows one: out-of-range
// indices read the zero-filled part of the 256-entry table, and data that ends before the image does
// leaves the rest of the frame at index 0.
// An image that follows a plain-text block is an image like any other here.
const std::set<std::string> ShownAnyway = {"invalid-colors", "no-clear-and-eoi", "no-eoi", "invalid-code",
                                           "plain-text"};

TEST(GIFConformance, FirstFrameSizeVersionAndComment) {
    std::ifstream list(Suite + "TESTS");
    std::string name;
    int checkedPixels = 0;
    while (list >> name) {
        SCOPED_TRACE(name);
        auto conf = ReadConf(name);
        const std::string file = Suite + conf["config.input"];
        TPxImageIO io;
        io.ReadParamsFromFileOfType(file, ioGIF);
        EXPECT_EQ(io.Params().GIFWinWidth, std::stoi(conf["config.width"]));
        EXPECT_EQ(io.Params().GIFWinHeight, std::stoi(conf["config.height"]));
        EXPECT_EQ(io.Params().GIFVersion, conf["config.version"]);

        io.LoadFromFileOfType(file, ioGIF);
        if (conf.count("config.comment") && name.find("invalid") == std::string::npos && name != "nul-comment") {
            std::string joined;
            for (const AnsiString &l : io.Params().GIFComments)
                joined += l;
            EXPECT_EQ("'" + joined + "'", conf["config.comment"]);
        }
        const std::string frame = conf.count("frame0.pixels") ? conf["frame0.pixels"] : conf["frame0.image"];
        if (conf["config.frames"].empty()) {
            if (!ShownAnyway.count(name)) {
                EXPECT_TRUE(io.Aborting) << "the suite expects no frame";
            }
            continue;
        }
        if (io.Aborting) {
            // Frames of size 0 are refused rather than shown empty.
            EXPECT_TRUE(io.Params().Width == 0 || io.Params().Height == 0) << "failed to load";
            continue;
        }
        // A frame the suite composes from several images is more than the first image this reads.
        const size_t frames = std::count(conf["config.frames"].begin(), conf["config.frames"].end(), ',') + 1;
        if (size_t(io.Params().GIFImageCount) > frames)
            continue;
        // The expected picture covers the logical screen; compare where our frame lies on it.
        std::vector<uint8_t> rgba;
        const int sw = io.Params().GIFWinWidth, sh = io.Params().GIFWinHeight;
        if (frame.size() > 5 && frame.substr(frame.size() - 5) == ".rgba") {
            rgba = ReadBytes(Suite + frame);
        } else {
            rgba = RunTool(IM + " '" + Suite + frame + "' -depth 8 rgba:-");
        }
        ASSERT_EQ(rgba.size(), size_t(sw) * sh * 4);
        TPxBitmap &b = *io.PxBitmap();
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const int sx = x + io.Params().GIFXPosition, sy = y + io.Params().GIFYPosition;
                if (sx >= sw || sy >= sh)
                    continue;
                const uint8_t *e = &rgba[(size_t(sy) * sw + sx) * 4];
                const uint8_t alpha = b.HasAlphaChannel() ? b.GetAlpha(x, y) : 255;
                if (e[3] == 0) {
                    EXPECT_EQ(alpha, 0) << "at " << x << "," << y;
                    continue;
                }
                const TRGB c = b.GetPixelRGB(x, y);
                ASSERT_EQ(alpha, 255) << "at " << x << "," << y;
                ASSERT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{e[0], e[1], e[2]}))
                    << "at " << x << "," << y;
            }
        ++checkedPixels;
    }
    EXPECT_GT(checkedPixels, 40);
}

struct ToolCase {
    const char *Name, *Args;
};

class GIFFromTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(GIFFromTool, DecodesAsTheToolReadsIt) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm", 61, 37);
    const std::string file = dir / "t.gif";
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm " + GetParam().Args + " GIF:" + file), 0);
    TPxImageIO io;
    io.LoadFromFile(file);
    ASSERT_FALSE(io.Aborting);
    EXPECT_TRUE(SamePixels(*io.PxBitmap(), ToolPixels(file)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GIFFromTool,
                         ::testing::Values(ToolCase{"colours256", ""}, ToolCase{"colours7", "-colors 7"},
                                           ToolCase{"mono", "-monochrome"}, ToolCase{"interlaced", "-interlace GIF"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(GIFCodec, WrittenFilesReadBackInTheTools) {
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm", 61, 37);
    ASSERT_EQ(Shell(IM + " " + dir / "src.ppm -colors 100 -alpha set -channel A -fx 'i<5?0:1' " + dir / "in.png"), 0);
    const struct {
        int Bits;
        bool Interlaced;
    } cases[] = {{8, false}, {8, true}, {7, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Bits);
        TPxImageIO io;
        io.LoadFromFile(dir / "in.png");
        ASSERT_TRUE(io.PxBitmap()->HasAlphaChannel());
        io.Params().BitsPerSample = c.Bits;
        io.Params().GIFInterlaced = c.Interlaced;
        io.Params().GIFComments = {"made here", std::string(300, 'x')};
        const std::string out = dir / "out.gif";
        io.SaveToFile(out);
        ASSERT_FALSE(io.Aborting);
        EXPECT_TRUE(SameAlpha(*io.PxBitmap(), ToolPixels(out, true)));
        // The tool shows transparent pixels in whatever colour the table holds there: compare the rest.
        const Pnm tool = ToolPixels(out);
        const std::vector<uint8_t> ours = OurRGB(*io.PxBitmap());
        for (size_t i = 0; i < ours.size(); ++i)
            if (io.PxBitmap()->GetAlpha(int(i / 3 % 61), int(i / 3 / 61)) == 255) {
                ASSERT_EQ(ours[i], tool.Samples[i]) << i;
            }
        const std::vector<uint8_t> text = RunTool("giftext '" + out + "'");
        EXPECT_NE(std::string(text.begin(), text.end()).find("made here"), std::string::npos);

        TPxImageIO back;
        back.LoadFromFile(out);
        ASSERT_FALSE(back.Aborting);
        EXPECT_EQ(back.Params().GIFInterlaced, c.Interlaced);
        EXPECT_EQ(back.Params().GetFormatDescription(),
                  c.Interlaced ? "CompuServe Bitmap (GIF) Interlaced" : "CompuServe Bitmap (GIF)");
        EXPECT_EQ(back.Params().GIFAction, 2);
        EXPECT_EQ(back.Params().GIFTransparent, true);
        EXPECT_EQ(back.Params().BitsPerSample, c.Bits);
        ASSERT_EQ(back.Params().GIFComments.size(), 3u); // the long line took two sub-blocks
        EXPECT_EQ(back.Params().GIFComments[0], "made here");
    }
}

TEST(GIFCodec, OneBitPicturesAndTwoColourPictures) {
    TPxImageIO io;
    io.PxBitmap()->Allocate(9, 2, px24RGB);
    io.PxBitmap()->Fill(0xFF0000);
    io.PxBitmap()->FillRect(8, 0, 8, 1, 0x0000FF);
    io.Params().BitsPerSample = 1;
    TMemoryStream s;
    io.SaveToStreamOfType(s, ioGIF);
    ASSERT_FALSE(io.Aborting);
    const auto *b = static_cast<const uint8_t *>(s.Memory());
    EXPECT_EQ(b[10] & 7, 0); // a two-entry global table
    s.SetPosition(0);
    TPxImageIO back;
    back.LoadFromStreamOfType(s, ioGIF);
    ASSERT_FALSE(back.Aborting);
    EXPECT_EQ(back.PxBitmap()->PixelFormat(), px24RGB);
    EXPECT_EQ(back.PxBitmap()->GetPixelRGB(0, 0), io.PxBitmap()->GetPixelRGB(0, 0));
    EXPECT_EQ(back.PxBitmap()->GetPixelRGB(8, 1), io.PxBitmap()->GetPixelRGB(8, 1)); // the ninth pixel
    EXPECT_NE(back.PxBitmap()->GetPixelRGB(0, 0), back.PxBitmap()->GetPixelRGB(8, 1));
}

TEST(GIFCodec, FrameWalkCountsAndDropsFrames) {
    ScratchDir dir;
    const std::string file = dir / "anim.gif";
    ASSERT_EQ(Shell(IM + " -size 4x3 xc:red xc:lime xc:blue -set delay 7 GIF:" + file), 0);
    EXPECT_EQ(ScanGIFFrames(file, -1, false), 3);
    TPxImageIO io;
    io.Params().GIFImageIndex = 1;
    io.LoadFromFile(file);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().GIFImageCount, 3);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(0, 0)), 0x00FF00u);
    EXPECT_EQ(io.Params().GIFDelayTime, 7);
    io.Params().GIFImageIndex = 3;
    io.LoadFromFile(file);
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(io.Params().GIFImageCount, 3);

    EXPECT_EQ(ScanGIFFrames(file, 0, true), 2);
    io.Params().GIFImageIndex = 0;
    io.LoadFromFile(file);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(0, 0)), 0x00FF00u);
    const std::vector<uint8_t> rewritten = ReadBytes(file);
    EXPECT_EQ(std::string(rewritten.begin(), rewritten.begin() + 6), "GIF89a");
    EXPECT_THROW(ScanGIFFrames(dir / "missing.gif", -1, false), Exception);
}

// A 2 x 2 GIF with a 4-entry table and the given LZW bytes (code size byte first).
std::vector<uint8_t> MakeGIF(int W, int H, std::vector<uint8_t> Lzw) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i)
        b.insert(b.end(), {uint8_t(i * 60), 0, 0});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, uint8_t(W), uint8_t(W >> 8), uint8_t(H), uint8_t(H >> 8), 0});
    b.insert(b.end(), Lzw.begin(), Lzw.end());
    b.push_back(0x3B);
    return b;
}

TEST(GIFCodec, MalformedFilesFailCleanly) {
    const struct {
        const char *What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0}},
        {"header only", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"code size 1", MakeGIF(2, 2, {1, 2, 0x4C, 0x01, 0})},
        {"code size 12", MakeGIF(2, 2, {12, 2, 0x4C, 0x01, 0})},
        {"huge frame", MakeGIF(65535, 65535, {2, 2, 0x4C, 0x01, 0})},
        {"no frame", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
        {"cut in the table", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0, 1, 2}},
    };
    for (const auto &c : cases) {
        TPxImageIO io;
        TPxMemStream s(c.Bytes.data(), int64_t(c.Bytes.size()));
        io.LoadFromStreamOfType(s, ioGIF);
        EXPECT_TRUE(io.Aborting) << c.What;
    }
    // Without an installed decoder a GIF read fails; the record's own coder is used first.
    const auto ok = MakeGIF(2, 2, {2, 2, 0x4C, 0x01, 0});
    TPxImageIO io;
    io.Params().GIFLZWDecoder = [](TStream &, int, int, bool, uint8_t *) { return false; };
    TPxMemStream s(ok.data(), int64_t(ok.size()));
    io.LoadFromStreamOfType(s, ioGIF);
    EXPECT_TRUE(io.Aborting);
    TPxImageIO plain;
    s.SetPosition(0);
    plain.LoadFromStreamOfType(s, ioGIF);
    EXPECT_FALSE(plain.Aborting);
}

// A control block of another size than the format's 4 is read as far as it goes (the fields it
// lacks are 0) and to its end: its own frame keeps its values, and the frame after it is found.
TEST(GIFCodec, ControlBlocksOfAnotherSizeAreReadToTheirEnd) {
    const struct {
        std::vector<uint8_t> Block;
        int TranspIndex;
    } cases[] = {
        {{0x21, 0xF9, 3, 0x05, 9, 0, 0}, 0},                // no transparent index byte
        {{0x21, 0xF9, 5, 0x05, 9, 0, 1, 0xAA, 0}, 1},       // one byte more
        {{0x21, 0xF9, 6, 0x05, 9, 0, 1, 0xAA, 0xBB, 0}, 1}, // two bytes more
        {{0x21, 0xF9, 2, 0x05, 9, 1, 0xCC, 0}, 0},          // a sub-block follows
    };
    std::vector<uint8_t> plain = MakeGIF(2, 2, {2, 2, 0x4C, 0x01, 0});
    plain.pop_back(); // the trailer
    const std::vector<uint8_t> image(plain.begin() + 25, plain.end());
    plain.erase(plain.begin() + 25, plain.end());
    for (const auto &c : cases) {
        const int size = c.Block[2];
        std::vector<uint8_t> b = plain;
        b.insert(b.end(), c.Block.begin(), c.Block.end()); // transparent, disposal 1, delay 9
        b.insert(b.end(), image.begin(), image.end());
        b.insert(b.end(), {0x21, 0xF9, 4, 0, 7, 0, 0, 0}); // delay 7
        b.insert(b.end(), image.begin(), image.end());
        b.push_back(0x3B);
        TPxMemStream s(b.data(), int64_t(b.size()));
        for (int index : {0, 1}) {
            TPxImageIO io;
            io.Params().GIFImageIndex = index;
            s.SetPosition(0);
            io.LoadFromStreamOfType(s, ioGIF);
            ASSERT_FALSE(io.Aborting) << size << " frame " << index;
            EXPECT_EQ(io.Params().GIFImageCount, 2) << size;
            EXPECT_EQ(io.Params().GIFDelayTime, index == 0 ? 9 : 7) << size;
            EXPECT_EQ(io.Params().GIFTransparent, index == 0) << size;
            EXPECT_EQ(io.Params().GIFAction, index == 0 ? 1 : 0) << size;
        }
        // The walk over every frame reads both blocks.
        s.SetPosition(0);
        TIOParamsVals file;
        const std::vector<TGIFFrameRecord> frames = ReadGIFFrameRecords(s, file);
        ASSERT_EQ(frames.size(), 2u) << size;
        EXPECT_EQ(frames[0].Info.Delay, 9) << size;
        EXPECT_TRUE(frames[0].Info.Transparent) << size;
        EXPECT_EQ(frames[0].Info.TranspIndex, c.TranspIndex) << size;
        EXPECT_EQ(frames[1].Info.Delay, 7) << size;
        EXPECT_EQ(file.GIFImageCount, 2) << size;
    }
}

// A transparent index past a short colour table names black, in a read of the frame and in the walk
// over every frame (whose tables are only as long as the file's).
TEST(GIFCodec, ATransparentIndexPastTheTableIsBlack) {
    std::vector<uint8_t> b = MakeGIF(2, 2, {2, 2, 0x4C, 0x01, 0});
    b.insert(b.begin() + 25, {0x21, 0xF9, 4, 0x01, 0, 0, 200, 0}); // transparent, index 200 of 4
    TPxImageIO io;
    TPxMemStream s(b.data(), int64_t(b.size()));
    io.LoadFromStreamOfType(s, ioGIF);
    ASSERT_FALSE(io.Aborting);
    EXPECT_TRUE(io.Params().GIFTransparent);
    EXPECT_EQ(PackRGB(io.Params().GIFTranspColor), 0u);
    s.SetPosition(0);
    TIOParamsVals file, frame;
    const std::vector<TGIFFrameRecord> frames = ReadGIFFrameRecords(s, file);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].Table.size(), 4u);
    frame.GIFTranspColor = MakeRGB(1, 2, 3);
    ApplyGIFFrameInfo(frames[0].Info, frame);
    EXPECT_TRUE(frame.GIFTransparent);
    EXPECT_EQ(PackRGB(frame.GIFTranspColor), 0u);
}

} // namespace

TEST(GIFCodec, WriteGIFFileRoundTripsAndNeverLeavesAPartialFile) {
    ScratchDir dir;
    TPxBitmap picture;
    picture.Allocate(16, 8, px24RGB);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    for (int x = 0; x < 16; ++x)
        picture.FillRect(x, 0, x, 7, colours[x % 4]);
    TIOParamsVals params;
    params.BitsPerSample = 8;
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    const std::string file = dir / "out.gif";
    WriteGIFFile(file, picture, params, progress);
    ASSERT_FALSE(aborting);
    TPxImageIO back;
    back.LoadFromFile(file);
    ASSERT_FALSE(back.Aborting);
    ASSERT_EQ(back.PxBitmap()->Width(), 16);
    ASSERT_EQ(back.PxBitmap()->Height(), 8);
    for (int x = 0; x < 16; ++x)
        for (int y : {0, 7})
            ASSERT_EQ(PackRGB(back.PxBitmap()->GetPixelRGB(x, y)), PackRGB(picture.GetPixelRGB(x, y))) << x << "," << y;
    EXPECT_NE(PackRGB(back.PxBitmap()->GetPixelRGB(0, 0)), PackRGB(back.PxBitmap()->GetPixelRGB(3, 0)));

    // Cancelled halfway: the file there before stays as it was, and no temporary file is left beside it.
    const std::vector<uint8_t> before = ReadBytes(file);
    TProgressRecord cancelling;
    cancelling.Aborting = &aborting;
    cancelling.OnProgress = [&](TObject *, int Percent) {
        if (Percent > 0)
            aborting = true;
    };
    WriteGIFFile(file, picture, params, cancelling);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / ""), std::filesystem::directory_iterator()), 1);

    aborting = false;
    EXPECT_THROW(WriteGIFFile(dir / "no-such-folder/x.gif", picture, params, progress), EFCreateError);
}
