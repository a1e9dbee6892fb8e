// Drawing of the thumbnail view: the whole client is rendered into a 24-bit back buffer on every
// paint (background, then each visible cell), then copied to the window. Scaled thumbnails are
// kept per item so that a repaint only copies them.
#include "image/views/thumbs/thumb_view.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/render.h"
#include "image/core/proc/resample.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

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

void TPxImageMView::DrawTo(TBitmap *Target) {
    if (!Target)
        return;
    const int cw = std::max(ClientWidth(), 0), ch = std::max(ClientHeight(), 0);
    if (Target->PixelFormat() != pf24bit)
        Target->SetPixelFormat(pf24bit);
    if (Target->Width() != cw || Target->Height() != ch)
        Target->SetSize(cw, ch);
    PxDrawBackground(Target->Canvas(), BackgroundStyle, Background(), 0, 0, cw, ch, 0, 0, cw, ch, 16, bsSolid,
                     TColor(0xFF0000));
    // Loads of items scrolled out of view are dropped.
    if (FLoader)
        FLoader->Retain([this](uint64_t Id) {
            const int i = IndexOfId(Id);
            return i >= 0 && ItemVisible(i);
        });
    for (bool again = true; again;) {
        again = false;
        const int count = GetImageCount();
        if (count == 0)
            return;
        const bool single = FDisplayMode == mdSingle;
        const int first = FPlaying ? std::clamp(FShownFrame, 0, count - 1)
                          : single ? std::clamp(FCurrentFrame, 0, count - 1)
                                   : 0;
        const int drawn = single ? 1 : count;
        for (int n = 0; n < drawn; ++n) {
            const int i = (first + n) % count;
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
                    RemoveImageItem(i);
                    Layout();
                    PxDrawBackground(Target->Canvas(), BackgroundStyle, Background(), 0, 0, cw, ch, 0, 0, cw, ch, 16,
                                     bsSolid, TColor(0xFF0000));
                    again = true;
                    break;
                }
            }
            const bool selected =
                (i == FSelected || (FEnableMultiSelect && IsSelected(i))) && VisibleSelection && FDisplayMode == mdGrid;
            DrawItem(*Target, item, selected);
        }
    }
}

void TPxImageMView::DrawItem(TBitmap &Target, TItem &Item, bool Selected) {
    TCanvas *c = Target.Canvas();
    const int X = Item.Cell.Left - FViewX, Y = Item.Cell.Top - FViewY, W = ThumbWidth(), H = ThumbHeight();
    const int T = FUpperGap, B = FBottomGap;
    const bool acd = Selected && SelectionStyle == pxssACD;
    c->Font()->Assign(Font());
    const std::string &info = Item.Captions[2].Text;
    const int I = info.empty() ? 0 : c->TextHeight(info);
    TColor fill = acd ? clHighlight : DrawImageBackground ? Item.Background : ThumbnailsBackground;
    int left = X, top = Y, w = 0, h = 0;
    if (Item.Image) {
        if (FillThumbnail)
            PxDrawBackground(c, ThumbnailsBackgroundStyle, fill, X, Y, W, H, X, Y, X + W, Y + H, 16, bsSolid,
                             TColor(0xFF0000));
        const int A = H - (B + T + I);
        if (!Item.Cache && Item.Image->Width() > 0 && Item.Image->Height() > 0 && A > 0) {
            FitSizeInBox(Item.Image->Width(), Item.Image->Height(), W, A, w, h);
            auto cache = std::make_unique<TPxBitmap>();
            const bool shrink1 =
                Item.Image->PixelFormat() == px1g && (w < Item.Image->Width() || h < Item.Image->Height());
            cache->Allocate(w, h, shrink1 ? px24RGB : Item.Image->PixelFormat());
            ResampleWithAlpha(*Item.Image, *cache, shrink1 ? rfFastLinear : rfNone, nullptr, nullptr);
            Item.Cache = std::move(cache);
        }
        if (Item.Cache) {
            w = Item.Cache->Width();
            h = Item.Cache->Height();
            left = X + std::abs(W - w) / 2;
            top = Y + T + std::abs(A - h) / 2;
            Item.ImageRect = TRect(0, 0, w, h);
            DrawToTBitmap(*Item.Cache, Target, nullptr, left, top, w, h, 0, 0, w, h, EnableAlphaChannel, false, 255,
                          rfNone, 0);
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
        c->Font()->Assign(Font());
        c->Brush()->SetStyle(bsSolid);
        if (acd) {
            c->Font()->SetColor(clHighlightText);
            c->Brush()->SetColor(clHighlight);
        } else {
            c->Brush()->SetColor(Item.Background);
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
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(ThumbnailsBorderColor);
    for (int i = 1; i <= FBorderWidth; ++i)
        c->Rectangle(X - i, Y - i, X + W + i, Y + H + i);
    if (Selected && SelectionStyle != pxssACD) {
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
