#include "image/core/bitmap/pixel_rows.h"
#include "image/core/util/row_clones.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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
// 1/1000 before truncating gives the exact integer quotient.
inline void CMYKPixel(const uint8_t *s, uint8_t *d) {
    const int b = s[0], g = s[1], r = s[2];
    const int k = std::max(std::max(r, g), std::max(b, 1));
    const float q = 255.0f / float(k);
    d[0] = uint8_t(int(float(r) * q + 0.001f));
    d[1] = uint8_t(int(float(g) * q + 0.001f));
    d[2] = uint8_t(int(float(b) * q + 0.001f));
    d[3] = uint8_t(k);
}

// (R x 0.2126 + G x 0.7152 + B x 0.0722) x (1 / 255) rounds to the same float as the quotient by 255
// for every one of the 2^24 colours (checked by the tests), and a product is far cheaper.
constexpr double InvByte = 1.0 / 255;
inline float FloatGreyPixel(const uint8_t *s) {
    return float((s[2] * 0.2126 + s[1] * 0.7152 + s[0] * 0.0722) * InvByte);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PX_HAVE_AVX2_ROWS 1
// Eight pixels a step: two 16-byte loads of four pixels each fill the two lanes, and one byte shuffle
// puts each pixel in a 32-bit element as R | G << 8 | B << 16. The arithmetic is the same as the
// single-pixel forms, operation for operation (no fused multiply-add), so the results are identical.
// A step reads 28 bytes from 3 x, so the vector loop stops where that would pass the row's end.
namespace {
__attribute__((target("avx2"))) inline __m256i LoadPixels8(const uint8_t *s) {
    const __m256i both = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 12)));
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
                                           2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    return _mm256_shuffle_epi8(both, order);
}

__attribute__((target("avx2"))) inline __m256i Scaled(__m256i c, __m256 q, __m256 bias) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), q), bias));
}

__attribute__((target("avx2"))) inline __m128 GreyHalf(__m128i r, __m128i g, __m128i b, __m256d wr, __m256d wg,
                                                       __m256d wb, __m256d inv) {
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(r), wr), _mm256_mul_pd(_mm256_cvtepi32_pd(g), wg)),
                      _mm256_mul_pd(_mm256_cvtepi32_pd(b), wb));
    return _mm256_cvtpd_ps(_mm256_mul_pd(sum, inv));
}

__attribute__((target("avx2"))) int CMYKRow24Avx2(const uint8_t *s, uint8_t *d, int w) {
    const __m256i byte = _mm256_set1_epi32(0xFF), one = _mm256_set1_epi32(1);
    const __m256 full = _mm256_set1_ps(255.0f), bias = _mm256_set1_ps(0.001f);
    int x = 0;
    for (; x + 10 <= w; x += 8) {
        const __m256i v = LoadPixels8(s + 3 * x);
        const __m256i r = _mm256_and_si256(v, byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        const __m256i b = _mm256_srli_epi32(v, 16);
        const __m256i k = _mm256_max_epi32(_mm256_max_epi32(r, g), _mm256_max_epi32(b, one));
        const __m256 q = _mm256_div_ps(full, _mm256_cvtepi32_ps(k));
        __m256i out = _mm256_or_si256(Scaled(r, q, bias), _mm256_slli_epi32(Scaled(g, q, bias), 8));
        out =
            _mm256_or_si256(out, _mm256_or_si256(_mm256_slli_epi32(Scaled(b, q, bias), 16), _mm256_slli_epi32(k, 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 4 * x), out);
    }
    return x;
}

__attribute__((target("avx2"))) int FloatGreyRow24Avx2(const uint8_t *s, float *d, int w) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256d wr = _mm256_set1_pd(0.2126), wg = _mm256_set1_pd(0.7152), wb = _mm256_set1_pd(0.0722),
                  inv = _mm256_set1_pd(InvByte);
    int x = 0;
    for (; x + 10 <= w; x += 8) {
        const __m256i v = LoadPixels8(s + 3 * x);
        const __m256i r = _mm256_and_si256(v, byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        const __m256i b = _mm256_srli_epi32(v, 16);
        _mm_storeu_ps(d + x, GreyHalf(_mm256_castsi256_si128(r), _mm256_castsi256_si128(g), _mm256_castsi256_si128(b),
                                      wr, wg, wb, inv));
        _mm_storeu_ps(d + x + 4, GreyHalf(_mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1),
                                          _mm256_extracti128_si256(b, 1), wr, wg, wb, inv));
    }
    return x;
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
} // namespace
#endif

void CMYKRow24(const uint8_t *__restrict s, uint8_t *__restrict d, int w) {
    int x = 0;
#ifdef PX_HAVE_AVX2_ROWS
    if (HasAvx2)
        x = CMYKRow24Avx2(s, d, w);
#endif
    for (; x < w; ++x)
        CMYKPixel(s + 3 * x, d + 4 * x);
}

void FloatGreyRow24(const uint8_t *__restrict s, float *__restrict d, int w) {
    int x = 0;
#ifdef PX_HAVE_AVX2_ROWS
    if (HasAvx2)
        x = FloatGreyRow24Avx2(s, d, w);
#endif
    for (; x < w; ++x)
        d[x] = FloatGreyPixel(s + 3 * x);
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

void InvertRows(TPxBitmap &Bitmap) {
    const int len = Bitmap.RowLength();
    for (int y = 0; y < Bitmap.Height(); ++y) {
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        for (int i = 0; i < len; ++i)
            row[i] = uint8_t(~row[i]);
    }
}
