// The codec table: one row per image format with everything the library knows of it, its code,
// registry description and extensions, content detector, reader, parameters reader, writer and page
// counter. The format registry's built-in rows, content detection and every road of the I/O component
// (by extension, by content, by code, parameters only, page counts) walk this one table, so a format is
// added or changed in one place.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <span>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// One call of a codec: the stream at the format's data, the picture, its parameters and the progress.
struct TCodecCall {
    TStream &Stream;
    TPxBitmap &Bitmap;
    TIOParamsVals &Params;
    TProgressRecord &Progress;
    bool ParamsOnly = false;
    // False when a 12-byte stream header preceded the data: the offsets inside then count from the
    // stream's start, as the stream writer wrote them.
    bool HeaderAtPosition = true;
};

using TCodecProc = void (*)(TCodecCall &);

// How a file of the format is loaded when it is not simply read by the row's reader.
enum class TFileRoad : uint8_t { Codec, Metafile, Video };

struct TCodec {
    int Code = 0;
    // The registry's description; nullptr for a format the registry does not list (video).
    const char *Description = nullptr;
    // Upper-case extensions without dot, separated by ";".
    const char *Extensions = "";
    uint16_t DialogPages = 0;
    bool (*Detect)(TStream &) = nullptr;
    TCodecProc Read = nullptr;       // pixels and parameters
    TCodecProc ReadParams = nullptr; // parameters only
    TCodecProc Write = nullptr;
    int (*CountPages)(TStream &) = nullptr;
    // The tag of the 12-byte stream header the stream roads read and (with StreamHeaders) write.
    const char *StreamTag = nullptr;
    // The writer takes only 24-bit colour or one bit: other pictures are converted first.
    bool Saveable24 = false;
    TFileRoad FileRoad = TFileRoad::Codec;
    // A loaded file's background colour becomes the component's.
    bool BackgroundFromFile = false;
};

// The rows in the registry's order.
std::span<const TCodec> CodecTable();
const TCodec *FindCodec(int Code);
// Extension with or without its leading dot, any letter case.
const TCodec *FindCodecByExtension(const AnsiString &Extension);
// The format the first bytes at the stream's position show, 0 for none; the position is kept.
int DetectCodec(TStream &Stream);
// Pages, frames or images of a file in Code's format; 1 for a format that holds one picture. A file
// that cannot be opened raises.
int CountPagesInFile(const AnsiString &FileName, int Code);

// Reads the 12-byte stream header (tag, 4 zero bytes, data length) when the stream has one there;
// otherwise the position is kept. Returns the data length, or -1 without a header.
int64_t ReadStreamHeader(TStream &Stream, const char *Tag);
