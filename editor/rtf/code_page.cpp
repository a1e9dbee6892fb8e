#include "editor/rtf/code_page.h"

#include <iconv.h>

#include <cerrno>

#include <map>
#include <memory>
#include <mutex>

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

int CharsetCodePage(int Charset) {
    switch (Charset) {
    case 77: return 10000; // Mac Roman
    case 128: return 932;  // Shift-JIS
    case 129: return 949;  // Korean (Wansung)
    case 130: return 1361; // Korean (Johab)
    case 134: return 936;  // GBK
    case 136: return 950;  // Big5
    case 161: return 1253; // Greek
    case 162: return 1254; // Turkish
    case 163: return 1258; // Vietnamese
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case 186: return 1257; // Baltic
    case 204: return 1251; // Cyrillic
    case 222: return 874;  // Thai
    case 238: return 1250; // Central European
    case 254: return 437;  // PC 437
    case 255: return 850;  // OEM
    default: return 0;
    }
}

namespace {

std::string IconvName(int CodePage) {
    switch (CodePage) {
    case 10000: return "MACINTOSH";
    case 1361: return "JOHAB";
    default: return "CP" + std::to_string(CodePage);
    }
}

// One conversion of a byte sequence to a single character; 0 when it is not one, -1 when it is
// the start of a longer one.
long long Convert(iconv_t Cd, const char *In, std::size_t Len) {
    char32_t Out[4];
    char *InP = const_cast<char *>(In);
    char *OutP = reinterpret_cast<char *>(Out);
    std::size_t InLeft = Len, OutLeft = sizeof Out;
    iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t R = iconv(Cd, &InP, &InLeft, &OutP, &OutLeft);
    if (R == static_cast<std::size_t>(-1))
        return errno == EINVAL ? -1 : 0;
    // Hebrew and Vietnamese hold a letter back for a combining mark that may follow.
    iconv(Cd, nullptr, nullptr, &OutP, &OutLeft);
    return OutLeft == sizeof Out - sizeof(char32_t) ? static_cast<long long>(Out[0]) : 0;
}

} // namespace

TCodePage::TCodePage(int CodePage) : FNumber(CodePage) {
    for (int B = 0; B < 256; ++B)
        FSingle[B] = CodePageToChar(static_cast<std::uint8_t>(B));
    if (CodePage == 1252)
        return;
    iconv_t Cd = iconv_open("UTF-32LE", IconvName(CodePage).c_str());
    if (Cd == reinterpret_cast<iconv_t>(-1)) {
        FNumber = 1252;
        return;
    }
    bool Double = false;
    for (int B = 0x80; B < 256; ++B) {
        const char In = static_cast<char>(B);
        const long long Ch = Convert(Cd, &In, 1);
        FLead[B] = Ch < 0;
        Double = Double || Ch < 0;
        FSingle[B] = Ch > 0 ? static_cast<char32_t>(Ch) : 0xFFFD;
    }
    if (Double) {
        FPairs.assign(65536, 0);
        for (int L = 0x80; L < 256; ++L)
            if (FLead[L])
                for (int T = 0x20; T < 256; ++T) {
                    const char In[2] = {static_cast<char>(L), static_cast<char>(T)};
                    const long long Ch = Convert(Cd, In, 2);
                    FPairs[L * 256u + T] = Ch > 0 ? static_cast<char32_t>(Ch) : 0;
                }
    }
    iconv_close(Cd);
}

const TCodePage &TCodePage::Get(int CodePage) {
    static std::mutex Lock;
    static std::map<int, std::unique_ptr<TCodePage>> Pages;
    std::lock_guard<std::mutex> Guard(Lock);
    auto &Page = Pages[CodePage];
    if (!Page)
        Page.reset(new TCodePage(CodePage));
    return *Page;
}

void TCodePage::Decode(std::string_view Bytes, std::string &Utf8) const {
    for (std::size_t I = 0; I < Bytes.size(); ++I) {
        const auto B = static_cast<std::uint8_t>(Bytes[I]);
        if (B < 0x80) {
            Utf8 += static_cast<char>(B);
        } else if (IsLead(B)) {
            const char32_t Ch = I + 1 < Bytes.size() ? Pair(B, static_cast<std::uint8_t>(Bytes[I + 1])) : 0;
            AppendUtf8(Utf8, Ch ? Ch : 0xFFFD);
            if (Ch)
                ++I;
        } else {
            AppendUtf8(Utf8, Byte(B));
        }
    }
}

} // namespace edrtf
