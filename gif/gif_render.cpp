// Rendering a frame's palette indexes into a cached 8-bit bitmap with a 256-entry palette (indexes past
// the colour table draw black) and a 1-bit mask for its transparent pixels, and drawing it scaled into
// a rectangle, tiled or stretched, through the mask. Every blit is clipped by the canvas, and tiles are
// clipped to the target rectangle.
#include "gif/gif_extensions.h"
#include "gif/gif_picture.h"
#include "gif/gif_quantize.h"
#include "platform/graphics/canvas.h"

#include <cmath>
#include <cstring>

namespace {

// a x b / c to the nearest integer.
int MulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0)
        return -1;
    return int(std::llround(double(a) * double(b) / double(c)));
}

TGIFPalette Padded(TGIFPalette p) {
    p.resize(256);
    return p;
}

// Builds the 1-bit mask bitmap from word-aligned rows (leftmost pixel in the high bit, 1 = transparent).
std::unique_ptr<TBitmap> MaskFromRows(const std::vector<uint8_t> &Rows, int Width, int Height) {
    auto mask = std::make_unique<TBitmap>(Width, Height, pf1bit);
    mask->SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    const size_t rowBytes = size_t((Width + 15) >> 4) * 2;
    for (int y = 0; y < Height; ++y) {
        auto *dst = static_cast<uint8_t *>(mask->ScanLine(y));
        std::memcpy(dst, Rows.data() + size_t(y) * rowBytes, size_t((Width + 7) / 8));
    }
    return mask;
}

} // namespace

TGIFPalette TGIFSubImage::GetFramePalette() {
    if (FBitmap && !FBitmap->Palette().empty())
        return FBitmap->Palette();
    if (!FPalette.empty())
        return FPalette;
    if (FImage && FImage->DoDither()) {
        FPalette = ColorCubePalette();
        return FPalette;
    }
    if (FColorMap.Count() == 0)
        return FImage ? FImage->GetPalette() : TGIFPalette();
    FPalette = FColorMap.ExportPalette();
    return FPalette;
}

void TGIFSubImage::SetFramePalette(const TGIFPalette &Palette) {
    if (Palette == FPalette && !Palette.empty())
        return;
    FPalette = Palette;
    if (FBitmap && FBitmap->Palette() != Padded(Palette)) {
        FreeBitmap();
        if (FImage) {
            FImage->SetPaletteModified(true);
            FImage->SignalChange();
        }
    }
}

TBitmap *TGIFSubImage::GetFrameBitmap() {
    if (FBitmap || Empty())
        return FBitmap.get();
    if (FImage)
        FImage->Progress(psStarting, 0, false, "Rendering...");
    bool ok = false;
    try {
        FBitmap = FImage && FImage->DoDither() ? RenderDitheredBitmap() : RenderBitmap();
        ok = true;
    } catch (const EAbort &) {
        FBitmap.reset();
    } catch (...) {
        if (FImage)
            FImage->Progress(psEnding, 0, FImage->PaletteModified(), "Rendering...");
        throw;
    }
    if (FImage) {
        FImage->Progress(psEnding, ok ? 100 : 0, FImage->PaletteModified(), "Rendering...");
        if (FImage->PaletteModified())
            FImage->SignalChange();
    }
    return FBitmap.get();
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    const int w = Width(), h = Height();
    if (Empty()) {
        bitmap->SetSize(w, h);
        return bitmap;
    }
    const bool wantMask = FNeedMask && FTransparent;
    FNeedMask = false;
    const int transparent = TransparentIndex();
    const size_t maskRow = size_t((w + 15) >> 4) * 2;
    std::vector<uint8_t> mask(wantMask ? maskRow * size_t(h) : 0, 0);
    bool anyTransparent = false;
    {
        TDIBWriter writer(bitmap.get(), pf8bit, w, h, Padded(GetFramePalette()));
        for (int y = 0; y < h; ++y) {
            if (FImage && y % 32 == 0)
                FImage->Progress(psRunning, y * 100 / h, false, "Rendering...");
            const uint8_t *src = FPixels.data() + size_t(y) * size_t(w);
            std::memcpy(writer.Scanline(y), src, size_t(w));
            if (!wantMask)
                continue;
            uint8_t *m = mask.data() + size_t(y) * maskRow;
            for (int x = 0; x < w; ++x)
                if (src[x] == transparent) {
                    m[x >> 3] |= uint8_t(0x80 >> (x & 7));
                    anyTransparent = true;
                }
        }
    }
    if (wantMask && anyTransparent)
        FMask = MaskFromRows(mask, w, h);
    return bitmap;
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderDitheredBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    const int w = Width(), h = Height();
    if (Empty()) {
        bitmap->SetSize(w, h);
        return bitmap;
    }
    const TGIFPalette palette = GetFramePalette();
    TNetscapeColorLookup lookup;
    TFloydSteinbergDitherer ditherer(w, &lookup);
    const bool wantMask = FNeedMask && FTransparent;
    FNeedMask = false;
    const int transparent = TransparentIndex();
    TGIFColorMap &map = ActiveColorMap();
    int fill = 0;
    if (wantMask && map.Count() > 0) {
        const TColor c = map.ColorAt(std::min(std::max(transparent, 0), map.Count() - 1));
        fill = (MulDiv(36, GetRValue(TColorRef(c)), 51) + MulDiv(6, GetGValue(TColorRef(c)), 51) +
                GetBValue(TColorRef(c)) / 51 + 1) %
               256;
    }
    const size_t maskRow = size_t((w + 15) >> 4) * 2;
    std::vector<uint8_t> mask(wantMask ? maskRow * size_t(h) : 0, 0);
    bool anyTransparent = false;
    {
        TDIBWriter writer(bitmap.get(), pf8bit, w, h, Padded(palette));
        for (int y = 0; y < h; ++y) {
            if (FImage && y % 32 == 0)
                FImage->Progress(psRunning, y * 100 / h, false, "Rendering...");
            const uint8_t *src = FPixels.data() + size_t(y) * size_t(w);
            uint8_t *dst = writer.Scanline(y);
            if (wantMask)
                std::memset(dst, fill, size_t(w));
            uint8_t *m = wantMask ? mask.data() + size_t(y) * maskRow : nullptr;
            int r, g, b;
            for (int x = ditherer.Column(); x >= 0 && x < w; x = ditherer.Column()) {
                const int index = src[x];
                if (wantMask && index == transparent) {
                    m[x >> 3] |= uint8_t(0x80 >> (x & 7));
                    anyTransparent = true;
                    ditherer.TDitherEngine::DitherPixel(0, 0, 0, r, g, b); // moves the column only
                    continue;
                }
                // Indexes past the table are shown black.
                const bool known = index < map.Count();
                const auto &c = known ? map.Data(index) : TGIFColorMap::TRGB{};
                dst[x] = uint8_t(ditherer.DitherPixel(c.Red, c.Green, c.Blue, r, g, b));
            }
            ditherer.NextRow();
        }
    }
    if (wantMask && anyTransparent)
        FMask = MaskFromRows(mask, w, h);
    return bitmap;
}

bool TGIFSubImage::HasMask() {
    if (FNeedMask && FTransparent) {
        FreeBitmap();
        GetFrameBitmap();
    }
    return FMask != nullptr;
}

TRect TGIFSubImage::ScaleToTarget(const TRect &ARect) const {
    const int sw = FImage ? FImage->Width() : Width();
    const int sh = FImage ? FImage->Height() : Height();
    if (sw <= 0 || sh <= 0)
        return ARect;
    return {ARect.Left + MulDiv(Left(), ARect.Width(), sw), ARect.Top + MulDiv(Top(), ARect.Height(), sh),
            ARect.Left + MulDiv(Left() + Width(), ARect.Width(), sw),
            ARect.Top + MulDiv(Top() + Height(), ARect.Height(), sh)};
}

void TGIFSubImage::DrawFrame(TCanvas *ACanvas, const TRect &ARect, bool DoTile, bool DoTransparent) {
    StretchDrawFrame(ACanvas, DoTile ? ARect : ScaleToTarget(ARect), DoTile, DoTransparent);
}

// Copies Source into the destination stretched, keeping the destination where the mask is 1.
void TransparentStretchBlt(TCanvas *Dest, int X, int Y, int W, int H, TBitmap *Source, TBitmap *Mask) {
    const int sw = Source->Width(), sh = Source->Height();
    if (W == sw && H == sh) {
        MaskBlt(Dest, X, Y, W, H, Source->Canvas(), 0, 0, Mask, 0, 0, MAKEROP4(DSTCOPY, SRCCOPY));
        return;
    }
    // Stretched: clear the opaque area through the mask (AND), then lay the source, black where
    // transparent, over it (OR).
    TBitmap colour(sw, sh, pf32bit);
    BitBlt(colour.Canvas(), 0, 0, sw, sh, Source->Canvas(), 0, 0, SRCCOPY);
    TBitmap inverted(sw, sh, pf32bit);
    BitBlt(inverted.Canvas(), 0, 0, sw, sh, Mask->Canvas(), 0, 0, NOTSRCCOPY);
    BitBlt(colour.Canvas(), 0, 0, sw, sh, inverted.Canvas(), 0, 0, SRCAND);
    StretchBlt(Dest, X, Y, W, H, Mask->Canvas(), 0, 0, sw, sh, SRCAND);
    StretchBlt(Dest, X, Y, W, H, colour.Canvas(), 0, 0, sw, sh, SRCPAINT);
}

void TGIFSubImage::StretchDrawFrame(TCanvas *ACanvas, const TRect &ARect, bool DoTile, bool DoTransparent) {
    TBitmap *bitmap = GetFrameBitmap();
    if (!bitmap || ARect.IsEmpty())
        return;
    const bool masked = DoTransparent && FTransparent && HasMask();
    bitmap = GetFrameBitmap(); // HasMask may have rendered it again
    if (!bitmap)
        return;
    auto piece = [&](const TRect &R) {
        if (masked)
            TransparentStretchBlt(ACanvas, R.Left, R.Top, R.Width(), R.Height(), bitmap, FMask.get());
        else
            ACanvas->StretchDraw(R, bitmap);
    };
    if (!DoTile) {
        piece(ARect);
        return;
    }
    const int sw = FImage ? FImage->Width() : Width();
    const int sh = FImage ? FImage->Height() : Height();
    if (sw <= 0 || sh <= 0)
        return;
    const int level = ACanvas->SaveState();
    ACanvas->IntersectClipRect(ARect);
    for (int y = ARect.Top + Top(); y < ARect.Bottom; y += sh)
        for (int x = ARect.Left + Left(); x < ARect.Right; x += sw)
            piece({x, y, x + Width(), y + Height()});
    ACanvas->RestoreState(level);
}

void TGIFSubImage::AssignTo(TPersistent *Dest) const {
    if (auto b = dynamic_cast<TBitmap *>(Dest)) {
        auto *self = const_cast<TGIFSubImage *>(this);
        if (TBitmap *mine = self->GetFrameBitmap())
            b->Assign(mine);
        return;
    }
    TGIFItem::AssignTo(Dest);
}
