// Camera RAW files over LibRaw: LibRaw identifies the camera, unpacks the sensor data, balances and
// interpolates the colours and converts them to linear RGB; the output curve (histogram white point,
// gamma and brightness), the straightening of 45-degree sensor layouts and the metadata are ours.
#pragma once

#include "platform/core/exceptions.h"

#include <cstdint>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// Most bytes of a RAW file read into memory for the decoder.
constexpr int64_t MaxRAWFileBytes = int64_t(1) << 30;
// Deepest nesting of CIFF heaps that is walked; a heap that contains itself ends here.
constexpr int MaxCIFFDepth = 8;

// Whether the bytes at the position carry a RAW signature (TIFF, CIFF, or a camera maker's own
// header). Cheap: it only looks at the first bytes. Position restored.
bool HasRAWSignature(TStream &Stream);
// True when LibRaw identifies a camera in the stream; position restored.
bool IsRAWStream(TStream &Stream);

void ReadRAWStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress);

// Straighten the 45-degree layout of an pxRGB48 or px24RGB picture in place.
void UnrotateFujiImage16(TPxBitmap &Bitmap);
void UnrotateFujiImage8(TPxBitmap &Bitmap);

// Walks a Canon CIFF stream from its position: texts, sizes, maker-note arrays and the smallest JPEG
// thumbnail go into Params. Anything else is left as it was.
void ReadCIFFInfo(TStream &Stream, TIOParamsVals &Params);

// The curve of the output stage: entry i scales a pixel of magnitude i (0 maps to 0).
void BuildRAWCurve(double Gamma, double Brightness, int White, bool SixteenBit, double *Curve65536);
// White point from a histogram of 8192 bins over magnitude / 8: the bin where the running count from the
// top first exceeds Part x Pixels, times 16 (at least 1).
int RAWWhitePoint(const uint32_t *Histogram8192, int64_t Pixels, double Part);
