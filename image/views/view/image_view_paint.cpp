// Painting of the image view: a back buffer of the client size, rendered only when something changed,
// then copied to the window. Rendering walks the zoom tables: every client pixel of the visible part
// looks up its bitmap column and row, so a frame costs one read per shown pixel whatever the zoom.
//
// The back buffer holds 32 bits per pixel, the surface format our canvas draws on in place, so that
// the background styles and the picture share one buffer without conversions.
#include "image/views/view/image_view.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/view_drawing.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- backgrounds -------------------------------------------------------------------------------------

bool DrawGradientRect(const TRect &R, TCanvas *Canvas, TColor Colour1, bool Vertical, TColor Colour2) {
    TColorRef a = ColorToRGB(Colour1), b = ColorToRGB(Colour2);
    int steps = Vertical ? R.Height() : R.Width();
    if (steps <= 0)
        return true;
    auto mix = [](int A, int B, int I, int N) { return N <= 1 ? A : A + (B - A) * I / (N - 1); };
    for (int i = 0; i < steps; ++i) {
        TColor c = TColor(RGB(uint8_t(mix(GetRValue(a), GetRValue(b), i, steps)),
                              uint8_t(mix(GetGValue(a), GetGValue(b), i, steps)),
                              uint8_t(mix(GetBValue(a), GetBValue(b), i, steps))));
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(c);
        if (Vertical)
            Canvas->FillRect(TRect(R.Left, R.Top + i, R.Right, R.Top + i + 1));
        else
            Canvas->FillRect(TRect(R.Left + i, R.Top, R.Left + i + 1, R.Bottom));
    }
    return true;
}

void PxDrawBackground(TCanvas *Canvas, TPxBackgroundStyle Style, TColor Colour, int Left, int Top, int Width,
                      int Height, int ImageLeft, int ImageTop, int ImageRight, int ImageBottom, int SquareSize,
                      TBrushStyle SquareStyle, TColor GradientEnd) {
    TRect all(Left, Top, Left + Width, Top + Height);
    TBrush *brush = Canvas->Brush();
    auto solid = [&](TColor C, const TRect &R) {
        brush->SetStyle(bsSolid);
        brush->SetColor(C);
        Canvas->FillRect(R);
    };
    switch (Style) {
    case pxbsSolid:
        solid(Colour, all);
        break;
    case pxbsHorizontal:
    case pxbsVertical:
    case pxbsFDiagonal:
    case pxbsBDiagonal:
    case pxbsCross:
    case pxbsDiagCross: {
        // The gaps between the hatch lines are white, whatever the buffer held before.
        solid(clWhite, all);
        static constexpr TBrushStyle hatch[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                                bsBDiagonal,  bsCross,    bsDiagCross};
        brush->SetColor(Colour);
        brush->SetStyle(hatch[Style - pxbsHorizontal]);
        Canvas->FillRect(all);
        brush->SetStyle(bsSolid);
        break;
    }
    case pxbsChessboard: {
        int size = std::max(SquareSize, 1);
        // The first square takes the complement of all 32 bits of the colour value, passed on as it
        // is: for white that is the system colour 0.
        TColor first = TColor(~uint32_t(Colour));
        for (int y = Top, row = 0; y < all.Bottom; y += size, ++row)
            for (int x = Left, col = 0; x < all.Right; x += size, ++col) {
                brush->SetStyle(SquareStyle);
                brush->SetColor(((row + col) & 1) == 0 ? first : Colour);
                Canvas->FillRect(TRect(x, y, std::min(x + size, all.Right), std::min(y + size, all.Bottom)));
            }
        brush->SetStyle(bsSolid);
        break;
    }
    case pxbsDiagonals:
        solid(Colour, all);
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetMode(pmCopy);
        Canvas->Pen()->SetColor(TColor(~uint32_t(Colour)));
        Canvas->MoveTo(all.Left, all.Top);
        Canvas->LineTo(all.Right, all.Bottom);
        Canvas->MoveTo(all.Right, all.Top);
        Canvas->LineTo(all.Left, all.Bottom);
        break;
    case pxbsCropped:
        solid(clBtnFace, all);
        if (ImageRight - ImageLeft >= 2 && ImageBottom - ImageTop >= 2) {
            int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
            TRect r(ImageLeft - ex, ImageTop - ey, ImageRight + ex, ImageBottom + ey);
            DrawEdge(Canvas, r, EDGE_SUNKEN, BF_RECT);
        }
        break;
    case pxbsCropShadow:
        solid(clBtnFace, all);
        if (ImageRight - ImageLeft >= 2 && ImageBottom - ImageTop >= 2) {
            DrawShadowRightEdge(Canvas, ImageRight, ImageTop, ImageRight + 5, ImageBottom + 3, 2);
            DrawShadowBottomEdge(Canvas, ImageLeft, ImageBottom, ImageRight + 4, ImageBottom + 5, 2);
        }
        break;
    case pxbsGradient:
        DrawGradientRect(all, Canvas, Colour, true, GradientEnd);
        break;
    }
}

// --- rendering ---------------------------------------------------------------------------------------

namespace {

inline uint32_t Pixel(TRGB c) { return 0xFF000000u | PackRGB(c); }

inline uint32_t Blend(uint32_t Dest, TRGB Src, unsigned A) {
    unsigned ia = 255 - A;
    unsigned r = (Src.r * A + ((Dest >> 16) & 0xFF) * ia + 127) / 255;
    unsigned g = (Src.g * A + ((Dest >> 8) & 0xFF) * ia + 127) / 255;
    unsigned b = (Src.b * A + (Dest & 0xFF) * ia + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// One source pixel of any format as an RGB triple.
struct TRowReader {
    TPxBitmap &Bitmap;
    TPxPixelFormat Format;
    const TRGB *Palette;
    TRGB Get(const uint8_t *Row, int X, int Y) const {
        switch (Format) {
        case px24RGB:
            return reinterpret_cast<const TRGB *>(Row)[X];
        case px8g:
            return {Row[X], Row[X], Row[X]};
        case px8p:
            return Palette ? Palette[Row[X]] : TRGB{Row[X], Row[X], Row[X]};
        case px1g:
            return GetBit(Row, X) ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
        default:
            return Bitmap.GetPixelRGB(X, Y);
        }
    }
};

} // namespace

void TPxImageView::DrawBackgroundArea(TBitmap &Target, bool Forced) {
    if (!Forced && FOffsetX < 1 && FOffsetY < 1 && FVisibleWidth >= Target.Width() &&
        FVisibleHeight >= Target.Height()) {
        TPxLayer &layer = *FLayers[0];
        bool opaque = !FEnableAlpha || !layer.Bitmap->HasAlphaChannel() || layer.Bitmap->AlphaChannel()->Opaque();
        if (opaque && layer.Transparency == 255)
            return;
    }
    PxDrawBackground(Target.Canvas(), FBackgroundStyle, FBackground, 0, 0, Target.Width(), Target.Height(), FOffsetX,
                     FOffsetY, FOffsetX + FVisibleWidth, FOffsetY + FVisibleHeight, FChessSize, FChessStyle,
                     GradientEndColor);
}

void TPxImageView::DrawLayerMapped(TPxLayer &Layer, TBitmap &Target, bool FirstLayer) {
    (void)FirstLayer;
    TPxBitmap &src = *Layer.Bitmap;
    TSurfaceView dst = Target.SurfaceView();
    const int w = std::min(FVisibleWidth, dst.Width - FOffsetX);
    const int h = std::min(FVisibleHeight, dst.Height - FOffsetY);
    if (w <= 0 || h <= 0)
        return;
    const int sw = src.Width(), sh = src.Height();
    // Column map of the visible part, from the table window (arithmetic past its end).
    std::vector<int> cols(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        cols[size_t(x)] = std::clamp(ScreenToBitmapX(FOffsetX + x), 0, sw - 1);
    TPxBitmap *alpha =
        FEnableAlpha && src.HasAlphaChannel() && !src.AlphaChannel()->Opaque() ? src.AlphaChannel() : nullptr;
    const unsigned transparency = unsigned(std::clamp(Layer.Transparency, 0, 255));
    const bool blend = alpha || transparency < 255;
    TRowReader reader{src, src.PixelFormat(), src.Palette()};
    TResampleFilter filter = FFilterDelay < 1 && FZoom != 100 ? FZoomFilter : rfNone;
    const bool smooth = filter != rfNone && src.PixelFormat() == px24RGB && !blend;

    // Bilinear sampling at the centre of each client pixel: the column pairs and weights are the
    // same for every row, so they are worked out once.
    std::vector<int> sx0, sx1;
    std::vector<unsigned> swx;
    std::vector<TRGB> upper;
    if (smooth) {
        sx0.resize(size_t(w));
        sx1.resize(size_t(w));
        swx.resize(size_t(w));
        const int originX = SnapX(FViewX);
        for (int x = 0; x < w; ++x) {
            double fx = std::clamp((x + originX + 0.5) * FInverseZoom - 0.5, 0.0, double(sw - 1));
            sx0[size_t(x)] = int(fx);
            sx1[size_t(x)] = std::min(sx0[size_t(x)] + 1, sw - 1);
            swx[size_t(x)] = unsigned((fx - sx0[size_t(x)]) * 256);
        }
    }
    const int originY = SnapY(FViewY);
    int lastRow = -1;
    uint32_t *lastOut = nullptr;
    std::vector<uint8_t> alphaRow;
    for (int y = 0; y < h; ++y) {
        int row = std::clamp(ScreenToBitmapY(FOffsetY + y), 0, sh - 1);
        uint32_t *out = dst.Row(FOffsetY + y) + FOffsetX;
        if (!smooth && !blend && row == lastRow && lastOut) {
            // Zoomed in: the next client row shows the same picture row.
            std::memcpy(out, lastOut, size_t(w) * sizeof(uint32_t));
            continue;
        }
        if (smooth) {
            double fy = std::clamp((y + originY + 0.5) * FInverseZoom - 0.5, 0.0, double(sh - 1));
            int y0 = int(fy), y1 = std::min(y0 + 1, sh - 1);
            unsigned wy = unsigned((fy - y0) * 256);
            const TRGB *r0, *r1;
            if (src.Location() == pxFile) {
                // A picture kept in a file lends one row at a time: the upper row is copied.
                const auto *p0 = static_cast<const TRGB *>(src.ScanLine(y0));
                upper.assign(p0, p0 + sw);
                r0 = upper.data();
            } else {
                r0 = static_cast<const TRGB *>(src.ScanLine(y0));
            }
            r1 = static_cast<const TRGB *>(src.ScanLine(y1));
            for (int x = 0; x < w; ++x) {
                const unsigned wx = swx[size_t(x)];
                const TRGB a = r0[sx0[size_t(x)]], b = r0[sx1[size_t(x)]], c = r1[sx0[size_t(x)]],
                           d = r1[sx1[size_t(x)]];
                auto lerp = [wx, wy](unsigned A, unsigned B, unsigned C, unsigned D) {
                    unsigned top = A * (256 - wx) + B * wx, bottom = C * (256 - wx) + D * wx;
                    return (top * (256 - wy) + bottom * wy) >> 16;
                };
                out[x] = 0xFF000000u | (lerp(a.r, b.r, c.r, d.r) << 16) | (lerp(a.g, b.g, c.g, d.g) << 8) |
                         lerp(a.b, b.b, c.b, d.b);
            }
            continue;
        }
        const auto *line = static_cast<const uint8_t *>(src.ScanLine(row));
        if (alpha) {
            const auto *a = static_cast<const uint8_t *>(alpha->ScanLine(row));
            alphaRow.assign(a, a + sw);
        }
        if (!blend && reader.Format == px24RGB) {
            const auto *rgb = reinterpret_cast<const TRGB *>(line);
            for (int x = 0; x < w; ++x)
                out[x] = Pixel(rgb[cols[size_t(x)]]);
        } else {
            for (int x = 0; x < w; ++x) {
                int c = cols[size_t(x)];
                TRGB p = reader.Get(line, c, row);
                if (!blend) {
                    out[x] = Pixel(p);
                    continue;
                }
                unsigned a = alpha ? alphaRow[size_t(c)] : 255;
                a = a * transparency / 255;
                out[x] = Blend(out[x], p, a);
            }
        }
        lastRow = row;
        lastOut = out;
    }
}

void TPxImageView::DrawLayerPositioned(TPxLayer &Layer, TBitmap &Target, size_t Index) {
    if (Index > 0 && Layer.Magnify && Layer.MagnifyRate >= 1)
        MagnifyLayer(Layer, Target);
    TPxBitmap &src = *Layer.Bitmap;
    const int sw = src.Width(), sh = src.Height();
    const int lw = Layer.Width > 0 ? Layer.Width : sw, lh = Layer.Height > 0 ? Layer.Height : sh;
    const int x0 = BitmapToScreenX(Layer.PosX), y0 = BitmapToScreenY(Layer.PosY);
    const int cw = BitmapToScreenX(Layer.PosX + lw) - x0, ch = BitmapToScreenY(Layer.PosY + lh) - y0;
    Layer.ClientRect = TRect(x0, y0, x0 + cw, y0 + ch);
    if (cw <= 0 || ch <= 0 || sw <= 0 || sh <= 0)
        return;
    TSurfaceView dst = Target.SurfaceView();
    int l = x0, t = y0, r = x0 + cw, b = y0 + ch;
    if (Layer.Cropped) {
        // Cutting the destination at the picture's edges cuts the source in proportion.
        l = std::max(l, BitmapToScreenX(0));
        t = std::max(t, BitmapToScreenY(0));
        r = std::min(r, BitmapToScreenX(FBitmapWidth));
        b = std::min(b, BitmapToScreenY(FBitmapHeight));
    }
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, dst.Width);
    b = std::min(b, dst.Height);
    TPxBitmap *alpha = FEnableAlpha && src.HasAlphaChannel() && !src.AlphaChannel()->Opaque() &&
                               src.AlphaChannel()->Width() == sw && src.AlphaChannel()->Height() == sh
                           ? src.AlphaChannel()
                           : nullptr;
    const unsigned transparency = unsigned(std::clamp(Layer.Transparency, 0, 255));
    TRowReader reader{src, src.PixelFormat(), src.Palette()};
    for (int y = t; y < b; ++y) {
        const int row = int(int64_t(y - y0) * sh / ch);
        const auto *line = static_cast<const uint8_t *>(src.ScanLine(row));
        const auto *a = alpha ? static_cast<const uint8_t *>(alpha->ScanLine(row)) : nullptr;
        uint32_t *out = dst.Row(y);
        for (int x = l; x < r; ++x) {
            const int col = int(int64_t(x - x0) * sw / cw);
            const TRGB p = reader.Get(line, col, row);
            const unsigned level = (a ? a[col] : 255u) * transparency / 255;
            out[x] = level == 255 ? Pixel(p) : Blend(out[x], p, level);
        }
    }
}

void TPxImageView::MagnifyLayer(TPxLayer &Layer, TBitmap &Target) {
    TPxBitmap &image = *Layer.Bitmap;
    const int w = Layer.Width > 0 ? Layer.Width : image.Width();
    const int h = Layer.Height > 0 ? Layer.Height : image.Height();
    if (w < 1 || h < 1)
        return;
    if (image.Width() != w || image.Height() != h || image.PixelFormat() != px24RGB)
        image.Allocate(w, h, px24RGB);
    // The client area the lens covers, shrunk by the rate, around the lens's centre.
    const int sw = std::max(1, int(std::trunc(w / (Layer.MagnifyRate / FZoomFactor))));
    const int sh = std::max(1, int(std::trunc(h / (Layer.MagnifyRate / FZoomFactor))));
    const int cx = BitmapToScreenX(Layer.PosX) + int(std::trunc(w * FZoomFactor / 2));
    const int cy = BitmapToScreenY(Layer.PosY) + int(std::trunc(h * FZoomFactor / 2));
    const int left = cx - sw / 2, top = cy - sh / 2;
    TSurfaceView src = Target.SurfaceView();
    for (int y = 0; y < h; ++y) {
        const int ty = std::clamp(top + int(int64_t(y) * sh / h), 0, src.Height - 1);
        const uint32_t *from = src.Row(ty);
        auto *to = static_cast<TRGB *>(image.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t c = from[std::clamp(left + int(int64_t(x) * sw / w), 0, src.Width - 1)];
            to[x] = MakeRGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
        }
    }
    TPxBitmap *alpha = image.AlphaChannel();
    if (Layer.MagnifyStyle == 0) {
        alpha->Fill(255);
        alpha->SetOpaque(true);
        return;
    }
    // A round lens: opaque inside the ellipse that fills the layer.
    alpha->Fill(0);
    alpha->SetOpaque(false);
    const double rx = w / 2.0, ry = h / 2.0;
    for (int y = 0; y < h; ++y) {
        auto *row = static_cast<uint8_t *>(alpha->ScanLine(y));
        const double dy = (y + 0.5 - ry) / ry;
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - rx) / rx;
            if (dx * dx + dy * dy <= 1)
                row[x] = 255;
        }
    }
}

void TPxImageView::DrawLayerBox(TPxLayer &Layer, TBitmap &Target, bool Current) {
    const bool layerModes = FMouseInteract.Contains(miMoveLayers) || FMouseInteract.Contains(miResizeLayers);
    if (!Layer.VisibleBox || (Current ? !layerModes : !ShowAllLayerBoxes))
        return;
    TCanvas *c = Target.Canvas();
    const TRect &r = Layer.ClientRect;
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetMode(pmNot);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetStyle(psSolid);
    if (!Current || !FMouseInteract.Contains(miResizeLayers) || Layer.Locked)
        return;
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    for (TPoint p : LayerGripPoints(r))
        c->Rectangle(p.x - LayerGripSize, p.y - LayerGripSize, p.x + LayerGripSize, p.y + LayerGripSize);
}

void TPxImageView::DrawPixelGrid(TBitmap &Target) {
    if (!ShowPixelGrid || FZoom < 400 || (FBitmapWidth <= 1 && FBitmapHeight <= 1))
        return;
    TCanvas *c = Target.Canvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetMode(pmNot);
    int x0 = BitmapToScreenX(FFirstCol), x1 = BitmapToScreenX(FFirstCol + FColCount);
    int y0 = BitmapToScreenY(FFirstRow), y1 = BitmapToScreenY(FFirstRow + FRowCount);
    for (int r = FFirstRow; r <= FFirstRow + FRowCount; ++r) {
        int y = BitmapToScreenY(r);
        c->MoveTo(x0, y);
        c->LineTo(x1, y);
    }
    for (int col = FFirstCol; col <= FFirstCol + FColCount; ++col) {
        int x = BitmapToScreenX(col);
        c->MoveTo(x, y0);
        c->LineTo(x, y1);
    }
    c->Pen()->SetMode(pmCopy);
}

void TPxImageView::RenderTo(TBitmap &Target) {
    SyncLayers();
    ComputeVisibleArea();
    BuildZoomTables();
    if (FImage->Width() == 0 || FImage->Height() == 0)
        return;
    if (FImage->HasAlphaChannel() &&
        (FImage->AlphaChannel()->Width() != FImage->Width() || FImage->AlphaChannel()->Height() != FImage->Height()))
        return;
    bool pending = true, drawn = false;
    if (FVisibleWidth != 0 && FVisibleHeight != 0) {
        for (size_t i = 0; i < FLayers.size(); ++i) {
            TPxLayer &layer = *FLayers[i];
            if (!layer.Visible)
                continue;
            if (layer.Bitmap->Width() < MinLayerSize && layer.Bitmap->Height() < MinLayerSize)
                continue;
            if (pending)
                DrawBackgroundArea(Target, false);
            if (LayersSameSize || i == 0) {
                DrawLayerMapped(layer, Target, !drawn);
                layer.ClientRect = TRect(BitmapToScreenX(0), BitmapToScreenY(0), BitmapToScreenX(FBitmapWidth),
                                         BitmapToScreenY(FBitmapHeight));
            } else {
                DrawLayerPositioned(layer, Target, i);
            }
            pending = false;
            drawn = true;
        }
    }
    if (!drawn)
        DrawBackgroundArea(Target, true);
    if (!LayersSameSize)
        for (size_t i = 0; i < FLayers.size(); ++i)
            if (FLayers[i]->Visible)
                DrawLayerBox(*FLayers[i], Target, int(i) == FCurrentLayer);
    DrawSelectionOverlays(Target);
    DrawRubberBand(Target);
    DrawPixelGrid(Target);
}

void TPxImageView::DrawTo(TBitmap *Target) {
    if (!Target)
        return;
    if (Target->PixelFormat() != pf32bit)
        Target->SetPixelFormat(pf32bit);
    if (Target->Width() != GetViewWidth() || Target->Height() != GetViewHeight())
        Target->SetSize(GetViewWidth(), GetViewHeight());
    RenderTo(*Target);
}

void TPxImageView::PresentBackBuffer(const TRect &Area) {
    if (!HasParentWindow())
        return;
    int cw = ClientWidth(), ch = ClientHeight();
    if (!FBackBuffer) {
        FBackBuffer = std::make_unique<TBitmap>();
        FBackBuffer->SetPixelFormat(pf32bit);
    }
    if (FBackBuffer->Width() != cw || FBackBuffer->Height() != ch) {
        FBackBuffer->SetSize(cw, ch);
        FDirty = true;
    }
    if (FDirty) {
        RenderTo(*FBackBuffer);
        if (OnDrawBackBuffer)
            OnDrawBackBuffer(this);
        FDirty = false;
    }
    int w = std::min(Area.Width(), cw), h = std::min(Area.Height(), ch);
    BitBlt(Canvas(), Area.Left, Area.Top, w, h, FBackBuffer->Canvas(), Area.Left, Area.Top, SRCCOPY);
}

void TPxImageView::DrawVersionText() {
    TCanvas *c = Canvas();
    c->Font()->SetName("Arial");
    c->Font()->SetHeight(13);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    AnsiString text = "PxImage Version 1.0 - 8/3/2005";
    TSize size = c->TextExtent(text);
    c->TextOut(ClientWidth() - size.cx, ClientHeight() - size.cy, text);
}

void TPxImageView::Paint() {
    try {
        int cw = ClientWidth(), ch = ClientHeight();
        if (HasParentWindow() && cw != 0 && ch != 0) {
            if (FUpdateLock == 0) {
                TRect area(0, 0, cw, ch);
                if (!FFullRepaint) {
                    TRect clip = Canvas()->ClipRect();
                    if (clip.Width() != 0 && clip.Height() != 0)
                        area = clip;
                }
                PresentBackBuffer(area);
            }
            FFullRepaint = false;
            // The marching ants around the selected pixels, drawn over the presented picture.
            if (FSelectionPresent && !FAutoScrolling && !FMask.IsEmpty() && FOutlineDelay <= 0 &&
                FMask.Width == FBitmapWidth &&
                FMask.Height == FBitmapHeight) {
                FMask.DrawOutline(Canvas(), FOffsetX, FOffsetY, FVisibleWidth, FVisibleHeight, FFirstCol, FFirstRow,
                                  FColCount, FRowCount, FAntsPhase, FSelections[0].Color1, FSelections[0].Color2);
                if (HandleAllocated() && FSelections[0].Animated)
                    FDelayTimer->SetEnabled(true);
            }
            DrawGrips();
            if (OnPaint)
                OnPaint(this);
        }
    } catch (const std::exception &) {
        // A paint that fails leaves the window as it was; the next one tries again.
    }
    if (FDrawVersion)
        DrawVersionText();
}

// --- painting settings --------------------------------------------------------------------------------

void TPxImageView::SetZoomFilter(TResampleFilter Value) {
    FRestoreFilter = Value;
    if (Value == FZoomFilter)
        return;
    FZoomFilter = Value;
    Update();
}

void TPxImageView::SetBackgroundStyle(TPxBackgroundStyle Value) {
    FBackgroundStyle = Value;
    Invalidate();
    Update();
}

void TPxImageView::SetEnableAlphaChannel(bool Value) {
    FEnableAlpha = Value;
    Update();
}

void TPxImageView::SetDrawVersion(bool Value) {
    FDrawVersion = Value;
    Update();
}

void TPxImageView::SetChessboardStyle(int Size, TBrushStyle Style) {
    FChessSize = Size;
    FChessStyle = Style;
}
