// Windows and OS/2 bitmap files: 1, 4, 8, 16, 24 and 32 bits, uncompressed, run-length coded (4 and 8
// bits) and bit fields. 32-bit alpha travels as the bitmap's alpha channel.
#pragma once

#include <cstdint>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// Reads a bitmap file (or, Headerless, a bare info header and its pixels) from the stream's position.
// Size is the byte count of the bitmap in the stream (<= 0: up to the end). Bad data raises the abort
// flag; nothing is thrown.
void ReadBMPStream(TStream &Stream, TPxBitmap &Bitmap, int64_t Size, TIOParamsVals &Params, TProgressRecord &Progress,
                   bool ParamsOnly, bool Headerless, bool IgnoreAlpha);

// Writes Bitmap at the depth Params.BitsPerSample / SamplesPerPixel ask for (1, 4, 8, 24; 32 when the
// bitmap has an alpha channel), header by Params.BMPVersion, RLE by Params.BMPCompressed.
void WriteBMPStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);

// One row of indices coded as RLE8 / RLE4, end-of-line code included; returns the coded length.
// Out must hold 2 x Count + 4 bytes.
int EncodeBMPRLE8Row(const uint8_t *Indices, int Count, uint8_t *Out);
int EncodeBMPRLE4Row(const uint8_t *Indices, int Count, uint8_t *Out);
