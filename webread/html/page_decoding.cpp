// The decoding of a page before the tokenizer reads it: the charset labels of the header and of a
// META tag, read without the tokenizer (which needs the decoder first).
#include "webread/html/page_decoding.h"

#include "platform/core/sysutils.h"
#include "webread/html/charset_tables.h"
#include "webread/html/html_parser.h"
#include "webread/unicode/single_byte_codecs.h"
#include "webread/unicode/wide_string.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace webread::html {

namespace {

bool SameDecoder(const TWrDecoder &A, const TWrDecoder &B) { return A.ReadChar == B.ReadChar && A.Init == B.Init; }

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f'; }

char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool StartsTextAt(std::string_view S, std::size_t At, std::string_view Prefix) {
    if (At + Prefix.size() > S.size())
        return false;
    for (std::size_t i = 0; i < Prefix.size(); ++i)
        if (AsciiLower(S[At + i]) != Prefix[i])
            return false;
    return true;
}

// The attributes of one tag, from just after its name to its ">" (or the end of the text).
std::vector<std::pair<AnsiString, AnsiString>> TagAttributes(std::string_view S, std::size_t &Pos) {
    std::vector<std::pair<AnsiString, AnsiString>> result;
    while (Pos < S.size()) {
        while (Pos < S.size() && (IsBlank(S[Pos]) || S[Pos] == '/'))
            ++Pos;
        if (Pos >= S.size() || S[Pos] == '>')
            break;
        AnsiString name;
        while (Pos < S.size() && !IsBlank(S[Pos]) && S[Pos] != '=' && S[Pos] != '>' && S[Pos] != '/')
            name += AsciiLower(S[Pos++]);
        while (Pos < S.size() && IsBlank(S[Pos]))
            ++Pos;
        AnsiString value;
        if (Pos < S.size() && S[Pos] == '=') {
            ++Pos;
            while (Pos < S.size() && IsBlank(S[Pos]))
                ++Pos;
            if (Pos < S.size() && (S[Pos] == '"' || S[Pos] == '\'')) {
                char quote = S[Pos++];
                while (Pos < S.size() && S[Pos] != quote)
                    value += S[Pos++];
                if (Pos < S.size())
                    ++Pos;
            } else {
                while (Pos < S.size() && !IsBlank(S[Pos]) && S[Pos] != '>')
                    value += S[Pos++];
            }
        }
        if (!name.empty())
            result.emplace_back(std::move(name), std::move(value));
    }
    return result;
}

// The registry's decoder for a charset name, as a browser takes the label; nullptr when unknown.
const TWrDecoder *DecoderForLabel(const AnsiString &Label) {
    AnsiString name = Trim(Label);
    if (name.empty())
        return nullptr;
    const TWrDecoder *found = FindCharsetDecoder(AnsiToWide(name));
    if (found && SameDecoder(*found, DecodeLatin1))
        return &DecodeWindows1252;
    // A page's characters past U+FFFF (emoji, the rarer CJK ideographs) are kept.
    if (found)
        for (auto [plain, keeping] :
             {std::pair{&DecodeUtf8, &DecodeUtf8Pairs}, std::pair{&DecodeUtf16BE, &DecodeUtf16BEPairs},
              std::pair{&DecodeUtf16LE, &DecodeUtf16LEPairs}})
            if (SameDecoder(*found, *plain))
                return keeping;
    return found;
}

// Bytes that hold at least one character past ASCII and are UTF-8 throughout. Text in a single-byte
// charset is almost never that: its accented letters stand alone, where UTF-8 needs a lead byte and
// continuation bytes.
bool IsUtf8Text(std::string_view S) {
    return IsWellFormedUtf8(S) && std::any_of(S.begin(), S.end(), [](char C) { return (C & 0x80) != 0; });
}

} // namespace

bool IsWideDecoder(const TWrDecoder &D) {
    for (const TWrDecoder *wide :
         {&DecodeUtf16BE, &DecodeUtf16LE, &DecodeUtf16BEPairs, &DecodeUtf16LEPairs, &DecodeUcs2BE, &DecodeUcs2LE,
          &DecodeUtf32BE, &DecodeUtf32LE, &DecodeUcs4BE, &DecodeUcs4LE})
        if (SameDecoder(D, *wide))
            return true;
    return false;
}

AnsiString ContentTypeCharset(std::string_view ContentType) {
    std::size_t pos = ContentType.find(';');
    while (pos != std::string_view::npos) {
        ++pos;
        while (pos < ContentType.size() && IsBlank(ContentType[pos]))
            ++pos;
        if (StartsTextAt(ContentType, pos, "charset")) {
            std::size_t at = pos + 7;
            while (at < ContentType.size() && IsBlank(ContentType[at]))
                ++at;
            if (at < ContentType.size() && ContentType[at] == '=') {
                ++at;
                while (at < ContentType.size() && IsBlank(ContentType[at]))
                    ++at;
                AnsiString value;
                char quote = 0;
                if (at < ContentType.size() && (ContentType[at] == '"' || ContentType[at] == '\''))
                    quote = ContentType[at++];
                while (at < ContentType.size() && ContentType[at] != ';' && ContentType[at] != quote &&
                       (quote || !IsBlank(ContentType[at])))
                    value += ContentType[at++];
                return Trim(value);
            }
        }
        pos = ContentType.find(';', pos);
    }
    return {};
}

bool IsPageMediaType(std::string_view ContentType) {
    AnsiString type = Trim(AnsiString(ContentType.substr(0, ContentType.find(';'))));
    std::transform(type.begin(), type.end(), type.begin(), AsciiLower);
    const std::size_t slash = type.find('/');
    if (type.empty() || slash == AnsiString::npos)
        return true; // nothing usable said: read it as the page it was asked for
    const std::string_view top = std::string_view(type).substr(0, slash);
    const std::string_view sub = std::string_view(type).substr(slash + 1);
    if (top == "image" || top == "audio" || top == "video" || top == "font" || top == "model")
        return false;
    if (top == "application")
        return sub == "xhtml+xml" || sub == "xml" || sub.ends_with("+xml");
    return true;
}

AnsiString MetaCharset(std::string_view Bytes) {
    std::string_view window = Bytes.substr(0, std::min(Bytes.size(), MetaCharsetWindow));
    std::size_t pos = 0;
    while ((pos = window.find('<', pos)) != std::string_view::npos) {
        ++pos;
        if (!StartsTextAt(window, pos, "meta") || pos + 4 >= window.size() ||
            !(IsBlank(window[pos + 4]) || window[pos + 4] == '/'))
            continue;
        pos += 4;
        AnsiString httpEquiv, content, charset;
        bool hasCharset = false;
        for (auto &[name, value] : TagAttributes(window, pos)) {
            if (name == "charset" && !hasCharset) {
                charset = value;
                hasCharset = true;
            } else if (name == "http-equiv" && httpEquiv.empty()) {
                httpEquiv = value;
            } else if (name == "content" && content.empty()) {
                content = value;
            }
        }
        if (hasCharset && !Trim(charset).empty())
            return Trim(charset);
        if (SameText(Trim(httpEquiv), "content-type")) {
            AnsiString fromContent = ContentTypeCharset(content);
            if (!fromContent.empty())
                return fromContent;
        }
    }
    return {};
}

TPageEncoding ChoosePageEncoding(std::string_view Bytes, std::string_view ContentType) {
    if (Bytes.starts_with("\xEF\xBB\xBF"))
        return {&DecodeUtf8Pairs, 3};
    if (Bytes.starts_with("\xFE\xFF"))
        return {&DecodeUtf16BEPairs, 2};
    if (Bytes.starts_with("\xFF\xFE"))
        return {&DecodeUtf16LEPairs, 2};
    if (const TWrDecoder *fromHeader = DecoderForLabel(ContentTypeCharset(ContentType)))
        return {fromHeader, 0};
    AnsiString metaLabel = MetaCharset(Bytes);
    // The META tag was readable as ASCII, so the page cannot be in a two- or four-byte form.
    if (StartsTextAt(metaLabel, 0, "utf-16") || StartsTextAt(metaLabel, 0, "utf-32"))
        return {&DecodeUtf8Pairs, 0};
    if (const TWrDecoder *fromMeta = DecoderForLabel(metaLabel))
        return {IsWideDecoder(*fromMeta) ? &DecodeUtf8Pairs : fromMeta, 0};
    // Nothing says: a page that is well-formed UTF-8 with characters past ASCII is read as UTF-8, as
    // browsers detect it; anything else as Windows-1252.
    if (IsUtf8Text(Bytes))
        return {&DecodeUtf8Pairs, 0};
    return {&DecodeWindows1252, 0};
}

void AttachPageSource(TWrHtmlParser &Parser, std::string_view Bytes, std::string_view ContentType) {
    TPageEncoding encoding = ChoosePageEncoding(Bytes, ContentType);
    Parser.SetDecoder(*encoding.Decoder);
    Parser.AttachSourceBuffer(Bytes.data() + encoding.SkipBytes, Bytes.data() + Bytes.size());
}

} // namespace webread::html
