// Pixels of a window's surface that hold nothing yet, and how drawing fills them first.
#pragma once

#include "platform/graphics/region.h"
#include "platform/graphics/surface.h"

// Pixels of a surface that hold nothing yet. They take Pixel before anything draws on them or reads
// them (SettlePending), so a window resized ahead of its repaint fills only what the repaint does
// not cover, and never shows what its memory held before.
struct TPendingFill {
    TRegion Area;
    uint32_t Pixel = 0;
    unsigned Generation = 0; // grows whenever Area does
};

// Gives the pending pixels inside Clip (all of them when Clip is null) their fill, except those inside
// Covered, which the caller is about to paint opaquely. Clip is in the view's coordinates: only an
// owning surface's View() carries its pending pixels.
void SettlePending(const TSurfaceView &View, const TRegion *Clip, const TRect *Covered = nullptr);
