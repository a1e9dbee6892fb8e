// Gradient fills. Every gradient is drawn into a work bitmap and shown with one blit. Colours move in
// 16.16 fixed point per channel; consecutive steps are merged into bands of at least B steps (longer
// while the colour stays the same), each filled with one solid brush, so the number of fills follows
// the number of visible colour changes. Linear ramps compute one 8-pixel strip and replicate it by
// doubling copies; box ramps compute one quarter and mirror it; diagonal ramps fill polygons between
// dividing lines parallel to the other diagonal.
#include "controls/gradient.h"

#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace controls {

namespace {

// The width of the strip a linear ramp computes before replicating it.
constexpr int StripSize = 8;

enum class TRampKind { Linear, Box };

int MinimumBand(uint8_t factor, TRampKind kind) {
    if (factor <= 8)
        return std::max<int>(1, factor);
    return (kind == TRampKind::Box ? 256 : 255) / factor + 1;
}

// One colour ramp over a number of steps, in 16.16 fixed point per channel.
class TRamp {
  public:
    TRamp(TColorRef from, TColorRef to, int steps) {
        const int n = std::max(1, steps);
        const int start[3] = {GetRValue(from), GetGValue(from), GetBValue(from)};
        const int target[3] = {GetRValue(to), GetGValue(to), GetBValue(to)};
        for (int i = 0; i < 3; ++i) {
            FValue[i] = start[i] << 16;
            FDelta[i] = ((target[i] << 16) - (start[i] << 16)) / n;
        }
    }
    TColor Color() const {
        return TColor(RGB(uint8_t(FValue[0] >> 16), uint8_t(FValue[1] >> 16), uint8_t(FValue[2] >> 16)));
    }
    void Step() {
        for (int i = 0; i < 3; ++i)
            FValue[i] += FDelta[i];
    }

  private:
    int FValue[3];
    int FDelta[3];
};

// Walks Steps steps of a ramp and calls Fill(firstStep, endStep, colour) once per band.
template <class FillBand> void ForEachBand(TRamp ramp, int steps, int minimum, FillBand &&fill) {
    int k = 0;
    while (k < steps) {
        const int first = k;
        const TColor colour = ramp.Color();
        do {
            ramp.Step();
            ++k;
        } while (k < steps && (k - first < minimum || ramp.Color() == colour));
        fill(first, k, colour);
    }
}

void SolidBrush(TCanvas &c, TColor colour) {
    c.Brush()->SetColor(colour);
    c.Brush()->SetStyle(bsSolid);
}

// Pixel rows (or columns) From down to To (inclusive, in either direction), one step per pixel.
void LinearRun(TCanvas &c, bool alongY, int from, int to, TColorRef first, TColorRef last, int minimum) {
    const int dir = to >= from ? 1 : -1;
    const int steps = std::abs(to - from) + 1;
    ForEachBand(TRamp(first, last, steps), steps, minimum, [&](int a, int b, TColor colour) {
        SolidBrush(c, colour);
        const int p0 = from + dir * a, p1 = from + dir * (b - 1);
        const int lo = std::min(p0, p1), hi = std::max(p0, p1) + 1;
        c.FillRect(alongY ? TRect{0, lo, StripSize, hi} : TRect{lo, 0, hi, StripSize});
    });
}

void LinearRamp(TCanvas &c, int w, int h, bool alongY, bool centred, TColorRef c1, TColorRef c2, int minimum) {
    const int length = alongY ? h : w;
    if (!centred) {
        // From the far edge (second colour) to the near edge (first colour).
        LinearRun(c, alongY, length - 1, 0, c2, c1, minimum);
    } else {
        const int middle = length / 2;
        LinearRun(c, alongY, middle, 0, c2, c1, minimum);
        LinearRun(c, alongY, length - 1, std::max(0, middle - 2), c1, c2, minimum);
    }
    if (alongY)
        ReplicateStrip(c.Handle(), 0, 0, SRCCOPY, h, StripSize, h, w);
    else
        ReplicateStrip(c.Handle(), 0, 0, SRCCOPY, StripSize, w, h, w);
}

void BoxRamp(TCanvas &c, int w, int h, int insetX, int insetY, TColorRef c1, TColorRef c2, int minimum) {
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
        SolidBrush(c, colour);
        // Step k covers the box from its corner to the centre; a band adds what its last corner
        // reaches beyond the previous band's: an L of a horizontal strip above and a vertical strip
        // to the left. The first band is the centre plateau.
        const TPoint outer = corner(b - 1);
        const TPoint inner = a == 0 ? TPoint{halfW + 1, halfH + 1} : corner(a - 1);
        c.FillRect({outer.x, outer.y, halfW + 1, inner.y});
        c.FillRect({outer.x, inner.y, inner.x, halfH + 1});
    });
    MirrorQuadrants(c.Handle(), 0, 0, SRCCOPY, h, w);
}

void DiagonalRamp(TCanvas &c, int w, int h, TColorRef c1, TColorRef c2, int minimum) {
    const int steps = int(std::trunc(std::sqrt(double(w) * w + double(h) * h))) + 1;
    const int half = std::max(1, steps / 2);
    const int64_t dx = int64_t(w) * 65536 / half, dy = int64_t(h) * 65536 / half;
    const int64_t W = int64_t(w) << 16, H = int64_t(h) << 16;
    // The dividing line after step k, from the upper-left corner: end A runs along
    // the horizontal edge and then down the far vertical edge, end B down the vertical edge and then
    // along the far horizontal edge. Every such line is parallel to the other diagonal.
    struct TLine {
        TPoint A, B;
        bool SecondPhase;
    };
    auto frameY = [](int64_t y) { return int(y >> 16); };
    auto line = [&](int k) {
        if (k <= half)
            return TLine{{int(std::min(dx * k, W) >> 16), frameY(0)}, {0, frameY(std::min(dy * k, H))}, false};
        return TLine{
            {w, frameY(std::min(dy * (k - half), H))}, {int(std::min(dx * (k - half), W) >> 16), frameY(H)}, true};
    };
    c.Pen()->SetStyle(psClear);
    ForEachBand(TRamp(c1, c2, steps), steps, minimum, [&](int first, int end, TColor colour) {
        const TLine from = line(first), to = line(end);
        if (from.A == to.A && from.B == to.B)
            return; // no extent
        // The band runs from the earlier line to the later one; when merged steps cross the other
        // diagonal, the corners it passes belong to the band too.
        std::vector<TPoint> poly{from.A};
        if (!from.SecondPhase && to.SecondPhase)
            poly.push_back({w, frameY(0)});
        poly.push_back(to.A);
        poly.push_back(to.B);
        if (!from.SecondPhase && to.SecondPhase)
            poly.push_back({0, frameY(H)});
        poly.push_back(from.B);
        SolidBrush(c, colour);
        c.Polygon(poly);
    });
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
    auto work = std::make_unique<TBitmap>(w, h, pfDevice);
    TCanvas &c = *work->Canvas();
    c.Pen()->SetWidth(1);
    c.Pen()->SetStyle(psClear);
    c.Pen()->SetMode(pmCopy);
    c.Brush()->SetStyle(bsSolid);
    const int linear = MinimumBand(BandFactor, TRampKind::Linear);
    const int box = MinimumBand(BandFactor, TRampKind::Box);
    switch (Direction) {
    case gdDiagonalUp:
    case gdDiagonalDown:
        if (c1 == c2) {
            SolidBrush(c, TColor(c1));
            c.FillRect({0, 0, w, h});
        } else {
            // The upward ramp is the downward one flipped, drawn so and turned over with one blit.
            DiagonalRamp(c, w, h, c1, c2, linear);
            if (Direction == gdDiagonalUp)
                StretchBlt(c.Handle(), 0, h - 1, w, -h, c.Handle(), 0, 0, w, h, SRCCOPY);
        }
        break;
    case gdHorizontalEnd:
        LinearRamp(c, w, h, true, false, c1, c2, linear);
        break;
    case gdHorizontalCenter:
        LinearRamp(c, w, h, true, true, c1, c2, linear);
        break;
    case gdVerticalEnd:
        LinearRamp(c, w, h, false, false, c1, c2, linear);
        break;
    case gdVerticalCenter:
        LinearRamp(c, w, h, false, true, c1, c2, linear);
        break;
    case gdHorizontalBox:
        BoxRamp(c, w, h, w / 4, 0, c1, c2, box);
        break;
    case gdVerticalBox:
        BoxRamp(c, w, h, 0, h / 4, c1, c2, box);
        break;
    case gdSquareBox:
        BoxRamp(c, w, h, 0, 0, c1, c2, box);
        break;
    case gdBigSquareBox:
        BoxRamp(c, w, h, w / 4, h / 4, c1, c2, box);
        break;
    }
    Canvas->Draw(Rect.Left, Rect.Top, work.get());
}
