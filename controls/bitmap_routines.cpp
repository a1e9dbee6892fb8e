// Tiling and transparent drawing of bitmaps.
#include "controls/bitmap_routines.h"

#include <memory>

void DrawTransparentBitmapRect(TCanvas *Canvas, TBitmap *Bitmap, const TRect &DestRect, TColor TransparentColor,
                               const TRect &SourceRect) {
    if (!Canvas || !Bitmap || Bitmap->Empty() || DestRect.IsEmpty() || SourceRect.IsEmpty())
        return;
    const int w = DestRect.Width(), h = DestRect.Height();
    // The source part stretched to the destination's size first, so the key colour is compared on the
    // pixels that are actually drawn.
    auto work = std::make_unique<TBitmap>(w, h, pfDevice);
    StretchBlt(work->Canvas(), 0, 0, w, h, Bitmap->Canvas(), SourceRect.Left, SourceRect.Top, SourceRect.Width(),
               SourceRect.Height(), SRCCOPY);
    TransparentBlt(Canvas, DestRect.Left, DestRect.Top, w, h, work->Canvas(), 0, 0, w, h,
                   TColor(ColorToRGB(TransparentColor)));
}

void TileBitmap(TCanvas *Canvas, TBitmap *Bitmap, const TRect &Rect) {
    if (!Canvas || !Bitmap || Bitmap->Empty())
        return;
    const int bw = Bitmap->Width(), bh = Bitmap->Height();
    for (int y = Rect.Top; y < Rect.Bottom; y += bh)
        for (int x = Rect.Left; x < Rect.Right; x += bw)
            BitBlt(Canvas, x, y, std::min(bw, Rect.Right - x), std::min(bh, Rect.Bottom - y), Bitmap->Canvas(), 0, 0,
                   SRCCOPY);
}
