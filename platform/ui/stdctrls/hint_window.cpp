#include "platform/ui/stdctrls/hint_window.h"

#include "platform/ui/forms.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char *HintClass = "THintWindow";
constexpr int HintMargin = 3;
constexpr int ShowTimer = 1, HideTimer = 2;

TCanvas &Measure() {
    static TCanvas canvas;
    static TFont font;
    canvas.SetFont(&font);
    return canvas;
}

// What the application's hint is doing: waiting to show for a control, or showing.
struct THintState {
    std::unique_ptr<THintWindow> Window;
    HWND Timer = nullptr;
    TControl *Control = nullptr;
    std::unique_ptr<TControlGuard> Guard;
};

THintState &State() {
    static THintState s;
    return s;
}

// A window that waits on a modal window is disabled: a hint of its controls would stand over the
// modal window, which covers them.
bool InDisabledWindow(TControl *Control) {
    TControl *top = Control;
    while (top->Parent())
        top = top->Parent();
    auto *window = dynamic_cast<TWinControl *>(top);
    return window && window->HandleAllocated() && !IsWindowEnabled(window->Handle());
}

bool WantsHint(TControl *Control) {
    return Control && Application && Application->ShowHint() && Control->ShowHint() &&
           !GetShortHint(Control->Hint()).empty() && !InDisabledWindow(Control);
}

void CancelHint() {
    THintState &s = State();
    if (s.Timer && IsWindow(s.Timer)) {
        KillTimer(s.Timer, ShowTimer);
        KillTimer(s.Timer, HideTimer);
    }
    if (s.Window)
        s.Window->ReleaseHandle();
}

void TimerFired(TMessage &Message) {
    THintState &s = State();
    if (Message.Msg != WM_TIMER)
        return;
    KillTimer(s.Timer, Message.WParam);
    if (Message.WParam == HideTimer || !s.Guard || !s.Guard->Alive() || !WantsHint(s.Control)) {
        CancelHint();
        return;
    }
    if (!s.Window)
        s.Window = std::make_unique<THintWindow>();
    AnsiString text = GetShortHint(s.Control->Hint());
    TRect r = s.Window->CalcHintRect(300, text);
    TPoint p;
    GetCursorPos(p);
    OffsetRect(r, p.x, p.y + 20);
    s.Window->SetColor(Application->HintColor());
    s.Window->ActivateHint(r, text);
    SetTimer(s.Timer, HideTimer, UINT(std::max(1, Application->HintHidePause())));
}

void MouseControlChanged(TControl *Control) {
    THintState &s = State();
    CancelHint();
    s.Control = Control;
    s.Guard = std::make_unique<TControlGuard>(Control);
    if (!WantsHint(Control))
        return;
    // The window manager may have been reset since (a new display): then the old window is gone.
    if (!s.Timer || !IsWindow(s.Timer))
        s.Timer = AllocateHWnd(&TimerFired);
    SetTimer(s.Timer, ShowTimer, UINT(std::max(1, Application->HintPause())));
}

} // namespace

// --- THintWindow ------------------------------------------------------------------------------------

THintWindow::THintWindow() = default;
THintWindow::~THintWindow() { ReleaseHandle(); }

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString &Hint) const {
    TRect r = Bounds(0, 0, MaxWidth, 0);
    Measure().DrawText(Hint.empty() ? AnsiString(" ") : Hint, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return Bounds(0, 0, r.Width() + 2 * HintMargin + 2, r.Height() + 2 * HintMargin);
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString &Hint) {
    FCaption = Hint;
    const TRect work = Screen->MonitorFromRect(Rect)->WorkareaRect();
    if (Rect.Right > work.Right)
        OffsetRect(Rect, work.Right - Rect.Right, 0);
    if (Rect.Bottom > work.Bottom)
        OffsetRect(Rect, 0, work.Bottom - Rect.Bottom);
    OffsetRect(Rect, std::max(0, work.Left - Rect.Left), std::max(0, work.Top - Rect.Top));
    WNDCLASS c;
    if (!GetClassInfo(HintClass, c)) {
        c.lpfnWndProc = &THintWindow::WndProc;
        c.hbrBackground = clNone;
        c.hCursor = IDC_ARROW;
        c.lpszClassName = HintClass;
        RegisterClass(c);
    }
    if (!FWnd || !IsWindow(FWnd)) {
        FWnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, HintClass, "", WS_POPUP, Rect.Left, Rect.Top,
                              Rect.Width(), Rect.Height(), nullptr, 0, this);
    } else {
        SetWindowPos(FWnd, HWND_TOP, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), SWP_NOACTIVATE);
        InvalidateRect(FWnd, nullptr, false);
    }
    ShowWindow(FWnd, SW_SHOWNOACTIVATE);
    UpdateWindow(FWnd);
}

void THintWindow::ReleaseHandle() {
    if (FWnd && IsWindow(FWnd))
        DestroyWindow(FWnd);
    FWnd = nullptr;
}

LRESULT THintWindow::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        auto *self = static_cast<THintWindow *>(GetCreateParam(Wnd));
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, ps);
        TRect r;
        GetClientRect(Wnd, r);
        dc->Brush()->SetStyle(bsSolid);
        dc->Brush()->SetColor(self ? self->FColor : clInfoBk);
        dc->FillRect(r);
        dc->Brush()->SetColor(clInfoText);
        dc->FrameRect(r);
        TFont font;
        dc->SetFont(&font);
        dc->Font()->SetColor(clInfoText);
        dc->Brush()->SetStyle(bsClear);
        TRect text = r;
        InflateRect(text, -HintMargin, -HintMargin);
        text.Left += 1;
        if (self)
            dc->DrawText(self->FCaption, text, DT_WORDBREAK | DT_NOPREFIX);
        EndPaint(Wnd, ps);
        return 0;
    }
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

namespace stdctrls {

THintWindow *ApplicationHintWindow() { return State().Window.get(); }

void HintSeesMessage(const MSG &Msg) {
    switch (Msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
        CancelHint();
        break;
    }
}

void InstallHintHook() { SetHintHook(&MouseControlChanged); }

} // namespace stdctrls
