// The PDF object model of the document writers: each object writes its own PDF syntax to a stream.
// Indirect objects live in a document's object list (which owns them and numbers them from 1); objects
// nested in arrays, dictionaries and streams are owned by their container unless marked shared.
// The document routines write the header, the numbered objects, the cross-reference table and the
// trailer, and build the catalog, the page tree and the pages.
#pragma once

#include "platform/core/object.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TStream;

class TPxPDFObject : public TObject {
  public:
    // 0 until the object is added to a document's object list.
    int ObjectNumber = 0;
    // Where the object was last written; for an indirect object, its "n 0 obj" line.
    int64_t Offset = 0;
    // A container does not free an object whose flag is set.
    bool Shared = false;

    virtual void Write(TStream *Stream) = 0;
};

class TPxPDFRefObject : public TPxPDFObject {
  public:
    TPxPDFRefObject(int ANumber, int AGeneration) : Number(ANumber), Generation(AGeneration) {}
    int Number, Generation;
    void Write(TStream *Stream) override;
};

class TPxPDFBooleanObject : public TPxPDFObject {
  public:
    explicit TPxPDFBooleanObject(uint8_t AValue) : Value(AValue) {}
    uint8_t Value;
    void Write(TStream *Stream) override;
};

class TPxPDFNumericObject : public TPxPDFObject {
  public:
    explicit TPxPDFNumericObject(double AValue) : Value(AValue) {}
    double Value;
    void Write(TStream *Stream) override;
};

class TPxPDFStringObject : public TPxPDFObject {
  public:
    explicit TPxPDFStringObject(const AnsiString &AText) : Text(AText) {}
    AnsiString Text;
    void Write(TStream *Stream) override;
};

class TPxPDFNameObject : public TPxPDFObject {
  public:
    explicit TPxPDFNameObject(const AnsiString &AName) : Name(AName) {}
    AnsiString Name;
    void Write(TStream *Stream) override;
};

class TPxPDFArrayObject : public TPxPDFObject {
  public:
    TPxPDFArrayObject() = default;
    ~TPxPDFArrayObject() override;
    // Items in order; each is freed with the array unless shared.
    std::vector<TPxPDFObject *> Items;
    void Add(TPxPDFObject *Item) { Items.push_back(Item); }
    void Write(TStream *Stream) override;
};

class TPxPDFDictionaryObject : public TPxPDFObject {
  public:
    TPxPDFDictionaryObject() = default;
    ~TPxPDFDictionaryObject() override;
    // Keys with their values in insertion order; values are freed with the dictionary unless shared.
    std::vector<std::pair<AnsiString, TPxPDFObject *>> Entries;
    void Add(const AnsiString &Key, TPxPDFObject *Value) { Entries.emplace_back(Key, Value); }
    void Insert(size_t Index, const AnsiString &Key, TPxPDFObject *Value);
    // The entry's position, or -1.
    int IndexOf(const AnsiString &Key) const;
    // Puts Value in place of the entry's value (the old one is freed unless shared).
    void Replace(size_t Index, TPxPDFObject *Value);
    void Write(TStream *Stream) override;
};

class TPxPDFStreamObject : public TPxPDFObject {
  public:
    // Empty data; the dictionary holds "Length".
    TPxPDFStreamObject();
    // A copy of Length bytes.
    TPxPDFStreamObject(const void *Buffer, int64_t Length);
    std::vector<uint8_t> Data;
    std::unique_ptr<TPxPDFDictionaryObject> Dictionary;
    // Writes the dictionary with "Length" set to the data length, then the data.
    void Write(TStream *Stream) override;
};

// The indirect objects of a document, owned, object n at index n - 1.
class TPxPDFObjectList {
  public:
    int Count() const { return int(FItems.size()); }
    TPxPDFObject *operator[](int Index) const { return FItems[size_t(Index)].get(); }

  private:
    friend void AddPDFObject(TPxPDFObjectList &List, TPxPDFObject *Object);
    std::vector<std::unique_ptr<TPxPDFObject>> FItems;
};

// Takes ownership of Object and numbers it with the new count (the first object is 1).
void AddPDFObject(TPxPDFObjectList &List, TPxPDFObject *Object);
void WritePDFHeader(TStream *Stream);
void WritePDFObjects(TStream *Stream, TPxPDFObjectList &List);
void WritePDFXRefAndTrailer(TStream *Stream, TPxPDFObjectList &List, const TPxPDFObject *Info);
// << /Type /Catalog >>, added to the list (object 1 when added first).
TPxPDFDictionaryObject *AddPDFCatalog(TPxPDFObjectList &List);
// The page tree over the pages added so far; the catalog (the list's first object) points to it.
TPxPDFDictionaryObject *AddPDFPages(TPxPDFObjectList &List, const std::vector<TPxPDFDictionaryObject *> &Pages);
// A page with its resources (none when null), media box (now owned by the page) and contents object.
TPxPDFDictionaryObject *AddPDFPage(TPxPDFObjectList &List, std::vector<TPxPDFDictionaryObject *> &Pages,
                                   const TPxPDFDictionaryObject *Resources, int ContentsNumber,
                                   TPxPDFArrayObject *MediaBox);

// Text with Ch put in front until it is Width long.
AnsiString PadLeftChar(const AnsiString &Text, int Width, char Ch);
// Text and CR LF; text and LF; text alone.
void WriteStreamLine(TStream *Stream, const AnsiString &Text);
void WriteStreamText(TStream *Stream, const AnsiString &Text);
void WritePDFToken(TStream *Stream, const AnsiString &Text);
