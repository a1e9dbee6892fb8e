// The software raster under TCanvas: spans of one paint (a solid pixel or a pattern, combined with
// the destination by a binary raster operation) written into a 32-bit surface through a clip region.
// Everything here is in device coordinates; the canvas front end has already translated.
#pragma once

#include "platform/graphics/graphics_objects.h"
#include "platform/graphics/region.h"
#include "platform/graphics/surface.h"

#include <algorithm>
#include <cstdint>

namespace graphics {

// Sets N pixels to Pixel, several at a store: a plain loop of 32-bit stores is what the compiler
// makes of std::fill here, several times slower on a window's worth of pixels.
void FillPixels(uint32_t *Pixels, size_t N, uint32_t Pixel);

// Combines pen (or brush) and destination by one of the sixteen binary operations; alpha stays opaque.
uint32_t Rop2(TPenMode Mode, uint32_t Pen, uint32_t Dest);
// Combines pattern, source and destination by a ternary raster operation code (the truth table
// byte of a TCopyMode).
uint32_t Rop3(uint8_t Code, uint32_t Pattern, uint32_t Source, uint32_t Dest);

// What a span is filled with. A pattern pixel with alpha 0 is transparent (hatch backgrounds).
struct TPaint {
    uint32_t Pixel = 0xFF000000u;
    const uint32_t *Pattern = nullptr; // PatternWidth x PatternHeight, top-down
    int PatternWidth = 0;
    int PatternHeight = 0;
    int PatternX = 0; // device position of the pattern's origin
    int PatternY = 0;
    TPenMode Mode = pmCopy;

    uint32_t At(int x, int y) const { return Pattern ? PatternRow(y)[PatternColumn(x)] : Pixel; }
    // The pattern's row that device row y shows, and the column of it at device column x.
    const uint32_t *PatternRow(int y) const {
        int py = (y - PatternY) % PatternHeight;
        if (py < 0)
            py += PatternHeight;
        return Pattern + ptrdiff_t(py) * PatternWidth;
    }
    int PatternColumn(int x) const {
        int px = (x - PatternX) % PatternWidth;
        if (px < 0)
            px += PatternWidth;
        return px;
    }
};

// Writes spans into a surface through a clip (device coordinates, already inside the surface).
class TRaster {
  public:
    TRaster(const TSurfaceView &Surface, const TRegion &Clip) : FSurface(Surface), FClip(Clip) {}

    void Span(int y, int x0, int x1, const TPaint &Paint) const;
    void Pixel(int x, int y, const TPaint &Paint) const { Span(y, x, x + 1, Paint); }
    void Rect(const TRect &R, const TPaint &Paint) const;
    void Region(const TRegion &R, const TPaint &Paint) const;
    // Calls Fn(y, x0, x1) for each visible piece of the span.
    template <class F> void ForEachVisible(int y, int x0, int x1, F &&Fn) const;
    bool Visible(int x, int y) const { return FClip.Contains({x, y}); }
    const TSurfaceView &Surface() const { return FSurface; }
    const TRegion &Clip() const { return FClip; }

  private:
    TSurfaceView FSurface;
    const TRegion &FClip;
    void Write(uint32_t *row, int y, int x0, int x1, const TPaint &Paint) const;
};

template <class F> void TRaster::ForEachVisible(int y, int x0, int x1, F &&Fn) const {
    if (x0 >= x1)
        return;
    const auto &bands = FClip.Bands();
    auto b = std::upper_bound(bands.begin(), bands.end(), y,
                              [](int v, const TRegion::TBand &band) { return v < band.Bottom; });
    if (b == bands.end() || y < b->Top)
        return;
    for (const auto &s : b->Spans) {
        if (s.Right <= x0)
            continue;
        if (s.Left >= x1)
            return;
        Fn(y, std::max(x0, s.Left), std::min(x1, s.Right));
    }
}

} // namespace graphics
