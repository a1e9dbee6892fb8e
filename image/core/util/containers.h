// Small containers of the image library: lists of fixed-size items stored by value in one block,
// a growable byte array, a stream that only measures what is written, and a set of 32-bit keys.
#pragma once

#include "platform/core/streams.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPxList {
  public:
    TPxList() = default;
    virtual ~TPxList() = default;
    TPxList(const TPxList &) = delete;
    TPxList &operator=(const TPxList &) = delete;

    // A new block of N items; the first min(Count, N) are kept, the others are not initialised.
    virtual void SetCount(int N);
    // Appends a copy of ItemSize bytes from Item; returns its index.
    int Add(const void *Item);
    // No range check: callers stay within 0..Count-1.
    void *GetItem(int Index) { return FData.get() + size_t(Index) * size_t(FItemSize); }
    // An index outside 0..Count-1 is ignored.
    virtual void Delete(int Index);
    virtual void Clear();
    // A nil source changes nothing.
    virtual void Assign(const TPxList *Source);

    int Count() const { return FCount; }
    int ItemSize() const { return FItemSize; }
    bool ItemsChanged() const { return FChanged; }

  protected:
    int FCount = 0;
    int FItemSize = 0;
    std::unique_ptr<uint8_t[]> FData;
    bool FChanged = false;
};

class TPxRecordList : public TPxList {
  public:
    explicit TPxRecordList(int RecordSize) { FItemSize = RecordSize; }
    void *Get(int Index) { return GetItem(Index); }
};

// Value lists with four extra values that their users define.
template <typename T> class TPxValueList : public TPxList {
  public:
    TPxValueList() { FItemSize = sizeof(T); }
    void Clear() override;
    // The source must be a list of the same kind (EConvertError "Invalid class typecast" otherwise,
    // after the items were copied).
    void Assign(const TPxList *Source) override;
    T &operator[](int Index) { return *static_cast<T *>(GetItem(Index)); }
    T Extra[4] = {};
};
using TPxIntegerList = TPxValueList<int32_t>;
using TPxDoubleList = TPxValueList<double>;

// A byte buffer that grows in blocks of 8192 bytes beyond the size asked for.
class TPxByteArray {
  public:
    TPxByteArray();
    void SetSize(int N);
    void AppendByte(uint8_t B);
    // Reads up to N bytes from the stream onto the end; returns how many arrived.
    int64_t AppendFromStream(TStream *Stream, int N);
    int Size() const { return FSize; }
    int Capacity() const { return FCapacity; }
    uint8_t *Data() { return FData.get(); }

  private:
    int FSize = 0;
    int FCapacity = 0;
    int FGrowth = 8192;
    std::unique_ptr<uint8_t[]> FData;
    void Reallocate(int Capacity, int Keep);
};

// Stores nothing; measures how much was written (its size is the furthest position reached).
class TNulStream : public TStream {
  public:
    int64_t Read(void *Buffer, int64_t Count) override;
    int64_t Write(const void *Buffer, int64_t Count) override;
    // From the end, the offset is subtracted: a positive offset moves back from the end.
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  private:
    int64_t FPosition = 0;
    int64_t FExtent = 0;
};

// A set of 32-bit keys in 2^Bits buckets that counts the distinct keys; no removal.
class THash1 {
  public:
    explicit THash1(int Bits);
    int KeyToBucket(uint32_t Key) const { return int(Key & uint32_t(FBucketCount - 1)); }
    // True when the key was new.
    bool Insert(uint32_t Key, int &Bucket);
    bool AddKey(uint32_t Key) {
        int bucket;
        return Insert(Key, bucket);
    }
    int Count() const { return FCount; }

  private:
    int FBucketCount;
    int FCount = 0;
    std::vector<std::vector<uint32_t>> FBuckets;
};
