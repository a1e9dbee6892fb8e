// Truevision TGA: colour-mapped, true-colour and grey pictures, raw or run-length coded, with the 2.0
// extension area and footer. Alpha travels as the bitmap's alpha channel.
#pragma once

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

void ReadTGAStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool NoMask, bool ParamsOnly,
                   TProgressRecord &Progress);
// Depth from Params (one sample at 1, 4 or 8 bits), else 32 when the alpha channel is not opaque,
// else 24. Always writes the extension area and the 2.0 footer.
void WriteTGAStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
