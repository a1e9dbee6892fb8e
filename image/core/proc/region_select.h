// The magic wand: the region of pixels 4-connected to a seed through colours within a tolerance of
// the seed's (each channel), traced as a polygon on pixel corners or written into a mask, and
// every similar pixel of the picture written into a mask.
#pragma once

#include "image/core/bitmap/px_bitmap.h"
#include "platform/graphics/types.h"

#include <vector>

class TPxMask;

// The outline of the region (vertices on pixel corners, possibly repeated); empty for a seed outside
// the picture. Grow adds the eight neighbours of every region pixel, within the region's box.
std::vector<TPoint> TraceContour(TPxBitmap &Bitmap, int X, int Y, bool Grow, int Tolerance);
// Stores Value at every region pixel (with Grow, also at its neighbours inside the picture).
void FloodFillToMask(TPxBitmap &Bitmap, int X, int Y, int Value, TPxMask &Mask, int Tolerance, bool Grow);
// Stores Value at every pixel similar to the seed's colour, connected or not.
void SelectSimilarColors(TPxBitmap &Bitmap, int X, int Y, int Value, TPxMask &Mask, int Tolerance);
