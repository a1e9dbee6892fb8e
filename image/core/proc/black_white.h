// Black-and-white conversion and the image statistics it needs: the ordered-dither matrix, the
// threshold conversion (given, mean-colour or maximum-entropy threshold), the grey histogram and the
// mean colour.
#pragma once

#include "image/core/util/pixel_helpers.h"

#include <cstdint>

class TPxBitmap;

// M[x mod 8][y mod 8], values 0..63; the first index is the column.
extern const uint8_t PxDitherMatrix[8][8];

// Threshold -1: the grey of the mean colour; -2: maximum entropy; otherwise a grey level. Target is
// an allocated px1g bitmap of the source's size; a pixel whose grey is below the threshold is black.
void ConvertTo1BitThreshold(TPxBitmap &Source, TPxBitmap &Target, int Threshold);
// px24RGB only: the bitmap becomes px1g by ordered dithering (channels all >= 251 are always white).
void BitmapToBWOrdered(TPxBitmap &Bitmap);
// px24RGB only: the bitmap becomes px1g through ConvertTo1BitThreshold.
void BitmapToBWThreshold(TPxBitmap &Bitmap, int Threshold);
void Histogram256(TPxBitmap &Bitmap, int64_t Counters[256]);
// Mean colour: row means averaged over the rows; (128, 128, 128) when the rows cannot be read.
TRGB AverageRGB(TPxBitmap &Bitmap);
