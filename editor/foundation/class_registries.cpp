#include "editor/foundation/class_registries.h"

#include "editor/foundation/class_params.h"

#include <algorithm>
#include <strings.h>

const TMetaClass TPackagedCollectionItem::StaticClass{"TPackagedCollectionItem", &TCollectionItem::StaticClass, nullptr,
                                                      &CollectionItemFactory<TPackagedCollectionItem>};
const TMetaClass TPackagedCollection::StaticClass{"TPackagedCollection", &TCollection::StaticClass};
const TMetaClass TClassItem::StaticClass{"TClassItem", &TPackagedCollectionItem::StaticClass, nullptr,
                                         &CollectionItemFactory<TClassItem>};
const TMetaClass TEditClassInfo::StaticClass{"TEditClassInfo", &TPackagedCollectionItem::StaticClass, nullptr,
                                             &CollectionItemFactory<TEditClassInfo>};

namespace {
int CurrentGroup = 0;
std::vector<TPackagedCollection *> &Packaged() {
    static std::vector<TPackagedCollection *> list;
    return list;
}
} // namespace

int CurrentDesignGroup() { return CurrentGroup; }
void SetCurrentDesignGroup(int Group) { CurrentGroup = Group; }

TPackagedCollectionItem::TPackagedCollectionItem(TCollection *Collection)
    : TCollectionItem(Collection), FDesignGroup(CurrentGroup) {}

TPackagedCollection::TPackagedCollection(TClass ItemClass) : TCollection(ItemClass) {
    auto &list = Packaged();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
}

TPackagedCollection::~TPackagedCollection() {
    auto &list = Packaged();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TPackagedCollection::Dispatch(TMessage &Message) {
    Message.Result = 0;
    if (Message.Msg != ED_UNLOADDESIGNGROUP)
        return;
    for (int i = Count() - 1; i >= 0; --i)
        if (auto *item = dynamic_cast<TPackagedCollectionItem *>(Items(i));
            item && item->DesignGroup() == static_cast<int>(Message.WParam))
            Delete(i);
}

bool BroadcastToCollections(UINT Msg, WPARAM WParam, LPARAM LParam, bool StopOnResult) {
    auto &list = Packaged();
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        TMessage m{Msg, WParam, LParam, 0};
        list[static_cast<size_t>(i)]->Dispatch(m);
        if (StopOnResult && m.Result != 0)
            return false;
        i = std::min(i, static_cast<int>(list.size()));
    }
    return true;
}

TClassItems::TClassItems() : TPackagedCollection(&TClassItem::StaticClass) {}

TClassItem *TClassItems::Find(TClass Class) const {
    for (int i = 0; i < Count(); ++i)
        if (auto *item = static_cast<TClassItem *>(Items(i)); item->Class == Class)
            return item;
    return nullptr;
}

TClassItems &ComponentClasses() {
    static TClassItems items;
    return items;
}

void RegisterComponentClasses(const AnsiString &Name, const std::vector<TClass> &Classes, int Flags) {
    for (TClass c : Classes) {
        RegisterClassSafe(c);
        TClassItem *item = ComponentClasses().Find(c);
        if (!item) {
            item = static_cast<TClassItem *>(ComponentClasses().Add());
            item->Class = c;
        }
        item->Flags |= Flags;
        if (item->Name.empty())
            item->Name = Name;
    }
    BroadcastToCollections(ED_CLASSESREGISTERED, 0, 0, false);
}

TPackagedCollection &PopupClasses() {
    static TPackagedCollection items(&TEditClassInfo::StaticClass);
    return items;
}

TPackagedCollection &EditClasses() {
    static TPackagedCollection items(&TEditClassInfo::StaticClass);
    return items;
}

static void AddEditClass(TPackagedCollection &registry, const AnsiString &PropertyType, int Value,
                         const AnsiString &Name, TClass ControlClass, bool Flag) {
    auto *item = static_cast<TEditClassInfo *>(registry.Add());
    item->PropertyType = PropertyType;
    item->Value = Value;
    item->Name = Name;
    item->ControlClass = ControlClass;
    item->Flag = Flag;
    RegisterClassSafe(ControlClass);
}

void RegisterPopupClass(const AnsiString &PropertyType, int Value, const AnsiString &Name, TClass ControlClass) {
    AddEditClass(PopupClasses(), PropertyType, Value, Name, ControlClass, false);
}

void RegisterEditClass(const AnsiString &PropertyType, int Value, const AnsiString &Name, TClass ControlClass,
                       bool Flag) {
    AddEditClass(EditClasses(), PropertyType, Value, Name, ControlClass, Flag);
}

TEditClassInfo *FindEditClass(TPackagedCollection &Registry, const AnsiString &PropertyType) {
    for (int i = Registry.Count() - 1; i >= 0; --i)
        if (auto *item = static_cast<TEditClassInfo *>(Registry.Items(i));
            strcasecmp(item->PropertyType.c_str(), PropertyType.c_str()) == 0)
            return item;
    return nullptr;
}

const TMetaClass TEditSource::StaticClass{"TEditSource", &TComponent::StaticClass};
