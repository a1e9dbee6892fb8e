// The image view's geometry: centring, origin limits, zoom keeping the centre, fitting, the zoom
// tables and the scroll commands.
#include "view_fixture.h"

#include "image/core/proc/image_proc.h"
#include "image/formats/image_io.h"
#include "platform/ui/window_manager.h"

#include <thread>
#include <vector>

TEST_F(ViewTest, NewViewDefaults) {
    auto *v = new TPxImageView(Form);
    EXPECT_EQ(v->Width(), 105);
    EXPECT_EQ(v->Height(), 105);
    EXPECT_EQ(v->Zoom(), 100);
    EXPECT_EQ(v->DpiX(), 300);
    EXPECT_EQ(v->DpiY(), 300);
    EXPECT_EQ(v->ViewCursor(), 1785);
    EXPECT_TRUE(v->Center());
    EXPECT_EQ(v->Background(), clBtnFace);
}

TEST_F(ViewTest, Ctl3DFollowsAParentViewUntilSetItself) {
    View->SetBounds(0, 0, 120, 120);
    auto *inner = new TPxImageView(Form);
    inner->SetParent(View);
    EXPECT_TRUE(inner->ParentCtl3D());
    EXPECT_TRUE(inner->Ctl3D());
    const int changes = inner->BorderChanges();
    View->SetCtl3D(false);
    EXPECT_FALSE(inner->Ctl3D()) << "the inner view follows";
    EXPECT_EQ(inner->BorderChanges(), changes + 1);
    View->SetCtl3D(false);
    EXPECT_EQ(inner->BorderChanges(), changes + 1) << "no change, no new window";

    inner->SetCtl3D(true);
    EXPECT_FALSE(inner->ParentCtl3D()) << "its own value ends the following";
    View->SetCtl3D(true);
    View->SetCtl3D(false);
    EXPECT_TRUE(inner->Ctl3D());
    inner->SetParentCtl3D(true);
    EXPECT_FALSE(inner->Ctl3D()) << "following again takes the parent's at once";

    // A parent that is not a view counts as three-dimensional.
    View->SetCtl3D(false);
    EXPECT_FALSE(View->ParentCtl3D());
    View->SetParentCtl3D(true);
    EXPECT_TRUE(View->Ctl3D());
    EXPECT_TRUE(inner->Ctl3D());
    delete inner;
}

struct ExtentCase {
    int W, H, PW, PH;
    double Zoom;
    int ExtentX, ExtentY, OffsetX, OffsetY, MaxX, MaxY;
};

TEST_F(ViewTest, ExtentsOffsetsAndOriginLimits) {
    const ExtentCase cases[] = {
        // A picture smaller than the client sits centred and cannot scroll.
        {200, 150, 100, 80, 100, 100, 80, 50, 35, 0, 0},
        // Three pixels wider than the client: within the 10 px allowance, no half-pixel margin.
        {200, 150, 203, 100, 100, 200, 100, 0, 25, 3, 0},
        // Far larger: the half-pixel margin counts, Trunc(100.5 x 3) - 200 = 101.
        {200, 150, 100, 40, 300, 200, 120, 0, 15, 101, 0},
        // Thirty pixels taller at 100 %: Trunc(180.5) - 150 = 30.
        {200, 150, 100, 180, 100, 100, 150, 50, 0, 0, 30},
    };
    for (const ExtentCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.PW << "x" << c.PH << " at " << c.Zoom);
        Setup(c.W, c.H, c.PW, c.PH);
        View->SetZoom(c.Zoom);
        int mx, my;
        View->GetMaxViewXY(mx, my);
        EXPECT_EQ(View->ExtentX(), c.ExtentX);
        EXPECT_EQ(View->ExtentY(), c.ExtentY);
        EXPECT_EQ(View->OffsetX(), c.OffsetX);
        EXPECT_EQ(View->OffsetY(), c.OffsetY);
        EXPECT_EQ(mx, c.MaxX);
        EXPECT_EQ(my, c.MaxY);
        View->SetZoom(100);
    }
    Setup(200, 150, 100, 80);
    EXPECT_EQ(View->BitmapToScreenX(0), 50);
    EXPECT_EQ(View->ScreenToBitmapX(50), 0);
}

TEST_F(ViewTest, ZoomKeepsTheClientCentreAndIgnoresNonsense) {
    Setup(200, 200, 400, 400);
    std::vector<int> changes;
    View->OnViewChange = [&](TObject *, int Kind) { changes.push_back(Kind); };
    View->SetZoom(200);
    EXPECT_EQ(View->ViewX(), 100);
    EXPECT_EQ(View->ViewY(), 100);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), 1);

    changes.clear();
    for (double z : {0.0, -5.0, 200.0})
        View->SetZoom(z);
    EXPECT_EQ(View->Zoom(), 200);
    EXPECT_TRUE(changes.empty());

    // Beyond the bound a zoomed side would pass 2^24 pixels: refused, nothing moves.
    View->SetZoom(5'000'000);
    EXPECT_EQ(View->Zoom(), 200);
    for (int i = 0; i < 400; ++i)
        View->MouseWheelAction(-120, 0, 0, false);
    EXPECT_LE(View->ZoomedWidth(), TPxImageView::MaxZoomedSide);
}

TEST_F(ViewTest, AutoFitRules) {
    View->AutoFit = true;
    Setup(200, 150, 1, 1);
    EXPECT_EQ(View->Zoom(), 100) << "a 1 x 1 picture is not fitted";
    Setup(200, 150, 400, 300);
    EXPECT_DOUBLE_EQ(View->Zoom(), 50);
    Setup(200, 150, 30000, 10);
    EXPECT_EQ(View->Zoom(), 1) << "a fit below 1 % becomes 1";
    // The wheel does nothing while fitting.
    View->MouseWheelAction(-120, 10, 10, false);
    EXPECT_EQ(View->Zoom(), 1);
}

TEST_F(ViewTest, AutoStretchOnlyEnlargesAndAutoShrinkOnlyReduces) {
    struct TCase {
        bool Stretch, Shrink;
        int PW, PH;
        double Zoom;
    } cases[] = {
        {true, false, 50, 25, 400},   // a small picture grows to the width
        {true, false, 400, 300, 100}, // a large one is left as it is
        {false, true, 50, 25, 100},   // a small one is left as it is
        {false, true, 400, 300, 50},  // a large one shrinks to the height
        {true, true, 400, 100, 50},
    };
    for (const TCase &c : cases) {
        View->AutoStretch = c.Stretch;
        View->AutoShrink = c.Shrink;
        View->SetZoom(100);
        Setup(200, 150, c.PW, c.PH);
        EXPECT_DOUBLE_EQ(View->Zoom(), c.Zoom) << c.Stretch << c.Shrink << " " << c.PW << "x" << c.PH;
    }
}

TEST_F(ViewTest, ZoomTablesMapBothWaysAndAreBuiltOncePerZoom) {
    Setup(100, 100, 10, 10);
    View->SetZoom(250);
    EXPECT_EQ(View->OffsetX(), 37);
    EXPECT_EQ(View->BitmapToScreenX(1), 40);
    EXPECT_EQ(View->ScreenToBitmapX(41), 1);
    EXPECT_EQ(View->ScreenToBitmapX(37), 0);
    // Outside the visible window both fall back to arithmetic.
    EXPECT_EQ(View->ScreenToBitmapX(37 - 5), -2);
    EXPECT_EQ(View->BitmapToScreenX(-2), 32);

    Setup(100, 100, 400, 400);
    View->SetZoom(300);
    int builds = View->TableBuilds();
    for (int x : {10, 50, 200, 700})
        View->SetViewXY(x, x / 2);
    View->Update();
    EXPECT_EQ(View->TableBuilds(), builds) << "scrolling only moves the windows";
    View->SetZoom(400);
    EXPECT_EQ(View->TableBuilds(), builds + 1);
    // The shown part starts at the first whole column (123 snaps to 120, column 30); every client
    // pixel maps to the column whose zoomed span holds it.
    View->SetViewXY(123, 0);
    EXPECT_EQ(View->SnapX(123), 120);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(View->ScreenToBitmapX(x), 30 + x / 4) << x;
}

TEST_F(ViewTest, ScrollCommandsClampAndFollowTheBars) {
    Setup(100, 100, 300, 300);
    struct {
        int Command, Start, Value, Expected;
    } cases[] = {
        {3, 0, 0, 1},   {4, 0, 0, 0},   {5, 0, 0, 100},   {6, 50, 0, 0},
        {1, 0, 0, 200}, {2, 150, 0, 0}, {0, 0, 999, 200}, {5, 150, 0, 200},
    };
    for (auto c : cases) {
        View->SetViewX(c.Start);
        View->ScrollCommand(true, c.Command, c.Value);
        EXPECT_EQ(View->ViewX(), c.Expected) << "command " << c.Command << " from " << c.Start;
    }
    // Scroll-bar messages: the thumb position scales by the divisor; tracking can be refused.
    View->SetScrollBars(ssBoth);
    Display.ProcessMessages();
    double divisor = View->HorzScrollDivisor();
    int maxX, maxY;
    View->GetMaxViewXY(maxX, maxY);
    EXPECT_NEAR(divisor, (View->ClientWidth() + maxX) / 65536.0, 1e-9);
    View->SetViewX(0);
    View->HorzScrollBarParams.Tracking = false;
    View->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000));
    EXPECT_EQ(View->ViewX(), 0);
    View->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30000));
    EXPECT_EQ(View->ViewX(), int(30000 * divisor));
    View->Perform(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0));
    EXPECT_EQ(View->ViewX(), int(30000 * divisor));
}

TEST_F(ViewTest, UpdatePostedFromAnotherThreadRunsOnTheViewThread) {
    Setup(100, 100, 50, 50);
    View->GetImageBitmap()->Allocate(80, 60, px24RGB);
    std::thread worker([this] { View->PostUpdate(); });
    worker.join();
    EXPECT_EQ(View->BitmapWidth(), 50);
    Display.ProcessMessages();
    EXPECT_EQ(View->BitmapWidth(), 80);
    EXPECT_EQ(View->BitmapHeight(), 60);
}

TEST_F(ViewTest, AttachedComponentsAreToldInOrderAndOnceOnDestruction) {
    auto *v = new TPxImageView(nullptr);
    std::vector<std::pair<int, bool>> calls;
    TPxLinkHandle a = v->AttachComponent([&](TObject *, IPxView *, bool d) { calls.push_back({1, d}); }, nullptr);
    v->AttachComponent([&](TObject *, IPxView *, bool d) { calls.push_back({2, d}); }, nullptr);
    v->DetachComponent(-1);
    v->DetachComponent(12345);
    v->NotifyAttached();
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    v->DetachComponent(a);
    v->DetachComponent(a);
    calls.clear();
    v->SetDpi(0, 150);
    EXPECT_EQ(v->DpiX(), 300);
    EXPECT_EQ(v->DpiY(), 150);
    delete v;
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{2, true}}));
}

TEST_F(ViewTest, TheIOComponentLoadsIntoTheView) {
    Setup(100, 100, 1, 1);
    TPxImageIO *io = View->GetIO();
    EXPECT_EQ(io->AttachedPxImage(), View);
    io->PxBitmap()->Allocate(64, 32, px24RGB);
    View->Update();
    EXPECT_EQ(View->BitmapWidth(), 64);
    View->Blank();
    EXPECT_TRUE(View->IsEmpty());
    // The processing component works on the view's picture and sees its selection.
    TPxImageProc *proc = View->GetProc();
    EXPECT_EQ(proc->AttachedPxImage(), static_cast<IPxView *>(View));
}

TEST_F(ViewTest, FlatScrollBarsResetTheBarsUntilTheNextUpdate) {
    View->SetScrollBars(ssBoth);
    Setup(100, 100, 400, 400);
    const int withBars = View->ClientWidth();
    ASSERT_LT(withBars, 100) << "a picture larger than the view shows its bars";
    View->SetFlatScrollBars(true);
    EXPECT_TRUE(View->FlatScrollBars());
    EXPECT_EQ(View->ClientWidth(), 100);
    int lo = -1, hi = -1;
    GetScrollRange(View->Handle(), SB_HORZ, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 65535);
    View->Update();
    EXPECT_EQ(View->ClientWidth(), withBars) << "the picture still needs its bars";

    // A picture that fits drops its bars, unless they are to stay (then shown, but disabled).
    View->SetFlatScrollBars(false);
    Setup(100, 100, 50, 50);
    EXPECT_EQ(View->ClientWidth(), 100);
    View->ScrollBarsAlwaysVisible = true;
    View->Update();
    EXPECT_EQ(View->ClientWidth(), withBars);
    EXPECT_FALSE(EnableScrollBar(View->Handle(), SB_HORZ, ESB_DISABLE_BOTH)) << "already disabled";
    EXPECT_TRUE(EnableScrollBar(View->Handle(), SB_HORZ, ESB_ENABLE_BOTH));
}
