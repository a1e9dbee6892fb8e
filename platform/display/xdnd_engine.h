// Drag and drop with other programs on an X server, on a connection of its own: one hidden window
// owns the dragged data while one of our drags is over another program, and stands in (as the
// proxy) for every top-level window of ours when another program drags over them. Xlib stays in
// the .cpp (its names clash with the program's).
#pragma once

#include "platform/ui/external_drag.h"

#include <chrono>
#include <memory>
#include <vector>

class TXdndEngine {
  public:
    // Connects to the named display (nullptr: $DISPLAY); Ok() tells whether that worked.
    explicit TXdndEngine(const char *DisplayName = nullptr);
    ~TXdndEngine();
    TXdndEngine(const TXdndEngine &) = delete;
    TXdndEngine &operator=(const TXdndEngine &) = delete;

    bool Ok() const;
    // Readable when something arrived for Pump.
    int Fd() const;
    // The hidden window.
    unsigned long Window() const;
    // Makes a top-level window (of any connection) a drop target served here.
    void MarkWindow(unsigned long TopLevel);
    // Where foreign drags go; null (the default) means ForeignDropTarget() at each call.
    void SetTarget(TForeignDropTarget *Target) { FTarget = Target; }
    // Handles what arrived and the waits that ran out. UI thread.
    void Pump();
    // Milliseconds until a wait runs out (-1: none running).
    int NextTimeoutMs() const;
    // How long a drop waits for the other program's answer, and the data for one of its drops.
    void SetTimeoutMs(int Ms) { FTimeout = std::chrono::milliseconds(Ms); }

    // Where the pointer is on the screen, which of the left, middle and right buttons are down
    // (bits 0, 1, 2) and which of Shift and Ctrl (ShiftKey, CtrlKey); false when the server cannot
    // tell. The keys come from the pointer's state: they are right while another program (or a
    // drag of ours) has the keyboard.
    enum : unsigned { ShiftKey = 1, CtrlKey = 2 };
    bool QueryPointer(TPoint &Root, unsigned &Buttons, unsigned &Keys) const;
    // The windows under a root point as the server stacks them: the top-level window (a child of
    // the root) first, then each child under the point down to the deepest.
    std::vector<unsigned long> WindowsAt(TPoint Root) const;

    // --- our drag over other programs (root coordinates) ---------------------------------------
    // Offers the drag to the program under the point; returns what it last said it would do. The
    // first call takes the keyboard (when no other client holds it) until the drop or the leave:
    // Escape then gives the drag up, the program under the pointer hears that it left and the
    // drag's Finished is told None.
    TDropAction DragTo(TPoint Root, const TOutgoingDrag &Drag, TDropAction Action);
    // Drops on the program under the pointer: false when none takes it.
    bool Drop();
    void Leave();
    // A drop was sent and its answer is awaited.
    bool AwaitingFinish() const;

    struct TImpl;

  private:
    std::unique_ptr<TImpl> FImpl;
    TForeignDropTarget *FTarget = nullptr;
    std::chrono::milliseconds FTimeout{30000};
};
