// The table of transition effects: a display name per transition type and, for the effects that
// are not drawn by the engine itself, the procedure that paints one step onto the result canvas.
#pragma once

#include "image/views/effects/transition_regions.h"
#include "image/views/effects/transition_types.h"
#include "platform/graphics/types.h"

#include <array>

class TBitmap;
class TCanvas;

// Paints the step at Percent (0..100) of the effect over the previous step's result; Rect is the
// whole result and Numerator the unit numerator (1).
using TEffectProc = void (*)(TCanvas *Result, TBitmap *Source, TBitmap *Target, const TRect &Rect, int Numerator,
                             int Percent);

struct TEffect {
    const char *Name;
    TEffectProc Proc; // null for the effects the engine draws
};

// Entry i - 1 belongs to transition type i.
extern const std::array<TEffect, pxttCount - 1> TransitionEffects;
const TEffect &TransitionEffect(TPxTransitionType Type);

// The extents reached at Percent, proportional to the rectangle's shape, and the unit (the longer side
// divided by 90, rounded; 0 below 45 pixels).
struct TEffectExtents {
    int X = 0, Y = 0, U = 0;
};
TEffectExtents EffectExtents(const TRect &Rect, int Percent, int Numerator);
// a * b / c in 64 bits, rounded half away from zero (0 when c is 0).
int MulDiv(int A, int B, int C);

// Source of the random shred and speck patterns; seed it to repeat a run.
TTransitionRandom &TransitionRandomSource();

// Copies the Source rectangle of Picture stretched into Dest, mirrored as asked; the source is first
// clipped to the picture.
void StretchMirrored(TCanvas *Canvas, TRect Dest, TBitmap *Picture, TRect Source, bool MirrorLeftRight,
                     bool MirrorTopBottom);
