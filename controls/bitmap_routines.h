// Bitmap helpers of the styled controls: tiling a picture over an area and drawing a bitmap part
// with one colour left out.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

// Stretches SourceRect of Bitmap to DestRect and draws it with every pixel of TransparentColor left out.
void DrawTransparentBitmapRect(TCanvas *Canvas, TBitmap *Bitmap, const TRect &DestRect, TColor TransparentColor,
                               const TRect &SourceRect);

// Covers Rect with copies of Bitmap from its top-left corner, row by row; the last row and column are
// cut to the rectangle.
void TileBitmap(TCanvas *Canvas, TBitmap *Bitmap, const TRect &Rect);
