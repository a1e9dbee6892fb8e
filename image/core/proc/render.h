// Drawing a rectangle of a TPxBitmap of any format, scaled, into a 24-bit destination: pixel
// picking through column and row maps (or a resampling filter for 1-bit and 24-bit sources), alpha
// blending with the source's alpha channel or a constant transparency, a display range for grey
// sources, contrast and channel offsets, and 38 ways of combining a colour with the destination.
#pragma once

#include "image/core/proc/resample.h"
#include "platform/graphics/types.h"

// Combines source colour S into destination D by operation code Op (0 copy ... 37); other codes
// leave D unchanged.
void CombinePixel(TRGB S, TRGB &D, int Op);

// Draws source rectangle (SX, SY, SW, SH) into destination rectangle (DX, DY, DW, DH) of Dest
// (px24RGB, held in memory or as a TBitmap), inside Clip (inclusive) when given. Transparency 255
// is opaque; UseAlpha blends with the source's alpha channel; RowReuse copies a destination row
// whose source row repeats.
void DrawToTPxBitmap(TPxBitmap &Source, TPxBitmap &Dest, const TRect *Clip, int DX, int DY, int DW, int DH, int SX,
                     int SY, int SW, int SH, bool UseAlpha, bool RowReuse, int Transparency, TResampleFilter Filter,
                     uint8_t Operation);
