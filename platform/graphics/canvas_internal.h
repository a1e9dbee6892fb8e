// What the canvas's source files share: the paints made from pen and brush, the raster for the
// current target, and coordinate helpers.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/raster.h"

#include <vector>

struct TCanvasInternals {
    static const TRegion &Clip(const TCanvas &C) { return C.EffectiveClip(); }
    static void Changing(TCanvas &C) { C.Changing(); }
    static void Changed(TCanvas &C) { C.Changed(); }
    static void BeforeRead(const TCanvas &C) { const_cast<TCanvas &>(C).BeforeRead(); }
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
    explicit TDrawing(TCanvas &C) : FCanvas(C), FRaster(C.Surface(), TCanvasInternals::Clip(C)) {
        TCanvasInternals::Changing(C);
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
