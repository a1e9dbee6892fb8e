// Classic 3-D edges and the standard frame-control glyphs (check boxes, radio buttons, push buttons,
// scroll arrows, caption buttons, menu marks), drawn from the system colours.
#include "platform/graphics/canvas.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas_internal.h"

#include <algorithm>

using namespace graphics;

namespace {

void Fill(HDC dc, const TRect &r, TColor c) {
    if (!r.IsEmpty())
        FillRect(dc, r, c);
}

// One ring of an edge: left and top in Light, then right and bottom in Dark (covering the corners).
void Ring(HDC dc, TRect &r, unsigned sides, TColor light, TColor dark) {
    if (sides & BF_LEFT)
        Fill(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, light);
    if (sides & BF_TOP)
        Fill(dc, {r.Left, r.Top, r.Right, r.Top + 1}, light);
    if (sides & BF_RIGHT)
        Fill(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, dark);
    if (sides & BF_BOTTOM)
        Fill(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, dark);
    if (sides & BF_LEFT)
        ++r.Left;
    if (sides & BF_TOP)
        ++r.Top;
    if (sides & BF_RIGHT)
        --r.Right;
    if (sides & BF_BOTTOM)
        --r.Bottom;
}

// Draws Rows (strings of '#' and '.') centred in R in colour C.
void Glyph(HDC dc, const TRect &r, std::initializer_list<const char *> rows, TColor c) {
    const int h = int(rows.size());
    const int w = int(std::char_traits<char>::length(*rows.begin()));
    const int x0 = r.Left + (r.Width() - w) / 2, y0 = r.Top + (r.Height() - h) / 2;
    int y = y0;
    for (const char *row : rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#')
                Fill(dc, {x0 + x, y, x0 + x + 1, y + 1}, c);
        ++y;
    }
}

enum class TArrow { Up, Down, Left, Right };

void Arrow(HDC dc, const TRect &r, TArrow dir, TColor c) {
    const int n = std::max(2, std::min(r.Width(), r.Height()) / 4); // rows of the triangle
    const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    for (int i = 0; i < n; ++i) {
        // Down and Right start with their widest row; Up and Left end with it.
        const int half = (dir == TArrow::Down || dir == TArrow::Right) ? n - 1 - i : i;
        if (dir == TArrow::Up || dir == TArrow::Down) {
            const int y = cy - n / 2 + i;
            Fill(dc, {cx - half, y, cx + half + 1, y + 1}, c);
        } else {
            const int x = cx - n / 2 + i;
            Fill(dc, {x, cy - half, x + 1, cy + half + 1}, c);
        }
    }
}

void CheckMark(HDC dc, const TRect &r, TColor c) {
    Glyph(dc, r, {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."}, c);
}

} // namespace

bool DrawEdge(HDC Dest, TRect &R, unsigned Edge, unsigned Flags) {
    if (!Dest)
        return false;
    TRect r = R;
    const unsigned sides = Flags & BF_RECT;
    const bool flat = Flags & BF_FLAT, mono = Flags & BF_MONO;
    if (Edge & BDR_OUTER) {
        TColor light, dark;
        if (mono)
            light = dark = clWindowFrame;
        else if (flat)
            light = dark = clBtnShadow;
        else if (Edge & BDR_RAISEDOUTER)
            light = cl3DLight, dark = cl3DDkShadow;
        else
            light = clBtnShadow, dark = clBtnHighlight;
        Ring(Dest, r, sides, light, dark);
    }
    if (Edge & BDR_INNER) {
        TColor light, dark;
        if (mono)
            light = dark = clWindow;
        else if (flat)
            light = dark = clBtnFace;
        else if (Edge & BDR_RAISEDINNER)
            light = clBtnHighlight, dark = clBtnShadow;
        else
            light = cl3DDkShadow, dark = cl3DLight;
        Ring(Dest, r, sides, light, dark);
    }
    if (Flags & BF_MIDDLE)
        Fill(Dest, r, mono ? clWindow : clBtnFace);
    if (Flags & BF_ADJUST)
        R = r;
    return true;
}

bool DrawFrameControl(HDC Dest, TRect &R, unsigned Type, unsigned State) {
    if (!Dest)
        return false;
    const bool inactive = State & DFCS_INACTIVE, pushed = State & DFCS_PUSHED, checked = State & DFCS_CHECKED;
    const bool flat = State & (DFCS_FLAT | DFCS_MONO);
    const TColor ink = inactive ? clGrayText : clBtnText;
    const unsigned kind = State & 0xFF;
    auto face = [&](bool down) {
        TRect r = R;
        unsigned flags = BF_RECT | BF_MIDDLE | BF_ADJUST | (flat ? BF_FLAT : 0u);
        DrawEdge(Dest, r, down ? EDGE_SUNKEN : EDGE_RAISED, flags);
        return r;
    };
    switch (Type) {
    case DFC_BUTTON: {
        if (kind & DFCS_BUTTONPUSH) {
            TRect r = face(pushed || checked);
            if (State & DFCS_ADJUSTRECT)
                R = r;
            return true;
        }
        // Check boxes and radio buttons: a square of the smaller side, centred.
        const int s = std::min(R.Width(), R.Height());
        TRect box = Bounds(R.Left + (R.Width() - s) / 2, R.Top + (R.Height() - s) / 2, s, s);
        const TColor back = (pushed || inactive) ? clBtnFace : clWindow;
        if (kind & DFCS_BUTTONRADIO) {
            TCanvas &c = *Dest;
            c.SaveState();
            c.Pen()->SetStyle(psClear);
            c.Brush()->SetStyle(bsSolid);
            auto disc = [&](const TRect &b, TColor col) {
                c.Brush()->SetColor(col);
                c.Ellipse(b.Left, b.Top, b.Right + 1, b.Bottom + 1);
            };
            TRect b = box;
            if (flat) {
                disc(b, clBtnShadow);
            } else {
                // Shadow on the upper-left half and highlight on the lower-right, two rings deep.
                disc(b, clBtnHighlight);
                c.SelectClipRgn(nullptr);
                TPoint tri[3] = {{b.Left, b.Top}, {b.Right, b.Top}, {b.Left, b.Bottom}};
                TRegion upper = TRegion::FromPolygon(tri);
                c.SelectClipRgn(&upper);
                disc(b, clBtnShadow);
                c.SelectClipRgn(nullptr);
                InflateRect(b, -1, -1);
                disc(b, cl3DLight);
                c.SelectClipRgn(&upper);
                disc(b, cl3DDkShadow);
                c.SelectClipRgn(nullptr);
            }
            InflateRect(b, -1, -1);
            disc(b, back);
            if (checked) {
                TRect dot = box;
                InflateRect(dot, -(s / 3), -(s / 3));
                disc(dot, ink);
            }
            c.RestoreState(-1);
            return true;
        }
        TRect inner = box;
        if (flat) {
            Fill(Dest, inner, clBtnShadow);
            InflateRect(inner, -1, -1);
        } else {
            DrawEdge(Dest, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        }
        Fill(Dest, inner, back);
        if (checked)
            CheckMark(Dest, inner, ink);
        return true;
    }
    case DFC_SCROLL: {
        if (kind == DFCS_SCROLLSIZEGRIP) {
            // Three diagonal grooves in the lower-right corner: shadow, shadow, highlight.
            for (int y = R.Top; y < R.Bottom; ++y)
                for (int x = R.Left; x < R.Right; ++x) {
                    const int d = (R.Right - 1 - x) + (R.Bottom - 1 - y);
                    if (d >= 12)
                        continue;
                    const int m = d % 4;
                    if (m == 1 || m == 2)
                        Fill(Dest, {x, y, x + 1, y + 1}, clBtnShadow);
                    else if (m == 3)
                        Fill(Dest, {x, y, x + 1, y + 1}, clBtnHighlight);
                }
            return true;
        }
        TRect r = face(pushed && !flat);
        if (pushed)
            OffsetRect(r, 1, 1);
        TArrow dir = kind == DFCS_SCROLLUP      ? TArrow::Up
                     : kind == DFCS_SCROLLLEFT  ? TArrow::Left
                     : kind == DFCS_SCROLLRIGHT ? TArrow::Right
                                                : TArrow::Down;
        if (inactive) {
            TRect e = r;
            OffsetRect(e, 1, 1);
            Arrow(Dest, e, dir, clBtnHighlight);
            Arrow(Dest, r, dir, clBtnShadow);
        } else {
            Arrow(Dest, r, dir, clBtnText);
        }
        return true;
    }
    case DFC_CAPTION: {
        TRect r = face(pushed);
        if (pushed)
            OffsetRect(r, 1, 1);
        switch (kind) {
        case DFCS_CAPTIONCLOSE:
            Glyph(Dest, r, {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"}, ink);
            break;
        case DFCS_CAPTIONMIN:
            Glyph(Dest, r, {"........", "........", "........", "........", "........", "######..", "######.."}, ink);
            break;
        case DFCS_CAPTIONMAX:
            Glyph(Dest, r, {"#########", "#########", "#.......#", "#.......#", "#.......#", "#.......#", "#########"},
                  ink);
            break;
        case DFCS_CAPTIONRESTORE:
            Glyph(Dest, r,
                  {"..######", "..######", "..#....#", "######.#", "######.#", "#....###", "#....#..", "######.."},
                  ink);
            break;
        default:
            Glyph(Dest, r, {".####.", "##..##", "....##", "...##.", "..##..", "......", "..##..", "..##.."}, ink);
            break;
        }
        return true;
    }
    case DFC_MENU: {
        const TColor c = inactive ? clGrayText : clMenuText;
        if (kind == DFCS_MENUCHECK)
            CheckMark(Dest, R, c);
        else if (kind == DFCS_MENUBULLET)
            Glyph(Dest, R, {".##.", "####", "####", ".##."}, c);
        else
            Glyph(Dest, R, {"#...", "##..", "###.", "####", "###.", "##..", "#..."}, c);
        return true;
    }
    default:
        return false;
    }
}

void FillChecked(HDC Dest, const TRect &R, TColor First, TColor Second) {
    if (R.IsEmpty())
        return;
    // One fill with a 2x2 brush whose origin is R's corner (a fill per pixel costs a millisecond for
    // a long scroll bar track).
    TBitmap check;
    check.SetSize(2, 2);
    for (int i = 0; i < 4; ++i)
        check.Canvas()->SetPixels(i & 1, i >> 1, (i == 0 || i == 3) ? First : Second);
    TBrush saved;
    saved.Assign(Dest->Brush());
    const TPoint origin = Dest->BrushOrigin();
    Dest->Brush()->SetBitmap(&check);
    Dest->SetBrushOrigin({R.Left + Dest->Origin().x, R.Top + Dest->Origin().y});
    Dest->FillRect(R);
    Dest->SetBrushOrigin(origin);
    Dest->Brush()->Assign(&saved);
}
