// The XML document of the program: load from a file or from text, walk and edit the node tree,
// build a new document, save it. Text is UTF-8 inside; files in UTF-16 with a byte-order mark are
// read too. Entities are resolved once, while parsing; a document type declaration is refused (so
// no external entity is ever fetched). Parse errors raise EXMLDocError with the reason and the
// position. The parser behind it stays inside xml_document.cpp.
#pragma once

#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class EXMLDocError : public Exception {
  public:
    explicit EXMLDocError(AnsiString message, AnsiString reason = AnsiString(), int line = 0, int column = 0,
                          std::int64_t offset = -1)
        : Exception(std::move(message)), Reason(std::move(reason)), Line(line), Column(column), Offset(offset) {}
    AnsiString Reason;        // what went wrong, without the position
    int Line = 0;             // 1-based; 0 when no position applies
    int Column = 0;           // 1-based, in bytes of the UTF-8 text
    std::int64_t Offset = -1; // byte offset in the UTF-8 text
};

enum TNodeType {
    ntReserved,
    ntElement,
    ntAttribute,
    ntText,
    ntCData,
    ntEntityRef,
    ntEntity,
    ntProcessingInstr,
    ntComment,
    ntDocument,
    ntDocType,
    ntDocFragment,
    ntNotation
};

// A node of a TXMLDocument: a small handle, valid while its document lives and the node is part
// of it. A default-constructed handle is the null node; on it, reads give empty results and
// changes do nothing.
class TXMLNode {
  public:
    TXMLNode() = default;
    bool IsNull() const { return FNode == nullptr; }
    explicit operator bool() const { return FNode != nullptr; }
    bool operator==(const TXMLNode &Other) const { return FNode == Other.FNode; }

    TNodeType NodeType() const;
    // The element's name; "#text", "#cdata-section", "#comment" for the other kinds.
    AnsiString NodeName() const;
    // An element's text: its text and CDATA children joined; a text node's own text.
    AnsiString Text() const;
    // Replaces the element's children by one text node.
    void SetText(const AnsiString &Value);

    // The attribute's value, or no value when the attribute is missing.
    std::optional<AnsiString> Attribute(const AnsiString &Name) const;
    bool HasAttribute(const AnsiString &Name) const;
    void SetAttribute(const AnsiString &Name, const AnsiString &Value);
    bool RemoveAttribute(const AnsiString &Name);
    std::vector<AnsiString> AttributeNames() const;

    TXMLNode ParentNode() const;
    // Every child node in order (elements, text, CDATA, comments ...).
    std::vector<TXMLNode> ChildNodes() const;
    // Child elements in order; with a name, only those of that exact name.
    std::vector<TXMLNode> ChildElements(const AnsiString &Name = AnsiString()) const;
    // The first child element of that exact name, or the null node.
    TXMLNode ChildElement(const AnsiString &Name) const;
    bool HasChildNodes() const;

    // Appends a new child element and returns it.
    TXMLNode AddChild(const AnsiString &Name);
    bool RemoveChild(const TXMLNode &Child);

  private:
    friend class TXMLDocument;
    explicit TXMLNode(void *Node) : FNode(Node) {}
    void *FNode = nullptr;
};

class TXMLDocument : public TObject {
  public:
    TXMLDocument();
    ~TXMLDocument() override;
    AnsiString ClassName() const override { return "TXMLDocument"; }

    // Replace the document by the parsed text or file; on an error the document is left empty.
    void LoadFromXML(const std::string &Text);
    void LoadFromFile(const AnsiString &FileName);
    // "<?xml version="1.0" encoding="UTF-8"?>" and the tree, indented; UTF-8 without byte-order mark.
    AnsiString SaveToXML() const;
    // Written to a temporary file beside the target and renamed over it.
    void SaveToFile(const AnsiString &FileName) const;

    void Clear();
    // The root element, or the null node in an empty document.
    TXMLNode DocumentElement() const;
    // Starts a new tree with a root element of that name (the previous tree is dropped).
    TXMLNode CreateDocumentElement(const AnsiString &Name);
    // The document's top-level nodes (comments, processing instructions and the root element).
    std::vector<TXMLNode> ChildNodes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};
