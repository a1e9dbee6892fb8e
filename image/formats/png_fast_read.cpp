#include "image/formats/png_fast_read.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/pixel_helpers.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"
#include "platform/graphics/page_warmer.h"
#include "platform/system/heap_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <libdeflate.h>

namespace {

uint32_t BigEndian32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool ReadAll(TStream &Stream, void *Buffer, int64_t Count) {
    try {
        return Stream.Read(Buffer, Count) == Count;
    } catch (...) { // a failing stream is the library road's to report
        return false;
    }
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One chunk's header, and its data read and checked against its CRC.
struct TChunk {
    uint8_t Head[8];
    uint32_t Length() const { return BigEndian32(Head); }
    bool Is(const char *Type) const { return std::memcmp(Head + 4, Type, 4) == 0; }
    bool Critical() const { return Head[4] >= 'A' && Head[4] <= 'Z'; }
    bool WellNamed() const { return IsLetter(Head[4]) && IsLetter(Head[5]) && IsLetter(Head[6]) && IsLetter(Head[7]); }
};

bool ReadBody(TStream &Stream, const TChunk &Chunk, uint8_t *Data) {
    uint8_t crc[4];
    if (!ReadAll(Stream, Data, Chunk.Length()) || !ReadAll(Stream, crc, 4))
        return false;
    uint32_t sum = libdeflate_crc32(0, Chunk.Head + 4, 4);
    if (Chunk.Length() > 0) // a null buffer would restart the sum, as in zlib
        sum = libdeflate_crc32(sum, Data, Chunk.Length());
    return sum == BigEndian32(crc);
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// The five row filters, undone in place; Prior is the row above, already undone (zeros above the
// first row). The rows never overlap. Left-hand filters run a pixel a step with the pixel to the left
// held in registers: each channel is a chain of its own, and none waits on a store.
uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int pa = std::abs(int(b) - c), pb = std::abs(int(a) - c), pc = std::abs(int(a) + b - 2 * c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

template <int Bpp>
bool Unfilter(uint8_t Filter, uint8_t *__restrict Row, const uint8_t *__restrict Prior, size_t Bytes) {
    uint8_t left[Bpp], upLeft[Bpp];
    switch (Filter) {
    case 0:
        return true;
    case 1:
        for (int c = 0; c < Bpp; ++c)
            left[c] = Row[c];
        for (size_t i = Bpp; i < Bytes; i += Bpp)
            for (int c = 0; c < Bpp; ++c)
                Row[i + c] = left[c] = uint8_t(Row[i + c] + left[c]);
        return true;
    case 2:
        for (size_t i = 0; i < Bytes; ++i)
            Row[i] = uint8_t(Row[i] + Prior[i]);
        return true;
    case 3:
        for (int c = 0; c < Bpp; ++c)
            Row[c] = left[c] = uint8_t(Row[c] + (Prior[c] >> 1));
        for (size_t i = Bpp; i < Bytes; i += Bpp)
            for (int c = 0; c < Bpp; ++c)
                Row[i + c] = left[c] = uint8_t(Row[i + c] + ((left[c] + Prior[i + c]) >> 1));
        return true;
    case 4:
        for (int c = 0; c < Bpp; ++c) {
            Row[c] = left[c] = uint8_t(Row[c] + Prior[c]);
            upLeft[c] = Prior[c];
        }
        for (size_t i = Bpp; i < Bytes; i += Bpp)
            for (int c = 0; c < Bpp; ++c) {
                const uint8_t up = Prior[i + c];
                Row[i + c] = left[c] = uint8_t(Row[i + c] + Paeth(left[c], up, upLeft[c]));
                upLeft[c] = up;
            }
        return true;
    default:
        return false;
    }
}

} // namespace

TPNGFastRows ReadPNGRowsFast(TStream &Stream, TPxBitmap &Bitmap, TPxBitmap *Alpha, int Width, int Height, int Channels,
                             TProgressRecord &Progress) {
    if ((Channels != 3 && Channels != 4) || (Channels == 4) != (Alpha != nullptr) || Width <= 0 || Height <= 0)
        return TPNGFastRows::Declined;
    const size_t rowBytes = size_t(Width) * size_t(Channels);
    const size_t rawSize = (rowBytes + 1) * size_t(Height);

    // The IDAT run, gathered. One chunk larger than the whole picture unpacked, or larger than the
    // library's chunk limit, is left to the library, which may refuse it.
    TChunk chunk;
    int64_t at;
    try {
        at = Stream.Position();
    } catch (...) {
        return TPNGFastRows::Declined;
    }
    if (at < 8)
        return TPNGFastRows::Declined;
    Stream.SetPosition(at - 8);
    if (!ReadAll(Stream, chunk.Head, 8) || !chunk.Is("IDAT"))
        return TPNGFastRows::Declined;
    const uint32_t idatLimit = uint32_t(std::max<size_t>(PNGMaxChunkBytes, std::min<size_t>(rawSize, 0x7fffffffu)));
    int64_t left;
    try {
        left = Stream.Size() - at;
    } catch (...) {
        return TPNGFastRows::Declined;
    }
    if (left <= 0)
        return TPNGFastRows::Declined;
    // The IDAT data cannot be more than what is left of the stream. One block holds it and the rows
    // unpacked.
    const size_t packedRoom = (size_t(left) + 63) & ~size_t(63);
    if (packedRoom > SIZE_MAX - rawSize)
        return TPNGFastRows::Declined;
    heap_pages::TScratchBlock scratch{packedRoom + rawSize};
    if (!scratch.Data())
        return TPNGFastRows::Declined;
    uint8_t *const packed = scratch.Data(), *const raw = packed + packedRoom;
    // The rows unpacked are first written well after the block is made: on a machine that traps the
    // first write to each page (fresh memory on a virtual machine), those writes are taken meanwhile
    // on a thread of their own, while the file is gathered (a picture's block does the same for
    // itself). Large blocks only: a thread costs more than the first writes of a few pages. Stopped
    // before the scratch block goes.
    TPageWarmer rawWarmer;
    if (rawSize >= heap_pages::TableBlockMinimum)
        rawWarmer.Start(raw, rawSize, TWarmMemory::Populated);
    size_t packedSize = 0;
    while (chunk.Is("IDAT")) {
        const uint32_t length = chunk.Length();
        if (length > idatLimit || length > size_t(left) - packedSize)
            return TPNGFastRows::Declined;
        if (!ReadBody(Stream, chunk, packed + packedSize) || !ReadAll(Stream, chunk.Head, 8))
            return TPNGFastRows::Declined;
        packedSize += length;
    }
    // Everything after the picture, up to IEND, must be whole: ancillary chunks of a size the library
    // takes, with good checksums.
    std::vector<uint8_t> body;
    while (!chunk.Is("IEND")) {
        if (chunk.Critical() || !chunk.WellNamed() || chunk.Length() > PNGMaxChunkBytes)
            return TPNGFastRows::Declined;
        body.resize(chunk.Length());
        if (!ReadBody(Stream, chunk, body.data()) || !ReadAll(Stream, chunk.Head, 8))
            return TPNGFastRows::Declined;
    }
    if (chunk.Length() != 0 || !ReadBody(Stream, chunk, nullptr))
        return TPNGFastRows::Declined;

    // A 32 KiB window and no preset dictionary, as the library's own inflate expects; the stream must
    // end exactly with the IDAT data and give exactly the rows.
    const uint8_t *z = packed;
    if (packedSize < 2 || z[0] != 0x78 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20))
        return TPNGFastRows::Declined;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater)
        return TPNGFastRows::Declined;
    size_t used = 0, made = 0;
    if (libdeflate_zlib_decompress_ex(inflater.get(), z, packedSize, raw, rawSize, &used, &made) !=
            LIBDEFLATE_SUCCESS ||
        used != packedSize || made != rawSize)
        return TPNGFastRows::Declined;

    // A bad filter type declines even after rows were delivered: the library road reads them all again.
    const std::vector<uint8_t> zeros(rowBytes, 0);
    const uint8_t *prior = zeros.data();
    for (int y = 0; y < Height; ++y) {
        uint8_t *src = raw + size_t(y) * (rowBytes + 1) + 1;
        const bool ok =
            Channels == 3 ? Unfilter<3>(src[-1], src, prior, rowBytes) : Unfilter<4>(src[-1], src, prior, rowBytes);
        if (!ok)
            return TPNGFastRows::Declined;
        prior = src;
        auto *out = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        if (Channels == 3) {
            CopyRGBSwapped(out, src, Width);
        } else {
            auto *a = static_cast<uint8_t *>(Alpha->ScanLine(y));
            for (int x = 0; x < Width; ++x, src += 4, out += 3)
                out[0] = src[2], out[1] = src[1], out[2] = src[0], a[x] = src[3];
        }
        Progress.Step();
        if (Progress.Aborted())
            return TPNGFastRows::Stopped;
    }
    return TPNGFastRows::Read;
}
