// Common routines of the GIF pictures: the error type, exact and single-byte stream reads, the row and
// bit-count formulas, the size caps every decoder path checks, and the row-wise bitmap reader and writer.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture_limits.h"

#include <cstdint>
#include <vector>

class TStream;

class GIFException : public EInvalidGraphic {
  public:
    using EInvalidGraphic::EInvalidGraphic;
};

namespace gif {

// A frame and the logical screen hold at most as many pixels as any picture of the program, far
// below what a forged 65535 x 65535 descriptor would ask for.
constexpr uint64_t MaxFramePixels = uint64_t(picturelimits::MaxPixels);
constexpr uint64_t MaxScreenPixels = uint64_t(picturelimits::MaxPixels);
// The frame cap in force (MaxFramePixels; the fuzz target lowers it to keep each run short).
extern uint64_t FramePixelCap;
// Clipboard data from other programs is read whole; past this it is refused.
constexpr uint64_t MaxClipboardBytes = uint64_t(64) << 20;

// Raises GIFException when Width x Height passes Cap (computed in 64 bits).
void CheckPixelCount(uint64_t Width, uint64_t Height, uint64_t Cap, const char *What);

} // namespace gif

using TGIFPalette = std::vector<TPaletteEntry>;

[[noreturn]] void RaiseGIFError(const AnsiString &Message);
// Reads exactly N bytes or raises "Premature end of data".
void ReadExact(TStream *Stream, void *Buffer, int64_t N);
// The next byte, or -1 at the end of the stream ("no byte": never taken for a 0).
int ReadByteFromStream(TStream *Stream);
void WriteByteToStream(TStream *Stream, uint8_t Byte);
int RowBytes(int Pixels, int BitsPerPixel, int Alignment);
int BitsForColors(int Count);

class TDIB {
  public:
    TDIB(TBitmap *Bitmap, TPixelFormat Format) : FBitmap(Bitmap), FPixelFormat(Format) {}
    virtual ~TDIB() = default;
    virtual uint8_t *Scanline(int Row) = 0;
    TPixelFormat PixelFormat() const { return FPixelFormat; }

  protected:
    TBitmap *FBitmap;
    TPixelFormat FPixelFormat;
};

// Converts the bitmap to the wanted format and hands out its own rows.
class TDIBReader : public TDIB {
  public:
    TDIBReader(TBitmap *Bitmap, TPixelFormat Format);
    uint8_t *Scanline(int Row) override;
};

// Builds an 8 or 24-bit bottom-up DIB in memory; destroying the writer loads it into the bitmap.
class TDIBWriter : public TDIB {
  public:
    TDIBWriter(TBitmap *Bitmap, TPixelFormat Format, int Width, int Height, const TGIFPalette &Palette);
    ~TDIBWriter() override;
    uint8_t *Scanline(int Row) override;
    // The header block (40 bytes, plus 256 quads for 8 bits) as it will be stored.
    const std::vector<uint8_t> &Header() const { return FHeader; }
    // Offset of Row in the pixel block.
    size_t RowOffset(int Row) const;

  private:
    int FHeight, FWidth;
    TGIFPalette FPalette;
    std::vector<uint8_t> FHeader;
    std::vector<uint8_t> FPixels;
    void CreateDIB();
    void Flush();
};
