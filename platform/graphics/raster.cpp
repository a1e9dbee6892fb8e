// Span writing and the raster operations.
#include "platform/graphics/raster.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graphics {

void FillPixels(uint32_t *Pixels, size_t N, uint32_t Pixel) {
    const uint64_t two = uint64_t(Pixel) << 32 | Pixel;
    size_t i = 0;
    if ((reinterpret_cast<uintptr_t>(Pixels) & 7) != 0 && N != 0)
        Pixels[i++] = Pixel;
    for (; i + 8 <= N; i += 8) {
        std::memcpy(Pixels + i, &two, 8);
        std::memcpy(Pixels + i + 2, &two, 8);
        std::memcpy(Pixels + i + 4, &two, 8);
        std::memcpy(Pixels + i + 6, &two, 8);
    }
    for (; i < N; ++i)
        Pixels[i] = Pixel;
}

uint32_t Rop2(TPenMode Mode, uint32_t P, uint32_t D) {
    uint32_t r = 0;
    switch (Mode) {
    case pmBlack:
        r = 0;
        break;
    case pmWhite:
        r = 0xFFFFFF;
        break;
    case pmNop:
        r = D;
        break;
    case pmNot:
        r = ~D;
        break;
    case pmCopy:
        r = P;
        break;
    case pmNotCopy:
        r = ~P;
        break;
    case pmMergePenNot:
        r = P | ~D;
        break;
    case pmMaskPenNot:
        r = P & ~D;
        break;
    case pmMergeNotPen:
        r = ~P | D;
        break;
    case pmMaskNotPen:
        r = ~P & D;
        break;
    case pmMerge:
        r = P | D;
        break;
    case pmNotMerge:
        r = ~(P | D);
        break;
    case pmMask:
        r = P & D;
        break;
    case pmNotMask:
        r = ~(P & D);
        break;
    case pmXor:
        r = P ^ D;
        break;
    case pmNotXor:
        r = ~(P ^ D);
        break;
    }
    return 0xFF000000u | (r & 0xFFFFFFu);
}

uint32_t Rop3(uint8_t Code, uint32_t P, uint32_t S, uint32_t D) {
    switch (Code) { // the common ones without the bit loop
    case 0xCC:
        return S | 0xFF000000u;
    case 0xF0:
        return P | 0xFF000000u;
    case 0xAA:
        return D;
    case 0x00:
        return 0xFF000000u;
    case 0xFF:
        return 0xFFFFFFFFu;
    case 0x55:
        return ~D | 0xFF000000u;
    case 0x66:
        return (S ^ D) | 0xFF000000u;
    case 0x88:
        return (S & D) | 0xFF000000u;
    case 0xEE:
        return (S | D) | 0xFF000000u;
    default:
        break;
    }
    // Bit i of Code is the result for (P, S, D) = (i>>2 & 1, i>>1 & 1, i & 1).
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((Code >> i) & 1))
            continue;
        uint32_t term = ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
        r |= term;
    }
    return r | 0xFF000000u;
}

void TRaster::Write(uint32_t *row, int y, int x0, int x1, const TPaint &Paint) const {
    if (!Paint.Pattern) {
        if (Paint.Mode == pmCopy) {
            FillPixels(row + x0, size_t(x1 - x0), Paint.Pixel);
            return;
        }
        if (Paint.Mode == pmNop)
            return;
        for (int x = x0; x < x1; ++x)
            row[x] = Rop2(Paint.Mode, Paint.Pixel, row[x]);
        return;
    }
    // The pattern's row and column are found once for the span, not with two divisions a pixel.
    const int w = Paint.PatternWidth;
    const uint32_t *prow = Paint.PatternRow(y);
    int px = Paint.PatternColumn(x0);
    for (int x = x0; x < x1; ++x) {
        const uint32_t p = prow[px];
        if (++px == w)
            px = 0;
        if ((p >> 24) == 0)
            continue; // transparent part of a hatch
        row[x] = Paint.Mode == pmCopy ? p : Rop2(Paint.Mode, p, row[x]);
    }
}

void TRaster::Span(int y, int x0, int x1, const TPaint &Paint) const {
    ForEachVisible(y, x0, x1, [&](int yy, int a, int b) { Write(FSurface.Row(yy), yy, a, b, Paint); });
}

namespace {

// Rectangles of this many pixels (2 MiB) or more: smaller ones are likely to be read again soon (a
// panel's face filled and then painted over). A window's background at 1280x1024, 0.95 million
// pixels, went through the caches below the former 4 MiB mark: its resize took 3.0 ms against 2.7.
constexpr int64_t StreamingFill = 1 << 19;

// A fill of a window-sized area writes past the caches straight to memory: it does not read each
// line in before writing it, and the display reads the pixels from memory anyway. A 7 MB erase took
// 0.33 ms this way against 0.78 ms through the caches.
void FillPixelsStreaming(uint32_t *Pixels, size_t N, uint32_t Pixel) {
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(Pixel));
    size_t i = 0;
    for (; i < N && (reinterpret_cast<uintptr_t>(Pixels + i) & 15) != 0; ++i)
        Pixels[i] = Pixel;
    for (; i + 4 <= N; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(Pixels + i), four);
    for (; i < N; ++i)
        Pixels[i] = Pixel;
#else
    FillPixels(Pixels, N, Pixel);
#endif
}
} // namespace

// Band by band rather than row by row: each row would look its band up again.
void TRaster::Rect(const TRect &R, const TPaint &Paint) const {
    if (R.Left >= R.Right)
        return;
    const auto &bands = FClip.Bands();
    const bool stream = !Paint.Pattern && Paint.Mode == pmCopy && int64_t(R.Width()) * R.Height() >= StreamingFill;
    auto b = std::upper_bound(bands.begin(), bands.end(), R.Top,
                              [](int v, const TRegion::TBand &band) { return v < band.Bottom; });
    for (; b != bands.end() && b->Top < R.Bottom; ++b) {
        const int top = std::max(R.Top, b->Top), bottom = std::min(R.Bottom, b->Bottom);
        for (const auto &s : b->Spans) {
            if (s.Right <= R.Left)
                continue;
            if (s.Left >= R.Right)
                break;
            const int x0 = std::max(R.Left, s.Left), x1 = std::min(R.Right, s.Right);
            if (stream) {
                for (int y = top; y < bottom; ++y)
                    FillPixelsStreaming(FSurface.Row(y) + x0, size_t(x1 - x0), Paint.Pixel);
                continue;
            }
            for (int y = top; y < bottom; ++y)
                Write(FSurface.Row(y), y, x0, x1, Paint);
        }
    }
#if defined(__SSE2__)
    if (stream)
        _mm_sfence();
#endif
}

void TRaster::Region(const TRegion &R, const TPaint &Paint) const {
    for (const auto &b : R.Bands())
        for (int y = b.Top; y < b.Bottom; ++y)
            for (const auto &s : b.Spans)
                Span(y, s.Left, s.Right, Paint);
}

} // namespace graphics
