// PCX pictures (1, 4 and 8 bits, 16-colour planar, 24-bit planar; raw or run-length coded) and the
// multipage DCX container of PCX pages.
#pragma once

#include <cstdint>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// Reads the PCX image that starts at the stream's position and takes ByteCount bytes (<= 0: up to the
// end of the stream).
void ReadPCXStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress, int64_t ByteCount);
void WritePCXStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);

// The first four bytes of a DCX container, little endian.
constexpr uint32_t DCXMagic = 987654321u;
// The container's page table holds at most this many offsets.
constexpr int MaxDCXPages = 1024;

// Pages of a DCX stream (0 when the table holds none); the position is restored.
int CountDCXPages(TStream &Stream);
// Reads page Params.DCXImageIndex (clamped to the pages and stored back).
void ReadDCXStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress);
// Inserts Bitmap as a page before page Params.DCXImageIndex (at the end when it equals the page
// count) and rewrites the stream; an empty stream becomes a one-page container.
void InsertDCXPage(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
