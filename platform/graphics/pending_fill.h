// Pixels of a window's surface that hold nothing yet, and how drawing fills them first.
#pragma once

#include "platform/graphics/region.h"
#include "platform/graphics/surface.h"

#include <cstdint>
#include <vector>

// Pixels of a surface that hold nothing yet. They take Pixel before anything draws on them or reads
// them (SettlePending), so a window resized ahead of its repaint fills only what the repaint does
// not cover, and never shows what its memory held before.
//
// A window's surface also keeps its large one-colour fills here (Solids) rather than writing them:
// the display has its server fill those areas on the screen, which is far cheaper than writing the
// pixels and copying them over; they are written only where something draws on them or reads them.
struct TPendingFill {
    struct TSolid {
        TRegion Area;
        uint32_t Pixel = 0;
    };
    TRegion Area;
    uint32_t Pixel = 0;
    std::vector<TSolid> Solids; // disjoint from Area and from each other
    bool TakesSolids = false;   // a window's surface, whose display shows solids without the pixels
    unsigned Generation = 0;    // grows whenever Area or a solid does

    bool Empty() const { return Area.Empty() && Solids.empty(); }
    // Area (in the surface's coordinates) takes Pixel later instead of now: whatever was pending there
    // before is covered by it.
    void AddSolid(const TRegion &Area, uint32_t Pixel);
    // Only what lies inside Bounds stays pending.
    void ClipTo(const TRect &Bounds);
};

// Fills of at least this many pixels become solids of a surface that takes them (256 KB of pixels):
// below it, writing them costs less than keeping them apart.
constexpr int64_t SolidFillPixels = 1 << 16;

// Gives the pending pixels inside Clip (all of them when Clip is null) their fill, except those inside
// Covered, which the caller is about to paint opaquely. Clip is in the view's coordinates: only an
// owning surface's View() carries its pending pixels.
void SettlePending(const TSurfaceView &View, const TRegion *Clip, const TRect *Covered = nullptr);
