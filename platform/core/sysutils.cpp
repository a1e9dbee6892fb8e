// Text helpers. Everything works on bytes of UTF-8 text and is independent of the process locale;
// case mapping folds ASCII and the Latin-1 letters, which keeps byte lengths unchanged (the
// Latin-1 letters are all two-byte sequences, and so is U+0178, the capital of U+00FF).
#include "platform/core/sysutils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

TFormatSettings FormatSettings;

namespace {

bool IsBlank(char16_t c) { return c <= u' '; }

template <typename View> View TrimView(View s, bool left, bool right) {
    size_t b = 0, e = s.size();
    if (left)
        while (b < e &&
               IsBlank(static_cast<char16_t>(static_cast<std::make_unsigned_t<typename View::value_type>>(s[b]))))
            ++b;
    if (right)
        while (e > b &&
               IsBlank(static_cast<char16_t>(static_cast<std::make_unsigned_t<typename View::value_type>>(s[e - 1]))))
            --e;
    return s.substr(b, e - b);
}

enum class CaseFold { Upper, Lower };

// Maps ASCII and, when latin1 is set, the Latin-1 letters of UTF-8 text in place.
void MapCase(AnsiString &s, CaseFold fold, bool latin1) {
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (fold == CaseFold::Upper && c >= 'a' && c <= 'z')
                s[i] = static_cast<char>(c - 32);
            else if (fold == CaseFold::Lower && c >= 'A' && c <= 'Z')
                s[i] = static_cast<char>(c + 32);
            continue;
        }
        if (!latin1 || i + 1 >= n)
            continue;
        const unsigned char c2 = static_cast<unsigned char>(s[i + 1]);
        if ((c2 & 0xC0) != 0x80)
            continue;
        if (c == 0xC3) {
            const unsigned cp = 0xC0 + (c2 & 0x3F);
            if (fold == CaseFold::Upper) {
                if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
                    s[i + 1] = static_cast<char>(c2 - 0x20);
                else if (cp == 0xFF) // y with diaeresis: its capital is U+0178
                    s[i] = static_cast<char>(0xC5), s[i + 1] = static_cast<char>(0xB8);
            } else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
                s[i + 1] = static_cast<char>(c2 + 0x20);
            }
        } else if (c == 0xC5 && c2 == 0xB8 && fold == CaseFold::Lower) {
            s[i] = static_cast<char>(0xC3), s[i + 1] = static_cast<char>(0xBF);
        }
        ++i;
    }
}

AnsiString CaseMapped(std::string_view s, CaseFold fold, bool latin1) {
    AnsiString out(s);
    MapCase(out, fold, latin1);
    return out;
}

WideString MapCaseWide(std::u16string_view s, CaseFold fold) {
    WideString out(s);
    for (auto &c : out) {
        if (fold == CaseFold::Upper) {
            if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
                c = static_cast<char16_t>(c - 0x20);
            else if (c == 0xFF)
                c = 0x178;
        } else {
            if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
                c = static_cast<char16_t>(c + 0x20);
            else if (c == 0x178)
                c = 0xFF;
        }
    }
    return out;
}

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

AnsiString Quoted(std::string_view s, char open) {
    AnsiString out;
    out.reserve(s.size() + 2);
    out += open;
    for (char c : s) {
        out += c;
        if (c == open)
            out += c;
    }
    out += open;
    return out;
}

// Parses an optionally signed decimal or "$"/"0x" hexadecimal integer. Hexadecimal digits may fill
// hexBits bits and are then taken as two's complement, as the class library does ("$FFFFFFFF" is
// -1 for a 32-bit integer).
bool ParseInteger(std::string_view s, int64_t minValue, int64_t maxValue, int hexBits, int64_t &value) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    if (i >= s.size())
        return false;
    uint64_t magnitude = 0;
    const uint64_t limit = base == 16 ? (hexBits >= 64 ? ~uint64_t{0} : (uint64_t{1} << hexBits) - 1)
                                      : static_cast<uint64_t>(maxValue) + (negative ? 1 : 0);
    for (; i < s.size(); ++i) {
        const char c = s[i];
        const int digit = base == 16 ? HexDigitValue(c) : c >= '0' && c <= '9' ? c - '0' : -1;
        if (digit < 0)
            return false;
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    int64_t result;
    if (base == 16) {
        // Reinterpret the bit pattern in the target width.
        if (hexBits < 64 && magnitude > static_cast<uint64_t>(maxValue))
            result = static_cast<int64_t>(magnitude - (uint64_t{1} << hexBits)); // wraps: C++20 two's complement
        else
            result = static_cast<int64_t>(magnitude);
        if (negative)
            result = static_cast<int64_t>(0 - static_cast<uint64_t>(result));
    } else {
        result = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }
    if (result < minValue || result > maxValue)
        return false;
    value = result;
    return true;
}

EConvertError InvalidInteger(std::string_view s) {
    return EConvertError("'" + AnsiString(s) + "' is not a valid integer value");
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Byte offset of the first count characters of UTF-8 text.
size_t Utf8Prefix(std::string_view s, size_t count) {
    size_t i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == 0)
                break;
            --count;
        }
    }
    return i;
}

AnsiString FixedFloat(double value, int decimals, char decimalSeparator) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    AnsiString out(buf, r.ptr);
    if (decimalSeparator != '.')
        std::replace(out.begin(), out.end(), '.', decimalSeparator);
    return out;
}

EConvertError FormatError(std::string_view fmt) {
    return EConvertError("Format '" + AnsiString(fmt) + "' invalid or incompatible with argument");
}

// Unsigned view of an integer argument: negative 32-bit values wrap in 32 bits, as the
// arguments of the class library's formatter are 32-bit unless they are 64-bit.
uint64_t AsUnsigned(const TFormatArg &arg) {
    if (arg.GetKind() == TFormatArg::kUInt)
        return arg.AsUInt();
    const int64_t v = arg.AsInt();
    if (v < 0 && v >= std::numeric_limits<int32_t>::min())
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    return static_cast<uint64_t>(v);
}

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

enum class CodePage { Latin1, Cp1252 };

WideString DecodeSingleByte(std::string_view s, CodePage page) {
    WideString out;
    out.reserve(s.size());
    for (char ch : s) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out += (page == CodePage::Cp1252 && b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

AnsiString EncodeSingleByte(std::u16string_view s, CodePage page) {
    AnsiString out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out += '?'; // one character beyond the BMP, one replacement
            ++i;
            continue;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (page == CodePage::Latin1 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        if (page == CodePage::Cp1252)
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == c) {
                    mapped = static_cast<char>(0x80 + k);
                    break;
                }
        out += mapped;
    }
    return out;
}

} // namespace

AnsiString Trim(std::string_view S) { return AnsiString(TrimView(S, true, true)); }
AnsiString TrimLeft(std::string_view S) { return AnsiString(TrimView(S, true, false)); }
AnsiString TrimRight(std::string_view S) { return AnsiString(TrimView(S, false, true)); }
WideString Trim(std::u16string_view S) { return WideString(TrimView(S, true, true)); }
WideString TrimLeft(std::u16string_view S) { return WideString(TrimView(S, true, false)); }
WideString TrimRight(std::u16string_view S) { return WideString(TrimView(S, false, true)); }

AnsiString UpperCase(std::string_view S) { return CaseMapped(S, CaseFold::Upper, false); }
AnsiString LowerCase(std::string_view S) { return CaseMapped(S, CaseFold::Lower, false); }
AnsiString AnsiUpperCase(std::string_view S) { return CaseMapped(S, CaseFold::Upper, true); }
AnsiString AnsiLowerCase(std::string_view S) { return CaseMapped(S, CaseFold::Lower, true); }

WideString WideUpperCase(std::u16string_view S) { return MapCaseWide(S, CaseFold::Upper); }
WideString WideLowerCase(std::u16string_view S) { return MapCaseWide(S, CaseFold::Lower); }

int CompareStr(std::string_view S1, std::string_view S2) { return CompareBytes(S1, S2); }
int CompareText(std::string_view S1, std::string_view S2) {
    // As UpperCase on both sides, then byte order, without making the copies.
    const auto upper = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 'a' && b <= 'z' ? b - 32 : b;
    };
    const size_t n = std::min(S1.size(), S2.size());
    for (size_t i = 0; i < n; ++i)
        if (const int a = upper(S1[i]), b = upper(S2[i]); a != b)
            return a < b ? -1 : 1;
    return S1.size() < S2.size() ? -1 : S1.size() > S2.size() ? 1 : 0;
}
bool SameText(std::string_view S1, std::string_view S2) { return CompareText(S1, S2) == 0; }
int AnsiCompareStr(std::string_view S1, std::string_view S2) { return CompareBytes(S1, S2); }
int AnsiCompareText(std::string_view S1, std::string_view S2) {
    return CompareBytes(AnsiUpperCase(S1), AnsiUpperCase(S2));
}
bool AnsiSameText(std::string_view S1, std::string_view S2) { return AnsiCompareText(S1, S2) == 0; }

AnsiString IntToStr(int64_t Value) { return std::to_string(Value); }

AnsiString IntToHex(uint64_t Value, int Digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    AnsiString out;
    do {
        out += kDigits[Value & 15];
        Value >>= 4;
    } while (Value != 0);
    while (static_cast<int>(out.size()) < Digits)
        out += '0';
    std::reverse(out.begin(), out.end());
    return out;
}

int HexDigitValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

bool TryStrToInt(std::string_view S, int &Value) {
    int64_t v;
    if (!ParseInteger(S, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 32, v))
        return false;
    Value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(std::string_view S, int64_t &Value) {
    return ParseInteger(S, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 64, Value);
}

int StrToInt(std::string_view S) {
    int v;
    if (!TryStrToInt(S, v))
        throw InvalidInteger(S);
    return v;
}

int64_t StrToInt64(std::string_view S) {
    int64_t v;
    if (!TryStrToInt64(S, v))
        throw InvalidInteger(S);
    return v;
}

int StrToIntDef(std::string_view S, int Default) {
    int v;
    return TryStrToInt(S, v) ? v : Default;
}

int64_t StrToInt64Def(std::string_view S, int64_t Default) {
    int64_t v;
    return TryStrToInt64(S, v) ? v : Default;
}

AnsiString FloatToStr(double Value) { return FloatToStr(Value, FormatSettings); }

AnsiString FloatToStr(double Value, const TFormatSettings &Settings) {
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    if (Value == 0)
        return "0";
    constexpr int kPrecision = 15;
    // d.dddddddddddddde+XX: the 15 significant digits and the decimal exponent.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, kPrecision - 1);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    const size_t ePos = sci.find('e');
    AnsiString digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    AnsiString out = Value < 0 ? "-" : "";
    if (exponent >= kPrecision || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += Settings.DecimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += '0';
        out += Settings.DecimalSeparator;
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += Settings.DecimalSeparator;
            out.append(digits, intDigits);
        }
    }
    return out;
}

bool TryStrToFloat(std::string_view S, double &Value) { return TryStrToFloat(S, Value, FormatSettings); }

bool TryStrToFloat(std::string_view S, double &Value, const TFormatSettings &Settings) {
    size_t b = 0, e = S.size();
    while (b < e && S[b] == ' ')
        ++b;
    while (e > b && S[e - 1] == ' ')
        --e;
    // Rebuild the number in the form from_chars reads, checking its shape on the way: sign,
    // digits, the decimal separator, digits, and an optional exponent.
    AnsiString text;
    size_t i = b;
    if (i < e && (S[i] == '+' || S[i] == '-')) {
        if (S[i] == '-')
            text += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < e && S[i] >= '0' && S[i] <= '9')
        text += S[i++], ++mantissaDigits;
    if (i < e && S[i] == Settings.DecimalSeparator) {
        text += '.', ++i;
        while (i < e && S[i] >= '0' && S[i] <= '9')
            text += S[i++], ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    if (i < e && (S[i] == 'e' || S[i] == 'E')) {
        text += 'e', ++i;
        if (i < e && (S[i] == '+' || S[i] == '-'))
            text += S[i++];
        int expDigits = 0;
        while (i < e && S[i] >= '0' && S[i] <= '9')
            text += S[i++], ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;
    double v;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || std::isinf(v))
        return false;
    Value = v;
    return true;
}

double StrToFloat(std::string_view S) { return StrToFloat(S, FormatSettings); }

double StrToFloat(std::string_view S, const TFormatSettings &Settings) {
    double v;
    if (!TryStrToFloat(S, v, Settings))
        throw EConvertError("'" + AnsiString(S) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view S, double Default) {
    double v;
    return TryStrToFloat(S, v) ? v : Default;
}

TFormatArg::TFormatArg(std::u16string_view V) : FKind(kString), FString(WideToUtf8(V)) {}

AnsiString Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
    AnsiString out;
    const TFormatArg *args = Args.begin();
    const size_t argCount = Args.size();
    size_t next = 0;
    size_t i = 0;
    auto readNumber = [&](int &value) {
        bool any = false;
        value = 0;
        while (i < Fmt.size() && Fmt[i] >= '0' && Fmt[i] <= '9') {
            if (value > 100000)
                throw FormatError(Fmt);
            value = value * 10 + (Fmt[i++] - '0');
            any = true;
        }
        return any;
    };
    while (i < Fmt.size()) {
        const size_t pct = Fmt.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(Fmt.substr(i));
            break;
        }
        out.append(Fmt.substr(i, pct - i));
        i = pct + 1;
        if (i < Fmt.size() && Fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int number = 0;
        const size_t specStart = i;
        if (readNumber(number) && i < Fmt.size() && Fmt[i] == ':') {
            next = static_cast<size_t>(number);
            ++i;
        } else {
            i = specStart;
        }
        bool leftAlign = false;
        if (i < Fmt.size() && Fmt[i] == '-')
            leftAlign = true, ++i;
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < Fmt.size() && Fmt[i] == '.') {
            ++i;
            if (!readNumber(precision))
                throw FormatError(Fmt);
        }
        if (i >= Fmt.size() || next >= argCount)
            throw FormatError(Fmt);
        const char type = static_cast<char>(Fmt[i] | 0x20);
        ++i;
        const TFormatArg &arg = args[next++];
        const bool isInteger = arg.GetKind() == TFormatArg::kInt || arg.GetKind() == TFormatArg::kUInt;
        AnsiString piece;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (!isInteger)
                throw FormatError(Fmt);
            bool negative = false;
            if (type == 'x') {
                piece = IntToHex(AsUnsigned(arg), 1);
            } else if (type == 'u') {
                piece = std::to_string(AsUnsigned(arg));
            } else if (arg.GetKind() == TFormatArg::kUInt) {
                piece = std::to_string(arg.AsUInt());
            } else {
                negative = arg.AsInt() < 0;
                piece = std::to_string(arg.AsInt());
                if (negative)
                    piece.erase(0, 1);
            }
            if (precision > 0 && static_cast<int>(piece.size()) < precision)
                piece.insert(0, static_cast<size_t>(precision) - piece.size(), '0');
            if (negative)
                piece.insert(0, 1, '-');
            break;
        }
        case 'f': {
            if (arg.GetKind() != TFormatArg::kFloat)
                throw FormatError(Fmt);
            piece =
                FixedFloat(arg.AsFloat(), precision < 0 ? 2 : std::min(precision, 18), FormatSettings.DecimalSeparator);
            break;
        }
        case 's':
            if (arg.GetKind() != TFormatArg::kString)
                throw FormatError(Fmt);
            piece = arg.AsString();
            if (precision >= 0)
                piece.resize(Utf8Prefix(piece, static_cast<size_t>(precision)));
            break;
        default:
            throw FormatError(Fmt);
        }
        const size_t length = Utf8Length(piece);
        if (static_cast<size_t>(width) > length) {
            const AnsiString pad(static_cast<size_t>(width) - length, ' ');
            piece = leftAlign ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

AnsiString StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern, int Flags) {
    if (OldPattern.empty())
        return AnsiString(S);
    // Case folding keeps byte lengths, so positions found in the folded copy hold in S.
    const bool ignoreCase = (Flags & rfIgnoreCase) != 0;
    const AnsiString foldedText = ignoreCase ? AnsiUpperCase(S) : AnsiString();
    const AnsiString foldedPattern = ignoreCase ? AnsiUpperCase(OldPattern) : AnsiString();
    const std::string_view text = ignoreCase ? std::string_view(foldedText) : S;
    const std::string_view pattern = ignoreCase ? std::string_view(foldedPattern) : OldPattern;
    AnsiString out;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t at = text.find(pattern, from);
        if (at == std::string_view::npos)
            break;
        out.append(S.substr(from, at - from));
        out.append(NewPattern);
        from = at + pattern.size();
        if ((Flags & rfReplaceAll) == 0)
            break;
    }
    out.append(S.substr(std::min(from, S.size())));
    return out;
}

int Pos(std::string_view Substr, std::string_view S) {
    if (Substr.empty())
        return 0;
    const size_t at = S.find(Substr);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString QuotedStr(std::string_view S) { return Quoted(S, '\''); }
AnsiString AnsiQuotedStr(std::string_view S, char Quote) { return Quoted(S, Quote); }

AnsiString AnsiDequotedStr(std::string_view S, char Quote) {
    if (S.empty() || S[0] != Quote)
        return AnsiString(S);
    AnsiString out;
    for (size_t i = 1; i < S.size(); ++i) {
        if (S[i] != Quote) {
            out += S[i];
        } else if (i + 1 < S.size() && S[i + 1] == Quote) {
            out += Quote;
            ++i;
        } else {
            return out; // the closing quote; anything after it is dropped
        }
    }
    // No closing quote: the text was not quoted after all, unless it ends in a doubled quote.
    return S.size() > 1 && S.back() == Quote ? out : AnsiString(S);
}

WideString Latin1ToWide(std::string_view S) { return DecodeSingleByte(S, CodePage::Latin1); }
WideString Cp1252ToWide(std::string_view S) { return DecodeSingleByte(S, CodePage::Cp1252); }
AnsiString Latin1ToUtf8(std::string_view S) { return WideToUtf8(Latin1ToWide(S)); }
AnsiString Cp1252ToUtf8(std::string_view S) { return WideToUtf8(Cp1252ToWide(S)); }
AnsiString WideToLatin1(std::u16string_view S) { return EncodeSingleByte(S, CodePage::Latin1); }
AnsiString WideToCp1252(std::u16string_view S) { return EncodeSingleByte(S, CodePage::Cp1252); }
AnsiString Utf8ToLatin1(std::string_view S) { return WideToLatin1(Utf8ToWide(S)); }
AnsiString Utf8ToCp1252(std::string_view S) { return WideToCp1252(Utf8ToWide(S)); }

AnsiString IncludeTrailingPathDelimiter(std::string_view S) {
    AnsiString out(S);
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

AnsiString ExcludeTrailingPathDelimiter(std::string_view S) {
    // The root stays "/": an empty result would mean the current folder instead.
    if (S.size() > 1 && S.back() == '/')
        S.remove_suffix(1);
    return AnsiString(S);
}

AnsiString ExtractFilePath(std::string_view FileName) {
    const size_t slash = FileName.rfind('/');
    return slash == std::string_view::npos ? AnsiString() : AnsiString(FileName.substr(0, slash + 1));
}

AnsiString ExtractFileDir(std::string_view FileName) {
    const size_t slash = FileName.rfind('/');
    if (slash == std::string_view::npos)
        return AnsiString();
    return AnsiString(FileName.substr(0, slash == 0 ? 1 : slash));
}

AnsiString ExtractFileName(std::string_view FileName) {
    const size_t slash = FileName.rfind('/');
    return AnsiString(slash == std::string_view::npos ? FileName : FileName.substr(slash + 1));
}

AnsiString ExtractFileExt(std::string_view FileName) {
    const size_t dot = FileName.find_last_of("./");
    if (dot == std::string_view::npos || FileName[dot] != '.')
        return AnsiString();
    return AnsiString(FileName.substr(dot));
}

AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension) {
    const size_t dot = FileName.find_last_of("./");
    const size_t stem = (dot == std::string_view::npos || FileName[dot] != '.') ? FileName.size() : dot;
    return AnsiString(FileName.substr(0, stem)) + AnsiString(Extension);
}
