// Registries of classes that remember the design group they were registered in: packaged
// collections (every one is known process-wide and hears broadcasts), the component-class
// registry, and the popup- and edit-class registries that map a property type to the control
// class that edits it.
#pragma once

#include "platform/core/collection.h"
#include "platform/core/component.h"
#include "platform/ui/messages.h"

#include <vector>

// Messages to packaged collections.
constexpr UINT ED_UNLOADDESIGNGROUP = 2058; // wParam: the design group being unloaded
constexpr UINT ED_CLASSESREGISTERED = 2069;

// The design group registrations are made in (0 outside a design environment).
int CurrentDesignGroup();
void SetCurrentDesignGroup(int Group);

class TPackagedCollectionItem : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPackagedCollectionItem(TCollection *Collection);
    int DesignGroup() const { return FDesignGroup; }

  private:
    int FDesignGroup;
};

class TPackagedCollection : public TCollection {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPackagedCollection(TClass ItemClass);
    ~TPackagedCollection() override;
    TCollectionItem *Last() const { return Count() ? Items(Count() - 1) : nullptr; }
    // Deletes the items of an unloaded design group; other messages are answered 0.
    virtual void Dispatch(TMessage &Message);
};

// Sends the message to every packaged collection, the last created first; with StopOnResult the
// first non-zero answer stops it and the result is False.
bool BroadcastToCollections(UINT Msg, WPARAM WParam, LPARAM LParam, bool StopOnResult);

// Registration flags of a component class.
constexpr int rfRegistered = 1;
constexpr int rfNoIcon = 4;
constexpr int rfPalette = 8;

class TClassItem : public TPackagedCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TPackagedCollectionItem::TPackagedCollectionItem;
    TClass Class = nullptr;
    int Flags = 0;
    AnsiString Name; // the palette page
};

class TClassItems : public TPackagedCollection {
  public:
    TClassItems();
    TClassItem *Find(TClass Class) const;
};
TClassItems &ComponentClasses();
void RegisterComponentClasses(const AnsiString &Name, const std::vector<TClass> &Classes, int Flags);

// A property type and the control class that edits it.
class TEditClassInfo : public TPackagedCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TPackagedCollectionItem::TPackagedCollectionItem;
    TClass ControlClass = nullptr;
    AnsiString PropertyType; // the type's name, e.g. "TColor"
    AnsiString Name;         // handed to the control (an edit mask)
    int Value = 0;
    bool Flag = false;
};
TPackagedCollection &PopupClasses();
TPackagedCollection &EditClasses();
void RegisterPopupClass(const AnsiString &PropertyType, int Value, const AnsiString &Name, TClass ControlClass);
void RegisterEditClass(const AnsiString &PropertyType, int Value, const AnsiString &Name, TClass ControlClass,
                       bool Flag = false);
// The latest registration for the property type, or nullptr.
TEditClassInfo *FindEditClass(TPackagedCollection &Registry, const AnsiString &PropertyType);

// The text source of the suite's edit controls: where an edit reads and writes its text.
class TEditSource : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TComponent::TComponent;
    virtual AnsiString GetText() const = 0;
    virtual void SetText(const AnsiString &Value) = 0;
};
