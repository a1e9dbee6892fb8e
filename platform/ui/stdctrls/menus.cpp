// The menu model: items, their tree, their actions and the shortcut search. What is drawn and how
// an open menu follows the mouse and keys is in menu_windows.cpp.
#include "platform/ui/stdctrls/menus.h"

#include "platform/core/properties.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

const TEnumInfo PopupAlignmentInfo("TPopupAlignment", {"paLeft", "paRight", "paCenter"});

namespace stdctrls {
void MenuItemChanged(TMenu *Menu);
void OpenPopupMenu(TPopupMenu *Menu, TPoint Screen);
} // namespace stdctrls

// --- TMenuItem --------------------------------------------------------------------------------------

const TMetaClass TMenuItem::StaticClass("TMenuItem", &TComponent::StaticClass, &TMenuItem::Publish,
                                        &ComponentFactory<TMenuItem>);

void TMenuItem::Publish(TPropertyTable &Table) {
    TPublisher<TMenuItem> p(Table);
    p.Object("Action", &TMenuItem::Action, &TMenuItem::SetAction);
    p.Boolean("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
    p.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    p.Boolean("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    p.Boolean("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    p.Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    p.Integer("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    p.String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    p.Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    p.Boolean("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    p.Integer("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
    p.Boolean("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    p.Event("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent *AOwner)
    : TComponent(AOwner),
      FActionLink(std::make_unique<stdctrls::TActionLink>(this, [this](TCustomAction *A) { ActionChanged(A); })) {}

TMenuItem::~TMenuItem() {
    Destroying();
    // Sub-items die with their parent, whoever owns them.
    while (!FItems.empty()) {
        TMenuItem *child = FItems.back();
        Remove(child);
        delete child;
    }
    if (FParent)
        FParent->Remove(this);
    FActionLink.reset();
}

void TMenuItem::Changed() {
    if (TMenu *m = GetParentMenu())
        m->MenuChanged();
}

#define MENU_ITEM_SETTER(Type, Name)                                                                                   \
    void TMenuItem::Set##Name(Type Value) {                                                                            \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        Changed();                                                                                                     \
    }
MENU_ITEM_SETTER(const AnsiString &, Caption)
MENU_ITEM_SETTER(bool, Enabled)
MENU_ITEM_SETTER(bool, Visible)
MENU_ITEM_SETTER(bool, Default)
MENU_ITEM_SETTER(TShortCut, ShortCut)
MENU_ITEM_SETTER(int, ImageIndex)
#undef MENU_ITEM_SETTER

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value)
        return;
    FChecked = Value;
    if (Value && FRadioItem)
        TurnSiblingsOff();
    Changed();
}

void TMenuItem::SetRadioItem(bool Value) {
    if (FRadioItem == Value)
        return;
    FRadioItem = Value;
    if (FChecked && Value)
        TurnSiblingsOff();
    Changed();
}

// Radio items of one group under one parent: checking one unchecks the others.
void TMenuItem::TurnSiblingsOff() {
    if (!FParent || ComponentState().Contains(csLoading))
        return;
    for (TMenuItem *s : FParent->FItems)
        if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex && s->FChecked) {
            s->FChecked = false;
            if (auto *a = dynamic_cast<TCustomAction *>(s->Action()))
                a->SetChecked(false);
        }
}

TBasicAction *TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
void TMenuItem::SetAction(TBasicAction *Value) { FActionLink->SetAction(Value); }

void TMenuItem::ActionChanged(TCustomAction *A) {
    FCaption = A->Caption();
    FEnabled = A->Enabled();
    FVisible = A->Visible();
    FShortCut = A->ShortCut();
    FImageIndex = A->ImageIndex();
    FHint = A->Hint();
    FAutoCheck = A->AutoCheck();
    if (FChecked != A->Checked()) {
        FChecked = A->Checked();
        if (FChecked && FRadioItem)
            TurnSiblingsOff();
    }
    Changed();
}

void TMenuItem::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink)
        FActionLink->Removed(AComponent);
}

int TMenuItem::IndexOf(const TMenuItem *Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
    if (!FParent)
        return;
    TMenuItem *p = FParent;
    p->Remove(this);
    p->Insert(std::clamp(Value, 0, p->Count()), this);
}

void TMenuItem::Add(TMenuItem *Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem *Item) {
    if (!Item)
        return;
    if (Item->FParent)
        throw EInvalidOperation("Menu inserted twice");
    for (TMenuItem *p = this; p; p = p->FParent)
        if (p == Item)
            throw EInvalidOperation("A menu item cannot hold itself");
    if (Index < 0 || Index > Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    Changed();
}

void TMenuItem::Remove(TMenuItem *Item) {
    int i = IndexOf(Item);
    if (i < 0)
        return;
    FItems.erase(FItems.begin() + i);
    Item->FParent = nullptr;
    if (!ComponentState().Contains(csDestroying))
        Changed();
}

void TMenuItem::Delete(int Index) {
    TMenuItem *item = Items(Index);
    Remove(item);
    delete item;
}

void TMenuItem::Clear() {
    while (Count() > 0)
        Delete(Count() - 1);
}

TMenuItem *TMenuItem::Find(const AnsiString &ACaption) const {
    AnsiString want = stdctrls::StripAccelerator(ACaption);
    for (TMenuItem *i : FItems)
        if (stdctrls::StripAccelerator(i->FCaption) == want)
            return i;
    return nullptr;
}

TMenu *TMenuItem::GetParentMenu() const {
    const TMenuItem *i = this;
    while (i->FParent)
        i = i->FParent;
    return i->FMenu;
}

void TMenuItem::Click() {
    if (!FEnabled)
        return;
    TBasicAction *action = Action();
    if (action && !OnClick) {
        // The action's AutoCheck toggles its clients, this item among them.
        FActionLink->Execute();
        return;
    }
    if (FAutoCheck)
        SetChecked(FRadioItem ? true : !FChecked);
    if (OnClick)
        OnClick(this);
}

void TMenuItem::UpdateActions(bool Deep) {
    if (TBasicAction *a = Action())
        a->Update();
    if (Deep)
        for (TMenuItem *i : std::vector<TMenuItem *>(FItems))
            i->UpdateActions(true);
}

TComponent *TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu)
        return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent *Value) {
    if (FParent)
        FParent->Remove(this);
    if (auto *m = dynamic_cast<TMenu *>(Value))
        m->Items()->Add(this);
    else if (auto *i = dynamic_cast<TMenuItem *>(Value))
        i->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    for (TMenuItem *i : FItems)
        if (i->Owner() == Root)
            Proc(i);
}

// --- TMenu ------------------------------------------------------------------------------------------

const TMetaClass TMenu::StaticClass("TMenu", &TComponent::StaticClass);

TMenu::TMenu(TComponent *AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
    FItems->FMenu = this;
    stdctrls::InstallMenuHooks();
}

TMenu::~TMenu() {
    Destroying();
    stdctrls::MenuItemChanged(nullptr); // an open menu of ours must not outlive us
    FItems.reset();
}

void TMenu::SetImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FImages, Value))
        MenuChanged();
}

void TMenu::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

void TMenu::GetChildren(const TGetChildProc &Proc, TComponent *Root) { FItems->GetChildren(Proc, Root); }

void TMenu::MenuChanged() {
    if (!ComponentState().Contains(csDestroying))
        stdctrls::MenuItemChanged(this);
}

namespace {
TMenuItem *FindShortCut(TMenuItem *Parent, TShortCut Key) {
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem *item = Parent->Items(i);
        if (item->ShortCut() == Key)
            return item;
        if (TMenuItem *deeper = FindShortCut(item, Key))
            return deeper;
    }
    return nullptr;
}
} // namespace

TMenuItem *TMenu::FindItemByShortCut(TShortCut Key) const {
    return Key == scNone ? nullptr : FindShortCut(FItems.get(), Key);
}

bool TMenu::IsShortCut(TShortCut Key) {
    TMenuItem *item = FindItemByShortCut(Key);
    if (!item)
        return false;
    // The item and its parents must be usable, with their actions brought up to date first.
    item->UpdateActions(false);
    for (TMenuItem *p = item; p && p->Parent(); p = p->Parent())
        if (!p->Enabled() || !p->Visible())
            return false;
    item->Click();
    return true;
}

// --- TMainMenu, TPopupMenu --------------------------------------------------------------------------

const TMetaClass TMainMenu::StaticClass("TMainMenu", &TMenu::StaticClass, &TMainMenu::Publish,
                                        &ComponentFactory<TMainMenu>);

void TMainMenu::Publish(TPropertyTable &Table) {
    TPublisher<TMenu> p(Table);
    p.Object("Images", &TMenu::Images, &TMenu::SetImages);
}

void TMainMenu::MenuChanged() { TMenu::MenuChanged(); }

const TMetaClass TPopupMenu::StaticClass("TPopupMenu", &TMenu::StaticClass, &TPopupMenu::Publish,
                                         &ComponentFactory<TPopupMenu>);

void TPopupMenu::Publish(TPropertyTable &Table) {
    TPublisher<TPopupMenu> p(Table);
    p.Object("Images", &TPopupMenu::Images, &TPopupMenu::SetImages);
    p.Enumeration("Alignment", PopupAlignmentInfo, &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    p.Boolean("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    p.Event("OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent *AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
    if (OnPopup)
        OnPopup(this);
    Items()->UpdateActions(true);
    stdctrls::OpenPopupMenu(this, {X, Y});
}
