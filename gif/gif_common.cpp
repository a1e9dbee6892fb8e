// Common routines of the GIF pictures.
#include "gif/gif_common.h"

#include "platform/core/streams.h"

#include <cstring>

namespace gif {

uint64_t FramePixelCap = MaxFramePixels;

void CheckPixelCount(uint64_t Width, uint64_t Height, uint64_t Cap, const char *What) {
    if (Width * Height > Cap)
        RaiseGIFError(AnsiString(What) + " too large (" + std::to_string(Width) + " x " + std::to_string(Height) +
                      " pixels)");
}

} // namespace gif

void RaiseGIFError(const AnsiString &Message) { throw GIFException(Message); }

void ReadExact(TStream *Stream, void *Buffer, int64_t N) {
    if (N > 0 && Stream->Read(Buffer, N) != N)
        RaiseGIFError("Premature end of data");
}

int ReadByteFromStream(TStream *Stream) {
    uint8_t b = 0;
    return Stream->Read(&b, 1) == 1 ? b : -1;
}

void WriteByteToStream(TStream *Stream, uint8_t Byte) { Stream->WriteBuffer(&Byte, 1); }

int RowBytes(int Pixels, int BitsPerPixel, int Alignment) {
    const int64_t bits = int64_t(Pixels) * BitsPerPixel;
    return int(((bits + Alignment - 1) & ~int64_t(Alignment - 1)) / 8);
}

int BitsForColors(int Count) {
    if (Count <= 0)
        return 0;
    int n = 1;
    while ((1 << n) < Count)
        ++n;
    return n;
}

TDIBReader::TDIBReader(TBitmap *Bitmap, TPixelFormat Format) : TDIB(Bitmap, Format) { Bitmap->SetPixelFormat(Format); }

uint8_t *TDIBReader::Scanline(int Row) { return static_cast<uint8_t *>(FBitmap->ScanLine(Row)); }

namespace {
void Put16(std::vector<uint8_t> &v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}
} // namespace

TDIBWriter::TDIBWriter(TBitmap *Bitmap, TPixelFormat Format, int Width, int Height, const TGIFPalette &Palette)
    : TDIB(Bitmap, Format), FHeight(Height), FWidth(Width), FPalette(Palette) {
    if (Format != pf8bit && Format != pf24bit)
        RaiseGIFError("Unsupported PixelFormat");
    if (Width <= 0 || Height <= 0)
        RaiseGIFError("Invalid image dimensions");
}

TDIBWriter::~TDIBWriter() {
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; the bitmap simply keeps its previous content.
    }
}

void TDIBWriter::CreateDIB() {
    const int bits = FPixelFormat == pf8bit ? 8 : 24;
    FHeader.assign(bits == 8 ? 40 + 256 * 4 : 40, 0);
    Put32(FHeader, 0, 40);
    Put32(FHeader, 4, uint32_t(FWidth));
    Put32(FHeader, 8, uint32_t(FHeight));
    Put16(FHeader, 12, 1);
    Put16(FHeader, 14, uint16_t(bits));
    if (bits == 8) {
        const size_t n = std::min<size_t>(FPalette.size(), 256);
        for (size_t i = 0; i < n; ++i) {
            FHeader[40 + i * 4] = FPalette[i].Blue;
            FHeader[40 + i * 4 + 1] = FPalette[i].Green;
            FHeader[40 + i * 4 + 2] = FPalette[i].Red;
        }
        Put32(FHeader, 32, 256);
        Put32(FHeader, 36, uint32_t(n));
    }
    gif::CheckPixelCount(uint64_t(RowBytes(FWidth, bits, 32)), uint64_t(FHeight), uint64_t(picturelimits::MaxBytes), "Bitmap");
    try {
        FPixels.assign(size_t(RowBytes(FWidth, bits, 32)) * size_t(FHeight), 0);
    } catch (const std::bad_alloc &) {
        FHeader.clear();
        throw EOutOfMemory("Failed to allocate memory for GIF DIB");
    }
}

size_t TDIBWriter::RowOffset(int Row) const {
    const int bits = FPixelFormat == pf8bit ? 8 : 24;
    return size_t(FHeight - 1 - Row) * size_t(RowBytes(FWidth, bits, 32));
}

uint8_t *TDIBWriter::Scanline(int Row) {
    if (FPixels.empty())
        CreateDIB();
    if (FPixels.empty())
        RaiseGIFError("Image has no DIB");
    if (Row < 0 || Row >= FHeight)
        throw EInvalidGraphicOperation("Scan line index out of range");
    return FPixels.data() + RowOffset(Row);
}

void TDIBWriter::Flush() {
    if (FPixels.empty())
        return;
    std::vector<uint8_t> file(14 + FHeader.size() + FPixels.size());
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, uint32_t(14 + FHeader.size()));
    std::memcpy(file.data() + 14, FHeader.data(), FHeader.size());
    std::memcpy(file.data() + 14 + FHeader.size(), FPixels.data(), FPixels.size());
    FPixels.clear();
    FHeader.clear();
    FBitmap->LoadFromBytes(file.data(), file.size());
}
