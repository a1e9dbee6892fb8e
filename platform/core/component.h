// TComponent: the owned component of the class library. An owner keeps the list of the components
// it owns and frees them (the last inserted first) when it is freed itself; components may ask to
// be told when another one goes away (FreeNotification); a component's Name is a valid identifier,
// unique among the components of its owner.
//
// Freeing order: a component's destructor frees what it owns only once its own derived parts are
// gone. A derived class whose owned components still use it while they die (a window whose
// children remove themselves from it) calls Destroying() and DestroyComponents() first in its own
// destructor.
#pragma once

#include "platform/core/object.h"
#include "platform/core/set.h"

#include <cstdint>
#include <functional>
#include <vector>

class TComponent;
class TReader;
class TWriter;
namespace core::textform {
class ReadState;
class WriteState;
} // namespace core::textform

enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(TComponent *Child)>;

// Invalid or duplicate component names, and other misuse of owners.
class EComponentError : public Exception {
  public:
    using Exception::Exception;
};

// True when Ident is a non-empty identifier: a letter or "_", then letters, digits or "_".
bool IsValidIdent(const AnsiString &Ident);

class TComponent;
// Frees a component the way its owner would: BeforeDestruction first, then delete.
void FreeComponent(TComponent *AComponent);

class TComponent : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // Publishes Name (not stored: the text form carries it in the object line) and Tag.
    static void Publish(TPropertyTable &Table);

    explicit TComponent(TComponent *AOwner);
    ~TComponent() override;

    TComponent *Owner() const { return FOwner; }
    TPersistent *GetOwner() const override;
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // The owned components in insertion order; an index outside 0..ComponentCount-1 raises EListError.
    TComponent *Components(int Index) const;
    // The position of this component in its owner's list, -1 without an owner.
    int ComponentIndex() const;

    // Takes AComponent into this owner's list (removing it from its previous owner first); its
    // name must not clash with another owned component.
    void InsertComponent(TComponent *AComponent);
    // Lets go of AComponent without freeing it.
    void RemoveComponent(TComponent *AComponent);
    // Frees every owned component, the last inserted first.
    void DestroyComponents();
    // Runs just before the component is freed by its owner, by a deferred release or by
    // FreeComponent, while the whole object (derived parts included) is still alive: a class whose
    // events must see a complete object when it goes overrides this, as C++ destructors run from
    // the most derived class down.
    virtual void BeforeDestruction() {}
    // Marks this component and everything it owns as being freed.
    void Destroying();
    // The owned component of that name (case-insensitive), or nullptr.
    TComponent *FindComponent(const AnsiString &AName) const;

    const AnsiString &Name() const { return FName; }
    // Raises EComponentError for an invalid identifier or a name taken in the owner.
    virtual void SetName(const AnsiString &NewName);
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }
    TComponentState ComponentState() const { return FComponentState; }

    // Names of the handler methods bound to this component's events by form reading
    // ("OnClick" -> "Button1Click"), so writing the form gives them back.
    struct TEventBinding {
        AnsiString Event;
        AnsiString Method;
    };
    const std::vector<TEventBinding> &EventBindings() const { return FEventBindings; }
    // An empty Method forgets the event's binding.
    void SetEventBinding(const AnsiString &Event, const AnsiString &Method);

    // AComponent's Notification(this, opRemove) is called when this component is freed, and the
    // other way round.
    void FreeNotification(TComponent *AComponent);
    void RemoveFreeNotification(TComponent *AComponent);

    // Brackets of changes made from outside (csUpdating).
    virtual void Updating();
    virtual void Updated();

    // Where a child read from a form goes, and which children a form writes. The default suits a
    // component without a visual parent: none, and the root writes the components it owns that
    // have no parent.
    virtual bool HasParent() const { return false; }
    virtual TComponent *GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent *Value);
    virtual void GetChildren(const TGetChildProc &Proc, TComponent *Root);
    // The component that owns the children read inside this one (nullptr: the root of the read).
    virtual TComponent *GetChildOwner() { return nullptr; }
    // The parent given to children read inside this one.
    virtual TComponent *GetChildParent() { return this; }

  protected:
    // Told when AComponent joins (opInsert) or leaves (opRemove) this owner, or when a component
    // this one asked to be notified about is freed. Forwards to every owned component.
    virtual void Notification(TComponent *AComponent, TOperation Operation);
    // Called once the whole form this component was read from is read; clears csLoading.
    virtual void Loaded();
    // Raises EComponentError when NewName is taken by another component of this owner.
    virtual void ValidateRename(TComponent *AComponent, const AnsiString &CurName, const AnsiString &NewName);
    virtual void ValidateInsert(TComponent *AComponent);
    void SetDesigning(bool Value, bool SetChildren = true);
    void SetInline(bool Value);

  private:
    // Form reading and writing set the loading, reading and writing states and call Loaded.
    friend class core::textform::ReadState;
    friend class core::textform::WriteState;
    void Insert(TComponent *AComponent);
    void Remove(TComponent *AComponent);
    void RemoveNotification(TComponent *AComponent);
    // Points the owner's published field of that name at this component (or clears it).
    void SetReference(bool Enable);
    void ChangeState(TComponentStateItem Item, bool On) {
        if (On)
            FComponentState.Include(Item);
        else
            FComponentState.Exclude(Item);
    }

    TComponent *FOwner = nullptr;
    AnsiString FName;
    intptr_t FTag = 0;
    std::vector<TComponent *> FComponents;
    std::vector<TComponent *> FFreeNotifies;
    TComponentState FComponentState;

    std::vector<TEventBinding> FEventBindings;
};

// The factory of a component class for its TMetaClass: T(Owner).
template <class T> TPersistent *ComponentFactory(TPersistent *Owner) { return new T(static_cast<TComponent *>(Owner)); }

// Creates an instance of a registered component class, owned by AOwner. Raises EComponentError
// when the class is not a component class or has no factory.
TComponent *CreateComponent(TClass ComponentClass, TComponent *AOwner);
