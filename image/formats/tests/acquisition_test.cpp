// Acquisition without devices: the scanner and capture objects exist, report that nothing is present and
// answer as an empty graph; the TWAIN clean-up releases a proxy window and logs each step when asked.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/pixel_helpers.h"
#include "image/formats/acquisition.h"
#include "image/formats/audio_capture.h"
#include "image/formats/capture.h"
#include "image/formats/capture_writer.h"
#include "image/formats/image_io.h"
#include "image/formats/v4l2_capture.h"
#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/display/headless_display.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

using namespace fmt_test;

TEST(Acquisition, ScannerObjectHasNoDeviceAndReportsProgressThroughItsComponent) {
    TPxImageIO io;
    TPxWia *wia = io.GetWia();
    ASSERT_NE(wia, nullptr);
    EXPECT_EQ(io.GetWia(), wia);
    EXPECT_EQ(wia->DeviceManager(), nullptr);
    EXPECT_EQ(wia->Owner(), &io);
    EXPECT_TRUE(OleInitializedByImage);
    int seen = -1;
    io.OnProgress = [&](TObject *, int p) { seen = p; };
    ASSERT_TRUE(wia->ProgressCallback);
    EXPECT_TRUE(wia->ProgressCallback(30));
    EXPECT_EQ(seen, 30);
    io.Aborting = true;
    EXPECT_FALSE(wia->ProgressCallback(40));
}

TEST(Acquisition, CaptureConnectsToNothing) {
    if (!ListCaptureDevices().empty())
        GTEST_SKIP() << "a capture device is present: " << ListCaptureDevices().front().Path;
    TPxImageIO io;
    TPxDirectShow *ds = io.GetDirectShow();
    ASSERT_EQ(io.GetDirectShow(), ds);
    ds->GrabFrames = true;
    ds->Connect();
    EXPECT_FALSE(ds->GetConnected());
    EXPECT_EQ(ds->LastError, "No video capture device is present.");
    ds->Pause();
    EXPECT_EQ(ds->GetState(), 0);
    EXPECT_EQ(ds->GetDuration(), 0);
    EXPECT_EQ(ds->GetFrameTime(), 0);
    EXPECT_TRUE(ds->VideoFormats.empty());
    EXPECT_EQ(ds->InputPins->Count(), 0);
    TPxBitmap b;
    b.Allocate(4, 3, px24RGB);
    ds->GetBitmap(b);
    EXPECT_EQ(b.Width(), 4);
    // Sound alone, from a device that is not there: that device is what the error names.
    ds->AudioCaptureDevice = "hw:99";
    ds->Connect();
    EXPECT_FALSE(ds->GetConnected());
    EXPECT_EQ(ds->LastError, "The audio capture device \"hw:99\" cannot be opened.");
    ds->Disconnect();
    ds->Disconnect(); // twice is harmless
}

namespace {

// Five frames of 32 x 24 of ffmpeg's test pattern, 25 a second, coded losslessly, with a 440 Hz tone of
// 22,050 samples a second as 16-bit PCM when asked; empty when ffmpeg failed.
std::string MakeClip(const ScratchDir &Dir, bool WithSound = false) {
    const std::string file = Dir / (WithSound ? "sound.mkv" : "clip.mkv");
    int rc = -1;
    RunTool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=25 " +
                std::string(WithSound ? "-f lavfi -i sine=frequency=440:sample_rate=22050 -c:a pcm_s16le " : "") +
                "-t 0.2 -c:v ffv1 " + file,
            &rc);
    return rc == 0 ? file : "";
}

// Frame Index of a video file as ffmpeg itself gives it, 24-bit RGB.
Pnm FfmpegFrame(const std::string &File, int Index) {
    return ParsePnm(RunTool("ffmpeg -nostdin -loglevel error -i " + File + " -vf 'select=eq(n\\," +
                            std::to_string(Index) + ")' -frames:v 1 -f image2pipe -c:v ppm -"));
}

// The largest difference of a channel between a picture and a reference of its size.
int WorstDifference(const Pnm &Ref, const std::function<TRGB(int X, int Y)> &Pixel) {
    int worst = 0;
    for (int y = 0; y < Ref.Height; ++y)
        for (int x = 0; x < Ref.Width; ++x) {
            const TRGB p = Pixel(x, y);
            const size_t at = (size_t(y) * Ref.Width + x) * 3;
            worst = std::max({worst, std::abs(p.r - int(Ref.Samples[at])), std::abs(p.g - int(Ref.Samples[at + 1])),
                              std::abs(p.b - int(Ref.Samples[at + 2]))});
        }
    return worst;
}

} // namespace

TEST(Acquisition, AMediaFilePlaysFrameByFrame) {
    ScratchDir dir;
    const std::string file = MakeClip(dir);
    ASSERT_FALSE(file.empty());
    TPxDirectShow ds;
    ds.FileInput = file;
    ds.GrabFrames = true;
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected()) << ds.LastError;
    ds.Pause();
    EXPECT_EQ(ds.GetState(), 1);
    ds.SetTimeFormat(5);
    EXPECT_EQ(ds.GetDuration(), 2'000'000); // 5 frames of 40 ms
    EXPECT_EQ(ds.GetFrameTime(), 400'000);
    ds.SetTimeFormat(1);
    EXPECT_EQ(ds.GetDuration(), 5);
    TPxBitmap b;
    for (int i : {3, 1, 4}) {
        SCOPED_TRACE(i);
        ds.SetPosition(i);
        ds.GetBitmap(b);
        const Pnm ref = FfmpegFrame(file, i);
        ASSERT_EQ(b.Width(), ref.Width);
        ASSERT_EQ(b.PixelFormat(), px24RGB);
        EXPECT_LE(WorstDifference(ref, [&](int X, int Y) { return b.GetPixelRGB(X, Y); }), 2);
    }
    // Media time positions pick the frame they fall in.
    ds.SetTimeFormat(5);
    TPxBitmap again;
    ds.SetPosition(4 * 400'000 + 10);
    ds.GetBitmap(again);
    EXPECT_EQ(std::memcmp(again.ScanLine(10), b.ScanLine(10), 96), 0);
    // A sample handed over as a bottom-up block of the connected size is taken as it is.
    std::vector<uint8_t> block(32 * 3 * 24, 0);
    block[0] = 200; // bottom row, first pixel, blue
    ds.GetSample(block.data(), block.size(), again);
    EXPECT_EQ(again.GetPixelRGB(0, 23).b, 200);
    EXPECT_EQ(again.GetPixelRGB(0, 0).b, 0);
    ds.GetSample(block.data(), block.size() - 1, again); // wrong size: left alone
    EXPECT_EQ(again.GetPixelRGB(0, 23).b, 200);
    // A video sample is a frame, a frame two fields; bytes find the frame whose data holds them.
    const struct {
        int Kind;
        int64_t Duration, Position;
        int Frame;
    } formats[] = {{2, 5, 3, 3}, {3, 10, 5, 2}, {0, 10, 5, 2}}; // "none" leaves the fields
    for (const auto &f : formats) {
        SCOPED_TRACE(f.Kind);
        ds.SetTimeFormat(f.Kind);
        EXPECT_EQ(ds.GetDuration(), f.Duration);
        ds.SetPosition(f.Position);
        ds.GetBitmap(again);
        EXPECT_LE(WorstDifference(FfmpegFrame(file, f.Frame), [&](int X, int Y) { return again.GetPixelRGB(X, Y); }), 2);
    }
    const std::vector<uint8_t> probed =
        RunTool("ffprobe -v error -select_streams v:0 -show_entries packet=pos -of csv=p=0 " + file);
    std::vector<int64_t> offsets;
    std::istringstream lines(std::string(probed.begin(), probed.end()));
    for (std::string line; std::getline(lines, line);)
        offsets.push_back(std::stoll(line));
    ASSERT_EQ(offsets.size(), 5u);
    ds.SetTimeFormat(4);
    EXPECT_EQ(ds.GetDuration(), int64_t(std::filesystem::file_size(file)));
    ds.SetPosition(offsets[3] + 1);
    ds.GetBitmap(again);
    EXPECT_LE(WorstDifference(FfmpegFrame(file, 3), [&](int X, int Y) { return again.GetPixelRGB(X, Y); }), 2);
    ds.Disconnect();
    EXPECT_FALSE(ds.GetConnected());
    EXPECT_EQ(ds.GetDuration(), 0);

    ds.FileInput = dir / "missing.mkv";
    ds.Connect();
    EXPECT_FALSE(ds.GetConnected());
    EXPECT_NE(ds.LastError.find("cannot be played"), std::string::npos);
}

TEST(Acquisition, CaptureFormatsAreNamedChosenAndConverted) {
    const struct {
        uint32_t Format;
        const char *Name;
    } names[] = {{V4L2_PIX_FMT_YUYV, "YUY2"}, {V4L2_PIX_FMT_MJPEG, "MJPG"}, {V4L2_PIX_FMT_BGR24, "RGB24"},
                 {V4L2_PIX_FMT_YUV420, "IYUV"}, {V4L2_PIX_FMT_RGB565, "RGB565"}, {v4l2_fourcc('Q', 'Q', 'Q', 'Q'), ""}};
    for (const auto &n : names)
        EXPECT_EQ(CaptureSubtypeName(n.Format), n.Name);
    EXPECT_EQ(VideoStandardNames(V4L2_STD_NTSC_M | V4L2_STD_PAL_B), "NTSC_M PAL_B");
    EXPECT_EQ(VideoStandardNames(V4L2_STD_SECAM_LC | V4L2_STD_PAL_Nc), "SECAM_L1 PAL_N_COMBO");
    EXPECT_EQ(VideoStandardNames(0), "");

    EXPECT_EQ(ChooseCaptureFormat({V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV}), V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(ChooseCaptureFormat({V4L2_PIX_FMT_H264, V4L2_PIX_FMT_MJPEG}), V4L2_PIX_FMT_MJPEG);
    EXPECT_EQ(ChooseCaptureFormat({V4L2_PIX_FMT_H264, V4L2_PIX_FMT_YVU420}), 0u) << "nothing we convert";

    // One YUYV pixel pair each (BT.601, studio range).
    auto near = [](TRGB P, int R, int G, int B) {
        return std::abs(P.r - R) <= 6 && std::abs(P.g - G) <= 6 && std::abs(P.b - B) <= 6;
    };
    const struct {
        std::vector<uint8_t> Pair;
        int R, G, B;
    } colours[] = {{{235, 128, 235, 128}, 255, 255, 255}, {{16, 128, 16, 128}, 0, 0, 0}, {{81, 90, 81, 240}, 255, 0, 0}};
    TPxBitmap b;
    for (const auto &c : colours) {
        ASSERT_TRUE(CapturedFrameToBitmap(V4L2_PIX_FMT_YUYV, 2, 1, 4, c.Pair.data(), c.Pair.size(), b));
        ASSERT_EQ(b.PixelFormat(), px24RGB);
        EXPECT_TRUE(near(b.GetPixelRGB(1, 0), c.R, c.G, c.B)) << c.R << "," << c.G << "," << c.B;
    }
    // BGR24 rows padded to 8 bytes: the padding is skipped.
    const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 12, 99, 99};
    ASSERT_TRUE(CapturedFrameToBitmap(V4L2_PIX_FMT_BGR24, 2, 2, 8, bgr.data(), bgr.size(), b));
    EXPECT_EQ(PackRGB(b.GetPixelRGB(0, 1)), 0x090807u);
    EXPECT_EQ(PackRGB(b.GetPixelRGB(1, 1)), 0x0C0B0Au);
    EXPECT_FALSE(CapturedFrameToBitmap(V4L2_PIX_FMT_BGR24, 2, 2, 8, bgr.data(), bgr.size() - 3, b)) << "short";
    EXPECT_FALSE(CapturedFrameToBitmap(V4L2_PIX_FMT_H264, 2, 2, 8, bgr.data(), bgr.size(), b));
    // A Motion-JPEG frame goes through the JPEG codec.
    TPxImageIO jpeg;
    jpeg.PxBitmap()->Allocate(16, 8, px24RGB);
    jpeg.PxBitmap()->Fill(0x00FF00);
    TMemoryStream m;
    jpeg.SaveToStreamJPEG(m);
    ASSERT_TRUE(CapturedFrameToBitmap(V4L2_PIX_FMT_MJPEG, 16, 8, 0, static_cast<const uint8_t *>(m.Memory()),
                                      size_t(m.Size()), b));
    EXPECT_TRUE(near(b.GetPixelRGB(5, 5), 0, 255, 0));
    EXPECT_FALSE(CapturedFrameToBitmap(V4L2_PIX_FMT_MJPEG, 32, 8, 0, static_cast<const uint8_t *>(m.Memory()),
                                       size_t(m.Size()), b))
        << "a frame of another size than the stream's";
}

namespace {

// A V4L2 camera in place of a device node: YUYV at 160 x 120 or 320 x 240 (15 or 30 frames a second) and
// H.264, which we do not convert; one input. Its rows carry 16 bytes of padding. It fills each buffer
// with a grey level of its own and goes away after Frames frames.
class TFakeV4L2 : public TV4L2Device {
  public:
    struct TLog {
        bool StreamOn = false, StreamOff = false;
        int Unmapped = 0;
        uint32_t Width = 0, Height = 0;
    };
    TFakeV4L2(int Frames, TLog &Log) : FFrames(Frames), FLog(Log) {}
    int Ioctl(unsigned long Request, void *Arg) override {
        switch (Request) {
        case VIDIOC_ENUM_FMT: {
            auto *d = static_cast<v4l2_fmtdesc *>(Arg);
            const uint32_t formats[] = {V4L2_PIX_FMT_H264, V4L2_PIX_FMT_YUYV};
            if (d->index >= 2)
                return Fail();
            d->pixelformat = formats[d->index];
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto *f = static_cast<v4l2_frmsizeenum *>(Arg);
            const bool yuyv = f->pixel_format == V4L2_PIX_FMT_YUYV;
            if (f->index >= (yuyv ? 2u : 1u))
                return Fail();
            f->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            f->discrete = yuyv ? v4l2_frmsize_discrete{160u * (f->index + 1), 120u * (f->index + 1)}
                               : v4l2_frmsize_discrete{640, 480};
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto *i = static_cast<v4l2_frmivalenum *>(Arg);
            if (i->index >= 2)
                return Fail();
            i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            i->discrete = {1, i->index == 0 ? 15u : 30u};
            return 0;
        }
        case VIDIOC_ENUMINPUT: {
            auto *in = static_cast<v4l2_input *>(Arg);
            if (in->index >= 1)
                return Fail();
            std::strcpy(reinterpret_cast<char *>(in->name), "Camera 1");
            in->std = V4L2_STD_NTSC_M;
            return 0;
        }
        case VIDIOC_S_FMT: {
            v4l2_pix_format &p = static_cast<v4l2_format *>(Arg)->fmt.pix;
            FLog.Width = p.width;
            FLog.Height = p.height;
            p.bytesperline = p.width * 2 + 16;
            p.sizeimage = p.bytesperline * p.height;
            FFormat = p;
            return 0;
        }
        case VIDIOC_G_PARM:
            static_cast<v4l2_streamparm *>(Arg)->parm.capture.timeperframe = {1, 30};
            return 0;
        case VIDIOC_REQBUFS:
            static_cast<v4l2_requestbuffers *>(Arg)->count = 2;
            FBuffers.assign(2, std::vector<uint8_t>(FFormat.sizeimage));
            return 0;
        case VIDIOC_QUERYBUF: {
            auto *b = static_cast<v4l2_buffer *>(Arg);
            b->length = FFormat.sizeimage;
            b->m.offset = b->index * 4096;
            return 0;
        }
        case VIDIOC_QBUF:
            FQueued.push_back(static_cast<v4l2_buffer *>(Arg)->index);
            return 0;
        case VIDIOC_DQBUF: {
            if (FQueued.empty()) {
                errno = EAGAIN;
                return -1;
            }
            auto *b = static_cast<v4l2_buffer *>(Arg);
            b->index = FQueued.front();
            FQueued.erase(FQueued.begin());
            std::vector<uint8_t> &buf = FBuffers[b->index];
            std::fill(buf.begin(), buf.end(), 0xFF); // what the padding holds: a colour no frame has
            for (uint32_t y = 0; y < FFormat.height; ++y)
                for (uint32_t x = 0; x < FFormat.width * 2; ++x) // luma at even bytes, neutral chroma
                    buf[y * FFormat.bytesperline + x] = x % 2 ? 128 : Luma(FSent);
            ++FSent;
            b->bytesused = FFormat.sizeimage;
            return 0;
        }
        case VIDIOC_STREAMON:
            FLog.StreamOn = true;
            return 0;
        case VIDIOC_STREAMOFF:
            FLog.StreamOff = true;
            return 0;
        default:
            return Fail();
        }
    }
    void *Map(size_t Length, int64_t Offset) override {
        const size_t i = size_t(Offset / 4096);
        return i < FBuffers.size() && Length == FBuffers[i].size() ? FBuffers[i].data() : nullptr;
    }
    void Unmap(void *, size_t) override { ++FLog.Unmapped; }
    int Wait(int) override { return FSent < FFrames ? 1 : -1; }
    // The luma of frame I: 16 (black), 126, 235 (white), ...
    static uint8_t Luma(int I) { return uint8_t(16 + (I % 3) * 109.5); }

  private:
    static int Fail() {
        errno = EINVAL;
        return -1;
    }
    int FFrames, FSent = 0;
    TLog &FLog;
    v4l2_pix_format FFormat{};
    std::vector<std::vector<uint8_t>> FBuffers;
    std::vector<uint32_t> FQueued;
};

} // namespace

TEST(Acquisition, TheV4L2RoadChoosesAFormatStreamsAndNoticesTheDeviceGoing) {
    TFakeV4L2::TLog log;
    AnsiString error;
    std::shared_ptr<TCaptureStream> stream = TCaptureStream::Open(std::make_unique<TFakeV4L2>(3, log), "fake", error);
    ASSERT_TRUE(stream) << error;
    // YUYV, the format we convert, at its largest size.
    EXPECT_EQ(log.Width, 320u);
    EXPECT_EQ(log.Height, 240u);
    EXPECT_TRUE(log.StreamOn);
    EXPECT_EQ(stream->FrameTime(), 333'333);
    TPxDirectShow ds;
    ds.VideoCaptureFilter = stream;
    ds.GrabFrames = true;
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected());
    ASSERT_EQ(ds.VideoFormats.size(), 2u);
    EXPECT_EQ(ds.VideoFormats[0]->Format, ""); // H.264 has no name in the list
    const TPxVideoFormat &yuyv = *ds.VideoFormats[1];
    EXPECT_EQ(yuyv.Format, "YUY2");
    EXPECT_EQ(yuyv.MinWidth, 160);
    EXPECT_EQ(yuyv.MaxHeight, 240);
    EXPECT_EQ(yuyv.BitRate, 320 * 240 * 16 * 30) << "the fastest rate at the largest size";
    EXPECT_EQ(yuyv.VideoStandards, "NTSC_M");
    EXPECT_EQ(ds.InputPins->Strings(0), "Camera 1");
    // Frames come in turn, padding skipped; then the device is gone.
    TPxBitmap b;
    const int expected[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(stream->Next(b, 100), 1);
        ASSERT_EQ(b.Width(), 320);
        int off = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const TRGB p = b.GetPixelRGB(x, y);
                off += std::abs(p.r - expected[i]) > 3 || std::abs(p.g - expected[i]) > 3 || std::abs(p.b - expected[i]) > 3;
            }
        EXPECT_EQ(off, 0) << "frame " << i;
    }
    EXPECT_EQ(stream->Next(b, 100), -1);
    ds.Disconnect();
    ds.VideoCaptureFilter.reset();
    stream.reset();
    EXPECT_TRUE(log.StreamOff);
    EXPECT_EQ(log.Unmapped, 2);

    // A device offering only what we cannot convert is refused by name.
    struct TOnlyH264 : TFakeV4L2 {
        using TFakeV4L2::TFakeV4L2;
        int Ioctl(unsigned long Request, void *Arg) override {
            if (Request == VIDIOC_ENUM_FMT && static_cast<v4l2_fmtdesc *>(Arg)->index > 0) {
                errno = EINVAL;
                return -1;
            }
            return TFakeV4L2::Ioctl(Request, Arg);
        }
    };
    EXPECT_FALSE(TCaptureStream::Open(std::make_unique<TOnlyH264>(1, log), "fake", error));
    EXPECT_EQ(error, "The capture device \"fake\" offers no picture format this program reads.");
}

TEST(Acquisition, ACaptureDeviceGivesAFrame) {
    const std::vector<TCaptureDevice> devices = ListCaptureDevices();
    if (devices.empty())
        GTEST_SKIP() << "no capture device: no /dev/video* answers as one";
    TPxDirectShow ds;
    ds.VideoCaptureDevice = devices.front().Path;
    ds.GrabFrames = true;
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected()) << ds.LastError;
    EXPECT_FALSE(ds.VideoFormats.empty());
    TPxBitmap b;
    ds.GetBitmap(b);
    EXPECT_GT(b.Width(), 0);
    EXPECT_EQ(b.PixelFormat(), px24RGB);
}

TEST(Acquisition, TWAINCleanUpReleasesAndLogs) {
    THeadlessDisplay display;
    ScratchDir dir;
    TWAINLogFileName = dir / "twain.log";
    WNDCLASS c;
    c.lpfnWndProc = &DefWindowProc;
    c.lpszClassName = "TwainProxy";
    RegisterClass(c);
    HWND proxy = CreateWindowEx(0, "TwainProxy", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
    ASSERT_TRUE(IsWindow(proxy));
    {
        TPxTWainParams params;
        params.Shared.ProxyWindow = proxy;
    }
    EXPECT_FALSE(IsWindow(proxy));
    {
        TPxTWainParams untouched; // nothing left by an acquisition: nothing to release, nothing logged
    }
    std::ifstream log(TWAINLogFileName);
    std::string first, second, third;
    std::getline(log, first);
    std::getline(log, second);
    EXPECT_FALSE(std::getline(log, third));
    const std::regex stamp(R"(\S+ \S+(?: [AP]M)? : (.*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, stamp)) << first;
    EXPECT_EQ(m[1], "DestroyProxyWindow");
    ASSERT_TRUE(std::regex_match(second, m, stamp)) << second;
    EXPECT_EQ(m[1], "  DestroyProxyWindow : destroyed");

    // A context whose manager is loaded but not forced stays loaded for later use.
    TPxTWContext ctx;
    PxTWInitIdentity(ctx);
    EXPECT_EQ(ctx.AppId.ProtocolMinor, 9);
    EXPECT_EQ(ctx.AppId.SupportedGroups, 3u);
    EXPECT_EQ(ctx.AppId.ProductName.Text[0], ' ');
    ctx.State = 2;
    EXPECT_TRUE(PxTW_UnloadSourceManager(ctx, false));
    TWAINLogFileName.clear();
}

TEST(Acquisition, BitRatesFollowSizeDepthAndFrameRate) {
    const struct {
        uint32_t Format;
        int Width, Height;
        uint32_t Num, Den;
        int BitRate;
    } cases[] = {
        {V4L2_PIX_FMT_YUYV, 640, 480, 1, 30, 640 * 480 * 16 * 30},
        {V4L2_PIX_FMT_BGR24, 320, 240, 1, 25, 320 * 240 * 24 * 25},
        {V4L2_PIX_FMT_NV12, 1280, 720, 1001, 30000, 331'444'555}, // 1280 x 720 x 12 x 30000 / 1001, rounded down
        {V4L2_PIX_FMT_MJPEG, 160, 120, 1, 15, 160 * 120 * 24 * 15},
        {V4L2_PIX_FMT_YUYV, 640, 480, 0, 0, 0},                   // no interval known
        {v4l2_fourcc('Q', 'Q', 'Q', 'Q'), 640, 480, 1, 30, 0},    // a format without a depth
        {V4L2_PIX_FMT_XBGR32, 8192, 8192, 1, 120, INT32_MAX},     // more than the field holds
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptureBitRate(c.Format, c.Width, c.Height, c.Num, c.Den), c.BitRate) << c.Width << "x" << c.Height;
}

namespace {

// A camera in place of a V4L2 device: Count frames of a colour each, then it reports itself gone.
class TFakeCamera : public TVideoCaptureSource {
  public:
    explicit TFakeCamera(int Count) : FCount(Count) {}
    int Width() const override { return 30; } // rows of 90 bytes: an AVI pads them to 92
    int Height() const override { return 16; }
    int64_t FrameTime() const override { return 400'000; }
    std::vector<TCaptureFormat> Formats() const override {
        TCaptureFormat f;
        f.PixelFormat = V4L2_PIX_FMT_YUYV;
        f.MaxWidth = 30;
        f.MaxHeight = 16;
        f.BitRate = CaptureBitRate(f.PixelFormat, 30, 16, 1, 25);
        return {f};
    }
    std::vector<AnsiString> Inputs() const override { return {"Camera 1"}; }
    int Next(TPxBitmap &Out, int) override {
        if (FSent == FCount)
            return -1;
        Out.Allocate(30, 16, px24RGB);
        const uint32_t c = Colour(FSent++);
        Out.Fill(double(RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c))));
        std::memset(Out.ScanLine(0), 0, 3); // top left black: shows which way up the file keeps rows
        return 1;
    }
    // Frame I's colour, 0xRRGGBB.
    static uint32_t Colour(int I) { return I % 2 ? 0x2080E0u : 0xE04020u; }

  private:
    int FCount, FSent = 0;
};

// A microphone in place of an ALSA device: Total frames of a stereo ramp, then it reports itself gone.
class TFakeMicrophone : public TAudioCaptureSource {
  public:
    explicit TFakeMicrophone(int Total) : FTotal(Total) {}
    int SampleRate() const override { return 22050; }
    int Channels() const override { return 2; }
    int Read(int16_t *Samples, int Frames, int) override {
        if (FDone == FTotal)
            return -1;
        const int n = std::min(Frames, FTotal - FDone);
        for (int i = 0; i < n; ++i, ++FDone) {
            Samples[2 * i] = Sample(FDone, 0);
            Samples[2 * i + 1] = Sample(FDone, 1);
        }
        return n;
    }
    static int16_t Sample(int Frame, int Channel) { return int16_t((Frame * 7 + Channel * 1000) % 20000 - 10000); }

  private:
    int FTotal, FDone = 0;
};

// Waits (at most about ten seconds) for the object to report an event and returns it; 0 when none came.
int WaitForEvent(TPxDirectShow &Ds) {
    int code = 0;
    for (int i = 0; i < 1000 && !Ds.GetEvent(code); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return code;
}

std::string Probe(const std::string &File, const std::string &Stream, const std::string &Entries) {
    const std::vector<uint8_t> out = RunTool("ffprobe -v error -count_frames -select_streams " + Stream +
                                             " -show_entries stream=" + Entries + " -of csv=p=0 " + File);
    std::string s(out.begin(), out.end());
    while (!s.empty() && (s.back() == '\n' || s.back() == ','))
        s.pop_back();
    return s;
}

} // namespace

TEST(Acquisition, ACaptureSourceIsTakenFrameByFrameAndItsLossIsAnEvent) {
    TPxDirectShow ds;
    ds.VideoCaptureFilter = std::make_shared<TFakeCamera>(3);
    ds.GrabFrames = true;
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected()) << ds.LastError;
    ASSERT_EQ(ds.VideoFormats.size(), 1u);
    EXPECT_EQ(ds.VideoFormats[0]->Format, "YUY2");
    EXPECT_EQ(ds.VideoFormats[0]->BitRate, 30 * 16 * 16 * 25);
    EXPECT_EQ(ds.InputPins->Strings(0), "Camera 1");
    EXPECT_EQ(ds.GetFrameTime(), 400'000);
    // Not running: a frame is pulled from the source.
    TPxBitmap b;
    ds.GetBitmap(b);
    EXPECT_EQ(PackRGB(b.GetPixelRGB(5, 5)), TFakeCamera::Colour(0));
    ds.Run();
    EXPECT_EQ(ds.GetState(), 2);
    EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_ERRORABORT) << "the source ran out";
    // Running, the grabber keeps the last frame the thread took.
    ds.GetBitmap(b);
    EXPECT_EQ(PackRGB(b.GetPixelRGB(5, 5)), TFakeCamera::Colour(2));
    ds.Pause();
    int code = 0;
    EXPECT_TRUE(ds.GetEvent(code));
    EXPECT_EQ(code, TPxDirectShow::EC_PAUSED);
    EXPECT_FALSE(ds.GetEvent(code));

    // A video codec takes the grabber's place: nothing is grabbed.
    ds.VideoCaptureFilter = std::make_shared<TFakeCamera>(3);
    ds.VideoCodec = "mjpeg";
    ds.Connect();
    TPxBitmap untouched;
    untouched.Allocate(2, 2, px24RGB);
    ds.GetBitmap(untouched);
    EXPECT_EQ(untouched.Width(), 2);
}

TEST(Acquisition, CapturedPicturesAndSoundAreWrittenToTheOutputFile) {
    ScratchDir dir;
    const struct {
        const char *Name, *VideoCodec, *AudioCodec, *VideoName, *AudioName;
    } cases[] = {
        {"capture.avi", "", "", "rawvideo", "pcm_s16le"},
        {"capture.ASF", "wmv2", "mp2", "wmv2", "mp2"},
        {"plain.asf", "", "", "wmv2", "pcm_s16le"}, // ASF holds no uncompressed pictures
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir / c.Name;
        TPxDirectShow ds;
        ds.VideoCaptureFilter = std::make_shared<TFakeCamera>(6);
        ds.AudioCaptureFilter = std::make_shared<TFakeMicrophone>(22050);
        ds.OutputFile = file;
        ds.VideoCodec = c.VideoCodec;
        ds.AudioCodec = c.AudioCodec;
        ds.GrabFrames = true;
        ds.Connect();
        ASSERT_TRUE(ds.GetConnected());
        ASSERT_EQ(ds.LastError, "");
        ds.Run();
        // Both sources end; each says so.
        EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_ERRORABORT);
        EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_ERRORABORT);
        ds.Disconnect();
        EXPECT_EQ(ds.LastError, "");
        EXPECT_EQ(Probe(file, "v:0", "codec_name,width,height,nb_read_frames"),
                  std::string(c.VideoName) + ",30,16,6");
        EXPECT_EQ(Probe(file, "a:0", "codec_name,sample_rate,channels"), std::string(c.AudioName) + ",22050,2");
    }
    // The uncompressed file holds the pictures and the sound exactly, the right way up, for ffmpeg and for
    // our own AVI reader.
    const std::string avi = dir / "capture.avi";
    const Pnm frame = ParsePnm(RunTool("ffmpeg -nostdin -loglevel error -i " + avi +
                                       " -vf 'select=eq(n\\,1)' -frames:v 1 -f image2pipe -c:v ppm -"));
    ASSERT_EQ(frame.Width, 30);
    EXPECT_EQ(frame.Samples[0] + frame.Samples[1] + frame.Samples[2], 0) << "top left stays black";
    const size_t mid = (5 * 30 + 5) * 3;
    EXPECT_EQ((uint32_t(frame.Samples[mid]) << 16) | (frame.Samples[mid + 1] << 8) | frame.Samples[mid + 2],
              TFakeCamera::Colour(1));
    TPxImageIO io;
    io.LoadFromFile(avi);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(0, 0)), 0u);
    EXPECT_EQ(PackRGB(io.PxBitmap()->GetPixelRGB(5, 5)), TFakeCamera::Colour(0));
    const std::vector<uint8_t> pcm = RunTool("ffmpeg -nostdin -loglevel error -i " + avi + " -f s16le -");
    ASSERT_EQ(pcm.size(), size_t(22050) * 4);
    bool same = true;
    for (int i = 0; i < 22050 && same; ++i)
        for (int ch = 0; ch < 2; ++ch)
            same = same && int16_t(pcm[size_t(i) * 4 + ch * 2] | (pcm[size_t(i) * 4 + ch * 2 + 1] << 8)) ==
                               TFakeMicrophone::Sample(i, ch);
    EXPECT_TRUE(same);
}

TEST(Acquisition, PicturesTakenLateLeaveAGapAndKeepTime) {
    ScratchDir dir;
    const std::string file = dir / "late.avi";
    TCaptureFileSetup setup;
    setup.Width = 16;
    setup.Height = 8;
    setup.FrameTime = 400'000;
    AnsiString error;
    auto writer = TCaptureWriter::Open(file, setup, error);
    ASSERT_TRUE(writer) << error;
    TPxBitmap b;
    b.Allocate(16, 8, px24RGB);
    b.Fill(0);
    // Taken at 0 ms, at 170 ms (nearest slot 4), at 175 ms (slot 4 is taken: the next one), then untimed.
    for (int64_t at : {0LL, 1'700'000LL, 1'750'000LL, -1LL})
        EXPECT_TRUE(writer->WriteVideo(b, at));
    EXPECT_TRUE(writer->Finish());
    const std::vector<uint8_t> out = RunTool("ffprobe -v error -show_entries packet=pts -of csv=p=0 " + file);
    EXPECT_EQ(std::string(out.begin(), out.end()), "0\n4\n5\n6\n");
}

TEST(Acquisition, AnOutputFileThatCannotBeWrittenIsReported) {
    ScratchDir dir;
    const struct {
        std::string File, VideoCodec, Error;
    } cases[] = {
        {dir / "capture.mov", "", ""}, // another extension adds no output
        {dir / "capture.avi", "nonesuch", "The video codec \"nonesuch\" is not available."},
        {dir / "missing/capture.avi", "", "cannot be created"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        TPxDirectShow ds;
        ds.VideoCaptureFilter = std::make_shared<TFakeCamera>(2);
        ds.OutputFile = c.File;
        ds.VideoCodec = c.VideoCodec;
        ds.GrabFrames = true;
        ds.Connect();
        EXPECT_TRUE(ds.GetConnected()) << "the capture still runs without its file";
        if (c.Error.empty())
            EXPECT_EQ(ds.LastError, "");
        else
            EXPECT_NE(ds.LastError.find(c.Error), std::string::npos) << ds.LastError;
        ds.Run();
        EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_ERRORABORT);
        ds.Disconnect();
        EXPECT_FALSE(FileExists(c.File));
    }
}

TEST(Acquisition, APlayingMediaFilePushesItsFramesAndEndsComplete) {
    ScratchDir dir;
    const std::string file = MakeClip(dir);
    ASSERT_FALSE(file.empty());
    const std::string copy = dir / "copy.avi";
    TPxDirectShow ds;
    ds.FileInput = file;
    ds.OutputFile = copy;
    ds.GrabFrames = true;
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected()) << ds.LastError;
    ds.SetTimeFormat(1);
    ds.SetPosition(1); // playing starts after the frame shown
    ds.Run();
    EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_COMPLETE);
    TPxBitmap last;
    ds.GetBitmap(last);
    ds.Disconnect();
    // Frames 2 to 4 went into the file; the last one is what the grabber holds.
    EXPECT_EQ(Probe(copy, "v:0", "codec_name,width,height,nb_read_frames"), "rawvideo,32,24,3");
    const Pnm ref = FfmpegFrame(file, 4), written = FfmpegFrame(copy, 2);
    ASSERT_EQ(ref.Width, 32);
    ASSERT_EQ(written.Samples.size(), ref.Samples.size());
    EXPECT_LE(WorstDifference(ref, [&](int X, int Y) { return last.GetPixelRGB(X, Y); }), 2);
    EXPECT_LE(WorstDifference(ref,
                              [&](int X, int Y) {
                                  const size_t at = (size_t(Y) * 32 + X) * 3;
                                  return TRGB{uint8_t(written.Samples[at + 2]), uint8_t(written.Samples[at + 1]),
                                              uint8_t(written.Samples[at])};
                              }),
              2);
}

TEST(Acquisition, AMediaFilesSoundGoesIntoTheOutputFileThroughAnAudioCodec) {
    ScratchDir dir;
    const std::string clip = MakeClip(dir, true);
    ASSERT_FALSE(clip.empty());
    const std::vector<uint8_t> sound = RunTool("ffmpeg -nostdin -loglevel error -i " + clip + " -f s16le -");
    ASSERT_GT(sound.size(), 4000u);
    for (const char *codec : {"", "pcm_s16le"}) {
        SCOPED_TRACE(codec);
        const std::string copy = dir / (std::string("copy") + codec + ".avi");
        TPxDirectShow ds;
        ds.FileInput = clip;
        ds.OutputFile = copy;
        ds.AudioCodec = codec;
        ds.Connect();
        ASSERT_TRUE(ds.GetConnected()) << ds.LastError;
        ds.Run();
        EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_COMPLETE);
        ds.Disconnect();
        EXPECT_EQ(Probe(copy, "v:0", "nb_read_frames"), "5");
        if (*codec == 0) {
            EXPECT_EQ(Probe(copy, "a", "codec_name"), "") << "without an audio codec the sound stays out";
        } else {
            EXPECT_EQ(Probe(copy, "a:0", "codec_name,sample_rate,channels"), "pcm_s16le,22050,1");
            EXPECT_EQ(RunTool("ffmpeg -nostdin -loglevel error -i " + copy + " -f s16le -"), sound);
        }
    }
}

TEST(Acquisition, AMediaFilesSoundIsPlayedWhenAsked) {
    AnsiString error;
    if (!OpenAudioOutput("default", 22050, 1, error))
        GTEST_SKIP() << "no sound device: " << error;
    ScratchDir dir;
    const std::string clip = MakeClip(dir, true);
    ASSERT_FALSE(clip.empty());
    TPxDirectShow ds;
    ds.FileInput = clip;
    ds.RenderAudio = true;
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected());
    EXPECT_EQ(ds.LastError, "");
    ds.Run();
    EXPECT_EQ(WaitForEvent(ds), TPxDirectShow::EC_COMPLETE);
}

TEST(Acquisition, AnAudioCaptureDeviceRecordsIntoTheFile) {
    AnsiString error;
    if (!OpenAudioCaptureDevice("default", error))
        GTEST_SKIP() << "no audio capture device: " << error;
    ScratchDir dir;
    TPxDirectShow ds;
    ds.AudioCaptureDevice = "default";
    ds.OutputFile = dir / "sound.avi";
    ds.Connect();
    ASSERT_TRUE(ds.GetConnected()) << ds.LastError;
    ds.Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ds.Disconnect();
    EXPECT_EQ(Probe(dir / "sound.avi", "a:0", "codec_name"), "pcm_s16le");
}
