// One frame of a GIF file into a bitmap, a bitmap as a single-frame GIF, and the walk that counts (and
// can drop) frames. The LZW coding is the GIF picture library's, reached through the coders the
// parameter record or the global variables hold.
#pragma once

#include "image/core/util/pixel_helpers.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <vector>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// Reads frame Params.GIFImageIndex; FrameCount receives the frames seen. Transparent pixels get alpha 0
// in the bitmap's alpha channel unless NoMask.
void ReadGIFStream(TStream &Stream, TPxBitmap &Bitmap, int &FrameCount, bool NoMask, bool ParamsOnly,
                   TProgressRecord &Progress, TIOParamsVals &Params);
void WriteGIFStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
// The same into a file of its own. The picture goes to a temporary file renamed over the target only when
// the write succeeded, so a failed write leaves the old file (or none) rather than a partial one; the
// failure shows as the aborted progress. Raises EFCreateError when the temporary file cannot be made.
void WriteGIFFile(const AnsiString &FileName, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);

// What a read puts into the record about the frame it reads: its place, size, graphic control values and
// colour table (Table points at 2^Bits entries: the local table, else the global one).
struct TGIFFrameInfo {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Delay = 0, Action = 0, TranspIndex = 0, Bits = 8;
    bool Transparent = false, Interlaced = false;
    const TRGB *Table = nullptr;
};
void ApplyGIFFrameInfo(const TGIFFrameInfo &Frame, TIOParamsVals &Params);
struct TGIFFrameRecord {
    TGIFFrameInfo Info; // Info.Table points into Table
    std::vector<TRGB> Table;
};
// Every frame's values in one walk of the file: the record of frame i of a parameters-only read is Params
// (which receives the file's values: version, screen, background, comments, image count) with
// ApplyGIFFrameInfo of entry i. Empty for a file that is not a GIF.
std::vector<TGIFFrameRecord> ReadGIFFrameRecords(TStream &Stream, TIOParamsVals &Params);
// The file's values of such a record (what the walk put into Params) into another.
void CopyGIFFileValues(const TIOParamsVals &From, TIOParamsVals &To);

// Copies the file block by block without frame Drop (-1: none) and returns the frames copied; with
// WriteBack the copy replaces the file (through a temporary file). 0 for a file that is not a GIF.
int ScanGIFFrames(const AnsiString &FileName, int Drop, bool WriteBack);
// The frames of the GIF at the stream's position (0 for no GIF); the position is restored.
int CountGIFFrames(TStream &Stream);

// The coders installed at start-up into GIFDecodeProc and GIFEncodeProc.
bool GIFLZWDecompress(TStream &Stream, int Height, int Width, bool Interlaced, uint8_t *Pixels);
void GIFLZWCompress(TStream &Stream, int Height, int Width, bool Interlaced, const uint8_t *Pixels, int BitsPerPixel);
