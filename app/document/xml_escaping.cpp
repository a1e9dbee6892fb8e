// The replacements run as literal replace-all passes of the regular-expression engine over the
// text's 8-bit form. Our 8-bit form is UTF-8, so after the characters XML cannot carry are taken
// out the round trip through it loses nothing. A pass is skipped when its character does not occur:
// it would return the text unchanged, and the page database runs these over megabytes of text.
#include "app/document/xml_escaping.h"

#include "support/regex_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace document::xml {
namespace {

struct Replacement {
    const char *from;
    const char *to;
};

// Order matters: "&" first when escaping, "&amp;" last when unescaping.
constexpr Replacement TextEscapes[] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"'", "&apos;"}, {"\"", "&quot;"}, {"\r", "&#13;"},
};
constexpr Replacement AttrEscapes[] = {{"\n", "&#10;"}, {"\t", "&#9;"}};
constexpr Replacement Unescapes[] = {
    {"&lt;", "<"},   {"&gt;", ">"},   {"&apos;", "'"}, {"&quot;", "\""},
    {"&#13;", "\r"}, {"&#10;", "\n"}, {"&#9;", "\t"},  {"&amp;", "&"},
};

bool IsXmlChar(char16_t C) {
    if (C < 0x20)
        return C == u'\t' || C == u'\n' || C == u'\r';
    return C != 0xFFFE && C != 0xFFFF;
}

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

bool IsEscaped(char16_t C, TXmlValue Kind) {
    switch (C) {
    case u'&':
    case u'<':
    case u'>':
    case u'\'':
    case u'"':
    case u'\r':
        return true;
    case u'\n':
    case u'\t':
        return Kind == TXmlValue::Attribute;
    default:
        return false;
    }
}

bool NeedsFilter(char16_t C) { return !IsXmlChar(C) || (C >= 0xD800 && C <= 0xDFFF); }

} // namespace

WideString XmlCharsOnly(const WideString &Text) {
    if (std::none_of(Text.begin(), Text.end(), NeedsFilter))
        return Text;
    WideString out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i];
        if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
            out += c;
            out += Text[++i];
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            out += u'\xFFFD';
        } else if (IsXmlChar(c)) {
            out += c;
        }
    }
    return out;
}

namespace {

void ReplaceEach(AnsiString &Text, const Replacement *Begin, const Replacement *End) {
    for (const Replacement *r = Begin; r != End; ++r)
        if (Text.find(r->from) != AnsiString::npos)
            Text = RegexReplaceAll(r->from, Text, r->to);
}

template <std::size_t N> void ReplaceEach(AnsiString &Text, const Replacement (&Table)[N]) {
    ReplaceEach(Text, Table, Table + N);
}

} // namespace

AnsiString EscapeToUtf8(const WideString &Text, TXmlValue Kind) {
    AnsiString text = WideToUtf8(XmlCharsOnly(Text));
    ReplaceEach(text, TextEscapes);
    if (Kind == TXmlValue::Attribute)
        ReplaceEach(text, AttrEscapes);
    return text;
}

AnsiString WellFormedUtf8(AnsiString Text) {
    return IsWellFormedUtf8(Text) ? std::move(Text) : WideToUtf8(Utf8ToWide(Text));
}

// One pass over the text, straight into Out: the same bytes as dropping the forbidden characters
// and then running the replacement passes one after another, since no replacement brings in a
// character an earlier pass would have changed ("&" aside, which goes first).
void AppendEscapedUtf8(AnsiString &Out, std::string_view Text, TXmlValue Kind) {
    if (!IsWellFormedUtf8(Text)) {
        Out += EscapeToUtf8(Utf8ToWide(Text), Kind);
        return;
    }
    // Only a byte below 0x20, an EF (U+FFFE and U+FFFF are EF BF BE and EF BF BF) or one of the five
    // markup characters may need more than a copy: the rest is passed sixteen bytes at a time (a
    // page's text is hundreds of megabytes in a large database).
    const auto nextToLook = [&Text](std::size_t i) {
        const auto toLook = [](unsigned char b) {
            return b < 0x20 || b == 0xEF || b == '&' || b == '<' || b == '>' || b == '\'' || b == '"';
        };
#if defined(__SSE2__)
        const __m128i controls = _mm_set1_epi8(0x1F), ef = _mm_set1_epi8(char(0xEF)), amp = _mm_set1_epi8('&'),
                      lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), apos = _mm_set1_epi8('\''),
                      quot = _mm_set1_epi8('"');
        for (; i + 16 <= Text.size(); i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Text.data() + i));
            const __m128i marks = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, controls), v), _mm_cmpeq_epi8(v, ef)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt))),
                _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_cmpeq_epi8(v, quot))));
            if (const int bits = _mm_movemask_epi8(marks))
                return i + std::size_t(__builtin_ctz(unsigned(bits)));
        }
#endif
        while (i < Text.size() && !toLook(static_cast<unsigned char>(Text[i])))
            ++i;
        return i;
    };
    const bool attribute = Kind == TXmlValue::Attribute;
    std::size_t from = 0;
    const auto replace = [&](std::size_t i, std::size_t length, std::string_view with) {
        Out.append(Text, from, i - from);
        Out += with;
        from = i + length;
    };
    for (std::size_t i = 0; (i = nextToLook(i)) < Text.size(); ++i) {
        const auto b = static_cast<unsigned char>(Text[i]);
        switch (b) {
        case '&':
            replace(i, 1, "&amp;");
            break;
        case '<':
            replace(i, 1, "&lt;");
            break;
        case '>':
            replace(i, 1, "&gt;");
            break;
        case '\'':
            replace(i, 1, "&apos;");
            break;
        case '"':
            replace(i, 1, "&quot;");
            break;
        case '\r':
            replace(i, 1, "&#13;");
            break;
        case '\n':
            if (attribute)
                replace(i, 1, "&#10;");
            break;
        case '\t':
            if (attribute)
                replace(i, 1, "&#9;");
            break;
        case 0xEF:
            // Well formed, so two continuation bytes follow.
            if (static_cast<unsigned char>(Text[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(Text[i + 2]) & 0xFE) == 0xBE)
                replace(i, 3, {});
            i += 2;
            break;
        default:
            if (b < 0x20)
                replace(i, 1, {});
            break;
        }
    }
    Out.append(Text, from, AnsiString::npos);
}

AnsiString EscapeUtf8(std::string_view Text, TXmlValue Kind) {
    AnsiString text;
    text.reserve(Text.size());
    AppendEscapedUtf8(text, Text, Kind);
    return text;
}

namespace {
// Most values hold nothing to escape; they are handed back without the trip through 8 bits.
WideString Encode(const WideString &Text, TXmlValue Kind) {
    const bool untouched =
        std::none_of(Text.begin(), Text.end(), [Kind](char16_t c) { return IsEscaped(c, Kind) || NeedsFilter(c); });
    return untouched ? Text : Utf8ToWide(EscapeToUtf8(Text, Kind));
}
} // namespace

} // namespace document::xml

using namespace document::xml;

WideString EncodeXmlText(const WideString &Text) { return Encode(Text, TXmlValue::Text); }

WideString EncodeXmlAttrText(const WideString &Text) { return Encode(Text, TXmlValue::Attribute); }

WideString DecodeXmlText(const WideString &Text) {
    AnsiString text = WideToUtf8(Text);
    ReplaceEach(text, Unescapes);
    return Utf8ToWide(text);
}
