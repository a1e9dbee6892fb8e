// JPEG 2000 reading and writing (JP2 files and bare code streams) over OpenJPEG. The library reads and
// writes the caller's TStream directly through a small stream binding; it reports its errors by return
// value, so nothing longjmps and nothing throws through it.
#pragma once

#include "platform/core/streams.h"

#include <cstdint>

class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// A file stream on a fresh temporary file (mkstemp: 0600, close-on-exec) in ImageTempFolder or the
// system's temporary folder; the file is deleted when the stream is freed.
class TPxTmpStream : public THandleStream {
  public:
    TPxTmpStream();
    ~TPxTmpStream() override;
    TPxTmpStream(const TPxTmpStream &) = delete;
    TPxTmpStream &operator=(const TPxTmpStream &) = delete;
    const AnsiString &FileName() const { return FFileName; }

  private:
    AnsiString FFileName;
};

// The probes IsJP2Stream and IsJ2KStream live with the other content probes (format_registry.h).

// Grey, RGB or YCbCr of any precision and sub-sampling into px24RGB (px1g for one 1-bit component).
// Anything unreadable sets the abort flag and leaves the bitmap untouched.
void ReadJPEG2000Stream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                        TProgressRecord &Progress);
// Format 0: JP2 file, 1: code stream. Reads px24RGB or px1g rows; J2000ColorSpace 0 grey, 1 or 2 RGB,
// J2000Rate (1.0 and above: lossless) and J2000Progression (0 LRCP, 1 RLCP). A failed encode or
// stream write sets the abort flag.
void WriteJPEG2000Stream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, int Format,
                         TProgressRecord &Progress);
