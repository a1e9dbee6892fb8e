// JPEG reading and writing over libjpeg. The library reports errors by calling back; those callbacks
// longjmp to small frames that hold nothing with a destructor, so no C++ exception ever crosses the
// library and nothing leaks. Compressed data moves through the component's streams in 64 KiB blocks.
#pragma once

#include "platform/core/exceptions.h"

#include <cstdint>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

class EPxJpegException : public Exception {
  public:
    using Exception::Exception;
};

// Position of the first FF D8 FF among the 100 positions from the current one, or -1; position kept.
int64_t FindJPEGStart(TStream &Stream);

// Reads one JPEG image from Stream's position. Failures end in the progress record's abort flag.
// TablesStream (or nullptr) holds an abbreviated table-only datastream.
void ReadJPEGStream(TStream &Stream, TStream *TablesStream, TPxBitmap &Bitmap, bool ReadMetadata, bool RawYCbCr,
                    bool ParamsOnly, TProgressRecord &Progress, TIOParamsVals &Params);

// Writes a px24RGB or px1g bitmap. A failed stream write sets the abort flag; a library error also
// raises EPxJpegException.
void WriteJPEGStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
