#include "platform/xml/xml_document.h"

#include "platform/core/files.h"

#include <pugixml.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace xml {
namespace {

pugi::xml_node_struct *Raw(void *p) { return static_cast<pugi::xml_node_struct *>(p); }

// Input in UTF-16 (a byte-order mark, or "<" followed by a zero byte) becomes UTF-8; a UTF-8
// byte-order mark is dropped; anything else is taken as UTF-8.
std::string ToUtf8(const std::string &bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return bytes.substr(3);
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
    return bytes;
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

    void Parse(const std::string &bytes, const AnsiString &where) {
        Doc.reset();
        const std::string text = ToUtf8(bytes);
        // Whitespace-only text is kept when it is an element's only content, so that such a
        // value reads back as written; entities and character references are resolved here
        // and nowhere else.
        const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype |
                                 pugi::parse_comments | pugi::parse_pi;
        const pugi::xml_parse_result result = Doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
        if (!result) {
            Doc.reset();
            RaiseAt(where, result.description(), text, static_cast<std::size_t>(result.offset));
        }
        for (pugi::xml_node n = Doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_doctype) {
                const std::size_t at = text.find("<!DOCTYPE");
                Doc.reset();
                RaiseAt(where, "document type declarations are not allowed", text, at == std::string::npos ? 0 : at);
            }
    }
};

TXMLDocument::TXMLDocument() : FImpl(std::make_unique<Impl>()) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::LoadFromXML(const std::string &Text) { FImpl->Parse(Text, AnsiString()); }

void TXMLDocument::LoadFromFile(const AnsiString &FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        throw core::FileOpenError(FileName, errno != 0 ? errno : ENOENT);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw core::FileOpenError(FileName, EIO);
    FImpl->Parse(bytes.str(), FileName);
}

AnsiString TXMLDocument::SaveToXML() const {
    std::ostringstream out;
    // Attribute values keep CR, LF and tab as character references, so they read back unchanged.
    FImpl->Doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void TXMLDocument::SaveToFile(const AnsiString &FileName) const { WriteFileAtomic(FileName, SaveToXML()); }

void TXMLDocument::Clear() { FImpl->Doc.reset(); }

TXMLNode TXMLDocument::DocumentElement() const { return TXMLNode(FImpl->Doc.document_element().internal_object()); }

TXMLNode TXMLDocument::CreateDocumentElement(const AnsiString &Name) {
    CheckName(Name);
    FImpl->Doc.reset();
    return TXMLNode(FImpl->Doc.append_child(Name.c_str()).internal_object());
}

std::vector<TXMLNode> TXMLDocument::ChildNodes() const {
    std::vector<TXMLNode> nodes;
    for (pugi::xml_node n = FImpl->Doc.first_child(); n; n = n.next_sibling())
        nodes.push_back(TXMLNode(n.internal_object()));
    return nodes;
}
