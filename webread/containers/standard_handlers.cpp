#include "webread/containers/standard_handlers.h"

#include "webread/containers/container.h"
#include "webread/containers/filers.h"
#include "webread/unicode/wide_string.h"

#include <cstring>
#include <new>

const WideString &TWrWideStr::Get() const {
    static const WideString Empty;
    return FText != nullptr ? *FText : Empty;
}

void TWrWideStr::Set(std::u16string_view Text) {
    if (Text.empty()) {
        Clear();
        return;
    }
    if (FText == nullptr)
        FText = new WideString(Text); // owned: released by Clear through the item handler
    else
        FText->assign(Text);
}

void TWrWideStr::Clear() {
    delete FText;
    FText = nullptr;
}

std::uint32_t HashWideStringCS(const char16_t *P, int Count) {
    std::uint32_t H = 0;
    for (int I = 0; I < Count; ++I)
        H = H * 31 + P[I];
    return H;
}

std::uint32_t HashWideStringCI(const char16_t *P, int Count) {
    std::uint32_t H = 0;
    for (int I = 0; I < Count; ++I)
        H = H * 31 + FoldCaseWideCharFast(P[I]);
    return H;
}

std::uint32_t HashCardinal(std::uint32_t A) {
    A = A + (A << 12);
    A = A ^ (A >> 22);
    A = A + (A << 4);
    A = A ^ (A >> 9);
    A = A + (A << 10);
    A = A ^ (A >> 2);
    A = A + (A << 7);
    A = A ^ (A >> 12);
    return A;
}

std::uint32_t HashWideChar(char16_t Key) {
    std::uint32_t A = Key;
    A = A + (A << 12);
    A = A ^ (A >> 4);
    A = A + (A << 4);
    A = A ^ (A >> 9);
    A = A + (A << 10);
    A = A ^ (A >> 2);
    A = A + (A << 7);
    A = A ^ (A >> 12);
    return A;
}

namespace webread::containers {
namespace {

// Handlers live in static storage and are never destroyed: static tables of other units may
// still hold them while the program ends.
template <class T> T *Persistent(void *Storage, void (*Setup)(T &)) {
    T *Handler = new (Storage) T();
    Setup(*Handler);
    return Handler;
}

// Bytes of an item beyond what the standard routines know of; written raw after the fields.
int ExtraBytes(TWrContainer *Container, int StandardSize) {
    return Container->ItemHandler()->ItemSize() - StandardSize;
}

void WriteExtra(TWrContainer *Container, TWrBinaryWriter *Writer, const void *Item, int StandardSize) {
    const int Extra = ExtraBytes(Container, StandardSize);
    if (Extra > 0)
        Writer->Write(static_cast<const unsigned char *>(Item) + StandardSize, Extra);
}

void ReadExtra(TWrContainer *Container, TWrBinaryReader *Reader, void *Item, int StandardSize) {
    const int Extra = ExtraBytes(Container, StandardSize);
    if (Extra > 0)
        Reader->Read(static_cast<unsigned char *>(Item) + StandardSize, Extra);
}

template <int StreamSize, int MemorySize>
void WriteSizeHeader(TWrContainer *Container, TWrBinaryWriter *Writer, void *) {
    Writer->WriteInteger(StreamSize + ExtraBytes(Container, MemorySize));
}

template <int StreamSize, int MemorySize>
void ReadSizeHeader(TWrContainer *Container, TWrBinaryReader *Reader, void *) {
    const std::int32_t Size = Reader->ReadInteger();
    if (Size != StreamSize + ExtraBytes(Container, MemorySize))
        Container->ItemHandler()->RaiseContainerError("Invalid ItemSize (" + std::to_string(Size) + ")");
}

TWrWideStr &Str(void *P) { return *static_cast<TWrWideStr *>(P); }
const TWrWideStr &Str(const void *P) { return *static_cast<const TWrWideStr *>(P); }
TWrWideString2CardinalItem &Triple(void *P) { return *static_cast<TWrWideString2CardinalItem *>(P); }
const TWrWideString2CardinalItem &Triple(const void *P) { return *static_cast<const TWrWideString2CardinalItem *>(P); }

// Wide-string items.
constexpr int WideStrSize = sizeof(TWrWideStr);
void InitWideStr(void *Item) { std::memset(Item, 0, WideStrSize); }
void FreeWideStr(void *Item) { Str(Item).Clear(); }
void CopyWideStr(const void *Source, void *Target) { Str(Target).Set(Str(Source).Get()); }
void WriteWideStr(TWrContainer *Container, TWrBinaryWriter *Writer, const void *Item, void *) {
    Writer->WriteWideString(Str(Item).Get());
    WriteExtra(Container, Writer, Item, WideStrSize);
}
void ReadWideStr(TWrContainer *Container, TWrBinaryReader *Reader, void *Item, void *) {
    Str(Item).Set(Reader->ReadWideString());
    ReadExtra(Container, Reader, Item, WideStrSize);
}

// Two wide strings and a cardinal.
constexpr int TripleSize = sizeof(TWrWideString2CardinalItem);
void InitTriple(void *Item) { std::memset(Item, 0, TripleSize); }
void FreeTriple(void *Item) {
    Triple(Item).Name.Clear();
    Triple(Item).Value.Clear();
}
void CopyTriple(const void *Source, void *Target) {
    Triple(Target).Name.Set(Triple(Source).Name.Get());
    Triple(Target).Value.Set(Triple(Source).Value.Get());
    Triple(Target).Number = Triple(Source).Number;
}
void WriteTriple(TWrContainer *Container, TWrBinaryWriter *Writer, const void *Item, void *) {
    Writer->WriteWideString(Triple(Item).Name.Get());
    Writer->WriteWideString(Triple(Item).Value.Get());
    Writer->WriteCardinal(Triple(Item).Number);
    WriteExtra(Container, Writer, Item, TripleSize);
}
void ReadTriple(TWrContainer *Container, TWrBinaryReader *Reader, void *Item, void *) {
    Triple(Item).Name.Set(Reader->ReadWideString());
    Triple(Item).Value.Set(Reader->ReadWideString());
    Triple(Item).Number = Reader->ReadCardinal();
    ReadExtra(Container, Reader, Item, TripleSize);
}

// Cardinals.
constexpr int CardinalSize = sizeof(std::uint32_t);
std::uint32_t &Card(void *P) { return *static_cast<std::uint32_t *>(P); }
std::uint32_t Card(const void *P) { return *static_cast<const std::uint32_t *>(P); }
void InitCardinal(void *Item) { Card(Item) = 0; }
void CopyCardinal(const void *Source, void *Target) { Card(Target) = Card(Source); }
void WriteCardinalItem(TWrContainer *Container, TWrBinaryWriter *Writer, const void *Item, void *) {
    Writer->WriteCardinal(Card(Item));
    WriteExtra(Container, Writer, Item, CardinalSize);
}
void ReadCardinalItem(TWrContainer *Container, TWrBinaryReader *Reader, void *Item, void *) {
    Card(Item) = Reader->ReadCardinal();
    ReadExtra(Container, Reader, Item, CardinalSize);
}

// Wide-string keys: a key is a WideString, a stored key a TWrWideStr.
const WideString &KeyText(const void *Key) { return *static_cast<const WideString *>(Key); }
std::u16string_view BufText(const void *Buffer, int Length) {
    return {static_cast<const char16_t *>(Buffer), static_cast<std::size_t>(Length)};
}
std::uint32_t HashKeyCS(const void *Key) {
    return HashWideStringCS(KeyText(Key).data(), static_cast<int>(KeyText(Key).size()));
}
std::uint32_t HashBufCS(const void *Buffer, int Length) {
    return HashWideStringCS(static_cast<const char16_t *>(Buffer), Length);
}
std::uint32_t HashKeyCI(const void *Key) {
    return HashWideStringCI(KeyText(Key).data(), static_cast<int>(KeyText(Key).size()));
}
std::uint32_t HashBufCI(const void *Buffer, int Length) {
    return HashWideStringCI(static_cast<const char16_t *>(Buffer), Length);
}
bool SameKeysCS(const void *Key, const void *Stored) { return SameWideString(KeyText(Key), Str(Stored).Get()); }
bool SameBufCS(const void *Buffer, int Length, const void *Stored) {
    return SameWideString(BufText(Buffer, Length), Str(Stored).Get());
}
bool SameKeysCI(const void *Key, const void *Stored) { return SameTextWide(KeyText(Key), Str(Stored).Get()); }
bool SameBufCI(const void *Buffer, int Length, const void *Stored) {
    return SameTextWide(BufText(Buffer, Length), Str(Stored).Get());
}
void StoreWideKey(const void *Key, void *Stored) {
    InitWideStr(Stored);
    Str(Stored).Set(KeyText(Key));
}
void StoreWideKeyBuf(const void *Buffer, int Length, void *Stored) {
    InitWideStr(Stored);
    Str(Stored).Set(BufText(Buffer, Length));
}
void ReadWideKey(TWrContainer *, TWrBinaryReader *Reader, void *Stored, void *) {
    InitWideStr(Stored);
    Str(Stored).Set(Reader->ReadWideString());
}
void WriteWideKey(TWrContainer *, TWrBinaryWriter *Writer, const void *Stored, void *) {
    Writer->WriteWideString(Str(Stored).Get());
}

const void *WideKeyOfStored(const void *Stored) { return &Str(Stored).Get(); }

void SetupWideKey(TWrKeyHandler &H) {
    H.SetKeySize(WideStrSize);
    H.SetStoredKeyToKey(WideKeyOfStored);
    H.SetOnStoreKey(StoreWideKey);
    H.SetOnStoreKeyBuf(StoreWideKeyBuf);
    H.SetOnFreeKey(FreeWideStr);
    H.SetOnReadKey(ReadWideKey);
    H.SetOnWriteKey(WriteWideKey);
}

// Cardinal keys.
std::uint32_t HashCardinalKey(const void *Key) { return HashCardinal(Card(Key)); }
bool SameCardinalKeys(const void *Key, const void *Stored) { return Card(Key) == Card(Stored); }
void ReadCardinalKey(TWrContainer *, TWrBinaryReader *Reader, void *Stored, void *) {
    Card(Stored) = Reader->ReadCardinal();
}
void WriteCardinalKey(TWrContainer *, TWrBinaryWriter *Writer, const void *Stored, void *) {
    Writer->WriteCardinal(Card(Stored));
}

// Wide-character keys.
char16_t WChar(const void *P) { return *static_cast<const char16_t *>(P); }
std::uint32_t HashWideCharKey(const void *Key) { return HashWideChar(WChar(Key)); }
bool SameWideCharKeys(const void *Key, const void *Stored) { return WChar(Key) == WChar(Stored); }
void StoreWideCharKey(const void *Key, void *Stored) { *static_cast<char16_t *>(Stored) = WChar(Key); }
void ReadWideCharKey(TWrContainer *, TWrBinaryReader *Reader, void *Stored, void *) {
    *static_cast<char16_t *>(Stored) = static_cast<char16_t>(Reader->ReadWord());
}
void WriteWideCharKey(TWrContainer *, TWrBinaryWriter *Writer, const void *Stored, void *) {
    Writer->WriteWord(WChar(Stored));
}

} // namespace
} // namespace webread::containers

using namespace webread::containers;

TWrItemHandler *WideStringItemHandler() {
    alignas(TWrItemHandler) static unsigned char Storage[sizeof(TWrItemHandler)];
    static TWrItemHandler *const Handler = Persistent<TWrItemHandler>(Storage, [](TWrItemHandler &H) {
        H.SetItemSize(WideStrSize);
        H.SetOnInitItem(InitWideStr);
        H.SetOnFreeItem(FreeWideStr);
        H.SetOnCopyItem(CopyWideStr);
        H.SetOnReadItem(ReadWideStr);
        H.SetOnWriteItem(WriteWideStr);
        H.SetOnReadHeader(ReadSizeHeader<WideStringItemStreamSize, WideStrSize>);
        H.SetOnWriteHeader(WriteSizeHeader<WideStringItemStreamSize, WideStrSize>);
    });
    return Handler;
}

TWrItemHandler *WideString2CardinalItemHandler() {
    alignas(TWrItemHandler) static unsigned char Storage[sizeof(TWrItemHandler)];
    static TWrItemHandler *const Handler = Persistent<TWrItemHandler>(Storage, [](TWrItemHandler &H) {
        H.SetItemSize(TripleSize);
        H.SetOnInitItem(InitTriple);
        H.SetOnFreeItem(FreeTriple);
        H.SetOnCopyItem(CopyTriple);
        H.SetOnReadItem(ReadTriple);
        H.SetOnWriteItem(WriteTriple);
        H.SetOnReadHeader(ReadSizeHeader<WideString2CardinalItemStreamSize, TripleSize>);
        H.SetOnWriteHeader(WriteSizeHeader<WideString2CardinalItemStreamSize, TripleSize>);
    });
    return Handler;
}

TWrItemHandler *CardinalItemHandler() {
    alignas(TWrItemHandler) static unsigned char Storage[sizeof(TWrItemHandler)];
    static TWrItemHandler *const Handler = Persistent<TWrItemHandler>(Storage, [](TWrItemHandler &H) {
        H.SetItemSize(CardinalSize);
        H.SetOnInitItem(InitCardinal);
        H.SetOnCopyItem(CopyCardinal);
        H.SetOnReadItem(ReadCardinalItem);
        H.SetOnWriteItem(WriteCardinalItem);
        H.SetOnReadHeader(ReadSizeHeader<CardinalItemStreamSize, CardinalSize>);
        H.SetOnWriteHeader(WriteSizeHeader<CardinalItemStreamSize, CardinalSize>);
    });
    return Handler;
}

TWrKeyHandler *CardinalKeyHandler() {
    alignas(TWrKeyHandler) static unsigned char Storage[sizeof(TWrKeyHandler)];
    static TWrKeyHandler *const Handler = Persistent<TWrKeyHandler>(Storage, [](TWrKeyHandler &H) {
        H.SetKeySize(CardinalSize);
        H.SetOnHashKey(HashCardinalKey);
        H.SetOnSameKeys(SameCardinalKeys);
        H.SetOnStoreKey(CopyCardinal);
        H.SetOnReadKey(ReadCardinalKey);
        H.SetOnWriteKey(WriteCardinalKey);
    });
    return Handler;
}

TWrKeyHandler *WideStringKeyHandlerCS() {
    alignas(TWrKeyHandler) static unsigned char Storage[sizeof(TWrKeyHandler)];
    static TWrKeyHandler *const Handler = Persistent<TWrKeyHandler>(Storage, [](TWrKeyHandler &H) {
        SetupWideKey(H);
        H.SetOnHashKey(HashKeyCS);
        H.SetOnHashKeyBuf(HashBufCS);
        H.SetOnSameKeys(SameKeysCS);
        H.SetOnSameKeyBuf(SameBufCS);
    });
    return Handler;
}

TWrKeyHandler *WideStringKeyHandlerCI() {
    alignas(TWrKeyHandler) static unsigned char Storage[sizeof(TWrKeyHandler)];
    static TWrKeyHandler *const Handler = Persistent<TWrKeyHandler>(Storage, [](TWrKeyHandler &H) {
        SetupWideKey(H);
        H.SetOnHashKey(HashKeyCI);
        H.SetOnHashKeyBuf(HashBufCI);
        H.SetOnSameKeys(SameKeysCI);
        H.SetOnSameKeyBuf(SameBufCI);
    });
    return Handler;
}

TWrKeyHandler *WideCharKeyHandler() {
    alignas(TWrKeyHandler) static unsigned char Storage[sizeof(TWrKeyHandler)];
    static TWrKeyHandler *const Handler = Persistent<TWrKeyHandler>(Storage, [](TWrKeyHandler &H) {
        H.SetKeySize(sizeof(char16_t));
        H.SetOnHashKey(HashWideCharKey);
        H.SetOnSameKeys(SameWideCharKeys);
        H.SetOnStoreKey(StoreWideCharKey);
        H.SetOnReadKey(ReadWideCharKey);
        H.SetOnWriteKey(WriteWideCharKey);
    });
    return Handler;
}
