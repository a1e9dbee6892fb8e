// Gradient fills, drawn straight onto the target: no work bitmap, so a paint at a new size touches
// no fresh memory. Colours move in 16.16 fixed point per channel; consecutive steps are merged into
// bands of at least B steps (longer while the colour stays the same), each filled with one solid
// brush, so the number of fills follows the number of visible colour changes. A linear ramp fills
// whole rows (or columns) per band; a box ramp fills each band's L-shaped step in all four
// quarters at once; a diagonal ramp fills polygons between dividing lines parallel to the other
// diagonal, turned over as regions for the upward direction.
#include "controls/gradient.h"
#include "controls/gradient_ramp.h"

#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace controls {

namespace {

using namespace gradient_ramp;

// Solid fills on the target, in the gradient's own coordinates (0, 0 at the area's corner). The
// target's brush is put back afterwards.
class TAreaPainter {
  public:
    TAreaPainter(TCanvas &c, TPoint corner) : FCanvas(c), FCorner(corner) {
        FSaved.Assign(c.Brush());
        c.Brush()->SetBitmap(nullptr);
        c.Brush()->SetStyle(bsSolid);
    }
    ~TAreaPainter() { FCanvas.Brush()->Assign(&FSaved); }
    TAreaPainter(const TAreaPainter &) = delete;
    TAreaPainter &operator=(const TAreaPainter &) = delete;

    // Empty and inverted rectangles are skipped (the canvas would turn an inverted one round).
    void Rect(TRect r, TColor colour) {
        if (r.Left >= r.Right || r.Top >= r.Bottom)
            return;
        OffsetRect(r, FCorner.x, FCorner.y);
        FCanvas.Brush()->SetColor(colour);
        FCanvas.FillRect(r);
    }
    void Region(TRegion r, TColor colour) {
        r.Offset(FCorner.x, FCorner.y);
        FCanvas.Brush()->SetColor(colour);
        FCanvas.FillRgn(r);
    }

  private:
    TCanvas &FCanvas;
    TPoint FCorner;
    TBrush FSaved;
};

// Pixel rows (or columns) From down to To (inclusive, in either direction), one step per pixel,
// each band across the whole breadth.
void LinearRun(TAreaPainter &p, bool alongY, int breadth, int from, int to, TColorRef first, TColorRef last,
               int minimum) {
    const int dir = to >= from ? 1 : -1;
    const int steps = std::abs(to - from) + 1;
    ForEachBand(TRamp(first, last, steps), steps, minimum, [&](int a, int b, TColor colour) {
        const int p0 = from + dir * a, p1 = from + dir * (b - 1);
        const int lo = std::min(p0, p1), hi = std::max(p0, p1) + 1;
        p.Rect(alongY ? TRect{0, lo, breadth, hi} : TRect{lo, 0, hi, breadth}, colour);
    });
}

void LinearRamp(TAreaPainter &p, int w, int h, bool alongY, bool centred, TColorRef c1, TColorRef c2, int minimum) {
    const int length = alongY ? h : w, breadth = alongY ? w : h;
    if (!centred) {
        // From the far edge (second colour) to the near edge (first colour).
        LinearRun(p, alongY, breadth, length - 1, 0, c2, c1, minimum);
    } else {
        // The far half is drawn last and overlaps the near one by two steps.
        const int middle = length / 2;
        LinearRun(p, alongY, breadth, middle, 0, c2, c1, minimum);
        LinearRun(p, alongY, breadth, length - 1, std::max(0, middle - 2), c1, c2, minimum);
    }
}

void BoxRamp(TAreaPainter &p, int w, int h, int insetX, int insetY, TColorRef c1, TColorRef c2, int minimum) {
    // The top-left quarter, middle row and column included, defines the picture; the other
    // quarters are its mirror images: pixel (x, y) shows the quarter's (min(x, w-1-x), min(y, h-1-y)).
    const int halfW = (w - 1) / 2, halfH = (h - 1) / 2;
    const int x0 = std::max(0, halfW - insetX), y0 = std::max(0, halfH - insetY);
    const int steps = std::max(x0, y0) + 1;
    // The inner corner of step k, moving from (x0, y0) to (0, 0).
    auto corner = [&](int k) {
        if (steps <= 1)
            return TPoint{x0, y0};
        return TPoint{x0 - x0 * k / (steps - 1), y0 - y0 * k / (steps - 1)};
    };
    ForEachBand(TRamp(c2, c1, steps), steps, minimum, [&](int a, int b, TColor colour) {
        // Step k covers the box from its corner to the centre; a band adds what its last corner
        // reaches beyond the previous band's: in the quarter, an L of a horizontal strip above and a
        // vertical strip to the left. The first band is the centre plateau. Mirrored, the L becomes
        // a frame: strips above and below spanning the width, strips left and right between them.
        const TPoint outer = corner(b - 1);
        const TPoint inner = a == 0 ? TPoint{halfW + 1, halfH + 1} : corner(a - 1);
        const int right = w - outer.x, bottom = h - outer.y;
        p.Rect({outer.x, outer.y, right, inner.y}, colour);
        p.Rect({outer.x, std::max(inner.y, h - inner.y), right, bottom}, colour);
        const int top = inner.y, below = h - inner.y;
        p.Rect({outer.x, top, inner.x, below}, colour);
        p.Rect({std::max(inner.x, w - inner.x), top, right, below}, colour);
    });
}

void DiagonalRamp(TAreaPainter &p, int w, int h, bool upwards, TColorRef c1, TColorRef c2, int minimum) {
    const int steps = int(std::trunc(std::sqrt(double(w) * w + double(h) * h))) + 1;
    const int half = std::max(1, steps / 2);
    const int64_t dx = int64_t(w) * 65536 / half, dy = int64_t(h) * 65536 / half;
    const int64_t W = int64_t(w) << 16, H = int64_t(h) << 16;
    const TRegion area(TRect{0, 0, w, h});
    // The dividing line after step k, from the upper-left corner: end A runs along
    // the horizontal edge and then down the far vertical edge, end B down the vertical edge and then
    // along the far horizontal edge. Every such line is parallel to the other diagonal.
    struct TLine {
        TPoint A, B;
        bool SecondPhase;
    };
    auto frameY = [](int64_t y) { return int(y >> 16); };
    auto line = [&](int k) {
        // The last line is the far corner itself: rounded down, the lines stop short of it and would
        // leave its pixel unpainted.
        if (k >= steps)
            return TLine{{w, h}, {w, h}, true};
        if (k <= half)
            return TLine{{int(std::min(dx * k, W) >> 16), frameY(0)}, {0, frameY(std::min(dy * k, H))}, false};
        return TLine{
            {w, frameY(std::min(dy * (k - half), H))}, {int(std::min(dx * (k - half), W) >> 16), frameY(H)}, true};
    };
    std::vector<TPoint> poly;
    ForEachBand(TRamp(c1, c2, steps), steps, minimum, [&](int first, int end, TColor colour) {
        const TLine from = line(first), to = line(end);
        if (from.A == to.A && from.B == to.B)
            return; // no extent
        // The band runs from the earlier line to the later one; when merged steps cross the other
        // diagonal, the corners it passes belong to the band too.
        poly.assign({from.A});
        if (!from.SecondPhase && to.SecondPhase)
            poly.push_back({w, frameY(0)});
        poly.push_back(to.A);
        poly.push_back(to.B);
        if (!from.SecondPhase && to.SecondPhase)
            poly.push_back({0, frameY(H)});
        poly.push_back(from.B);
        // The downward picture's band, kept to the area, then turned over for the upward one.
        TRegion band;
        TRegion::Combine(band, TRegion::FromPolygon(poly, ALTERNATE), area, RGN_AND);
        if (upwards)
            band.FlipRows(h);
        p.Region(std::move(band), colour);
    });
}

void PaintGradient(TCanvas &target, const TRect &Rect, TGradientDirection Direction, TColorRef c1, TColorRef c2,
                   uint8_t BandFactor) {
    const int w = Rect.Width(), h = Rect.Height();
    TAreaPainter p(target, {Rect.Left, Rect.Top});
    const int linear = MinimumBand(BandFactor, TRampKind::Linear);
    const int box = MinimumBand(BandFactor, TRampKind::Box);
    // A linear ramp's bands span the whole area between them.
    if (Direction == gdHorizontalEnd || Direction == gdHorizontalCenter || Direction == gdVerticalEnd ||
        Direction == gdVerticalCenter)
        target.WillCover(Rect);
    switch (Direction) {
    case gdDiagonalUp:
    case gdDiagonalDown:
        if (c1 == c2)
            p.Rect({0, 0, w, h}, TColor(c1));
        else
            DiagonalRamp(p, w, h, Direction == gdDiagonalUp, c1, c2, linear);
        break;
    case gdHorizontalEnd:
        LinearRamp(p, w, h, true, false, c1, c2, linear);
        break;
    case gdHorizontalCenter:
        LinearRamp(p, w, h, true, true, c1, c2, linear);
        break;
    case gdVerticalEnd:
        LinearRamp(p, w, h, false, false, c1, c2, linear);
        break;
    case gdVerticalCenter:
        LinearRamp(p, w, h, false, true, c1, c2, linear);
        break;
    case gdHorizontalBox:
        BoxRamp(p, w, h, w / 4, 0, c1, c2, box);
        break;
    case gdVerticalBox:
        BoxRamp(p, w, h, 0, h / 4, c1, c2, box);
        break;
    case gdSquareBox:
        BoxRamp(p, w, h, 0, 0, c1, c2, box);
        break;
    case gdBigSquareBox:
        BoxRamp(p, w, h, w / 4, h / 4, c1, c2, box);
        break;
    }
}

} // namespace

} // namespace controls

using namespace controls;

void ReplicateStrip(HDC DC, int Left, int Top, TCopyMode Rop, int StripHeight, int StripWidth, int Bottom, int Right) {
    if (!DC || StripHeight <= 0 || StripWidth <= 0)
        return;
    int h = StripHeight;
    while (Top + h < Bottom) {
        const int n = std::min(h, Bottom - Top - h);
        BitBlt(DC, Left, Top + h, StripWidth, n, DC, Left, Top, Rop);
        h += n;
    }
    int w = StripWidth;
    while (Left + w < Right) {
        const int n = std::min(w, Right - Left - w);
        BitBlt(DC, Left + w, Top, n, Bottom - Top, DC, Left, Top, Rop);
        w += n;
    }
}

void MirrorQuadrants(HDC DC, int Left, int Top, TCopyMode Rop, int Height, int Width) {
    if (!DC || Height <= 0 || Width <= 0)
        return;
    // A negative extent at the last row (column) runs backwards: the copy lands flipped.
    StretchBlt(DC, Left, Top + Height - 1, Width, -(Height / 2), DC, Left, Top, Width, Height / 2, Rop);
    StretchBlt(DC, Left + Width - 1, Top, -(Width / 2), Height, DC, Left, Top, Width / 2, Height, Rop);
}

void FillGradientArea(TCanvas *Canvas, const TRect &Rect, TGradientDirection Direction, TColor FirstColor,
                      TColor SecondColor, uint8_t BandFactor) {
    const int w = Rect.Width(), h = Rect.Height();
    if (!Canvas || w <= 0 || h <= 0)
        return;
    const TColorRef c1 = ColorToRGB(FirstColor), c2 = ColorToRGB(SecondColor);
    if (Canvas->CopyMode() == SRCCOPY) {
        PaintGradient(*Canvas, Rect, Direction, c1, c2, BandFactor);
        return;
    }
    // Another copy mode combines the finished picture with what lies beneath.
    TBitmap work(w, h, pfDevice);
    PaintGradient(*work.Canvas(), {0, 0, w, h}, Direction, c1, c2, BandFactor);
    Canvas->Draw(Rect.Left, Rect.Top, &work);
}
