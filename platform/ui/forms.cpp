// TCustomForm: a top-level window read from its form resource, with modal showing, closing with
// its queries and actions, deferred release, focus bookkeeping and the dialog keys.
#include "platform/ui/forms.h"

#include "platform/core/form_resources.h"
#include "platform/core/properties.h"
#include "platform/graphics/fonts.h"
#include "platform/ui/display.h"

#include <algorithm>

const TEnumInfo FormBorderStyleInfo("TFormBorderStyle",
                                    {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
const TEnumInfo BorderIconInfo("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
const TEnumInfo PositionInfo("TPosition",
                             {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
const TEnumInfo FormStyleInfo("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
const TEnumInfo WindowStateInfo("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});

namespace {

void PublishCustomForm(TPropertyTable &Table) {
    TPublisher<TCustomForm> p(Table);
    p.Integer("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
    p.Integer("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
    p.Enumeration("BorderStyle", FormBorderStyleInfo, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable);
    p.Set("BorderIcons", BorderIconInfo, &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    p.Enumeration("Position", PositionInfo, &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    p.Enumeration("FormStyle", FormStyleInfo, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    p.Enumeration("WindowState", WindowStateInfo, &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Default(wsNormal);
    p.Boolean("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    p.Object("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    p.Object("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon);
    p.Object("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    p.Integer("HelpContext", &TCustomForm::HelpContext, &TCustomForm::SetHelpContext).Default(0);
    p.Integer("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).NoDefault();
    p.Integer("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight).NoDefault();
    p.Boolean("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    p.Boolean("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Default(false);
    p.Integer("Color", &TCustomForm::Color, &TCustomForm::SetColor).Idents(ColorIdentMap()).Default(clBtnFace);
    p.Boolean("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible).Default(false);
    p.Event("OnCreate", &TCustomForm::OnCreate);
    p.Event("OnDestroy", &TCustomForm::OnDestroy);
    p.Event("OnShow", &TCustomForm::OnShow);
    p.Event("OnHide", &TCustomForm::OnHide);
    p.Event("OnActivate", &TCustomForm::OnActivate);
    p.Event("OnDeactivate", &TCustomForm::OnDeactivate);
    p.Event("OnPaint", &TCustomForm::OnPaint);
    p.Event("OnClose", &TCustomForm::OnClose);
    p.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    p.Event("OnShortCut", &TCustomForm::OnShortCut);
}

} // namespace

const TMetaClass TCustomForm::StaticClass("TCustomForm", &TWinControl::StaticClass, &PublishCustomForm);
const TMetaClass TForm::StaticClass("TForm", &TCustomForm::StaticClass, nullptr, &ComponentFactory<TForm>);
void TCustomForm::Publish(TPropertyTable &Table) { PublishCustomForm(Table); }

TCustomForm::TCustomForm(TComponent *AOwner)
    : TWinControl(AOwner), FIcon(std::make_unique<TIcon>()), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
    FVisible = false;
    FColor = clBtnFace;
    FParentFont = false;
    FFont->SetName("MS Sans Serif");
    FFont->SetHeight(-11);
    FWidth = 320;
    FHeight = 240;
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    Screen->FForms.push_back(this);
}

// OnDestroy runs once, while the form is still whole: before the owner, a release or FreeComponent
// frees it, or (for a plain delete) from the destructor as a last resort.
void TCustomForm::DoDestroy() {
    if (!FInitialized || FDestroyEventDone || !OnDestroy)
        return;
    FDestroyEventDone = true;
    try {
        OnDestroy(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TCustomForm::BeforeDestruction() {
    TWinControl::BeforeDestruction();
    DoDestroy();
}

TCustomForm::~TCustomForm() {
    DoDestroy();
    auto &forms = Screen->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Screen->FActiveForm == this) {
        Screen->FActiveForm = nullptr;
        Screen->FActiveControl = nullptr;
    }
    if (Application->MainForm() == this)
        Application->SetMainForm(nullptr);
    FCanvas->FreeHandle();
}

void TCustomForm::InitializeForm() {
    if (FInitialized)
        return;
    FInitialized = true;
    if (FindFormResource(ClassName()))
        ReadComponentResource(this, ClassName());
    if (OnCreate)
        OnCreate(this);
    if (FVisible)
        UpdateShowing();
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (FActiveControl && !ContainsControl(FActiveControl))
        FActiveControl = nullptr;
}

void TCustomForm::CreateParams(TCreateParams &Params) {
    TWinControl::CreateParams(Params);
    Params.Style &= ~DWORD(WS_CHILD | WS_TABSTOP);
    Params.Style |= WS_CLIPCHILDREN;
    switch (FBorderStyle) {
    case bsNone:
        Params.Style |= WS_POPUP;
        break;
    case bsSingle:
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    }
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu))
            Params.Style |= WS_SYSMENU;
        if (FBorderIcons.Contains(biMinimize) && FBorderStyle != bsDialog)
            Params.Style |= WS_MINIMIZEBOX;
        if (FBorderIcons.Contains(biMaximize) && FBorderStyle != bsDialog)
            Params.Style |= WS_MAXIMIZEBOX;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FFormStyle == fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    Params.WindowClass.hbrBackground = clNone;
    if (FParent)
        Params.Style |= WS_CHILD;
    else if (Application->MainForm() && Application->MainForm() != this && Application->MainForm()->HandleAllocated())
        Params.WndParent = Application->MainForm()->Handle();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value)
        return;
    FBorderIcons = Value;
    RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState Value) {
    if (FWindowState == Value)
        return;
    FWindowState = Value;
    if (Value == wsMaximized && FHandle) {
        const TRect work = Screen->MonitorFromRect(BoundsRect())->WorkareaRect();
        SetBounds(work.Left, work.Top, work.Width(), work.Height());
    }
}

bool TCustomForm::ParentShowing() const { return FParent ? FParent->Showing() : true; }

void TCustomForm::PlaceOnScreen() {
    // A window centred on another follows it at every showing: the other may have moved since.
    if (FParent || (FPlaced && FPosition != poMainFormCenter && FPosition != poOwnerFormCenter))
        return;
    FPlaced = true;
    TRect area = Screen->WorkAreaRect();
    TCustomForm *centreOn = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        break;
    case poMainFormCenter:
        centreOn = Application->MainForm();
        break;
    case poOwnerFormCenter:
        centreOn = dynamic_cast<TCustomForm *>(Owner());
        break;
    case poDefault:
    case poDefaultPosOnly: {
        static int cascade = 0;
        SetBounds(area.Left + 24 + cascade * 24, area.Top + 24 + cascade * 24, FWidth, FHeight);
        cascade = (cascade + 1) % 8;
        return;
    }
    default:
        return;
    }
    if (centreOn && centreOn != this && centreOn->Visible())
        area = centreOn->BoundsRect();
    SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

// A window opens on the screen, whatever position or size it stored: as much of it as fits on the
// monitor it lies on (or the nearest), its caption first. Where the desktop draws the frame, the
// frame's caption and edges must be on the screen too. Window managers place a window that is not
// framed yet with its frame where the window was asked to be, and a framed one with the window
// itself there: the room left serves both.
void TCustomForm::KeepOnScreen() {
    if (FParent || FWindowState == wsMaximized)
        return;
    TRect area = Screen->MonitorFromRect(BoundsRect())->WorkareaRect();
    if (area.IsEmpty())
        return;
    if (CurrentDisplay()->NativeFrames()) {
        const TRect f = CurrentDisplay()->FrameExtents(FHandle);
        area = {area.Left + f.Left, area.Top + f.Top, area.Right - f.Right - f.Left, area.Bottom - f.Bottom - f.Top};
        if (area.IsEmpty())
            return;
    }
    int width = std::min(FWidth, area.Width()), height = std::min(FHeight, area.Height());
    int left = std::max(area.Left, std::min(FLeft, area.Right - width));
    int top = std::max(area.Top, std::min(FTop, area.Bottom - height));
    if (left != FLeft || top != FTop || width != FWidth || height != FHeight)
        SetBounds(left, top, width, height);
}

void TCustomForm::ShowHandle(bool Show) {
    if (FParent) {
        TWinControl::ShowHandle(Show);
        return;
    }
    if (Show) {
        PlaceOnScreen();
        KeepOnScreen();
        DoShow();
        if (!FShowing || !FHandle)
            return;
        CurrentDisplay()->WindowMinimumSize(FHandle, Constraints()->MinWidth(), Constraints()->MinHeight());
        ShowWindow(FHandle, SW_SHOW);
        if (FWindowState == wsMaximized) {
            const TRect work = Screen->MonitorFromRect(BoundsRect())->WorkareaRect();
            SetBounds(work.Left, work.Top, work.Width(), work.Height());
        }
    } else {
        DoHide();
        if (FHandle)
            ShowWindow(FHandle, SW_HIDE);
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    if (FHandle) {
        BringWindowToTop(FHandle);
        SetActiveWindow(FHandle);
    }
}

void TCustomForm::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction &Action) {
    if (OnClose)
        OnClose(this, Action);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = Application->MainForm() == this ? caFree : caHide;
    TControlGuard guard(this);
    DoClose(action);
    if (!guard || action == caNone)
        return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else if (action == caFree)
        Release();
}

void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE); }

TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || FModal)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture())
        SendMessage(GetCapture(), WM_CANCELMODE);
    ReleaseCapture();
    HWND previous = GetActiveWindow();
    // The box belongs to the window that raised it, so the desktop keeps it above that one (not
    // above the main window, under the window the user was working in).
    HWND owner = nullptr;
    bool reowned = false;
    if (!FParent && previous && IsWindowVisible(previous) && previous != Handle()) {
        owner = reinterpret_cast<HWND>(GetWindowLongPtr(FHandle, GWLP_HWNDPARENT));
        if (owner != previous) {
            SetWindowLongPtr(FHandle, GWLP_HWNDPARENT, reinterpret_cast<std::intptr_t>(previous));
            reowned = GetWindowLongPtr(FHandle, GWLP_HWNDPARENT) == reinterpret_cast<std::intptr_t>(previous);
        }
    }
    // Every other top-level window of the program waits while this one is up.
    std::vector<HWND> disabled;
    for (HWND h : ui::TopLevelWindows())
        if (h != FHandle && IsWindowVisible(h) && IsWindowEnabled(h)) {
            EnableWindow(h, false);
            disabled.push_back(h);
        }
    FModal = true;
    FModalResult = mrNone;
    Application->ModalStarted();
    TControlGuard guard(this);
    auto finish = [&] {
        Application->ModalFinished();
        for (HWND h : disabled)
            EnableWindow(h, true);
        if (guard) {
            FModal = false;
            Hide();
            // A window kept for later goes back to its first owner; the one that raised it may go.
            if (reowned && FHandle && (!owner || IsWindow(owner)))
                SetWindowLongPtr(FHandle, GWLP_HWNDPARENT, reinterpret_cast<std::intptr_t>(owner));
        }
        if (IsWindow(previous))
            SetActiveWindow(previous);
    };
    try {
        Show();
        do {
            Application->HandleMessage();
            if (!guard)
                break;
            if (Application->Terminated()) {
                FModalResult = mrCancel;
            } else if (FModalResult != mrNone) {
                // The modal result asks to close: the close query and handler may refuse.
                TCloseAction action = caHide;
                if (CloseQuery()) {
                    DoClose(action);
                    if (guard && action == caNone)
                        FModalResult = mrNone;
                } else {
                    FModalResult = mrNone;
                }
            }
        } while (guard && FModalResult == mrNone);
    } catch (...) {
        finish();
        throw;
    }
    TModalResult result = guard ? FModalResult : mrCancel;
    finish();
    return result;
}

void TCustomForm::SetActiveControl(TWinControl *Control) {
    if (FActiveControl == Control)
        return;
    if (Control && (!ContainsControl(Control) || Control == this))
        throw EInvalidOperation("Invalid active control");
    FActiveControl = Control;
    if (Control && FActive && !ComponentState().Contains(csLoading) && Control->CanFocus())
        ::SetFocus(Control->Handle());
}

void TCustomForm::FocusControl(TWinControl *Control) {
    bool wasActive = FActive;
    SetActiveControl(Control);
    if (!wasActive && Control && Control->CanFocus() && FHandle && IsWindowVisible(FHandle))
        ::SetFocus(Control->Handle());
}

// The focus moved to Control (or to the form): exit and enter messages go to every control that
// the focus left or reached, innermost first for exits and outermost first for enters.
bool TCustomForm::SetFocusedControl(TWinControl *Control) {
    if (FFocusedControl == Control)
        return true;
    TWinControl *old = FFocusedControl;
    FFocusedControl = Control;
    if (Control != this)
        FActiveControl = Control;
    Screen->FActiveControl = Control;
    TControlGuard selfGuard(this);
    for (TWinControl *c = old; c && c != this && !c->ContainsControl(Control); c = c->Parent()) {
        c->Perform(CM_EXIT);
        if (!selfGuard)
            return false;
    }
    std::vector<TWinControl *> enter;
    for (TWinControl *c = Control; c && c != this && !(old && c->ContainsControl(old)); c = c->Parent())
        enter.push_back(c);
    for (auto it = enter.rbegin(); it != enter.rend(); ++it) {
        (*it)->Perform(CM_ENTER);
        if (!selfGuard)
            return false;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    if (Screen->OnActiveControlChange)
        Screen->OnActiveControlChange(Screen);
    return true;
}

void TCustomForm::DefocusControl(TWinControl *Control, bool Removing) {
    if (Removing && Control->ContainsControl(FFocusedControl))
        FFocusedControl = nullptr;
    if (Control->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
    if (Control->Focused() || (FFocusedControl == nullptr && Removing))
        if (FHandle)
            ::SetFocus(FHandle);
}

void TCustomForm::ControlRemoved(TControl *Control) {
    auto *w = dynamic_cast<TWinControl *>(Control);
    if (!w)
        return;
    if (w->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
    if (w->ContainsControl(FFocusedControl))
        FFocusedControl = nullptr;
    if (Screen->FActiveControl && w->ContainsControl(Screen->FActiveControl))
        Screen->FActiveControl = nullptr;
}

void TCustomForm::SendCancelMode(TControl *) {
    if (GetCapture())
        SendMessage(GetCapture(), WM_CANCELMODE);
}

namespace {
TFormMenuHook GFormMenuHook = nullptr;
TFormShortCutHook GFormShortCutHook = nullptr;
} // namespace

void SetFormMenuHook(TFormMenuHook Hook) { GFormMenuHook = Hook; }
void SetFormShortCutHook(TFormShortCutHook Hook) { GFormShortCutHook = Hook; }

// OnShortCut first; then the form's menus and action lists.
bool TCustomForm::IsShortCut(TMessage &Message) {
    bool handled = false;
    if (OnShortCut)
        OnShortCut(Message, handled);
    if (!handled && GFormShortCutHook)
        handled = GFormShortCutHook(this, Message);
    return handled;
}

// The menu hook answers CM_MENUCHANGED with the height of the bar it draws (0: none).
int TCustomForm::MenuBarHeight() {
    if (!FMenu || !GFormMenuHook)
        return 0;
    TMessage m{CM_MENUCHANGED, 0, 0, 0};
    return GFormMenuHook(this, m) ? int(m.Result) : 0;
}

void TCustomForm::SetMenu(TComponent *Value) {
    if (FMenu == Value)
        return;
    int before = MenuBarHeight();
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = Value;
    if (FMenu)
        FMenu->FreeNotification(this);
    int delta = MenuBarHeight() - before;
    // The client area keeps its size: the window grows by the bar.
    if (FHandle) {
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (delta)
            SetBounds(FLeft, FTop, FWidth, FHeight + delta);
    } else {
        FHeight += delta;
    }
}

TRect TCustomForm::ClientRect() const {
    TRect r = TWinControl::ClientRect();
    if (!FHandle)
        r.Bottom = std::max(r.Top, r.Bottom - const_cast<TCustomForm *>(this)->MenuBarHeight());
    return r;
}

void TCustomForm::Notification(TComponent *AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMenu) {
        FMenu = nullptr;
        if (FHandle && !ComponentState().Contains(csDestroying))
            SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

void TCustomForm::FocusFirstControl() {
    TWinControl *target = FActiveControl;
    if (!target || !target->CanFocus())
        target = FindNextControl(nullptr, true, true, false);
    if (target)
        ::SetFocus(target->Handle());
    else if (FHandle && GetFocus() != FHandle && !IsChild(FHandle, GetFocus()))
        ::SetFocus(FHandle);
}

void TCustomForm::Activate() {
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Paint() {
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintWindow(HDC Dc) {
    FCanvas->FreeHandle();
    FCanvas->SetHandle(Dc);
    Paint();
    FCanvas->SetHandle(nullptr);
}

void TCustomForm::WndProc(TMessage &Message) {
    if (FMenu && GFormMenuHook && GFormMenuHook(this, Message))
        return;
    switch (Message.Msg) {
    case WM_ACTIVATE:
        if (LOWORD(LPARAM(Message.WParam)) != WA_INACTIVE) {
            FActive = true;
            if (Screen->FActiveForm != this) {
                Screen->FActiveForm = this;
                if (Screen->OnActiveFormChange)
                    Screen->OnActiveFormChange(Screen);
            }
            FocusFirstControl();
            Activate();
        } else {
            FActive = false;
            Deactivate();
        }
        return;
    case WM_SETFOCUS:
        // The form itself got the focus: hand it to its active control when it has one.
        if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus()) {
            ::SetFocus(FActiveControl->Handle());
            return;
        }
        SetFocusedControl(this);
        return;
    case WM_CLOSE:
        Close();
        return;
    case CM_RELEASE:
        FreeComponent(this);
        return;
    case CM_DIALOGKEY:
        if (GetKeyState(VK_MENU) >= 0) {
            switch (Message.WParam) {
            case VK_ESCAPE: {
                // The cancel button first; otherwise a button that closes the window, as users of
                // desktop dialogs expect Escape to do.
                TWinControl::WndProc(Message);
                if (Message.Result == 0) {
                    TMessage close{CM_ESCAPECLOSE, 0, 0, 0};
                    TWinControl::WndProc(close);
                    Message.Result = close.Result;
                }
                return;
            }
            case VK_TAB:
                if (GetKeyState(VK_CONTROL) >= 0) {
                    SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                    Message.Result = 1;
                    return;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                if (FActiveControl && FActiveControl->Parent()) {
                    FActiveControl->Parent()->SelectNext(
                        FActiveControl, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                    Message.Result = 1;
                }
                return;
            }
        }
        break;
    case WM_SIZE:
        TWinControl::WndProc(Message);
        if (FHandle)
            InvalidateRect(FHandle, nullptr, true);
        return;
    }
    TWinControl::WndProc(Message);
}

// --- TScreen ---------------------------------------------------------------------------------------

const TMetaClass TScreen::StaticClass("TScreen", &TComponent::StaticClass);

TScreen::TScreen(TComponent *AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
TRect TScreen::WorkAreaRect() const { return CurrentDisplay()->WorkArea(); }

namespace {
// How much of B lies in A (an area), and how far apart they are (squared; 0 when they touch).
long long Overlap(const TRect &A, const TRect &B) {
    const long long w = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    const long long h = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    return w > 0 && h > 0 ? w * h : 0;
}
long long Gap(const TRect &A, const TRect &B) {
    const long long dx = std::max({0, A.Left - B.Right, B.Left - A.Right});
    const long long dy = std::max({0, A.Top - B.Bottom, B.Top - A.Bottom});
    return dx * dx + dy * dy;
}
} // namespace

void TScreen::RefreshMonitors() {
    std::vector<TDisplayMonitor> now = CurrentDisplay() ? CurrentDisplay()->Monitors() : std::vector<TDisplayMonitor>{};
    if (now.empty())
        now.push_back({{0, 0, Width(), Height()}, {0, 0, Width(), Height()}});
    FMonitors.resize(now.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (!FMonitors[i])
            FMonitors[i] = std::make_unique<TMonitor>();
        FMonitors[i]->FMonitorNum = int(i);
        FMonitors[i]->FBounds = now[i].Bounds;
        FMonitors[i]->FWorkArea = now[i].WorkArea;
    }
}

int TScreen::MonitorCount() {
    RefreshMonitors();
    return int(FMonitors.size());
}

TMonitor *TScreen::Monitors(int Index) {
    RefreshMonitors();
    return Index >= 0 && size_t(Index) < FMonitors.size() ? FMonitors[size_t(Index)].get() : nullptr;
}

TMonitor *TScreen::MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default) {
    return MonitorFromRect({Point.x, Point.y, Point.x + 1, Point.y + 1}, Default);
}

TMonitor *TScreen::MonitorFromRect(const TRect &Rect, TMonitorDefaultTo Default) {
    RefreshMonitors();
    TMonitor *best = nullptr;
    long long most = 0;
    for (const auto &m : FMonitors)
        if (const long long area = Overlap(m->FBounds, Rect); area > most) {
            most = area;
            best = m.get();
        }
    if (best || Default == mdNull)
        return best;
    if (Default == mdPrimary)
        return FMonitors.front().get();
    long long nearest = -1;
    for (const auto &m : FMonitors)
        if (const long long gap = Gap(m->FBounds, Rect); nearest < 0 || gap < nearest) {
            nearest = gap;
            best = m.get();
        }
    return best;
}

TMonitor *TScreen::MonitorFromWindow(HWND Window, TMonitorDefaultTo Default) {
    TRect r{};
    if (!Window || !GetWindowRect(Window, r))
        return Default == mdNull ? nullptr : PrimaryMonitor();
    // A window of no size still lies somewhere: its corner.
    if (r.IsEmpty())
        r = {r.Left, r.Top, r.Left + 1, r.Top + 1};
    return MonitorFromRect(r, Default);
}

void TScreen::SetCursor(TCursor Value) {
    if (FCursor == Value)
        return;
    FCursor = Value;
    ::SetCursor(Cursors(Value == crDefault ? crArrow : Value));
}

HCURSOR TScreen::Cursors(TCursor Index) const { return Index == crDefault ? IDC_ARROW : HCURSOR(Index); }

TStrings *TScreen::Fonts() {
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        for (const AnsiString &name : ScreenFontNames())
            FFonts->Add(name);
    }
    return FFonts.get();
}
