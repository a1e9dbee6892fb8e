// Where top-level windows appear. The window manager paints every window into a surface of its
// top-level window; a display shows those surfaces (or not: the headless one keeps them for tests),
// feeds input back through the window manager's input entry points, owns the clock and the text
// clipboard, and wakes the UI thread when a worker thread posts to it.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/types.h"
#include "platform/ui/external_drag.h"
#include "platform/ui/messages.h"

#include <cstdint>
#include <functional>
#include <vector>

// One monitor, in screen coordinates: its whole area and the part left to windows (without the
// desktop's panels).
struct TDisplayMonitor {
    TRect Bounds{};
    TRect WorkArea{};
    bool operator==(const TDisplayMonitor &) const = default;
};

class TDisplay {
  public:
    virtual ~TDisplay() = default;

    // True when the desktop draws the frames and captions of top-level windows itself; the window
    // manager then gives top-level windows no non-client area of its own.
    virtual bool NativeFrames() const = 0;
    // The usable screen area in screen coordinates.
    virtual TRect WorkArea() const = 0;
    // The monitors, the primary one first. A display that knows of no others has one, its work area.
    virtual std::vector<TDisplayMonitor> Monitors() const { return {{WorkArea(), WorkArea()}}; }
    // With native frames: how far the frame around a top-level window reaches past it on each side
    // (Left, Top, Right, Bottom); a window not framed yet is given the frame of another of ours.
    // Empty when no frame is known.
    virtual TRect FrameExtents(HWND) const { return {}; }
    // Action runs once if the connection to the desktop breaks, just before the program ends: it may
    // keep what would be lost, and must not draw.
    virtual void WhenLost(std::function<void()> Action) { (void)Action; }

    // Lifecycle of top-level windows.
    virtual void WindowCreated(HWND Wnd) = 0;
    virtual void WindowDestroyed(HWND Wnd) = 0;
    virtual void WindowShown(HWND Wnd, bool Visible) = 0;
    // Position or size changed (screen coordinates through GetWindowRect).
    virtual void WindowMoved(HWND Wnd) = 0;
    virtual void WindowTextChanged(HWND Wnd) = 0;
    virtual void WindowActivated(HWND Wnd) = 0;
    // The top-level window has a new owner (GetParent); the desktop keeps it with that one.
    virtual void WindowOwnerChanged(HWND) {}
    // The smallest size the user may give the window (the whole window); 0 for no limit.
    virtual void WindowMinimumSize(HWND, int, int) {}
    // Part of the window's surface (window coordinates) was painted and may be shown.
    virtual void Present(HWND Wnd, const TRect &Dirty) = 0;

    virtual void SetCursorShape(int Shape) = 0;
    // The picture the desktop shows for the program's windows (title bars, task lists).
    virtual void SetApplicationIcon(const TSurfaceView &Icon) = 0;

    // Milliseconds on the display's clock; timers and double-click times use it.
    virtual std::int64_t Now() = 0;
    // Called on the UI thread when there is nothing to do: hands native input to the window manager and
    // returns when something happened, when a wake-up came, or after TimeoutMs (-1: no limit).
    virtual void WaitForEvents(int TimeoutMs) = 0;
    // Hands pending native input to the window manager without waiting.
    virtual void PollEvents() = 0;
    // For a wait on the UI thread that runs nothing else: takes in what the desktop reports about
    // the windows (uncovered, resized; input stays with the desktop), has Paint paint what needs it,
    // and shows what was presented.
    virtual void RepaintWhileWaiting(const std::function<void()> &Paint) {
        PollEvents();
        Paint();
    }
    // Any thread: makes a WaitForEvents in progress return.
    virtual void Wake() = 0;

    virtual AnsiString ClipboardText() = 0;
    virtual void SetClipboardText(const AnsiString &Text) = 0;
    // Whether a paste would bring text: asked at every idle moment (a Paste command's state), so a
    // display whose clipboard lives with another program answers it without fetching the text each
    // time.
    virtual bool ClipboardHasText() { return !ClipboardText().empty(); }

    // One of the program's drags is outside its windows, at a screen point: offers Drag to the
    // program under it and returns the action that program would take (None: none there, or it
    // refuses). Drops from other programs go to ForeignDropTarget().
    virtual TDropAction DragOutside(TPoint, const TOutgoingDrag &, TDropAction) { return TDropAction::None; }
    // The button was let go outside: drops on the program under the pointer. False when nothing
    // took it; else the drag's Finished tells the outcome later.
    virtual bool DropOutside() { return false; }
    // The drag came back into the program or ended without a drop.
    virtual void LeaveOutside() {}
    // Whether a screen point is outside the program's windows, where DragOutside applies: over
    // another program's window (also one lying over ours) or over none. The base class knows only
    // the program's own windows.
    virtual bool OutsideAt(TPoint Screen);
};

// The display in use; the window manager needs one before the first window is created.
TDisplay *CurrentDisplay();
// Installs a display (nullptr removes it). The caller keeps ownership.
void SetCurrentDisplay(TDisplay *Display);
