// Reading and writing single pixels of a row in any of the eight formats, for the routines that are
// not worth a loop per format.
#pragma once

#include "image/core/bitmap/px_bitmap.h"

#include <cmath>
#include <cstring>

namespace pxrows {

// CMYK bytes are stored inverted (255 = no ink): red = C x K div 255 and so on.
inline TRGB CMYKToRGB(const uint8_t *p) {
    return MakeRGB(uint8_t(p[0] * p[3] / 255), uint8_t(p[1] * p[3] / 255), uint8_t(p[2] * p[3] / 255));
}
// K = the largest channel (at least 1); the bytes are R x 255 div K, G x 255 div K, B x 255 div K, K.
inline void RGBToCMYK(TRGB c, uint8_t *p) {
    const int k = std::max({int(c.r), int(c.g), int(c.b), 1});
    p[0] = uint8_t(c.r * 255 / k);
    p[1] = uint8_t(c.g * 255 / k);
    p[2] = uint8_t(c.b * 255 / k);
    p[3] = uint8_t(k);
}

inline float ReadFloat(const uint8_t *p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void WriteFloat(uint8_t *p, float v) { std::memcpy(p, &v, 4); }
inline uint16_t Read16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Write16(uint8_t *p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The colour of pixel x as GetPixelRGB reports it.
inline TRGB PixelRGB(const uint8_t *row, int x, TPxPixelFormat f, const TRGB *palette) {
    switch (f) {
    case px1g:
        return GetBit(row, x) ? MakeRGB(255, 255, 255) : TRGB{};
    case px8p:
        return palette != nullptr ? palette[row[x]] : TRGB{};
    case px8g:
        return MakeRGB(row[x], row[x], row[x]);
    case px16g: {
        const uint8_t v = row[2 * x + 1];
        return MakeRGB(v, v, v);
    }
    case px24RGB:
        return reinterpret_cast<const TRGB *>(row)[x];
    case px32f: {
        const uint8_t v = uint8_t(int(std::trunc(ReadFloat(row + 4 * x) * 255)));
        return MakeRGB(v, v, v);
    }
    case pxCMYK:
        return CMYKToRGB(row + 4 * x);
    case pxRGB48: {
        const uint8_t *p = row + 6 * x;
        auto c = [](unsigned v) { return uint8_t(int(std::trunc(v / 65535.0 * 255))); };
        return MakeRGB(c(Read16(p)), c(Read16(p + 2)), c(Read16(p + 4)));
    }
    default:
        return {};
    }
}

// Grey levels of a 24-bit row, (R x wR + G x wG + B x wB) div 100.
void GreyRow24(const uint8_t *s, uint8_t *grey, int w);
// 24-bit colour to inverted CMYK bytes (RGBToCMYK per pixel).
void CMYKRow24(const uint8_t *s, uint8_t *d, int w);
// 24-bit colour to the floating-point grey (R x 0.2126 + G x 0.7152 + B x 0.0722) / 255.
void FloatGreyRow24(const uint8_t *s, float *d, int w);
// Channel sums of a 24-bit row.
void SumRow24(const uint8_t *s, int w, uint32_t &R, uint32_t &G, uint32_t &B);
// Ordered dither of one row of levels 0..64: bit x set when Column[x mod 8] < Level[x].
void DitherRow(const uint8_t *Levels, uint8_t *Bits, int w, const uint8_t Column[8]);
// 0x80 >> (x mod 8) set in Bits for every x whose Grey[x] >= Threshold (Bits cleared first).
void ThresholdRow(const uint8_t *Grey, uint8_t *Bits, int w, int Threshold);

} // namespace pxrows

// Complements every bit of every row.
void InvertRows(TPxBitmap &Bitmap);
