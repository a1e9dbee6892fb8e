// Effect procedures. Each builds the few rectangles or the clip region of its step from the common
// extents; the geometry of every effect sits in one line of the table at the bottom so that it can be
// read against the step it draws. Effects that divide by the unit (or by a count derived from it)
// draw the target whole when the picture is too small to have one.
#include "image/views/effects/transition_table.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int MulDiv(int A, int B, int C) {
    if (C == 0)
        return 0;
    const int64_t n = int64_t(A) * B;
    const int64_t q = (std::abs(n) + std::abs(int64_t(C)) / 2) / std::abs(int64_t(C));
    return int(((n < 0) != (C < 0)) ? -q : q);
}

TEffectExtents EffectExtents(const TRect &Rect, int Percent, int Numerator) {
    const int w = Rect.Width(), h = Rect.Height();
    TEffectExtents e;
    if (w >= h) {
        e.X = MulDiv(w, Percent, 100);
        e.Y = MulDiv(e.X, h, w);
        e.U = MulDiv(w, Numerator, 90);
    } else {
        e.Y = MulDiv(h, Percent, 100);
        e.X = MulDiv(e.Y, w, h);
        e.U = MulDiv(h, Numerator, 90);
    }
    return e;
}

TTransitionRandom &TransitionRandomSource() {
    static TTransitionRandom random{std::random_device{}()};
    return random;
}

void StretchMirrored(TCanvas *Canvas, TRect Dest, TBitmap *Picture, TRect Source, bool MirrorLeftRight,
                     bool MirrorTopBottom) {
    Source = {std::max(Source.Left, 0), std::max(Source.Top, 0), std::min(Source.Right, Picture->Width()),
              std::min(Source.Bottom, Picture->Height())};
    if (Source.IsEmpty())
        return;
    if (MirrorLeftRight)
        Dest = {Dest.Right + 1, Dest.Top, Dest.Left - 1, Dest.Bottom};
    if (MirrorTopBottom)
        Dest = {Dest.Left, Dest.Bottom + 1, Dest.Right, Dest.Top - 1};
    StretchBlt(Canvas, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Picture->Canvas(), Source.Left, Source.Top,
               Source.Width(), Source.Height(), SRCCOPY);
}

namespace {

// One step's drawing context: the result, the target and the extents of the step.
struct TStep {
    TCanvas *Result;
    TBitmap *Target;
    int W, H, X, Y, U, P;

    void Copy(const TRect &D, const TRect &S) const {
        if (!D.IsEmpty())
            Result->CopyRect(D, Target->Canvas(), S);
    }
    void Same(const TRect &R) const { Copy(R, R); }
    void Whole(const TRect &D) const { Copy(D, {0, 0, W, H}); }
    // The result's own content moved or squeezed within itself.
    void Move(const TRect &D, const TRect &S) const {
        if (!D.IsEmpty())
            Result->CopyRect(D, Result, S);
    }
    void Through(const TRegion &Clip) const {
        Result->SelectClipRgn(&Clip);
        Result->Draw(0, 0, Target);
        Result->SelectClipRgn(nullptr);
    }
    // The target whole, for the effects that need a unit the picture is too small for.
    bool NoUnit() const {
        if (U > 0)
            return false;
        Result->Draw(0, 0, Target);
        return true;
    }
};

using TStepProc = void (*)(const TStep &);

template <TStepProc F>
void Proc(TCanvas *Result, TBitmap *, TBitmap *Target, const TRect &Rect, int Numerator, int Percent) {
    const TEffectExtents e = EffectExtents(Rect, Percent, Numerator);
    F(TStep{Result, Target, Rect.Width(), Rect.Height(), e.X, e.Y, e.U, Percent});
}

TRegion Union(std::initializer_list<TRegion> Parts) {
    TRegion r;
    for (const TRegion &p : Parts)
        TRegion::Combine(r, r, p, RGN_OR);
    return r;
}

TTransitionRandom &Rnd() { return TransitionRandomSource(); }

// Unroll: the edge of the roll for an unroll that has reached Reach of Length.
int RollEdge(int Reach, int Length) {
    if (Reach < Length / 5)
        return Reach + Reach / 2;
    if (Length < Reach + Length / 5)
        return Reach + (Length - Reach) / 2;
    return Reach + Length / 10;
}
int RollEdgeBack(int Reach, int Length) {
    const int e = Length - Reach;
    if (Length < e + Length / 5)
        return e - Reach / 2;
    if (e < Length / 5)
        return e - e / 2;
    return e - Length / 10;
}

// Blinds and rectangle families.
void AddStrips(TRegion &R, int Period, int P, bool Vertical, bool FromEnd, int W, int H) {
    const int q = std::max(Period, 1);
    const int len = P * q / 100;
    const int extent = Vertical ? W : H;
    for (int k = 0;; ++k) {
        int a = k * q, b = k * q + len;
        if (FromEnd) {
            b = extent - k * q;
            a = b - len;
            if (b < 0)
                break;
        } else if (a >= extent) {
            break;
        }
        TRegion::Combine(R, R, TRegion(Vertical ? TRect{a, 0, b, H} : TRect{0, a, W, b}), RGN_OR);
    }
}
void AddBands(TRegion &R, int Cell, int P, bool Vertical, int W, int H) {
    const int c = std::max(Cell, 1);
    const int d = P * c / 200;
    const int extent = Vertical ? W : H;
    for (int k = 0; c / 2 + k * c - d < extent; ++k) {
        const int a = c / 2 + k * c - d, b = c / 2 + k * c + d;
        TRegion::Combine(R, R, TRegion(Vertical ? TRect{a, 0, b, H} : TRect{0, a, W, b}), RGN_OR);
    }
}

// Bands across the picture at every unit, plus the uneven blinds growing along it.
void Rectangles(const TStep &s, bool VerticalBands, bool FromEnd) {
    if (s.NoUnit())
        return;
    TRegion r;
    AddBands(r, (VerticalBands ? s.W : s.H) / s.U, s.P, VerticalBands, s.W, s.H);
    AddStrips(r, VerticalBands ? s.Y : s.X, s.P, !VerticalBands, FromEnd, s.W, s.H);
    s.Through(r);
}

void GridShred(const TStep &s, bool Triangles) {
    if (s.NoUnit())
        return;
    const int n = s.U <= 1 ? s.U : s.U / 2;
    const int wc = s.W / n, hc = s.H / n;
    const int xr = Triangles ? s.X / n : s.X / s.U, yr = Triangles ? s.Y / n : s.Y / s.U;
    TRegion r;
    for (int c = n; c >= 0; --c)
        for (int d = n; d >= 0; --d) {
            const int e = d * wc - xr, f = c * hc - yr;
            const TRegion piece = Triangles ? TriangleRegion({e, f}, {d * wc + xr, f}, {e, c * hc + yr})
                                            : TRegion(TRect{e, f, d * wc + xr, c * hc + yr});
            TRegion::Combine(r, r, piece, RGN_OR);
        }
    s.Through(r);
}

void Sweep(const TStep &s, double Direction) {
    if (s.P <= 0)
        return;
    const int cx = s.W / 2, cy = s.H / 2;
    const int radius = int(std::ceil(std::sqrt(double(cx) * cx + double(cy) * cy)));
    const double start = -std::numbers::pi / 2;
    s.Through(SectorRegion({cx, cy}, radius, s.P, Direction * s.P * std::numbers::pi / 50 + start, start));
}

void Rotated(const TStep &s, std::span<TPoint> Points) {
    RotatePoints(Points, s.W / 2, s.P * std::numbers::pi / 50, s.H / 2);
    s.Through(TRegion::FromPolygon(Points, WINDING));
}

// A table entry from the body of its step; the unary plus turns the lambda into a plain function.
#define E(name, ...)                                                                                                   \
    { name, &Proc<+[](const TStep &s) __VA_ARGS__> }
#define ENGINE(name)                                                                                                   \
    { name, nullptr }

} // namespace

// clang-format off
const std::array<TEffect, pxttCount - 1> TransitionEffects = {{
    ENGINE("Cross Fade"),
    ENGINE("Fade Out"),
    ENGINE("Fade In"),
    ENGINE("Fade Out then In"),
    ENGINE("Wipe Left to Right"),
    ENGINE("Wipe Left to Right 2"),
    ENGINE("Wipe Right to Left"),
    ENGINE("Wipe Right to Left 2"),
    ENGINE("Wipe Top to Bottom"),
    ENGINE("Wipe Top to Bottom 2"),
    ENGINE("Wipe Bottom to Top"),
    ENGINE("Wipe Bottom to Top 2"),
    ENGINE("Slide from Top Left"),
    ENGINE("Slide from Top Right"),
    ENGINE("Slide from Bottom Left"),
    ENGINE("Slide from Bottom Right"),
    ENGINE("Push Left to Right"),
    ENGINE("Slide Out Left to Right"),
    ENGINE("Push Right to Left"),
    ENGINE("Slide Out Right to Left"),
    ENGINE("Push Top to Bottom"),
    ENGINE("Slide Out Top to Bottom"),
    ENGINE("Push Bottom to Top"),
    ENGINE("Slide Out Bottom to Top"),
    ENGINE("Random Points"),
    ENGINE("Random Boxes"),
    ENGINE("Wipe Out from Center"),
    ENGINE("Wipe In to Center"),
    ENGINE("Expand Out from Center"),
    ENGINE("Expand In to Center"),
    E("Expand from Left", { s.Whole({0, 0, s.X, s.H}); }),
    E("Expand from Right", { s.Whole({s.W - s.X, 0, s.W, s.H}); }),
    E("Expand from Top", { s.Whole({0, 0, s.W, s.Y}); }),
    E("Expand from Bottom", { s.Whole({0, s.H - s.Y, s.W, s.H}); }),
    E("Expand from Top Left", { s.Whole({0, 0, s.X, s.Y}); }),
    E("Expand from Top Right", { s.Whole({s.W - s.X, 0, s.W, s.Y}); }),
    E("Expand from Bottom Left", { s.Whole({0, s.H - s.Y, s.X, s.H}); }),
    E("Expand from Bottom Right", { s.Whole({s.W - s.X, s.H - s.Y, s.W, s.H}); }),
    E("Expand in from Left", { s.Copy({s.X - s.W, 0, s.W, s.H}, {s.W - s.X, 0, s.W, s.H}); }),
    E("Expand in from Right", { s.Copy({0, 0, 2 * s.W - s.X, s.H}, {0, 0, s.X, s.H}); }),
    E("Expand in from Top", { s.Copy({0, s.Y - s.H, s.W, s.H}, {0, s.H - s.Y, s.W, s.H}); }),
    E("Expand in from Bottom", { s.Copy({0, 0, s.W, 2 * s.H - s.Y}, {0, 0, s.W, s.Y}); }),
    E("Expand in to Vertical Center", { s.Copy({s.X - s.W, 0, 2 * s.W - s.X, s.H}, {(s.W - s.X) / 2, 0, (s.W + s.X) / 2, s.H}); }),
    E("Expand in to Horizon", { s.Copy({0, s.Y - s.H, s.W, 2 * s.H - s.Y}, {0, (s.H - s.Y) / 2, s.W, (s.H + s.Y) / 2}); }),
    E("Expand in from Sides", {
        s.Copy({0, 0, s.X / 2 + 1, s.H}, {0, 0, s.W / 2 + 1, s.H});
        s.Copy({s.W - s.X / 2 - 1, 0, s.W, s.H}, {s.W / 2, 0, s.W, s.H});
    }),
    E("Expand in from Top and Bottom", {
        s.Copy({0, 0, s.W, s.Y / 2 + 1}, {0, 0, s.W, s.H / 2 + 1});
        s.Copy({0, s.H - s.Y / 2 - 1, s.W, s.H}, {0, s.H / 2, s.W, s.H});
    }),
    E("Expand out from Horizon", { s.Whole({0, (s.H - s.Y) / 2, s.W, (s.H + s.Y) / 2}); }),
    E("Expand out from Vertical Center", { s.Whole({(s.W - s.X) / 2, 0, (s.W + s.X) / 2, s.H}); }),
    E("Wipe from Top Left", { s.Same({0, 0, s.X, s.Y}); }),
    E("Wipe from Top Right", { s.Same({s.W - s.X, 0, s.W, s.Y}); }),
    E("Wipe from Bottom Left", { s.Same({0, s.H - s.Y, s.X, s.H}); }),
    E("Wipe from Bottom Right", { s.Same({s.W - s.X, s.H - s.Y, s.W, s.H}); }),
    E("Wipe from Horizon", { s.Same({0, (s.H - s.Y) / 2, s.W, (s.H + s.Y) / 2}); }),
    E("Wipe in from Sides", {
        s.Same({0, 0, s.X / 2 + 1, s.H});
        s.Same({s.W - s.X / 2 - 1, 0, s.W, s.H});
    }),
    E("Wipe out from Vertical Center", { s.Same({(s.W - s.X) / 2, 0, (s.W + s.X) / 2, s.H}); }),
    E("Build up from Left", {
        if (s.NoUnit()) return;
        s.Same({s.W - s.X, 0, s.W, s.H});
        s.Copy({0, 0, s.W - s.X, s.H}, {std::max(s.W - s.X - s.W / s.U, 0), 0, s.W - s.X, s.H});
    }),
    E("Build up from Right", {
        if (s.NoUnit()) return;
        s.Same({0, 0, s.X, s.H});
        s.Copy({s.X, 0, s.W, s.H}, {s.X, 0, std::min(s.W / s.U + s.X, s.W), s.H});
    }),
    E("Build up from Top", {
        if (s.NoUnit()) return;
        s.Same({0, s.H - s.Y, s.W, s.H});
        s.Copy({0, 0, s.W, s.H - s.Y}, {0, std::max(s.H - s.Y - s.H / s.U, 0), s.W, s.H - s.Y});
    }),
    E("Build up from Bottom", {
        if (s.NoUnit()) return;
        s.Same({0, 0, s.W, s.Y});
        s.Copy({0, s.Y, s.W, s.H}, {0, s.Y, s.W, std::min(s.H / s.U + s.Y, s.H)});
    }),
    E("Unroll from Left", {
        const int r = RollEdge(s.X, s.W);
        StretchMirrored(s.Result, {s.X, 0, r, s.H}, s.Target, {r, 0, 2 * r - s.X, s.H}, true, false);
        s.Same({0, 0, s.X, s.H});
    }),
    E("Unroll from Right", {
        const int e = s.W - s.X, l = RollEdgeBack(s.X, s.W);
        StretchMirrored(s.Result, {l, 0, e, s.H}, s.Target, {2 * l - e, 0, l, s.H}, true, false);
        s.Same({e, 0, s.W, s.H});
    }),
    E("Unroll from Top", {
        const int r = RollEdge(s.Y, s.H);
        StretchMirrored(s.Result, {0, s.Y, s.W, r}, s.Target, {0, r, s.W, 2 * r - s.Y}, false, true);
        s.Same({0, 0, s.W, s.Y});
    }),
    E("Unroll from Bottom", {
        const int e = s.H - s.Y, l = RollEdgeBack(s.Y, s.H);
        StretchMirrored(s.Result, {0, l, s.W, e}, s.Target, {0, 2 * l - e, s.W, l}, false, true);
        s.Same({0, e, s.W, s.H});
    }),
    E("Slide in from Left", { s.Whole({s.X - s.W, 0, s.X, s.H}); }),
    E("Slide in from Right", { s.Whole({s.W - s.X, 0, 2 * s.W - s.X, s.H}); }),
    E("Slide in from Top", { s.Whole({0, s.Y - s.H, s.W, s.Y}); }),
    E("Slide in from Bottom", { s.Whole({0, s.H - s.Y, s.W, 2 * s.H - s.Y}); }),
    E("Slide in from Top and Bottom", {
        s.Same({0, 0, s.W, s.Y / 2 + 1});
        s.Same({0, s.H - s.Y / 2 - 1, s.W, s.H});
    }),
    E("Shrink to Top Left", { s.Copy({0, 0, 2 * s.W - s.X, 2 * s.H - s.Y}, {0, 0, s.X, s.Y}); }),
    E("Shrink to Top Right", { s.Copy({s.X - s.W, 0, s.W, 2 * s.H - s.Y}, {s.W - s.X, 0, s.W, s.Y}); }),
    E("Shrink to Bottom Left", { s.Copy({0, s.Y - s.H, 2 * s.W - s.X, s.H}, {0, s.H - s.Y, s.X, s.H}); }),
    E("Shrink to Bottom Right", { s.Copy({s.X - s.W, s.Y - s.H, s.W, s.H}, {s.W - s.X, s.H - s.Y, s.W, s.H}); }),
    E("Shrink to Center", {
        s.Copy({s.X - s.W, s.Y - s.H, 2 * s.W - s.X, 2 * s.H - s.Y},
               {(s.W - s.X) / 2, (s.H - s.Y) / 2, (s.W + s.X) / 2, (s.H + s.Y) / 2});
    }),
    E("Quarters Wipe in to Center", {
        s.Same({0, 0, s.X / 2 + 1, s.Y / 2 + 1});
        s.Same({0, s.H - s.Y / 2 - 1, s.X / 2 + 1, s.H});
        s.Same({s.W - s.X / 2 - 1, s.H - s.Y / 2 - 1, s.W, s.H});
        s.Same({s.W - s.X / 2 - 1, 0, s.W, s.Y / 2 + 1});
    }),
    E("Quarters Expand to Center", {
        const int mx = s.W / 2 + 1, my = s.H / 2 + 1;
        s.Copy({0, 0, s.X / 2 + 1, s.Y / 2 + 1}, {0, 0, mx, my});
        s.Copy({0, s.H - s.Y / 2, s.X / 2 + 1, s.H}, {0, my, mx, s.H});
        s.Copy({s.W - s.X / 2, s.H - s.Y / 2, s.W, s.H}, {mx, my, s.W, s.H});
        s.Copy({s.W - s.X / 2, 0, s.W, s.Y / 2 + 1}, {mx, 0, s.W, my});
    }),
    E("Quarters Slide in to Center", {
        const int W = s.W, H = s.H, X = s.X, Y = s.Y;
        s.Copy({(X - W) / 2, 0, X / 2 + 1, H / 2 + 1}, {0, 0, W / 2 + 1, H / 2 + 1});
        s.Copy({W / 2 - 1, (Y - H) / 2, W, Y / 2 + 1}, {W / 2 - 1, 0, W, H / 2 + 1});
        s.Copy({W - X / 2, H / 2 - 1, W + (W - X) / 2, H}, {W / 2 + 1, H / 2 - 1, W, H});
        s.Copy({0, H - Y / 2, W / 2 + 1, H + (H - Y) / 2}, {0, H / 2 + 1, W / 2 + 1, H});
    }),
    E("Curved Wipe from Left", { s.Through(RoundRectRegion(-2 * s.W, -5, 2 * s.X, s.H + 5, 2 * s.W, 2 * s.W)); }),
    E("Curved Wipe from Right", { s.Through(RoundRectRegion(s.W - 2 * s.X, -5, 3 * s.W, s.H + 5, 2 * s.W, 2 * s.W)); }),
    E("Curved Wipe from Top", { s.Through(RoundRectRegion(-5, -2 * s.H, s.W + 5, 2 * s.Y, 2 * s.H, 2 * s.H)); }),
    E("Curved Wipe from Bottom", { s.Through(RoundRectRegion(-5, s.H - 2 * s.Y, s.W + 5, 3 * s.H, 2 * s.H, 2 * s.H)); }),
    E("Bars in from Left", { s.Through(BandRegion(2 * s.X, 0, s.W, 0, 2, s.U, s.H)); }),
    E("Bars in from Right", { s.Through(BandRegion(2 * s.X, 0, s.W, 0, 1, s.U, s.H)); }),
    E("Bars from Top", { s.Through(BandRegion(0, 2 * s.Y, s.W, 2, 0, s.U, s.H)); }),
    E("Bars from Bottom", { s.Through(BandRegion(0, 2 * s.Y, s.W, 1, 0, s.U, s.H)); }),
    E("Bars Left then Right", { s.Through(BandRegion(2 * s.X, 0, s.W, 0, 4, s.U, s.H)); }),
    E("Bars Right then Left", { s.Through(BandRegion(2 * s.X, 0, s.W, 0, 5, s.U, s.H)); }),
    E("Bars Top then Bottom", { s.Through(BandRegion(0, 2 * s.Y, s.W, 4, 0, s.U, s.H)); }),
    E("Bars Bottom then Top", { s.Through(BandRegion(0, 2 * s.Y, s.W, 5, 0, s.U, s.H)); }),
    E("Bars from both Sides", { s.Through(BandRegion(s.X, 0, s.W, 0, 3, 0, s.H)); }),
    E("Bars from Top and Bottom", { s.Through(BandRegion(0, s.Y, s.W, 3, 0, 0, s.H)); }),
    E("Shredded from Left", { s.Through(ShreddedRegion(s.X, 0, s.W, 0, 2, s.H, Rnd())); }),
    E("Shredded from Right", { s.Through(ShreddedRegion(s.X, 0, s.W, 0, 1, s.H, Rnd())); }),
    E("Shredded from Top", { s.Through(ShreddedRegion(0, s.Y, s.W, 2, 0, s.H, Rnd())); }),
    E("Shredded from Bottom", { s.Through(ShreddedRegion(0, s.Y, s.W, 1, 0, s.H, Rnd())); }),
    E("Shredded from Top and Left", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 2, 2, s.H, Rnd())); }),
    E("Shredded from Top and Right", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 2, 1, s.H, Rnd())); }),
    E("Shredded from Bottom and Left", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 1, 2, s.H, Rnd())); }),
    E("Shredded from Bottom and Right", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 1, 1, s.H, Rnd())); }),
    E("Shredded from Horizon and Left", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 3, 2, s.H, Rnd())); }),
    E("Shredded from Horizon and Right", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 3, 1, s.H, Rnd())); }),
    E("Shredded from Top and Vertical Center", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 2, 3, s.H, Rnd())); }),
    E("Shredded from Bottom and Vertical Center", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 1, 3, s.H, Rnd())); }),
    E("Shredded to Center", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 4, 4, s.H, Rnd())); }),
    E("Shredded from Center", { s.Through(ShreddedRegion(s.X, s.Y, s.W, 3, 3, s.H, Rnd())); }),
    E("Shredded in to Horizon", { s.Through(ShreddedRegion(0, s.Y, s.W, 4, 0, s.H, Rnd())); }),
    E("Shredded in to Vertical Center", { s.Through(ShreddedRegion(s.X, 0, s.W, 0, 4, s.H, Rnd())); }),
    E("Shredded out from Horizon", { s.Through(ShreddedRegion(0, s.Y, s.W, 3, 0, s.H, Rnd())); }),
    E("Shredded out from Vertical Center", { s.Through(ShreddedRegion(s.X, 0, s.W, 0, 3, s.H, Rnd())); }),
    E("Rectangular Shred", { GridShred(s, false); }),
    E("Triangular Shred to Top Left", { GridShred(s, true); }),
    E("Curved Wipe from Top Left", { s.Through(RoundRectRegion(-2 * s.W, -2 * s.H, 2 * s.X, 2 * s.Y, 2 * s.W, 2 * s.H)); }),
    E("Curved Wipe from Top Right", { s.Through(RoundRectRegion(s.W - 2 * s.X, -2 * s.H, 3 * s.W, 2 * s.Y, 2 * s.W, 2 * s.H)); }),
    E("Curved Wipe from Bottom Left", { s.Through(RoundRectRegion(-2 * s.W, s.H - 2 * s.Y, 2 * s.X, 3 * s.H, 2 * s.W, 2 * s.H)); }),
    E("Curved Wipe from Bottom Right", { s.Through(RoundRectRegion(s.W - 2 * s.X, s.H - 2 * s.Y, 3 * s.W, 3 * s.H, 2 * s.H, 2 * s.H)); }),
    E("Circular Wipe from Center", {
        s.Through(RoundRectRegion(s.W / 2 - s.X, s.H / 2 - s.Y, s.W / 2 + s.X, s.H / 2 + s.Y, s.X * 9 / 5, s.Y * 9 / 5));
    }),
    E("Circular Wipe to Center", {
        TRegion r;
        TRegion::Combine(r, TRegion(TRect{0, 0, s.W, s.H}),
                         RoundRectRegion(s.X - s.W / 2, s.Y - s.H / 2, 3 * s.W / 2 - s.X, 3 * s.H / 2 - s.Y,
                                         (s.W - s.X) * 9 / 5, (s.H - s.Y) * 9 / 5),
                         RGN_XOR);
        s.Through(r);
    }),
    E("Crisscross Wipe from Top Left", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 2, 2, s.U, s.H)); }),
    E("Crisscross Wipe from Top Right", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 2, 1, s.U, s.H)); }),
    E("Crisscross Wipe from Bottom Left", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 1, 2, s.U, s.H)); }),
    E("Crisscross Wipe from Bottom Right", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 1, 1, s.U, s.H)); }),
    E("Crisscross Wipe Bounce from Top Left", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 4, 4, s.U, s.H)); }),
    E("Crisscross Wipe Bounce from Top Right", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 4, 5, s.U, s.H)); }),
    E("Crisscross Wipe Bounce from Bottom Left", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 5, 4, s.U, s.H)); }),
    E("Crisscross Wipe Bounce from Bottom Right", { s.Through(BandRegion(2 * s.X, 2 * s.Y, s.W, 5, 5, s.U, s.H)); }),
    E("Crisscross Wipe from Left Right and Top", { s.Through(BandRegion(s.X, s.Y, s.W, 2, 3, s.U, s.H)); }),
    E("Crisscross Wipe from Left Right and Bottom", { s.Through(BandRegion(s.X, s.Y, s.W, 1, 3, s.U, s.H)); }),
    E("Crisscross Wipe from Left Top and Bottom", { s.Through(BandRegion(s.X, s.Y, s.W, 3, 2, s.U, s.H)); }),
    E("Crisscross Wipe from Top Left Right and Bottom", { s.Through(BandRegion(s.X, s.Y, s.W, 3, 3, 0, s.H)); }),
    E("Crisscross Wipe from Right Top and Bottom", { s.Through(BandRegion(s.X, s.Y, s.W, 3, 1, s.U, s.H)); }),
    E("Crisscross Wipe from Bottom Left Top Right", {
        TRegion r;
        TRegion::Combine(r, BandRegion(2 * s.X, 2 * s.Y, s.W, 1, 1, s.U, s.H),
                         BandRegion(2 * s.X, 2 * s.Y, s.W, 2, 2, s.U, s.H), RGN_AND);
        s.Through(r);
    }),
    E("Wipe diagonal from Top Left", { s.Through(TriangleRegion({0, 0}, {2 * s.X, 0}, {0, 2 * s.Y})); }),
    E("Wipe diagonal from Top Right", { s.Through(TriangleRegion({s.W, 0}, {s.W - 2 * s.X, 0}, {s.W, 2 * s.Y})); }),
    E("Wipe diagonal from Bottom Left", { s.Through(TriangleRegion({0, s.H}, {2 * s.X, s.H}, {0, s.H - 2 * s.Y})); }),
    E("Wipe diagonal from Bottom Right", { s.Through(TriangleRegion({s.W, s.H}, {s.W - 2 * s.X, s.H}, {s.W, s.H - 2 * s.Y})); }),
    E("Diagonal Sweep Clockwise", {
        s.Through(Union({TriangleRegion({s.W, 0}, {0, 0}, {s.W, s.Y}), TriangleRegion({s.W, s.H}, {0, s.H}, {0, s.H - s.Y})}));
    }),
    E("Diagonal Sweep Counter-Clockwise", {
        s.Through(Union({TriangleRegion({0, s.H}, {0, 0}, {s.X, s.H}), TriangleRegion({s.W, s.H}, {s.W, 0}, {s.W - s.X, 0})}));
    }),
    E("Sweep Clockwise", { Sweep(s, 1); }),
    E("Sweep Counter-Clockwise", { Sweep(s, -1); }),
    E("Starburst Clockwise from Center", {
        const TPoint c{s.W / 2, s.H / 2};
        s.Through(Union({TriangleRegion(c, {0, s.H}, {0, s.H - s.Y}), TriangleRegion({0, 0}, {s.X, 0}, c),
                         TriangleRegion({s.W - s.X, s.H}, c, {s.W, s.H}), TriangleRegion(c, {s.W, 0}, {s.W, s.Y})}));
    }),
    E("Rotational Rectangle", {
        const int cx = s.W / 2, cy = s.H / 2;
        TPoint pts[4] = {{cx - s.X / 2, cy - s.Y / 2}, {cx + s.X / 2, cy - s.Y / 2}, {cx + s.X / 2, cy + s.Y / 2},
                         {cx - s.X / 2, cy + s.Y / 2}};
        Rotated(s, pts);
    }),
    E("Rotational Star", {
        const int cx = s.W / 2, cy = s.H / 2, X = s.X, Y = s.Y;
        TPoint pts[8] = {{cx - 2 * X, cy}, {cx - X / 2, cy - Y / 2}, {cx, cy - 2 * Y}, {cx + X / 2, cy - Y / 2},
                         {cx + 2 * X, cy}, {cx + X / 2, cy + Y / 2}, {cx, cy + 2 * Y}, {cx - X / 2, cy + Y / 2}};
        Rotated(s, pts);
    }),
    E("Speckled Wipe from Left", { s.Through(SpeckledRegion(s.X, s.Y, s.W, 0, 2, s.H, Rnd())); }),
    E("Speckled Wipe from Right", { s.Through(SpeckledRegion(s.X, s.Y, s.W, 0, 1, s.H, Rnd())); }),
    E("Speckled Wipe from Top", { s.Through(SpeckledRegion(s.X, s.Y, s.W, 2, 0, s.H, Rnd())); }),
    E("Speckled Wipe from Bottom", { s.Through(SpeckledRegion(s.X, s.Y, s.W, 1, 0, s.H, Rnd())); }),
    E("Push Left and Slide out", {
        s.Move({0, 0, s.W - s.X, s.H}, {s.X, 0, s.W, s.H});
        s.Copy({s.W - s.X, 0, s.W, s.H}, {0, 0, s.X, s.H});
    }),
    E("Push Right and Slide out", {
        s.Move({s.X, 0, s.W, s.H}, {0, 0, s.W - s.X, s.H});
        s.Copy({0, 0, s.X, s.H}, {s.W - s.X, 0, s.W, s.H});
    }),
    E("Push up and Slide out", {
        s.Move({0, 0, s.W, s.H - s.Y}, {0, s.Y, s.W, s.H});
        s.Copy({0, s.H - s.Y, s.W, s.H}, {0, 0, s.W, s.Y});
    }),
    E("Push down and Slide out", {
        s.Move({0, s.Y, s.W, s.H}, {0, 0, s.W, s.H - s.Y});
        s.Copy({0, 0, s.W, s.Y}, {0, s.H - s.Y, s.W, s.H});
    }),
    E("Push and Squeeze Left", {
        s.Move({0, 0, s.W - s.X, s.H}, {0, 0, s.W, s.H});
        s.Copy({s.W - s.X, 0, s.W, s.H}, {0, 0, s.X, s.H});
    }),
    E("Push and Squeeze Right", {
        s.Move({s.X, 0, s.W, s.H}, {0, 0, s.W, s.H});
        s.Copy({0, 0, s.X, s.H}, {s.W - s.X, 0, s.W, s.H});
    }),
    E("Push and Squeeze up", {
        s.Move({0, 0, s.W, s.H - s.Y}, {0, 0, s.W, s.H});
        s.Copy({0, s.H - s.Y, s.W, s.H}, {0, 0, s.W, s.Y});
    }),
    E("Push and Squeeze down", {
        s.Move({0, s.Y, s.W, s.H}, {0, 0, s.W, s.H});
        s.Copy({0, 0, s.W, s.Y}, {0, s.H - s.Y, s.W, s.H});
    }),
    E("Horizontal Blinds", {
        if (s.NoUnit()) return;
        TRegion r; AddStrips(r, s.H / s.U, s.P, false, false, s.W, s.H); s.Through(r);
    }),
    E("Vertical Blinds", {
        if (s.NoUnit()) return;
        TRegion r; AddStrips(r, s.W / s.U, s.P, true, false, s.W, s.H); s.Through(r);
    }),
    E("Uneven Blinds from Left", { TRegion r; AddStrips(r, s.X, s.P, true, false, s.W, s.H); s.Through(r); }),
    E("Uneven Blinds from Right", { TRegion r; AddStrips(r, s.X, s.P, true, true, s.W, s.H); s.Through(r); }),
    E("Uneven Blinds from Top", { TRegion r; AddStrips(r, s.Y, s.P, false, false, s.W, s.H); s.Through(r); }),
    E("Uneven Blinds from Bottom", { TRegion r; AddStrips(r, s.Y, s.P, false, true, s.W, s.H); s.Through(r); }),
    E("Rectangles from the Left", { Rectangles(s, false, false); }),
    E("Rectangles from the Right", { Rectangles(s, false, true); }),
    E("Rectangles from the Top", { Rectangles(s, true, false); }),
    E("Rectangles from the Bottom", { Rectangles(s, true, true); }),
}};
// clang-format on

const TEffect &TransitionEffect(TPxTransitionType Type) {
    static const TEffect none{"", nullptr};
    return Type == pxttNone ? none : TransitionEffects[size_t(Type) - 1];
}
