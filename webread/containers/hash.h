// TWrHash: keys to items, chained buckets over one contiguous entry block. Deleted entries go on
// a free list that the next insertion reuses; the block is compacted only when a whole capacity
// step has fallen empty.
#pragma once

#include "webread/containers/container.h"
#include "webread/containers/standard_handlers.h"

#include <memory>
#include <vector>

class TWrHash : public TWrContainer {
  public:
    TWrHash(TWrItemHandler *ItemHandler, TWrKeyHandler *KeyHandler);
    ~TWrHash() override;
    AnsiString ClassName() const override { return "TWrHash"; }

    TWrKeyHandler *KeyHandler() const { return FKeyHandler; }
    int HashCount() const { return static_cast<int>(FBuckets.size()); }
    // Entry slots in use, live and deleted.
    int SlotCount() const { return FSlots; }

    void *Find(const void *Key);
    void *FindBuffer(const void *Buffer, int Length);
    // The new item, or nullptr when the key is present already.
    void *InsertIfAbsent(const void *Key);
    void *FindOrInsert(const void *Key);
    void Delete(const void *Key);
    void SetHashCount(int NewCount);

    bool IsDeletedSlot(int Index) const;
    void *ItemOfSlot(int Index);

    void Clear() override;
    bool ExistsForward(void *Data, TWrTestItemFunc Test) override;
    bool ExistsBackward(void *Data, TWrTestItemFunc Test) override;
    void Iterate(TWrIterateProc Routine, void *Data) override;
    void *FindForward(void *Data, TWrTestItemFunc Test) override;
    void *FindBackward(void *Data, TWrTestItemFunc Test) override;
    void ReadFromStream(TWrBinaryReader *Reader, std::uint8_t Flags, void *UserData) override;
    void WriteToStream(TWrBinaryWriter *Writer, std::uint8_t Flags, void *UserData) override;

  private:
    struct TLookup;
    bool Lookup(const void *Key, const void *Buffer, int Length, TLookup &Result);
    void *Insert(const void *Key, bool ReturnExisting);
    int AppendSlot();
    void ResizeBlock(int NewSlots);
    void Rehash(int NewCount);
    void Compact();
    std::uint32_t &Link(int Slot) const;
    unsigned char *KeyPtr(int Slot) const;
    unsigned char *ItemPtr(int Slot) const;

    TWrKeyHandler *FKeyHandler;
    std::vector<std::uint32_t> FBuckets;
    unsigned char *FData = nullptr;
    int FSlots = 0;
    int FCapacity = 0;
    std::uint32_t FFreeHead;
    // Entry layout in memory: link word padded to 8 bytes, key, item, each 8-byte aligned.
    int FKeyOffset = 8;
    int FItemOffset;
    int FStride;
};

class TWrWideStringHash : public TWrHash {
  public:
    explicit TWrWideStringHash(TWrKeyHandler *KeyHandler) : TWrHash(WideStringItemHandler(), KeyHandler) {}
    AnsiString ClassName() const override { return "TWrWideStringHash"; }
};

class TWrCardinalHash : public TWrHash {
  public:
    explicit TWrCardinalHash(TWrKeyHandler *KeyHandler) : TWrHash(CardinalItemHandler(), KeyHandler) {}
    AnsiString ClassName() const override { return "TWrCardinalHash"; }

    // The number stored under the key given as Length units at Buffer, or 0 when absent.
    std::uint32_t LookupIdByText(const char16_t *Buffer, int Length);
};

std::unique_ptr<TWrWideStringHash> NewWideStringHash(TWrKeyHandler *KeyHandler);
std::unique_ptr<TWrCardinalHash> NewCardinalHash(TWrKeyHandler *KeyHandler);
