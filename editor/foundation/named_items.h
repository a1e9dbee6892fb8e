// Named collection items and their collections, which forget their owner when the owner goes,
// and copying published properties from one object to another by name.
#pragma once

#include "editor/foundation/notifiers.h"
#include "platform/core/collection.h"
#include "platform/core/string_list.h"

#include <functional>

class TEdNamedItem : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TEdNamedItem(TCollection *Collection) : TCollectionItem(Collection) {}

    const AnsiString &Name() const { return FName; }
    void SetName(const AnsiString &Value);
    // From another named item: its published properties by name.
    void Assign(const TPersistent *Source) override;
    AnsiString DisplayName() const override;
    void SetDisplayName(const AnsiString &Value) override { SetName(Value); }
    // Reports a change of this item alone to its collection.
    void Changed() { TCollectionItem::Changed(false); }

  private:
    AnsiString FName;
};

class TCustomEdNamedItems : public TCollection {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    TCustomEdNamedItems(TPersistent *AOwner, TClass ItemClass);
    ~TCustomEdNamedItems() override;
    TPersistent *GetOwner() const override { return FOwner; }

    std::function<void(TCustomEdNamedItems *Sender)> OnChange;
    std::function<void(TCustomEdNamedItems *Sender, TCollectionItem *Item)> OnItemChange;

  protected:
    void Update(TCollectionItem *Item) override;

  private:
    void OwnerFreed(const void *Instance);
    TPersistent *FOwner;
};

class TEdNamedItems : public TCustomEdNamedItems {
  public:
    using TCustomEdNamedItems::TCustomEdNamedItems;
};

// Copies the published properties of Source that Dest also publishes, with the same kind.
void CopyProperties(TPersistent *Source, TPersistent *Dest);
void CopyPropertiesExcept(TPersistent *Source, TPersistent *Dest, const std::vector<AnsiString> &Excluded);
void CopyPropertiesByName(TPersistent *Source, TPersistent *Dest, const AnsiString &CommaNames);
bool CopyProperty(TPersistent *Source, TPersistent *Dest, const AnsiString &Name);

struct TPropInfo;
// Calls Callback for each published property of the given kinds, in alphabetical order of the
// names; with StoredOnly, properties whose stored condition is false are skipped.
void ForEachProp(TObject *Instance, const std::vector<int> &Kinds, bool StoredOnly,
                 const std::function<void(TObject *Instance, const TPropInfo &Info)> &Callback);
// The component's name path ("Owner.Name"), empty for nil.
AnsiString GetNamePath(TComponent *Component);
// True when neither the component nor any owner up the chain owns a component of that name.
bool IsUniqueName(TComponent *Component, const AnsiString &Name);
// Base followed by 1, 2, ...: the first name IsUniqueName accepts (Base + "1" for nil).
AnsiString UniqueName(TComponent *Component, const AnsiString &Base);
