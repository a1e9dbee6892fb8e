// Reading pieces. The engine scans a contiguous array of units: the page's bytes themselves when
// they are read as Latin-1 (each byte is the unit of the same value, so nothing is converted), or
// the UTF-16 units decoded up front for any other decoder. One template serves both, so the two
// paths cannot drift apart. Skipping a piece nobody wants never stores a character; collecting
// copies runs of plain characters at once.
#include "webread/html/html_parser.h"
#include "webread/html/html_plugins.h"
#include "webread/html/html_tables.h"
#include "webread/unicode/wide_string.h"

#include <algorithm>
#include <cstring>

namespace webread::html {

namespace {

// Windows-1252 for the numeric references 128-159; undefined positions give U+FFFD.
constexpr char16_t Cp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Longest name worth a table lookup; longer names cannot be in any of the tables.
constexpr std::size_t MaxLookupName = 32;

inline bool IsLetter(unsigned c) { return ((c | 0x20) - 'a') < 26u; }
inline bool IsBlank(unsigned c) { return c <= 0x20; }
inline bool IsNameChar(unsigned c) { return c < 128 && IsHtmlNameChar(static_cast<char16_t>(c)); }
inline unsigned LowerAscii(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

inline char16_t CharOfNumber(std::uint32_t value) {
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    if (value >= 128 && value <= 159)
        return Cp1252High[value - 128];
    return static_cast<char16_t>(value);
}

// Where the collected characters go: the parser's collect buffer, optionally collapsing blanks.
struct Sink {
    WideString &out;
    bool collapse;

    void Add(char16_t c) {
        if (collapse && c <= 0x20) {
            if (out.empty() || out.back() != u' ')
                out.push_back(u' ');
        } else {
            out.push_back(c);
        }
    }
    template <class U> void AddRun(const U *from, const U *to) {
        if (!collapse) {
            out.append(from, to);
            return;
        }
        for (; from < to; ++from)
            Add(static_cast<char16_t>(*from));
    }
};

} // namespace

template <class U> struct PieceEngine {
    TWrHtmlParser &P;
    const U *const s;
    const U *p;
    const U *const e;

    enum { End = -1 };

    PieceEngine(TWrHtmlParser &parser, const U *start, std::size_t count)
        : P(parser), s(start), p(start + parser.FPos), e(start + count) {}
    ~PieceEngine() { P.FPos = static_cast<std::size_t>(p - s); }

    bool At(const U *q, char16_t c) const { return q < e && *q == c; }
    bool AtLetter(const U *q) const { return q < e && IsLetter(*q); }
    // Case-insensitive ASCII match of Word (lower case) at q.
    bool MatchWordCI(const U *q, const char *word) const {
        for (; *word; ++word, ++q)
            if (q >= e || LowerAscii(*q) != static_cast<unsigned char>(*word))
                return false;
        return true;
    }
    const U *SkipBlanks(const U *q) const {
        while (q < e && IsBlank(*q))
            ++q;
        return q;
    }
    const U *FindChar(const U *q, U c) const {
        if constexpr (sizeof(U) == 1) {
            auto *hit = static_cast<const U *>(std::memchr(q, c, static_cast<std::size_t>(e - q)));
            return hit ? hit : e;
        } else {
            while (q < e && *q != c)
                ++q;
            return q;
        }
    }
    const U *NameEnd(const U *q) const {
        while (q < e && IsNameChar(*q))
            ++q;
        return q;
    }
    // The run [from, to) as UTF-16 for a table lookup; nullptr when too long to be in a table.
    const char16_t *Wide(const U *from, const U *to) {
        if (static_cast<std::size_t>(to - from) > MaxLookupName)
            return nullptr;
        if constexpr (sizeof(U) == 2) {
            return reinterpret_cast<const char16_t *>(from);
        } else {
            P.FScratch.assign(from, to);
            return P.FScratch.data();
        }
    }
    std::uint32_t TagIdOf(const U *from, const U *to) {
        using TMemo = TWrHtmlParser::TTagIdMemo;
        const std::size_t length = static_cast<std::size_t>(to - from);
        const bool memo = length > 0 && length <= TMemo::MaxName;
        auto same = [](U a, char16_t b) { return static_cast<char16_t>(a) == b; };
        if (const std::uint32_t generation = TagIdTableGeneration(); generation != P.FTagIdGeneration) {
            P.FTagIds = {};
            P.FTagIdGeneration = generation;
        }
        if (memo)
            for (const TMemo &m : P.FTagIds)
                if (m.Length == length && std::equal(from, to, m.Name, same))
                    return m.Id;
        const char16_t *w = Wide(from, to);
        const std::uint32_t id = w ? LookupTagId(w, static_cast<int>(length)) : 0;
        if (memo) {
            TMemo &m = P.FTagIds[P.FTagIdNext++ % P.FTagIds.size()];
            std::transform(from, to, m.Name, [](U a) { return static_cast<char16_t>(a); });
            m.Length = length;
            m.Id = id;
        }
        return id;
    }
    std::uint32_t AttribIdOf(const U *from, const U *to) {
        const char16_t *w = Wide(from, to);
        return w ? LookupAttribId(w, static_cast<int>(to - from)) : 0;
    }

    // Does the '<' at q start markup (which ends a text piece)?
    bool StartsMarkup(const U *q) const {
        if (q + 1 >= e)
            return false;
        unsigned c = q[1];
        if (c == '!' || c == '%' || c == '?' || IsLetter(c))
            return true;
        if (c == '/')
            return AtLetter(q + 2);
        if (P.FEnableCustomTags && c == P.FCustomTagChar)
            return AtLetter(q + 2) || (At(q + 2, u'/') && AtLetter(q + 3));
        return false;
    }

    // A character or entity reference at p ('&'); decoded into sink, or left literal.
    void Reference(Sink &sink) {
        const U *q = p + 1;
        if (q >= e) {
            sink.Add(u'&');
            p = q;
            return;
        }
        auto terminated = [&](const U *t) { return t >= e || *t == ';' || *t == ' '; };
        if (*q == '#') {
            ++q;
            bool hex = q < e && (*q == 'x' || *q == 'X');
            if (hex)
                ++q;
            std::uint32_t value = 0;
            while (q < e) {
                unsigned c = *q;
                int d = c >= '0' && c <= '9'                            ? int(c - '0')
                        : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? int((c | 0x20) - 'a' + 10)
                                                                        : -1;
                if (d < 0)
                    break;
                std::uint32_t next = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
                if (next > 0xFFFF)
                    break; // this digit is no terminator: the whole reference stays literal
                value = next;
                ++q;
            }
            if (terminated(q)) {
                sink.Add(CharOfNumber(value));
                p = At(q, u';') ? q + 1 : q;
                return;
            }
        } else {
            const U *nameEnd = NameEnd(q);
            if (terminated(nameEnd) && nameEnd > q) {
                const char16_t *w = Wide(q, nameEnd);
                if (const WideString *text = w ? LookupEntity(w, static_cast<int>(nameEnd - q)) : nullptr) {
                    for (char16_t c : *text)
                        sink.Add(c);
                    p = At(nameEnd, u';') ? nameEnd + 1 : nameEnd;
                    return;
                }
            }
            q = nameEnd;
        }
        sink.AddRun(p, q);
        p = q;
    }

    // ---- Text -------------------------------------------------------------------------------

    // Text from p; the first unit is text whatever it is (the caller decided so).
    int Text() {
        std::uint32_t w = P.FPieceWords[ptText];
        bool wanted = (w & 0x00200020u) != 0;
        if (!wanted) {
            ++p;
            for (;;) {
                p = FindChar(p, static_cast<U>('<'));
                if (p >= e || StartsMarkup(p))
                    break;
                ++p;
            }
            return 0;
        }
        Sink sink{P.FCollect, P.FPreDepth == 0};
        if (*p == '&')
            Reference(sink);
        else
            sink.Add(static_cast<char16_t>(*p++));
        while (p < e) {
            // A run that the sink would take unit for unit is copied at once: plain units, and
            // while collapsing also a single ' ' after a plain unit (it stays as it is).
            const U *run = p;
            if (sink.collapse) {
                while (p < e && ((*p > 0x20 && *p != '<' && *p != '&') || (*p == ' ' && p > run && p[-1] > 0x20)))
                    ++p;
            } else if constexpr (sizeof(U) == 2) {
                p = reinterpret_cast<const U *>(FindEitherWideChar(reinterpret_cast<const char16_t *>(p),
                                                                   reinterpret_cast<const char16_t *>(e), u'<', u'&'));
            } else {
                while (p < e && *p != '<' && *p != '&')
                    ++p;
            }
            sink.out.append(run, p);
            if (p >= e)
                break;
            if (*p == '&') {
                Reference(sink);
            } else if (*p == '<') {
                if (StartsMarkup(p))
                    break;
                sink.Add(u'<');
                ++p;
            } else {
                sink.Add(u' ');
                ++p;
            }
        }
        return Deliver(ptText);
    }

    // The caller's and the plugins' verdict on a collected simple piece.
    int Deliver(std::uint8_t type) {
        P.FPieceType = type;
        bool show = (P.FPieceWords[type] & 0x20u) != 0;
        if (P.FPieceWords[type] & 0x00200000u)
            P.CallPieceHooks(type, show);
        return show ? 1 : 0;
    }

    bool Wanted(std::uint8_t type) const { return (P.FPieceWords[type] & 0x00200020u) != 0; }

    // A piece whose text runs from 'from' up to the terminator found by 'find' (which returns the
    // terminator's start, or e); p moves past the terminator of length 'termLen'.
    template <class Find> int Delimited(std::uint8_t type, const U *from, Find find, std::size_t termLen) {
        const U *stop = find(from);
        p = stop >= e ? e : stop + termLen;
        if (!Wanted(type))
            return 0;
        P.FCollect.append(from, stop);
        return Deliver(type);
    }

    int UpToGt(std::uint8_t type, const U *from) {
        return Delimited(
            type, from, [&](const U *q) { return FindChar(q, static_cast<U>('>')); }, 1);
    }

    int UpToPair(std::uint8_t type, const U *from, char16_t first) {
        auto find = [&](const U *q) {
            for (;; ++q) {
                q = FindChar(q, static_cast<U>(first));
                if (q >= e || At(q + 1, u'>'))
                    return q;
            }
        };
        return Delimited(type, from, find, 2);
    }

    // A run of two or more '-' followed by '>', starting at q? Returns the '>' or nullptr.
    const U *DashesGt(const U *q) const {
        const U *r = q;
        while (r < e && *r == '-')
            ++r;
        return r - q >= 2 && At(r, u'>') ? r : nullptr;
    }

    int Comment(const U *from) {
        auto find = [&](const U *q) {
            for (;;) {
                q = FindChar(q, static_cast<U>('-'));
                if (q >= e)
                    return e;
                const U *r = q;
                while (r < e && *r == '-')
                    ++r;
                if (r - q >= 2 && At(r, u'>'))
                    return q;
                q = r;
            }
        };
        const U *stop = find(from);
        const U *gt = stop < e ? DashesGt(stop) : nullptr;
        p = gt ? gt + 1 : e;
        if (!Wanted(ptComment))
            return 0;
        P.FCollect.append(from, stop);
        return Deliver(ptComment);
    }

    int CData(const U *from) {
        auto find = [&](const U *q) {
            for (;; ++q) {
                q = FindChar(q, static_cast<U>(']'));
                if (q >= e || (At(q + 1, u']') && At(q + 2, u'>')))
                    return q;
            }
        };
        return Delimited(ptCDataSection, from, find, 3);
    }

    int XmlPI(const U *from) {
        const U *gt = FindChar(from, static_cast<U>('>'));
        p = gt >= e ? e : gt + 1;
        if (!Wanted(ptXmlPI))
            return 0;
        const U *stop = gt > from && gt < e && gt[-1] == '?' ? gt - 1 : gt;
        P.FCollect.append(from, stop);
        return Deliver(ptXmlPI);
    }

    // ---- Element content ------------------------------------------------------------------------

    // "</name", optional blanks and '>' at q (name in lower case)?
    bool EndTagAt(const U *q, const char *name) const {
        if (!(At(q, u'<') && At(q + 1, u'/') && MatchWordCI(q + 2, name)))
            return false;
        return At(SkipBlanks(q + 2 + std::strlen(name)), u'>');
    }

    const U *FindEndTag(const U *q, const char *name) const {
        for (;; ++q) {
            q = FindChar(q, static_cast<U>('<'));
            if (q >= e || EndTagAt(q, name))
                return q;
        }
    }

    // Past a "//" or "<!--" comment inside script: to the next line break, or to a run of two or
    // more '-' followed by '>' (left for the content).
    const U *ScriptLineComment(const U *q) const {
        while (q < e && *q != '\r' && *q != '\n') {
            if (*q == '-') {
                if (DashesGt(q))
                    return q;
                while (q < e && *q == '-')
                    ++q;
            } else {
                ++q;
            }
        }
        return q;
    }

    const U *FindScriptEnd(const U *q) const {
        while (q < e) {
            unsigned c = *q;
            if (c == '<') {
                if (EndTagAt(q, "script"))
                    return q;
                if (MatchWordCI(q + 1, "!--")) {
                    q = ScriptLineComment(q + 4);
                    continue;
                }
                ++q;
            } else if (c == '"' || c == '\'') {
                // A literal ends at its quote or at a line break; a backslash takes the next unit.
                for (++q; q < e && *q != c && *q != '\r' && *q != '\n'; ++q)
                    if (*q == '\\' && q + 1 < e)
                        ++q;
                if (At(q, static_cast<char16_t>(c)))
                    ++q;
            } else if (c == '/' && At(q + 1, u'/')) {
                q = ScriptLineComment(q + 2);
            } else if (c == '/' && At(q + 1, u'*')) {
                for (q += 2; q < e && !(*q == '*' && At(q + 1, u'/')); ++q) {
                }
                q = q < e ? q + 2 : e;
            } else {
                ++q;
            }
        }
        return e;
    }

    int Content(std::uint8_t type) {
        const U *from = p;
        const U *stop = type == ptScript ? FindScriptEnd(from) : FindEndTag(from, type == ptStyle ? "style" : "title");
        p = stop; // the end tag is the next piece
        if (!Wanted(type))
            return 0;
        if (type != ptTitle) {
            P.FCollect.append(from, stop);
        } else {
            // Titles are always normalised and have their references decoded. A reference cannot
            // run past the end tag: '<' ends every name and number.
            Sink sink{P.FCollect, true};
            for (p = from; p < stop;) {
                if (*p == '&')
                    Reference(sink);
                else
                    sink.Add(static_cast<char16_t>(*p++));
            }
            p = stop;
        }
        return Deliver(type);
    }

    // ---- Tags -----------------------------------------------------------------------------------

    // A quoted value after its opening quote: leading blanks skipped, references decoded, trailing
    // blanks removed, the closing quote passed over. SSI values also take "\\" + quote as the quote.
    void QuotedValue(Sink &sink, std::size_t mark, U quote, bool backslashEscapes) {
        p = SkipBlanks(p);
        while (p < e && *p != quote) {
            if (backslashEscapes && *p == '\\' && At(p + 1, static_cast<char16_t>(quote))) {
                sink.Add(static_cast<char16_t>(quote));
                p += 2;
            } else if (*p == '&') {
                Reference(sink);
            } else {
                sink.Add(static_cast<char16_t>(*p++));
            }
        }
        while (P.FCollect.size() > mark && P.FCollect.back() <= 0x20)
            P.FCollect.pop_back();
        if (p < e)
            ++p;
    }

    // A quoted or bare attribute value at p (just after '=' and blanks).
    template <bool Store> void AttribValue(WideString *value) {
        Sink sink{P.FCollect, false};
        std::size_t mark = P.FCollect.size();
        if (p < e && (*p == '"' || *p == '\'')) {
            U quote = *p++;
            if constexpr (Store) {
                QuotedValue(sink, mark, quote, false);
            } else {
                p = FindChar(p, quote);
                if (p < e)
                    ++p;
            }
        } else {
            while (p < e && !IsBlank(*p) && *p != '>') {
                if (Store && *p == '&')
                    Reference(sink);
                else if (Store)
                    sink.Add(static_cast<char16_t>(*p++));
                else
                    ++p;
            }
        }
        if constexpr (Store) {
            value->assign(P.FCollect, mark, std::u16string::npos);
            P.FCollect.resize(mark);
        }
    }

    // Attributes of an HTML or custom tag, up to and past '>'.
    template <bool Store> void Attributes(TWrTag *tag) {
        WideString value;
        for (;;) {
            p = SkipBlanks(p);
            if (p >= e)
                return;
            unsigned c = *p;
            if (c == '>') {
                ++p;
                return;
            }
            if (c == '/') {
                if (At(p + 1, u'>')) {
                    if (Store && tag->TagKind() == tkStart)
                        tag->SetTagKind(tkEmpty);
                    p += 2;
                    return;
                }
                ++p;
                continue;
            }
            if (!IsLetter(c)) {
                ++p;
                continue;
            }
            const U *name = p;
            p = NameEnd(p);
            const U *nameEnd = p;
            p = SkipBlanks(p);
            value.clear();
            if (At(p, u'=')) {
                p = SkipBlanks(p + 1);
                AttribValue<Store>(&value);
            }
            if constexpr (Store) {
                P.FScratch.assign(name, nameEnd);
                WideString attribName = P.FScratch;
                tag->AddAttrib(attribName, value, AttribIdOf(name, nameEnd));
            }
        }
    }

    // Starts a tag object: name, ID and kind, no attributes.
    void BeginTag(TWrTag *tag, const U *name, const U *nameEnd, std::uint32_t id, std::uint8_t kind) {
        tag->ClearAttribs();
        P.FScratch.assign(name, nameEnd);
        tag->SetTagName(P.FScratch);
        tag->SetTagID(id);
        tag->SetTagKind(kind);
    }

    // An HTML or custom tag; p at '<'. Custom tags have no PRE or content effects.
    int Tag(int kindIndex, bool end, const U *name) {
        const U *nameEnd = NameEnd(name);
        std::uint32_t id = TagIdOf(name, nameEnd);
        std::uint32_t w = P.TagWord(kindIndex, id);
        TWrTag *tag = kindIndex == tkiHtml ? static_cast<TWrTag *>(&P.FHtmlTag) : &P.FCustomTag;
        std::uint8_t pieceType = kindIndex == tkiHtml ? ptHtmlTag : ptCustomTag;
        p = nameEnd;
        bool show;
        if (end) {
            bool callPlugins = (w & 0x40000000u) != 0;
            show = (w & 0x2000u) != 0;
            const U *gt = FindChar(p, static_cast<U>('>'));
            p = gt < e ? gt + 1 : e;
            if (kindIndex == tkiHtml && id == TAG_PRE && (P.FPreDepth & 0x7FFFFFFFu) != 0)
                --P.FPreDepth;
            if (!show && !callPlugins)
                return 0;
            BeginTag(tag, name, nameEnd, id, tkEnd);
            P.FPieceType = pieceType;
            if (callPlugins)
                P.CallTagHooks(kindIndex, id, true, show);
            return show ? 1 : 0;
        }
        bool callPlugins = (w & 0x00400000u) != 0;
        bool parse = (w & 0x00400040u) != 0;
        show = (w & 0x20u) != 0;
        std::uint8_t kind = tkStart;
        if (parse) {
            BeginTag(tag, name, nameEnd, id, tkStart);
            Attributes<true>(tag);
            kind = tag->TagKind();
        } else {
            Attributes<false>(nullptr);
        }
        if (kindIndex == tkiHtml && kind == tkStart) {
            if (id == TAG_PRE)
                P.FPreDepth = (P.FPreDepth & 0x80000000u) | ((P.FPreDepth + 1) & 0x7FFFFFFFu);
            else if (id == TAG_SCRIPT)
                P.FPendingContent = ptScript;
            else if (id == TAG_STYLE)
                P.FPendingContent = ptStyle;
            else if (id == TAG_TITLE)
                P.FPendingContent = ptTitle;
        }
        if (!parse)
            return 0;
        P.FPieceType = pieceType;
        if (callPlugins)
            P.CallTagHooks(kindIndex, id, false, show);
        return show ? 1 : 0;
    }

    // End of an SSI construct: a run of two or more '-' followed by '>' at q?
    bool SsiEndAt(const U *q) const { return q < e && *q == '-' && DashesGt(q) != nullptr; }
    const U *PastSsiEnd(const U *q) const { return DashesGt(q) + 1; }

    // An SSI tag; p at '<', name at "<!--#" + 5 (or + 6 for an end tag).
    int SsiTag(bool end, const U *name) {
        const U *nameEnd = name;
        while (nameEnd < e && IsNameChar(*nameEnd) && !SsiEndAt(nameEnd))
            ++nameEnd;
        std::uint32_t id = TagIdOf(name, nameEnd);
        std::uint32_t w = P.TagWord(tkiSsi, id);
        bool callPlugins = (w & (end ? 0x40000000u : 0x00400000u)) != 0;
        bool show = (w & (end ? 0x2000u : 0x20u)) != 0;
        bool parse = end ? (show || callPlugins) : (w & 0x00400040u) != 0;
        TWrTag *tag = &P.FSsiTag;
        if (parse)
            BeginTag(tag, name, nameEnd, id, end ? tkEnd : tkStart);
        p = nameEnd;
        SsiAttributes(parse ? tag : nullptr);
        if (!parse)
            return 0;
        P.FPieceType = ptSsiTag;
        if (callPlugins)
            P.CallTagHooks(tkiSsi, id, end, show);
        return show ? 1 : 0;
    }

    void SsiAttributes(TWrTag *tag) {
        WideString value;
        Sink sink{P.FCollect, false};
        for (;;) {
            p = SkipBlanks(p);
            if (p >= e)
                return;
            if (SsiEndAt(p)) {
                p = PastSsiEnd(p);
                return;
            }
            if (*p == '/' && SsiEndAt(p + 1)) {
                if (tag && tag->TagKind() == tkStart)
                    tag->SetTagKind(tkEmpty);
                p = PastSsiEnd(p + 1);
                return;
            }
            if (!IsNameChar(*p)) {
                ++p;
                continue;
            }
            const U *name = p;
            while (p < e && IsNameChar(*p) && !SsiEndAt(p))
                ++p;
            const U *nameEnd = p;
            value.clear();
            if (!SsiEndAt(p)) {
                p = SkipBlanks(p);
                if (At(p, u'=')) {
                    p = SkipBlanks(p + 1);
                    std::size_t mark = P.FCollect.size();
                    if (p < e && (*p == '"' || *p == '\'' || *p == '`')) {
                        U quote = *p++;
                        QuotedValue(sink, mark, quote, true);
                    } else {
                        while (p < e && !IsBlank(*p) && !SsiEndAt(p)) {
                            if (*p == '&')
                                Reference(sink);
                            else
                                sink.Add(static_cast<char16_t>(*p++));
                        }
                    }
                    value.assign(P.FCollect, mark, std::u16string::npos);
                    P.FCollect.resize(mark);
                }
            }
            if (tag) {
                P.FScratch.assign(name, nameEnd);
                WideString attribName = P.FScratch;
                tag->AddAttrib(attribName, value, AttribIdOf(name, nameEnd));
            }
        }
    }

    // ---- One piece --------------------------------------------------------------------------------

    int ReadPiece() {
        if (p >= e)
            return End;
        P.FCollect.clear();
        if (P.FPendingContent) {
            std::uint8_t type = P.FPendingContent;
            P.FPendingContent = 0;
            return Content(type);
        }
        if (*p != '<' || p + 1 >= e)
            return Text();
        const U *q = p + 1;
        unsigned c = *q;
        if (c == '!') {
            if (At(q + 1, u'-') && At(q + 2, u'-')) {
                const U *h = q + 3;
                if (P.FEnableSSI && At(h, u'#')) {
                    if (AtLetter(h + 1))
                        return SsiTag(false, h + 1);
                    if (At(h + 1, u'/') && AtLetter(h + 2))
                        return SsiTag(true, h + 2);
                }
                return Comment(h);
            }
            if (MatchWordCI(q + 1, "doctype"))
                return UpToGt(ptDTD, q + 8);
            if (MatchWordCI(q + 1, "[cdata["))
                return CData(q + 8);
            return UpToGt(ptExclamationMarkup, q + 1);
        }
        if (c == '?') {
            if (MatchWordCI(q + 1, "xml"))
                return XmlPI(q + 4);
            if (P.FEnablePHP && MatchWordCI(q + 1, "php"))
                return UpToPair(ptPHP, q + 4, u'?');
            return UpToGt(ptHtmlPI, q + 1);
        }
        if (c == '%' && P.FEnableASP)
            return UpToPair(ptASP, q + 1, u'%');
        if (IsLetter(c))
            return Tag(tkiHtml, false, q);
        if (c == '/' && AtLetter(q + 1))
            return Tag(tkiHtml, true, q + 1);
        if (P.FEnableCustomTags && c == P.FCustomTagChar) {
            if (AtLetter(q + 1))
                return Tag(tkiCustom, false, q + 1);
            if (At(q + 1, u'/') && AtLetter(q + 2))
                return Tag(tkiCustom, true, q + 2);
        }
        return Text();
    }
};

} // namespace webread::html

bool TWrHtmlParser::AdvanceToNextPiece() {
    PrepareUnits();
    for (;;) {
        int result;
        if (FLatin1) {
            webread::html::PieceEngine<std::uint8_t> engine(*this, FBytes, FByteCount);
            result = engine.ReadPiece();
        } else {
            webread::html::PieceEngine<char16_t> engine(*this, FUnits.data(), FUnits.size());
            result = engine.ReadPiece();
        }
        if (result < 0)
            return false;
        if (result > 0)
            return true;
    }
}
