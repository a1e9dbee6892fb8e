// Block transfers between canvases. One stretch loop serves every variant: it maps each visible
// destination pixel to its source pixel (nearest, sampled at pixel centres; negative extents
// mirror) and lets the variant combine the two. Source and destination may be the same surface, so
// the source area is read into a buffer first when they are.
#include "platform/graphics/canvas.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace graphics;

namespace {

// A destination-extent rule shared with the system: a negative width at X covers X+W+1 .. X, mirrored.
struct TAxis {
    int Start = 0;  // first pixel covered
    int Length = 0; // pixels covered
    bool Mirror = false;
};

TAxis Axis(int pos, int extent) {
    if (extent >= 0)
        return {pos, extent, false};
    return {pos + extent + 1, -extent, true};
}

template <class Combine>
bool Transfer(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, int SW, int SH, Combine &&combine) {
    if (!Dest || !Src || W == 0 || H == 0 || SW == 0 || SH == 0)
        return false;
    const TAxis sx = Axis(SX + Src->Origin().x, SW), sy = Axis(SY + Src->Origin().y, SH);
    const TRect read{sx.Start, sy.Start, sx.Start + sx.Length, sy.Start + sy.Length};
    TCanvasInternals::BeforeRead(*Src, &read);
    TDrawing d(*Dest);
    const TAxis dx = Axis(d.X(X), W), dy = Axis(d.Y(Y), H);
    const bool flipX = dx.Mirror != sx.Mirror, flipY = dy.Mirror != sy.Mirror;
    const TSurfaceView &ss = Src->Surface();
    const TSurfaceView &ds = Dest->Surface();
    // Source column for each destination index; an unstretched, unmirrored row needs no table.
    const bool sameColumns = dx.Length == sx.Length && !flipX;
    std::vector<int> colMap;
    if (!sameColumns) {
        colMap.resize(size_t(dx.Length));
        for (int i = 0; i < dx.Length; ++i) {
            int k = int((int64_t(i) * 2 + 1) * sx.Length / (int64_t(dx.Length) * 2));
            colMap[size_t(i)] = sx.Start + (flipX ? sx.Length - 1 - k : k);
        }
    }
    auto sourceRow = [&](int i) {
        int k = int((int64_t(i) * 2 + 1) * sy.Length / (int64_t(dy.Length) * 2));
        return sy.Start + (flipY ? sy.Length - 1 - k : k);
    };
    // Copy of the source area when it shares memory with the destination.
    const bool shared = ss.Pixels && ss.Pixels == ds.Pixels;
    std::vector<uint32_t> copy;
    TRect srcBox{sx.Start, sy.Start, sx.Start + sx.Length, sy.Start + sy.Length};
    TRect clipped;
    IntersectRect(clipped, srcBox, ss.Bounds());
    if (shared && !clipped.IsEmpty()) {
        copy.resize(size_t(clipped.Width()) * size_t(clipped.Height()));
        for (int y = clipped.Top; y < clipped.Bottom; ++y)
            std::copy(ss.Row(y) + clipped.Left, ss.Row(y) + clipped.Right,
                      copy.begin() + ptrdiff_t(y - clipped.Top) * clipped.Width());
    }
    auto source = [&](int x, int y) -> const uint32_t * {
        if (!clipped.Contains({x, y}))
            return nullptr;
        if (shared)
            return copy.data() + size_t(y - clipped.Top) * size_t(clipped.Width()) + size_t(x - clipped.Left);
        return ss.Row(y) + x;
    };
    const int shift = sx.Start - dx.Start; // source column minus destination column, same columns
    for (int i = 0; i < dy.Length; ++i) {
        const int y = dy.Start + i, srcY = sourceRow(i);
        if (srcY < clipped.Top || srcY >= clipped.Bottom)
            continue;
        d.Raster().ForEachVisible(y, dx.Start, dx.Start + dx.Length, [&](int yy, int a, int b) {
            uint32_t *row = ds.Row(yy);
            if (sameColumns) {
                const int from = std::max(a, clipped.Left - shift), to = std::min(b, clipped.Right - shift);
                if (from >= to)
                    return;
                const uint32_t *s = source(from + shift, srcY);
                const int sox = Src->Origin().x, soy = srcY - Src->Origin().y;
                for (int x = from; x < to; ++x, ++s)
                    combine(row[x], *s, x, yy, x + shift - sox, soy);
                return;
            }
            for (int x = a; x < b; ++x) {
                const int srcX = colMap[size_t(x - dx.Start)];
                if (const uint32_t *s = source(srcX, srcY))
                    combine(row[x], *s, x, yy, srcX - Src->Origin().x, srcY - Src->Origin().y);
            }
        });
    }
    return true;
}

template <class Combine>
bool TransferOneSize(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, Combine &&c) {
    return Transfer(Dest, X, Y, W, H, Src, SX, SY, W, H, std::forward<Combine>(c));
}

// The plain copy of an unstretched, unmirrored area: whole spans moved with memmove, rows taken in
// the order that keeps an overlapping source intact.
bool CopyBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY) {
    const int sx = SX + Src->Origin().x, sy = SY + Src->Origin().y;
    const TRect read{sx, sy, sx + W, sy + H};
    TCanvasInternals::BeforeRead(*Src, &read);
    TDrawing d(*Dest);
    const TSurfaceView &ss = Src->Surface(), &ds = Dest->Surface();
    const int dx = d.X(X), dy = d.Y(Y);
    // Only where the source exists: the destination area shrinks to the source surface.
    TRect src{sx, sy, sx + W, sy + H}, visible;
    if (!IntersectRect(visible, src, ss.Bounds()))
        return true;
    const int offX = dx - sx, offY = dy - sy;
    const bool upwards = ss.Pixels == ds.Pixels && offY > 0;
    for (int i = 0; i < visible.Height(); ++i) {
        const int y = upwards ? visible.Bottom - 1 - i : visible.Top + i;
        d.Raster().ForEachVisible(y + offY, visible.Left + offX, visible.Right + offX, [&](int yy, int a, int b) {
            std::memmove(ds.Row(yy) + a, ss.Row(y) + (a - offX), size_t(b - a) * sizeof(uint32_t));
        });
    }
    return true;
}

bool RopBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, int SW, int SH, TCopyMode Rop) {
    const uint8_t code = uint8_t(Rop >> 16);
    if (code == 0xCC && Dest && Src && W == SW && H == SH && W > 0 && H > 0)
        return CopyBlt(Dest, X, Y, W, H, Src, SX, SY);
    const bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
    if (!usesSource || !Src) {
        if (!Dest)
            return false;
        Dest->PatBlt(X, Y, W, H, Rop);
        return true;
    }
    const bool usesPattern = ((code >> 4) & 0x0F) != (code & 0x0F);
    TBrushPaint brush;
    if (usesPattern && Dest)
        brush = MakeBrushPaint(*Dest->Brush(), Dest->BrushOrigin());
    return Transfer(Dest, X, Y, W, H, Src, SX, SY, SW, SH, [&](uint32_t &d, uint32_t s, int x, int y, int, int) {
        if (code == 0xCC) {
            d = s | 0xFF000000u;
            return;
        }
        uint32_t p = usesPattern && !brush.Empty ? brush.Paint.At(x, y) : 0xFF000000u;
        d = Rop3(code, p, s, d);
    });
}

} // namespace

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, TCopyMode Rop) {
    return RopBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, Width, Height, Rop);
}

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                int HeightSrc, TCopyMode Rop) {
    return RopBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, WidthSrc, HeightSrc, Rop);
}

bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, TBitmap *Mask, int XMask,
             int YMask, uint32_t Rop4) {
    if (!Mask)
        return BitBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, Rop4 & 0x00FFFFFFu);
    const uint8_t fore = uint8_t(Rop4 >> 16), back = uint8_t(Rop4 >> 24);
    TSurfaceView mask = Mask->SurfaceView();
    TBrushPaint brush = MakeBrushPaint(*Dest->Brush(), Dest->BrushOrigin());
    return TransferOneSize(
        Dest, X, Y, Width, Height, Source, XSrc, YSrc, [&](uint32_t &d, uint32_t s, int x, int y, int srcX, int srcY) {
            int mx = XMask + (srcX - XSrc), my = YMask + (srcY - YSrc);
            bool on = mx >= 0 && my >= 0 && mx < mask.Width && my < mask.Height && (mask.Row(my)[mx] & 0xFFFFFFu) != 0;
            uint32_t p = brush.Empty ? 0xFF000000u : brush.Paint.At(x, y);
            d = Rop3(on ? fore : back, p, s, d);
        });
}

bool TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                    int HeightSrc, TColor Transparent) {
    const uint32_t key = RGBToPixel(ColorToRGB(Transparent)) & 0xFFFFFFu;
    return Transfer(Dest, X, Y, Width, Height, Source, XSrc, YSrc, WidthSrc, HeightSrc,
                    [&](uint32_t &d, uint32_t s, int, int, int, int) {
                        if ((s & 0xFFFFFFu) != key)
                            d = s | 0xFF000000u;
                    });
}

bool AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int XSrc, int YSrc, int WidthSrc,
                int HeightSrc, TBlendFunction Blend) {
    const unsigned ca = Blend.SourceConstantAlpha;
    const bool perPixel = Blend.AlphaFormat & AC_SRC_ALPHA;
    return Transfer(Dest, X, Y, Width, Height, Source, XSrc, YSrc, WidthSrc, HeightSrc,
                    [&](uint32_t &d, uint32_t s, int, int, int, int) {
                        // Per-pixel alpha means premultiplied source colours.
                        unsigned sa = perPixel ? (s >> 24) : 255;
                        unsigned keep = 255 * 255 - sa * ca;
                        uint32_t out = 0xFF000000u;
                        for (int shift = 0; shift <= 16; shift += 8) {
                            unsigned sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                            unsigned src = sc * ca * 255;
                            unsigned v = (src + dc * keep + 255 * 255 / 2) / (255 * 255);
                            out |= std::min(v, 255u) << shift;
                        }
                        d = out;
                    });
}

void TCanvas::CopyRect(const TRect &Dest, TCanvas *Source, const TRect &SourceRect) {
    StretchBlt(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source, SourceRect.Left, SourceRect.Top,
               SourceRect.Width(), SourceRect.Height(), FCopyMode);
}

void TCanvas::Draw(int X, int Y, TGraphic *Graphic) {
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::Draw(int X, int Y, TGraphic *Graphic, uint8_t Opacity) {
    if (!Graphic || Graphic->Empty())
        return;
    if (Opacity == 255) {
        Draw(X, Y, Graphic);
        return;
    }
    // Draw onto a copy of what lies beneath, then blend that copy in.
    TBitmap layer(Graphic->Width(), Graphic->Height(), pf32bit);
    BitBlt(layer.Canvas(), 0, 0, layer.Width(), layer.Height(), this, X, Y, SRCCOPY);
    Graphic->Draw(layer.Canvas(), Bounds(0, 0, layer.Width(), layer.Height()));
    AlphaBlend(this, X, Y, layer.Width(), layer.Height(), layer.Canvas(), 0, 0, layer.Width(), layer.Height(),
               {Opacity, 0});
}

void TCanvas::StretchDraw(const TRect &R, TGraphic *Graphic) {
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(this, R);
}

void TCanvas::BrushCopy(const TRect &Dest, TBitmap *Bitmap, const TRect &Source, TColor Color) {
    if (!Bitmap)
        return;
    const uint32_t key = ColorToPixel(Color) & 0xFFFFFFu;
    TBrushPaint brush = MakeBrushPaint(*FBrush, FBrushOrigin);
    Transfer(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Bitmap->Canvas(), Source.Left, Source.Top,
             Source.Width(), Source.Height(), [&](uint32_t &d, uint32_t s, int x, int y, int, int) {
                 if ((s & 0xFFFFFFu) != key)
                     d = s | 0xFF000000u;
                 else if (!brush.Empty)
                     d = brush.Paint.At(x, y);
             });
}
