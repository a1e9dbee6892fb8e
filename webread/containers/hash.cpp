#include "webread/containers/hash.h"

#include "webread/containers/filers.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t EndOfChain = 0x80000000u;
constexpr std::uint32_t DeletedBit = 0x40000000u;
constexpr int InitialHashCount = 7;

int Align8(int N) { return (N + 7) & ~7; }

} // namespace

struct TWrHash::TLookup {
    std::uint32_t Bucket = 0;
    int Slot = -1;     // the entry found, or -1
    int Previous = -1; // the entry before it in the chain (or the chain's last entry when not found)
};

namespace {
// The key handler is checked ahead of the base's check of the item handler.
TWrItemHandler *CheckedItemHandler(TWrItemHandler *ItemHandler, TWrKeyHandler *KeyHandler) {
    if (KeyHandler == nullptr)
        throw EWrContainerError("Class TWrHash: KeyHandler is nil");
    return ItemHandler;
}
} // namespace

TWrHash::TWrHash(TWrItemHandler *ItemHandler, TWrKeyHandler *KeyHandler)
    : TWrContainer(CheckedItemHandler(ItemHandler, KeyHandler)), FKeyHandler(KeyHandler),
      FBuckets(InitialHashCount, EndOfChain), FFreeHead(EndOfChain) {
    FKeyHandler->AddUse();
    FItemOffset = FKeyOffset + Align8(FKeyHandler->KeySize());
    FStride = FItemOffset + Align8(FItemHandler->ItemSize());
}

TWrHash::~TWrHash() {
    Clear();
    FKeyHandler->ReleaseUse();
}

std::uint32_t &TWrHash::Link(int Slot) const {
    return *reinterpret_cast<std::uint32_t *>(FData + static_cast<std::size_t>(Slot) * FStride);
}
unsigned char *TWrHash::KeyPtr(int Slot) const { return FData + static_cast<std::size_t>(Slot) * FStride + FKeyOffset; }
unsigned char *TWrHash::ItemPtr(int Slot) const {
    return FData + static_cast<std::size_t>(Slot) * FStride + FItemOffset;
}

bool TWrHash::Lookup(const void *Key, const void *Buffer, int Length, TLookup &Result) {
    std::uint32_t Hash;
    if (Key != nullptr) {
        if (FKeyHandler->OnHashKey() == nullptr)
            RaiseContainerError("OnHashKey not assigned");
        if (FKeyHandler->OnSameKeys() == nullptr)
            RaiseContainerError("OnSameKeys not assigned");
        Hash = FKeyHandler->OnHashKey()(Key);
    } else {
        if (FKeyHandler->OnHashKeyBuf() == nullptr)
            RaiseContainerError("OnHashKeyBuf not assigned");
        if (FKeyHandler->OnSameKeyBuf() == nullptr)
            RaiseContainerError("OnSameKeyBuf not assigned");
        Hash = FKeyHandler->OnHashKeyBuf()(Buffer, Length);
    }
    Result.Bucket = Hash % FBuckets.size();
    for (std::uint32_t Slot = FBuckets[Result.Bucket]; Slot != EndOfChain; Slot = Link(Slot)) {
        const bool Same = Key != nullptr ? FKeyHandler->OnSameKeys()(Key, KeyPtr(Slot))
                                         : FKeyHandler->OnSameKeyBuf()(Buffer, Length, KeyPtr(Slot));
        if (Same) {
            Result.Slot = static_cast<int>(Slot);
            return true;
        }
        Result.Previous = static_cast<int>(Slot);
    }
    return false;
}

void *TWrHash::Find(const void *Key) {
    TLookup L;
    return Lookup(Key, nullptr, 0, L) ? ItemPtr(L.Slot) : nullptr;
}

void *TWrHash::FindBuffer(const void *Buffer, int Length) {
    TLookup L;
    return Lookup(nullptr, Buffer, Length, L) ? ItemPtr(L.Slot) : nullptr;
}

void TWrHash::ResizeBlock(int NewSlots) { ResizeItemBlock(FData, FCapacity, NewSlots, FStride); }

int TWrHash::AppendSlot() {
    ResizeBlock(FSlots + 1);
    std::memset(FData + static_cast<std::size_t>(FSlots) * FStride, 0, FStride);
    Link(FSlots) = EndOfChain;
    return FSlots++;
}

void *TWrHash::Insert(const void *Key, bool ReturnExisting) {
    if (FKeyHandler->OnStoreKey() == nullptr)
        RaiseContainerError("OnStoreKey not assigned");
    TLookup L;
    if (Lookup(Key, nullptr, 0, L))
        return ReturnExisting ? ItemPtr(L.Slot) : nullptr;

    int Slot;
    if (FFreeHead != EndOfChain) {
        Slot = static_cast<int>(FFreeHead);
        FFreeHead = Link(Slot) & ~DeletedBit;
        std::memset(KeyPtr(Slot), 0, FStride - FKeyOffset);
    } else {
        Slot = AppendSlot();
    }
    if (L.Previous < 0)
        FBuckets[L.Bucket] = static_cast<std::uint32_t>(Slot);
    else
        Link(L.Previous) = static_cast<std::uint32_t>(Slot);
    Link(Slot) = EndOfChain;

    FKeyHandler->OnStoreKey()(Key, KeyPtr(Slot));
    if (auto Init = FItemHandler->OnInitItem())
        Init(ItemPtr(Slot));
    ++FCount;
    if (FCount >= HashCount())
        SetHashCount(VectorCapacityFor(FCount));
    return ItemPtr(Slot);
}

void *TWrHash::InsertIfAbsent(const void *Key) { return Insert(Key, false); }

void *TWrHash::FindOrInsert(const void *Key) { return Insert(Key, true); }

void TWrHash::Delete(const void *Key) {
    TLookup L;
    if (!Lookup(Key, nullptr, 0, L))
        return;
    const std::uint32_t Next = Link(L.Slot);
    if (L.Previous < 0)
        FBuckets[L.Bucket] = Next;
    else
        Link(L.Previous) = Next;
    Link(L.Slot) = FFreeHead | DeletedBit;
    FFreeHead = static_cast<std::uint32_t>(L.Slot);
    if (auto FreeKey = FKeyHandler->OnFreeKey())
        FreeKey(KeyPtr(L.Slot));
    if (auto FreeItem = FItemHandler->OnFreeItem())
        FreeItem(ItemPtr(L.Slot));
    --FCount;
    if (VectorCapacityFor(FCount) < VectorCapacityFor(FSlots))
        Compact();
}

void TWrHash::Compact() {
    int Target = 0;
    for (int Slot = 0; Slot < FSlots; ++Slot) {
        if (Link(Slot) & DeletedBit)
            continue;
        if (Target != Slot)
            std::memmove(FData + static_cast<std::size_t>(Target) * FStride,
                         FData + static_cast<std::size_t>(Slot) * FStride, FStride);
        ++Target;
    }
    FSlots = Target;
    FFreeHead = EndOfChain;
    ResizeBlock(FSlots);
    Rehash(HashCount());
}

void TWrHash::SetHashCount(int NewCount) {
    if (NewCount < FCount)
        RaiseContainerError("Invalid HashCount (" + std::to_string(NewCount) + ")");
    const int Buckets = NewCount | 7;
    if (Buckets != HashCount())
        Rehash(Buckets);
}

void TWrHash::Rehash(int NewCount) {
    if (FCount > 0 && FKeyHandler->OnHashKey() == nullptr)
        RaiseContainerError("OnHashKey not assigned");
    FBuckets.assign(NewCount, EndOfChain);
    auto KeyOf = FKeyHandler->StoredKeyToKey();
    for (int Slot = 0; Slot < FSlots; ++Slot) {
        if (Link(Slot) & DeletedBit)
            continue;
        const void *Key = KeyOf != nullptr ? KeyOf(KeyPtr(Slot)) : KeyPtr(Slot);
        const std::uint32_t Bucket = FKeyHandler->OnHashKey()(Key) % FBuckets.size();
        Link(Slot) = FBuckets[Bucket];
        FBuckets[Bucket] = static_cast<std::uint32_t>(Slot);
    }
}

bool TWrHash::IsDeletedSlot(int Index) const {
    if (Index < 0 || Index >= FSlots)
        RaiseContainerError("List index out of bounds (" + std::to_string(Index) + ")");
    return (Link(Index) & DeletedBit) != 0;
}

void *TWrHash::ItemOfSlot(int Index) {
    if (IsDeletedSlot(Index))
        RaiseContainerError("Item is deleted");
    return ItemPtr(Index);
}

void TWrHash::Clear() {
    FBuckets.assign(InitialHashCount, EndOfChain);
    auto FreeKey = FKeyHandler->OnFreeKey();
    auto FreeItem = FItemHandler->OnFreeItem();
    for (int Slot = 0; Slot < FSlots; ++Slot) {
        if (Link(Slot) & DeletedBit)
            continue;
        if (FreeKey)
            FreeKey(KeyPtr(Slot));
        if (FreeItem)
            FreeItem(ItemPtr(Slot));
    }
    std::free(FData);
    FData = nullptr;
    FCapacity = 0;
    FSlots = 0;
    FCount = 0;
    FFreeHead = EndOfChain;
}

bool TWrHash::ExistsForward(void *Data, TWrTestItemFunc Test) { return FindForward(Data, Test) != nullptr; }

bool TWrHash::ExistsBackward(void *Data, TWrTestItemFunc Test) { return FindBackward(Data, Test) != nullptr; }

void TWrHash::Iterate(TWrIterateProc Routine, void *Data) {
    if (Routine == nullptr)
        RaiseContainerError("IterateItems not assigned");
    for (int Slot = 0; Slot < FSlots; ++Slot)
        if (!(Link(Slot) & DeletedBit))
            Routine(Data, ItemPtr(Slot));
}

void *TWrHash::FindForward(void *Data, TWrTestItemFunc Test) {
    if (Test == nullptr)
        RaiseContainerError("SameItems not assigned");
    for (int Slot = 0; Slot < FSlots; ++Slot)
        if (!(Link(Slot) & DeletedBit) && Test(ItemPtr(Slot), Data))
            return ItemPtr(Slot);
    return nullptr;
}

void *TWrHash::FindBackward(void *Data, TWrTestItemFunc Test) {
    if (Test == nullptr)
        RaiseContainerError("SameItems not assigned");
    for (int Slot = FSlots - 1; Slot >= 0; --Slot)
        if (!(Link(Slot) & DeletedBit) && Test(ItemPtr(Slot), Data))
            return ItemPtr(Slot);
    return nullptr;
}

void TWrHash::WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) {
    auto WriteKey = FKeyHandler->OnWriteKey();
    auto WriteItem = FItemHandler->OnWriteItem();
    if (WriteKey == nullptr)
        RaiseContainerError("OnWriteKey not assigned");
    if (WriteItem == nullptr)
        RaiseContainerError("OnWriteItem not assigned");
    WriteStreamHeader(Writer, Flags, "DIHC", UserData);
    Writer->WriteCardinal(static_cast<std::uint32_t>(FCount));
    for (int Slot = 0; Slot < FSlots; ++Slot) {
        if (Link(Slot) & DeletedBit)
            continue;
        WriteKey(this, Writer, KeyPtr(Slot), UserData);
        WriteItem(this, Writer, ItemPtr(Slot), UserData);
    }
}

void TWrHash::ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) {
    auto ReadKey = FKeyHandler->OnReadKey();
    auto ReadItem = FItemHandler->OnReadItem();
    if (ReadKey == nullptr)
        RaiseContainerError("OnReadKey not assigned");
    if (ReadItem == nullptr)
        RaiseContainerError("OnReadItem not assigned");
    ReadStreamHeader(Reader, Flags, "DIHC", UserData);
    Clear();
    auto Finish = [this] { Rehash(FCount >= HashCount() ? (VectorCapacityFor(FCount) | 7) : HashCount()); };
    const std::uint32_t Entries = Reader->ReadCardinal();
    for (std::uint32_t I = 0; I < Entries; ++I) {
        const int Slot = AppendSlot();
        bool KeyStored = false, ItemMade = false;
        try {
            ReadKey(this, Reader, KeyPtr(Slot), UserData);
            KeyStored = true;
            if (auto Init = FItemHandler->OnInitItem())
                Init(ItemPtr(Slot));
            ItemMade = true;
            ReadItem(this, Reader, ItemPtr(Slot), UserData);
        } catch (...) {
            // Keep what was read before the failure, as a usable hash.
            if (KeyStored && FKeyHandler->OnFreeKey())
                FKeyHandler->OnFreeKey()(KeyPtr(Slot));
            if (ItemMade && FItemHandler->OnFreeItem())
                FItemHandler->OnFreeItem()(ItemPtr(Slot));
            --FSlots;
            ResizeBlock(FSlots);
            Finish();
            throw;
        }
        ++FCount;
    }
    Finish();
}

std::uint32_t TWrCardinalHash::LookupIdByText(const char16_t *Buffer, int Length) {
    const void *Item = FindBuffer(Buffer, Length);
    return Item != nullptr ? *static_cast<const std::uint32_t *>(Item) : 0;
}

std::unique_ptr<TWrWideStringHash> NewWideStringHash(TWrKeyHandler *KeyHandler) {
    return std::make_unique<TWrWideStringHash>(KeyHandler);
}

std::unique_ptr<TWrCardinalHash> NewCardinalHash(TWrKeyHandler *KeyHandler) {
    return std::make_unique<TWrCardinalHash>(KeyHandler);
}
