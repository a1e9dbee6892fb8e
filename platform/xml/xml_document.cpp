#include "platform/xml/xml_document.h"

#include "platform/core/files.h"

#include <pugixml.hpp>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace xml {
namespace {

pugi::xml_node_struct *Raw(void *p) { return static_cast<pugi::xml_node_struct *>(p); }

// The encoding that the XML declaration at the start of 8-bit text names, lower-cased; empty when
// there is no declaration or it names none.
std::string DeclaredEncoding(const std::string &text) {
    if (text.compare(0, 6, "<?xml ") != 0 && text.compare(0, 6, "<?xml\t") != 0 && text.compare(0, 6, "<?xml\r") != 0 &&
        text.compare(0, 6, "<?xml\n") != 0)
        return {};
    const std::size_t end = text.find("?>");
    if (end == std::string::npos)
        return {};
    const std::string decl = text.substr(0, end);
    const char *const space = " \t\r\n";
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos || std::strchr(space, decl[at - 1]) == nullptr)
        return {};
    at = decl.find_first_not_of(space, at + 8);
    if (at == std::string::npos || decl[at] != '=')
        return {};
    at = decl.find_first_not_of(space, at + 1);
    if (at == std::string::npos || (decl[at] != '"' && decl[at] != '\''))
        return {};
    const std::size_t close = decl.find(decl[at], at + 1);
    if (close == std::string::npos)
        return {};
    std::string name = decl.substr(at + 1, close - at - 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// 8-bit text in the encoding its declaration names (ISO-8859-1, windows-1252 and every other that
// the C library converts) becomes UTF-8; an encoding it does not know, or a byte that is no
// character of it, is an error, as in any XML parser.
std::string FromDeclaredEncoding(std::string bytes) {
    const std::string name = DeclaredEncoding(bytes);
    if (name.empty() || name == "utf-8" || name == "utf8" || name.rfind("utf-16", 0) == 0 || name == "ucs-2")
        return bytes;
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EXMLDocError("Invalid XML: the text's encoding \"" + name + "\" is not known", "unknown encoding");
    std::string out;
    char *in = const_cast<char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    for (;;) {
        char *o = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, inLeft ? &in : nullptr, &inLeft, &o, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r != static_cast<std::size_t>(-1) && inLeft == 0)
            break;
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            iconv_close(cd);
            throw EXMLDocError("Invalid XML: byte " + std::to_string(bytes.size() - inLeft + 1) +
                                   " is not a character of the text's encoding \"" + name + "\"",
                               "not a character of the declared encoding");
        }
    }
    iconv_close(cd);
    return out;
}

// Input in UTF-16 (a byte-order mark, or "<" followed by a zero byte) becomes UTF-8; a UTF-8
// byte-order mark is dropped; 8-bit text in another encoding that its declaration names is
// converted; anything else is taken as UTF-8.
std::string ToUtf8(std::string bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        bytes.erase(0, 3);
        return bytes;
    }
    if (bytes.size() >= 2) {
        bool little = false, utf16 = false;
        std::size_t start = 0;
        if (at(0) == 0xFF && at(1) == 0xFE) {
            utf16 = little = true;
            start = 2;
        } else if (at(0) == 0xFE && at(1) == 0xFF) {
            utf16 = true;
            start = 2;
        } else if (at(0) == '<' && at(1) == 0) {
            utf16 = little = true;
        } else if (at(0) == 0 && at(1) == '<') {
            utf16 = true;
        }
        if (utf16) {
            if ((bytes.size() - start) % 2 != 0)
                throw EXMLDocError("Invalid XML: the UTF-16 text ends in half a character", "odd number of bytes");
            std::u16string wide;
            wide.reserve((bytes.size() - start) / 2);
            for (std::size_t i = start; i + 1 < bytes.size(); i += 2)
                wide += static_cast<char16_t>(little ? at(i) | (at(i + 1) << 8) : (at(i) << 8) | at(i + 1));
            return WideToUtf8(wide);
        }
    }
    return FromDeclaredEncoding(std::move(bytes));
}

void PositionOf(const std::string &text, std::size_t offset, int &line, int &column) {
    offset = std::min(offset, text.size());
    line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    column = static_cast<int>(offset - lineStart) + 1;
}

[[noreturn]] void RaiseAt(const AnsiString &where, const AnsiString &reason, const std::string &text,
                          std::size_t offset) {
    int line = 0, column = 0;
    PositionOf(text, offset, line, column);
    AnsiString message = where.empty() ? AnsiString() : where + ": ";
    message += "Invalid XML: " + reason + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    throw EXMLDocError(message, reason, line, column, static_cast<std::int64_t>(offset));
}

// Character references to code points no XML text can hold (U+0000, surrogates, beyond
// U+10FFFF) become U+FFFD in the text before it is parsed: the parser would decode U+0000 as the
// end of the value and cut off the rest, and the others as bytes that are not UTF-8. A reference to
// a high surrogate directly followed by one to a low surrogate is the character the pair encodes.
// Only pcdata and attribute values are touched: in comments, CDATA and processing instructions
// "&#0;" is plain text. Each change is recorded so that error positions still point into the
// text as it was given.
struct TextEdit {
    std::size_t At;       // offset in the rewritten text just after the replacement
    std::ptrdiff_t Shift; // original length minus replacement length
};

// Reads "&#NNN;" or "&#xHHH;" at i; the code point (saturated above 0x10FFFF) and the length, or
// length 0 when no well-formed reference starts there.
std::size_t CharRefAt(const std::string &text, std::size_t i, std::uint32_t &code) {
    if (text.compare(i, 2, "&#") != 0)
        return 0;
    std::size_t j = i + 2;
    const bool hex = j < text.size() && text[j] == 'x';
    if (hex)
        ++j;
    const std::size_t digits = j;
    code = 0;
    for (; j < text.size(); ++j) {
        const char c = text[j];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + d, 0x110000);
    }
    if (j == digits || j >= text.size() || text[j] != ';')
        return 0;
    return j + 1 - i;
}

void AppendUtf8(std::string &out, std::uint32_t code) {
    std::u16string wide;
    if (code >= 0x10000) {
        wide += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
        wide += static_cast<char16_t>(code);
    }
    out += WideToUtf8(wide);
}

// Appends the markup at i, opened by open and closed by the first close after it, unchanged (to the
// end of the text when it is not closed); returns where the markup ends.
std::size_t CopyMarkup(const std::string &text, std::size_t i, const char *open, const char *close, std::string &out) {
    const std::size_t at = text.find(close, i + std::strlen(open));
    const std::size_t stop = at == std::string::npos ? text.size() : at + std::strlen(close);
    out.append(text, i, stop - i);
    return stop;
}

// True when a character reference somewhere in the text is one that MendCharRefs rewrites; a text
// without one (a saved page database escapes its line breaks, but never writes such a reference)
// is parsed as it stands, with no second copy of it.
bool HasRefsToMend(const std::string &text) {
    for (std::size_t i = text.find("&#"); i != std::string::npos; i = text.find("&#", i + 2)) {
        std::uint32_t code = 0;
        if (CharRefAt(text, i, code) > 0 && (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            return true;
    }
    return false;
}

// The result has room for one more byte, the terminator the parser reads in place.
std::string MendCharRefs(const std::string &text, std::vector<TextEdit> &edits) {
    std::string out;
    out.reserve(text.size() + 1);
    char quote = 0;     // inside an attribute value
    bool inTag = false; // between "<name" and ">"
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!inTag && c == '<') {
            if (text.compare(i, 4, "<!--") == 0)
                i = CopyMarkup(text, i, "<!--", "-->", out);
            else if (text.compare(i, 9, "<![CDATA[") == 0)
                i = CopyMarkup(text, i, "<![CDATA[", "]]>", out);
            else if (text.compare(i, 2, "<?") == 0)
                i = CopyMarkup(text, i, "<?", "?>", out);
            else if (text.compare(i, 2, "<!") == 0)
                i = CopyMarkup(text, i, "<!", ">", out);
            else {
                inTag = true;
                out += c;
                ++i;
            }
            continue;
        }
        if (inTag && !quote && (c == '"' || c == '\'')) {
            quote = c;
        } else if (inTag && quote == c) {
            quote = 0;
        } else if (inTag && !quote && c == '>') {
            inTag = false;
        } else if (c == '&' && (!inTag || quote)) {
            std::uint32_t code = 0;
            const std::size_t len = CharRefAt(text, i, code);
            if (len > 0) {
                const bool high = code >= 0xD800 && code <= 0xDBFF;
                std::uint32_t low = 0;
                const std::size_t lowLen = high ? CharRefAt(text, i + len, low) : 0;
                std::size_t used = len;
                if (lowLen > 0 && low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    used += lowLen;
                } else if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
                    code = 0xFFFD;
                } else {
                    code = 0; // a good reference: the parser decodes it
                }
                if (code != 0) {
                    const std::size_t before = out.size();
                    AppendUtf8(out, code);
                    edits.push_back({out.size(), static_cast<std::ptrdiff_t>(used) -
                                                     static_cast<std::ptrdiff_t>(out.size() - before)});
                    i += used;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The offset in the text as given of an offset in the mended text.
std::size_t OriginalOffset(const std::vector<TextEdit> &edits, std::size_t offset) {
    std::ptrdiff_t shift = 0;
    for (const TextEdit &e : edits)
        if (e.At <= offset)
            shift += e.Shift;
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shift);
}

// Line ends in processing instructions are left as written by the parser; XML reads every CR LF
// and lone CR as LF, and a CR kept there could not be told from an escaped one on output.
void NormaliseLineEnds(pugi::xml_node root) {
    for (pugi::xml_node n = root.first_child(); n;) {
        if (n.type() == pugi::node_pi && std::strchr(n.value(), '\r') != nullptr) {
            const std::string v = n.value();
            std::string fixed;
            for (std::size_t k = 0; k < v.size(); ++k) {
                if (v[k] != '\r')
                    fixed += v[k];
                else if (k + 1 >= v.size() || v[k + 1] != '\n')
                    fixed += '\n';
            }
            n.set_value(fixed.c_str());
        }
        // Depth first without recursion: documents may nest deeper than the stack would allow.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling())
            n = n.parent();
        if (n == root)
            break;
        n = n.next_sibling();
    }
}

// Output with every CR as a character reference. pugixml escapes CR in attribute values but
// writes it literally in element text, where the next load would read it as LF. After the load
// above no other node holds a CR, so every CR in the output belongs to text.
class TCrEscapingWriter : public pugi::xml_writer {
  public:
    explicit TCrEscapingWriter(std::string &Out) : FOut(Out) {}
    void write(const void *data, size_t size) override {
        const char *p = static_cast<const char *>(data);
        for (size_t k = 0; k < size; ++k) {
            if (p[k] == '\r')
                FOut += "&#13;";
            else
                FOut += p[k];
        }
    }

  private:
    std::string &FOut;
};

// Characters XML 1.0 does not allow in a document: C0 controls other than tab, LF and CR,
// surrogate code points and U+FFFE/U+FFFF. They are dropped from values set by the program, so
// that a saved document always reads back.
AnsiString AllowedText(const AnsiString &s) {
    AnsiString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        if (c == 0xED && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0) {
            i += 2; // a UTF-8-encoded surrogate
            continue;
        }
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
            i += 2; // U+FFFE, U+FFFF
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Names are not escaped on output: one that is not a plausible XML name would make the saved
// document unreadable or change its structure.
bool ValidName(const AnsiString &name) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool start = c >= 0x80 || c == '_' || c == ':' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool more = start || c == '-' || c == '.' || (c >= '0' && c <= '9');
        if (!(i == 0 ? start : more))
            return false;
    }
    return true;
}

void CheckName(const AnsiString &name) {
    if (!ValidName(name))
        throw EXMLDocError("Invalid XML name \"" + name + "\"", "invalid name");
}

} // namespace
} // namespace xml

using namespace xml;

// ---- TXMLNode -------------------------------------------------------------------------------

TNodeType TXMLNode::NodeType() const {
    switch (pugi::xml_node(Raw(FNode)).type()) {
    case pugi::node_document:
        return ntDocument;
    case pugi::node_element:
        return ntElement;
    case pugi::node_pcdata:
        return ntText;
    case pugi::node_cdata:
        return ntCData;
    case pugi::node_comment:
        return ntComment;
    case pugi::node_pi:
    case pugi::node_declaration:
        return ntProcessingInstr;
    case pugi::node_doctype:
        return ntDocType;
    default:
        return ntReserved;
    }
}

AnsiString TXMLNode::NodeName() const {
    const pugi::xml_node n(Raw(FNode));
    switch (n.type()) {
    case pugi::node_element:
    case pugi::node_pi:
        return n.name();
    case pugi::node_pcdata:
        return "#text";
    case pugi::node_cdata:
        return "#cdata-section";
    case pugi::node_comment:
        return "#comment";
    case pugi::node_document:
        return "#document";
    default:
        return AnsiString();
    }
}

AnsiString TXMLNode::Text() const {
    const pugi::xml_node n(Raw(FNode));
    if (n.type() != pugi::node_element)
        return n.value();
    AnsiString text;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += c.value();
    return text;
}

void TXMLNode::SetText(const AnsiString &Value) {
    pugi::xml_node n(Raw(FNode));
    if (!n)
        return;
    if (n.type() != pugi::node_element) {
        n.set_value(AllowedText(Value).c_str());
        return;
    }
    while (n.first_child())
        n.remove_child(n.first_child());
    n.append_child(pugi::node_pcdata).set_value(AllowedText(Value).c_str());
}

std::optional<AnsiString> TXMLNode::Attribute(const AnsiString &Name) const {
    const pugi::xml_attribute a = pugi::xml_node(Raw(FNode)).attribute(Name.c_str());
    if (!a)
        return std::nullopt;
    return AnsiString(a.value());
}

bool TXMLNode::HasAttribute(const AnsiString &Name) const {
    return static_cast<bool>(pugi::xml_node(Raw(FNode)).attribute(Name.c_str()));
}

void TXMLNode::SetAttribute(const AnsiString &Name, const AnsiString &Value) {
    pugi::xml_node n(Raw(FNode));
    if (n.type() != pugi::node_element)
        return;
    CheckName(Name);
    pugi::xml_attribute a = n.attribute(Name.c_str());
    if (!a)
        a = n.append_attribute(Name.c_str());
    a.set_value(AllowedText(Value).c_str());
}

bool TXMLNode::RemoveAttribute(const AnsiString &Name) {
    return pugi::xml_node(Raw(FNode)).remove_attribute(Name.c_str());
}

std::vector<AnsiString> TXMLNode::AttributeNames() const {
    std::vector<AnsiString> names;
    for (pugi::xml_attribute a : pugi::xml_node(Raw(FNode)).attributes())
        names.emplace_back(a.name());
    return names;
}

TXMLNode TXMLNode::ParentNode() const { return TXMLNode(pugi::xml_node(Raw(FNode)).parent().internal_object()); }

std::vector<TXMLNode> TXMLNode::ChildNodes() const {
    std::vector<TXMLNode> nodes;
    for (pugi::xml_node c = pugi::xml_node(Raw(FNode)).first_child(); c; c = c.next_sibling())
        nodes.push_back(TXMLNode(c.internal_object()));
    return nodes;
}

std::vector<TXMLNode> TXMLNode::ChildElements(const AnsiString &Name) const {
    std::vector<TXMLNode> nodes;
    for (pugi::xml_node c = pugi::xml_node(Raw(FNode)).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && (Name.empty() || Name == c.name()))
            nodes.push_back(TXMLNode(c.internal_object()));
    return nodes;
}

TXMLNode TXMLNode::ChildElement(const AnsiString &Name) const {
    return TXMLNode(pugi::xml_node(Raw(FNode)).child(Name.c_str()).internal_object());
}

bool TXMLNode::HasChildNodes() const { return static_cast<bool>(pugi::xml_node(Raw(FNode)).first_child()); }

TXMLNode TXMLNode::AddChild(const AnsiString &Name) {
    pugi::xml_node n(Raw(FNode));
    if (n.type() != pugi::node_element && n.type() != pugi::node_document)
        return TXMLNode();
    CheckName(Name);
    return TXMLNode(n.append_child(Name.c_str()).internal_object());
}

bool TXMLNode::RemoveChild(const TXMLNode &Child) {
    return pugi::xml_node(Raw(FNode)).remove_child(pugi::xml_node(Raw(Child.FNode)));
}

// ---- TXMLDocument ---------------------------------------------------------------------------

struct TXMLDocument::Impl {
    pugi::xml_document Doc;
    // The text Doc was read from in place: its names and values point into it, so it lives as
    // long as Doc's nodes (a large page database is not held three times over while it is read).
    std::string Text;

    void Reset() {
        Doc.reset();
        std::string().swap(Text);
    }
    // Again gives the bytes once more, for the position of an error: the text is parsed in place,
    // and is kept as given only when it had to be mended first.
    void Parse(std::string bytes, const AnsiString &where, const std::function<std::string()> &Again) {
        Reset();
        Text = ToUtf8(std::move(bytes));
        std::vector<TextEdit> edits;
        std::string given;
        const bool kept = HasRefsToMend(Text);
        if (kept) {
            given = std::move(Text);
            Text = MendCharRefs(given, edits);
        }
        const auto original = [&] { return kept ? std::move(given) : ToUtf8(Again()); };
        // Whitespace-only text is kept when it is an element's only content, so that such a
        // value reads back as written; entities and character references are resolved here
        // and nowhere else.
        const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype |
                                 pugi::parse_comments | pugi::parse_pi;
        const bool lineEnds = Text.find('\r') != std::string::npos;
        // With its terminator, as the parser's own copy has it: the parser takes the buffer's last
        // character for its end, and the text's last character is read as any other.
        Text.push_back('\0');
        const pugi::xml_parse_result result =
            Doc.load_buffer_inplace(Text.data(), Text.size(), options, pugi::encoding_utf8);
        if (!result) {
            Reset();
            RaiseAt(where, result.description(), original(),
                    OriginalOffset(edits, static_cast<std::size_t>(result.offset)));
        }
        for (pugi::xml_node n = Doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_doctype) {
                Reset();
                const std::string text = original();
                const std::size_t at = text.find("<!DOCTYPE");
                RaiseAt(where, "document type declarations are not allowed", text, at == std::string::npos ? 0 : at);
            }
        if (lineEnds)
            NormaliseLineEnds(Doc);
    }
};

TXMLDocument::TXMLDocument() : FImpl(std::make_unique<Impl>()) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::LoadFromXML(const std::string &Text) {
    FImpl->Parse(Text, AnsiString(), [&] { return Text; });
}

void TXMLDocument::LoadFromFile(const AnsiString &FileName) {
    std::string bytes;
    int error = 0;
    if (ReadWholeFile(FileName, bytes, NoSizeLimit, TLinks::Follow, &error) != TFileRead::Read)
        throw core::FileOpenError(FileName, error);
    FImpl->Parse(std::move(bytes), FileName, [&] {
        // Read again only to place an error; a file gone since gives no line.
        std::string again;
        ReadWholeFile(FileName, again, NoSizeLimit, TLinks::Follow);
        return again;
    });
}

AnsiString TXMLDocument::SaveToXML() const {
    std::string out;
    // CR, LF and tab in attribute values and CR in text go out as character references, so that
    // they read back unchanged.
    TCrEscapingWriter writer(out);
    FImpl->Doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return out;
}

void TXMLDocument::SaveToFile(const AnsiString &FileName) const { WriteFileAtomic(FileName, SaveToXML()); }

void TXMLDocument::Clear() { FImpl->Reset(); }

TXMLNode TXMLDocument::DocumentElement() const { return TXMLNode(FImpl->Doc.document_element().internal_object()); }

TXMLNode TXMLDocument::CreateDocumentElement(const AnsiString &Name) {
    CheckName(Name);
    FImpl->Reset();
    return TXMLNode(FImpl->Doc.append_child(Name.c_str()).internal_object());
}

std::vector<TXMLNode> TXMLDocument::ChildNodes() const {
    std::vector<TXMLNode> nodes;
    for (pugi::xml_node n = FImpl->Doc.first_child(); n; n = n.next_sibling())
        nodes.push_back(TXMLNode(n.internal_object()));
    return nodes;
}
