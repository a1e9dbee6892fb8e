// The window manager on the headless display: painting order and clipping, non-client frames, scroll
// bars, focus, capture, double clicks, timers on the virtual clock and messages sent from a worker.
#include "platform/display/headless_display.h"
#include "platform/graphics/canvas.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TLogEntry {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

std::vector<TLogEntry> GLog;
std::map<HWND, TColor> GFill; // colour each test window paints its client with

LRESULT RecordingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    GLog.push_back({Wnd, Msg, WParam, LParam});
    if (Msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, ps);
        GLog.push_back({Wnd, WM_APP, 0, 0}); // drawing starts
        TRect r;
        GetClientRect(Wnd, r);
        FillRect(dc, r, GFill.count(Wnd) ? GFill[Wnd] : clWhite);
        EndPaint(Wnd, ps);
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

class WindowManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GLog.clear();
        GFill.clear();
        WNDCLASS c;
        c.lpfnWndProc = &RecordingProc;
        c.lpszClassName = "TestWindow";
        c.hbrBackground = clBtnFace;
        RegisterClass(c);
        c.lpszClassName = "TestDblClk";
        c.style = CS_DBLCLKS;
        RegisterClass(c);
    }

    static void RegisterProc(const char *Name, decltype(WNDCLASS::lpfnWndProc) Proc) {
        WNDCLASS c;
        c.lpfnWndProc = Proc;
        c.lpszClassName = Name;
        RegisterClass(c);
    }
    HWND Top(int X = 100, int Y = 100, int W = 200, int H = 150, DWORD Style = WS_OVERLAPPED | WS_CAPTION) {
        HWND h = CreateWindowEx(0, "TestWindow", "Top", Style, X, Y, W, H, nullptr);
        GFill[h] = clWhite;
        return h;
    }
    HWND Child(HWND Parent, int X, int Y, int W, int H, TColor Fill, DWORD ExStyle = 0,
               const char *Cls = "TestWindow") {
        HWND h = CreateWindowEx(ExStyle, Cls, "", WS_CHILD | WS_VISIBLE, X, Y, W, H, Parent);
        GFill[h] = Fill;
        return h;
    }
    std::vector<UINT> MessagesOf(HWND Wnd, std::initializer_list<UINT> Kinds) {
        std::vector<UINT> out;
        for (const auto &e : GLog)
            if (e.Wnd == Wnd && std::find(Kinds.begin(), Kinds.end(), e.Msg) != Kinds.end())
                out.push_back(e.Msg);
        return out;
    }
    size_t IndexOf(HWND Wnd, UINT Msg) {
        for (size_t i = 0; i < GLog.size(); ++i)
            if (GLog[i].Wnd == Wnd && GLog[i].Msg == Msg)
                return i;
        return SIZE_MAX;
    }
    TColorRef PixelAt(HWND TopWnd, TPoint Client) {
        TPoint p = Client;
        ClientToScreen(TopWnd, p);
        TRect wr;
        GetWindowRect(TopWnd, wr);
        return PixelToRGB(GetWindowSurface(TopWnd).Row(p.y - wr.Top)[p.x - wr.Left]);
    }
    THeadlessDisplay Display;
};

TEST_F(WindowManagerTest, PaintsParentsBeforeChildrenAndClipsToParentAndSiblingsAbove) {
    HWND top = Top(0, 0, 200, 150, WS_OVERLAPPED);
    HWND below = Child(top, 10, 10, 60, 60, clRed);
    HWND above = Child(top, 40, 40, 60, 60, clBlue);   // created later: on top of `below`
    HWND spill = Child(top, 170, 120, 60, 60, clLime); // reaches past the parent's client area
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();

    // Erase comes before paint, the parent before its children, and siblings bottom first.
    EXPECT_LT(IndexOf(top, WM_ERASEBKGND), IndexOf(top, WM_APP));
    EXPECT_LT(IndexOf(top, WM_APP), IndexOf(below, WM_PAINT));
    EXPECT_LT(IndexOf(below, WM_PAINT), IndexOf(above, WM_PAINT));

    struct {
        TPoint At;
        TColor Expected;
    } probes[] = {
        {{5, 5}, clWhite},    // parent only
        {{20, 20}, clRed},    // lower sibling only
        {{50, 50}, clBlue},   // overlap: the upper sibling wins
        {{95, 95}, clBlue},   // upper sibling only
        {{180, 130}, clLime}, // inside the parent
    };
    for (const auto &p : probes)
        EXPECT_EQ(PixelAt(top, p.At), ColorToRGB(p.Expected)) << p.At.x << "," << p.At.y;

    // Repainting the lower sibling must not overwrite the upper one where they overlap.
    GLog.clear();
    GFill[below] = clYellow;
    InvalidateRect(below, nullptr, true);
    UpdateWindow(below);
    EXPECT_EQ(PixelAt(top, {20, 20}), ColorToRGB(clYellow));
    EXPECT_EQ(PixelAt(top, {50, 50}), ColorToRGB(clBlue));
    EXPECT_TRUE(MessagesOf(above, {WM_PAINT}).empty());
    (void)spill;
}

TEST_F(WindowManagerTest, MovingAChildRepaintsWhatItUncovered) {
    HWND top = Top(0, 0, 200, 150, WS_OVERLAPPED);
    HWND c = Child(top, 10, 10, 40, 40, clRed);
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();
    MoveWindow(c, 100, 10, 40, 40);
    Display.ProcessMessages();
    EXPECT_EQ(PixelAt(top, {20, 20}), ColorToRGB(clWhite));
    EXPECT_EQ(PixelAt(top, {110, 20}), ColorToRGB(clRed));
    ShowWindow(c, SW_HIDE);
    Display.ProcessMessages();
    EXPECT_EQ(PixelAt(top, {110, 20}), ColorToRGB(clWhite));
}

// Claims its background without drawing it, fills its left half and draws a line across the right;
// with clNone as its fill it draws nothing at all.
LRESULT PartPaintingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_ERASEBKGND)
        return 1;
    if (Msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, ps);
        if (GFill[Wnd] == clNone) {
            EndPaint(Wnd, ps);
            return 0;
        }
        FillRect(dc, {0, 0, 50, 60}, clBlue);
        dc->Pen()->SetColor(clBlack);
        dc->MoveTo(50, 5);
        dc->LineTo(100, 5);
        EndPaint(Wnd, ps);
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// A top-level window's pixels are not kept through a resize that repaints it whole: whatever the
// repaint leaves alone must show the blank fill, never the memory's earlier rows, and what is drawn
// on them must stay.
TEST_F(WindowManagerTest, ResizesShowNoLeftoverMemoryWhereAWindowDoesNotPaint) {
    RegisterProc("PartPainting", &PartPaintingProc);
    HWND top = Top(0, 0, 200, 150, WS_OVERLAPPED);
    GFill[top] = clRed;
    HWND part = CreateWindowEx(0, "PartPainting", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, top);
    HWND none = CreateWindowEx(0, "PartPainting", "", WS_CHILD | WS_VISIBLE, 10, 75, 100, 40, top);
    GFill[none] = clNone;
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();
    for (auto [w, h] : {std::pair{300, 220}, {120, 90}, {260, 200}, {260, 120}, {330, 120}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SetWindowPos(top, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
        Display.ProcessMessages();
        TRect client;
        GetClientRect(part, client);
        ASSERT_EQ(client.Width(), 100);
        const TRect shown = Bounds(0, 0, std::min(100, w - 10), std::min(60, h - 10));
        for (int y = shown.Top; y < shown.Bottom; ++y)
            for (int x = shown.Left; x < shown.Right; ++x) {
                TColor want = x < 50 ? clBlue : y == 5 && x < 100 ? clBlack : clWhite;
                ASSERT_EQ(PixelAt(top, {10 + x, 10 + y}), ColorToRGB(want)) << x << "," << y;
            }
        for (int y = 75; y < std::min(115, h); ++y)
            for (int x = 10; x < std::min(110, w); ++x)
                ASSERT_EQ(PixelAt(top, {x, y}), ColorToRGB(clWhite)) << "where nothing is drawn, " << x << "," << y;
        EXPECT_EQ(PixelAt(top, {w - 5, h - 5}), ColorToRGB(clRed));
    }
    DestroyWindow(none);
    DestroyWindow(part);
}

TEST_F(WindowManagerTest, NonClientAreaFollowsStylesAndCanBeReplaced) {
    HWND top = Top(0, 0, 300, 200, WS_OVERLAPPED);
    struct {
        DWORD Style, ExStyle;
        int Inset;
    } cases[] = {{0, 0, 0},
                 {WS_BORDER, 0, 1},
                 {0, WS_EX_CLIENTEDGE, 2},
                 {WS_BORDER, WS_EX_CLIENTEDGE, 3},
                 {WS_THICKFRAME, 0, 4}};
    for (const auto &c : cases) {
        HWND h = CreateWindowEx(c.ExStyle, "TestWindow", "", WS_CHILD | WS_VISIBLE | c.Style, 10, 10, 100, 50, top);
        TRect r;
        GetClientRect(h, r);
        EXPECT_EQ(r.Width(), 100 - 2 * c.Inset);
        EXPECT_EQ(r.Height(), 50 - 2 * c.Inset);
        TPoint p{5, 5};
        ClientToScreen(h, p);
        TRect wr;
        GetWindowRect(h, wr);
        EXPECT_EQ(p.x - wr.Left, 5 + c.Inset);
        DestroyWindow(h);
    }

    // A caption: the client starts below it, and the caption hit-tests as such.
    HWND framed =
        CreateWindowEx(0, "TestWindow", "Hello", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50, 200, 120, nullptr);
    TRect cr, wr;
    GetClientRect(framed, cr);
    GetWindowRect(framed, wr);
    EXPECT_EQ(cr.Height(), 120 - 2 * 3 - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(wr.Left + 40, wr.Top + 10)), HTCAPTION);
    EXPECT_EQ(SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(wr.Left + 100, wr.Top + 80)), HTCLIENT);
    EXPECT_EQ(SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(wr.Left + 1, wr.Top + 60)), HTBORDER);
}

// A control that paints its own one-pixel frame in the non-client area.
LRESULT OwnFrameProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    GLog.push_back({Wnd, Msg, WParam, LParam});
    if (Msg == WM_NCCALCSIZE) {
        auto &r = *reinterpret_cast<TRect *>(LParam);
        InflateRect(r, -1, -1);
        return 0;
    }
    if (Msg == WM_NCPAINT) {
        HDC dc = GetWindowDC(Wnd);
        TRect wr;
        GetWindowRect(Wnd, wr);
        TRect r = Bounds(0, 0, wr.Width(), wr.Height());
        dc->Brush()->SetColor(clFuchsia);
        dc->FrameRect(r);
        ReleaseDC(Wnd, dc);
        return 0;
    }
    return RecordingProc(Wnd, Msg, WParam, LParam);
}

TEST_F(WindowManagerTest, ControlsPaintTheirOwnFramesInTheNonClientArea) {
    RegisterProc("OwnFrame", &OwnFrameProc);
    HWND top = Top(0, 0, 200, 150, WS_OVERLAPPED);
    HWND h = CreateWindowEx(0, "OwnFrame", "", WS_CHILD | WS_VISIBLE, 20, 20, 50, 30, top);
    GFill[h] = clAqua;
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();
    EXPECT_LT(IndexOf(h, WM_NCPAINT), IndexOf(h, WM_PAINT));
    EXPECT_EQ(PixelAt(top, {20, 20}), ColorToRGB(clFuchsia));
    EXPECT_EQ(PixelAt(top, {69, 49}), ColorToRGB(clFuchsia));
    EXPECT_EQ(PixelAt(top, {21, 21}), ColorToRGB(clAqua));
    // Asking for the frame again repaints only the frame.
    GLog.clear();
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(MessagesOf(h, {WM_NCPAINT}).size(), 1u);
}

TEST_F(WindowManagerTest, ScrollBarsShowWithTheirRangeAndSendRequestsWhenClicked) {
    HWND top = Top(0, 0, 300, 200, WS_OVERLAPPED);
    HWND h = Child(top, 0, 0, 100, 100, clWhite);
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 25;
    GLog.clear();
    SetScrollInfo(h, SB_VERT, si, true);
    TRect r;
    GetClientRect(h, r);
    EXPECT_EQ(r.Width(), 100 - 16);
    EXPECT_FALSE(MessagesOf(h, {WM_SIZE}).empty());

    // Position clamps to the last page.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 500, true), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 75);
    SetScrollPos(h, SB_VERT, 0, true);

    auto requests = [&] {
        std::vector<std::pair<int, int>> out;
        for (const auto &e : GLog)
            if (e.Wnd == h && e.Msg == WM_VSCROLL)
                out.push_back({LOWORD(LPARAM(e.WParam)), HIWORD(LPARAM(e.WParam))});
        return out;
    };
    Display.ProcessMessages();
    GLog.clear();
    TPoint downArrow = THeadlessDisplay::ClientToScreenPoint(h, {84 + 8, 100 - 8});
    Display.Click(downArrow);
    EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));

    // A disabled arrow is drawn inactive and sends nothing; the other arrow still works.
    TPoint arrowPixel = THeadlessDisplay::ClientToScreenPoint(h, {84 + 8, 100 - 8});
    ScreenToClient(top, arrowPixel);
    const std::vector<TColorRef> armed = {PixelAt(top, arrowPixel), PixelAt(top, {arrowPixel.x, arrowPixel.y + 1})};
    EXPECT_TRUE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_RTDN));
    EXPECT_FALSE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_RTDN)) << "nothing changed";
    Display.ProcessMessages();
    EXPECT_NE((std::vector<TColorRef>{PixelAt(top, arrowPixel), PixelAt(top, {arrowPixel.x, arrowPixel.y + 1})}),
              armed)
        << "the disabled arrow looks the same";
    GLog.clear();
    Display.Click(downArrow);
    EXPECT_TRUE(requests().empty());
    Display.Click(THeadlessDisplay::ClientToScreenPoint(h, {84 + 8, 8}));
    EXPECT_EQ(requests().front().first, SB_LINEUP);
    EnableScrollBar(h, SB_BOTH, ESB_ENABLE_BOTH);
    GLog.clear();
    Display.Click(downArrow);
    EXPECT_EQ(requests().front().first, SB_LINEDOWN);

    // The track shows a check of the bar colour and the highlight; the thumb is plain.
    TPoint trackAt = THeadlessDisplay::ClientToScreenPoint(h, {84 + 8, 100 - 16 - 10});
    ScreenToClient(top, trackAt);
    TColorRef a = PixelAt(top, trackAt), b = PixelAt(top, {trackAt.x + 1, trackAt.y});
    EXPECT_NE(a, b) << "the track is painted plain";
    EXPECT_TRUE((a == ColorToRGB(clBtnHighlight) && b == ColorToRGB(clScrollBar)) ||
                (b == ColorToRGB(clBtnHighlight) && a == ColorToRGB(clScrollBar)));
    EXPECT_EQ(PixelAt(top, {trackAt.x, trackAt.y + 1}), b) << "the check's rows alternate";
    EXPECT_EQ(PixelAt(top, {trackAt.x + 1, trackAt.y + 1}), a);
    TPoint thumbAt = THeadlessDisplay::ClientToScreenPoint(h, {84 + 8, 16 + 10});
    ScreenToClient(top, thumbAt);
    EXPECT_EQ(PixelAt(top, thumbAt), PixelAt(top, {thumbAt.x + 1, thumbAt.y}));

    // Dragging the thumb (at the top of the track) to the bottom tracks positions and ends on the last.
    GLog.clear();
    TPoint thumb = THeadlessDisplay::ClientToScreenPoint(h, {84 + 8, 16 + 4});
    Display.Drag(thumb, {thumb.x, thumb.y + 200}, 4);
    auto got = requests();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().first, SB_THUMBTRACK);
    EXPECT_EQ(got[got.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 75}));
    EXPECT_EQ(got.back().first, SB_ENDSCROLL);

    // A range that fits the page hides the bar again.
    si.nMax = 10;
    SetScrollInfo(h, SB_VERT, si, true);
    GetClientRect(h, r);
    EXPECT_EQ(r.Width(), 100);
}

TEST_F(WindowManagerTest, FocusMovesWithKillBeforeSetAndLeavesDisabledOrHiddenWindows) {
    HWND top = Top();
    HWND a = Child(top, 0, 0, 20, 20, clRed);
    HWND b = Child(top, 30, 0, 20, 20, clRed);
    ShowWindow(top, SW_SHOW);
    SetFocus(a);
    GLog.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(GLog.size(), 2u);
    EXPECT_EQ(GLog[0].Wnd, a);
    EXPECT_EQ(GLog[0].Msg, UINT(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(GLog[0].WParam), b);
    EXPECT_EQ(GLog[1].Wnd, b);
    EXPECT_EQ(GLog[1].Msg, UINT(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(GLog[1].WParam), a);

    EnableWindow(b, false);
    EXPECT_EQ(GetFocus(), nullptr);
    SetFocus(a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowManagerTest, ClickingAnInactiveWindowActivatesIt) {
    HWND first = Top(0, 0, 100, 100);
    HWND second = Top(300, 0, 100, 100);
    ShowWindow(first, SW_SHOW);
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), second);
    GLog.clear();
    Display.Click({50, 50});
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(ui::TopLevelWindows().front(), first);
    EXPECT_EQ(MessagesOf(second, {WM_ACTIVATE}).size(), 1u);
    EXPECT_EQ(MessagesOf(first, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowManagerTest, CaptureKeepsTheMouseUntilReleased) {
    HWND top = Top(0, 0, 200, 100, WS_OVERLAPPED);
    HWND a = Child(top, 0, 0, 50, 50, clRed);
    HWND b = Child(top, 100, 0, 50, 50, clBlue);
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();
    SetCapture(a);
    GLog.clear();
    Display.MouseMove({120, 10});
    auto moves = MessagesOf(a, {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(MessagesOf(b, {WM_MOUSEMOVE}).empty());
    // Coordinates stay relative to the capturing window, even outside it.
    EXPECT_EQ(GET_X_LPARAM(GLog.back().LParam), 120);

    ReleaseCapture();
    EXPECT_EQ(MessagesOf(a, {WM_CAPTURECHANGED}).size(), 1u);
    GLog.clear();
    Display.MouseMove({121, 10});
    EXPECT_EQ(MessagesOf(b, {WM_MOUSEMOVE}).size(), 1u);
    EXPECT_EQ(MessagesOf(a, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(WindowManagerTest, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance) {
    HWND top = Top(0, 0, 300, 100, WS_OVERLAPPED);
    HWND plain = Child(top, 0, 0, 50, 50, clRed);
    HWND dbl = Child(top, 100, 0, 50, 50, clRed, 0, "TestDblClk");
    ShowWindow(top, SW_SHOW);
    struct {
        HWND Wnd;
        TPoint At;
        int Gap, Dx;
        bool Double;
    } cases[] = {
        {plain, {10, 10}, 50, 0, false},
        {dbl, {110, 10}, 50, 0, true},
        {dbl, {110, 10}, 800, 0, false},
        {dbl, {110, 10}, 50, 10, false},
    };
    for (const auto &c : cases) {
        Display.AdvanceTime(2000);
        GLog.clear();
        Display.Click(c.At);
        Display.AdvanceTime(c.Gap);
        Display.Click({c.At.x + c.Dx, c.At.y});
        EXPECT_EQ(MessagesOf(c.Wnd, {WM_LBUTTONDBLCLK}).size(), c.Double ? 1u : 0u) << c.Gap << " " << c.Dx;
    }
}

TEST_F(WindowManagerTest, TimersFireOnTheVirtualClockInOrder) {
    HWND h = Top();
    SetTimer(h, 1, 100);
    SetTimer(h, 2, 250);
    GLog.clear();
    Display.AdvanceTime(99);
    EXPECT_TRUE(MessagesOf(h, {WM_TIMER}).empty());
    Display.AdvanceTime(451); // now 550: timer 1 at 100..500, timer 2 at 250 and 500
    std::vector<WPARAM> ids;
    for (const auto &e : GLog)
        if (e.Msg == WM_TIMER)
            ids.push_back(e.WParam);
    EXPECT_EQ(ids, (std::vector<WPARAM>{1, 1, 2, 1, 1, 1, 2}));
    KillTimer(h, 1);
    GLog.clear();
    Display.AdvanceTime(1000);
    EXPECT_EQ(MessagesOf(h, {WM_TIMER}).size(), 4u);
    // A destroyed window's timers go with it.
    DestroyWindow(h);
    EXPECT_EQ(NextTimerDelay(), -1);
}

TEST_F(WindowManagerTest, MessageSentFromAWorkerIsHandledOnTheUiThreadAndWaitsForTheAnswer) {
    static std::thread::id handledOn;
    WNDCLASS c;
    c.lpszClassName = "Answering";
    c.lpfnWndProc = [](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_USER + 1) {
            handledOn = std::this_thread::get_id();
            return LRESULT(W * 2);
        }
        return DefWindowProc(Wnd, Msg, W, L);
    };
    RegisterClass(c);
    HWND h = CreateWindowEx(0, "Answering", "", 0, 0, 0, 10, 10, nullptr);
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        answer = SendMessage(h, WM_USER + 1, 21, 0);
        returned = true;
    });
    // The worker blocks until the UI thread pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    for (int i = 0; i < 5000 && !returned; ++i) {
        Display.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(WindowManagerTest, DestroyTellsParentFirstAndDropsMessagesForTheDeadWindow) {
    HWND top = Top();
    HWND c = Child(top, 0, 0, 10, 10, clRed);
    PostMessage(c, WM_USER + 5);
    GLog.clear();
    DestroyWindow(top);
    EXPECT_LT(IndexOf(top, WM_DESTROY), IndexOf(c, WM_DESTROY));
    EXPECT_LT(IndexOf(c, WM_NCDESTROY), IndexOf(top, WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(c));
    GLog.clear();
    Display.ProcessMessages();
    EXPECT_TRUE(GLog.empty());
    EXPECT_EQ(ui::WindowCount(), 0);
}

TEST_F(WindowManagerTest, DisabledTopLevelWindowGetsNoInput) {
    HWND h = Top(0, 0, 100, 100, WS_OVERLAPPED);
    ShowWindow(h, SW_SHOW);
    EnableWindow(h, false);
    int beeps = BeepCount();
    GLog.clear();
    Display.Click({50, 50});
    EXPECT_TRUE(MessagesOf(h, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(WindowManagerTest, KeysGoToTheFocusWithTheirCharacter) {
    HWND top = Top();
    HWND a = Child(top, 0, 0, 20, 20, clRed);
    ShowWindow(top, SW_SHOW);
    SetFocus(a);
    GLog.clear();
    Display.PressKey('A', {ssShift});
    Display.PressKey('C', {ssCtrl});
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const auto &e : GLog)
        if (e.Wnd == a && (e.Msg == WM_KEYDOWN || e.Msg == WM_CHAR))
            got.push_back({e.Msg, e.WParam});
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SHIFT},
                                                         {WM_KEYDOWN, 'A'},
                                                         {WM_CHAR, 'A'},
                                                         {WM_KEYDOWN, VK_CONTROL},
                                                         {WM_KEYDOWN, 'C'},
                                                         {WM_CHAR, 3}}));
}

} // namespace

// A call a worker posted that the UI side never ran is freed when the queue is reset, not leaked.
TEST(ThreadHandOff, PostedCallDroppedByAResetIsFreed) {
    ui::ResetWindowManager();
    auto token = std::make_shared<int>(1);
    std::thread([token] { TThreadDispatcher::Post([token] {}); }).join();
    EXPECT_EQ(token.use_count(), 2); // held by the queued call
    ui::ResetWindowManager();
    EXPECT_EQ(token.use_count(), 1);
}

// Switching pages: the page brought up is shown while the page above it still covers it, and only
// hiding that page uncovers it. Whatever the hidden page covered is repainted, frames included.
TEST_F(WindowManagerTest, HidingAWindowRepaintsTheFramesItUncovers) {
    HWND top = Top(0, 0, 200, 150, WS_OVERLAPPED);
    HWND lower = Child(top, 0, 0, 200, 150, clSilver);
    HWND upper = Child(top, 0, 0, 200, 150, clGray); // created later: above `lower`
    HWND framed = Child(lower, 10, 10, 100, 30, clWhite, WS_EX_CLIENTEDGE);
    Child(upper, 5, 5, 150, 60, clRed);
    ShowWindow(upper, SW_HIDE);
    ShowWindow(top, SW_SHOW);
    Display.ProcessMessages();
    ShowWindow(upper, SW_SHOW);
    ShowWindow(lower, SW_HIDE);
    Display.ProcessMessages();
    ASSERT_EQ(PixelAt(top, {20, 20}), ColorToRGB(clRed));

    ShowWindow(lower, SW_SHOW);
    ShowWindow(upper, SW_HIDE);
    Display.ProcessMessages();
    EXPECT_EQ(PixelAt(top, {20, 20}), ColorToRGB(clWhite));
    // The framed window's edge, all round.
    for (TPoint p : {TPoint{10, 25}, TPoint{60, 10}, TPoint{109, 25}, TPoint{60, 39}})
        EXPECT_NE(PixelAt(top, p), ColorToRGB(clRed)) << p.x << "," << p.y;
    (void)framed;
}

// A window that only takes messages (a timer's, a utility window's) runs its timers and posted
// messages like any other, but the display never makes a window for it: on a desktop that would be
// a server window, made and destroyed with every timer.
TEST(MessageOnlyWindows, TakeTheirMessagesWithoutAWindowOnTheDisplay) {
    struct TRecordingDisplay : THeadlessDisplay {
        std::vector<HWND> Created;
        void WindowCreated(HWND Wnd) override { Created.push_back(Wnd); }
    } display;
    static std::vector<UINT> received;
    received.clear();
    WNDCLASS c;
    c.lpszClassName = "MessageTaker";
    c.lpfnWndProc = [](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_TIMER || Msg == WM_USER + 7)
            received.push_back(Msg);
        return DefWindowProc(Wnd, Msg, W, L);
    };
    RegisterClass(c);

    HWND taker = CreateWindowEx(0, "MessageTaker", "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE);
    ASSERT_NE(taker, nullptr);
    HWND ordinary = CreateWindowEx(0, "MessageTaker", "Shown", WS_OVERLAPPED | WS_CAPTION, 10, 10, 120, 80, nullptr);
    std::vector<TMessage> utility;
    HWND util = AllocateHWnd([&](TMessage &M) { utility.push_back(M); });
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(display.Created, std::vector<HWND>{ordinary});

    SetTimer(taker, 1, 50);
    PostMessage(taker, WM_USER + 7, 0, 0);
    PostMessage(util, WM_USER + 8, 3, 4);
    display.AdvanceTime(120);
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 7, WM_TIMER, WM_TIMER}));
    ASSERT_EQ(utility.size(), 1u);
    EXPECT_EQ(utility[0].Msg, WM_USER + 8u);
    EXPECT_EQ(utility[0].WParam, 3u);

    DeallocateHWnd(util);
    EXPECT_TRUE(DestroyWindow(taker));
    EXPECT_TRUE(DestroyWindow(ordinary));
    EXPECT_FALSE(IsWindow(taker));
}
