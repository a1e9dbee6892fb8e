// The owner keeps plain pointers to what it owns and deletes them itself: the lifetime rules are the
// class library's (an owned component dies with its owner, or earlier when freed on its own, and
// then leaves its owner's list), which no standard smart pointer expresses.
#include "platform/core/component.h"

#include "platform/core/properties.h"
#include "platform/core/sysutils.h"

#include <algorithm>

const TMetaClass TComponent::StaticClass{"TComponent", &TPersistent::StaticClass, &TComponent::Publish,
                                         ComponentFactory<TComponent>};

void TComponent::Publish(TPropertyTable &Table) {
    TPublisher<TComponent> p(Table);
    p.String("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
    p.Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

namespace {
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

void EraseOne(std::vector<TComponent *> &list, TComponent *item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}
} // namespace

bool IsValidIdent(const AnsiString &Ident) {
    if (Ident.empty() || !IsIdentStart(Ident[0]))
        return false;
    return std::all_of(Ident.begin() + 1, Ident.end(), IsIdentChar);
}

TComponent::TComponent(TComponent *AOwner) {
    if (AOwner != nullptr)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Everyone who asked is told, and forgets us; each call removes the entry from our list.
    while (!FFreeNotifies.empty()) {
        TComponent *other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        EraseOne(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

TPersistent *TComponent::GetOwner() const { return FOwner; }

TComponent *TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw core::ListIndexError(Index);
    return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
    if (FOwner == nullptr)
        return -1;
    auto &list = FOwner->FComponents;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::InsertComponent(TComponent *AComponent) {
    if (AComponent == nullptr)
        return;
    ValidateInsert(AComponent);
    ValidateRename(AComponent, AnsiString(), AComponent->FName);
    if (AComponent->FOwner != nullptr)
        AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    AComponent->SetReference(true);
    if (FComponentState.Contains(csDesigning))
        AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent) {
    if (AComponent == nullptr || AComponent->FOwner != this)
        return;
    Notification(AComponent, opRemove);
    AComponent->SetReference(false);
    Remove(AComponent);
}

void TComponent::Insert(TComponent *AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent *AComponent) {
    EraseOne(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent *instance = FComponents.back();
        // Quietly: the owner is going, nobody needs to hear each child leave it.
        Remove(instance);
        instance->BeforeDestruction();
        delete instance;
    }
}

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent *c : FComponents)
        c->Destroying();
}

TComponent *TComponent::FindComponent(const AnsiString &AName) const {
    if (AName.empty())
        return nullptr;
    for (TComponent *c : FComponents)
        if (SameText(c->FName, AName))
            return c;
    return nullptr;
}

void TComponent::SetName(const AnsiString &NewName) {
    if (FName == NewName)
        return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("Component name \"" + NewName + "\" is not valid");
    if (FOwner != nullptr)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    SetReference(false);
    FName = NewName;
    SetReference(true);
}

void TComponent::ValidateRename(TComponent *AComponent, const AnsiString &CurName, const AnsiString &NewName) {
    if (AComponent == nullptr || NewName.empty() || SameText(CurName, NewName))
        return;
    TComponent *other = FindComponent(NewName);
    if (other != nullptr && other != AComponent)
        throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::ValidateInsert(TComponent *AComponent) {
    for (TComponent *c = this; c != nullptr; c = c->FOwner)
        if (c == AComponent)
            throw EComponentError("A component cannot own itself or its owner");
}

void TComponent::SetReference(bool Enable) {
    if (FOwner == nullptr || FName.empty())
        return;
    if (const TFieldInfo *field = FindFieldInfo(FOwner->ClassType(), FName))
        field->Set(FOwner, Enable ? this : nullptr);
}

void TComponent::FreeNotification(TComponent *AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    FComponentState.Include(csFreeNotification);
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end()) {
        AComponent->FFreeNotifies.push_back(this);
        AComponent->FComponentState.Include(csFreeNotification);
    }
}

void TComponent::RemoveFreeNotification(TComponent *AComponent) {
    if (AComponent == nullptr)
        return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent *AComponent) {
    EraseOne(FFreeNotifies, AComponent);
    if (FFreeNotifies.empty())
        FComponentState.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // Backwards, so a component that frees itself on hearing this does not upset the walk.
    for (size_t i = FComponents.size(); i-- > 0;) {
        if (i >= FComponents.size())
            continue;
        FComponents[i]->Notification(AComponent, Operation);
    }
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::Updating() { FComponentState.Include(csUpdating); }

void TComponent::Updated() { FComponentState.Exclude(csUpdating); }

void TComponent::SetParentComponent(TComponent *) {}

void TComponent::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    if (Root != this)
        return;
    for (TComponent *c : FComponents)
        if (!c->HasParent())
            Proc(c);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    ChangeState(csDesigning, Value);
    if (SetChildren)
        for (TComponent *c : FComponents)
            c->SetDesigning(Value, true);
}

void TComponent::SetInline(bool Value) { ChangeState(csInline, Value); }

void TComponent::SetEventBinding(const AnsiString &Event, const AnsiString &Method) {
    auto it = std::find_if(FEventBindings.begin(), FEventBindings.end(),
                           [&](const TEventBinding &b) { return SameText(b.Event, Event); });
    if (Method.empty()) {
        if (it != FEventBindings.end())
            FEventBindings.erase(it);
    } else if (it != FEventBindings.end()) {
        it->Method = Method;
    } else {
        FEventBindings.push_back({Event, Method});
    }
}

TComponent *CreateComponent(TClass ComponentClass, TComponent *AOwner) {
    if (ComponentClass == nullptr || !ComponentClass->InheritsFrom(&TComponent::StaticClass) ||
        ComponentClass->Factory() == nullptr)
        throw EComponentError("Cannot create an instance of " +
                              (ComponentClass != nullptr ? ComponentClass->ClassName() : AnsiString("nil")));
    return static_cast<TComponent *>(ComponentClass->Factory()(AOwner));
}

void FreeComponent(TComponent *AComponent) {
    if (AComponent == nullptr)
        return;
    AComponent->BeforeDestruction();
    delete AComponent;
}
