#include "editor/foundation/sorted_lists.h"

#include <algorithm>
#include <functional>

int TCustomSortedList::CompareKey(void *Item, const void *Key) const {
    return std::less<const void *>()(Item, Key) ? -1 : (std::less<const void *>()(Key, Item) ? 1 : 0);
}

int TCustomSortedList::CompareItems(void *Item1, void *Item2) const { return CompareKey(Item1, Item2); }

void TCustomSortedList::Delete(int Index) {
    (void)Items(Index);
    FItems.erase(FItems.begin() + Index);
}

void *TCustomSortedList::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw core::ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

template <class Cmp> bool TCustomSortedList::Search(Cmp cmp, int &Index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
        int c = cmp(FItems[static_cast<size_t>(mid)]);
        if (c < 0)
            lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != sdAccept)
                    lo = mid;
            }
        }
    }
    Index = lo;
    return found;
}

bool TCustomSortedList::FindKey(const void *Key, int &Index) const {
    if (!FSorted) {
        Index = IndexOfKey(Key);
        return Index != -1;
    }
    return Search([&](void *item) { return CompareKey(item, Key); }, Index);
}

bool TCustomSortedList::Find(void *Item, int &Index) const {
    if (!FSorted) {
        auto it = std::find(FItems.begin(), FItems.end(), Item);
        Index = it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
        return Index != -1;
    }
    return Search([&](void *item) { return CompareItems(item, Item); }, Index);
}

int TCustomSortedList::IndexOfKey(const void *Key) const {
    if (FSorted) {
        int i;
        return FindKey(Key, i) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareKey(FItems[static_cast<size_t>(i)], Key) == 0)
            return i;
    return -1;
}

int TCustomSortedList::IndexOf(void *Item) const {
    int i;
    return Find(Item, i) ? i : -1;
}

int TCustomSortedList::Add(void *Item) {
    if (!FSorted) {
        FItems.push_back(Item);
        return Count() - 1;
    }
    int index;
    if (Find(Item, index)) {
        if (FDuplicates == sdIgnore)
            return index;
        if (FDuplicates == sdRefuse)
            throw Exception("Can't insert duplicate item");
    }
    InsertAt(index, Item);
    return index;
}

int TCustomSortedList::Remove(void *Item) {
    int index;
    if (!Find(Item, index) || index < 0)
        return -1;
    Delete(index);
    return index;
}

void TCustomSortedList::SetSorted(bool Value) {
    if (Value == FSorted)
        return;
    FSorted = Value;
    if (!Value)
        return;
    bool broken = false;
    for (int i = Count() - 2; i >= 0; --i)
        if (CompareItems(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(i) + 1]) > 0) {
            broken = true;
            break;
        }
    if (broken)
        std::stable_sort(FItems.begin(), FItems.end(), [this](void *a, void *b) { return CompareItems(a, b) < 0; });
}

bool TSortedListEx::FindNear(void *Item, int &Index) {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    if (hi >= lo) {
        for (;;) {
            int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
            LastIndex = mid;
            int c = CompareItems(List()[static_cast<size_t>(mid)], Item);
            if (c < 0)
                lo = mid;
            else {
                hi = mid;
                if (c == 0) {
                    found = true;
                    lo = mid;
                    break;
                }
            }
            if (hi - lo <= 1 || hi < lo)
                break;
        }
    }
    Index = lo;
    return found;
}
