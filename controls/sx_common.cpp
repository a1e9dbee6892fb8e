// Colour maths and frame painters. Every painter draws one-pixel lines as filled rectangles (exact
// pixels whatever the pen) and leaves the canvas's brush and pen as it found them. Colour routines
// work on RGB values, so system colours follow the current scheme.
#include "controls/sx_common.h"

#include "controls/gradient.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const TEnumInfo TextStyleInfo("TTextStyle", {"tsNormal", "tsRaised", "tsRecessed", "tsShadow"});
const TEnumInfo HotTrackColorTypeInfo("TSxHotTrackColorType", {"htctComplement", "htctActual"});

namespace {

// Ties to even, as the default floating-point rounding mode gives.
int RoundEven(double v) { return int(std::nearbyint(v)); }

void HLine(TCanvas *c, int x1, int x2, int y, TColor colour) {
    if (colour != clNone && x2 > x1)
        FillRect(c, {x1, y, x2, y + 1}, colour);
}
void VLine(TCanvas *c, int x, int y1, int y2, TColor colour) {
    if (colour != clNone && y2 > y1)
        FillRect(c, {x, y1, x + 1, y2}, colour);
}
void Dot(TCanvas *c, int x, int y, TColor colour) {
    if (colour != clNone)
        FillRect(c, {x, y, x + 1, y + 1}, colour);
}

struct TRing {
    TColor UL, LR;
};
const TRing FrameStyleColors[] = {
    {clWindow, clWindow},          // fsNone
    {cl3DDkShadow, cl3DDkShadow},  // fsFlat
    {clBtnShadow, clBtnHighlight}, // fsGroove
    {clBtnHighlight, clBtnShadow}, // fsBump
    {clBtnShadow, clBtnHighlight}, // fsLowered
    {clNone, clNone},              // fsButtonDown
    {cl3DDkShadow, clBtnFace},     // fsRaised
    {clNone, clNone},              // fsButtonUp
    {clBtnShadow, clBtnHighlight}, // fsStatus
    {clBtnHighlight, clBtnShadow}, // fsPopup
    {clBtnShadow, clBtnShadow},    // fsFlatBold
    {cl3DDkShadow, cl3DDkShadow},  // fsFlatRounded (drawn through the colour table's rounded frame)
};

TRect TwoRings(TCanvas *c, const TRect &r, TRing outer, TRing inner, TSides sides) {
    return PaintSides(c, PaintSides(c, r, outer.UL, outer.LR, sides), inner.UL, inner.LR, sides);
}

TRect Shrink(TRect r, TSides sides, int n) {
    if (sides.Contains(sdLeft))
        r.Left += n;
    if (sides.Contains(sdTop))
        r.Top += n;
    if (sides.Contains(sdRight))
        r.Right -= n;
    if (sides.Contains(sdBottom))
        r.Bottom -= n;
    return r;
}

// The two-pixel etched frame of fsGroove and fsBump.
TRect Etched(TCanvas *c, const TRect &r, TColor ul, TColor lr, TSides s) {
    const bool left = s.Contains(sdLeft), top = s.Contains(sdTop), right = s.Contains(sdRight),
               bottom = s.Contains(sdBottom);
    if (right)
        Dot(c, r.Right - 1, r.Top, lr);
    if (top && !right)
        Dot(c, r.Right - 1, r.Top, ul);
    if (bottom)
        Dot(c, r.Left, r.Bottom - 1, lr);
    if (left && !bottom)
        Dot(c, r.Left, r.Bottom - 1, ul);
    if (top && !left)
        Dot(c, r.Left, r.Top + 1, lr);
    if (left && !top)
        Dot(c, r.Left + 1, r.Top, lr);
    if (bottom && !right)
        Dot(c, r.Right - 1, r.Bottom - 2, ul);
    if (right && !bottom)
        Dot(c, r.Right - 2, r.Bottom - 1, ul);
    PaintSides(c, {r.Left + 1, r.Top + 1, r.Right, r.Bottom}, lr, lr, s);
    PaintSides(c, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, ul, ul, s);
    return Shrink(r, s, 2);
}

} // namespace

// --- colour maths ------------------------------------------------------------------------------------

THsl240 RgbToHsl240(TColor Color) {
    const TColorRef rgb = ColorToRGB(Color);
    const double r = GetRValue(rgb) / 255.0, g = GetGValue(rgb) / 255.0, b = GetBValue(rgb) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g != mx)
            h = 4 + (r - g) / d;
        else
            h = 2 + (b - r) / d;
        h /= 6;
        if (h < 0)
            h += 1;
    }
    return {RoundEven(h * 240), RoundEven(s * 240), RoundEven(l * 240)};
}

int HueOf(TColor Color) { return RgbToHsl240(Color).H; }

TColor Hsl240ToRgb(int H, int S, int L) {
    const double l = L / 240.0, s = S / 240.0;
    const double m2 = l >= 0.5 ? l + s - l * s : l * (1 + s);
    if (m2 <= 0)
        return clBlack;
    const double h6 = (H / 239.0) * 6; // 239: the scale's own quirk, kept so hue 239 is red again
    int sextant = int(std::trunc(h6));
    const double f = h6 - sextant;
    const double m1 = 2 * l - m2;
    const double rising = m1 + (m2 - m1) * f, falling = m2 - (m2 - m1) * f;
    double rgb[3];
    switch (sextant) {
    case 1:
        rgb[0] = falling, rgb[1] = m2, rgb[2] = m1;
        break;
    case 2:
        rgb[0] = m1, rgb[1] = m2, rgb[2] = rising;
        break;
    case 3:
        rgb[0] = m1, rgb[1] = falling, rgb[2] = m2;
        break;
    case 4:
        rgb[0] = rising, rgb[1] = m1, rgb[2] = m2;
        break;
    case 5:
        rgb[0] = m2, rgb[1] = m1, rgb[2] = falling;
        break;
    default:
        rgb[0] = m2, rgb[1] = rising, rgb[2] = m1;
        break;
    }
    uint8_t out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t(std::clamp(RoundEven(std::min(rgb[i], 1.0) * 255), 0, 255));
    return TColor(RGB(out[0], out[1], out[2]));
}

TColor DarkenColor(TColor Color, uint8_t Amount) {
    const THsl240 c = RgbToHsl240(Color);
    return Hsl240ToRgb(c.H, c.S, std::max(c.L - Amount, 0));
}

TColor LightenColor(TColor Color, uint8_t Amount) {
    const THsl240 c = RgbToHsl240(Color);
    const int l = std::min(c.L + Amount, 255);
    return l >= 240 ? clWhite : Hsl240ToRgb(c.H, c.S, l);
}

TColor ShiftColorLightness(TColor Color, int Amount) {
    if (Amount < 0)
        return DarkenColor(Color, uint8_t(std::min(-Amount, 255)));
    if (Amount > 0)
        return LightenColor(Color, uint8_t(std::min(Amount, 255)));
    return Color;
}

TColor MixColors(TColor Color1, TColor Color2, uint8_t Alpha) {
    const TColorRef a = ColorToRGB(Color1), b = ColorToRGB(Color2);
    const float f = Alpha / 255.0f;
    auto mix = [f](int x, int y) { return uint8_t(std::clamp(RoundEven(x * f + y * (1 - f)), 0, 255)); };
    return TColor(
        RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
}

bool ColorsHardToTell(TColor Foreground, TColor Background) {
    const THsl240 f = RgbToHsl240(Foreground), b = RgbToHsl240(Background);
    return std::abs(f.H - b.H) < 20 && std::abs(f.L - b.L) < 60;
}

// Our surfaces are 32-bit without a palette.
bool HasFullColorDisplay() { return true; }

TColor ComplementTrackColor(TColor Color, int Lightness) {
    const int h = HueOf(Color);
    return Hsl240ToRgb(h < 120 ? h + 120 : h - 120, 220, Lightness);
}

// --- border painters ----------------------------------------------------------------------------------

TRect PaintSides(TCanvas *Canvas, const TRect &Bounds, TColor UL, TColor LR, TSides Sides) {
    const TRect &r = Bounds;
    if (Sides.Contains(sdLeft))
        VLine(Canvas, r.Left, r.Top, r.Bottom, UL);
    if (Sides.Contains(sdTop))
        HLine(Canvas, r.Left, r.Right, r.Top, UL);
    if (Sides.Contains(sdRight))
        VLine(Canvas, r.Right - 1, r.Top, r.Bottom, LR);
    if (Sides.Contains(sdBottom))
        HLine(Canvas, r.Left, r.Right, r.Bottom - 1, LR);
    return Shrink(r, Sides, 1);
}

TRect PaintBevel(TCanvas *Canvas, const TRect &Bounds, TColor UL, TColor LR, TSides Sides, int Count) {
    TRect r = Bounds;
    for (int i = 0; i < Count; ++i)
        r = PaintSides(Canvas, r, UL, LR, Sides);
    return r;
}

TRect PaintCtl3DSides(TCanvas *Canvas, const TRect &Bounds, bool Lowered, TSides Sides) {
    if (Lowered)
        return TwoRings(Canvas, Bounds, {clBtnShadow, clBtnHighlight}, {cl3DDkShadow, cl3DLight}, Sides);
    return TwoRings(Canvas, Bounds, {cl3DLight, cl3DDkShadow}, {clBtnHighlight, clBtnShadow}, Sides);
}

TRect PaintButtonFrameSides(TCanvas *Canvas, const TRect &Bounds, bool Down, TSides Sides) {
    if (Down)
        return TwoRings(Canvas, Bounds, {clBtnText, clBtnText}, {clBtnShadow, clBtnShadow}, Sides);
    return TwoRings(Canvas, Bounds, {clBtnHighlight, cl3DDkShadow}, {cl3DLight, clBtnShadow}, Sides);
}

TRect PaintButtonFrame(TCanvas *Canvas, const TRect &Bounds, bool Down) {
    return PaintButtonFrameSides(Canvas, Bounds, Down, AllSides);
}

TRect PaintColorButtonFrameSides(TCanvas *Canvas, const TRect &Bounds, TColor Face, bool Down, TSides Sides) {
    if (Down) {
        const TColor d100 = DarkenColor(Face, 100), d50 = DarkenColor(Face, 50);
        return TwoRings(Canvas, Bounds, {d100, d100}, {d50, d50}, Sides);
    }
    return TwoRings(Canvas, Bounds, {LightenColor(Face, 100), DarkenColor(Face, 100)},
                    {LightenColor(Face, 40), DarkenColor(Face, 50)}, Sides);
}

TRect PaintColorButtonFrame(TCanvas *Canvas, const TRect &Bounds, TColor Face, bool Down) {
    return PaintColorButtonFrameSides(Canvas, Bounds, Face, Down, AllSides);
}

TRect PaintFrameStyleSides(TCanvas *Canvas, const TRect &Bounds, TFrameStyle Style, TSides Sides) {
    const TRing ring = FrameStyleColors[Style];
    switch (Style) {
    case fsNone:
        return Bounds;
    case fsFlat:
    case fsStatus:
    case fsPopup:
        return PaintSides(Canvas, Bounds, ring.UL, ring.LR, Sides);
    case fsLowered:
    case fsRaised:
        return PaintCtl3DSides(Canvas, Bounds, Style == fsLowered, Sides);
    case fsButtonDown:
    case fsButtonUp:
        return PaintButtonFrameSides(Canvas, Bounds, Style == fsButtonDown, Sides);
    case fsFlatBold:
        return PaintBevel(Canvas, Bounds, ring.UL, ring.LR, Sides, 2);
    case fsFlatRounded:
        return PaintRoundedFlatFrame(Canvas, Bounds, ring.UL, Sides);
    case fsGroove:
    case fsBump:
        return Etched(Canvas, Bounds, ring.UL, ring.LR, Sides);
    }
    return Bounds;
}

TRect PaintFrameStyle(TCanvas *Canvas, const TRect &Bounds, TFrameStyle Style) {
    return PaintFrameStyleSides(Canvas, Bounds, Style, AllSides);
}

TRect PaintColorFrameStyleSides(TCanvas *Canvas, const TRect &Bounds, TColor Face, TFrameStyle Style, TSides Sides) {
    auto D = [Face](int n) { return DarkenColor(Face, uint8_t(n)); };
    auto L = [Face](int n) { return LightenColor(Face, uint8_t(n)); };
    switch (Style) {
    case fsNone:
        return Bounds;
    case fsFlat:
        return PaintSides(Canvas, Bounds, D(50), D(50), Sides);
    case fsGroove:
        return Etched(Canvas, Bounds, D(50), L(100), Sides);
    case fsBump:
    case fsFlatRounded:
        return Etched(Canvas, Bounds, L(100), D(50), Sides);
    case fsLowered:
        return TwoRings(Canvas, Bounds, {D(50), L(100)}, {D(100), L(50)}, Sides);
    case fsRaised:
        return TwoRings(Canvas, Bounds, {L(50), D(100)}, {L(100), D(50)}, Sides);
    case fsButtonDown:
    case fsButtonUp:
        return PaintColorButtonFrameSides(Canvas, Bounds, Face, Style == fsButtonDown, Sides);
    case fsStatus:
        return PaintSides(Canvas, Bounds, D(50), L(100), Sides);
    case fsPopup:
        return PaintSides(Canvas, Bounds, L(100), D(50), Sides);
    case fsFlatBold:
        return PaintBevel(Canvas, Bounds, D(50), D(50), Sides, 2);
    }
    return Bounds;
}

TRect PaintColorFrameStyle(TCanvas *Canvas, const TRect &Bounds, TColor Face, TFrameStyle Style) {
    return PaintColorFrameStyleSides(Canvas, Bounds, Face, Style, AllSides);
}

TRect PaintRoundedFlatFrame(TCanvas *Canvas, const TRect &Bounds, TColor Color, TSides Sides) {
    const bool left = Sides.Contains(sdLeft), top = Sides.Contains(sdTop), right = Sides.Contains(sdRight),
               bottom = Sides.Contains(sdBottom);
    const TRect &r = Bounds;
    const int t = top ? r.Top + 2 : r.Top, b = bottom ? r.Bottom - 2 : r.Bottom;
    const int l = left ? r.Left + 2 : r.Left, rr = right ? r.Right - 2 : r.Right;
    if (left)
        VLine(Canvas, r.Left, t, b, Color);
    if (top)
        HLine(Canvas, l, rr, r.Top, Color);
    if (right)
        VLine(Canvas, r.Right - 1, t, b, Color);
    if (bottom)
        HLine(Canvas, l, rr, r.Bottom - 1, Color);
    if (left && top)
        Dot(Canvas, r.Left + 1, r.Top + 1, Color);
    if (top && right)
        Dot(Canvas, r.Right - 2, r.Top + 1, Color);
    if (right && bottom)
        Dot(Canvas, r.Right - 2, r.Bottom - 2, Color);
    if (left && bottom)
        Dot(Canvas, r.Left + 1, r.Bottom - 2, Color);
    return {l, t, rr, b};
}

void DotHorzLine(TCanvas *Canvas, int X1, int X2, int Y) {
    for (int x = X1 + 1; x < X2; x += 2)
        Dot(Canvas, x, Y, clBlack);
}

void DotVertLine(TCanvas *Canvas, int X, int Y1, int Y2) {
    for (int y = Y1 + 1; y < Y2; y += 2)
        Dot(Canvas, X, y, clBlack);
}

TRect PaintDottedFocusFrame(TCanvas *Canvas, const TRect &Bounds) {
    const TRect &r = Bounds;
    DotVertLine(Canvas, r.Left, r.Top, r.Bottom);
    DotVertLine(Canvas, r.Right - 1, r.Top, r.Bottom);
    DotHorzLine(Canvas, r.Left, r.Right, r.Top);
    DotHorzLine(Canvas, r.Left, r.Right, r.Bottom - 1);
    return Shrink(r, AllSides, 1);
}

void PaintCutCornerFrame(TCanvas *Canvas, const TRect &Bounds, TColor UL, TColor LR) {
    const TRect &r = Bounds;
    VLine(Canvas, r.Left, r.Top + 2, r.Bottom - 2, UL);
    HLine(Canvas, r.Left + 2, r.Right - 2, r.Top, UL);
    VLine(Canvas, r.Right - 1, r.Top + 2, r.Bottom - 2, LR);
    HLine(Canvas, r.Left + 2, r.Right - 2, r.Bottom - 1, LR);
    Dot(Canvas, r.Left + 1, r.Top + 1, UL);
    Dot(Canvas, r.Right - 2, r.Top + 1, UL);
    Dot(Canvas, r.Left + 1, r.Bottom - 2, UL);
    Dot(Canvas, r.Right - 2, r.Bottom - 2, LR);
}

int FrameStyleWidth(TFrameStyleEx Style, int BevelWidth) {
    switch (Style) {
    case fsNone:
        return 0;
    case fsFlat:
        return 1;
    case fsStatus:
    case fsPopup:
        return BevelWidth;
    default:
        return 2;
    }
}

TRect AdjustRectForBorders(const TRect &Bounds, const TSxBorderLook &Look, bool IncludeBorderWidth) {
    TRect r = IncludeBorderWidth ? Shrink(Bounds, AllSides, Look.BorderWidth) : Bounds;
    r = Shrink(r, Look.Sides, FrameStyleWidth(Look.Outer, Look.BevelWidth));
    return Shrink(r, Look.Sides, FrameStyleWidth(Look.Inner, Look.BevelWidth));
}

TRect PaintInnerOuterFrames(TCanvas *Canvas, const TRect &Bounds, const TSxBorderLook &Look) {
    const TColor flat = ShiftColorLightness(Look.FlatColor, Look.FlatColorAdjustment);
    const TSides s = Look.Sides;
    TRect r = Bounds;
    const bool spaced = Look.BorderWidth > 0 || Look.Inner != fsNone;
    switch (Look.Outer) {
    case fsFlat:
        r = PaintSides(Canvas, r, flat, flat, s);
        break;
    case fsFlatBold:
        r = PaintBevel(Canvas, r, flat, flat, s, 2);
        break;
    case fsFlatRounded:
        if (!Look.Transparent) {
            const TRect in = PaintSides(Canvas, r, Look.ParentColor, Look.ParentColor, s);
            const TColor c = spaced ? Look.BorderColor : Look.Color;
            PaintSides(Canvas, in, c, c, s);
        } else if (spaced) {
            PaintSides(Canvas, Shrink(r, s, 1), Look.BorderColor, Look.BorderColor, s);
        }
        r = PaintRoundedFlatFrame(Canvas, r, flat, s);
        break;
    case fsPopup:
        r = PaintBevel(Canvas, r, Look.BorderHighlight, Look.BorderShadow, s, Look.BevelWidth);
        break;
    case fsStatus:
        r = PaintBevel(Canvas, r, Look.BorderShadow, Look.BorderHighlight, s, Look.BevelWidth);
        break;
    default:
        r = PaintFrameStyleSides(Canvas, r, Look.Outer, s);
        break;
    }
    if (Look.BorderWidth > 0)
        r = PaintBevel(Canvas, r, Look.BorderColor, Look.BorderColor, AllSides, Look.BorderWidth);
    switch (Look.Inner) {
    case fsFlat:
        r = PaintSides(Canvas, r, flat, flat, s);
        break;
    case fsFlatBold:
        r = PaintBevel(Canvas, r, flat, flat, s, 2);
        break;
    case fsFlatRounded: {
        const TRect start = r;
        const TRect in = PaintSides(Canvas, r, Look.BorderColor, Look.BorderColor, s);
        if (!Look.Transparent)
            PaintSides(Canvas, in, Look.Color, Look.Color, s);
        r = PaintRoundedFlatFrame(Canvas, start, flat, s);
        break;
    }
    case fsPopup:
        r = PaintBevel(Canvas, r, Look.BorderHighlight, Look.BorderShadow, s, Look.BevelWidth);
        break;
    case fsStatus:
        r = PaintBevel(Canvas, r, Look.BorderShadow, Look.BorderHighlight, s, Look.BevelWidth);
        break;
    default:
        r = PaintFrameStyleSides(Canvas, r, Look.Inner, s);
        break;
    }
    return r;
}

void PaintControlFrame(TCanvas *Canvas, int Width, int Height, TSides Sides, TColor FrameColor, TColor ControlColor,
                       TFrameStyle Style) {
    const TRect all{0, 0, Width, Height};
    PaintBevel(Canvas, all, ControlColor, ControlColor, AllSides, 2);
    if (Style == fsFlat)
        PaintSides(Canvas, all, FrameColor, FrameColor, Sides);
    else if (Style == fsFlatBold)
        PaintBevel(Canvas, all, FrameColor, FrameColor, Sides, 2);
    else if (ControlColor == clWindow)
        PaintFrameStyleSides(Canvas, all, Style, Sides);
    else
        PaintColorFrameStyleSides(Canvas, all, ControlColor, Style, Sides);
}

void PaintBarBackground(TCanvas *Canvas, const TRect &Rect, bool UseThemes, int Adjustment, TColor Color,
                        TSxGroupBarGradientPath Path) {
    (void)UseThemes; // visual styles are off: always the classic look
    if (!HasFullColorDisplay() || Adjustment == 0)
        return;
    const int third = (Rect.Bottom - Rect.Top) / 3;
    const TRect upper{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom - third};
    const TRect lower{Rect.Left, Rect.Top + third, Rect.Right, Rect.Bottom};
    const uint8_t amount = uint8_t(std::min(std::abs(Adjustment), 255));
    if (Path == gpTopToBottom) {
        if (Adjustment > 0)
            FillGradientArea(Canvas, upper, gdHorizontalEnd, LightenColor(Color, amount), Color, 1);
        else
            FillGradientArea(Canvas, lower, gdHorizontalEnd, Color, DarkenColor(Color, amount), 1);
    } else if (Path == gpBottomToTop) {
        if (Adjustment > 0)
            FillGradientArea(Canvas, lower, gdHorizontalEnd, Color, LightenColor(Color, amount), 1);
        else
            FillGradientArea(Canvas, upper, gdHorizontalEnd, DarkenColor(Color, amount), Color, 1);
    }
}

namespace {

// Fills a polygon with a clear pen, then puts back a solid pen and the old brush colour.
void FillArrow(TCanvas *c, std::span<const TPoint> points, TColor colour) {
    const TColor oldBrush = c->Brush()->Color();
    const TBrushStyle oldStyle = c->Brush()->Style();
    c->Pen()->SetStyle(psClear);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colour);
    if (!points.empty())
        c->Polygon(points);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetColor(oldBrush);
    c->Brush()->SetStyle(oldStyle);
}

// Without theme art the themed arrow takes the dark shadow colour (it passes the contrast check
// against clWindow).
TColor ArrowColor(bool themed, bool enabled) {
    if (!enabled)
        return clBtnShadow;
    return themed ? cl3DDkShadow : clBlack;
}

int ArrowMiddleY(const TRect &r) {
    const int h = r.Bottom - r.Top;
    return r.Top + h / 2 - (h % 2 == 0 ? 1 : 0);
}

} // namespace

void PaintDropDownArrow(TCanvas *Canvas, const TRect &Rect, bool Themed, bool Pressed, bool Enabled) {
    int cx = Rect.Left + (Rect.Right - Rect.Left) / 2;
    int cy = ArrowMiddleY(Rect) + (Themed ? 4 : 2);
    if (Pressed)
        ++cx, ++cy;
    const TColor colour = ArrowColor(Themed, Enabled);
    if (Themed) {
        const TPoint p[] = {{cx, cy},     {cx - 4, cy - 5}, {cx - 3, cy - 7},
                            {cx, cy - 3}, {cx + 3, cy - 7}, {cx + 5, cy - 5}};
        FillArrow(Canvas, p, colour);
    } else {
        const TPoint p[] = {{cx, cy}, {cx - 3, cy - 4}, {cx + 4, cy - 4}};
        FillArrow(Canvas, p, colour);
    }
}

void PaintDirectionArrow(TCanvas *Canvas, const TRect &Rect, bool Themed, int Direction, bool Pressed, bool Enabled) {
    int cx = Rect.Left + (Rect.Right - Rect.Left) / 2;
    const int cy = ArrowMiddleY(Rect);
    int f = cy;
    if (Themed) {
        if (Direction == 0)
            f = cy + 4;
        else if (Direction == 1)
            f = cy + 2;
        else
            cx -= Direction == 2 ? 1 : 3;
    } else if (Direction <= 1) {
        f = cy + 2;
    } else {
        cx -= 2;
    }
    if (Enabled && Pressed)
        ++cx, ++f;
    const TColor colour = ArrowColor(Themed, Enabled);
    std::vector<TPoint> p;
    switch (Direction) {
    case 0:
        p = Themed ? std::vector<TPoint>{{cx, f - 5}, {cx + 4, f}, {cx + 1, f}, {cx, f - 2}, {cx - 1, f}, {cx - 4, f}}
                   : std::vector<TPoint>{{cx, f - 5}, {cx + 4, f}, {cx - 4, f}};
        break;
    case 1:
        p = Themed ? std::vector<TPoint>{{cx, f},     {cx - 3, f - 4}, {cx, f - 4},
                                         {cx, f - 3}, {cx + 1, f - 4}, {cx + 4, f - 4}}
                   : std::vector<TPoint>{{cx, f + 1}, {cx - 3, f - 3}, {cx + 4, f - 3}};
        break;
    case 2:
        p = Themed ? std::vector<TPoint>{{cx, f},     {cx + 4, f - 4}, {cx + 4, f - 1},
                                         {cx + 3, f}, {cx + 4, f + 1}, {cx + 4, f + 4}}
                   : std::vector<TPoint>{{cx, f}, {cx + 4, f - 4}, {cx + 4, f + 4}};
        break;
    case 3:
        p = Themed ? std::vector<TPoint>{{cx + 4, f}, {cx, f + 4}, {cx, f + 1}, {cx + 1, f}, {cx, f - 1}, {cx, f - 4}}
                   : std::vector<TPoint>{{cx + 4, f}, {cx, f + 4}, {cx, f - 4}};
        break;
    default:
        break;
    }
    FillArrow(Canvas, p, colour);
}

TRect CenteredRect(const TRect &Bounds, int Width, int Height) {
    const int l = (Bounds.Left + Bounds.Right - Width) / 2, t = (Bounds.Top + Bounds.Bottom - Height) / 2;
    return {l, t, l + Width, t + Height};
}

void sxcontrols::NotifyGroup(TControl *Sender, unsigned Message, int GroupIndex) {
    TWinControl *parent = Sender->Parent();
    if (GroupIndex == 0 || !parent)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i)
        parent->Controls(i)->Perform(Message, WPARAM(GroupIndex), reinterpret_cast<LPARAM>(Sender));
}

// --- blinking ----------------------------------------------------------------------------------------

namespace {
std::unique_ptr<TSxBlinkingControlsList> SharedBlinkingList;
}

TSxBlinkingControlsList::TSxBlinkingControlsList() : FTimer(std::make_unique<TTimer>(nullptr)) {
    FTimer->SetInterval(FIntervalOff);
    FTimer->SetOnTimer([this](TObject *) { TimerExpired(); });
}

TSxBlinkingControlsList::~TSxBlinkingControlsList() = default;

void TSxBlinkingControlsList::AddControl(TControl *Control) {
    if (std::find(FControls.begin(), FControls.end(), Control) == FControls.end())
        FControls.push_back(Control);
}

void TSxBlinkingControlsList::RemoveControl(TControl *Control) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
}

void TSxBlinkingControlsList::SetIntervalOff(uint16_t Value) { FIntervalOff = Value; }

void TSxBlinkingControlsList::TimerExpired() {
    FBlinkPhase = !FBlinkPhase;
    FTimer->SetInterval(FBlinkPhase ? FIntervalOn : FIntervalOff);
    // A control may leave the list while it repaints; walk a copy.
    const std::vector<TControl *> controls = FControls;
    for (TControl *c : controls) {
        if (std::find(FControls.begin(), FControls.end(), c) == FControls.end())
            continue;
        if (c->Perform(CM_BLINKQUERY) == 1)
            c->Perform(CM_BLINKPHASE, FBlinkPhase ? 1 : 0);
    }
}

TSxBlinkingControlsList *BlinkingControls() {
    if (!SharedBlinkingList)
        SharedBlinkingList = std::make_unique<TSxBlinkingControlsList>();
    return SharedBlinkingList.get();
}

void ReleaseBlinkingListWhenEmpty() {
    if (SharedBlinkingList && SharedBlinkingList->Count() == 0)
        SharedBlinkingList.reset();
}

bool BlinkingListExists() { return SharedBlinkingList != nullptr; }

void PaintFlatDropButton(TCanvas *Canvas, const TRect &Rect, TColor Ground, TColor ButtonColor, bool Hot,
                         bool Pressed, bool Enabled) {
    TRect r = Rect;
    if (!Hot) {
        Canvas->Brush()->SetColor(Ground);
        Canvas->FillRect(r);
        PaintDropDownArrow(Canvas, r, false, false, Enabled);
        return;
    }
    if (ButtonColor == clBtnFace)
        r = Pressed ? PaintBevel(Canvas, r, clBtnShadow, clBtnHighlight, AllSides, 1)
                    : PaintBevel(Canvas, r, clBtnHighlight, clBtnShadow, AllSides, 1);
    else
        r = PaintColorFrameStyle(Canvas, r, ButtonColor, Pressed ? fsStatus : fsPopup);
    Canvas->Brush()->SetColor(ButtonColor);
    Canvas->FillRect(r);
    PaintDropDownArrow(Canvas, r, false, Pressed, Enabled);
}

TRect ActiveWorkAreaRect(HWND Window) { return MonitorWorkAreaRect(Screen->MonitorFromWindow(Window, mdNearest)); }

int ActiveWorkAreaWidth(HWND Window) { return ActiveWorkAreaRect(Window).Width(); }

TRect MonitorWorkAreaRect(const TMonitor *Monitor) { return Monitor ? Monitor->WorkareaRect() : TRect{}; }

TRect MonitorFullRect(const TMonitor *Monitor) { return Monitor ? Monitor->BoundsRect() : TRect{}; }
