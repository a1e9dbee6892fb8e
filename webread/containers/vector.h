// TWrVector: items in one contiguous block, in order, sized by the shared capacity rule.
#pragma once

#include "webread/containers/container.h"
#include "webread/containers/standard_handlers.h"

class TWrVector : public TWrLinearContainer {
  public:
    explicit TWrVector(TWrItemHandler *ItemHandler);
    ~TWrVector() override;
    AnsiString ClassName() const override { return "TWrVector"; }

    void Clear() override;
    bool ExistsForward(void *Data, TWrTestItemFunc Test) override;
    bool ExistsBackward(void *Data, TWrTestItemFunc Test) override;
    void Iterate(TWrIterateProc Routine, void *Data) override;
    void *FindForward(void *Data, TWrTestItemFunc Test) override;
    void *FindBackward(void *Data, TWrTestItemFunc Test) override;
    void ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) override;
    void WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) override;

    void *InsertFirst() override;
    void *InsertFirstRaw() override;
    void *InsertLast() override;
    void *InsertLastRaw() override;
    void *First() override;
    void *Last() override;

    // Grows with OnInitItem on each new item, or shrinks with OnFreeItem from the last one down.
    void SetCount(int NewCount);
    int Capacity() const { return FCapacity; }
    // Item by 0-based index; "List index out of bounds (%d)" outside.
    void *Items(int Index);
    const void *Items(int Index) const;
    // From a vector or tree with the same item handler.
    void Assign(const TPersistent *Source) override;

  private:
    void Reserve(int NewCount); // reallocates when the capacity for NewCount differs
    unsigned char *ItemPtr(int Index) const { return FData + static_cast<std::size_t>(Index) * FItemSize; }

    unsigned char *FData = nullptr;
    int FCapacity = 0;
    int FItemSize;
};

// Vector of wide strings; also the base of the pair and triple vectors, whose items begin with
// the same string.
class TWrWideStringVector : public TWrVector {
  public:
    explicit TWrWideStringVector(TWrItemHandler *ItemHandler = WideStringItemHandler());
    AnsiString ClassName() const override { return "TWrWideStringVector"; }

    void AddWideText(std::u16string_view Text);
    bool ContainsWideText(std::u16string_view Text) const;
    const WideString &Text(int Index) const;
};

class TWrWideString2Vector : public TWrWideStringVector {
  public:
    explicit TWrWideString2Vector(TWrItemHandler *ItemHandler = WideString2CardinalItemHandler());
    AnsiString ClassName() const override { return "TWrWideString2Vector"; }

    // Value of the first pair whose name equals Name without regard to case; empty when none.
    WideString ValueOfName(std::u16string_view Name) const;
    TWrWideString2CardinalItem &Pair(int Index);
    const TWrWideString2CardinalItem &Pair(int Index) const;
};

class TWrWideString2CardinalVector : public TWrWideString2Vector {
  public:
    explicit TWrWideString2CardinalVector(TWrItemHandler *ItemHandler = WideString2CardinalItemHandler());
    AnsiString ClassName() const override { return "TWrWideString2CardinalVector"; }

    // First triple whose number is Number, or nullptr.
    TWrWideString2CardinalItem *FindByCardinal(std::uint32_t Number);
};
