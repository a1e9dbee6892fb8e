// What the canvas's source files share: the paints made from pen and brush, the raster for the
// current target, and coordinate helpers.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/pending_fill.h"
#include "platform/graphics/raster.h"

#include <vector>

struct TCanvasInternals {
    static const TRegion &Clip(const TCanvas &C) { return C.EffectiveClip(); }
    // Pixels of a resized window that are still to be filled get their fill before the first
    // drawing through a clip touches them, unless that drawing covers them opaquely.
    static void Changing(TCanvas &C, const TRect *Covered = nullptr) {
        Settle(C, Covered);
        C.Changing();
    }
    static void Settle(TCanvas &C, const TRect *Covered) {
        const TPendingFill *pending = C.FSurface.Pending;
        if (pending && !pending->Empty() &&
            (C.FSettledFor != pending || C.FSettledGeneration != pending->Generation)) {
            SettlePending(C.FSurface, &C.EffectiveClip(), Covered);
            C.FSettledFor = pending;
            C.FSettledGeneration = pending->Generation;
        }
    }
    static void Changed(TCanvas &C) { C.Changed(); }
    // Area: the device pixels about to be read (all of the surface when null).
    static void BeforeRead(const TCanvas &C, const TRect *Area = nullptr) {
        if (C.FSurface.Pending) {
            if (Area) {
                const TRegion area(*Area);
                SettlePending(C.FSurface, &area);
            } else {
                SettlePending(C.FSurface, nullptr);
            }
        }
        const_cast<TCanvas &>(C).BeforeRead();
    }
};

namespace graphics {

// A brush realised as a paint; keeps the pattern pixels it points to alive.
struct TBrushPaint {
    TPaint Paint;
    std::vector<uint32_t> Pattern;
    bool Empty = false; // clear brush
};
TBrushPaint MakeBrushPaint(const TBrush &Brush, TPoint Origin, TPenMode Mode = pmCopy);

// Brackets a drawing call: fires the canvas's change events and gives the raster.
class TDrawing {
  public:
    // Covered: device pixels the drawing paints opaquely whatever lay beneath.
    explicit TDrawing(TCanvas &C, const TRect *Covered = nullptr)
        : FCanvas(C), FRaster(C.Surface(), TCanvasInternals::Clip(C)) {
        TCanvasInternals::Changing(C, Covered);
    }
    ~TDrawing() { TCanvasInternals::Changed(FCanvas); }
    TDrawing(const TDrawing &) = delete;
    TDrawing &operator=(const TDrawing &) = delete;
    const TRaster &Raster() const { return FRaster; }
    // Logical to device.
    int X(int x) const { return x + FCanvas.Origin().x; }
    int Y(int y) const { return y + FCanvas.Origin().y; }
    TRect R(TRect r) const {
        OffsetRect(r, FCanvas.Origin().x, FCanvas.Origin().y);
        return r;
    }

  private:
    TCanvas &FCanvas;
    TRaster FRaster;
};

// The surface pixel at device (x, y), or nullptr outside the surface.
inline const uint32_t *SurfaceAt(const TSurfaceView &S, int x, int y) {
    if (S.IsEmpty() || x < 0 || y < 0 || x >= S.Width || y >= S.Height)
        return nullptr;
    return S.Row(y) + x;
}

} // namespace graphics
