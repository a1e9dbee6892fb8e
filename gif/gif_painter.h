// TGIFPainter plays a GIF's frames on a canvas: it waits each frame's delay, honours the disposal
// methods and the loop count, and reports through five events. It runs on the UI thread from a timer
// (no thread, no nested message loop): Start paints the first frame at once and arms the timer for the
// next; Stop ends it for good, after which no painting and no event reaches the program.
#pragma once

#include "gif/gif_picture.h"

#include <memory>

class TTimer;

class TGIFPainter {
  public:
    TGIFPainter(TGIFPicture *Image, TGIFPaintOptions Options, const TRect &Rect, TCanvas *Canvas);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter &) = delete;
    TGIFPainter &operator=(const TGIFPainter &) = delete;

    void Start();
    void Stop();
    // The image is going away: no further touch of it.
    void Detach();

    TGIFPicture *Image() const { return FImage; }
    TCanvas *Canvas() const { return FCanvas; }
    const TRect &Rect() const { return FRect; }
    TGIFPaintOptions Options() const { return FOptions; }
    int ActiveFrame() const { return FActiveFrame; }
    void SetActiveFrame(int Value) { FActiveFrame = Value; }
    bool Started() const { return FStarted; }
    bool Terminated() const { return FTerminated; }
    bool Running() const { return FRunning; }
    // Milliseconds the painter waits before the next frame (-1: until stopped; for tests and the UI).
    int64_t PendingWait() const { return FPendingWait; }

    std::function<void(TGIFPainter *Sender)> OnPaintStart, OnFramePaint, OnFramePainted, OnPaintLoop, OnPaintEnd;

  private:
    TGIFPicture *FImage;
    TCanvas *FCanvas;
    TRect FRect;
    TGIFPaintOptions FOptions;
    int FSpeed;
    int FActiveFrame = -1;
    int FDisposal = 1, FPreviousDisposal = 1;
    std::unique_ptr<TBitmap> FBackup, FFrameBuffer, FBackground;
    TColor FBackColor = clBlack;
    bool FStarted = false;
    bool FTerminated = false;
    bool FRunning = false;
    std::unique_ptr<TTimer> FTimer;
    // Run state.
    int FPassesLeft = 1;
    int FLoopStart = 0;
    bool FLoopSeen = false;
    int FDelay = 0;
    int64_t FLastTime = 0;
    int64_t FLastWait = 0;
    int64_t FPendingWait = 0;

    bool Fire(const std::function<void(TGIFPainter *)> &Event);
    void PaintCurrent();
    void PaintDirect();
    void PaintBuffered();
    void ClearBackup();
    // Moves to the next frame to show (across passes); false when the run is over.
    bool Advance();
    bool FrameUsable() const;
    void BeginPass();
    void Schedule();
    void Tick();
    void Finish();
};

int64_t GIFClockNow();
// True while a painter runs one of its steps (its events included).
bool GIFPainterBusy();
