// Acquisition without devices: the scanner and capture objects exist, report that nothing is present and
// answer as an empty graph; the TWAIN clean-up releases a proxy window and logs each step when asked.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/acquisition.h"
#include "image/formats/capture.h"
#include "image/formats/image_io.h"
#include "image/formats/v4l2_capture.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/display/headless_display.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>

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
    ds->Disconnect();
    ds->Disconnect(); // twice is harmless
}

TEST(Acquisition, AMediaFilePlaysFrameByFrame) {
    ScratchDir dir;
    const std::string file = dir / "clip.mkv";
    int rc = -1;
    RunTool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=25 -frames:v 5 -c:v ffv1 " + file,
            &rc);
    ASSERT_EQ(rc, 0);
    // Each frame as ffmpeg itself gives it, 24-bit RGB.
    auto reference = [&](int Index) {
        return ParsePnm(RunTool("ffmpeg -nostdin -loglevel error -i " + file + " -vf 'select=eq(n\\," +
                                std::to_string(Index) + ")' -frames:v 1 -f image2pipe -c:v ppm -"));
    };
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
        const Pnm ref = reference(i);
        ASSERT_EQ(b.Width(), ref.Width);
        ASSERT_EQ(b.PixelFormat(), px24RGB);
        int worst = 0;
        for (int y = 0; y < ref.Height; ++y)
            for (int x = 0; x < ref.Width; ++x) {
                const TRGB p = b.GetPixelRGB(x, y);
                const size_t at = (size_t(y) * ref.Width + x) * 3;
                worst = std::max({worst, std::abs(p.r - int(ref.Samples[at])), std::abs(p.g - int(ref.Samples[at + 1])),
                                  std::abs(p.b - int(ref.Samples[at + 2]))});
            }
        EXPECT_LE(worst, 2);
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
