// Acquisition without devices: the scanner and capture objects exist, report that nothing is present and
// answer as an empty graph; the TWAIN clean-up releases a proxy window and logs each step when asked.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/acquisition.h"
#include "image/formats/capture.h"
#include "image/formats/image_io.h"
#include "platform/core/string_list.h"
#include "platform/display/headless_display.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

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
