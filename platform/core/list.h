// TList, a list of untyped pointers, and TObjectList, a list of objects that may own them.
// Index errors raise EListError "List index out of bounds (N)".
#pragma once

#include "platform/core/object.h"

#include <functional>
#include <vector>

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Negative, 0 or positive, as Item1 sorts before, with or after Item2.
using TListSortCompare = std::function<int(void *Item1, void *Item2)>;

class TList : public TObject {
  public:
    TList() = default;
    ~TList() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int Add(void *Item);
    void Insert(int Index, void *Item);
    void Delete(int Index);
    // Deletes the first occurrence of Item; returns its former index or -1.
    int Remove(void *Item);
    int IndexOf(const void *Item) const;
    // Takes Item out of the list without the deletion notice (so an owning list does not free it);
    // returns Item, or nullptr when it is not in the list.
    void *Extract(void *Item);
    // Removes every nullptr item.
    void Pack();
    void Sort(const TListSortCompare &Compare);
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    virtual void Clear();

    int Count() const { return static_cast<int>(FList.size()); }
    // Growing fills with nullptr; shrinking deletes the items past the new count.
    void SetCount(int NewCount);
    int Capacity() const { return static_cast<int>(FList.capacity()); }
    void SetCapacity(int NewCapacity);
    void *Items(int Index) const;
    void SetItems(int Index, void *Item);
    void *First() const;
    void *Last() const;

  protected:
    // Told of every item that enters or leaves the list.
    virtual void Notify(void *Ptr, TListNotification Action);

  private:
    void CheckIndex(int Index) const;
    std::vector<void *> FList;
};

class TObjectList : public TList {
  public:
    explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~TObjectList() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int Add(TObject *AObject) { return TList::Add(AObject); }
    void Insert(int Index, TObject *AObject) { TList::Insert(Index, AObject); }
    int Remove(TObject *AObject) { return TList::Remove(AObject); }
    int IndexOf(const TObject *AObject) const { return TList::IndexOf(AObject); }
    TObject *Extract(TObject *AObject) { return static_cast<TObject *>(TList::Extract(AObject)); }
    TObject *Items(int Index) const { return static_cast<TObject *>(TList::Items(Index)); }
    void SetItems(int Index, TObject *AObject);
    TObject *First() const { return static_cast<TObject *>(TList::First()); }
    TObject *Last() const { return static_cast<TObject *>(TList::Last()); }

    // When set, deleting an item (Delete, Remove, Clear, SetItems, destruction) frees its object.
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  protected:
    void Notify(void *Ptr, TListNotification Action) override;

  private:
    bool FOwnsObjects;
};
