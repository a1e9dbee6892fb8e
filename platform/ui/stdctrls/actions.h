// Actions: one command with its caption, shortcut, hint, enabled and checked state, shared by the
// menu items, buttons and tool buttons that show it (their Action property). Changing the action
// updates every client; a client's click executes the action. TActionList holds the actions of a
// form; the standard edit actions act on the focused edit control.
#pragma once

#include "platform/ui/controls.h"

#include <vector>

class TActionList;
class TCustomImageList;

// Key code plus modifier bits, as form files store shortcuts.
using TShortCut = unsigned short;
enum : TShortCut { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };
TShortCut ShortCut(unsigned short Key, TShiftState Shift);
void ShortCutToKey(TShortCut Value, unsigned short &Key, TShiftState &Shift);
// "Ctrl+S", "Shift+Del", "F5"; an empty text for scNone.
AnsiString ShortCutToText(TShortCut Value);
// The reverse of ShortCutToText (case-insensitive); scNone when the text names no key.
TShortCut TextToShortCut(const AnsiString &Text);

class TBasicAction : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TBasicAction(TComponent *AOwner);
    ~TBasicAction() override;

    // Runs OnUpdate (or the list's, or the target's update); true when someone handled it.
    virtual bool Update();
    // Runs OnExecute (or the list's); true when handled.
    virtual bool Execute();
    // Standard actions that work on a target (the focused control) override these.
    virtual bool HandlesTarget(TObject *) { return false; }
    virtual void UpdateTarget(TObject *) {}
    virtual void ExecuteTarget(TObject *) {}

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Clients hear of every change through their callback (key: the client object).
    void RegisterChanges(void *Client, std::function<void()> Changed);
    void UnRegisterChanges(void *Client);

  protected:
    void Change();

  private:
    struct TClient {
        void *Key;
        std::function<void()> Changed;
    };
    std::vector<TClient> FClients;
};

class TContainedAction : public TBasicAction {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TBasicAction::TBasicAction;
    ~TContainedAction() override;

    TActionList *ActionList() const { return FActionList; }
    void SetActionList(TActionList *Value);
    AnsiString Category() const { return FCategory; }
    void SetCategory(const AnsiString &Value) { FCategory = Value; }
    int Index() const;

    bool Update() override;
    bool Execute() override;
    bool HasParent() const override { return FActionList != nullptr; }
    TComponent *GetParentComponent() const override;
    void SetParentComponent(TComponent *Value) override;

  private:
    TActionList *FActionList = nullptr;
    AnsiString FCategory;
};

class TCustomAction : public TContainedAction {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomAction(TComponent *AOwner);

    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    AnsiString Hint() const { return FHint; }
    void SetHint(const AnsiString &Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    // A disabled action does nothing; AutoCheck toggles Checked first.
    bool Execute() override;

  private:
    AnsiString FCaption;
    AnsiString FHint;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    int FImageIndex = -1;
    int FGroupIndex = 0;
    int FHelpContext = 0;
    TShortCut FShortCut = scNone;
};

class TAction : public TCustomAction {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomAction::TCustomAction;
};

using TActionEvent = std::function<void(TBasicAction *Action, bool &Handled)>;

class TActionList : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TActionList(TComponent *AOwner);
    ~TActionList() override;

    int ActionCount() const { return int(FActions.size()); }
    TContainedAction *Actions(int Index) const { return FActions.at(size_t(Index)); }
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    // Runs every action's update (the program calls this when idle and before a menu opens).
    void UpdateActions();
    // Executes the enabled action bound to this shortcut; true when one was found.
    bool IsShortCut(TShortCut Key);

    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

  protected:
    friend class TContainedAction;
    void AddAction(TContainedAction *Action);
    void RemoveAction(TContainedAction *Action);
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    std::vector<TContainedAction *> FActions;
    TCustomImageList *FImages = nullptr;
};

// Every action list alive, so that a form can offer its shortcuts and idle updates can reach them.
const std::vector<TActionList *> &AllActionLists();
// The enabled action of Form's action lists bound to the shortcut; runs it and returns true.
bool ExecuteActionShortCut(TComponent *Form, TShortCut Key);

// Standard edit actions: they act on the focused edit control and are enabled only when the
// command makes sense there (something selected to copy, text on the clipboard to paste...).
class TEditAction : public TAction {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TAction::TAction;
    bool HandlesTarget(TObject *Target) override;
    bool Update() override;
    bool Execute() override;
};

#define STDCTRLS_EDIT_ACTION(Name)                                                                                     \
    class Name : public TEditAction {                                                                                  \
      public:                                                                                                          \
        static const TMetaClass StaticClass;                                                                           \
        TClass ClassType() const override { return &StaticClass; }                                                     \
        explicit Name(TComponent *AOwner);                                                                             \
        void UpdateTarget(TObject *Target) override;                                                                   \
        void ExecuteTarget(TObject *Target) override;                                                                  \
    };
STDCTRLS_EDIT_ACTION(TEditCut)
STDCTRLS_EDIT_ACTION(TEditCopy)
STDCTRLS_EDIT_ACTION(TEditPaste)
STDCTRLS_EDIT_ACTION(TEditSelectAll)
STDCTRLS_EDIT_ACTION(TEditUndo)
STDCTRLS_EDIT_ACTION(TEditDelete)
#undef STDCTRLS_EDIT_ACTION

namespace stdctrls {

// What a control that shows an action keeps: the action, and its own registration with it.
class TActionLink {
  public:
    TActionLink(TComponent *Client, std::function<void(TCustomAction *)> Apply)
        : FClient(Client), FApply(std::move(Apply)) {}
    ~TActionLink();
    TBasicAction *Action() const { return FAction; }
    void SetAction(TBasicAction *Value);
    // Executes the action; false when there is none (the client then does its own click).
    bool Execute();
    // The client calls this from its Notification when a component goes away.
    void Removed(TComponent *AComponent);
    // True while the action is being assigned (only values still at their defaults should follow).
    bool Assigning() const { return FAssigning; }

  private:
    bool FAssigning = false;
    TComponent *FClient;
    std::function<void(TCustomAction *)> FApply;
    TBasicAction *FAction = nullptr;
};

} // namespace stdctrls
