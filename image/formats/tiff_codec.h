// TIFF reading and writing. The reader takes one page (directory) of a TIFF structure into a bitmap
// and the parameter record: strips or tiles, uncompressed, PackBits, LZW, the fax codings, JPEG (new
// and old style), 1 to 16 bits, grey, palette, RGB(A), CMYK and CIE L*a*b*. The writer writes one page
// of a little-endian file with its choices taken from the record (normalised first).
#pragma once

#include <cstdint>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// Reads page Params->TIFFImageIndex (no page without Params) and sets PageCount to the directories
// walked. ThumbnailMode refuses pages above 300 x 300; NoAlpha keeps alpha samples out of the bitmap's
// alpha channel; HeaderAtPosition counts offsets from the stream's position. Failures set the abort
// flag of Progress. Bitmap may be null (count only).
void ReadTIFFStream(TPxBitmap *Bitmap, TStream &Stream, int &PageCount, bool ThumbnailMode, bool NoAlpha,
                    bool HeaderAtPosition, bool ParamsOnly, TProgressRecord &Progress, TIOParamsVals *Params);

// Directories in the chain of the TIFF structure at the stream's position.
int CountTIFFPages(TStream &Stream);

// Writes Bitmap (null: tags only) as one page at the stream's position; returns the pages written (1).
// A failed write sets the abort flag of Progress.
int WriteTIFFStream(TStream &Stream, TPxBitmap *Bitmap, TProgressRecord &Progress, TIOParamsVals &Params);

// Numerator and denominator for a value written as a TIFF rational.
void DoubleToTIFFRational(double Value, int32_t &Numerator, int32_t &Denominator);
