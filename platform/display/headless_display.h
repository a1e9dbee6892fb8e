// The headless display: no window appears. Windows are painted into their surfaces as always, time
// comes from a virtual clock that only the test moves, and input is scripted. When the UI loop has
// nothing to do (inside a modal loop, say) it runs the next scripted step; with no step left it waits
// a little for other threads and then fails loudly instead of hanging.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/graphics/surface.h"
#include "platform/ui/display.h"
#include "platform/ui/shift_state.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class TControl;

// The UI loop waited for input that the script did not provide.
class EHeadlessIdle : public Exception {
  public:
    using Exception::Exception;
};

class THeadlessDisplay : public TDisplay {
  public:
    // Installs itself as the current display; the destructor removes it and resets the window manager.
    explicit THeadlessDisplay(int ScreenWidth = 1024, int ScreenHeight = 768);
    ~THeadlessDisplay() override;

    // TDisplay
    bool NativeFrames() const override { return FNativeFrames; }
    TRect WorkArea() const override { return FMonitors.front().WorkArea; }
    std::vector<TDisplayMonitor> Monitors() const override { return FMonitors; }
    void WindowCreated(HWND) override {}
    void WindowDestroyed(HWND) override {}
    void WindowShown(HWND, bool) override {}
    void WindowMoved(HWND) override {}
    void WindowTextChanged(HWND) override {}
    void WindowActivated(HWND) override {}
    void Present(HWND Wnd, const TRect &Dirty) override;
    void SetCursorShape(int Shape) override {
        FCursor = Shape;
        FCursorShapes.push_back(Shape);
    }
    void SetApplicationIcon(const TSurfaceView &Icon) override;
    std::int64_t Now() override { return FNow; }
    void WaitForEvents(int TimeoutMs) override;
    void PollEvents() override {}
    void Wake() override;
    AnsiString ClipboardText() override { return FClipboard; }
    void SetClipboardText(const AnsiString &Text) override { FClipboard = Text; }
    TDropAction DragOutside(TPoint Screen, const TOutgoingDrag &Drag, TDropAction Action) override;
    bool DropOutside() override;
    void LeaveOutside() override { FOverForeign = false; }

    // --- script -------------------------------------------------------------------------------
    // A step run on the UI thread the next time the loop would wait (for example inside ShowModal).
    void Enqueue(std::function<void()> Step);
    size_t PendingSteps() const { return FSteps.size(); }
    // Real time the loop waits for another thread before it gives up (milliseconds).
    void SetIdleTimeout(int Ms) { FIdleTimeout = Ms; }
    // Handles everything queued, painting included.
    void ProcessMessages();
    // Moves the virtual clock, firing every timer that falls due on the way in order.
    void AdvanceTime(int Ms);

    // --- input (screen coordinates unless a window is given) ----------------------------------
    void MouseMove(TPoint Screen);
    void MouseDown(TPoint Screen, int Button = 0, TShiftState Shift = {});
    void MouseUp(TPoint Screen, int Button = 0, TShiftState Shift = {});
    void Click(TPoint Screen, int Button = 0, TShiftState Shift = {});
    void DoubleClick(TPoint Screen);
    void Drag(TPoint From, TPoint To, int Steps = 4);
    void Wheel(TPoint Screen, int Delta);
    // A point in a window's client area, in screen coordinates.
    static TPoint ClientToScreenPoint(HWND Wnd, TPoint Client);
    // The centre of a control, in screen coordinates.
    static TPoint CenterOf(TControl *Control);
    void ClickControl(TControl *Control, int Button = 0, TShiftState Shift = {});
    // Clicks the control of that name among Root's owned components (or Root's children).
    void ClickControl(TControl *Root, const AnsiString &Name);
    void KeyDown(int VirtualKey);
    void KeyUp(int VirtualKey);
    // Presses and releases a key with modifiers, with the character it types.
    void PressKey(int VirtualKey, TShiftState Shift = {});
    // Types UTF-8 text character by character.
    void Type(const AnsiString &Text);

    // --- monitors ---------------------------------------------------------------------------------
    // One monitor covering the screen unless a test lays out others (the first is the primary; an
    // empty list is refused).
    void SetMonitors(std::vector<TDisplayMonitor> Monitors);

    // --- another program, for drags across the program's edge -------------------------------------
    // Its window covers Area (screen coordinates) and takes drops unless Takes is false.
    void SetForeignWindow(TRect Area, bool Takes = true) {
        FForeignArea = Area;
        FForeignTakes = Takes;
    }
    // What the program's drag offered it the last time it was over its window, with the action asked.
    const TOutgoingDrag &Offered() const { return FOffered; }
    TDropAction OfferedAction() const { return FOfferedAction; }
    bool OverForeignWindow() const { return FOverForeign; }
    bool DroppedOutside() const { return FDroppedOutside; }
    // Its answer to the drop: what it did with the items.
    void FinishOutside(TDropAction Performed);
    // Its own drag over the program, handed to ForeignDropTarget() as the desktop display does.
    TDropAction ForeignDragOver(TPoint Screen, TDropAction Proposed);
    void ForeignDragLeave();
    // Its drop, carrying a list of addresses; the action the program performed, once it did (a menu
    // may still be asking: nullopt until then, see ForeignDropResult).
    std::optional<TDropAction> ForeignDrop(TPoint Screen, TDropAction Action, const AnsiString &UriList);
    std::optional<TDropAction> ForeignDropResult() const { return *FForeignResult; }

    // --- what is shown -------------------------------------------------------------------------
    // A copy of a window's pixels (caret included when shown).
    TSurface Snapshot(HWND Wnd);
    void SaveSnapshot(HWND Wnd, const AnsiString &FileName);
    int Cursor() const { return FCursor; }
    // Every shape the pointer was given, in order, since the last clear.
    const std::vector<int> &CursorShapes() const { return FCursorShapes; }
    void ClearCursorShapes() { FCursorShapes.clear(); }
    // A copy of the icon the program gave its windows (empty when none).
    const TSurface &ApplicationIcon() const { return FIcon; }
    int PresentCount() const { return FPresents; }
    // Each part of a window sent to the screen since the last clear, in window coordinates.
    const std::vector<std::pair<HWND, TRect>> &Presented() const { return FPresented; }
    void ClearPresented() { FPresented.clear(); }
    // As on a desktop whose window manager frames the top-level windows (off by default: the
    // windows draw their own frames and captions).
    void SetNativeFrames(bool Value) { FNativeFrames = Value; }

  private:
    std::vector<TDisplayMonitor> FMonitors;
    std::int64_t FNow = 0;
    int FCursor = 0;
    std::vector<int> FCursorShapes;
    int FPresents = 0;
    std::vector<std::pair<HWND, TRect>> FPresented;
    bool FNativeFrames = false;
    int FIdleTimeout = 5000;
    AnsiString FClipboard;
    TSurface FIcon;
    std::deque<std::function<void()>> FSteps;
    std::mutex FWakeLock;
    std::condition_variable FWakeSignal;
    bool FWoken = false;
    TDisplay *FPrevious = nullptr;
    TRect FForeignArea{};
    bool FForeignTakes = false, FOverForeign = false, FDroppedOutside = false;
    TOutgoingDrag FOffered;
    TDropAction FOfferedAction = TDropAction::None;
    std::shared_ptr<std::optional<TDropAction>> FForeignResult = std::make_shared<std::optional<TDropAction>>();
};
