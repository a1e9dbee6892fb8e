#include "editor/foundation/named_items.h"

#include "platform/core/properties.h"

#include <algorithm>
#include <strings.h>

const TMetaClass TEdNamedItem::StaticClass{"TEdNamedItem", &TCollectionItem::StaticClass, nullptr,
                                           &CollectionItemFactory<TEdNamedItem>};
const TMetaClass TCustomEdNamedItems::StaticClass{"TCustomEdNamedItems", &TCollection::StaticClass};

void TEdNamedItem::SetName(const AnsiString &Value) {
    if (Value == FName)
        return;
    FName = Value;
    Changed();
}

void TEdNamedItem::Assign(const TPersistent *Source) {
    if (auto *src = dynamic_cast<const TEdNamedItem *>(Source)) {
        CopyProperties(const_cast<TEdNamedItem *>(src), this);
        return;
    }
    TCollectionItem::Assign(Source);
}

AnsiString TEdNamedItem::DisplayName() const { return FName.empty() ? TCollectionItem::DisplayName() : FName; }

TCustomEdNamedItems::TCustomEdNamedItems(TPersistent *AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {
    auto method = EdMethod<void(const void *)>(this, &TCustomEdNamedItems::OwnerFreed);
    if (auto *c = dynamic_cast<TComponent *>(AOwner))
        AddFreeNotifier(c, method);
    else if (auto *o = dynamic_cast<TFreeNotifyObject *>(AOwner))
        AddFreeNotifier(o, method);
}

TCustomEdNamedItems::~TCustomEdNamedItems() {
    if (FOwner)
        RemoveFreeNotifier(FOwner, EdMethod<void(const void *)>(this, &TCustomEdNamedItems::OwnerFreed));
}

void TCustomEdNamedItems::OwnerFreed(const void *) { FOwner = nullptr; }

void TCustomEdNamedItems::Update(TCollectionItem *Item) {
    TCollection::Update(Item);
    if (OnChange)
        OnChange(this);
    if (OnItemChange)
        OnItemChange(this, Item);
}

bool CopyProperty(TPersistent *Source, TPersistent *Dest, const AnsiString &Name) {
    const TPropInfo *s = GetPropInfo(Source, Name);
    const TPropInfo *d = GetPropInfo(Dest, Name);
    if (!s || !d || !d->Set || s->Kind == tkMethod || s->Kind != d->Kind)
        return false;
    if (s->Kind == tkStrings) {
        auto *from = dynamic_cast<TStrings *>(s->Get(Source).AsObject());
        auto *to = dynamic_cast<TStrings *>(d->Get(Dest).AsObject());
        if (from && to)
            to->Assign(from);
        return true;
    }
    d->Set(Dest, s->Get(Source));
    return true;
}

void CopyPropertiesExcept(TPersistent *Source, TPersistent *Dest, const std::vector<AnsiString> &Excluded) {
    if (!Source || !Dest || Source == Dest)
        return;
    for (const TPropInfo *p : GetPropList(Source->ClassType())) {
        bool skip = std::any_of(Excluded.begin(), Excluded.end(),
                                [&](const AnsiString &x) { return strcasecmp(x.c_str(), p->Name.c_str()) == 0; });
        if (!skip)
            CopyProperty(Source, Dest, p->Name);
    }
}

void CopyProperties(TPersistent *Source, TPersistent *Dest) { CopyPropertiesExcept(Source, Dest, {}); }

void CopyPropertiesByName(TPersistent *Source, TPersistent *Dest, const AnsiString &CommaNames) {
    if (!Source || !Dest || Source == Dest)
        return;
    size_t pos = 0;
    while (pos <= CommaNames.size()) {
        size_t comma = CommaNames.find(',', pos);
        AnsiString name = CommaNames.substr(pos, comma == AnsiString::npos ? AnsiString::npos : comma - pos);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty())
            CopyProperty(Source, Dest, name);
        if (comma == AnsiString::npos)
            break;
        pos = comma + 1;
    }
}

void ForEachProp(TObject *Instance, const std::vector<int> &Kinds, bool StoredOnly,
                 const std::function<void(TObject *Instance, const TPropInfo &Info)> &Callback) {
    if (!Instance || !Callback)
        return;
    auto list = GetPropList(Instance->ClassType());
    std::stable_sort(list.begin(), list.end(), [](const TPropInfo *a, const TPropInfo *b) {
        return strcasecmp(a->Name.c_str(), b->Name.c_str()) < 0;
    });
    for (const TPropInfo *p : list) {
        if (std::find(Kinds.begin(), Kinds.end(), static_cast<int>(p->Kind)) == Kinds.end())
            continue;
        if (StoredOnly && p->Stored && !p->Stored(Instance))
            continue;
        Callback(Instance, *p);
    }
}

AnsiString GetNamePath(TComponent *Component) {
    if (!Component)
        return {};
    AnsiString path = Component->Name();
    for (TComponent *o = Component->Owner(); o && !o->Name().empty(); o = o->Owner())
        path = o->Name() + "." + path;
    return path;
}

bool IsUniqueName(TComponent *Component, const AnsiString &Name) {
    for (TComponent *c = Component; c; c = c->Owner())
        if (c->FindComponent(Name))
            return false;
    return true;
}

AnsiString UniqueName(TComponent *Component, const AnsiString &Base) {
    for (int i = 1;; ++i) {
        AnsiString name = Base + std::to_string(i);
        if (!Component || IsUniqueName(Component, name))
            return name;
    }
}
