#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/menus.h"

#include "platform/core/properties.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>
#include <cctype>

// --- shortcuts --------------------------------------------------------------------------------------

TShortCut ShortCut(unsigned short Key, TShiftState Shift) {
    TShortCut s = TShortCut(Key & 0xFF);
    if (Shift.Contains(ssShift))
        s |= scShift;
    if (Shift.Contains(ssCtrl))
        s |= scCtrl;
    if (Shift.Contains(ssAlt))
        s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut Value, unsigned short &Key, TShiftState &Shift) {
    Key = Value & 0xFF;
    Shift = {};
    if (Value & scShift)
        Shift.Include(ssShift);
    if (Value & scCtrl)
        Shift.Include(ssCtrl);
    if (Value & scAlt)
        Shift.Include(ssAlt);
}

namespace {

struct TKeyName {
    int Key;
    const char *Name;
};
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

AnsiString KeyName(int Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
        return AnsiString(1, char(Key));
    if (Key >= VK_F1 && Key <= VK_F12)
        return "F" + std::to_string(Key - VK_F1 + 1);
    for (const auto &k : KeyNames)
        if (k.Key == Key)
            return k.Name;
    return {};
}

bool SameText(const AnsiString &A, const AnsiString &B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<TActionList *> &ActionLists() {
    static std::vector<TActionList *> lists;
    return lists;
}

} // namespace

AnsiString ShortCutToText(TShortCut Value) {
    AnsiString name = KeyName(Value & 0xFF);
    if (name.empty())
        return {};
    AnsiString out;
    if (Value & scShift)
        out += "Shift+";
    if (Value & scCtrl)
        out += "Ctrl+";
    if (Value & scAlt)
        out += "Alt+";
    return out + name;
}

TShortCut TextToShortCut(const AnsiString &Text) {
    TShortCut mods = 0;
    AnsiString rest = Text;
    for (;;) {
        auto plus = rest.find('+');
        if (plus == AnsiString::npos || plus + 1 == rest.size())
            break;
        AnsiString m = rest.substr(0, plus);
        if (SameText(m, "Shift"))
            mods |= scShift;
        else if (SameText(m, "Ctrl"))
            mods |= scCtrl;
        else if (SameText(m, "Alt"))
            mods |= scAlt;
        else
            return scNone;
        rest = rest.substr(plus + 1);
    }
    for (int key = 1; key < 256; ++key)
        if (AnsiString n = KeyName(key); !n.empty() && SameText(n, rest))
            return TShortCut(mods | key);
    return scNone;
}

// --- TBasicAction -----------------------------------------------------------------------------------

const TMetaClass TBasicAction::StaticClass("TBasicAction", &TComponent::StaticClass);

TBasicAction::TBasicAction(TComponent *AOwner) : TComponent(AOwner) {}
TBasicAction::~TBasicAction() = default;

bool TBasicAction::Update() {
    if (OnUpdate) {
        OnUpdate(this);
        return true;
    }
    return false;
}

bool TBasicAction::Execute() {
    if (OnExecute) {
        OnExecute(this);
        return true;
    }
    return false;
}

void TBasicAction::RegisterChanges(void *Client, std::function<void()> Changed) {
    UnRegisterChanges(Client);
    FClients.push_back({Client, std::move(Changed)});
}

void TBasicAction::UnRegisterChanges(void *Client) {
    std::erase_if(FClients, [Client](const TClient &c) { return c.Key == Client; });
}

void TBasicAction::Change() {
    // A client may unregister while told; work on a copy.
    auto clients = FClients;
    for (auto &c : clients)
        if (c.Changed)
            c.Changed();
}

// --- TContainedAction -------------------------------------------------------------------------------

const TMetaClass TContainedAction::StaticClass("TContainedAction", &TBasicAction::StaticClass);

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TActionList *Value) {
    if (FActionList == Value)
        return;
    if (FActionList)
        FActionList->RemoveAction(this);
    FActionList = Value;
    if (Value)
        Value->AddAction(this);
}

int TContainedAction::Index() const {
    if (!FActionList)
        return -1;
    for (int i = 0; i < FActionList->ActionCount(); ++i)
        if (FActionList->Actions(i) == this)
            return i;
    return -1;
}

TComponent *TContainedAction::GetParentComponent() const { return FActionList; }

void TContainedAction::SetParentComponent(TComponent *Value) {
    if (auto *list = dynamic_cast<TActionList *>(Value))
        SetActionList(list);
}

bool TContainedAction::Update() {
    bool handled = false;
    if (FActionList && FActionList->OnUpdate)
        FActionList->OnUpdate(this, handled);
    return handled || TBasicAction::Update();
}

bool TContainedAction::Execute() {
    bool handled = false;
    if (FActionList && FActionList->OnExecute)
        FActionList->OnExecute(this, handled);
    return handled || TBasicAction::Execute();
}

// --- TCustomAction ----------------------------------------------------------------------------------

const TMetaClass TCustomAction::StaticClass("TCustomAction", &TContainedAction::StaticClass);
const TMetaClass TAction::StaticClass("TAction", &TCustomAction::StaticClass, &TAction::Publish,
                                      &ComponentFactory<TAction>);

void TAction::Publish(TPropertyTable &Table) {
    TPublisher<TCustomAction> p(Table);
    p.String("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
    p.String("Category", &TCustomAction::Category, &TCustomAction::SetCategory);
    p.Boolean("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
    p.Boolean("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
    p.Boolean("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
    p.Boolean("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).Default(false);
    p.String("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    p.Integer("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
    p.Integer("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0);
    p.Integer("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
    p.Integer("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0);
    p.Event("OnExecute", &TCustomAction::OnExecute);
    p.Event("OnUpdate", &TCustomAction::OnUpdate);
}

TCustomAction::TCustomAction(TComponent *AOwner) : TContainedAction(AOwner) {}

#define ACTION_SETTER(Type, Name)                                                                                      \
    void TCustomAction::Set##Name(Type Value) {                                                                        \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        Change();                                                                                                      \
    }
ACTION_SETTER(const AnsiString &, Caption)
ACTION_SETTER(const AnsiString &, Hint)
ACTION_SETTER(bool, Enabled)
ACTION_SETTER(bool, Visible)
ACTION_SETTER(int, ImageIndex)
ACTION_SETTER(TShortCut, ShortCut)
ACTION_SETTER(int, GroupIndex)
#undef ACTION_SETTER

void TCustomAction::SetChecked(bool Value) {
    if (FChecked == Value)
        return;
    FChecked = Value;
    // One checked action per group.
    if (Value && FGroupIndex > 0 && ActionList())
        for (int i = 0; i < ActionList()->ActionCount(); ++i)
            if (auto *a = dynamic_cast<TCustomAction *>(ActionList()->Actions(i));
                a && a != this && a->FGroupIndex == FGroupIndex)
                a->SetChecked(false);
    Change();
}

bool TCustomAction::Execute() {
    Update();
    if (!FEnabled)
        return false;
    if (FAutoCheck)
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

// --- TActionList ------------------------------------------------------------------------------------

const TMetaClass TActionList::StaticClass("TActionList", &TComponent::StaticClass, &TActionList::Publish,
                                          &ComponentFactory<TActionList>);

void TActionList::Publish(TPropertyTable &Table) {
    TPublisher<TActionList> p(Table);
    p.Object("Images", &TActionList::Images, &TActionList::SetImages);
    p.Event("OnExecute", &TActionList::OnExecute);
    p.Event("OnUpdate", &TActionList::OnUpdate);
    p.Event("OnChange", &TActionList::OnChange);
}

TActionList::TActionList(TComponent *AOwner) : TComponent(AOwner) {
    ActionLists().push_back(this);
    // Idle updates and the form's shortcut search reach the list through these.
    stdctrls::InstallMenuHooks();
}

TActionList::~TActionList() {
    std::erase(ActionLists(), this);
    for (auto *a : std::vector<TContainedAction *>(FActions))
        a->SetActionList(nullptr);
}

void TActionList::SetImages(TCustomImageList *Value) {
    FImages = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TActionList::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

void TActionList::AddAction(TContainedAction *Action) {
    FActions.push_back(Action);
    if (OnChange)
        OnChange(this);
}

void TActionList::RemoveAction(TContainedAction *Action) {
    std::erase(FActions, Action);
    if (OnChange && !ComponentState().Contains(csDestroying))
        OnChange(this);
}

void TActionList::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    for (auto *a : FActions)
        if (a->Owner() == Root)
            Proc(a);
}

void TActionList::UpdateActions() {
    for (auto *a : std::vector<TContainedAction *>(FActions))
        a->Update();
}

bool TActionList::IsShortCut(TShortCut Key) {
    for (auto *a : std::vector<TContainedAction *>(FActions))
        if (auto *ca = dynamic_cast<TCustomAction *>(a); ca && ca->ShortCut() == Key && Key != scNone) {
            ca->Update();
            if (!ca->Enabled())
                return false;
            ca->Execute();
            return true;
        }
    return false;
}

const std::vector<TActionList *> &AllActionLists() { return ActionLists(); }

bool ExecuteActionShortCut(TComponent *Form, TShortCut Key) {
    for (auto *list : std::vector<TActionList *>(ActionLists()))
        if (list->Owner() == Form && list->IsShortCut(Key))
            return true;
    return false;
}

// --- standard edit actions --------------------------------------------------------------------------

namespace {

TCustomEdit *FocusedEdit() {
    TWinControl *c = Screen ? Screen->ActiveControl() : nullptr;
    if (!c)
        c = FindControl(GetFocus());
    return dynamic_cast<TCustomEdit *>(c);
}

} // namespace

const TMetaClass TEditAction::StaticClass("TEditAction", &TAction::StaticClass);

bool TEditAction::HandlesTarget(TObject *Target) { return dynamic_cast<TCustomEdit *>(Target) != nullptr; }

bool TEditAction::Update() {
    if (TBasicAction::Update())
        return true;
    TCustomEdit *edit = FocusedEdit();
    if (edit)
        UpdateTarget(edit);
    else
        SetEnabled(false);
    return true;
}

bool TEditAction::Execute() {
    Update();
    if (!Enabled())
        return false;
    if (TContainedAction::Execute())
        return true;
    if (TCustomEdit *edit = FocusedEdit()) {
        ExecuteTarget(edit);
        return true;
    }
    return false;
}

#define EDIT_ACTION(Name, Caption, Key, Enable, Run)                                                                   \
    const TMetaClass Name::StaticClass(#Name, &TEditAction::StaticClass, &TAction::Publish, &ComponentFactory<Name>);  \
    Name::Name(TComponent *AOwner) : TEditAction(AOwner) {                                                             \
        SetCaption(Caption);                                                                                           \
        SetShortCut(Key);                                                                                              \
    }                                                                                                                  \
    void Name::UpdateTarget(TObject *Target) {                                                                         \
        auto *e = static_cast<TCustomEdit *>(Target);                                                                  \
        SetEnabled(Enable);                                                                                            \
    }                                                                                                                  \
    void Name::ExecuteTarget(TObject *Target) {                                                                        \
        auto *e = static_cast<TCustomEdit *>(Target);                                                                  \
        Run;                                                                                                           \
    }
EDIT_ACTION(TEditCut, "Cu&t", scCtrl | 'X', e->SelLength() > 0 && !e->ReadOnly() && e->PasswordChar() == 0,
            e->CutToClipboard())
EDIT_ACTION(TEditCopy, "&Copy", scCtrl | 'C', e->SelLength() > 0 && e->PasswordChar() == 0, e->CopyToClipboard())
EDIT_ACTION(TEditPaste, "&Paste", scCtrl | 'V', !e->ReadOnly() && ClipboardHasText(), e->PasteFromClipboard())
EDIT_ACTION(TEditSelectAll, "Select &All", scCtrl | 'A', !e->Text().empty(), e->SelectAll())
EDIT_ACTION(TEditUndo, "&Undo", scCtrl | 'Z', e->CanUndo() && !e->ReadOnly(), e->Undo())
EDIT_ACTION(TEditDelete, "&Delete", VK_DELETE, e->SelLength() > 0 && !e->ReadOnly(), e->ClearSelection())
#undef EDIT_ACTION

// --- TActionLink ------------------------------------------------------------------------------------

namespace stdctrls {

TActionLink::~TActionLink() {
    if (FAction)
        FAction->UnRegisterChanges(this);
}

void TActionLink::SetAction(TBasicAction *Value) {
    if (FAction == Value)
        return;
    if (FAction)
        FAction->UnRegisterChanges(this);
    FAction = Value;
    if (!Value)
        return;
    Value->FreeNotification(FClient);
    Value->RegisterChanges(this, [this] {
        if (auto *a = dynamic_cast<TCustomAction *>(FAction))
            FApply(a);
    });
    if (auto *a = dynamic_cast<TCustomAction *>(Value)) {
        FAssigning = true;
        struct TLower {
            bool &Flag;
            ~TLower() { Flag = false; }
        } lower{FAssigning};
        FApply(a);
    }
}

bool TActionLink::Execute() { return FAction && FAction->Execute(); }

void TActionLink::Removed(TComponent *AComponent) {
    if (AComponent == FAction)
        FAction = nullptr;
}

} // namespace stdctrls
