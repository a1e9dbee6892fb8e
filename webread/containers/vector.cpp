#include "webread/containers/vector.h"

#include "webread/containers/filers.h"
#include "webread/containers/tree.h"
#include "webread/unicode/wide_string.h"

#include <cstdlib>
#include <cstring>
#include <new>

TWrVector::TWrVector(TWrItemHandler *ItemHandler)
    : TWrLinearContainer(ItemHandler), FItemSize(ItemHandler->ItemSize()) {}

TWrVector::~TWrVector() { Clear(); }

void TWrVector::Reserve(int NewCount) { ResizeItemBlock(FData, FCapacity, NewCount, FItemSize); }

void *TWrVector::Items(int Index) {
    if (Index < 0 || Index >= FCount)
        RaiseContainerError("List index out of bounds (" + std::to_string(Index) + ")");
    return ItemPtr(Index);
}

const void *TWrVector::Items(int Index) const { return const_cast<TWrVector *>(this)->Items(Index); }

void TWrVector::Clear() {
    if (auto Free = FItemHandler->OnFreeItem())
        for (int I = 0; I < FCount; ++I)
            Free(ItemPtr(I));
    std::free(FData);
    FData = nullptr;
    FCapacity = 0;
    FCount = 0;
}

namespace {
[[noreturn]] void NoTest(const TWrErrorObject *Self) { Self->RaiseContainerError("SameItems not assigned"); }
} // namespace

bool TWrVector::ExistsForward(void *Data, TWrTestItemFunc Test) { return FindForward(Data, Test) != nullptr; }

bool TWrVector::ExistsBackward(void *Data, TWrTestItemFunc Test) { return FindBackward(Data, Test) != nullptr; }

void TWrVector::Iterate(TWrIterateProc Routine, void *Data) {
    if (Routine == nullptr)
        RaiseContainerError("IterateItems not assigned");
    for (int I = 0; I < FCount; ++I)
        Routine(Data, ItemPtr(I));
}

void *TWrVector::FindForward(void *Data, TWrTestItemFunc Test) {
    if (Test == nullptr)
        NoTest(this);
    for (int I = 0; I < FCount; ++I)
        if (Test(ItemPtr(I), Data))
            return ItemPtr(I);
    return nullptr;
}

void *TWrVector::FindBackward(void *Data, TWrTestItemFunc Test) {
    if (Test == nullptr)
        NoTest(this);
    for (int I = FCount - 1; I >= 0; --I)
        if (Test(ItemPtr(I), Data))
            return ItemPtr(I);
    return nullptr;
}

void *TWrVector::InsertFirstRaw() {
    Reserve(FCount + 1);
    std::memmove(ItemPtr(1), ItemPtr(0), static_cast<std::size_t>(FCount) * FItemSize);
    ++FCount;
    return ItemPtr(0);
}

void *TWrVector::InsertFirst() {
    Reserve(FCount + 1);
    std::memmove(ItemPtr(1), ItemPtr(0), static_cast<std::size_t>(FCount) * FItemSize);
    if (auto Init = FItemHandler->OnInitItem())
        Init(ItemPtr(0));
    ++FCount;
    return ItemPtr(0);
}

void *TWrVector::InsertLastRaw() {
    Reserve(FCount + 1);
    std::memset(ItemPtr(FCount), 0, FItemSize);
    return ItemPtr(FCount++);
}

void *TWrVector::InsertLast() {
    Reserve(FCount + 1);
    if (auto Init = FItemHandler->OnInitItem())
        Init(ItemPtr(FCount));
    return ItemPtr(FCount++);
}

void *TWrVector::First() {
    if (FCount == 0)
        RaiseContainerError("List index out of bounds (0)");
    return ItemPtr(0);
}

void *TWrVector::Last() {
    if (FCount == 0)
        RaiseContainerError("List index out of bounds (0)");
    return ItemPtr(FCount - 1);
}

void TWrVector::SetCount(int NewCount) {
    if (NewCount < 0)
        RaiseContainerError("List index out of bounds (" + std::to_string(NewCount) + ")");
    if (NewCount > FCount) {
        Reserve(NewCount);
        auto Init = FItemHandler->OnInitItem();
        for (; FCount < NewCount; ++FCount)
            if (Init)
                Init(ItemPtr(FCount));
            else
                std::memset(ItemPtr(FCount), 0, FItemSize);
    } else if (NewCount < FCount) {
        auto Free = FItemHandler->OnFreeItem();
        while (FCount > NewCount) {
            --FCount;
            if (Free)
                Free(ItemPtr(FCount));
        }
        Reserve(NewCount);
    }
}

void TWrVector::Assign(const TPersistent *Source) {
    if (Source == this)
        return;
    const auto *SourceVector = dynamic_cast<const TWrVector *>(Source);
    const auto *SourceTree = dynamic_cast<const TWrTree *>(Source);
    if (SourceVector == nullptr && SourceTree == nullptr) {
        TWrLinearContainer::Assign(Source);
        return;
    }
    const auto Copy = CopyRoutineFor(static_cast<const TWrContainer *>(Source));
    if (SourceVector != nullptr) {
        SetCount(SourceVector->Count());
        for (int I = 0; I < FCount; ++I)
            Copy(SourceVector->ItemPtr(I), ItemPtr(I));
        return;
    }
    Clear();
    SetCount(SourceTree->Count());
    struct TCopyState {
        TWrVector *Target;
        TWrCopyItemProc Copy;
        int Next;
    } State{this, Copy, 0};
    const_cast<TWrTree *>(SourceTree)
        ->Iterate(
            [](void *Data, void *Item) {
                auto &S = *static_cast<TCopyState *>(Data);
                S.Copy(Item, S.Target->ItemPtr(S.Next++));
            },
            &State);
}

void TWrVector::ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) {
    auto Read = FItemHandler->OnReadItem();
    if (Read == nullptr)
        RaiseContainerError("OnReadItem not assigned");
    ReadStreamHeader(Reader, Flags, "DIVC", UserData);
    Clear();
    // Items are appended one by one as they are read, so a corrupt count fails at the end of the
    // data instead of reserving memory for it up front.
    const std::int32_t Items = Reader->ReadInteger();
    for (std::int32_t I = 0; I < Items; ++I)
        Read(this, Reader, InsertLast(), UserData);
}

void TWrVector::WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) {
    auto Write = FItemHandler->OnWriteItem();
    if (Write == nullptr)
        RaiseContainerError("OnWriteItem not assigned");
    WriteStreamHeader(Writer, Flags, "DIVC", UserData);
    Writer->WriteInteger(FCount);
    for (int I = 0; I < FCount; ++I)
        Write(this, Writer, ItemPtr(I), UserData);
}

// Typed vectors. Every item of these vectors begins with a TWrWideStr.

namespace {
const TWrWideStr &FirstString(const void *Item) { return *static_cast<const TWrWideStr *>(Item); }
} // namespace

TWrWideStringVector::TWrWideStringVector(TWrItemHandler *ItemHandler) : TWrVector(ItemHandler) {}

void TWrWideStringVector::AddWideText(std::u16string_view Text) { static_cast<TWrWideStr *>(InsertLast())->Set(Text); }

bool TWrWideStringVector::ContainsWideText(std::u16string_view Text) const {
    for (int I = 0; I < Count(); ++I)
        if (FirstString(Items(I)).Get() == Text)
            return true;
    return false;
}

const WideString &TWrWideStringVector::Text(int Index) const { return FirstString(Items(Index)).Get(); }

TWrWideString2Vector::TWrWideString2Vector(TWrItemHandler *ItemHandler) : TWrWideStringVector(ItemHandler) {}

WideString TWrWideString2Vector::ValueOfName(std::u16string_view Name) const {
    for (int I = 0; I < Count(); ++I)
        if (SameTextWide(Pair(I).Name.Get(), Name))
            return Pair(I).Value.Get();
    return WideString();
}

TWrWideString2CardinalItem &TWrWideString2Vector::Pair(int Index) {
    return *static_cast<TWrWideString2CardinalItem *>(Items(Index));
}

const TWrWideString2CardinalItem &TWrWideString2Vector::Pair(int Index) const {
    return *static_cast<const TWrWideString2CardinalItem *>(Items(Index));
}

TWrWideString2CardinalVector::TWrWideString2CardinalVector(TWrItemHandler *ItemHandler)
    : TWrWideString2Vector(ItemHandler) {}

TWrWideString2CardinalItem *TWrWideString2CardinalVector::FindByCardinal(std::uint32_t Number) {
    for (int I = 0; I < Count(); ++I)
        if (Pair(I).Number == Number)
            return &Pair(I);
    return nullptr;
}
