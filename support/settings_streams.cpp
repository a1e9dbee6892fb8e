// Binary data of hidden properties and collections, and the 80-bit extended layout of floats.
#include "support/settings_streams.h"

#include "platform/core/collection.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <variant>

namespace support::settings {
namespace {

// --- writing ---

void PutByte(TStream *stream, unsigned char b) { stream->WriteBuffer(&b, 1); }

void PutLE(TStream *stream, uint64_t value, int bytes) {
    unsigned char buffer[8];
    for (int i = 0; i < bytes; ++i)
        buffer[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    stream->WriteBuffer(buffer, bytes);
}

// A property or identifier name: one length byte and the characters.
void PutShortString(TStream *stream, const AnsiString &text) {
    if (text.size() > 255)
        throw EWriteError("Name too long for the stream: " + text.substr(0, 32));
    PutByte(stream, static_cast<unsigned char>(text.size()));
    stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void PutString(TStream *stream, const AnsiString &text) {
    if (text.size() <= 255) {
        PutByte(stream, vaString);
        PutShortString(stream, text);
    } else {
        PutByte(stream, vaLString);
        PutLE(stream, text.size(), 4);
        stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
}

void PutInteger(TStream *stream, int64_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) {
        PutByte(stream, vaInt8);
        PutLE(stream, static_cast<uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        PutByte(stream, vaInt16);
        PutLE(stream, static_cast<uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        PutByte(stream, vaInt32);
        PutLE(stream, static_cast<uint64_t>(value), 4);
    } else {
        PutByte(stream, vaInt64);
        PutLE(stream, static_cast<uint64_t>(value), 8);
    }
}

void PutStringList(TStream *stream, const TStrings *list) {
    PutByte(stream, vaList);
    for (int i = 0; list != nullptr && i < list->Count(); ++i)
        PutString(stream, list->Strings(i));
    PutByte(stream, vaNull);
}

// One published property of an item; false for the kinds a collection item's data leaves out
// (events, sub-objects, component references).
bool PutProperty(TStream *stream, TObject *item, const TPropInfo &info) {
    const TPropValue value = info.Get(item);
    switch (info.Kind) {
    case tkInteger:
    case tkChar:
        PutShortString(stream, info.Name);
        PutInteger(stream, value.AsInt());
        return true;
    case tkEnumeration:
        if (info.EnumType == nullptr)
            return false;
        PutShortString(stream, info.Name);
        PutByte(stream, vaIdent);
        PutShortString(stream, info.EnumType->Name(value.AsInt()));
        return true;
    case tkBoolean:
        PutShortString(stream, info.Name);
        PutByte(stream, value.AsBool() ? vaTrue : vaFalse);
        return true;
    case tkFloat: {
        PutShortString(stream, info.Name);
        PutByte(stream, vaExtended);
        unsigned char bytes[10];
        DoubleToExtended(value.AsFloat(), bytes);
        stream->WriteBuffer(bytes, 10);
        return true;
    }
    case tkString:
    case tkWString:
        PutShortString(stream, info.Name);
        PutString(stream, value.AsStr());
        return true;
    case tkSet: {
        if (info.EnumType == nullptr)
            return false;
        PutShortString(stream, info.Name);
        PutByte(stream, vaSet);
        auto mask = static_cast<uint64_t>(value.AsInt());
        for (int i = 0; i < info.EnumType->Count() && i < 64; ++i)
            if (mask & (uint64_t{1} << i))
                PutShortString(stream, info.EnumType->Name(i));
        PutByte(stream, 0);
        return true;
    }
    case tkStrings:
        PutShortString(stream, info.Name);
        PutStringList(stream, dynamic_cast<TStrings *>(value.AsObject()));
        return true;
    case tkClass:
    case tkMethod:
        return false;
    }
    return false;
}

// --- reading ---

// Reads from a stream and raises EReadError at its end, so that no length in the data can lead
// past the bytes there are.
class Input {
  public:
    explicit Input(TStream *stream) : FStream(stream) {}
    int64_t Left() { return FStream->Size() - FStream->Position(); }
    unsigned char Byte() {
        unsigned char b = 0;
        if (FStream->Read(&b, 1) != 1)
            throw EReadError("Stream read error");
        return b;
    }
    uint64_t LE(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
        return value;
    }
    AnsiString Chars(uint64_t count) {
        if (count > static_cast<uint64_t>(Left()))
            throw EReadError("Stream read error");
        AnsiString text(static_cast<size_t>(count), '\0');
        if (count > 0)
            FStream->ReadBuffer(text.data(), static_cast<int64_t>(count));
        return text;
    }
    AnsiString ShortString() { return Chars(Byte()); }

  private:
    TStream *FStream;
};

struct Value {
    unsigned char Kind = vaNull;
    int64_t Integer = 0;
    double Float = 0;
    AnsiString Text;               // strings and identifiers
    std::vector<AnsiString> Items; // set members and list lines
};

int64_t SignExtend(uint64_t value, int bytes) {
    const int shift = 64 - 8 * bytes;
    return static_cast<int64_t>(value << shift) >> shift;
}

AnsiString ReadStringValue(Input &in, unsigned char kind) {
    if (kind == vaString)
        return in.ShortString();
    if (kind == vaLString || kind == vaUTF8String)
        return in.Chars(in.LE(4));
    throw EReadError("Invalid property value");
}

Value ReadValue(Input &in) {
    Value v;
    v.Kind = in.Byte();
    switch (v.Kind) {
    case vaInt8:
        v.Integer = SignExtend(in.LE(1), 1);
        break;
    case vaInt16:
        v.Integer = SignExtend(in.LE(2), 2);
        break;
    case vaInt32:
        v.Integer = SignExtend(in.LE(4), 4);
        break;
    case vaInt64:
        v.Integer = static_cast<int64_t>(in.LE(8));
        break;
    case vaExtended: {
        unsigned char bytes[10];
        for (unsigned char &b : bytes)
            b = in.Byte();
        v.Float = ExtendedToDouble(bytes);
        break;
    }
    case vaString:
    case vaLString:
    case vaUTF8String:
        v.Text = ReadStringValue(in, v.Kind);
        break;
    case vaIdent:
        v.Text = in.ShortString();
        break;
    case vaFalse:
    case vaTrue:
        break;
    case vaSet:
        for (AnsiString name = in.ShortString(); !name.empty(); name = in.ShortString())
            v.Items.push_back(name);
        break;
    case vaList:
        for (unsigned char kind = in.Byte(); kind != vaNull; kind = in.Byte())
            v.Items.push_back(ReadStringValue(in, kind));
        break;
    default:
        throw EReadError("Invalid property value");
    }
    return v;
}

bool IsInteger(const Value &v) {
    return v.Kind == vaInt8 || v.Kind == vaInt16 || v.Kind == vaInt32 || v.Kind == vaInt64;
}
bool IsText(const Value &v) { return v.Kind == vaString || v.Kind == vaLString || v.Kind == vaUTF8String; }

// Sets one property read back; a value of the wrong kind, or one the property refuses, is dropped.
void ApplyProperty(TObject *item, const AnsiString &name, const Value &v) {
    const TPropInfo *info = GetPropInfo(item, name);
    if (info == nullptr)
        return;
    try {
        switch (info->Kind) {
        case tkInteger:
        case tkChar:
            if (info->Set && IsInteger(v))
                info->Set(item, TPropValue(v.Integer));
            break;
        case tkEnumeration:
            if (info->Set && info->EnumType != nullptr && v.Kind == vaIdent) {
                int ordinal = info->EnumType->IndexOf(v.Text);
                if (ordinal >= 0)
                    info->Set(item, TPropValue(int64_t{ordinal}));
            }
            break;
        case tkBoolean:
            if (info->Set && (v.Kind == vaTrue || v.Kind == vaFalse))
                info->Set(item, TPropValue(v.Kind == vaTrue));
            break;
        case tkFloat:
            if (info->Set && (v.Kind == vaExtended || IsInteger(v)))
                info->Set(item, TPropValue(v.Kind == vaExtended ? v.Float : static_cast<double>(v.Integer)));
            break;
        case tkString:
            if (info->Set && IsText(v))
                info->Set(item, TPropValue(v.Text));
            break;
        case tkWString:
            if (info->Set && IsText(v))
                info->Set(item, TPropValue(Utf8ToWide(v.Text)));
            break;
        case tkSet:
            if (info->Set && info->EnumType != nullptr && v.Kind == vaSet) {
                uint64_t mask = 0;
                for (const AnsiString &member : v.Items)
                    if (int ordinal = info->EnumType->IndexOf(member); ordinal >= 0 && ordinal < 64)
                        mask |= uint64_t{1} << ordinal;
                info->Set(item, TPropValue(static_cast<int64_t>(mask)));
            }
            break;
        case tkStrings:
            if (v.Kind == vaList)
                if (auto *list = dynamic_cast<TStrings *>(info->Get(item).AsObject())) {
                    list->BeginUpdate();
                    list->Clear();
                    for (const AnsiString &line : v.Items)
                        list->Add(line);
                    list->EndUpdate();
                }
            break;
        case tkClass:
        case tkMethod:
            break;
        }
    } catch (const EPropertyError &) {
    }
}

// --- the lines of a string list, its stream-only property "Strings" ---

void WriteStringsData(TStrings *list, TStream *stream) { PutStringList(stream, list); }

void ReadStringsData(TStrings *list, TStream *stream) {
    Input in(stream);
    if (in.Byte() != vaList)
        throw EReadError("Invalid property value");
    std::vector<AnsiString> lines;
    for (unsigned char kind = in.Byte(); kind != vaNull; kind = in.Byte())
        lines.push_back(ReadStringValue(in, kind));
    list->BeginUpdate();
    list->Clear();
    for (const AnsiString &line : lines)
        list->Add(line);
    list->EndUpdate();
}

} // namespace

void DoubleToExtended(double Value, unsigned char Bytes[10]) {
    const auto bits = std::bit_cast<uint64_t>(Value);
    const unsigned sign = static_cast<unsigned>(bits >> 63);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    uint64_t mantissa = 0;
    unsigned biased = 0;
    if (exponent == 0x7FF) { // infinity and NaN
        biased = 0x7FFF;
        mantissa = (uint64_t{1} << 63) | (fraction << 11);
    } else if (exponent == 0 && fraction == 0) {
        biased = 0;
    } else if (exponent == 0) { // subnormal: normalise, the extended range holds it
        int e = 1 - 1023;
        while ((fraction & (uint64_t{1} << 52)) == 0) {
            fraction <<= 1;
            --e;
        }
        biased = static_cast<unsigned>(e + 16383);
        mantissa = fraction << 11;
    } else {
        biased = static_cast<unsigned>(exponent - 1023 + 16383);
        mantissa = (uint64_t{1} << 63) | (fraction << 11);
    }
    for (int i = 0; i < 8; ++i)
        Bytes[i] = static_cast<unsigned char>((mantissa >> (8 * i)) & 0xFF);
    const unsigned top = (sign << 15) | biased;
    Bytes[8] = static_cast<unsigned char>(top & 0xFF);
    Bytes[9] = static_cast<unsigned char>(top >> 8);
}

double ExtendedToDouble(const unsigned char Bytes[10]) {
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= static_cast<uint64_t>(Bytes[i]) << (8 * i);
    const unsigned top = Bytes[8] | (static_cast<unsigned>(Bytes[9]) << 8);
    const bool negative = (top & 0x8000) != 0;
    const int biased = static_cast<int>(top & 0x7FFF);
    double result;
    if (biased == 0x7FFF)
        result = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else if (mantissa == 0)
        result = 0;
    else
        result = std::ldexp(static_cast<double>(mantissa), biased - 16383 - 63);
    return negative ? -result : result;
}

void WriteCollectionData(TCollection *Collection, TStream *Stream) {
    PutByte(Stream, vaCollection);
    for (int i = 0; Collection != nullptr && i < Collection->Count(); ++i) {
        TCollectionItem *item = Collection->Items(i);
        PutByte(Stream, vaList);
        for (const TPropInfo *info : GetPropList(item->ClassType()))
            if (info->IsStoredValue(item))
                PutProperty(Stream, item, *info);
        PutByte(Stream, vaNull);
    }
    PutByte(Stream, vaNull);
}

void ReadCollectionData(TCollection *Collection, TStream *Stream) {
    Input in(Stream);
    if (in.Byte() != vaCollection)
        throw EReadError("Invalid property value");
    // Everything is parsed before the collection is touched, so bad data leaves it as it was.
    struct Property {
        AnsiString Name;
        Value V;
    };
    std::vector<std::vector<Property>> items;
    for (unsigned char kind = in.Byte(); kind != vaNull; kind = in.Byte()) {
        if (kind == vaInt8 || kind == vaInt16 || kind == vaInt32) { // an item's index, not needed
            in.LE(kind == vaInt8 ? 1 : kind == vaInt16 ? 2 : 4);
            kind = in.Byte();
        }
        if (kind != vaList)
            throw EReadError("Invalid property value");
        std::vector<Property> properties;
        for (AnsiString name = in.ShortString(); !name.empty(); name = in.ShortString())
            properties.push_back({name, ReadValue(in)});
        items.push_back(std::move(properties));
    }
    if (Collection == nullptr)
        return;
    Collection->BeginUpdate();
    try {
        Collection->Clear();
        for (const auto &properties : items) {
            TCollectionItem *item = Collection->Add();
            for (const Property &p : properties)
                ApplyProperty(item, p.Name, p.V);
        }
    } catch (...) {
        Collection->EndUpdate();
        throw;
    }
    Collection->EndUpdate();
}

} // namespace support::settings

using namespace support::settings;

TPHiddenPropsUse::TPHiddenPropsUse(TPersistent *Instance) {
    if (auto *list = dynamic_cast<TStrings *>(Instance))
        FEntries.push_back({"Strings", true, [list](TStream *s) { ReadStringsData(list, s); },
                            [list](TStream *s) { WriteStringsData(list, s); }});
    if (Instance != nullptr)
        Instance->DefineProperties(this);
}

void TPHiddenPropsUse::DefineProperty(const AnsiString &Name, const TReaderProc &, const TWriterProc &, bool) {
    if (Find(Name) == nullptr)
        FEntries.push_back({Name, false, nullptr, nullptr});
}

void TPHiddenPropsUse::DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData,
                                            const TStreamProc &WriteData, bool) {
    if (Find(Name) == nullptr)
        FEntries.push_back({Name, true, ReadData, WriteData});
}

const TPHiddenPropsUse::Entry *TPHiddenPropsUse::Find(const AnsiString &Name) const {
    for (const Entry &entry : FEntries)
        if (SameText(entry.Name, Name))
            return &entry;
    return nullptr;
}

bool TPHiddenPropsUse::HasProperty(const AnsiString &Name) const { return Find(Name) != nullptr; }

bool TPHiddenPropsUse::WriteProperty(const AnsiString &Name, TStream *Stream) const {
    const Entry *entry = Find(Name);
    if (entry == nullptr || !entry->Binary || !entry->Write)
        return false;
    entry->Write(Stream);
    return true;
}

bool TPHiddenPropsUse::ReadProperty(const AnsiString &Name, TStream *Stream) const {
    const Entry *entry = Find(Name);
    if (entry == nullptr || !entry->Binary || !entry->Read)
        return false;
    entry->Read(Stream);
    return true;
}
