// Dialog placement, the owner's window handle and the scroll-bar wrappers on the headless display.
#include "image/core/util/utility.h"
#include "platform/display/headless_display.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

namespace {

LRESULT PlainProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) { return DefWindowProc(Wnd, Msg, WParam, LParam); }

class WindowUtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASS c;
        c.lpfnWndProc = &PlainProc;
        c.lpszClassName = "PxTestWindow";
        RegisterClass(c);
    }
    void TearDown() override { DialogPositionHook = nullptr; }
    HWND Window(int W, int H) { return CreateWindowEx(0, "PxTestWindow", "", WS_OVERLAPPED, 5, 7, W, H, nullptr); }
    THeadlessDisplay Display{1024, 768};
};

} // namespace

TEST_F(WindowUtilityTest, DialogsGoToTheUpperMiddleUnlessAHookDecides) {
    HWND w = Window(300, 200);
    CenterDialogOnScreen(w);
    TRect r;
    ASSERT_TRUE(GetWindowRect(w, r));
    EXPECT_EQ(r.Left, 362);
    EXPECT_EQ(r.Top, 189);
    EXPECT_EQ(r.Right - r.Left, 300) << "size kept";

    HWND seen = nullptr;
    DialogPositionHook = [&](HWND Wnd) {
        seen = Wnd;
        return true;
    };
    SetWindowPos(w, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CenterDialogOnScreen(w);
    EXPECT_EQ(seen, w);
    GetWindowRect(w, r);
    EXPECT_EQ(r.Left, 1) << "the hook decides alone";
    DestroyWindow(w);
}

TEST_F(WindowUtilityTest, ScrollWrappersReachTheBar) {
    HWND w = CreateWindowEx(0, "PxTestWindow", "", WS_OVERLAPPED | WS_VSCROLL, 0, 0, 200, 100, nullptr);
    EXPECT_TRUE(SetScrollRangeEx(w, SB_VERT, 0, 50, false, true));
    SetScrollPageEx(w, SB_VERT, 10, false, false);
    SetScrollPosEx(w, SB_VERT, 20, false, true);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, info));
    EXPECT_EQ(info.nMax, 50);
    EXPECT_EQ(info.nPage, 10u);
    EXPECT_EQ(info.nPos, 20);
    EXPECT_TRUE(EnableScrollBarEx(w, SB_VERT, ESB_DISABLE_BOTH, true));
    EXPECT_FALSE(EnableScrollBarEx(w, SB_VERT, ESB_DISABLE_BOTH, false)) << "already disabled";
    DestroyWindow(w);
}

TEST_F(WindowUtilityTest, OwnerWindowHandleWalksUpToAWindowedControl) {
    TComponent plain(nullptr);
    EXPECT_EQ(OwnerWindowHandle(&plain), nullptr);
    EXPECT_EQ(OwnerWindowHandle(nullptr), nullptr);
    HWND host = Window(100, 100);
    auto *control = new TWinControl(nullptr);
    auto *inner = new TComponent(control); // owned, freed with the control
    auto *leaf = new TComponent(inner);
    EXPECT_EQ(OwnerWindowHandle(leaf), nullptr) << "no handle allocated yet";
    control->SetParentWindow(host);
    const HWND h = control->Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(OwnerWindowHandle(leaf), h);
    delete control;
    DestroyWindow(host);
}
