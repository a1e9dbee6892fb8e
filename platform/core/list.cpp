#include "platform/core/list.h"

#include "platform/core/move_item.h"

#include <algorithm>

const TMetaClass TList::StaticClass{"TList", &TObject::StaticClass};
const TMetaClass TObjectList::StaticClass{"TObjectList", &TList::StaticClass};

// No notices from here: a descendant's Notify is gone by now, so TObjectList clears in its own
// destructor.
TList::~TList() = default;

void TList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        throw core::ListIndexError(Index);
}

int TList::Add(void *Item) {
    FList.push_back(Item);
    if (Item != nullptr)
        Notify(Item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int Index, void *Item) {
    if (Index < 0 || Index > Count())
        throw core::ListIndexError(Index);
    FList.insert(FList.begin() + Index, Item);
    if (Item != nullptr)
        Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
    CheckIndex(Index);
    void *item = FList[static_cast<size_t>(Index)];
    FList.erase(FList.begin() + Index);
    if (item != nullptr)
        Notify(item, lnDeleted);
}

int TList::Remove(void *Item) {
    const int index = IndexOf(Item);
    if (index >= 0)
        Delete(index);
    return index;
}

int TList::IndexOf(const void *Item) const {
    const auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void *TList::Extract(void *Item) {
    const int index = IndexOf(Item);
    if (index < 0)
        return nullptr;
    FList.erase(FList.begin() + index);
    Notify(Item, lnExtracted);
    return Item;
}

void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Sort(const TListSortCompare &Compare) {
    // A merge sort stays within bounds even when Compare is not a consistent order.
    std::stable_sort(FList.begin(), FList.end(), [&](void *a, void *b) { return Compare(a, b) < 0; });
}

void TList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    core::MoveItem(FList, CurIndex, NewIndex);
}

void TList::Clear() { SetCount(0); }

void TList::SetCount(int NewCount) {
    if (NewCount < 0)
        throw core::ListCapacityError(NewCount);
    if (NewCount >= Count()) {
        FList.resize(static_cast<size_t>(NewCount), nullptr);
        return;
    }
    // Deleted from the end, each with its notice.
    while (Count() > NewCount)
        Delete(Count() - 1);
}

void TList::SetCapacity(int NewCapacity) {
    if (NewCapacity < Count())
        throw core::ListCapacityError(NewCapacity);
    if (NewCapacity < Capacity())
        FList.shrink_to_fit();
    FList.reserve(static_cast<size_t>(NewCapacity));
}

void *TList::Items(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)];
}

void TList::SetItems(int Index, void *Item) {
    CheckIndex(Index);
    void *old = FList[static_cast<size_t>(Index)];
    if (old == Item)
        return;
    FList[static_cast<size_t>(Index)] = Item;
    if (old != nullptr)
        Notify(old, lnDeleted);
    if (Item != nullptr)
        Notify(Item, lnAdded);
}

void *TList::First() const { return Items(0); }

void *TList::Last() const { return Items(Count() - 1); }

void TList::Notify(void *, TListNotification) {}

TObjectList::~TObjectList() { Clear(); }

void TObjectList::SetItems(int Index, TObject *AObject) { TList::SetItems(Index, AObject); }

void TObjectList::Notify(void *Ptr, TListNotification Action) {
    if (FOwnsObjects && Action == lnDeleted)
        delete static_cast<TObject *>(Ptr);
}
