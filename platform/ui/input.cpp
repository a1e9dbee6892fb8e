// Focus, activation, capture, the keyboard state and cursor, and the routing of a display's raw
// input into window messages: hit testing, mouse activation, double clicks, enter and leave.
#include "platform/ui/wm_internal.h"

#include <cstdlib>

namespace ui {

namespace {

int MouseKeyFlags() {
    TState &s = State();
    int flags = 0;
    if (s.Keys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (s.Keys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (s.Keys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (s.Keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (s.Keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

// The window that receives the mouse at a screen point, and its hit-test code.
HWND MouseTarget(TPoint Screen, int &Hit) {
    TState &s = State();
    if (s.Capture) {
        Hit = HTCLIENT;
        return s.Capture;
    }
    HWND w = WindowFromPoint(Screen);
    if (!w) {
        Hit = HTNOWHERE;
        return nullptr;
    }
    Hit = int(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(Screen.x, Screen.y)));
    return IsWindow(w) ? w : nullptr;
}

// Input to a disabled top-level window (one a modal window stands over) is dropped.
bool TopLevelBlocked(HWND Wnd) {
    TWindow *top = TopOf(Find(Wnd));
    return !top || (top->Style & WS_DISABLED);
}

void UpdateMouseWindow(HWND Target) {
    TState &s = State();
    if (s.MouseWindow == Target)
        return;
    HWND old = s.MouseWindow;
    s.MouseWindow = Target;
    if (old && IsWindow(old))
        PostMessage(old, WM_MOUSELEAVE, 0, 0);
}

LPARAM ClientPointParam(HWND Wnd, TPoint Screen) {
    TPoint p = Screen;
    ScreenToClient(Wnd, p);
    return MAKELPARAM(p.x, p.y);
}

void SetKey(int Vk, bool Down) {
    unsigned char &k = State().Keys[Vk & 0xFF];
    if (Down) {
        if (!(k & 0x80))
            k ^= 1; // toggle state flips on each press
        k |= 0x80;
    } else {
        k &= ~0x80;
    }
}

} // namespace

void InputMouseMove(TPoint Screen) {
    EnsureUiThread();
    TState &s = State();
    s.CursorPos = Screen;
    if (s.Track.Wnd) {
        ContinueScrollTrack(Screen);
        return;
    }
    int hit = HTNOWHERE;
    HWND target = MouseTarget(Screen, hit);
    UpdateMouseWindow(target);
    if (!target)
        return;
    if (TopLevelBlocked(target)) {
        SetCursor(IDC_ARROW);
        return;
    }
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, WM_MOUSEMOVE));
    if (!IsWindow(target))
        return;
    if (hit == HTCLIENT)
        PostMessage(target, WM_MOUSEMOVE, WPARAM(MouseKeyFlags()), ClientPointParam(target, Screen));
    else
        PostMessage(target, WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(Screen.x, Screen.y));
}

void InputMouseButton(TPoint Screen, TMouseButton Button, bool Down) {
    EnsureUiThread();
    TState &s = State();
    s.CursorPos = Screen;
    int vk = Button == TMouseButton::Left ? VK_LBUTTON : Button == TMouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
    SetKey(vk, Down);
    if (s.Track.Wnd) {
        if (!Down && Button == TMouseButton::Left)
            EndScrollTrack(Screen);
        return;
    }
    int hit = HTNOWHERE;
    HWND target = MouseTarget(Screen, hit);
    UpdateMouseWindow(target);
    if (!target)
        return;
    if (TopLevelBlocked(target)) {
        if (Down)
            MessageBeep(0);
        return;
    }
    if (Down) {
        HWND top = GetTopLevelWindow(target);
        if (top != s.Active) {
            LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(hit, Button == TMouseButton::Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)
                SetActiveWindow(top);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(target))
                return;
        }
    }
    UINT base = Button == TMouseButton::Left    ? WM_LBUTTONDOWN
                : Button == TMouseButton::Right ? WM_RBUTTONDOWN
                                                : WM_MBUTTONDOWN;
    UINT msg = Down ? base : base + 1;
    if (hit == HTCLIENT) {
        if (Down) {
            TWindow *w = Find(target);
            std::int64_t now = Display().Now();
            bool dbl = (w->ClassStyle & CS_DBLCLKS) && s.LastClickWnd == target && s.LastClickMsg == base &&
                       now - s.LastClickTime <= GetDoubleClickTime() &&
                       std::abs(Screen.x - s.LastClickPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                       std::abs(Screen.y - s.LastClickPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
            if (dbl) {
                msg = base + 2;
                s.LastClickWnd = nullptr; // a third press starts over
            } else {
                s.LastClickWnd = target;
                s.LastClickMsg = base;
                s.LastClickTime = now;
                s.LastClickPos = Screen;
            }
        }
        PostMessage(target, msg, WPARAM(MouseKeyFlags()), ClientPointParam(target, Screen));
    } else {
        // Non-client messages: WM_NCLBUTTONDOWN and friends sit at the same distance from each other.
        UINT nc = msg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
        PostMessage(target, nc, WPARAM(hit), MAKELPARAM(Screen.x, Screen.y));
    }
    if (!Down && Button == TMouseButton::Right && hit == HTCLIENT)
        PostMessage(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), MAKELPARAM(Screen.x, Screen.y));
}

void InputMouseWheel(TPoint Screen, int Delta) {
    EnsureUiThread();
    TState &s = State();
    s.CursorPos = Screen;
    // The wheel goes to the window under the pointer, as on every X desktop (and on the system since
    // it scrolls what the pointer is over), then up the parents: turning it over the design view
    // must not change the value of the box that has the focus. With none of the program's windows
    // under the pointer it goes to the focused one.
    int hit;
    HWND target = MouseTarget(Screen, hit);
    if (!target)
        target = s.Focus ? s.Focus : s.Active;
    if (!target || TopLevelBlocked(target))
        return;
    PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), Delta), MAKELPARAM(Screen.x, Screen.y));
}

void InputMouseLeave() { UpdateMouseWindow(nullptr); }

void InputKey(int VirtualKey, bool Down) {
    EnsureUiThread();
    TState &s = State();
    SetKey(VirtualKey, Down);
    HWND target = s.Focus ? s.Focus : s.Active;
    // A key goes up where it went down: the Enter that closed a message box, or the Alt of the
    // desktop's Alt+F4, never reaches the window that comes forward in between.
    HWND &downIn = s.KeyDownIn[VirtualKey & 0xFF];
    HWND top = target ? GetTopLevelWindow(target) : nullptr;
    HWND wentDownIn = downIn;
    downIn = Down ? top : nullptr;
    // Nor does a release whose press this window never had (the desktop's own keys, or a press the
    // display only told as state): an Alt let go there would arm the menu bar.
    if (!Down && wentDownIn != top) {
        // No message carries the release, so the key state the handlers read is told here.
        s.SyncKeys[VirtualKey & 0xFF] &= ~0x80;
        return;
    }
    if (!target || TopLevelBlocked(target))
        return;
    bool alt = s.Keys[VK_MENU] & 0x80;
    bool sys = (alt && !(s.Keys[VK_CONTROL] & 0x80)) || VirtualKey == VK_F10 || VirtualKey == VK_MENU;
    LPARAM lp = 1 | (alt ? KF_ALTDOWN_LPARAM : 0) | (Down ? 0 : LPARAM(0xC0000000));
    UINT msg = Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostMessage(target, msg, WPARAM(VirtualKey), lp);
}

void InputKeyState(int VirtualKey, bool Down) {
    EnsureUiThread();
    TState &s = State();
    SetKey(VirtualKey, Down);
    unsigned char &sync = s.SyncKeys[VirtualKey & 0xFF];
    sync = Down ? (sync | 0x80) : (sync & ~0x80);
    s.KeyDownIn[VirtualKey & 0xFF] = nullptr;
}

void InputChar(char32_t Ch) {
    EnsureUiThread();
    TState &s = State();
    HWND target = s.Focus ? s.Focus : s.Active;
    if (!target || TopLevelBlocked(target))
        return;
    bool alt = (s.Keys[VK_MENU] & 0x80) && !(s.Keys[VK_CONTROL] & 0x80);
    PostMessage(target, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(Ch), 1 | (alt ? KF_ALTDOWN_LPARAM : 0));
}

void InputCloseRequest(HWND TopLevel) {
    if (IsWindow(TopLevel) && !TopLevelBlocked(TopLevel))
        PostMessage(TopLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void InputResize(HWND TopLevel, int Width, int Height) {
    TWindow *w = Find(TopLevel);
    if (!w || !w->IsTopLevel() || (w->Rect.Width() == Width && w->Rect.Height() == Height))
        return;
    SetWindowPos(TopLevel, nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputMove(HWND TopLevel, TPoint Position) {
    TWindow *w = Find(TopLevel);
    if (!w || !w->IsTopLevel() || (w->Rect.Left == Position.x && w->Rect.Top == Position.y))
        return;
    SetWindowPos(TopLevel, nullptr, Position.x, Position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputExpose(HWND TopLevel) {
    if (TWindow *w = Find(TopLevel)) {
        w->Dirty = Bounds(0, 0, w->Rect.Width(), w->Rect.Height());
        FlushPresents();
    }
}

// The window to bring forward for Wnd: Wnd's own top-level window, or the modal window standing
// over it (the frontmost shown and enabled one), so that the program never looks frozen behind it.
static HWND ForegroundFor(HWND Wnd) {
    HWND top = GetTopLevelWindow(Wnd);
    if (!top || !TopLevelBlocked(top))
        return top;
    for (TWindow *t : State().TopLevels)
        if ((t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED) && !IsDropDownStyle(t->Style, t->ExStyle))
            return t->Handle;
    return nullptr;
}

// Activates Wnd and has the desktop raise it even when the program counts it active already.
static void BringForward(HWND Wnd) {
    if (!Wnd)
        return;
    if (State().Active == Wnd)
        Display().WindowActivated(Wnd);
    else
        SetActiveWindow(Wnd);
}

void InputActivate(HWND TopLevel, bool Active) {
    TState &s = State();
    if (Active && TopLevelBlocked(TopLevel)) {
        // The desktop activated a window that a modal one stands over: the modal window comes back.
        BringForward(ForegroundFor(TopLevel));
        return;
    }
    if (Active && s.Active != TopLevel)
        SetActiveWindow(TopLevel);
    else if (!Active && s.Active == TopLevel)
        SetActiveWindow(nullptr);
}

} // namespace ui

using namespace ui;

HWND SetFocus(HWND Wnd) {
    TState &s = State();
    if (Wnd && !IsWindow(Wnd))
        return nullptr;
    HWND old = s.Focus;
    if (old == Wnd)
        return old;
    if (Wnd) {
        HWND top = GetTopLevelWindow(Wnd);
        if (top != s.Active) {
            SetActiveWindow(top);
            if (s.Focus == Wnd)
                return old;
        }
    }
    s.Focus = Wnd;
    if (old && IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
    // The kill-focus handler may already have moved the focus elsewhere.
    if (Wnd && s.Focus == Wnd && IsWindow(Wnd))
        SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return State().Focus; }

HWND SetActiveWindow(HWND Wnd) {
    TState &s = State();
    if (Wnd) {
        Wnd = GetTopLevelWindow(Wnd);
        if (!Wnd)
            return nullptr;
    }
    HWND old = s.Active;
    if (old == Wnd)
        return old;
    s.Active = Wnd;
    if (old && IsWindow(old)) {
        // A drop-down list or menu holding the mouse belongs to the window losing activation: it
        // closes, as it would on a click outside it. Menus follow their own tracking and hear of it
        // through the queue.
        if (s.Capture && IsWindow(s.Capture)) {
            TWindow *holder = TopOf(Find(s.Capture));
            if (holder && holder->Handle != Wnd && (holder->Style & WS_POPUP))
                SendMessage(s.Capture, WM_CANCELMODE, 0, 0);
        }
        PostMessage(old, WM_CANCELMODE, 0, 0);
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(Wnd));
        if (s.Focus && (s.Focus == old || IsChild(old, s.Focus)) && s.Active == Wnd) {
            HWND f = s.Focus;
            s.Focus = nullptr;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
    }
    if (!old != !Wnd) {
        for (TWindow *t : std::vector<TWindow *>(s.TopLevels))
            if (IsWindow(t->Handle))
                SendMessage(t->Handle, WM_ACTIVATEAPP, Wnd != nullptr, 0);
    }
    if (Wnd && s.Active == Wnd && IsWindow(Wnd)) {
        SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(Wnd, WM_NCACTIVATE, 1, 0);
        SendMessage(Wnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        Display().WindowActivated(Wnd);
    }
    return old;
}

HWND GetActiveWindow() { return State().Active; }

bool SetForegroundWindow(HWND Wnd) {
    HWND target = IsWindow(Wnd) ? ForegroundFor(Wnd) : nullptr;
    if (!target || !IsWindowVisible(target))
        return false;
    BringForward(target);
    return true;
}

HWND SetCapture(HWND Wnd) {
    TState &s = State();
    HWND old = s.Capture;
    if (old == Wnd)
        return old;
    s.Capture = Wnd;
    if (old && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
    return old;
}

bool ReleaseCapture() {
    TState &s = State();
    HWND old = s.Capture;
    s.Capture = nullptr;
    if (old && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return State().Capture; }

short GetKeyState(int VirtualKey) {
    unsigned char k = State().SyncKeys[VirtualKey & 0xFF];
    short r = (k & 0x80) ? short(0x8000) : 0;
    if (k & 1)
        r |= 1;
    return r;
}

short GetAsyncKeyState(int VirtualKey) { return (State().Keys[VirtualKey & 0xFF] & 0x80) ? short(0x8000) : 0; }

namespace ui {

// The key state a handler sees follows the messages it has taken from the queue, not the input
// that may already be queued behind them.
void TrackSyncKeyState(const MSG &Msg) {
    unsigned char *keys = State().SyncKeys;
    auto set = [&](int Vk, bool Down) {
        unsigned char &k = keys[Vk & 0xFF];
        if (Down && !(k & 0x80))
            k ^= 1;
        k = Down ? (k | 0x80) : (k & ~0x80);
    };
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN;
        int vk = int(Msg.wParam);
        set(vk, down);
        if (vk == VK_LSHIFT || vk == VK_RSHIFT)
            set(VK_SHIFT, down);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL)
            set(VK_CONTROL, down);
        if (vk == VK_LMENU || vk == VK_RMENU)
            set(VK_MENU, down);
        break;
    }
    default:
        if (Msg.message >= WM_MOUSEMOVE && Msg.message <= WM_MBUTTONDBLCLK) {
            set(VK_LBUTTON, Msg.wParam & MK_LBUTTON);
            set(VK_RBUTTON, Msg.wParam & MK_RBUTTON);
            set(VK_MBUTTON, Msg.wParam & MK_MBUTTON);
        }
    }
}

} // namespace ui

HCURSOR SetCursor(HCURSOR Cursor) {
    TState &s = State();
    HCURSOR old = s.Cursor;
    if (old != Cursor) {
        s.Cursor = Cursor;
        Display().SetCursorShape(Cursor);
    }
    return old;
}

HCURSOR GetCursor() { return State().Cursor; }

bool GetCursorPos(TPoint &Point) {
    Point = State().CursorPos;
    return true;
}

HCURSOR LoadCursor(HCURSOR Standard) { return Standard; }
