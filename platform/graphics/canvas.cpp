// TCanvas front end: target, clip and saved states, and the shape calls. Shapes become spans or
// regions in device coordinates and go to the raster; text is in canvas_text.cpp, blits in
// canvas_blit.cpp, edges and frame controls in edges.cpp.
#include "platform/graphics/canvas.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace graphics;

struct TCanvas::TState {
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos, Origin, BrushOrigin;
    std::optional<TRegion> UserClip;
    TCopyMode CopyMode;
};

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {}

TCanvas::TCanvas(const TSurfaceView &Surface) : TCanvas() { SetSurface(Surface); }

TCanvas::~TCanvas() = default;

void TCanvas::Changing() {
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange(this);
}

void TCanvas::SetSurface(const TSurfaceView &Surface) {
    FSurface = Surface;
    FOrigin = {};
    FDeviceClip.reset();
    FUserClip.reset();
    ClipChanged();
}

void TCanvas::SetDeviceClip(TRegion Region) {
    FDeviceClip = std::move(Region);
    ClipChanged();
}

void TCanvas::ClearDeviceClip() {
    FDeviceClip.reset();
    ClipChanged();
}

const TRegion &TCanvas::EffectiveClip() const {
    if (!FClip) {
        const TRect bounds = FSurface.IsEmpty() ? TRect{} : FSurface.Bounds();
        TRegion clip;
        // The narrowest clip first: a control's rectangle cut from its window's large visible area
        // takes only the rows it spans, where the area copied whole first would take them all.
        if (FDeviceClip && FUserClip)
            TRegion::Combine(clip, *FUserClip, *FDeviceClip, RGN_AND);
        else if (FDeviceClip || FUserClip)
            clip = FDeviceClip ? *FDeviceClip : *FUserClip;
        else
            clip = TRegion(bounds);
        TRegion::Combine(clip, clip, bounds, RGN_AND);
        FClip = std::move(clip);
    }
    return *FClip;
}

TRect TCanvas::ClipRect() const {
    TRect r = EffectiveClip().BoundingBox();
    if (!r.IsEmpty())
        OffsetRect(r, -FOrigin.x, -FOrigin.y);
    return r;
}

void TCanvas::SelectClipRgn(const TRegion *Region) {
    if (Region) {
        TRegion r = *Region;
        r.Offset(FOrigin.x, FOrigin.y);
        FUserClip = std::move(r);
    } else {
        FUserClip.reset();
    }
    ClipChanged();
}

void TCanvas::IntersectClipRect(const TRect &R) {
    TRegion r(R);
    r.Offset(FOrigin.x, FOrigin.y);
    if (FUserClip)
        TRegion::Combine(*FUserClip, *FUserClip, r, RGN_AND);
    else
        FUserClip = std::move(r);
    ClipChanged();
}

void TCanvas::ExcludeClipRect(const TRect &R) {
    TRegion r(R);
    r.Offset(FOrigin.x, FOrigin.y);
    if (!FUserClip)
        FUserClip = TRegion(FSurface.Bounds());
    TRegion::Combine(*FUserClip, *FUserClip, r, RGN_DIFF);
    ClipChanged();
}

bool TCanvas::PtVisible(TPoint p) const { return EffectiveClip().Contains({p.x + FOrigin.x, p.y + FOrigin.y}); }

int TCanvas::SaveState() {
    auto s = std::make_unique<TState>();
    s->Pen.Assign(FPen.get());
    s->Brush.Assign(FBrush.get());
    s->Font.Assign(FFont.get());
    s->PenPos = FPenPos;
    s->Origin = FOrigin;
    s->BrushOrigin = FBrushOrigin;
    s->UserClip = FUserClip;
    s->CopyMode = FCopyMode;
    FSaved.push_back(std::move(s));
    return int(FSaved.size());
}

bool TCanvas::RestoreState(int Level) {
    if (Level < 0)
        Level = int(FSaved.size()) + 1 + Level;
    if (Level < 1 || Level > int(FSaved.size()))
        return false;
    TState &s = *FSaved[size_t(Level - 1)];
    FPen->Assign(&s.Pen);
    FBrush->Assign(&s.Brush);
    FFont->Assign(&s.Font);
    FPenPos = s.PenPos;
    FOrigin = s.Origin;
    FBrushOrigin = s.BrushOrigin;
    FUserClip = s.UserClip;
    FCopyMode = s.CopyMode;
    FSaved.resize(size_t(Level - 1));
    ClipChanged();
    return true;
}

int SaveDC(HDC Dest) { return Dest ? Dest->SaveState() : 0; }
bool RestoreDC(HDC Dest, int Level) { return Dest && Dest->RestoreState(Level); }

namespace graphics {

namespace {

// 8 x 8 hatch masks, one byte per row, bit 7 = left column.
constexpr uint8_t Hatches[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                      // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal, "\"
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal, "/"
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

} // namespace

TBrushPaint MakeBrushPaint(const TBrush &Brush, TPoint Origin, TPenMode Mode) {
    TBrushPaint bp;
    bp.Paint.Mode = Mode;
    bp.Paint.PatternX = Origin.x;
    bp.Paint.PatternY = Origin.y;
    if (TBitmap *b = Brush.Bitmap(); b && !b->Empty()) {
        TSurfaceView v = b->SurfaceView();
        bp.Pattern.resize(size_t(v.Width) * size_t(v.Height));
        for (int y = 0; y < v.Height; ++y)
            for (int x = 0; x < v.Width; ++x)
                bp.Pattern[size_t(y) * size_t(v.Width) + size_t(x)] = v.Row(y)[x] | 0xFF000000u;
        bp.Paint.Pattern = bp.Pattern.data();
        bp.Paint.PatternWidth = v.Width;
        bp.Paint.PatternHeight = v.Height;
        return bp;
    }
    if (Brush.Style() == bsClear || Brush.Color() == clNone) {
        bp.Empty = true;
        return bp;
    }
    uint32_t pixel = ColorToPixel(Brush.Color());
    bp.Paint.Pixel = pixel;
    if (Brush.Style() != bsSolid) {
        const uint8_t *mask = Hatches[Brush.Style() - bsHorizontal];
        bp.Pattern.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                bp.Pattern[size_t(y * 8 + x)] = ((mask[y] >> (7 - x)) & 1) ? pixel : 0u;
        bp.Paint.Pattern = bp.Pattern.data();
        bp.Paint.PatternWidth = bp.Paint.PatternHeight = 8;
    }
    return bp;
}

} // namespace graphics

namespace {

// The dash lengths (on, off, on, off ...) of the cosmetic pen styles.
std::vector<int> DashPattern(TPenStyle Style) {
    switch (Style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Draws lines with the canvas's pen. A one-pixel pen steps along Bresenham lines, leaving out each
// end point and walking the dash pattern across joints; a wide pen becomes one region (segments as
// quadrilaterals with round caps) so that a raster operation touches each pixel once.
class TPenDrawer {
  public:
    TPenDrawer(TCanvas &C, const TDrawing &D) : FD(D) {
        const TPen &pen = *C.Pen();
        FClear = pen.Style() == psClear || pen.Color() == clNone;
        FWidth = std::max(1, pen.Width());
        FPaint.Pixel = ColorToPixel(pen.Color());
        FPaint.Mode = pen.Mode();
        if (FWidth == 1)
            FDashes = DashPattern(pen.Style());
        // Gaps of a styled line show the background, which is the brush colour while the brush is solid.
        if (!FDashes.empty() && C.Brush()->Style() == bsSolid && C.Brush()->Color() != clNone) {
            FGapPaint = FPaint;
            FGapPaint.Pixel = ColorToPixel(C.Brush()->Color());
            FOpaqueGaps = true;
        }
    }

    bool Clear() const { return FClear; }
    int Width() const { return FWidth; }

    // Device coordinates; Last says whether the end point is drawn.
    void Line(TPoint a, TPoint b) {
        if (FClear)
            return;
        if (FWidth > 1) {
            AddWide(a, b);
            return;
        }
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        int x = a.x, y = a.y;
        while (x != b.x || y != b.y) {
            Plot(x, y);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    void Finish() {
        if (!FWide.Empty())
            FD.Raster().Region(FWide, FPaint);
        FWide = TRegion();
    }

  private:
    const TDrawing &FD;
    bool FClear = false;
    int FWidth = 1;
    TPaint FPaint, FGapPaint;
    bool FOpaqueGaps = false;
    std::vector<int> FDashes;
    size_t FDashIndex = 0;
    int FDashLeft = -1;
    TRegion FWide;

    void Plot(int x, int y) {
        if (FDashes.empty()) {
            FD.Raster().Pixel(x, y, FPaint);
            return;
        }
        if (FDashLeft <= 0) {
            if (FDashLeft == 0)
                FDashIndex = (FDashIndex + 1) % FDashes.size();
            FDashLeft = FDashes[FDashIndex];
        }
        if (FDashIndex % 2 == 0)
            FD.Raster().Pixel(x, y, FPaint);
        else if (FOpaqueGaps)
            FD.Raster().Pixel(x, y, FGapPaint);
        --FDashLeft;
    }

    void AddWide(TPoint a, TPoint b) {
        const double r = FWidth / 2.0;
        TRegion piece;
        if (a != b) {
            double vx = b.x - a.x, vy = b.y - a.y, len = std::hypot(vx, vy);
            double nx = -vy / len * r, ny = vx / len * r;
            // Pixel centres are at +0.5; the quadrilateral is built around the centre line.
            auto pt = [](double x, double y) { return TPoint{int(std::lround(x)), int(std::lround(y))}; };
            double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
            TPoint quad[4] = {pt(ax + nx, ay + ny), pt(bx + nx, by + ny), pt(bx - nx, by - ny), pt(ax - nx, ay - ny)};
            piece = TRegion::FromPolygon(quad, WINDING);
        }
        for (TPoint p : {a, b}) {
            int lo = int(std::floor(r)), hi = FWidth - lo;
            TRegion cap = TRegion::FromEllipse({p.x - lo, p.y - lo, p.x + hi, p.y + hi});
            TRegion::Combine(piece, piece, cap, RGN_OR);
        }
        TRegion::Combine(FWide, FWide, piece, RGN_OR);
    }
};

TRect Normalized(int X1, int Y1, int X2, int Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// The outer and inner boxes of a frame drawn with a pen of width w around [R): a width-1 pen draws on
// the rectangle's own edge pixels; wider pens are centred on that edge unless inside-frame.
void FrameBoxes(const TRect &R, int w, bool insideFrame, TRect &outer, TRect &inner) {
    outer = R;
    if (!insideFrame && w > 1) {
        int a = (w - 1) / 2, b = w - 1 - a;
        outer = {R.Left - a, R.Top - a, R.Right + b, R.Bottom + b};
    }
    inner = {outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
}

TRegion RoundRectRegion(const TRect &R, int ew, int eh) {
    ew = std::min(std::abs(ew), R.Width());
    eh = std::min(std::abs(eh), R.Height());
    if (ew < 2 || eh < 2)
        return TRegion(R);
    TRegion corners = TRegion::FromEllipse({R.Left, R.Top, R.Left + ew, R.Top + eh});
    std::vector<std::vector<TRegion::TSpan>> rows(size_t(R.Height()));
    const auto &bands = corners.Bands();
    for (int y = R.Top; y < R.Bottom; ++y) {
        // Rows within the top or bottom eh/2 take the indent of the matching corner-ellipse row.
        int indent = 0;
        int fromTop = y - R.Top, fromBottom = R.Bottom - 1 - y;
        int k = std::min(fromTop, fromBottom);
        if (k < eh / 2) {
            int ey = R.Top + k;
            for (const auto &b : bands)
                if (ey >= b.Top && ey < b.Bottom)
                    indent = b.Spans.front().Left - R.Left;
        }
        if (R.Left + indent < R.Right - indent)
            rows[size_t(y - R.Top)].push_back({R.Left + indent, R.Right - indent});
    }
    return TRegion::FromRows(R.Top, rows);
}

// The angle of (x, y) around (cx, cy), counter-clockwise on screen, in [0, 2pi).
double ScreenAngle(double cx, double cy, double x, double y) {
    double a = std::atan2(-(y - cy), x - cx);
    return a < 0 ? a + 2 * M_PI : a;
}

bool AngleBetween(double a, double from, double to) {
    // Counter-clockwise from "from" to "to"; equal angles mean the full turn.
    double span = to - from;
    if (span <= 0)
        span += 2 * M_PI;
    double d = a - from;
    if (d < 0)
        d += 2 * M_PI;
    return d <= span;
}

enum class TArcKind { Arc, Pie, Chord };

} // namespace

void TCanvas::MoveTo(int X, int Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int X, int Y) {
    TDrawing d(*this);
    TPenDrawer pen(*this, d);
    pen.Line({d.X(FPenPos.x), d.Y(FPenPos.y)}, {d.X(X), d.Y(Y)});
    pen.Finish();
    FPenPos = {X, Y};
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
    if (Points.size() < 2)
        return;
    TDrawing d(*this);
    TPenDrawer pen(*this, d);
    for (size_t i = 1; i < Points.size(); ++i)
        pen.Line({d.X(Points[i - 1].x), d.Y(Points[i - 1].y)}, {d.X(Points[i].x), d.Y(Points[i].y)});
    pen.Finish();
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
    if (Points.size() < 2)
        return;
    TDrawing d(*this);
    std::vector<TPoint> dev(Points.begin(), Points.end());
    for (auto &p : dev)
        p = {d.X(p.x), d.Y(p.y)};
    auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    if (!brush.Empty)
        d.Raster().Region(TRegion::FromPolygon(dev, ALTERNATE), brush.Paint);
    TPenDrawer pen(*this, d);
    for (size_t i = 0; i < dev.size(); ++i)
        pen.Line(dev[i], dev[(i + 1) % dev.size()]);
    pen.Finish();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    TDrawing d(*this);
    TRect r = d.R(Normalized(X1, Y1, X2, Y2));
    auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    TPenDrawer pen(*this, d);
    if (pen.Clear()) {
        // Without a pen the fill ends one pixel short on the right and at the bottom.
        if (!brush.Empty)
            d.Raster().Rect({r.Left, r.Top, r.Right - 1, r.Bottom - 1}, brush.Paint);
        return;
    }
    TRect outer, inner;
    FrameBoxes(r, pen.Width(), FPen->Style() == psInsideFrame, outer, inner);
    if (!brush.Empty && !inner.IsEmpty())
        d.Raster().Rect(inner, brush.Paint);
    if (pen.Width() == 1 && FPen->Style() != psSolid && FPen->Style() != psInsideFrame) {
        TPoint c[4] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
        for (int i = 0; i < 4; ++i)
            pen.Line(c[i], c[(i + 1) % 4]);
        return;
    }
    TRegion frame(outer);
    TRegion::Combine(frame, frame, inner, RGN_DIFF);
    TPaint p;
    p.Pixel = ColorToPixel(FPen->Color());
    p.Mode = FPen->Mode();
    d.Raster().Region(frame, p);
}

// Fills Shape's inside with the brush and its outline (a pen-wide ring) with the pen.
static void DrawClosedShape(TCanvas &C, const TDrawing &d, const TRegion &outerShape, const TRegion &innerShape,
                            const TRegion *fillOverride = nullptr) {
    auto brush = MakeBrushPaint(*C.Brush(), C.BrushOrigin());
    if (!brush.Empty)
        d.Raster().Region(fillOverride ? *fillOverride : innerShape, brush.Paint);
    const TPen &pen = *C.Pen();
    if (pen.Style() == psClear || pen.Color() == clNone)
        return;
    TRegion ring;
    TRegion::Combine(ring, outerShape, innerShape, RGN_DIFF);
    TPaint p;
    p.Pixel = ColorToPixel(pen.Color());
    p.Mode = pen.Mode();
    d.Raster().Region(ring, p);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    TDrawing d(*this);
    TRect r = d.R(Normalized(X1, Y1, X2, Y2));
    int w = FPen->Style() == psClear ? 0 : std::max(1, FPen->Width());
    if (w == 0) {
        TRegion shape = TRegion::FromEllipse({r.Left, r.Top, r.Right - 1, r.Bottom - 1});
        DrawClosedShape(*this, d, shape, shape);
        return;
    }
    TRect outer, inner;
    FrameBoxes(r, w, FPen->Style() == psInsideFrame, outer, inner);
    DrawClosedShape(*this, d, TRegion::FromEllipse(outer), TRegion::FromEllipse(inner));
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    TDrawing d(*this);
    TRect r = d.R(Normalized(X1, Y1, X2, Y2));
    int w = FPen->Style() == psClear ? 0 : std::max(1, FPen->Width());
    if (w == 0) {
        TRegion shape = RoundRectRegion({r.Left, r.Top, r.Right - 1, r.Bottom - 1}, X3, Y3);
        DrawClosedShape(*this, d, shape, shape);
        return;
    }
    TRect outer, inner;
    FrameBoxes(r, w, FPen->Style() == psInsideFrame, outer, inner);
    DrawClosedShape(*this, d, RoundRectRegion(outer, X3, Y3), RoundRectRegion(inner, X3 - 2 * w, Y3 - 2 * w));
}

static void DrawArcShape(TCanvas &C, TArcKind Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    TDrawing d(C);
    TRect r = d.R(Normalized(X1, Y1, X2, Y2));
    if (r.IsEmpty())
        return;
    const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    const double a0 = ScreenAngle(cx, cy, d.X(X3) + 0.5, d.Y(Y3) + 0.5);
    const double a1 = ScreenAngle(cx, cy, d.X(X4) + 0.5, d.Y(Y4) + 0.5);
    const TPen &pen = *C.Pen();
    int w = (pen.Style() == psClear || pen.Color() == clNone) ? 0 : std::max(1, pen.Width());
    TRect outer = r, inner = r;
    if (w > 0)
        FrameBoxes(r, w, pen.Style() == psInsideFrame, outer, inner);
    TRegion outerShape = TRegion::FromEllipse(outer), innerShape = TRegion::FromEllipse(inner);
    // The points where the two rays meet the ellipse.
    auto onEllipse = [&](double a) {
        double rx = (outer.Width() - w) / 2.0, ry = (outer.Height() - w) / 2.0;
        return TPoint{int(std::floor(cx + rx * std::cos(a))), int(std::floor(cy - ry * std::sin(a)))};
    };
    TPoint p0 = onEllipse(a0), p1 = onEllipse(a1);
    const TPoint centre{int(std::floor(cx)), int(std::floor(cy))};
    // Keep the pixels of Shape that the wedge (Pie, Arc) or the chord's side (Chord) selects. The
    // chord keeps the side where the arc's middle lies.
    auto side = [&](double x, double y) {
        return double(p1.x - p0.x) * (y - (p0.y + 0.5)) - double(p1.y - p0.y) * (x - (p0.x + 0.5));
    };
    double sweep = a1 - a0;
    if (sweep <= 0)
        sweep += 2 * M_PI;
    const double mid = a0 + sweep / 2;
    const bool arcPositive =
        side(cx + outer.Width() / 2.0 * std::cos(mid), cy - outer.Height() / 2.0 * std::sin(mid)) >= 0;
    auto select = [&](const TRegion &shape) {
        std::vector<std::vector<TRegion::TSpan>> rows;
        TRect box = shape.BoundingBox();
        for (int y = box.Top; y < box.Bottom; ++y) {
            std::vector<TRegion::TSpan> row;
            for (int x = box.Left; x < box.Right; ++x) {
                if (!shape.Contains({x, y}))
                    continue;
                bool in;
                if (Kind == TArcKind::Chord) {
                    const double sd = side(x + 0.5, y + 0.5);
                    in = sd == 0 || (sd > 0) == arcPositive;
                } else {
                    in = AngleBetween(ScreenAngle(cx, cy, x + 0.5, y + 0.5), a0, a1);
                }
                if (!in)
                    continue;
                if (!row.empty() && row.back().Right == x)
                    ++row.back().Right;
                else
                    row.push_back({x, x + 1});
            }
            rows.push_back(std::move(row));
        }
        return TRegion::FromRows(box.Top, rows);
    };
    if (Kind != TArcKind::Arc) {
        auto brush = MakeBrushPaint(*C.Brush(), C.BrushOrigin());
        if (!brush.Empty)
            d.Raster().Region(select(innerShape), brush.Paint);
    }
    if (w == 0)
        return;
    TRegion ring;
    TRegion::Combine(ring, outerShape, innerShape, RGN_DIFF);
    ring = select(ring);
    TPaint paint;
    paint.Pixel = ColorToPixel(pen.Color());
    paint.Mode = pen.Mode();
    d.Raster().Region(ring, paint);
    TPenDrawer lines(C, d);
    if (Kind == TArcKind::Pie) {
        lines.Line(centre, p0);
        lines.Line(centre, p1);
    } else if (Kind == TArcKind::Chord) {
        lines.Line(p0, p1);
    }
    lines.Finish();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DrawArcShape(*this, TArcKind::Arc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}
void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DrawArcShape(*this, TArcKind::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}
void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DrawArcShape(*this, TArcKind::Chord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::FillRect(const TRect &R) {
    auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    TRect area = Normalized(R.Left, R.Top, R.Right, R.Bottom);
    OffsetRect(area, FOrigin.x, FOrigin.y);
    const bool opaque = !brush.Empty && !brush.Paint.Pattern && brush.Paint.Mode == pmCopy;
    TDrawing d(*this, opaque ? &area : nullptr);
    if (brush.Empty)
        return;
    // A large one-colour fill of a window is kept as such: its display fills it on the screen.
    if (TPendingFill *pending = FSurface.Pending;
        opaque && pending && pending->TakesSolids && int64_t(area.Width()) * area.Height() >= SolidFillPixels) {
        TRegion solid;
        TRegion::Combine(solid, EffectiveClip(), area, RGN_AND);
        int64_t pixels = 0;
        for (const auto &band : solid.Bands())
            for (const auto &span : band.Spans)
                pixels += int64_t(span.Right - span.Left) * (band.Bottom - band.Top);
        if (pixels >= SolidFillPixels) {
            pending->AddSolid(solid, brush.Paint.Pixel);
            return;
        }
    }
    d.Raster().Rect(area, brush.Paint);
}

void TCanvas::WillCover(const TRect &R) {
    TRect area = Normalized(R.Left, R.Top, R.Right, R.Bottom);
    OffsetRect(area, FOrigin.x, FOrigin.y);
    TCanvasInternals::Settle(*this, &area);
}

bool FillRect(HDC Dest, const TRect &R, TColor Color) {
    if (!Dest)
        return false;
    TBrush saved;
    saved.Assign(Dest->Brush());
    Dest->Brush()->SetBitmap(nullptr);
    Dest->Brush()->SetColor(Color);
    Dest->Brush()->SetStyle(bsSolid);
    Dest->FillRect(R);
    Dest->Brush()->Assign(&saved);
    return true;
}

void TCanvas::FrameRect(const TRect &R) {
    TDrawing d(*this);
    auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    TRect r = d.R(Normalized(R.Left, R.Top, R.Right, R.Bottom));
    if (brush.Empty || r.IsEmpty())
        return;
    TRegion frame(r);
    TRegion::Combine(frame, frame, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, RGN_DIFF);
    d.Raster().Region(frame, brush.Paint);
}

void TCanvas::FillRgn(const TRegion &Region, const TBrush *Brush) {
    TDrawing d(*this);
    auto brush = MakeBrushPaint(Brush ? *Brush : *FBrush, FBrushOrigin);
    if (brush.Empty)
        return;
    TRegion r = Region;
    r.Offset(FOrigin.x, FOrigin.y);
    d.Raster().Region(r, brush.Paint);
}

void TCanvas::FrameRgn(const TRegion &Region, const TBrush *Brush, int Width, int Height) {
    // The frame is the region minus itself shrunk: a pixel stays when its neighbours Width across and
    // Height down are all inside.
    TRegion inner = Region;
    for (int dx = -Width; dx <= Width; dx += std::max(1, Width)) {
        TRegion s = Region;
        s.Offset(dx, 0);
        TRegion::Combine(inner, inner, s, RGN_AND);
    }
    for (int dy = -Height; dy <= Height; dy += std::max(1, Height)) {
        TRegion s = Region;
        s.Offset(0, dy);
        TRegion::Combine(inner, inner, s, RGN_AND);
    }
    TRegion frame;
    TRegion::Combine(frame, Region, inner, RGN_DIFF);
    FillRgn(frame, Brush);
}

void TCanvas::DrawFocusRect(const TRect &R) {
    TDrawing d(*this);
    TRect r = d.R(Normalized(R.Left, R.Top, R.Right, R.Bottom));
    if (r.IsEmpty())
        return;
    // Every other pixel of the one-pixel frame is inverted; the checker is tied to the surface so
    // that adjacent focus rectangles line up and a second call restores the pixels.
    auto invert = [&](int x, int y) {
        if (((x + y) & 1) == 0 && d.Raster().Visible(x, y)) {
            uint32_t *px = d.Raster().Surface().Row(y) + x;
            *px = (*px ^ 0xFFFFFFu) | 0xFF000000u;
        }
    };
    for (int x = r.Left; x < r.Right; ++x) {
        invert(x, r.Top);
        if (r.Bottom - 1 > r.Top)
            invert(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        invert(r.Left, y);
        if (r.Right - 1 > r.Left)
            invert(r.Right - 1, y);
    }
}

void TCanvas::InvertRect(const TRect &R) { PatBlt(R.Left, R.Top, R.Width(), R.Height(), DSTINVERT); }

void TCanvas::PatBlt(int X, int Y, int Width, int Height, TCopyMode Rop) {
    TDrawing d(*this);
    TRect r = d.R(Normalized(X, Y, X + Width, Y + Height));
    auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    const uint8_t code = uint8_t(Rop >> 16);
    if (code == 0xF0 && brush.Empty)
        return;
    if (code == 0xF0) {
        d.Raster().Rect(r, brush.Paint);
        return;
    }
    for (int y = r.Top; y < r.Bottom; ++y)
        d.Raster().ForEachVisible(y, r.Left, r.Right, [&](int yy, int a, int b) {
            uint32_t *row = d.Raster().Surface().Row(yy);
            for (int x = a; x < b; ++x) {
                uint32_t p = brush.Empty ? 0xFF000000u : brush.Paint.At(x, yy);
                row[x] = Rop3(code, p, 0, row[x]);
            }
        });
}

bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, TCopyMode Rop) {
    if (!Dest)
        return false;
    Dest->PatBlt(X, Y, Width, Height, Rop);
    return true;
}

TColor TCanvas::Pixels(int X, int Y) const {
    int x = X + FOrigin.x, y = Y + FOrigin.y;
    const TRect read{x, y, x + 1, y + 1};
    TCanvasInternals::BeforeRead(*this, &read);
    if (!EffectiveClip().Contains({x, y}))
        return -1;
    return TColor(PixelToRGB(FSurface.Row(y)[x]));
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
    TDrawing d(*this);
    TPaint p;
    p.Pixel = ColorToPixel(Color);
    d.Raster().Pixel(d.X(X), d.Y(Y), p);
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
    TCanvasInternals::BeforeRead(*this);
    TDrawing d(*this);
    const TRaster &raster = d.Raster();
    const int sx = d.X(X), sy = d.Y(Y);
    if (!raster.Visible(sx, sy))
        return;
    const uint32_t target = RGBToPixel(ColorToRGB(Color)) & 0xFFFFFFu;
    auto fillable = [&](int x, int y) {
        if (!raster.Visible(x, y))
            return false;
        uint32_t c = FSurface.Row(y)[x] & 0xFFFFFFu;
        return FillStyle == fsSurface ? c == target : c != target;
    };
    if (!fillable(sx, sy))
        return;
    // Scanline flood: collect the filled spans first, so the brush (which may not change the colour
    // being followed) never feeds back into the search.
    const TRect box = raster.Clip().BoundingBox();
    std::vector<uint8_t> seen(size_t(box.Width()) * size_t(box.Height()));
    auto mark = [&](int x, int y) -> uint8_t & {
        return seen[size_t(y - box.Top) * size_t(box.Width()) + size_t(x - box.Left)];
    };
    std::vector<std::vector<TRegion::TSpan>> rows(size_t(box.Height()));
    std::vector<TPoint> stack{{sx, sy}};
    while (!stack.empty()) {
        TPoint p = stack.back();
        stack.pop_back();
        if (mark(p.x, p.y) || !fillable(p.x, p.y))
            continue;
        int x0 = p.x, x1 = p.x;
        while (x0 - 1 >= box.Left && !mark(x0 - 1, p.y) && fillable(x0 - 1, p.y))
            --x0;
        while (x1 + 1 < box.Right && !mark(x1 + 1, p.y) && fillable(x1 + 1, p.y))
            ++x1;
        for (int x = x0; x <= x1; ++x)
            mark(x, p.y) = 1;
        rows[size_t(p.y - box.Top)].push_back({x0, x1 + 1});
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < box.Top || ny >= box.Bottom)
                continue;
            for (int x = x0; x <= x1; ++x)
                if (!mark(x, ny) && fillable(x, ny))
                    stack.push_back({x, ny});
        }
    }
    for (auto &row : rows)
        std::sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.Left < b.Left; });
    auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    if (!brush.Empty)
        raster.Region(TRegion::FromRows(box.Top, rows), brush.Paint);
}

void TCanvas::GradientFill(std::span<const TTriVertex> Vertices, std::span<const std::pair<int, int>> Rects,
                           TGradientFillMode Mode) {
    TDrawing d(*this);
    for (auto [i0, i1] : Rects) {
        if (i0 < 0 || i1 < 0 || size_t(i0) >= Vertices.size() || size_t(i1) >= Vertices.size())
            continue;
        const TTriVertex &a = Vertices[size_t(i0)], &b = Vertices[size_t(i1)];
        TRect r = d.R(Normalized(a.x, a.y, b.x, b.y));
        // Colours follow the vertex order: the first vertex's colour at its own side.
        const bool horizontal = Mode == GRADIENT_FILL_RECT_H;
        const TTriVertex &from = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
        const TTriVertex &to = &from == &a ? b : a;
        const int n = horizontal ? r.Width() : r.Height();
        for (int i = 0; i < n; ++i) {
            auto ch = [&](uint16_t c0, uint16_t c1) {
                return uint32_t((int64_t(c0) + (int64_t(c1) - c0) * i / std::max(1, n - 1)) >> 8);
            };
            TPaint p;
            p.Pixel =
                0xFF000000u | (ch(from.Red, to.Red) << 16) | (ch(from.Green, to.Green) << 8) | ch(from.Blue, to.Blue);
            if (horizontal)
                d.Raster().Rect({r.Left + i, r.Top, r.Left + i + 1, r.Bottom}, p);
            else
                d.Raster().Span(r.Top + i, r.Left, r.Right, p);
        }
    }
}
