#include "editor/rtf/code_page.h"

namespace edrtf {

namespace {
constexpr char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char32_t CodePageToChar(std::uint8_t Byte) {
    if (Byte >= 0x80 && Byte < 0xA0)
        return High[Byte - 0x80];
    return Byte;
}

int CharToCodePage(char32_t Ch) {
    if (Ch < 0x80 || (Ch >= 0xA0 && Ch <= 0xFF))
        return static_cast<int>(Ch);
    for (int i = 0; i < 32; ++i)
        if (High[i] == Ch)
            return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string &Out, char32_t Ch) {
    if (Ch > 0x10FFFF || (Ch >= 0xD800 && Ch < 0xE000))
        Ch = 0xFFFD;
    if (Ch < 0x80) {
        Out.push_back(static_cast<char>(Ch));
    } else if (Ch < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (Ch >> 6)));
        Out.push_back(static_cast<char>(0x80 | (Ch & 0x3F)));
    } else if (Ch < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (Ch >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((Ch >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Ch & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (Ch >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((Ch >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((Ch >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Ch & 0x3F)));
    }
}

char32_t NextUtf8(std::string_view S, std::size_t &I) {
    const auto B = static_cast<std::uint8_t>(S[I]);
    int Len = B < 0x80 ? 1 : (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : (B & 0xF8) == 0xF0 ? 4 : 0;
    if (Len == 1) {
        ++I;
        return B;
    }
    if (Len == 0 || I + Len > S.size()) {
        ++I;
        return CodePageToChar(B);
    }
    char32_t Ch = B & (0x7F >> Len);
    for (int k = 1; k < Len; ++k) {
        const auto C = static_cast<std::uint8_t>(S[I + k]);
        if ((C & 0xC0) != 0x80) {
            ++I;
            return CodePageToChar(B);
        }
        Ch = (Ch << 6) | (C & 0x3F);
    }
    static constexpr char32_t Min[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (Ch < Min[Len] || Ch > 0x10FFFF || (Ch >= 0xD800 && Ch < 0xE000)) {
        ++I;
        return CodePageToChar(B);
    }
    I += Len;
    return Ch;
}

} // namespace edrtf
