// AVI frames: files written by ffmpeg (Motion-JPEG, 24-bit and 8-bit uncompressed) give the frames ffmpeg
// itself extracts; delays from rate and scale; cut and foreign files are refused.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/avi_reader.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace fmt_test;

namespace {

const char *const Ffmpeg = "ffmpeg -nostdin -loglevel error -y ";

// An AVI of Frames frames of ffmpeg's moving test pattern.
std::string MakeAVI(const ScratchDir &Dir, const std::string &Name, const std::string &Codec, int Frames,
                    const std::string &Rate = "25") {
    const std::string file = Dir / Name;
    int rc = -1;
    RunTool(std::string(Ffmpeg) + "-f lavfi -i testsrc=size=40x30:rate=" + Rate + " -frames:v " +
                std::to_string(Frames) + " " + Codec + " " + file,
            &rc);
    EXPECT_EQ(rc, 0) << Codec;
    return file;
}

// Frame Index as ffmpeg decodes it, in 24-bit RGB.
Pnm FfmpegFrame(const std::string &File, int Index) {
    return ParsePnm(RunTool(std::string(Ffmpeg) + "-i " + File + " -vf 'select=eq(n\\," + std::to_string(Index) +
                            ")' -frames:v 1 -f image2pipe -c:v ppm -"));
}

// Largest and mean channel difference between our frame and ffmpeg's.
void Compare(TPxBitmap &B, const Pnm &Ref, int &MaxDiff, double &MeanDiff) {
    ASSERT_EQ(B.Width(), Ref.Width);
    ASSERT_EQ(B.Height(), Ref.Height);
    ASSERT_EQ(B.PixelFormat(), px24RGB);
    int64_t sum = 0;
    MaxDiff = 0;
    for (int y = 0; y < Ref.Height; ++y) {
        const auto *row = static_cast<const uint8_t *>(B.ScanLine(y));
        for (int x = 0; x < Ref.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(row[3 * x + 2 - c]) - Ref.Samples[(size_t(y) * Ref.Width + x) * 3 + c]);
                MaxDiff = std::max(MaxDiff, d);
                sum += d;
            }
    }
    MeanDiff = double(sum) / (3.0 * Ref.Width * Ref.Height);
}

} // namespace

TEST(AVIFrames, FramesMatchWhatFfmpegExtracts) {
    const struct {
        const char *Name, *Codec;
        bool Exact;
        int Bits, Samples;
    } cases[] = {
        {"mjpeg.avi", "-c:v mjpeg -q:v 2", false, 8, 3},
        {"bgr24.avi", "-c:v rawvideo -pix_fmt bgr24", true, 8, 3},
        {"pal8.avi", "-c:v rawvideo -pix_fmt pal8", true, 8, 1},
        {"rgb555.avi", "-c:v rawvideo -pix_fmt rgb555le", true, 8, 3},
        // Codings that build frames on the ones before: frames 3 then 1 make the reader go back.
        {"msvideo1.avi", "-vf scale=40:32 -c:v msvideo1", true, 8, 3},
        {"cinepak.avi", "-vf scale=40:32 -c:v cinepak", true, 8, 3},
    };
    ScratchDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = MakeAVI(dir, c.Name, c.Codec, 4);
        TPxImageIO io;
        ASSERT_EQ(io.OpenAVIFile(file), 4);
        EXPECT_EQ(io.Params().AVIFrameCount, 4);
        EXPECT_EQ(io.Params().FileType, 0);
        EXPECT_EQ(io.Params().FileName, file);
        int finished = 0;
        io.OnFinishWork = [&](TObject *) { ++finished; };
        for (int i : {0, 3, 1}) {
            SCOPED_TRACE(i);
            io.LoadAVIFrame(uint32_t(i));
            ASSERT_FALSE(io.Aborting);
            EXPECT_EQ(io.Params().AVIFrameDelay, 40);
            EXPECT_EQ(io.Params().BitsPerSample, c.Bits);
            EXPECT_EQ(io.Params().SamplesPerPixel, c.Samples);
            EXPECT_EQ(io.Params().Width, 40);
            int maxDiff = 0;
            double mean = 0;
            Compare(*io.PxBitmap(), FfmpegFrame(file, i), maxDiff, mean);
            if (c.Exact) {
                EXPECT_EQ(maxDiff, 0);
            } else {
                // Two JPEG decoders differ in their IDCT and chroma upsampling, never in the picture.
                EXPECT_LT(mean, 2.0);
                EXPECT_LT(maxDiff, 48);
            }
        }
        EXPECT_EQ(finished, 3);
    }
}

TEST(AVIFrames, DelayComesFromRateAndScale) {
    ScratchDir dir;
    const struct {
        const char *Rate;
        int Delay;
    } cases[] = {{"25", 40}, {"30000/1001", 33}, {"7", 142}};
    for (const auto &c : cases) {
        TPxAVIReader avi(MakeAVI(dir, "r.avi", "-c:v mjpeg", 1, c.Rate));
        EXPECT_EQ(avi.FrameDelay(), c.Delay) << c.Rate;
    }
}

TEST(AVIFrames, IndexesPastTheEndAndClosedFilesDoNothing) {
    ScratchDir dir;
    const std::string two = MakeAVI(dir, "two.avi", "-c:v rawvideo -pix_fmt bgr24", 2);
    const std::string three = MakeAVI(dir, "three.avi", "-c:v mjpeg", 3);
    TPxImageIO io;
    io.PxBitmap()->Allocate(5, 5, px24RGB);
    int finished = 0;
    io.OnFinishWork = [&](TObject *) { ++finished; };
    ASSERT_EQ(io.OpenAVIFile(two), 2);
    for (uint32_t index : {2u, uint32_t(-1)}) {
        io.LoadAVIFrame(index);
        EXPECT_FALSE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Width(), 5);
    }
    EXPECT_EQ(finished, 2);
    // Opening another file closes the first.
    ASSERT_EQ(io.OpenAVIFile(three), 3);
    io.LoadAVIFrame(2);
    EXPECT_EQ(io.PxBitmap()->Width(), 40);
    io.CloseAVIFile();
    io.PxBitmap()->Allocate(5, 5, px24RGB);
    io.LoadAVIFrame(0);
    EXPECT_EQ(io.PxBitmap()->Width(), 5);
    EXPECT_EQ(finished, 4);
}

TEST(AVIFrames, CutAndForeignFilesAreRefused) {
    ScratchDir dir;
    const std::vector<uint8_t> good = ReadBytes(MakeAVI(dir, "good.avi", "-c:v rawvideo -pix_fmt bgr24", 3));
    std::vector<uint8_t> lyingFrameSize = good;
    // The first video chunk of the movi list claims more bytes than the list holds.
    const auto movi = std::search(good.begin(), good.end(), "movi", "movi" + 4) - good.begin();
    for (size_t i = size_t(movi); i + 8 < lyingFrameSize.size(); ++i)
        if (std::memcmp(&lyingFrameSize[i], "00db", 4) == 0 || std::memcmp(&lyingFrameSize[i], "00dc", 4) == 0) {
            lyingFrameSize[i + 7] = 0x7F;
            break;
        }
    const struct {
        const char *Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"a frame chunk that runs past its list", lyingFrameSize},
        {"not RIFF", std::vector<uint8_t>(64, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(dir / "bad.avi", c.Bytes);
        TPxImageIO io;
        EXPECT_EQ(io.OpenAVIFile(dir / "bad.avi"), 0);
        EXPECT_TRUE(io.Aborting);
        EXPECT_EQ(io.Params().AVIFrameCount, 0);
        io.Aborting = false;
        io.LoadAVIFrame(0);
        EXPECT_FALSE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Width(), 0);
    }
    // A video stream whose coding we do not read is refused at open too.
    TPxImageIO io;
    EXPECT_EQ(io.OpenAVIFile(MakeAVI(dir, "mpeg4.avi", "-c:v mpeg4", 2)), 0);
    EXPECT_TRUE(io.Aborting);
}

TEST(AVIFrames, AFrameOfAnotherSizeThanTheStreamIsNotDelivered) {
    ScratchDir dir;
    std::vector<uint8_t> bytes = ReadBytes(MakeAVI(dir, "m.avi", "-c:v mjpeg", 2));
    // The stream format says 20 pixels wide; its JPEG frames are 40.
    const auto strf = std::search(bytes.begin(), bytes.end(), "strf", "strf" + 4) - bytes.begin();
    ASSERT_LT(size_t(strf), bytes.size());
    bytes[size_t(strf) + 8 + 4] = 20;
    WriteBytes(dir / "lying.avi", bytes);
    TPxImageIO io;
    io.PxBitmap()->Allocate(5, 5, px24RGB);
    ASSERT_EQ(io.OpenAVIFile(dir / "lying.avi"), 2);
    io.LoadAVIFrame(0);
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->Width(), 5);
    EXPECT_EQ(io.Params().AVIFrameCount, 2);
    EXPECT_EQ(io.Params().AVIFrameDelay, 40);
}

TEST(AVIFrames, PaletteChangesApplyToTheFramesAfterThem) {
    ScratchDir dir;
    const std::string file = dir / "palette.avi";
    WriteBytes(file, PaletteChangeAVI());
    TPxImageIO io;
    ASSERT_EQ(io.OpenAVIFile(file), 2);
    // Red, green, blue of pixels 0 and 1 of each frame.
    const std::array<int, 3> expected[2][2] = {{{0, 0, 255}, {255, 0, 0}}, {{0, 255, 0}, {255, 0, 0}}};
    for (uint32_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        io.LoadAVIFrame(frame);
        ASSERT_FALSE(io.Aborting);
        for (int x = 0; x < 2; ++x) {
            const TRGB c = io.PxBitmap()->GetPixelRGB(x, 0);
            EXPECT_EQ((std::array<int, 3>{c.r, c.g, c.b}), expected[frame][x]) << x;
        }
    }
    // Reading the second frame first, and the first one after, gives the same colours.
    TPxImageIO again;
    again.OpenAVIFile(file);
    again.LoadAVIFrame(1);
    EXPECT_EQ(again.PxBitmap()->GetPixelRGB(0, 0).g, 255);
    again.LoadAVIFrame(0);
    EXPECT_EQ(again.PxBitmap()->GetPixelRGB(0, 0).b, 255);
    EXPECT_EQ(again.PxBitmap()->GetPixelRGB(0, 0).g, 0);
}

TEST(AVIFrames, LoadingAVideoFileGivesItsFirstFrame) {
    ScratchDir dir;
    const std::string file = MakeAVI(dir, "clip.avi", "-c:v mjpeg -q:v 2", 3);
    const Pnm first = FfmpegFrame(file, 0);
    for (bool byContent : {false, true}) {
        SCOPED_TRACE(byContent);
        TPxImageIO io;
        if (byContent)
            io.LoadFromFileByContent(file);
        else
            io.LoadFromFile(file);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params().FileType, ioAVI);
        EXPECT_EQ(io.Params().FileName, file);
        int maxDiff = 0;
        double meanDiff = 0;
        Compare(*io.PxBitmap(), first, maxDiff, meanDiff);
        EXPECT_LT(meanDiff, 3);
    }
    // A coding we cannot decode fails the load rather than leaving the previous picture.
    const std::string mpeg4 = MakeAVI(dir, "mpeg4.avi", "-c:v mpeg4", 2);
    TPxImageIO io;
    io.LoadFromFile(file);
    io.LoadFromFile(mpeg4);
    EXPECT_TRUE(io.Aborting);
}

TEST(AVIFrames, RunLengthFramesBuildOnTheFrameBefore) {
    // 6 x 2, 8 bits, rows bottom up. Frame 0 paints the bottom row red and the top row green; frame 1
    // skips one pixel and paints two blue, leaving the rest as frame 0 left it. (A chunk of exactly
    // the uncompressed size would be taken as uncompressed: these are shorter.)
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0}; // blue, red, green
    const std::vector<uint8_t> key = {6, 1, 0, 0, 6, 2, 0, 1};
    const std::vector<uint8_t> delta = {0, 2, 1, 0, 2, 0, 0, 1};
    ScratchDir dir;
    WriteBytes(dir / "rle.avi", TinyAVI(6, 2, 8, 1, palette, {{"00dc", key}, {"00dc", delta}, {"00dc", {}}}));
    TPxImageIO io;
    ASSERT_EQ(io.OpenAVIFile(dir / "rle.avi"), 3);
    auto row = [&](int Y) {
        std::string colours;
        for (int x = 0; x < 6; ++x) {
            const uint32_t c = PackRGB(io.PxBitmap()->GetPixelRGB(x, Y));
            colours += c == 0xFF0000 ? 'r' : c == 0x00FF00 ? 'g' : c == 0x0000FF ? 'b' : '?';
        }
        return colours;
    };
    for (uint32_t i : {1u, 0u, 2u}) {
        SCOPED_TRACE(i);
        io.LoadAVIFrame(i);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(row(0), "gggggg");
        EXPECT_EQ(row(1), i == 0 ? "rrrrrr" : "rbbrrr") << "the empty third chunk repeats the second frame";
    }
    // A damaged chunk is not delivered and the reader starts afresh for the next frame.
    std::vector<uint8_t> bad = delta;
    bad[1] = 3; // a literal run of 3 that the chunk does not hold
    bad.resize(3);
    WriteBytes(dir / "bad.avi", TinyAVI(6, 2, 8, 1, palette, {{"00dc", key}, {"00dc", bad}}));
    ASSERT_EQ(io.OpenAVIFile(dir / "bad.avi"), 2);
    io.LoadAVIFrame(0);
    EXPECT_EQ(row(1), "rrrrrr");
}
