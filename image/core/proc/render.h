// Drawing a rectangle of a TPxBitmap of any format, scaled, into a 24-bit destination: pixel
// picking through column and row maps (or a resampling filter for 1-bit and 24-bit sources), alpha
// blending with the source's alpha channel or a constant transparency, a display range for grey
// sources, contrast and channel offsets, and 38 ways of combining a colour with the destination.
#pragma once

#include "image/core/proc/resample.h"
#include "platform/graphics/types.h"

#include <vector>

class TBitmap;

// Destination-to-source column and row maps of a drawing. Entry i of Columns is the source column of
// destination column ColumnOrigin + i (Rows likewise). A caller that draws the same area again keeps
// the maps a drawing made and hands them back, so they are not recomputed for every paint.
struct TPxDrawMaps {
    std::vector<int> Columns, Rows;
    int ColumnOrigin = 0, RowOrigin = 0;
};

// Combines source colour S into destination D by operation code Op (0 copy ... 37); other codes
// leave D unchanged.
void CombinePixel(TRGB S, TRGB &D, int Op);

// Draws source rectangle (SX, SY, SW, SH) into destination rectangle (DX, DY, DW, DH) of Dest
// (px24RGB, held in memory or as a TBitmap), inside Clip (inclusive) when given. Transparency 255
// is opaque; UseAlpha blends with the source's alpha channel; RowReuse copies a destination row
// whose source row repeats. With Maps: non-empty maps are used as given (destination columns or rows
// they do not reach, or whose source lies past the source's edge, are not drawn); empty ones receive
// the maps this drawing makes.
void DrawToTPxBitmap(TPxBitmap &Source, TPxBitmap &Dest, const TRect *Clip, int DX, int DY, int DW, int DH, int SX,
                     int SY, int SW, int SH, bool UseAlpha, bool RowReuse, int Transparency, TResampleFilter Filter,
                     uint8_t Operation, TPxDrawMaps *Maps = nullptr);
// The same into a 24-bit class-library bitmap (any other format is left alone).
void DrawToTBitmap(TPxBitmap &Source, TBitmap &Dest, const TRect *Clip, int DX, int DY, int DW, int DH, int SX, int SY,
                   int SW, int SH, bool UseAlpha, bool RowReuse, int Transparency, TResampleFilter Filter,
                   uint8_t Operation, TPxDrawMaps *Maps = nullptr);
// The common form: no clip, the source's alpha channel used, maps of its own.
void DrawToTBitmapEx(TPxBitmap &Source, TBitmap &Dest, int DX, int DY, int DW, int DH, int SX, int SY, int SW, int SH,
                     int Transparency, TResampleFilter Filter, uint8_t Operation);
