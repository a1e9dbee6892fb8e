// Items are owned by their collection through plain pointers: an item may also be freed on its own
// (delete item), and then leaves the collection, as the class library's items do.
#include "platform/core/collection.h"

#include <algorithm>

const TMetaClass TCollectionItem::StaticClass{"TCollectionItem", &TPersistent::StaticClass, nullptr,
                                              CollectionItemFactory<TCollectionItem>};
const TMetaClass TCollection::StaticClass{"TCollection", &TPersistent::StaticClass};
const TMetaClass TOwnedCollection::StaticClass{"TOwnedCollection", &TCollection::StaticClass};

TCollectionItem::TCollectionItem(TCollection *Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection *Value) {
    if (Value == FCollection)
        return;
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
    if (Value != nullptr)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (FCollection == nullptr)
        return -1;
    auto &items = FCollection->FItems;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    int current = Index();
    if (current < 0 || Value < 0 || current == Value)
        return;
    auto &items = FCollection->FItems;
    int last = static_cast<int>(items.size()) - 1;
    Value = std::min(Value, last);
    if (Value == current)
        return;
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

AnsiString TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const AnsiString &) { Changed(false); }

TPersistent *TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection != nullptr && FCollection->FUpdateCount == 0)
        FCollection->ItemChanged(AllItems ? nullptr : this);
}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {
    if (ItemClass == nullptr || !ItemClass->InheritsFrom(&TCollectionItem::StaticClass) ||
        ItemClass->Factory() == nullptr)
        throw EInvalidOperation("A collection needs an item class with a factory");
}

TCollection::~TCollection() {
    FUpdateCount = 1; // no notifications from a dying collection
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem *TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw core::ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItems(int Index, TCollectionItem *Value) { Items(Index)->Assign(Value); }

TCollectionItem *TCollection::Add() { return static_cast<TCollectionItem *>(FItemClass->Factory()(this)); }

TCollectionItem *TCollection::Insert(int Index) {
    if (Index < 0 || Index > Count())
        throw core::ListIndexError(Index);
    TCollectionItem *item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index) {
    TCollectionItem *item = Items(Index);
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        while (!FItems.empty())
            delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem *TCollection::FindItemID(int ID) const {
    for (TCollectionItem *item : FItems)
        if (item->FID == ID)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Assign(const TPersistent *Source) {
    auto *source = dynamic_cast<const TCollection *>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem *item : source->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Notify(TCollectionItem *, TCollectionNotification) {}

void TCollection::Changed() {
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    Item->FID = FNextID++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *Item) {
    Notify(Item, cnExtracting);
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end())
        FItems.erase(it);
    Item->FCollection = nullptr;
    Changed();
}

void TCollection::ItemChanged(TCollectionItem *Item) {
    if (FUpdateCount == 0)
        Update(Item);
}
