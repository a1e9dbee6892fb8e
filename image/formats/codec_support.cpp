#include "image/formats/codec_support.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/image_limits.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <cmath>

namespace pxcodec {

std::vector<uint8_t> ReadRest(TStream &Stream, int64_t Limit) {
    const int64_t pos = Stream.Position();
    int64_t n = Stream.Size() - pos;
    if (Limit > 0 && n > Limit)
        n = Limit;
    if (n <= 0)
        return {};
    pximage::CheckBlockSize(n);
    std::vector<uint8_t> bytes(size_t(n), 0);
    const int64_t got = Stream.Read(bytes.data(), n);
    bytes.resize(size_t(got < 0 ? 0 : got));
    return bytes;
}

std::vector<uint8_t> Peek(TStream &Stream, int64_t N) {
    const int64_t pos = Stream.Position();
    std::vector<uint8_t> buf(size_t(N), 0);
    const int64_t got = Stream.Read(buf.data(), N);
    buf.resize(size_t(got < 0 ? 0 : got));
    Stream.SetPosition(pos);
    return buf;
}

bool FlushBytes(const TByteWriter &Writer, TStream &Stream, TProgressRecord &Progress) {
    bool error = false;
    SafeStreamWrite(&Stream, error, Writer.Bytes.data(), int64_t(Writer.Bytes.size()));
    if (error)
        Progress.Abort();
    return !error;
}

void CheckDeclaredSize(int64_t Width, int64_t Height, int64_t DataBytes, int64_t PixelsPerByte) {
    pximage::CheckImageSize(Width, Height, 32);
    // A little slack so that tiny files of tiny pictures always pass.
    if (Width * Height > (DataBytes + 64) * PixelsPerByte)
        throw EPxImageLimit("The picture declares more pixels than its data can hold");
}

void AllocatePicture(TPxBitmap &Bitmap, int Width, int Height, TPxPixelFormat Format) {
    Bitmap.RemoveAlphaChannel();
    Bitmap.Allocate(Width, Height, Format);
    Bitmap.Fill(0);
}

int DpiFromPixelsPerMetre(int32_t PixelsPerMetre, int Default) {
    const int dpi = int(std::nearbyint(double(PixelsPerMetre) / 100.0 * 2.54));
    return dpi < 1 ? Default : dpi;
}

int PixelsPerMetreFromDpi(int Dpi) { return int(std::nearbyint(double(Dpi) / 2.54 * 100.0)); }

std::unique_ptr<TPxBitmap> As24(TPxBitmap &Source) {
    if (Source.PixelFormat() == px24RGB)
        return nullptr;
    auto copy = std::make_unique<TPxBitmap>();
    copy->Assign(&Source);
    copy->ConvertTo(px24RGB);
    return copy;
}

} // namespace pxcodec

namespace pxcodec {

TIndexedLayout ChooseIndexedLayout(const TRGB *Palette, int Bits, bool Native) {
    const TRGB black{0, 0, 0}, white{255, 255, 255};
    if (Bits == 1 && Palette[0] == black && Palette[1] == white)
        return {px1g, false};
    if (Bits == 1 && Palette[0] == white && Palette[1] == black)
        return {px1g, true};
    return {Native ? px8p : px24RGB, false};
}

void AllocateIndexed(TPxBitmap &Bitmap, int Width, int Height, const TIndexedLayout &Layout, const TRGB *Palette,
                     int Bits) {
    AllocatePicture(Bitmap, Width, Height, Layout.Format);
    if (Layout.Format == px8p) {
        for (int i = 0; i < 256; ++i)
            Bitmap.SetPaletteColor(i, PackRGB(Palette[i]));
        Bitmap.PaletteSizeForConversion = 1 << (Bits > 8 ? 8 : Bits);
    }
}

void PutIndexRow(TPxBitmap &Bitmap, int Y, const uint8_t *Indices, int Width, const TIndexedLayout &Layout,
                 const TRGB *Palette) {
    auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(Y));
    switch (Layout.Format) {
    case px1g: {
        const uint8_t on = Layout.Invert ? 0 : 1;
        std::memset(row, 0, size_t(Width + 7) / 8);
        for (int x = 0; x < Width; ++x)
            if ((Indices[x] != 0 ? 1 : 0) == on)
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        break;
    }
    case px8p:
        std::memcpy(row, Indices, size_t(Width));
        break;
    default:
        for (int x = 0; x < Width; ++x, row += 3) {
            const TRGB c = Palette[Indices[x]];
            row[0] = c.b;
            row[1] = c.g;
            row[2] = c.r;
        }
        break;
    }
}

void UnpackIndices(const uint8_t *Packed, int Bits, int Width, uint8_t *Indices) {
    if (Bits == 8) {
        std::memcpy(Indices, Packed, size_t(Width));
        return;
    }
    const int perByte = 8 / Bits, mask = (1 << Bits) - 1;
    for (int x = 0; x < Width; ++x) {
        const int shift = 8 - Bits * (x % perByte + 1);
        Indices[x] = uint8_t((Packed[x / perByte] >> shift) & mask);
    }
}

} // namespace pxcodec
