// Forms, the screen and the application object.
//
// A form class is created with CreateForm<T>(Owner) (or Application->CreateForm): the object is
// built, its form resource (the *.form text registered under its class name) is read into it, and
// then OnCreate fires. A form built with plain `new` reads nothing (an empty form made in code).
#pragma once

#include "platform/graphics/icon.h"
#include "platform/ui/controls.h"

#include <exception>
#include <vector>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
enum : TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;
using TShortCutEvent = std::function<void(TMessage &Msg, bool &Handled)>;

class TCustomForm : public TWinControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TCustomForm(TComponent *AOwner);
    ~TCustomForm() override;
    void BeforeDestruction() override;

    // Reads the form resource of this class (when there is one) and fires OnCreate. Called by
    // CreateForm; calling it again does nothing.
    void InitializeForm();

    void Show();
    void Hide() { SetVisible(false); }
    TModalResult ShowModal();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the message being handled is done (through the UI queue).
    void Release();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Modal() const { return FModal; }
    bool Active() const { return FActive; }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value) { FFormStyle = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TWinControl *ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl *Control);
    TIcon *Icon() const { return FIcon.get(); }
    void SetIcon(TIcon *Value) { FIcon->Assign(Value); }
    // The main menu component (a TMainMenu), kept for the menus.
    TComponent *Menu() const { return FMenu; }
    // Stores the menu and lets the frame be measured again (the bar above the client area).
    void SetMenu(TComponent *Value);
    TCanvas *Canvas() { return FCanvas.get(); }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    // Stored by form files and kept: scaling is not done here.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int Value) { FTextHeight = Value; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    bool OldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }

    // Focus inside the form.
    void FocusControl(TWinControl *Control);
    bool SetFocusedControl(TWinControl *Control);
    void DefocusControl(TWinControl *Control, bool Removing);
    void ControlRemoved(TControl *Control);
    void SendCancelMode(TControl *Sender);
    // A key that may be a menu or form shortcut; true when it was taken.
    virtual bool IsShortCut(TMessage &Message);

    void WndProc(TMessage &Message) override;
    // Without a window yet, the client area leaves room for the menu bar.
    TRect ClientRect() const override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;

  protected:
    friend class TWinControl;
    void CreateParams(TCreateParams &Params) override;
    bool ParentShowing() const override;
    void ShowHandle(bool Show) override;
    void KeepOnScreen();
    void PaintWindow(HDC Dc) override;
    virtual void Paint();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction &Action);
    virtual void Activate();
    virtual void Deactivate();
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    int MenuBarHeight();
    void PlaceOnScreen();
    void FocusFirstControl();
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    bool FKeyPreview = false;
    bool FModal = false;
    bool FActive = false;
    bool FInitialized = false;
    bool FDestroyEventDone = false;
    void DoDestroy();
    bool FPlaced = false;
    TModalResult FModalResult = mrNone;
    TWinControl *FActiveControl = nullptr;
    TWinControl *FFocusedControl = nullptr;
    TComponent *FMenu = nullptr;
    std::unique_ptr<TIcon> FIcon;
    std::unique_ptr<TControlCanvas> FCanvas;
    int FHelpContext = 0;
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
    bool FScaled = true;
    bool FOldCreateOrder = false;
};

class TForm : public TCustomForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TCustomForm::TCustomForm;
};

// Builds a form of class T owned by Owner, reads its form resource and fires OnCreate.
template <class T> T *CreateForm(TComponent *Owner) {
    T *form = new T(Owner);
    try {
        form->InitializeForm();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

// Which monitor a search answers when nothing lies on one: the nearest, none, or the primary.
enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

// One monitor of the display, as the screen lists it; the screen owns it.
class TMonitor {
  public:
    int MonitorNum() const { return FMonitorNum; }
    bool Primary() const { return FMonitorNum == 0; }
    TRect BoundsRect() const { return FBounds; }
    // The part of the monitor left to windows.
    TRect WorkareaRect() const { return FWorkArea; }
    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width(); }
    int Height() const { return FBounds.Height(); }

  private:
    friend class TScreen;
    int FMonitorNum = 0;
    TRect FBounds{};
    TRect FWorkArea{};
};

class TScreen : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TScreen(TComponent *AOwner);
    ~TScreen() override;

    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int DesktopWidth() const { return Width(); }
    int DesktopHeight() const { return Height(); }
    int PixelsPerInch() const { return 96; }
    int FormCount() const { return int(FForms.size()); }
    TCustomForm *Forms(int Index) const { return FForms.at(size_t(Index)); }
    TCustomForm *ActiveForm() const { return FActiveForm; }
    TWinControl *ActiveControl() const { return FActiveControl; }
    // A cursor other than crDefault overrides every control's cursor (crHourGlass while busy).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // The system cursor of a cursor number.
    HCURSOR Cursors(TCursor Index) const;
    // Names of the installed font families.
    TStrings *Fonts();

    // The display's monitors, read afresh on every call; a monitor object stays the same object
    // while the display has at least that many monitors.
    int MonitorCount();
    TMonitor *Monitors(int Index);
    TMonitor *PrimaryMonitor() { return Monitors(0); }
    // The monitor holding the point (or the rectangle's largest part, or the window's); when none
    // does, Default decides: the nearest, nullptr or the primary.
    TMonitor *MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default = mdNearest);
    TMonitor *MonitorFromRect(const TRect &Rect, TMonitorDefaultTo Default = mdNearest);
    TMonitor *MonitorFromWindow(HWND Window, TMonitorDefaultTo Default = mdNearest);

    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

  private:
    friend class TCustomForm;
    friend class TWinControl;
    std::vector<TCustomForm *> FForms;
    TCustomForm *FActiveForm = nullptr;
    TWinControl *FActiveControl = nullptr;
    TCursor FCursor = crDefault;
    std::unique_ptr<TStringList> FFonts;
    std::vector<std::unique_ptr<TMonitor>> FMonitors;
    void RefreshMonitors();
};

using TIdleEvent = std::function<void(TObject *Sender, bool &Done)>;
using TExceptionEvent = std::function<void(TObject *Sender, const Exception &E)>;
using TMessageEvent = std::function<void(MSG &Msg, bool &Handled)>;

class TApplication : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TApplication(TComponent *AOwner);
    ~TApplication() override;

    void Initialize();
    template <class T> void CreateForm(T *&Reference) {
        Reference = ::CreateForm<T>(this);
        if (!FMainForm)
            FMainForm = Reference;
    }
    // Shows the main form and handles messages until Terminate (or the main form closes).
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();
    // Handles one message, or idles (and waits) when there is none.
    void HandleMessage();
    // Reports the exception being handled: OnException, or a message box titled with Title.
    void HandleException(TObject *Sender);
    void ShowException(const Exception &E);
    int MessageBox(const AnsiString &Text, const AnsiString &Caption, unsigned Flags);

    AnsiString Title() const { return FTitle; }
    void SetTitle(const AnsiString &Value) { FTitle = Value; }
    TCustomForm *MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm *Value) { FMainForm = Value; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    AnsiString ExeName() const;
    HWND Handle() const { return FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr; }
    int ModalLevel() const { return FModalLevel; }

    // Hints: the long part of the hint of the control under the mouse.
    AnsiString Hint() const { return FHint; }
    void SetHint(const AnsiString &Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    // The control the mouse is over (its enter and leave messages have been sent).
    TControl *MouseControl() const;
    void CancelHint();

    TIdleEvent OnIdle;
    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TNotifyEvent OnHint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    // Used by ShowModal.
    void ModalStarted() { ++FModalLevel; }
    void ModalFinished() { --FModalLevel; }

  private:
    bool ProcessMessage(MSG &Msg);
    bool IsKeyMsg(MSG &Msg);
    // Passes a message through the filters and the keyboard interface to its window.
    void DeliverMessage(MSG &Msg);
    void Idle();
    void DoMouseIdle();
    static bool PumpOne();
    AnsiString FTitle;
    TCustomForm *FMainForm = nullptr;
    bool FTerminated = false;
    bool FShowMainForm = true;
    bool FShowHint = true;
    int FModalLevel = 0;
    AnsiString FHint;
    TColor FHintColor = clInfoBk;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    TControl *FMouseControl = nullptr;
    std::unique_ptr<TControlGuard> FMouseGuard;
};

// Hooks the menus and actions install, so that the framework needs no knowledge of them: messages of
// a form with a main menu (the bar above its client area), the shortcuts of a form's menus and action
// lists, work done when the application is idle, and the control under the mouse for hint windows.
using TFormMenuHook = bool (*)(TCustomForm *Form, TMessage &Message);
void SetFormMenuHook(TFormMenuHook Hook);
using TFormShortCutHook = bool (*)(TCustomForm *Form, TMessage &Message);
void SetFormShortCutHook(TFormShortCutHook Hook);
using TIdleHook = void (*)();
void SetIdleHook(TIdleHook Hook);
using THintHook = void (*)(TControl *MouseControl);
void SetHintHook(THintHook Hook);
// Sees every queued message before OnMessage (an open menu takes the keys and the mouse); true eats it.
using TMessageHook = bool (*)(MSG &Msg);
void SetMessageHook(TMessageHook Hook);
// Filters see every queued message before the hook, the newest first (an open drop-down takes the
// keys and the clicks outside it, whichever loop handles them); true eats the message.
using TMessageFilter = std::function<bool(MSG &Msg)>;
int AddMessageFilter(TMessageFilter Filter);
void RemoveMessageFilter(int Id);

extern TApplication *Application;
extern TScreen *Screen;

// For work the windows cannot answer during (reading a large project, making previews): the
// pointer shows the busy shape while the guard lives, and the shape before comes back after, also
// through an exception.
class TBusyCursor {
  public:
    TBusyCursor() : FWas(Screen ? Screen->Cursor() : crDefault) {
        if (Screen)
            Screen->SetCursor(crHourGlass);
    }
    ~TBusyCursor() {
        if (Screen)
            Screen->SetCursor(FWas);
    }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

  private:
    TCursor FWas;
};

extern const TEnumInfo FormBorderStyleInfo;
extern const TEnumInfo BorderIconInfo;
extern const TEnumInfo PositionInfo;
extern const TEnumInfo FormStyleInfo;
extern const TEnumInfo WindowStateInfo;
