#include "image/core/bitmap/pixel_rows.h"

#include <algorithm>

// The row loops every conversion of a photo runs through. They are built twice, for AVX2 and for
// the baseline, and the loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PX_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PX_ROW_CLONES
#endif

namespace pxrows {

PX_ROW_CLONES void GreyRow24(const uint8_t *__restrict s, uint8_t *__restrict grey, int w) {
    const unsigned wr = unsigned(GreyWeightRed), wg = unsigned(GreyWeightGreen), wb = unsigned(GreyWeightBlue);
    if (wr + wg + wb <= 100) {
        // The weighted sum fits 16 bits, and v div 100 = (v x 20972) >> 21 for every v <= 25500: the
        // form the vector units multiply fastest.
        const auto r16 = uint16_t(wr), g16 = uint16_t(wg), b16 = uint16_t(wb);
        for (int x = 0; x < w; ++x) {
            const auto v = uint16_t(s[3 * x + 2] * r16 + s[3 * x + 1] * g16 + s[3 * x] * b16);
            grey[x] = uint8_t((uint32_t(v) * 20972u) >> 21);
        }
        return;
    }
    for (int x = 0; x < w; ++x)
        grey[x] = uint8_t((s[3 * x + 2] * wr + s[3 * x + 1] * wg + s[3 * x] * wb) / 100u);
}

PX_ROW_CLONES void ThresholdRow(const uint8_t *__restrict Grey, uint8_t *__restrict Bits, int w, int Threshold) {
    for (int x0 = 0; x0 < w; x0 += 8) {
        unsigned byte = 0;
        const int n = std::min(8, w - x0);
        for (int k = 0; k < n; ++k)
            byte |= unsigned(int(Grey[x0 + k]) >= Threshold) << (7 - k);
        Bits[x0 >> 3] = uint8_t(byte);
    }
}

// c x 255 div k in single precision: the true quotient is an integer or lies at least 1/255 below
// the next one, and the rounding error of 255 / k and the product stays below 1/30000, so adding
// 1/1000 before truncating gives the exact integer quotient. Written this way the loop vectorises.
PX_ROW_CLONES void CMYKRow24(const uint8_t *__restrict s, uint8_t *__restrict d, int w) {
    for (int x = 0; x < w; ++x) {
        const int b = s[3 * x], g = s[3 * x + 1], r = s[3 * x + 2];
        const int k = std::max(std::max(r, g), std::max(b, 1));
        const float q = 255.0f / float(k);
        d[4 * x] = uint8_t(int(float(r) * q + 0.001f));
        d[4 * x + 1] = uint8_t(int(float(g) * q + 0.001f));
        d[4 * x + 2] = uint8_t(int(float(b) * q + 0.001f));
        d[4 * x + 3] = uint8_t(k);
    }
}

PX_ROW_CLONES void FloatGreyRow24(const uint8_t *__restrict s, float *__restrict d, int w) {
    for (int x = 0; x < w; ++x)
        d[x] = float((s[3 * x + 2] * 0.2126 + s[3 * x + 1] * 0.7152 + s[3 * x] * 0.0722) / 255);
}

PX_ROW_CLONES void SumRow24(const uint8_t *s, int w, uint32_t &R, uint32_t &G, uint32_t &B) {
    uint32_t r = 0, g = 0, b = 0;
    for (int x = 0; x < w; ++x) {
        b += s[3 * x];
        g += s[3 * x + 1];
        r += s[3 * x + 2];
    }
    R = r;
    G = g;
    B = b;
}

PX_ROW_CLONES void DitherRow(const uint8_t *__restrict Levels, uint8_t *__restrict Bits, int w,
                             const uint8_t Column[8]) {
    for (int x0 = 0; x0 < w; x0 += 8) {
        unsigned byte = 0;
        const int n = std::min(8, w - x0);
        for (int k = 0; k < n; ++k)
            byte |= unsigned(Column[k] < Levels[x0 + k]) << (7 - k);
        Bits[x0 >> 3] = uint8_t(byte);
    }
}

} // namespace pxrows
