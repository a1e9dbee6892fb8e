// PNG reading and writing over libpng. libpng reports errors through a callback that longjmps back to
// a frame holding nothing with a destructor; the glue turns that into the abort flag (reads) or an
// EInvalidGraphic (writes). Transparency travels as the bitmap's alpha channel.
#pragma once

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

bool IsPNGStream(TStream &Stream);

// With NoMask the picture is composited over its bKGD colour (or PNGBackground) and Bitmap keeps no
// alpha channel; otherwise transparency goes into Bitmap's alpha channel. Plain 8-bit files read their
// rows on a faster road of our own unless FastRows is off; what it declines goes through the library.
void ReadPNGStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool NoMask, bool ParamsOnly,
                   TProgressRecord &Progress, bool FastRows = true);

// Writes Bitmap (its alpha channel, when not opaque, as the alpha samples) with the colour type and depth
// chosen by Params.SamplesPerPixel and Params.BitsPerSample.
void WritePNGStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
