// TPxTransitionEffects: animates the change from one picture (the source) to another (the target)
// on an image view. A 1 ms timer steps a value from 0 to 1024 over the duration; each tick draws the
// picture of the current step into the result bitmap and shows it at the view's top-left corner.
// The view's own painting is held back (its update lock) while a transition runs.
//
// The engine knows the view only through TViewLink, so any view (or a test) can host it: the view
// creates the engine with itself as the timer's owner, calls Start with the two pictures, and calls
// Stop when it is resized or blanked.
#pragma once

#include "image/views/effects/transition_regions.h"
#include "image/views/effects/transition_types.h"
#include "platform/core/object.h"
#include "platform/graphics/colors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TComponent;
class TCustomControl;
class TTimer;

class TPxTransitionEffects : public TObject {
  public:
    // What the engine needs of its view. Canvas is required; the others may be left empty.
    struct TViewLink {
        std::function<TCanvas *()> Canvas;  // where the steps are shown, at (0, 0)
        std::function<TColor()> Background; // the fade colour
        std::function<void()> LockUpdate;   // hold the view's own painting back
        std::function<void()> UnlockUpdateNoRefresh;
        std::function<void()> Update; // repaint the view (after FinishWithTarget)
        std::function<void()> Shown;  // a step was drawn on Canvas: put it on the screen
    };
    // The link of a view window: steps are drawn straight onto the window between paints, through a
    // device context of the window's own that is let go after each step so the step reaches the screen.
    static TViewLink WindowLink(TCustomControl *View, std::function<TColor()> Background,
                                std::function<void()> LockUpdate, std::function<void()> UnlockUpdateNoRefresh,
                                std::function<void()> Update);

    // View owns the timer (it may be null in a test without a view component).
    TPxTransitionEffects(TComponent *View, TViewLink Link);
    ~TPxTransitionEffects() override;

    // Plays Effect from Source to Target over Duration milliseconds on an area as large as the larger
    // picture; false (and nothing started) for pxttNone, an unknown effect or empty pictures. A running
    // transition is stopped first.
    bool Start(TBitmap *Source, TBitmap *Target, TPxTransitionType Effect, uint32_t Duration, bool FinishWithTarget);
    // Ends a running transition: frees the pictures, releases the view's update lock and, with
    // FinishWithTarget, updates the view. Does nothing when idle.
    void Stop();
    // The timer's handler: draws and shows the current step, then computes the next one.
    void Step(TObject *Sender);
    // Draws the picture of Step (0..1024) into the result, over what the previous step left there.
    void DrawStep(int Step);

    bool Running() const { return FRunning; }
    TPxTransitionType Effect() const { return FEffect; }
    int StepValue() const { return FStepValue; }
    uint32_t Duration() const { return FDuration; }
    bool FinishWithTarget() const { return FFinishWithTarget; }
    int FrameWidth() const { return FFrameWidth; }
    int FrameHeight() const { return FFrameHeight; }
    int FrameCount() const { return FFrameCount; }
    int64_t RandomDone() const { return FRandomDone; }
    TBitmap *Source() const { return FSource.get(); }
    TBitmap *Target() const { return FTarget.get(); }
    TBitmap *Result() const { return FResult.get(); }
    TTimer *Timer() const { return FTimer; }
    // Source of the random points and boxes; seed it to repeat a run.
    TTransitionRandom &Random() { return FRandom; }

  private:
    TViewLink FLink;
    std::unique_ptr<TBitmap> FSource, FTarget, FResult;
    std::vector<uint8_t *> FSourceRows, FTargetRows, FResultRows;
    TTimer *FTimer = nullptr;
    int FFrameWidth = 0, FFrameHeight = 0;
    bool FRunning = false;
    int FStepValue = 0;
    int64_t FRandomDone = 0;
    TPxTransitionType FEffect = pxttNone;
    uint32_t FDuration = 1000;
    uint32_t FStartTick = 0;
    bool FFinishWithTarget = false;
    int FFrameCount = 0;
    TTransitionRandom FRandom{std::random_device{}()};

    void BuildRows();
    void ResetPictures();
    void Blend(int Step, bool FromSource, bool ToTarget);
    void DrawEngineEffect(int Step);
};

// Milliseconds on the display's clock (the virtual one under the headless display), wrapping at 32 bits.
uint32_t TransitionTickCount();
