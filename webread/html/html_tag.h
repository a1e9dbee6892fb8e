// The tokenizer's reusable tag objects: a tag's name, ID, kind and its attributes as triples
// (name as written, decoded value, attribute ID), in document order, duplicates kept.
#pragma once

#include "webread/containers/vector.h"

#include <cstdint>

enum : std::uint8_t { tkStart = 0, tkEnd = 1, tkEmpty = 2 };

class TWrTag : public TWrWideString2CardinalVector {
  public:
    AnsiString ClassName() const override { return "TWrTag"; }

    std::uint32_t TagID() const { return FTagID; }
    void SetTagID(std::uint32_t Value) { FTagID = Value; }
    const WideString &TagName() const { return FTagName; }
    void SetTagName(std::u16string_view Value) { FTagName.assign(Value); }
    std::uint8_t TagKind() const { return FTagKind; }
    void SetTagKind(std::uint8_t Value) { FTagKind = Value; }

    // Copies the triples; from another tag also its ID, name and kind.
    void Assign(const TPersistent *Source) override;
    // Triples, ID, name and kind.
    void Clear() override;
    void ClearAttribs() { TWrWideString2CardinalVector::Clear(); }
    // The container stream of the triples, then the name, the kind and the ID; a kind other than
    // start, end or empty raises "Invalid stream format" and leaves name, kind and ID cleared.
    void ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) override;
    void WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) override;
    void AddAttrib(std::u16string_view Name, std::u16string_view Value, std::uint32_t AttribID);

    // Appends "=" and Value to a growing buffer; true when the value went out bare. Mode 1: bare
    // when every character is a name character; mode 2: bare without blanks, '>' or a leading
    // quote; otherwise quoted. An empty value appends nothing.
    virtual bool AppendAttribValue(std::u16string_view Value, int Mode, WideString &Buffer, int &Length) const;

  protected:
    // In HTML tags "&{" (script entities) is written as it stands.
    virtual bool KeepsAmpBrace() const { return false; }

  private:
    std::uint32_t FTagID = 0;
    WideString FTagName;
    std::uint8_t FTagKind = tkStart;
};

class TWrHtmlTag : public TWrTag {
  public:
    AnsiString ClassName() const override { return "TWrHtmlTag"; }

  protected:
    bool KeepsAmpBrace() const override { return true; }
};

class TWrCustomTag : public TWrTag {
  public:
    AnsiString ClassName() const override { return "TWrCustomTag"; }
};

class TWrSsiTag : public TWrTag {
  public:
    AnsiString ClassName() const override { return "TWrSsiTag"; }
};

// '-', '.', digits, ':', letters and '_'.
inline bool IsHtmlNameChar(char16_t C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'-' || C == u'.' ||
           C == u':' || C == u'_';
}
