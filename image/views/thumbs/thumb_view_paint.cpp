// Drawing of the thumbnail view: the whole client is rendered into a 24-bit back buffer on every
// paint (background, wallpaper, then each visible cell), then copied to the window. Scaled
// thumbnails are kept in the draw cache so that a repaint only copies them.
#include "image/views/thumbs/thumb_view.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/render.h"
#include "image/core/proc/resample.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"

#include <algorithm>
#include <cstdlib>

namespace {
void Frame3D(TCanvas *C, int L, int T, int R, int B, TColor TopLeft, TColor BottomRight) {
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(TopLeft);
    C->MoveTo(L, B);
    C->LineTo(L, T);
    C->LineTo(R, T);
    C->Pen()->SetColor(BottomRight);
    C->LineTo(R, B);
    C->LineTo(L, B);
}

// Drops leading characters behind "..." until the text fits the width (or only "..." is left).
std::string FitCaption(TCanvas *C, const std::string &Text, int Width) {
    std::string shown = Text;
    for (size_t k = 1; C->TextWidth(shown) > Width && shown.size() >= 2; ++k) {
        if (k >= Text.size())
            break;
        shown = "..." + Text.substr(k);
    }
    return shown;
}
} // namespace

void TPxImageMView::DrawBackdrop(TBitmap &Target, int Width, int Height) {
    TCanvas *c = Target.Canvas();
    PxDrawBackground(c, BackgroundStyle, Background(), 0, 0, Width, Height, 0, 0, Width, Height, 16, bsSolid,
                     TColor(0xFF0000));
    TGraphic *paper = FWallPaper ? FWallPaper->Graphic() : nullptr;
    if (!paper || paper->Empty())
        return;
    switch (FWallPaperStyle) {
    case pxwoNormal:
        c->Draw(0, 0, paper);
        break;
    case pxwoStretch:
        c->StretchDraw(TRect(0, 0, Width, Height), paper);
        break;
    case pxwoTile: {
        const int pw = paper->Width(), ph = paper->Height();
        if (pw <= 0 || ph <= 0)
            break;
        for (int y = 0; y < Height; y += ph)
            for (int x = 0; x < Width; x += pw)
                c->Draw(x, y, paper);
        break;
    }
    }
}

void TPxImageMView::DrawTo(TBitmap *Target) {
    if (!Target)
        return;
    const int cw = std::max(ClientWidth(), 0), ch = std::max(ClientHeight(), 0);
    if (Target->PixelFormat() != pf24bit)
        Target->SetPixelFormat(pf24bit);
    if (Target->Width() != cw || Target->Height() != ch)
        Target->SetSize(cw, ch);
    DropHiddenLoads();
    for (bool again = true; again;) {
        again = false;
        DrawBackdrop(*Target, cw, ch);
        const int count = GetImageCount();
        if (count == 0)
            return;
        const bool single = FDisplayMode == mdSingle;
        const int first = FPlaying ? std::clamp(FShownFrame, 0, count - 1)
                          : single ? std::clamp(FCurrentFrame, 0, count - 1)
                                   : 0;
        const int drawn = single ? 1 : count;
        const bool progress = OnDrawProgress && drawn > 1;
        for (int n = 0; n < drawn; ++n) {
            const int i = (first + n) % count;
            if (progress)
                OnDrawProgress(this, int(int64_t(n) * 100 / count), i);
            TItem &item = *FItems[size_t(i)];
            const int x = item.Cell.Left - FViewX, y = item.Cell.Top - FViewY;
            // Room for the frames drawn outside the cell.
            const int margin = std::max(std::max(SelectionWidth, FBorderWidth), 0);
            if (x + ThumbWidth() + margin < 0 || y + ThumbHeight() + margin < 0 || x - margin >= cw || y - margin >= ch)
                continue;
            if (!item.Image) {
                const bool drawable =
                    (i != FSelected && FThreadPoolSize > 0 && RequestLoad(i)) || LoadItemNow(i) || !RemoveCorrupted;
                if (!drawable) {
                    // The unreadable item goes and everything is drawn again over the new layout.
                    RemoveImageItem(i);
                    Layout();
                    again = true;
                    break;
                }
            }
            const bool selected =
                (i == FSelected || (FEnableMultiSelect && IsSelected(i))) && VisibleSelection && FDisplayMode == mdGrid;
            DrawItem(*Target, item, i, selected);
        }
        if (!again && progress)
            OnDrawProgress(this, 100, 0);
    }
}

void TPxImageMView::DrawItem(TBitmap &Target, TItem &Item, int Index, bool Selected) {
    TCanvas *c = Target.Canvas();
    int X = Item.Cell.Left - FViewX, Y = Item.Cell.Top - FViewY, W = ThumbWidth(), H = ThumbHeight();
    const int T = FUpperGap, B = FBottomGap;
    if (OnBeforeImageDraw)
        OnBeforeImageDraw(this, Index, X, Y, c);
    if (OnBeforeImageDrawEx) {
        TRect r(0, 0, W, H);
        OnBeforeImageDrawEx(this, Index, X, Y, &Target, r);
        X += r.Left;
        Y += r.Top;
        W = std::max(r.Width(), 0);
        H = std::max(r.Height(), 0);
    }
    const bool acd = Selected && SelectionStyle == pxssACD;
    // Each caption draws in its own font when it has one.
    auto captionFont = [&](const TText &Caption) { c->Font()->Assign(Caption.Font ? Caption.Font.get() : Font()); };
    const std::string &info = Item.Captions[2].Text;
    captionFont(Item.Captions[2]);
    const int I = info.empty() ? 0 : c->TextHeight(info);
    TColor fill = acd ? clHighlight : DrawImageBackground ? Item.Background : ThumbnailsBackground;
    int left = X, top = Y, w = 0, h = 0;
    if (Item.Image) {
        if (FillThumbnail)
            PxDrawBackground(c, ThumbnailsBackgroundStyle, fill, X, Y, W, H, X, Y, X + W, Y + H, 16, bsSolid,
                             TColor(0xFF0000));
        const int A = H - (B + T + I);
        const int sw = FStore->ImageWidth(Item.Image), sh = FStore->ImageHeight(Item.Image);
        if (!Item.Cache && sw > 0 && sh > 0 && A > 0 && W > 0) {
            FitSizeInBox(sw, sh, W, A, w, h);
            TPxBitmap *image = Borrow(Item);
            TPxBitmap cache;
            const bool shrink1 = image->PixelFormat() == px1g && (w < sw || h < sh);
            cache.Allocate(w, h, shrink1 ? px24RGB : image->PixelFormat());
            ResampleWithAlpha(*image, cache, shrink1 ? rfFastLinear : rfNone, nullptr, nullptr);
            FStore->ReleaseBitmap(image, false);
            // The cache keeps no palette: palette pictures are cached as they look.
            if (cache.PixelFormat() == px8p)
                cache.ConvertTo(px24RGB);
            Item.Cache = FDrawCache->AddBitmap(cache);
        }
        if (Item.Cache) {
            TPxBitmap *cache = FDrawCache->GetBitmap(Item.Cache);
            w = cache->Width();
            h = cache->Height();
            left = X + std::abs(W - w) / 2;
            top = Y + T + std::abs(A - h) / 2;
            Item.ImageRect = TRect(0, 0, w, h);
            DrawToTBitmap(*cache, Target, nullptr, left, top, w, h, 0, 0, w, h, EnableAlphaChannel, false, 255, rfNone,
                          0);
            FDrawCache->ReleaseBitmap(cache, false);
        }
        if (ThumbnailsInternalBorder) {
            c->Pen()->SetColor(ThumbnailsInternalBorderColor);
            c->Brush()->SetStyle(bsClear);
            c->Rectangle(left, top, left + w, top + h);
        }
        if (FillThumbnail) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(fill);
            c->FillRect(TRect(X, Y, left, Y + H));
            c->FillRect(TRect(left + w, Y, X + W, Y + H));
            c->FillRect(TRect(left, Y, left + w, top));
            c->FillRect(TRect(left, top + h, left + w, Y + H));
        }
    }

    // Captions.
    int m = 0;
    auto prepare = [&](const TText &Caption) {
        captionFont(Caption);
        c->Brush()->SetStyle(bsSolid);
        if (acd) {
            c->Font()->SetColor(clHighlightText);
            c->Brush()->SetColor(clHighlight);
        } else {
            c->Brush()->SetColor(Caption.Background);
        }
        return FitCaption(c, Caption.Text, W);
    };
    if (!Item.Captions[0].Text.empty()) {
        const std::string s = prepare(Item.Captions[0]);
        c->TextOut(X + (W - c->TextWidth(s)) / 2, Y, s);
    }
    if (!info.empty()) {
        const std::string s = prepare(Item.Captions[2]);
        c->TextOut(X + (W - c->TextWidth(s)) / 2, Y + H - B - I, s);
    }
    if (!Item.Captions[1].Text.empty()) {
        const std::string s = prepare(Item.Captions[1]);
        m = c->TextHeight(s);
        c->FillRect(TRect(X, Y + H - m - 1, X + W, Y + H));
        c->TextOut(X + (W - (c->TextWidth(s) + 2)) / 2 + 1, Y + H - m - 1, s);
        m += 3;
    }

    c->Brush()->SetStyle(bsClear);
    if (Style == pxmsACD) {
        if (Item.Image && w > 0 && h > 0)
            Frame3D(c, left, top, left + w - 1, top + h - 1, TColor(0x808080), clWhite);
        if (T + B > 0 || !info.empty())
            Frame3D(c, X, Y, X + W - 1, Y + H - m - 1, clWhite, clBlack);
        if (!Item.Captions[1].Text.empty())
            Frame3D(c, X, Y + H - m + 2, X + W - 1, Y + H - 1, TColor(0x808080), clWhite);
    }
    if (OnImageDraw)
        OnImageDraw(this, Index, X, Y, c);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(ThumbnailsBorderColor);
    for (int i = 1; i <= FBorderWidth; ++i)
        c->Rectangle(X - i, Y - i, X + W + i, Y + H + i);
    if (Selected && SelectionStyle != pxssACD && !OnBeforeImageDrawEx) {
        c->Pen()->SetColor(SelectionColor);
        const int n = Focused() ? SelectionWidth : 1;
        for (int i = 1; i <= n; ++i)
            c->Rectangle(X - i, Y - i, X + W + i, Y + H + i);
    }
    c->Brush()->SetStyle(bsSolid);
}

void TPxImageMView::Paint() {
    if (FLockCount > 0 || !HandleAllocated())
        return;
    try {
        if (!FBackBuffer)
            FBackBuffer = std::make_unique<TBitmap>();
        DrawTo(FBackBuffer.get());
        BitBlt(Canvas(), 0, 0, FBackBuffer->Width(), FBackBuffer->Height(), FBackBuffer->Canvas(), 0, 0, SRCCOPY);
    } catch (const std::exception &) {
        // A failed paint leaves the window as it was; the next one tries again.
    }
}
