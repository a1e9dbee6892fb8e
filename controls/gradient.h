// Gradient fills of the styled controls and the design view, and the two blit helpers they are
// built from: a strip replicated by doubling copies, and a quarter mirrored into the other three.
#pragma once

#include "platform/graphics/canvas.h"

#include <cstdint>

// Stored in form files by ordinal: keep the order.
enum TGradientDirection {
    gdDiagonalUp,
    gdDiagonalDown,
    gdHorizontalEnd,
    gdHorizontalCenter,
    gdHorizontalBox,
    gdVerticalEnd,
    gdVerticalCenter,
    gdVerticalBox,
    gdSquareBox,
    gdBigSquareBox
};

// Fills Rect on Canvas with a gradient from FirstColor to SecondColor. BandFactor sets how many
// steps share one colour band (0 and 1: one step per band).
void FillGradientArea(TCanvas *Canvas, const TRect &Rect, TGradientDirection Direction, TColor FirstColor,
                      TColor SecondColor, uint8_t BandFactor);

// Fills (Left, Top)-(Right, Bottom) by copying the strip drawn at its top-left (StripWidth x
// StripHeight) onto itself with doubling extents: downwards first, then to the right.
void ReplicateStrip(HDC DC, int Left, int Top, TCopyMode Rop, int StripHeight, int StripWidth, int Bottom, int Right);

// Completes a picture whose top-left quarter is drawn: the top half mirrored into the bottom half,
// then the left half mirrored into the right half.
void MirrorQuadrants(HDC DC, int Left, int Top, TCopyMode Rop, int Height, int Width);
