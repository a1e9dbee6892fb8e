// The engine draws the first thirty effects itself: blends and row shuffles straight on the 24-bit
// rows, wipes, slides and zooms through the canvases. The other effects come from the table.
#include "image/views/effects/transition_effects.h"

#include "image/views/effects/transition_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds halves to even, as the step arithmetic always has.
int64_t RoundEven(double Value) { return int64_t(std::nearbyint(Value)); }

} // namespace

uint32_t TransitionTickCount() {
    TDisplay *d = CurrentDisplay();
    return d ? uint32_t(d->Now()) : 0;
}

TPxTransitionEffects::TViewLink TPxTransitionEffects::WindowLink(TCustomControl *View,
                                                                 std::function<TColor()> Background,
                                                                 std::function<void()> LockUpdate,
                                                                 std::function<void()> UnlockUpdateNoRefresh,
                                                                 std::function<void()> Update) {
    auto *canvas = static_cast<TControlCanvas *>(View->Canvas());
    return TViewLink{[canvas] {
                         canvas->HandleNeeded();
                         return canvas;
                     },
                     std::move(Background),
                     std::move(LockUpdate),
                     std::move(UnlockUpdateNoRefresh),
                     std::move(Update),
                     [canvas] { canvas->FreeHandle(); }};
}

TPxTransitionEffects::TPxTransitionEffects(TComponent *View, TViewLink Link) : FLink(std::move(Link)) {
    FSource = std::make_unique<TBitmap>(1, 1, pf24bit);
    FTarget = std::make_unique<TBitmap>(1, 1, pf24bit);
    FResult = std::make_unique<TBitmap>(1, 1, pf24bit);
    FTimer = new TTimer(View);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1);
    FTimer->SetOnTimer([this](TObject *Sender) { Step(Sender); });
}

TPxTransitionEffects::~TPxTransitionEffects() { FreeComponent(FTimer); }

void TPxTransitionEffects::ResetPictures() {
    for (auto *b : {FSource.get(), FTarget.get(), FResult.get()})
        b->SetSize(1, 1);
    FSourceRows.clear();
    FTargetRows.clear();
    FResultRows.clear();
}

bool TPxTransitionEffects::Start(TBitmap *Source, TBitmap *Target, TPxTransitionType Effect, uint32_t Duration,
                                 bool FinishWithTarget) {
    Stop();
    if (Effect == pxttNone || int(Effect) >= pxttCount || !Source || !Target)
        return false;
    const int w = std::max(Source->Width(), Target->Width()), h = std::max(Source->Height(), Target->Height());
    if (w <= 0 || h <= 0)
        return false;
    const TColor bg = FLink.Background ? FLink.Background() : clBlack;
    // Both pictures at the top-left of one area; what a smaller one leaves open shows the background.
    auto place = [&](TBitmap &Into, TBitmap *Picture) {
        Into.SetSize(w, h);
        Into.Canvas()->Brush()->SetColor(bg);
        Into.Canvas()->FillRect({0, 0, w, h});
        if (Picture)
            Into.Canvas()->Draw(0, 0, Picture);
    };
    place(*FSource, Source);
    place(*FTarget, Target);
    place(*FResult, Source);
    FFrameWidth = w;
    FFrameHeight = h;
    FEffect = Effect;
    FDuration = Duration;
    FStartTick = TransitionTickCount();
    FStepValue = 0;
    FRandomDone = 0;
    FFrameCount = 0;
    FFinishWithTarget = FinishWithTarget;
    BuildRows();
    if (FLink.LockUpdate)
        FLink.LockUpdate();
    FRunning = true;
    FTimer->SetEnabled(true);
    return true;
}

void TPxTransitionEffects::Stop() {
    if (!FRunning || FEffect == pxttNone)
        return;
    FTimer->SetEnabled(false);
    FRunning = false;
    ResetPictures();
    if (FLink.UnlockUpdateNoRefresh)
        FLink.UnlockUpdateNoRefresh();
    if (FFinishWithTarget && FLink.Update)
        FLink.Update();
}

void TPxTransitionEffects::Step(TObject *) {
    if (!FRunning)
        return;
    ++FFrameCount;
    DrawStep(FStepValue);
    TCanvas *view = FLink.Canvas ? FLink.Canvas() : nullptr;
    if (view)
        BitBlt(view, 0, 0, FFrameWidth, FFrameHeight, FResult->Canvas(), 0, 0, SRCCOPY);
    const uint32_t elapsed = TransitionTickCount() - FStartTick;
    const bool last = elapsed >= FDuration;
    if (last && FFinishWithTarget && view)
        BitBlt(view, 0, 0, FFrameWidth, FFrameHeight, FTarget->Canvas(), 0, 0, SRCCOPY);
    if (view && FLink.Shown)
        FLink.Shown();
    if (last)
        Stop();
    // A zero duration ends at once; it must not divide.
    FStepValue = FDuration == 0 ? 1024 : int(std::min<uint64_t>(uint64_t(elapsed) * 1024 / FDuration, 1024));
}

void TPxTransitionEffects::BuildRows() {
    auto rows = [](TBitmap &B, std::vector<uint8_t *> &Rows) {
        Rows.resize(size_t(B.Height()));
        for (int y = 0; y < B.Height(); ++y)
            Rows[size_t(y)] = static_cast<uint8_t *>(B.ScanLine(y));
    };
    rows(*FSource, FSourceRows);
    rows(*FTarget, FTargetRows);
    rows(*FResult, FResultRows);
}

void TPxTransitionEffects::DrawStep(int Step) {
    Step = std::clamp(Step, 0, 1024);
    if (int(FEffect) <= pxttLastEngineEffect) {
        DrawEngineEffect(Step);
        return;
    }
    if (Step == 0) {
        BitBlt(FResult->Canvas(), 0, 0, FFrameWidth, FFrameHeight, FSource->Canvas(), 0, 0, SRCCOPY);
        return;
    }
    if (TEffectProc proc = TransitionEffect(FEffect).Proc)
        proc(FResult->Canvas(), FSource.get(), FTarget.get(), {0, 0, FResult->Width(), FResult->Height()}, 1,
             int(RoundEven(Step / 1024.0 * 100)));
}

// Per byte channel: (from x (1024 - s) + to x s) shr 10, "from" and "to" being the source, the
// target or the background colour.
void TPxTransitionEffects::Blend(int S, bool FromSource, bool ToTarget) {
    BuildRows();
    const TColorRef bg = ColorToRGB(FLink.Background ? FLink.Background() : clBlack);
    const uint8_t bgPixel[3] = {GetBValue(bg), GetGValue(bg), GetRValue(bg)};
    const int n = FFrameWidth * 3;
    for (int y = 0; y < FFrameHeight; ++y) {
        const uint8_t *from = FSourceRows[size_t(y)], *to = FTargetRows[size_t(y)];
        uint8_t *out = FResultRows[size_t(y)];
        for (int i = 0; i < n; ++i) {
            const unsigned a = FromSource ? from[i] : bgPixel[i % 3];
            const unsigned b = ToTarget ? to[i] : bgPixel[i % 3];
            out[i] = uint8_t((a * unsigned(1024 - S) + b * unsigned(S)) >> 10);
        }
    }
}

void TPxTransitionEffects::DrawEngineEffect(int s) {
    const int w = FFrameWidth, h = FFrameHeight;
    const int64_t ws = int64_t(s) * w >> 10, hs = int64_t(s) * h >> 10;
    const int64_t wr = int64_t(1024 - s) * w >> 10, hr = int64_t(1024 - s) * h >> 10;
    TCanvas *rc = FResult->Canvas();
    TCanvas *src = FSource->Canvas();
    TCanvas *tgt = FTarget->Canvas();
    auto copySource = [&] { BitBlt(rc, 0, 0, w, h, src, 0, 0, SRCCOPY); };
    auto fromTarget = [&](int64_t X, int64_t Y, int64_t W, int64_t H) {
        BitBlt(rc, int(X), int(Y), int(W), int(H), tgt, int(X), int(Y), SRCCOPY);
    };
    auto redLine = [&](int X1, int Y1, int X2, int Y2) {
        rc->Pen()->SetColor(TColor(255));
        rc->MoveTo(X1, Y1);
        rc->LineTo(X2, Y2);
    };
    const size_t pixelBytes = 3;
    switch (FEffect) {
    case pxttCrossDissolve:
        Blend(s, true, true);
        break;
    case pxttFadeOut:
        Blend(s, true, false);
        break;
    case pxttFadeIn:
        Blend(s, false, true);
        break;
    case pxttFadeOutIn:
        if (s < 512)
            Blend(2 * s, true, false);
        else
            Blend(2 * s - 1024, false, true);
        break;
    case pxttLeftRight1:
    case pxttLeftRight2:
        if (s == 0)
            copySource();
        fromTarget(0, 0, ws, h);
        if (FEffect == pxttLeftRight2)
            redLine(int(ws), 0, int(ws), h);
        break;
    case pxttRightLeft1:
    case pxttRightLeft2: {
        if (s == 0)
            copySource();
        const int64_t x = RoundEven(w * (1024 - s) / 1024.0);
        fromTarget(x, 0, RoundEven(double(s) * w / 1024), h);
        if (FEffect == pxttRightLeft2)
            redLine(int(x), 0, int(x), h);
        break;
    }
    case pxttUpDown1:
    case pxttUpDown2: {
        if (s == 0)
            copySource();
        const int64_t y = RoundEven(double(s) * h / 1024);
        fromTarget(0, 0, w, y);
        if (FEffect == pxttUpDown2)
            redLine(0, int(y), w, int(y));
        break;
    }
    case pxttDownUp1:
    case pxttDownUp2: {
        if (s == 0)
            copySource();
        const int64_t y = RoundEven(h * (1024 - s) / 1024.0);
        fromTarget(0, y, w, RoundEven(double(s) * h / 1024));
        if (FEffect == pxttDownUp2)
            redLine(0, int(y), w, int(y));
        break;
    }
    case pxttFromUpLeft:
    case pxttFromUpRight:
    case pxttFromBottomLeft:
    case pxttFromBottomRight: {
        if (s == 0)
            copySource();
        const bool right = FEffect == pxttFromUpRight || FEffect == pxttFromBottomRight;
        const bool bottom = FEffect == pxttFromBottomLeft || FEffect == pxttFromBottomRight;
        rc->Draw(int(right ? wr : -wr), int(bottom ? hr : -hr), FTarget.get());
        break;
    }
    case pxttMoveLeftRight1:
    case pxttMoveLeftRight2:
    case pxttMoveRightLeft1:
    case pxttMoveRightLeft2: {
        BuildRows();
        const bool leftRight = FEffect == pxttMoveLeftRight1 || FEffect == pxttMoveLeftRight2;
        const bool push = FEffect == pxttMoveLeftRight1 || FEffect == pxttMoveRightLeft1;
        const size_t c = size_t(leftRight ? ws : wr), rest = size_t(w) - c;
        for (int y = 0; y < h; ++y) {
            uint8_t *out = FResultRows[size_t(y)];
            const uint8_t *first = leftRight ? FTargetRows[size_t(y)] : FSourceRows[size_t(y)];
            const uint8_t *second = leftRight ? FSourceRows[size_t(y)] : FTargetRows[size_t(y)];
            // A push shows the end of the first picture's row, a slide out its start.
            std::memcpy(out, first + (push ? rest * pixelBytes : 0), c * pixelBytes);
            std::memcpy(out + c * pixelBytes, second, rest * pixelBytes);
        }
        break;
    }
    case pxttMoveUpDown1:
    case pxttMoveUpDown2:
    case pxttMoveDownUp1:
    case pxttMoveDownUp2: {
        BuildRows();
        const size_t stride = size_t(FResult->BytesPerScanLine());
        const int n = int(FEffect <= pxttMoveUpDown2 ? hs : hr);
        for (int y = 0; y < h; ++y) {
            const uint8_t *row = nullptr;
            switch (FEffect) {
            case pxttMoveUpDown1:
                row = y < n ? FTargetRows[size_t(h - n + y)] : FSourceRows[size_t(y - n)];
                break;
            case pxttMoveUpDown2:
                row = y < n ? FTargetRows[size_t(y)] : FSourceRows[size_t(y - n)];
                break;
            case pxttMoveDownUp1:
                row = y < n ? FSourceRows[size_t(h - n + y)] : FTargetRows[size_t(y - n)];
                break;
            default:
                row = y < n ? FSourceRows[size_t(h - n + y)] : FTargetRows[size_t(y)];
                break;
            }
            std::memcpy(FResultRows[size_t(y)], row, stride);
        }
        break;
    }
    case pxttRandomPoints: {
        BuildRows();
        if (s == 0) {
            for (int y = 0; y < h; ++y)
                std::memcpy(FResultRows[size_t(y)], FSourceRows[size_t(y)], size_t(FResult->BytesPerScanLine()));
            break;
        }
        const int64_t total = RoundEven(double(w) * s * (s / 180.0) / 1024);
        const int64_t fresh = std::max<int64_t>(total - FRandomDone, 0);
        FRandomDone = total;
        for (int y = 0; y < h; ++y)
            for (int64_t k = 0; k < fresh; ++k) {
                const size_t x = size_t(TransitionRandom(FRandom, w)) * pixelBytes;
                std::memcpy(FResultRows[size_t(y)] + x, FTargetRows[size_t(y)] + x, pixelBytes);
            }
        break;
    }
    case pxttRandomBoxes: {
        if (s == 0) {
            copySource();
            break;
        }
        const int64_t cells = int64_t(w) * h / 64;
        const int64_t total = RoundEven(double(s) * double(cells) * (s / 180.0) / 1024);
        const int64_t fresh = std::max<int64_t>(total - FRandomDone, 0);
        FRandomDone = total;
        for (int64_t k = 0; k < fresh; ++k) {
            const int x = TransitionRandom(FRandom, w) & ~7, y = TransitionRandom(FRandom, h) & ~7;
            fromTarget(x, y, 8, 8);
        }
        break;
    }
    case pxttCenter1:
        if (s == 0)
            copySource();
        fromTarget(w / 2 - (int64_t(s) * (w / 2) >> 10), h / 2 - (int64_t(s) * (h / 2) >> 10), ws, hs);
        break;
    case pxttCenter2: {
        rc->Draw(0, 0, FTarget.get());
        const int d = 1024 - s;
        const int x = int(w / 2 - (int64_t(d) * (w / 2) >> 10)), y = int(h / 2 - (int64_t(d) * (h / 2) >> 10));
        BitBlt(rc, x, y, int(wr), int(hr), src, x, y, SRCCOPY);
        break;
    }
    case pxttCenterZoom1:
        if (s == 0)
            copySource();
        StretchBlt(rc, int(w / 2 - (int64_t(s) * (w / 2) >> 10)), int(h / 2 - (int64_t(s) * (h / 2) >> 10)), int(ws),
                   int(hs), tgt, 0, 0, w, h, SRCCOPY);
        break;
    case pxttCenterZoom2: {
        rc->Draw(0, 0, FTarget.get());
        const int d = 1024 - s;
        StretchBlt(rc, int(w / 2 - (int64_t(d) * (w / 2) >> 10)), int(h / 2 - (int64_t(d) * (h / 2) >> 10)), int(wr),
                   int(hr), src, 0, 0, w, h, SRCCOPY);
        break;
    }
    default:
        break;
    }
}
