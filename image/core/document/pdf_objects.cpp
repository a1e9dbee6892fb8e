#include "image/core/document/pdf_objects.h"

#include "image/core/util/utility.h"
#include "platform/core/streams.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

void Put(TStream *Stream, const AnsiString &Text) { Stream->WriteBuffer(Text.data(), int64_t(Text.size())); }

AnsiString Int(int64_t Value) { return std::to_string(Value); }

void FreeUnlessShared(TPxPDFObject *Object) {
    if (Object && !Object->Shared)
        delete Object;
}

} // namespace

void TPxPDFRefObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    Put(Stream, Int(Number) + " " + Int(Generation) + " R");
}

void TPxPDFBooleanObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    Put(Stream, PdfBooleanText[Value ? 1 : 0]);
}

void TPxPDFNumericObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    if (!std::isfinite(Value)) {
        Put(Stream, "0"); // PDF has no infinities
        return;
    }
    if (Value == std::trunc(Value) && std::fabs(Value) < 1e15) {
        Put(Stream, Int(int64_t(Value)));
        return;
    }
    // PDF readers take a plain decimal; no exponent, no locale.
    char text[64];
    auto r = std::to_chars(text, text + sizeof(text), Value, std::chars_format::fixed, 6);
    AnsiString s(text, r.ptr);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    Put(Stream, s == "-0" || s.empty() ? "0" : s);
}

void TPxPDFStringObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    AnsiString s = "(";
    for (char c : Text) {
        switch (c) {
        case '\b':
            s += "\\b";
            break;
        case '\t':
            s += "\\t";
            break;
        case '\n':
            s += "\\n";
            break;
        case '\f':
            s += "\\f";
            break;
        case '\r':
            s += "\\r";
            break;
        case '(':
            s += "\\(";
            break;
        case ')':
            s += "\\)";
            break;
        case '\\':
            s += "\\\\";
            break;
        default:
            s += c;
        }
    }
    Put(Stream, s + ")");
}

void TPxPDFNameObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    static const char hex[] = "0123456789ABCDEF";
    AnsiString s = "/";
    for (unsigned char c : Name) {
        if (c >= 33 && c <= 126) {
            s += char(c);
        } else {
            s += '#';
            s += hex[c >> 4];
            s += hex[c & 15];
        }
    }
    Put(Stream, s);
}

TPxPDFArrayObject::~TPxPDFArrayObject() {
    for (TPxPDFObject *item : Items)
        FreeUnlessShared(item);
}

void TPxPDFArrayObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    Put(Stream, "[");
    for (TPxPDFObject *item : Items) {
        item->Write(Stream);
        Put(Stream, " ");
    }
    Put(Stream, "]");
}

TPxPDFDictionaryObject::~TPxPDFDictionaryObject() {
    for (auto &entry : Entries)
        FreeUnlessShared(entry.second);
}

void TPxPDFDictionaryObject::Insert(size_t Index, const AnsiString &Key, TPxPDFObject *Value) {
    Entries.emplace(Entries.begin() + long(std::min(Index, Entries.size())), Key, Value);
}

int TPxPDFDictionaryObject::IndexOf(const AnsiString &Key) const {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].first == Key)
            return int(i);
    return -1;
}

void TPxPDFDictionaryObject::Replace(size_t Index, TPxPDFObject *Value) {
    TPxPDFObject *old = Entries.at(Index).second;
    Entries[Index].second = Value;
    if (old != Value)
        FreeUnlessShared(old);
}

void TPxPDFDictionaryObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    Put(Stream, "<< ");
    for (auto &entry : Entries) {
        Put(Stream, "/" + entry.first + " ");
        entry.second->Write(Stream);
        Put(Stream, "\n");
    }
    Put(Stream, ">>");
}

TPxPDFStreamObject::TPxPDFStreamObject() : Dictionary(std::make_unique<TPxPDFDictionaryObject>()) {
    Dictionary->Add("Length", new TPxPDFNumericObject(0));
}

TPxPDFStreamObject::TPxPDFStreamObject(const void *Buffer, int64_t Length) : TPxPDFStreamObject() {
    if (Length > 0)
        Data.assign(static_cast<const uint8_t *>(Buffer), static_cast<const uint8_t *>(Buffer) + Length);
}

void TPxPDFStreamObject::Write(TStream *Stream) {
    Offset = Stream->Position();
    auto *length = new TPxPDFNumericObject(double(Data.size()));
    int at = Dictionary->IndexOf("Length");
    if (at < 0)
        Dictionary->Insert(0, "Length", length);
    else
        Dictionary->Replace(size_t(at), length);
    Dictionary->Write(Stream);
    Put(Stream, "\nstream\n");
    if (!Data.empty())
        Stream->WriteBuffer(Data.data(), int64_t(Data.size()));
    Put(Stream, "\nendstream");
}

void AddPDFObject(TPxPDFObjectList &List, TPxPDFObject *Object) {
    List.FItems.emplace_back(Object);
    Object->ObjectNumber = List.Count();
}

void WritePDFHeader(TStream *Stream) {
    Put(Stream, "%PDF-1.4\n");
    // Bytes above 127 in a comment mark the file as binary for transfer programs.
    Put(Stream, "%\xC8\xD2\xF0\xFE\n");
}

void WritePDFObjects(TStream *Stream, TPxPDFObjectList &List) {
    for (int i = 0; i < List.Count(); ++i) {
        TPxPDFObject *object = List[i];
        int64_t at = Stream->Position();
        Put(Stream, Int(object->ObjectNumber) + " 0 obj\n");
        object->Write(Stream);
        Put(Stream, "\nendobj\n");
        object->Offset = at;
    }
}

void WritePDFXRefAndTrailer(TStream *Stream, TPxPDFObjectList &List, const TPxPDFObject *Info) {
    int64_t at = Stream->Position();
    Put(Stream, "xref\n0 " + Int(List.Count() + 1) + "\n0000000000 65535 f \n");
    for (int i = 0; i < List.Count(); ++i)
        Put(Stream, PadLeftChar(Int(List[i]->Offset), 10, '0') + " 00000 n \n");
    Put(Stream, "trailer\n<< /Size " + Int(List.Count() + 1) + "\n/Root 1 0 R\n/Info " +
                    Int(Info ? Info->ObjectNumber : 0) + " 0 R\n>>\nstartxref\n" + Int(at) + "\n%%EOF\n");
}

TPxPDFDictionaryObject *AddPDFCatalog(TPxPDFObjectList &List) {
    auto *catalog = new TPxPDFDictionaryObject;
    catalog->Add("Type", new TPxPDFNameObject("Catalog"));
    AddPDFObject(List, catalog);
    return catalog;
}

TPxPDFDictionaryObject *AddPDFPages(TPxPDFObjectList &List, const std::vector<TPxPDFDictionaryObject *> &Pages) {
    auto *tree = new TPxPDFDictionaryObject;
    AddPDFObject(List, tree);
    tree->Add("Type", new TPxPDFNameObject("Pages"));
    auto *kids = new TPxPDFArrayObject;
    for (TPxPDFDictionaryObject *page : Pages) {
        kids->Add(new TPxPDFRefObject(page->ObjectNumber, 0));
        page->Add("Parent", new TPxPDFRefObject(tree->ObjectNumber, 0));
    }
    tree->Add("Kids", kids);
    tree->Add("Count", new TPxPDFNumericObject(double(Pages.size())));
    if (auto *catalog = dynamic_cast<TPxPDFDictionaryObject *>(List[0]))
        catalog->Add("Pages", new TPxPDFRefObject(tree->ObjectNumber, 0));
    return tree;
}

TPxPDFDictionaryObject *AddPDFPage(TPxPDFObjectList &List, std::vector<TPxPDFDictionaryObject *> &Pages,
                                   const TPxPDFDictionaryObject *Resources, int ContentsNumber,
                                   TPxPDFArrayObject *MediaBox) {
    auto *page = new TPxPDFDictionaryObject;
    page->Add("Type", new TPxPDFNameObject("Page"));
    if (Resources)
        page->Add("Resources", new TPxPDFRefObject(Resources->ObjectNumber, 0));
    page->Add("MediaBox", MediaBox);
    page->Add("Contents", new TPxPDFRefObject(ContentsNumber, 0));
    AddPDFObject(List, page);
    Pages.push_back(page);
    return page;
}

AnsiString PadLeftChar(const AnsiString &Text, int Width, char Ch) {
    if (int(Text.size()) >= Width)
        return Text;
    return AnsiString(size_t(Width) - Text.size(), Ch) + Text;
}

void WriteStreamLine(TStream *Stream, const AnsiString &Text) { Put(Stream, Text + "\r\n"); }
void WriteStreamText(TStream *Stream, const AnsiString &Text) { Put(Stream, Text + "\n"); }
void WritePDFToken(TStream *Stream, const AnsiString &Text) { Put(Stream, Text); }
