// TCollection and TCollectionItem: an owned, ordered list of items of one class, streamed in the
// text form as < item ... end >. Every item has an ID that stays with it (the next free number of
// its collection) and an Index that is its position; changing Index moves the item. A change of an
// item or of the list calls the collection's Update (once per BeginUpdate/EndUpdate bracket), which
// a collection overrides to tell its owner.
#pragma once

#include "platform/core/object.h"

#include <vector>

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    // Joins Collection (when not nullptr) at its end.
    explicit TCollectionItem(TCollection *Collection);
    // Leaves the collection.
    ~TCollectionItem() override;

    TCollection *Collection() const { return FCollection; }
    // Moves the item to another collection (nullptr: into none).
    void SetCollection(TCollection *Value);
    int ID() const { return FID; }
    int Index() const;
    virtual void SetIndex(int Value);
    // The text a list shows for the item: the class name unless a descendant says otherwise.
    virtual AnsiString DisplayName() const;
    virtual void SetDisplayName(const AnsiString &Value);
    TPersistent *GetOwner() const override;

  protected:
    // Tells the collection: the whole list when AllItems, else this item.
    void Changed(bool AllItems);

  private:
    friend class TCollection;
    TCollection *FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    // ItemClass must derive from TCollectionItem and have a factory.
    explicit TCollection(TClass ItemClass);
    ~TCollection() override;

    TClass ItemClass() const { return FItemClass; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError for an index outside 0..Count-1.
    TCollectionItem *Items(int Index) const;
    // Copies Value into the item at Index.
    void SetItems(int Index, TCollectionItem *Value);
    TCollectionItem *Add();
    TCollectionItem *Insert(int Index);
    void Delete(int Index);
    void Clear();
    TCollectionItem *FindItemID(int ID) const;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Items copied from another collection of a compatible item class.
    void Assign(const TPersistent *Source) override;
    // The owner given to a TOwnedCollection; nullptr here.
    TPersistent *GetOwner() const override { return nullptr; }

  protected:
    // A change of Item, or of the whole list when Item is nullptr; descendants tell their owner.
    virtual void Update(TCollectionItem *Item);
    virtual void Notify(TCollectionItem *Item, TCollectionNotification Action);
    // Runs Update(Item) now, or once at the end of the update bracket.
    void Changed();

  private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem *Item);
    void RemoveItem(TCollectionItem *Item);
    void ItemChanged(TCollectionItem *Item);

    TClass FItemClass;
    std::vector<TCollectionItem *> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
};

// A collection that knows its owner (for name paths and change notifications).
class TOwnedCollection : public TCollection {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    TOwnedCollection(TPersistent *AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}
    TPersistent *GetOwner() const override { return FOwner; }

  private:
    TPersistent *FOwner;
};

// The factory of a collection item class for its TMetaClass: T(Collection).
template <class T> TPersistent *CollectionItemFactory(TPersistent *Owner) {
    return new T(static_cast<TCollection *>(Owner));
}
