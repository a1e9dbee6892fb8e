// TWinControl: a control with a window. The window is made when the control first shows (or when
// its Handle is asked for), follows the control's bounds, visibility and enabling, and hands every
// message to the control's WindowProc. It lays out its children (Align, Anchors), keeps their tab
// order, routes mouse messages to graphic children and paints them, and runs the keyboard
// interface: form key preview, dialog keys (Tab, arrows, Enter, Escape) and accelerator characters.
#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/docking.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <map>

namespace {

const char ControlProp[] = "ControlObject";

void PublishWinControl(TPropertyTable &Table) {
    TPublisher<TWinControl> p(Table);
    p.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    p.Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    p.Event("OnEnter", &TWinControl::OnEnter);
    p.Event("OnExit", &TWinControl::OnExit);
    p.Event("OnKeyDown", &TWinControl::OnKeyDown);
    p.Event("OnKeyUp", &TWinControl::OnKeyUp);
    p.Event("OnKeyPress", &TWinControl::OnKeyPress);
    p.Event("OnMouseWheel", &TWinControl::OnMouseWheel);
}

bool IsWin(const TControl *C) { return dynamic_cast<const TWinControl *>(C) != nullptr; }

} // namespace

const TMetaClass TWinControl::StaticClass("TWinControl", &TControl::StaticClass, &PublishWinControl);
void TWinControl::Publish(TPropertyTable &Table) { PublishWinControl(Table); }

TWinControl::TWinControl(TComponent *AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    Destroying();
    // Children die with their parent, whoever owns them.
    while (!FControls.empty()) {
        TControl *c = FControls.back();
        RemoveControl(c);
        delete c;
    }
    // Leave the parent while still a windowed control: ~TControl would no longer be seen as one
    // and would leave this pointer behind in the parent's tab list.
    if (FParent)
        FParent->RemoveControl(this);
    // Whatever path freed this control (its form going away while another form is active, say),
    // the screen must not keep naming it as the focused control.
    if (Screen && Screen->FActiveControl == this)
        Screen->FActiveControl = nullptr;
    DestroyHandle();
}

LRESULT TWinControl::MainWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto *control = static_cast<TWinControl *>(GetProp(Wnd, ControlProp));
    if (!control) {
        control = static_cast<TWinControl *>(GetCreateParam(Wnd));
        if (!control)
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        SetProp(Wnd, ControlProp, control);
        control->FHandle = Wnd;
    }
    TMessage m{Msg, WParam, LParam, 0};
    TControlGuard guard(control);
    if (Msg >= WM_MOUSEMOVE && Msg <= WM_LBUTTONDBLCLK && docking::SelfDragMouse(control, m))
        return m.Result;
    control->FWindowProc(m);
    if (Msg == WM_NCDESTROY && guard && control->FHandle == Wnd) {
        control->FHandle = nullptr;
        control->FShowing = false;
    }
    return m.Result;
}

TWinControl *FindControl(HWND Wnd) { return Wnd ? static_cast<TWinControl *>(GetProp(Wnd, ControlProp)) : nullptr; }

HWND TWinControl::Handle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle)
        return;
    if (FParent)
        FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle() {
    if (FHandle)
        return;
    CreateWnd();
}

void TWinControl::CreateParams(TCreateParams &Params) {
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!FEnabled)
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
    if (FControlStyle.Contains(csDoubleClicks))
        Params.WindowClass.style |= CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = &DefWindowProc;
    Params.WindowClass.hbrBackground = clNone;
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams &Params) {
    WNDCLASS cls = Params.WindowClass;
    cls.lpszClassName = Params.WinClassName;
    cls.lpfnWndProc = &MainWndProc;
    RegisterClass(cls);
    CreateWindowEx(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y, Params.Width,
                   Params.Height, Params.WndParent, 0, this);
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    if (params.Style & WS_CHILD) {
        params.WndParent = FParent ? FParent->FHandle : FParentWindow;
        if (!params.WndParent)
            throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    }
    FControlState.Include(csCreating);
    struct TClearCreating {
        TControlState &State;
        ~TClearCreating() { State.Exclude(csCreating); }
    } clear{FControlState};
    CreateWindowHandle(params);
    if (!FHandle)
        throw EInvalidOperation("Error creating window for '" + Name() + "'");
    // Keep the window in the parent's z-order as the control list has it.
    if (FParent) {
        auto &list = FParent->FControls;
        auto it = std::find(list.begin(), list.end(), this);
        for (auto above = it + 1; it != list.end() && above != list.end(); ++above)
            if (auto *w = dynamic_cast<TWinControl *>(*above); w && w->FHandle) {
                SetWindowPos(FHandle, w->FHandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                // SetWindowPos put us below `w`: that is the order the list has.
                break;
            }
    }
    UpdateBounds();
}

void TWinControl::DestroyWindowHandle() {
    HWND h = FHandle;
    FHandle = nullptr;
    FShowing = false;
    if (h) {
        RemoveProp(h, ControlProp);
        DestroyWindow(h);
    }
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

void TWinControl::DestroyHandle() {
    if (!FHandle)
        return;
    FControlState.Include(csDestroyingHandle);
    for (TControl *c : FControls)
        if (auto *w = dynamic_cast<TWinControl *>(c))
            w->DestroyHandle();
    DestroyWnd();
    FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
    if (!FHandle)
        return;
    DestroyHandle();
    UpdateShowing();
}

void TWinControl::SetParentWindow(HWND Value) {
    if (FParent || FParentWindow == Value)
        return;
    FParentWindow = Value;
    if (FHandle)
        ::SetParent(FHandle, Value);
    UpdateShowing();
}

bool TWinControl::ParentShowing() const {
    if (FParent)
        return FParent->FShowing;
    return FParentWindow && IsWindowVisible(FParentWindow);
}

void TWinControl::ShowHandle(bool Show) { ShowWindow(FHandle, Show ? SW_SHOWNA : SW_HIDE); }

void TWinControl::UpdateShowing() {
    bool showing = FVisible && ParentShowing() && !ComponentState().Contains(csDestroying);
    if (showing) {
        HandleNeeded();
        FShowing = true;
        for (TControl *c : std::vector<TControl *>(FControls))
            if (auto *w = dynamic_cast<TWinControl *>(c))
                w->UpdateShowing();
        ShowHandle(true);
    } else {
        bool was = FShowing;
        FShowing = false;
        if (FHandle && was)
            ShowHandle(false);
        for (TControl *c : std::vector<TControl *>(FControls))
            if (auto *w = dynamic_cast<TWinControl *>(c); w && w->FShowing)
                w->UpdateShowing();
    }
}

void TWinControl::UpdateControlState() { UpdateShowing(); }

TRect TWinControl::ClientRect() const {
    if (FHandle) {
        TRect r;
        GetClientRect(FHandle, r);
        return r;
    }
    TCreateParams p;
    const_cast<TWinControl *>(this)->CreateParams(p);
    TRect r = Bounds(0, 0, 0, 0);
    AdjustWindowRectEx(r, p.Style, p.ExStyle);
    return Bounds(0, 0, std::max(0, FWidth - r.Width()), std::max(0, FHeight - r.Height()));
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle) {
        TPoint p{0, 0};
        ::ClientToScreen(FHandle, p);
        return p;
    }
    TCreateParams p;
    const_cast<TWinControl *>(this)->CreateParams(p);
    TRect r = Bounds(0, 0, 0, 0);
    AdjustWindowRectEx(r, p.Style, p.ExStyle);
    TPoint o = TControl::ClientOrigin();
    return {o.x - r.Left, o.y - r.Top};
}

void TWinControl::ChangeScale(int M, int D) {
    if (M == D || D == 0)
        return;
    TControl::ChangeScale(M, D);
    const std::vector<TControl *> children = FControls;
    for (TControl *c : children)
        c->ChangeScale(M, D);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FConstraints) {
        const TSizeConstraints &c = *FConstraints;
        if (c.MaxWidth() > 0)
            AWidth = std::min(AWidth, c.MaxWidth());
        if (c.MaxHeight() > 0)
            AHeight = std::min(AHeight, c.MaxHeight());
        AWidth = std::max(AWidth, c.MinWidth());
        AHeight = std::max(AHeight, c.MinHeight());
    }
    if (!CanResize(AWidth, AHeight)) {
        AWidth = FWidth;
        AHeight = FHeight;
    }
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    if (FHandle) {
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The window's messages brought the fields along (and aligned the children).
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
    } else {
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        if (sized)
            Realign();
    }
    UpdateAnchorRules();
    RequestAlign();
    // A window made later at this size brings no change of size with it: the control learns of
    // the new size now, as one with a window does from its messages.
    if (sized && !FHandle && !ComponentState().Contains(csLoading))
        Resize();
}

void TWinControl::UpdateBounds() {
    if (!FHandle)
        return;
    TRect r = GetWindowPlacementRect(FHandle);
    bool sized = r.Width() != FWidth || r.Height() != FHeight;
    FLeft = r.Left;
    FTop = r.Top;
    FWidth = r.Width();
    FHeight = r.Height();
    if (sized) {
        UpdateAnchorRules();
        Realign();
        if (!ComponentState().Contains(csLoading))
            Resize();
    }
}

void TWinControl::SetEnabled(bool Value) { TControl::SetEnabled(Value); }

void TWinControl::Invalidate() {
    if (FHandle)
        InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle)
        UpdateWindow(FHandle);
}

// --- children and alignment ------------------------------------------------------------------------

void TWinControl::InsertControl(TControl *AControl) {
    AControl->FParent = this;
    FControls.push_back(AControl);
    if (auto *w = dynamic_cast<TWinControl *>(AControl))
        FTabList.push_back(w);
    if (AControl->FParentFont) {
        AControl->FUpdatingFont = true;
        AControl->FFont->Assign(FFont.get());
        AControl->FUpdatingFont = false;
    }
    if (AControl->FParentColor)
        AControl->FColor = FColor;
    if (AControl->FParentShowHint)
        AControl->FShowHint = FShowHint;
    AControl->UpdateAnchorRules();
    if (auto *w = dynamic_cast<TWinControl *>(AControl); w && FShowing)
        w->UpdateShowing();
    else
        AControl->Invalidate();
    Realign();
}

void TWinControl::RemoveControl(TControl *AControl) {
    if (TCustomForm *form = GetParentForm(this))
        form->ControlRemoved(AControl);
    if (GetCaptureControl() == AControl)
        SetCaptureControl(nullptr);
    if (auto *w = dynamic_cast<TWinControl *>(AControl)) {
        w->DestroyHandle();
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    } else {
        AControl->Invalidate();
    }
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
    if (!ComponentState().Contains(csDestroying))
        Realign();
}

bool TWinControl::ContainsControl(const TControl *Control) const {
    for (const TControl *c = Control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

TControl *TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl *c = *it;
        if (!c->Visible() || (!c->Enabled() && !AllowDisabled) || (IsWin(c) && !AllowWinControls))
            continue;
        if (!c->BoundsRect().Contains(Pos))
            continue;
        if (c->Perform(CM_HITTEST, 0, MAKELPARAM(Pos.x - c->Left(), Pos.y - c->Top())) != 0)
            return c;
    }
    return nullptr;
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
    if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign() {
    TRect r = ClientRect();
    AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl *AControl, TRect &Rect) {
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || FInAlign) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    FControlState.Exclude(csAlignmentNeeded);
    FInAlign = true;
    struct TDone {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{FInAlign};
    AdjustClientRect(Rect);
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl *> list;
        for (TControl *c : FControls)
            if (c->FAlign == kind && c->Visible())
                list.push_back(c);
        // Position along the edge decides the order; the control being moved wins ties.
        auto key = [kind](const TControl *c) {
            switch (kind) {
            case alTop:
                return c->FTop;
            case alBottom:
                return -(c->FTop + c->FHeight);
            case alLeft:
                return c->FLeft;
            case alRight:
                return -(c->FLeft + c->FWidth);
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](const TControl *a, const TControl *b) {
            int ka = key(a), kb = key(b);
            if (ka != kb)
                return ka < kb;
            return a == AControl && b != AControl;
        });
        for (TControl *c : list) {
            int w = c->FWidth, h = c->FHeight;
            switch (kind) {
            case alTop:
                c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), h);
                Rect.Top += c->FHeight;
                break;
            case alBottom:
                c->SetBounds(Rect.Left, Rect.Bottom - h, Rect.Width(), h);
                Rect.Bottom -= c->FHeight;
                break;
            case alLeft:
                c->SetBounds(Rect.Left, Rect.Top, w, Rect.Height());
                Rect.Left += c->FWidth;
                break;
            case alRight:
                c->SetBounds(Rect.Right - w, Rect.Top, w, Rect.Height());
                Rect.Right -= c->FWidth;
                break;
            default:
                c->SetBounds(Rect.Left, Rect.Top, std::max(0, Rect.Width()), std::max(0, Rect.Height()));
                break;
            }
        }
    }
    TRect client = ClientRect();
    for (TControl *c : std::vector<TControl *>(FControls))
        if (c->FAlign == alNone)
            c->AnchorsToParent(client.Width(), client.Height());
}

void TWinControl::GetChildren(const TGetChildProc &Proc, TComponent *Root) {
    // A form also writes what it owns that sits on no control: dialogs, timers, storage. Other
    // controls keep such components as their own inner parts.
    if (dynamic_cast<TCustomForm *>(this))
        TComponent::GetChildren(Proc, Root);
    for (TControl *c : FControls)
        if (c->Owner() == Root)
            Proc(c);
}

void TWinControl::Broadcast(TMessage &Message) {
    for (TControl *c : std::vector<TControl *>(FControls)) {
        c->FWindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    for (TControl *c : std::vector<TControl *>(FControls))
        c->Perform(Msg);
}

void TWinControl::Loaded() {
    TControl::Loaded();
    Realign();
}

// --- focus and tab order ---------------------------------------------------------------------------

bool TWinControl::CanFocus() const {
    for (const TControl *c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
    if (TCustomForm *form = GetParentForm(this); form && form != this)
        form->FocusControl(this);
    else
        ::SetFocus(Handle());
}

int TWinControl::TabOrder() const {
    if (!FParent)
        return -1;
    auto &list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!FParent)
        return;
    auto &list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    int index = std::clamp(Value, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    Perform(CM_TABSTOPCHANGED);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl *> &List) const {
    for (TWinControl *c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl *TWinControl::FindNextControl(TWinControl *CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl *> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    int count = int(list.size());
    auto it = std::find(list.begin(), list.end(), CurControl);
    int start = it == list.end() ? -1 : int(it - list.begin());
    if (start < 0)
        start = GoForward ? count - 1 : 0;
    int i = start;
    do {
        if (GoForward) {
            if (++i == count)
                i = 0;
        } else {
            if (i == 0)
                i = count;
            --i;
        }
        TWinControl *c = list[size_t(i)];
        if (c != CurControl && c->CanFocus() && (!CheckTabStop || c->TabStop()) &&
            (!CheckParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *CurControl, bool GoForward, bool CheckTabStop) {
    if (TWinControl *next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        next->SetFocus();
}

void TWinControl::SelectFirst() {
    if (TWinControl *first = FindNextControl(nullptr, true, true, false))
        first->SetFocus();
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

// --- keyboard --------------------------------------------------------------------------------------

void TWinControl::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(unsigned short &Key, TShiftState Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t &Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

bool TWinControl::DoKeyDown(TMessage &Message) {
    TCustomForm *form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(Message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        auto key = static_cast<unsigned short>(Message.WParam);
        KeyDown(key, KeyDataToShiftState(Message.LParam));
        if (key == 0)
            return true;
        Message.WParam = key;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage &Message) {
    TCustomForm *form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(Message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        auto key = static_cast<unsigned short>(Message.WParam);
        KeyUp(key, KeyDataToShiftState(Message.LParam));
        if (key == 0)
            return true;
        Message.WParam = key;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage &Message) {
    TCustomForm *form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        auto ch = static_cast<char32_t>(Message.WParam);
        KeyPress(ch);
        if (ch == 0)
            return true;
        Message.WParam = ch;
    }
    return false;
}

bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

bool TWinControl::WheelHandled(const TMessage &Message) {
    return DoMouseWheel(KeysToShiftState(unsigned(LOWORD(LPARAM(Message.WParam)))),
                        GET_WHEEL_DELTA_WPARAM(Message.WParam),
                        {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
}

int WheelNotches(int WheelDelta) {
    if (WheelDelta == 0)
        return 0;
    const int whole = WheelDelta / WHEEL_DELTA;
    return whole ? whole : (WheelDelta > 0 ? 1 : -1);
}

// The keyboard interface of a form: a key the focused control does not want goes to the form as a
// dialog key (Tab moves the focus, Enter and Escape reach the default and cancel buttons).
void TWinControl::DialogKey(TMessage &Message) {
    Message.Result = 1;
    TCustomForm *form = GetParentForm(this);
    if (form && form->IsShortCut(Message))
        return;
    int mask = 0;
    switch (Message.WParam) {
    case VK_TAB:
        mask = DLGC_WANTTAB;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        mask = DLGC_WANTARROWS;
        break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL:
        mask = DLGC_WANTALLKEYS;
        break;
    }
    if (mask && Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam) == 0 &&
        (Perform(WM_GETDLGCODE) & mask) == 0 && form &&
        form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
        return;
    Message.Result = 0;
}

void TWinControl::DialogChar(TMessage &Message) {
    Message.Result = 1;
    TCustomForm *form = GetParentForm(this);
    if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 && form &&
        form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
        return;
    Message.Result = 0;
}

void TWinControl::SetCursorMessage(TMessage &Message) {
    if (static_cast<std::int16_t>(LOWORD(Message.LParam)) == HTCLIENT) {
        TCursor cursor = Screen ? Screen->Cursor() : crDefault;
        if (cursor == crDefault) {
            TPoint p;
            GetCursorPos(p);
            TControl *c = ControlAtPos(ScreenToClient(p), false);
            cursor = (c ? c : this)->Cursor();
        }
        if (cursor != crDefault) {
            ::SetCursor(Screen ? Screen->Cursors(cursor) : cursor);
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

// --- painting and messages -------------------------------------------------------------------------

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC Dc, TControl *First) {
    auto it = FControls.begin();
    if (First)
        it = std::find(FControls.begin(), FControls.end(), First);
    TRect clip = Dc->ClipRect();
    for (; it != FControls.end(); ++it) {
        TControl *c = *it;
        TRect overlap;
        if (IsWin(c) || !c->Visible() || !IntersectRect(overlap, c->BoundsRect(), clip))
            continue;
        int saved = SaveDC(Dc);
        TPoint o = Dc->Origin();
        Dc->SetOrigin({o.x + c->Left(), o.y + c->Top()});
        Dc->IntersectClipRect(Bounds(0, 0, c->Width(), c->Height()));
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Dc), 0);
        RestoreDC(Dc, saved);
    }
}

void TWinControl::PaintHandler(TMessage &Message) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT ps;
    if (!dc)
        dc = BeginPaint(FHandle, ps);
    TControlGuard guard(this);
    struct TEnd {
        HWND Wnd;
        PAINTSTRUCT &Ps;
        bool Own;
        ~TEnd() {
            if (Own)
                EndPaint(Wnd, Ps);
        }
    } end{FHandle, ps, Message.WParam == 0};
    PaintWindow(dc);
    if (guard)
        PaintControls(dc, nullptr);
}

void TWinControl::ShowControl(TControl *) {
    if (FParent)
        FParent->ShowControl(this);
}

// The erase and the paint go to a bitmap; only the finished picture reaches the window, so it
// never shows the background alone between the two.
void TWinControl::PaintBuffered() {
    // The update area is taken without the erase that BeginPaint would send to the window.
    TRect update;
    GetUpdateRect(FHandle, &update, false);
    ValidateRect(FHandle, nullptr);
    const TRect client = ClientRect();
    TRect area;
    if (!IntersectRect(area, update, client))
        return;
    HDC dc = GetDC(FHandle);
    if (!dc)
        return;
    TControlGuard guard(this);
    const HWND wnd = FHandle;
    struct TEnd {
        HWND Wnd;
        HDC Dc;
        ~TEnd() { ReleaseDC(Wnd, Dc); }
    } end{wnd, dc};
    dc->IntersectClipRect(area);
    TBitmap buffer(client.Width(), client.Height());
    TCanvas *mem = buffer.Canvas();
    mem->IntersectClipRect(area);
    const auto memParam = reinterpret_cast<WPARAM>(mem);
    Perform(WM_ERASEBKGND, memParam, 0);
    if (!guard)
        return;
    Perform(WM_PAINT, memParam, 0);
    if (guard)
        BitBlt(dc, 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
}

bool TControl_IsControlMouseMsg(TWinControl *Self, TMessage &Message);

void TWinControl::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_PAINT:
        if (FDoubleBuffered && Message.WParam == 0)
            PaintBuffered();
        else
            PaintHandler(Message);
        return;
    case WM_ERASEBKGND:
        if (!FControlStyle.Contains(csOpaque))
            FillRect(reinterpret_cast<HDC>(Message.WParam), ClientRect(), FColor);
        Message.Result = 1;
        return;
    case WM_SIZE:
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
        UpdateBounds();
        DefaultHandler(Message);
        return;
    case WM_SETFOCUS:
        if (TCustomForm *form = GetParentForm(this))
            form->SetFocusedControl(this);
        DefaultHandler(Message);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!DoKeyDown(Message))
            DefaultHandler(Message);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(Message))
            DefaultHandler(Message);
        return;
    case WM_CHAR:
        if (!DoKeyPress(Message))
            DefaultHandler(Message);
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        DialogKey(Message);
        return;
    case CN_CHAR:
    case CN_SYSCHAR:
        DialogChar(Message);
        return;
    case WM_MOUSEWHEEL:
        if (WheelHandled(Message)) {
            Message.Result = 1;
            return;
        }
        DefaultHandler(Message);
        return;
    case WM_SETCURSOR:
        SetCursorMessage(Message);
        return;
    case CM_VISIBLECHANGED:
        UpdateShowing();
        return;
    case CM_ENABLEDCHANGED:
        if (FHandle)
            EnableWindow(FHandle, FEnabled);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        Invalidate();
        NotifyControls(CM_PARENTFONTCHANGED);
        return;
    case CM_COLORCHANGED:
        Invalidate();
        NotifyControls(CM_PARENTCOLORCHANGED);
        return;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_ESCAPECLOSE:
        Broadcast(Message);
        return;
    }
    if ((Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK) && TControl_IsControlMouseMsg(this, Message))
        return;
    TControl::WndProc(Message);
}

// Mouse messages over a graphic child (or to the one holding the capture) go to that child.
bool TControl_IsControlMouseMsg(TWinControl *Self, TMessage &Message) {
    TControl *target = nullptr;
    TControl *capture = GetCaptureControl();
    TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    if (capture && GetCapture() == Self->Handle()) {
        if (capture->Parent() == Self)
            target = capture;
    } else {
        target = Self->ControlAtPos(p, false);
    }
    if (!target || IsWin(target))
        return false;
    TMessage local{Message.Msg, Message.WParam, MAKELPARAM(p.x - target->Left(), p.y - target->Top()), 0};
    if (Message.Msg <= WM_LBUTTONDBLCLK && docking::SelfDragMouse(target, local))
        return true;
    Message.Result = target->Perform(local.Msg, local.WParam, local.LParam);
    return true;
}

void TWinControl::DefaultHandler(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        TControl::DefaultHandler(Message);
        return;
    case WM_SETTEXT:
        TControl::DefaultHandler(Message);
        break;
    }
    if (Message.Msg >= CM_BASE)
        return;
    if (FHandle)
        Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::SetText(const AnsiString &Value) {
    if (FText == Value)
        return;
    FText = Value;
    if (FHandle)
        DefWindowProc(FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FText.c_str()));
    Perform(CM_TEXTCHANGED);
}

AnsiString TWinControl::GetText() const { return FText; }

// --- graphic and custom controls -------------------------------------------------------------------

const TMetaClass TGraphicControl::StaticClass("TGraphicControl", &TControl::StaticClass);

TGraphicControl::TGraphicControl(TComponent *AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->FreeHandle(); }

void TGraphicControl::WndProc(TMessage &Message) {
    if (Message.Msg == WM_PAINT) {
        FCanvas->FreeHandle();
        FCanvas->SetHandle(reinterpret_cast<HDC>(Message.WParam));
        Paint();
        FCanvas->SetHandle(nullptr);
        return;
    }
    TControl::WndProc(Message);
}

const TMetaClass TCustomControl::StaticClass("TCustomControl", &TWinControl::StaticClass);

TCustomControl::TCustomControl(TComponent *AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { FCanvas->FreeHandle(); }

void TCustomControl::PaintWindow(HDC Dc) {
    FCanvas->FreeHandle();
    FCanvas->SetHandle(Dc);
    Paint();
    FCanvas->SetHandle(nullptr);
}

// --- utility windows -------------------------------------------------------------------------------

namespace {

std::map<HWND, TWndMethod> &UtilityMethods() {
    static std::map<HWND, TWndMethod> methods;
    return methods;
}

LRESULT UtilityProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto &methods = UtilityMethods();
    auto it = methods.find(Wnd);
    if (it == methods.end())
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY) {
        methods.erase(it);
        return 0;
    }
    TWndMethod method = it->second; // the method may deallocate its own window
    TMessage m{Msg, WParam, LParam, 0};
    method(m);
    return m.Result;
}

} // namespace

HWND AllocateHWnd(TWndMethod Method) {
    WNDCLASS cls;
    cls.lpszClassName = "TPUtilWindow";
    cls.lpfnWndProc = &UtilityProc;
    cls.hbrBackground = clNone;
    RegisterClass(cls);
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE);
    if (h)
        UtilityMethods()[h] = std::move(Method);
    return h;
}

void DeallocateHWnd(HWND Wnd) {
    UtilityMethods().erase(Wnd);
    DestroyWindow(Wnd);
}
