#include "editor/foundation/ed_text.h"

#include <cstdint>
#include <cstring>

namespace {
// A byte that is not part of a valid UTF-8 sequence becomes U+FFFD, or, when the bytes must come
// back unchanged, the lone surrogate U+DC80 + byte (never produced by valid UTF-8). Without an
// output (Write false) the same walk only counts, so a count always matches what a decode gives.
template <bool Write> TUtf8Scan DecodeUtf8(std::string_view Text, EdChar *o, bool KeepBytes) {
    TUtf8Scan scan;
    const auto *p = reinterpret_cast<const unsigned char *>(Text.data());
    const auto *begin = p;
    const auto *end = p + Text.size();
    auto put = [&o, &scan](EdChar C) {
        if constexpr (Write)
            *o++ = C;
        ++scan.Units;
    };
    auto invalid = [&](unsigned Byte) {
        if (scan.Invalid++ == 0)
            scan.FirstInvalid = static_cast<std::size_t>(p - begin);
        put(KeepBytes ? KeptByteBase + Byte : 0xFFFD);
    };
    while (p < end) {
        // Plain ASCII is by far the common case: widen eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull)
                break;
            if constexpr (Write) {
                for (int i = 0; i < 8; ++i)
                    o[i] = p[i];
                o += 8;
            }
            scan.Units += 8;
            p += 8;
        }
        if (p >= end)
            break;
        unsigned c = *p;
        if (c < 0x80) {
            put(c);
            ++p;
            continue;
        }
        int n = 0;
        EdChar cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0)
            n = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            n = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            n = 3, cp = c & 0x07, min = 0x10000;
        else {
            invalid(c);
            ++p;
            continue;
        }
        if (end - p <= n) {
            invalid(c);
            ++p;
            continue;
        }
        bool ok = true;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            invalid(c);
            ++p;
            continue;
        }
        put(cp);
        p += n + 1;
    }
    return scan;
}

std::size_t DecodeUtf8(std::string_view Text, EdString &Out, bool KeepBytes) {
    Out.resize(Text.size()); // never more code points than bytes
    const TUtf8Scan scan = DecodeUtf8<true>(Text, Out.data(), KeepBytes);
    Out.resize(scan.Units);
    return scan.Invalid;
}
} // namespace

TUtf8Scan ScanUtf8(std::string_view Text) { return DecodeUtf8<false>(Text, nullptr, true); }

void Utf8ToEd(std::string_view Text, EdString &Out) { DecodeUtf8(Text, Out, false); }

std::size_t Utf8ToEdKeepingBytes(std::string_view Text, EdString &Out) { return DecodeUtf8(Text, Out, true); }

EdString Utf8ToEd(std::string_view Text) {
    EdString out;
    Utf8ToEd(Text, out);
    return out;
}

namespace {
// Appends the UTF-8 of the characters; a kept byte goes out as itself when KeepBytes, other
// surrogates and values past U+10FFFF as U+FFFD.
void EncodeUtf8(EdStringView Text, std::string &out, bool KeepBytes) {
    out.reserve(out.size() + Text.size());
    for (EdChar c : Text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (KeepBytes && IsKeptByte(c)) {
                out += static_cast<char>(c - KeptByteBase);
                continue;
            }
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else
            out += "\xEF\xBF\xBD";
    }
}
} // namespace

AnsiString EdToUtf8(EdStringView Text) {
    AnsiString out;
    EncodeUtf8(Text, out, false);
    return out;
}

void EdToBytes(EdStringView Text, std::string &Out) { EncodeUtf8(Text, Out, true); }

EdChar EdUpCase(EdChar c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even/odd below 0x138 and from 0x14A, odd/even between.
        bool evenUpper = c < 0x138 || c >= 0x14A;
        if (c >= 0x179)
            evenUpper = false;
        if (evenUpper)
            return (c & 1) ? c - 1 : c;
        return (c & 1) ? c : c - 1;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

EdChar EdLowCase(EdChar c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool evenUpper = c < 0x138 || c >= 0x14A;
        if (c >= 0x179)
            evenUpper = false;
        if (evenUpper)
            return (c & 1) ? c : c + 1;
        return (c & 1) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

EdString EdUpperCase(EdStringView s) {
    EdString r(s);
    for (auto &c : r)
        c = EdUpCase(c);
    return r;
}

EdString EdLowerCase(EdStringView s) {
    EdString r(s);
    for (auto &c : r)
        c = EdLowCase(c);
    return r;
}
