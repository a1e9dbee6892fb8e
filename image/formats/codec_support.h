// Small pieces the own-code codecs share: the bytes of a stream held in memory (read through the
// platform's bounded byte reader), the hand-over of a file gathered in memory to the stream in one
// checked write, and the check of a declared picture size against the bytes that could fill it.
#pragma once

#include "image/core/util/pixel_helpers.h"
#include "platform/core/byte_io.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TPxBitmap;
struct TProgressRecord;
enum TPxPixelFormat : uint8_t;

namespace pxcodec {

// The rest of the stream from its position, at most Limit bytes (<= 0: all). The position moves on.
std::vector<uint8_t> ReadRest(TStream &Stream, int64_t Limit = 0);

// Up to N bytes at the stream's position; the position is put back.
std::vector<uint8_t> Peek(TStream &Stream, int64_t N);

// Writes what the writer gathered to Stream; a short write raises the abort flag. False when it did.
bool FlushBytes(const TByteWriter &Writer, TStream &Stream, TProgressRecord &Progress);

// Refuses (EPxImageLimit) a picture whose pixel count the DataBytes that remain could not fill even at
// the densest coding the format has (PixelsPerByte), so that a few forged header bytes never allocate
// a huge picture. Also checks the image limits.
void CheckDeclaredSize(int64_t Width, int64_t Height, int64_t DataBytes, int64_t PixelsPerByte);

// Allocates Bitmap (alpha channel dropped) after the limit checks; the new picture is zero-filled.
void AllocatePicture(TPxBitmap &Bitmap, int Width, int Height, TPxPixelFormat Format);

// Round(pixels per metre / 100 x 2.54), or the default when that gives below 1.
int DpiFromPixelsPerMetre(int32_t PixelsPerMetre, int Default);
int PixelsPerMetreFromDpi(int Dpi);

// A copy of Source brought to px24RGB (nullptr when Source already is; use Source then).
std::unique_ptr<TPxBitmap> As24(TPxBitmap &Source);

} // namespace pxcodec

namespace pxcodec {

// Where palette indices go: px1g for a black-and-white pair (Invert when white comes first), px8p when
// the caller keeps native formats, else px24RGB through the palette.
struct TIndexedLayout {
    TPxPixelFormat Format;
    bool Invert = false;
};
// Palette holds 256 entries (zero-filled past the file's); Bits is the file's index depth.
TIndexedLayout ChooseIndexedLayout(const TRGB *Palette, int Bits, bool Native);
// Allocates Bitmap for the layout; px8p gets the palette and its conversion size.
void AllocateIndexed(TPxBitmap &Bitmap, int Width, int Height, const TIndexedLayout &Layout, const TRGB *Palette,
                     int Bits);
// Stores one row of Width indices into image row Y.
void PutIndexRow(TPxBitmap &Bitmap, int Y, const uint8_t *Indices, int Width, const TIndexedLayout &Layout,
                 const TRGB *Palette);
// Unpacks Width indices of Bits (1, 2, 4, 8) from a packed row, first pixel in the high bits.
void UnpackIndices(const uint8_t *Packed, int Bits, int Width, uint8_t *Indices);

} // namespace pxcodec
