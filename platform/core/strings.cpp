#include "platform/core/strings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

void AppendUtf8(AnsiString &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

WideString Utf8ToWide(std::string_view text) {
    WideString out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            i = j; // resume at the first byte that did not continue the sequence
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i = j;
    }
    return out;
}

AnsiString WideToUtf8(std::u16string_view text) {
    AnsiString out;
    out.reserve(text.size());
    AppendWideAsUtf8(out, text);
    return out;
}

namespace {

// JoinLines: each line break (CR, LF or CR LF) goes out as one blank, in the same pass.
template <bool JoinLines> void AppendWideRunsAsUtf8(AnsiString &Out, std::u16string_view text) {
    const char16_t *p = text.data();
    const char16_t *const end = p + text.size();
    // Most text is ASCII: a run of it is narrowed into a small buffer, eight units at a time where the
    // processor allows, and goes into Out in one append.
    char run[256];
    while (p < end) {
        std::size_t k = 0;
        while (p < end && k + 8 <= sizeof run) {
#ifdef __SSE2__
            if (end - p >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const __m128i wide = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
                __m128i plain = _mm_cmpeq_epi16(wide, _mm_setzero_si128());
                if constexpr (JoinLines)
                    plain = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'\r')),
                                                          _mm_cmpeq_epi16(units, _mm_set1_epi16(u'\n'))),
                                             plain);
                if (_mm_movemask_epi8(plain) == 0xFFFF) {
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(run + k), _mm_packus_epi16(units, units));
                    k += 8;
                    p += 8;
                    continue;
                }
            }
#endif
            if (*p >= 0x80)
                break;
            if (JoinLines && (*p == u'\r' || *p == u'\n')) {
                run[k++] = ' ';
                p += *p == u'\r' && p + 1 < end && p[1] == u'\n' ? 2 : 1;
                continue;
            }
            run[k++] = static_cast<char>(*p++);
        }
        if (k)
            Out.append(run, k);
        if (p == end || *p < 0x80)
            continue;
        char32_t c = *p++;
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(Out, c);
    }
}

} // namespace

void AppendWideAsUtf8(AnsiString &Out, std::u16string_view text) { AppendWideRunsAsUtf8<false>(Out, text); }

void AppendWideLinesAsUtf8(AnsiString &Out, std::u16string_view text) { AppendWideRunsAsUtf8<true>(Out, text); }

bool IsWellFormedUtf8(std::string_view Text) {
    const auto *p = reinterpret_cast<const unsigned char *>(Text.data());
    const auto *end = p + Text.size();
    while (p < end) {
        // Most text is ASCII: sixteen (or eight) bytes are passed at a time while none has its high bit set.
#if defined(__SSE2__)
        while (end - p >= 16 && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))) == 0)
            p += 16;
#endif
        std::uint64_t word;
        while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0))
            p += 8;
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        char32_t c = 0, min = 0;
        if ((b & 0xE0) == 0xC0)
            extra = 1, c = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            extra = 2, c = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            extra = 3, c = b & 0x07, min = 0x10000;
        else
            return false;
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}
