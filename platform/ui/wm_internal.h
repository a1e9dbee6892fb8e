// The window manager's own records, shared by its source files only.
#pragma once

#include "platform/graphics/surface.h"
#include "platform/ui/display.h"
#include "platform/ui/window_manager.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ui {

struct TScrollBarState {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    int TrackPos = 0;
    bool Tracking = false;
    unsigned DisabledArrows = 0; // ESB_DISABLE_LTUP / ESB_DISABLE_RTDN
};

struct TWindow {
    HWND Handle = nullptr;
    AnsiString ClassName;
    UINT ClassStyle = 0;
    WNDPROC Proc = nullptr;
    TColor Background = clBtnFace;
    HCURSOR Cursor = IDC_ARROW;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    std::intptr_t Id = 0;
    std::intptr_t UserData = 0;
    void *CreateParam = nullptr;
    AnsiString Text;
    TWindow *Parent = nullptr;
    TWindow *Owner = nullptr;
    std::vector<TWindow *> Children; // front (top of the z-order) first
    TRect Rect;                      // in the parent's client coordinates (screen for top-level windows)
    TRect Client;                    // in window coordinates
    TRegion Update;                  // client coordinates
    bool Erase = false;
    bool NcDirty = true;
    bool Destroying = false;
    // Made with HWND_MESSAGE for a parent: a top-level window the display never hears of.
    bool MessageOnly = false;
    TScrollBarState Bars[2];
    std::map<AnsiString, void *> Props;
    std::unique_ptr<TSurface> Surface; // top-level windows only
    TRect Dirty;                       // painted since the last present (window coordinates)

    bool IsTopLevel() const { return Parent == nullptr; }
};

struct TTimerEntry {
    HWND Wnd = nullptr;
    std::uintptr_t Id = 0;
    int Interval = 0;
    std::int64_t Due = 0;
    TIMERPROC Proc = nullptr;
};

// A message sent from another thread, waiting for the UI thread.
struct TCrossThreadSend {
    MSG Msg;
    LRESULT Result = 0;
    bool Done = false;
};

struct TCaretState {
    HWND Owner = nullptr;
    int Width = 0;
    int Height = 0;
    TPoint Pos;
    int HideCount = 1; // a new caret is hidden until ShowCaret
    bool BlinkOn = true;
};

// Where the left button went down on a standard scroll bar, while it is held.
struct TScrollTrack {
    HWND Wnd = nullptr;
    int Bar = SB_VERT;
    int Part = 0; // the SB_ request repeated while held; SB_THUMBTRACK for the thumb
    int GrabOffset = 0;
};

struct TState {
    std::unordered_map<HWND, std::unique_ptr<TWindow>> Windows;
    std::vector<TWindow *> TopLevels; // front first
    std::map<AnsiString, WNDCLASS> Classes;
    std::uintptr_t NextHandle = 0x100;
    std::thread::id UiThread;
    bool UiThreadSet = false;

    HWND Focus = nullptr;
    HWND Active = nullptr;
    HWND Capture = nullptr;
    HWND MouseWindow = nullptr;
    HCURSOR Cursor = IDC_ARROW;
    TPoint CursorPos;
    unsigned char Keys[256] = {};     // as the input stands now
    HWND KeyDownIn[256] = {};         // the top-level window each held key went down in
    unsigned char SyncKeys[256] = {}; // as of the message being handled
    std::int64_t MessageTime = 0;

    // Last button press, for double clicks.
    HWND LastClickWnd = nullptr;
    UINT LastClickMsg = 0;
    std::int64_t LastClickTime = -1000000;
    TPoint LastClickPos;

    std::vector<TTimerEntry> Timers;
    TCaretState Caret;
    TScrollTrack Track;
    int Beeps = 0;

    // Shared with other threads, under QueueLock.
    std::mutex QueueLock;
    std::condition_variable SendDone;
    std::deque<MSG> Posted;
    std::deque<TCrossThreadSend *> Sent;
    bool QuitPosted = false;
    int QuitCode = 0;
    bool LoopAsks = false; // see ui::LoopAsks
};

TState &State();
TWindow *Find(HWND Wnd);
TDisplay &Display();
void EnsureUiThread();

// Geometry, all in the top-level window's coordinates.
TPoint WindowOrigin(const TWindow *W);
TPoint ClientOrigin(const TWindow *W);
TRect WindowRectInTop(const TWindow *W);
TRect ClientRectInTop(const TWindow *W);
TWindow *TopOf(TWindow *W);
bool IsShowing(const TWindow *W); // visible, and every ancestor visible
// Visible part of the whole window (children not removed), top-level coordinates.
TRegion VisibleWindowRegion(const TWindow *W);
// Visible part of the client area with visible children removed.
TRegion VisibleClientRegion(const TWindow *W);

// Recomputes the client rectangle through WM_NCCALCSIZE.
void RecalcClient(TWindow *W);
// Marks a region (top-level coordinates) to repaint in W and, with Children, every descendant.
void InvalidateArea(TWindow *W, const TRegion &Area, bool Erase, bool Frame, bool Children);
void NotifyPainted(TWindow *Top, const TRect &Rect);
// Paints everything pending in this window tree now.
void PaintTree(TWindow *W);
bool HasPendingPaint();
// Frame then client area of one window, as a WM_PAINT from the queue asks.
void PaintOne(HWND Wnd);
int NextTimerDelayInternal();
LRESULT RunThreadMessage(const MSG &Msg);
void TrackSyncKeyState(const MSG &Msg);
// The first window with pending painting, parents before children.
TWindow *NextToPaint();
void FlushPresents();

// Standard scroll bars.
TRect ScrollBarRect(const TWindow *W, int Bar); // window coordinates; empty when hidden
void PaintScrollBars(TWindow *W, HDC WindowDc);
bool StartScrollTrack(HWND Wnd, int Bar, TPoint Screen);
void ContinueScrollTrack(TPoint Screen);
void EndScrollTrack(TPoint Screen);
void RemoveWindowTimers(HWND Wnd);
void CaretWindowGone(HWND Wnd);
void FireCaretBlink();
void InvalidateCaret();

// Fills a rectangle (DC coordinates) within the DC's clip.
void FillDCRect(HDC Dc, const TRect &Rect, TColor Color);
HDC MakeDC(TWindow *W, bool WholeWindow, const TRegion *Restrict);

// True when the desktop draws the window's frame and caption (a top-level window other than a
// frameless pop-up, on a display with native frames).
bool FramedByDesktop(const TWindow *W);
// Non-client metrics for a window's styles.
TRect NonClientInsets(const TWindow *W);
void PaintNonClient(TWindow *W);
int NonClientHitTest(TWindow *W, TPoint Screen);

} // namespace ui
