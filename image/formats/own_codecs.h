// The formats whose codecs are the library's own code (BMP, icons, cursors, PNM, WBMP, PCX, DCX, GIF,
// TGA): one entry for the I/O component's load, save and parameters-only roads.
#pragma once

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

bool IsOwnCodecFormat(int Code);
// Reads the picture (or with ParamsOnly its parameters) of format Code; bad data raises the abort flag.
void ReadOwnCodec(int Code, TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress,
                  bool ParamsOnly);
// Writes Bitmap as format Code (false for a format without a writer).
bool WriteOwnCodec(int Code, TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
