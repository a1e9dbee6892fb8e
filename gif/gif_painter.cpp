// The animation painter. The state machine follows the frame loop of a threaded painter (wait, paint,
// next delay, loops, disposal, events in the same order) but each wait is a timer interval on the UI
// thread, so that nothing runs concurrently with the program and the virtual clock drives tests.
#include "gif/gif_painter.h"

#include "gif/gif_extensions.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/display.h"
#include "platform/ui/timer.h"

#include <chrono>
#include <cmath>

namespace {
// One hundredth of a second of frame delay lasts 12 ms at 100 per cent speed; frames without a delay
// show for 10 hundredths, shorter delays are raised to 3.
constexpr int MsPerHundredth = 12;
constexpr int DefaultDelay = 10;
constexpr int MinimumDelay = 3;
// Without the threaded option delays are capped at 10 seconds.
constexpr int MaximumInlineDelay = 1000;
// No wait is shorter than this, so a negative or huge speed never turns into a busy loop.
constexpr int64_t MinimumWaitMs = 10;
// Painter callbacks in progress; a painter is never freed while one runs (see DisposePainter).
int PainterDepth = 0;

struct TDepthGuard {
    TDepthGuard() { ++PainterDepth; }
    ~TDepthGuard() { --PainterDepth; }
};
} // namespace

bool GIFPainterBusy() { return PainterDepth > 0; }

int64_t GIFClockNow() {
    if (TDisplay *d = CurrentDisplay())
        return d->Now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TGIFPainter::TGIFPainter(TGIFPicture *Image, TGIFPaintOptions Options, const TRect &Rect, TCanvas *Canvas)
    : FImage(Image), FCanvas(Canvas), FRect(Rect), FOptions(Options), FSpeed(Image->SpeedPercent()) {
    if (Image->BackColor() != GIFNoBackColor)
        FBackColor = TColor(ColorToRGB(Image->BackColor()));
    else if (Image->GlobalColorMap().Count() == 0)
        FBackColor = TColor(ColorToRGB(clWindow));
    else
        FBackColor = Image->BackgroundColor();
    bool restoreBackground = Options.Contains(poClearFirstFrame), restorePrevious = false;
    for (int i = 0; i < Image->Images().Count(); ++i)
        if (auto *gce = Image->Images()[i]->GraphicControlExtension()) {
            restoreBackground |= gce->Disposal() == 2;
            restorePrevious |= gce->Disposal() == 3;
        }
    const int w = Rect.Width(), h = Rect.Height();
    if (restoreBackground && Options.Contains(poTransparent)) {
        FBackground = std::make_unique<TBitmap>(w, h, pf32bit);
        BitBlt(FBackground->Canvas(), 0, 0, w, h, Canvas, Rect.Left, Rect.Top, SRCCOPY);
    }
    if (restoreBackground || restorePrevious) {
        FBackup = std::make_unique<TBitmap>(w, h, pf32bit);
        BitBlt(FBackup->Canvas(), 0, 0, w, h, Canvas, Rect.Left, Rect.Top, SRCCOPY);
        FFrameBuffer = std::make_unique<TBitmap>(w, h, pf32bit);
        FFrameBuffer->Canvas()->Brush()->SetColor(FBackColor);
        FFrameBuffer->Canvas()->FillRect({0, 0, w, h});
    }
}

TGIFPainter::~TGIFPainter() = default;

void TGIFPainter::Detach() {
    Stop();
    FImage = nullptr;
    FCanvas = nullptr;
}

void TGIFPainter::Stop() {
    FTerminated = true;
    FRunning = false;
    if (FTimer)
        FTimer->SetEnabled(false);
}

bool TGIFPainter::Fire(const std::function<void(TGIFPainter *)> &Event) {
    if (FTerminated)
        return false;
    if (Event)
        Event(this);
    return !FTerminated;
}

bool TGIFPainter::FrameUsable() const {
    return !FTerminated && FImage && FActiveFrame >= 0 && FActiveFrame < FImage->Images().Count() &&
           !FImage->Images()[FActiveFrame]->Empty();
}

void TGIFPainter::Start() {
    if (FTerminated || FRunning)
        return;
    TDepthGuard busy;
    FRunning = true;
    FActiveFrame = 0;
    if (!Fire(OnPaintStart))
        return;
    FStarted = false;
    FPassesLeft = 1;
    FLoopStart = FActiveFrame;
    FLoopSeen = false;
    FPreviousDisposal = 1;
    FLastTime = GIFClockNow();
    FLastWait = 0;
    BeginPass();
    if (FTerminated)
        return;
    if (!FrameUsable()) {
        Finish();
        return;
    }
    Tick();
}

void TGIFPainter::BeginPass() {
    FActiveFrame = FLoopStart;
    if (FStarted)
        Fire(OnPaintLoop);
}

// Paints the active frame, then finds the next one and arms the timer for it.
void TGIFPainter::Tick() {
    if (!FrameUsable())
        return;
    if (!Fire(OnFramePaint))
        return;
    TGIFSubImage *frame = FImage->Images()[FActiveFrame];
    FDisposal = 1;
    for (int i = 0; i < frame->Extensions().Count(); ++i) {
        TGIFExtension *e = frame->Extensions()[i];
        if (auto *loop = dynamic_cast<TGIFAppExtNSLoop *>(e); loop && !FLoopSeen) {
            FLoopSeen = true;
            const bool endless =
                FOptions.Contains(poThreaded) && (loop->Loops == 0 || FOptions.Contains(poRepeatForever));
            FPassesLeft = endless ? -1 : loop->Loops;
            FLoopStart = FActiveFrame;
        } else if (auto *gce = dynamic_cast<TGIFGraphicControlExtension *>(e)) {
            FDisposal = gce->Disposal();
        }
    }
    PaintCurrent();
    FPreviousDisposal = FDisposal;
    if (FTerminated)
        return;
    FDelay = DefaultDelay;
    if (frame->Delay() != 0) {
        FDelay = std::max(frame->Delay(), MinimumDelay);
        if (!FOptions.Contains(poThreaded))
            FDelay = std::min(FDelay, MaximumInlineDelay);
    }
    const int painted = FActiveFrame;
    if (!Fire(OnFramePainted))
        return;
    if (FActiveFrame == painted)
        ++FActiveFrame;
    if (!Advance()) {
        Finish();
        return;
    }
    Schedule();
}

bool TGIFPainter::Advance() {
    const bool animate = FOptions.Contains(poAnimate);
    if (animate && FrameUsable())
        return true;
    // The pass is over.
    if (FPassesLeft > 0)
        --FPassesLeft;
    if (!(animate && FOptions.Contains(poRepeat)))
        return false;
    if (FPassesLeft == 0 && !FOptions.Contains(poRepeatForever))
        return false;
    BeginPass();
    return FrameUsable();
}

void TGIFPainter::Schedule() {
    if (FTerminated)
        return;
    TGIFSubImage *next = FImage->Images()[FActiveFrame];
    next->GetFrameBitmap(); // rendering time counts into the delay
    const int64_t now = GIFClockNow();
    int64_t wait;
    if (FSpeed == 0) {
        wait = -1; // paused until stopped
    } else if (FSpeed < 0) {
        wait = MinimumWaitMs;
    } else {
        const int64_t lateness = now - (FLastTime + FLastWait);
        wait = std::llround(double(int64_t(FDelay) * MsPerHundredth - lateness / 2) * 100.0 / FSpeed);
        FLastWait = wait;
        wait = std::max(wait, MinimumWaitMs);
    }
    FLastTime = now;
    FPendingWait = wait;
    if (wait < 0)
        return;
    if (!FTimer) {
        FTimer = std::make_unique<TTimer>(nullptr);
        FTimer->SetEnabled(false);
        FTimer->SetOnTimer([this](TObject *) {
            TDepthGuard busy;
            FTimer->SetEnabled(false);
            Tick();
        });
    }
    FTimer->SetInterval(unsigned(wait));
    FTimer->SetEnabled(true);
}

void TGIFPainter::Finish() {
    FActiveFrame = -1;
    FPendingWait = 0;
    FRunning = false;
    Fire(OnPaintEnd);
}

void TGIFPainter::PaintCurrent() {
    if (FBackup)
        PaintBuffered();
    else
        PaintDirect();
    if (FImage)
        FImage->FramePainted(this);
}

void TGIFPainter::PaintDirect() {
    FImage->Images()[FActiveFrame]->DrawFrame(FCanvas, FRect, FOptions.Contains(poTile),
                                              FOptions.Contains(poTransparent));
    FStarted = true;
}

void TGIFPainter::PaintBuffered() {
    TGIFSubImage *frame = FImage->Images()[FActiveFrame];
    const bool clearFirst = FOptions.Contains(poClearFirstFrame) && FActiveFrame == 0;
    const TRect whole{0, 0, FRect.Width(), FRect.Height()};
    TCanvas *target = nullptr;
    TRect area = whole;
    bool copy = true;
    switch (FDisposal) {
    case 0:
    case 1:
    case 2:
        target = FBackup->Canvas();
        break;
    case 3:
        if (FPreviousDisposal <= 1) {
            target = FCanvas;
            area = FRect;
            copy = false;
        } else if (FPreviousDisposal <= 3) {
            BitBlt(FFrameBuffer->Canvas(), 0, 0, whole.Right, whole.Bottom, FBackup->Canvas(), 0, 0, SRCCOPY);
            target = FFrameBuffer->Canvas();
        }
        break;
    default:
        break;
    }
    if (clearFirst)
        ClearBackup();
    if (target) {
        frame->DrawFrame(target, area, FOptions.Contains(poTile), FOptions.Contains(poTransparent));
        if (copy)
            BitBlt(FCanvas, FRect.Left, FRect.Top, FRect.Width(), FRect.Height(), target, 0, 0, SRCCOPY);
    }
    if (FDisposal == 2)
        ClearBackup();
    FStarted = true;
}

// Restores the active frame's area in the backup buffer to the background.
void TGIFPainter::ClearBackup() {
    TGIFSubImage *frame = FImage->Images()[FActiveFrame];
    const TRect whole{0, 0, FRect.Width(), FRect.Height()};
    const bool tile = FOptions.Contains(poTile);
    std::vector<TRect> areas;
    if (tile) {
        const int sw = FImage->Width(), sh = FImage->Height();
        if (sw > 0 && sh > 0)
            for (int y = frame->Top(); y < whole.Bottom; y += sh)
                for (int x = frame->Left(); x < whole.Right; x += sw)
                    areas.push_back({x, y, x + frame->Width(), y + frame->Height()});
    } else {
        areas.push_back(frame->ScaleToTarget(whole));
    }
    TCanvas *c = FBackup->Canvas();
    for (const TRect &a : areas) {
        if (FBackground)
            BitBlt(c, a.Left, a.Top, a.Width(), a.Height(), FBackground->Canvas(), a.Left, a.Top, SRCCOPY);
        else {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(FBackColor);
            c->FillRect(a);
        }
    }
}
