// The suite's ordered containers: a pointer list kept sorted by a comparison the subclass supplies
// (bookmarks, hidden lines, free-notifier records) and a growable array of fixed records (the undo
// history). Comparisons answer -1, 0 or 1, never a difference of addresses or values.
#pragma once

#include "platform/core/exceptions.h"

#include <cstdint>
#include <utility>
#include <vector>

enum TSortedDuplicates : std::uint8_t { sdIgnore = 0, sdAccept = 1, sdRefuse = 2 };

class TCustomSortedList {
  public:
    TCustomSortedList() = default;
    TCustomSortedList(const TCustomSortedList &) = delete;
    TCustomSortedList &operator=(const TCustomSortedList &) = delete;
    virtual ~TCustomSortedList() = default;

    virtual int CompareKey(void *Item, const void *Key) const;
    virtual int CompareItems(void *Item1, void *Item2) const;
    virtual void Delete(int Index);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises "List index out of bounds (%d)" outside 0..Count-1.
    void *Items(int Index) const;
    bool FindKey(const void *Key, int &Index) const;
    bool Find(void *Item, int &Index) const;
    int IndexOfKey(const void *Key) const;
    int IndexOf(void *Item) const;
    int Add(void *Item);
    int Remove(void *Item);
    void Clear() { FItems.clear(); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TSortedDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TSortedDuplicates Value) { FDuplicates = Value; }

  protected:
    // Direct access for subclasses that shift their records in place.
    std::vector<void *> &List() { return FItems; }
    const std::vector<void *> &List() const { return FItems; }
    void InsertAt(int Index, void *Item) { FItems.insert(FItems.begin() + Index, Item); }

  private:
    template <class Cmp> bool Search(Cmp cmp, int &Index) const;
    std::vector<void *> FItems;
    TSortedDuplicates FDuplicates = sdIgnore;
    bool FSorted = true;
};

class TSortedList : public TCustomSortedList {};

class TSortedListEx : public TSortedList {
  public:
    // The narrowing search: a bracket, not an insertion point (callers look at Index and Index + 1).
    bool FindNear(void *Item, int &Index);
    int LastIndex = 0;
};

// A growable array of value records. Growth before storing at index i: when i >= Capacity the
// capacity becomes max(i, 2 x Capacity, 32). Indexes outside 0..Count-1 raise.
template <class T> class TRecordList {
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    int Add(T Record = T{}) {
        Grow(Count());
        FItems.push_back(std::move(Record));
        return Count() - 1;
    }
    T &GetRecord(int Index) {
        Check(Index);
        return FItems[static_cast<size_t>(Index)];
    }
    const T &GetRecord(int Index) const {
        Check(Index);
        return FItems[static_cast<size_t>(Index)];
    }
    T &Last() { return GetRecord(Count() - 1); }
    void Delete(int Index) {
        Check(Index);
        FItems.erase(FItems.begin() + Index);
    }
    // Drops records 0..Index in one move.
    void DeleteFirst(int Number) { FItems.erase(FItems.begin(), FItems.begin() + Number); }
    void PopBack() {
        Check(Count() - 1);
        FItems.pop_back();
        if (4 * FItems.size() < FItems.capacity())
            SetCapacity(Capacity() / 2);
    }
    void SetCount(int N) {
        if (N < 0)
            throw core::ListIndexError(N);
        Grow(N);
        FItems.resize(static_cast<size_t>(N));
    }
    void SetCapacity(int N) {
        if (N < Count())
            FItems.resize(static_cast<size_t>(N));
        std::vector<T> fresh;
        fresh.reserve(static_cast<size_t>(N));
        for (auto &r : FItems)
            fresh.push_back(std::move(r));
        FItems.swap(fresh);
    }
    void Clear() {
        FItems.clear();
        FItems.shrink_to_fit();
    }

  private:
    void Check(int Index) const {
        if (Index < 0 || Index >= Count())
            throw core::ListIndexError(Index);
    }
    void Grow(int i) {
        if (i >= Capacity()) {
            int want = std::max(i, std::max(2 * Capacity(), 32));
            FItems.reserve(static_cast<size_t>(want));
        }
    }
    std::vector<T> FItems;
};

// Small integer helpers of the suite.
inline void OrderPair(int &A, int &B) {
    if (A > B)
        std::swap(A, B);
}
inline int CompareInts(std::int64_t A, std::int64_t B) { return A < B ? -1 : (A > B ? 1 : 0); }
