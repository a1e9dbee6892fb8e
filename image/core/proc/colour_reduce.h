// Colour reduction of 24-bit pictures and the questions the palette writers ask: grey conversion of
// a rectangle, reduction to N colours through the quantizer, two-colour pictures as 1-bit, the
// nearest palette entry and the row conversions between bit depths.
#pragma once

#include "image/core/proc/geometry.h"

#include <memory>

class TPxQuantizer;

// px24RGB only: every pixel becomes Palette[its quantizer index]; Palette (N entries) may be null, a
// caller's palette receives the colours chosen.
void ReduceColors24(TPxBitmap &Bitmap, int N, TRGB *Palette, TObject *Sender, const TPxProgressEvent &Progress);
// px24RGB only: pixels of [X1, X2) x [Y1, Y2) become their grey value.
void ConvertToGray24(TPxBitmap &Bitmap, int X1, int Y1, int X2, int Y2, TObject *Sender,
                     const TPxProgressEvent &Progress);
// A px1g copy of a picture of exactly two colours (Colour0, the darker, on clear bits), else null.
std::unique_ptr<TPxBitmap> TwoColorsTo1Bit(TPxBitmap &Bitmap, TRGB &Colour0, TRGB &Colour1);
// The first entry with the smallest sum of channel differences (0 for an empty palette).
int NearestPaletteIndex(const TRGB *Palette, int Count, uint32_t Colour);
// One row from SourceBits to TargetBits (1, 4, 8, 24, 32 source; 1, 4, 8, 24 target); returns the
// bytes of a target row, 0 for a pair it does not convert.
int QuantizeRows24To8(const uint8_t *Source, uint8_t *Target, int SourceBits, int TargetBits, int Width,
                      const TRGB *Palette, const TPxQuantizer *Quantizer);
