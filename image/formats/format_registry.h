// The format codes, the format registry and content detection. Every image format has a small code
// (1 TIFF ... 20 camera RAW, 0 = none); the registry holds one record per format with its description,
// extensions and abilities; detection finds a stream's format from its bytes and reconciles a file's
// content with its extension.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <functional>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

enum : int {
    ioUnknown = 0,
    ioTIFF = 1,
    ioGIF = 2,
    ioJPEG = 3,
    ioPCX = 4,
    ioBMP = 5,
    ioICO = 6,
    ioCUR = 7,
    ioPNG = 8,
    ioWMF = 9,
    ioEMF = 10,
    ioTGA = 11,
    ioPXM = 12,
    ioJP2 = 13,
    ioJ2K = 14,
    ioAVI = 15,
    ioWBMP = 16,
    ioPS = 17,
    ioPDF = 18,
    ioDCX = 19,
    ioRAW = 20
};

using TFormatReadProc = void (*)(TStream &, TPxBitmap &, TIOParamsVals &, TProgressRecord &, bool ParamsOnly);
using TFormatWriteProc = void (*)(TStream &, TPxBitmap &, TIOParamsVals &, TProgressRecord &);
using TFormatProbeProc = bool (*)(TStream &);

struct FormatRecord {
    int Code = 0;
    AnsiString Description;
    // Upper-case extensions without dot, separated by ";".
    AnsiString Extensions;
    uint16_t DialogPages = 0;
    TFormatReadProc ReadProc = nullptr;
    TFormatWriteProc WriteProc = nullptr;
    TFormatProbeProc ProbeProc = nullptr;
};

// The GIF LZW coders; the GIF row can read and write only while they are installed.
extern void *GIFDecodeProc;
extern void *GIFEncodeProc;

const FormatRecord *FindFormatByType(int Code);
const FormatRecord *FindFormatByExtension(const AnsiString &Extension);
AnsiString GetFormatExtension(int Code, int Index);
int CountFormatExtensions(int Code);
int AddFormatRecord(const FormatRecord &Record);
int FormatRecordCount();
const FormatRecord &FormatRecordAt(int Index);
void UpdateGIFFormatAvailability();

// Never raise: an unreadable, short or unknown stream gives 0. The position is restored.
int DetectStreamFormat(TStream &Stream);
// With Verify the content must agree with the file name's extension (icons and cursors excepted).
int DetectFileFormat(const AnsiString &FileName, bool Verify);

bool IsAVIStream(TStream &Stream);
bool IsICOStream(TStream &Stream);
bool IsCURStream(TStream &Stream);
bool IsTGAStream(TStream &Stream);
bool IsPXMStream(TStream &Stream);
bool IsJP2Stream(TStream &Stream);
bool IsJ2KStream(TStream &Stream);
bool IsDCXStream(TStream &Stream);
