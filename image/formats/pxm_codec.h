// Portable bitmaps, greymaps and pixmaps (P1 to P6) and wireless bitmaps (WBMP type 0).
#pragma once

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// Bilevel kinds load as px1g, grey and colour kinds as px24RGB. Samples above 255 (two bytes each in
// the binary kinds) are scaled to 8 bits.
void ReadPXMStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress);
// P4 for px1g pictures or 1-bit parameters, P5 for one sample per pixel, else P6.
void WritePXMStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);

// Sizes are the format's multi-byte integers (7 bits a byte, high bit = more).
void ReadWBMPStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                    TProgressRecord &Progress);
void WriteWBMPStream(TStream &Stream, TPxBitmap &Bitmap, TProgressRecord &Progress);
