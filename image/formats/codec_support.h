// Small pieces the own-code codecs share: the bytes of a stream held in memory behind a reader that
// never reads past its end (missing bytes read as 0), a writer that gathers a file in memory and hands
// it to the stream in one checked write, and the check of a declared picture size against the bytes
// that could fill it.
#pragma once

#include "image/core/util/pixel_helpers.h"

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

class TByteReader {
  public:
    TByteReader(const uint8_t *Data, size_t Size) : FData(Data), FSize(Size) {}
    explicit TByteReader(const std::vector<uint8_t> &Data) : FData(Data.data()), FSize(Data.size()) {}

    size_t Pos() const { return FPos; }
    size_t Size() const { return FSize; }
    void Seek(size_t Pos) { FPos = Pos; }
    // Positions past the end are kept, so that a caller can tell how much data was missing.
    void Skip(size_t N) { FPos = N > (SIZE_MAX >> 1) - FPos ? (SIZE_MAX >> 1) : FPos + N; }
    size_t Left() const { return FPos < FSize ? FSize - FPos : 0; }
    bool AtEnd() const { return FPos >= FSize; }
    const uint8_t *Data() const { return FData; }

    uint8_t U8() { return FPos < FSize ? FData[FPos++] : (++FPos, 0); }
    uint16_t Le16() {
        const uint16_t lo = U8();
        return uint16_t(lo | (U8() << 8));
    }
    uint32_t Le32() {
        const uint32_t lo = Le16();
        return lo | (uint32_t(Le16()) << 16);
    }
    // Copies N bytes; those past the end are 0. Returns how many came from the data.
    size_t Read(void *To, size_t N) {
        const size_t have = Left() < N ? Left() : N;
        if (have)
            std::memcpy(To, FData + FPos, have);
        if (have < N)
            std::memset(static_cast<uint8_t *>(To) + have, 0, N - have);
        FPos += N;
        return have;
    }

  private:
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

class TByteWriter {
  public:
    // Starting with room also keeps GCC 12 at -O3 from misreading the first growth of an empty vector
    // (-Wstringop-overflow false positives).
    TByteWriter() { Bytes.reserve(256); }
    std::vector<uint8_t> Bytes;
    size_t Pos() const { return Bytes.size(); }
    void U8(uint8_t V) { Bytes.push_back(V); }
    void Le16(uint32_t V) {
        U8(uint8_t(V));
        U8(uint8_t(V >> 8));
    }
    void Le32(uint32_t V) {
        Le16(V & 0xFFFF);
        Le16(V >> 16);
    }
    void Put(const void *Data, size_t N) {
        const auto *p = static_cast<const uint8_t *>(Data);
        Bytes.insert(Bytes.end(), p, p + N);
    }
    void Zeros(size_t N) { Bytes.insert(Bytes.end(), N, 0); }
    void Str(const std::string &S) { Put(S.data(), S.size()); }
    void PatchLe16(size_t At, uint32_t V) {
        Bytes[At] = uint8_t(V);
        Bytes[At + 1] = uint8_t(V >> 8);
    }
    void PatchLe32(size_t At, uint32_t V) {
        PatchLe16(At, V & 0xFFFF);
        PatchLe16(At + 2, V >> 16);
    }
    // Writes everything to Stream; a short write raises the abort flag. False when it did.
    bool Flush(TStream &Stream, TProgressRecord &Progress);
};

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
