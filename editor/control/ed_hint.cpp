#include "editor/control/ed_hint.h"

#include "editor/control/font_manager.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

namespace {
constexpr const char *HintClass = "TEdHintWindow";
}

// --- TEdHintWindow --------------------------------------------------------------------------------

TEdHintWindow::TEdHintWindow() : FFont(std::make_unique<TFont>()), FBold(std::make_unique<TFont>()) {
    FBold->Assign(FFont.get());
    FBold->SetStyle({fsBold});
}

TEdHintWindow::~TEdHintWindow() {
    if (FWnd && IsWindow(FWnd))
        DestroyWindow(FWnd);
}

TSize TEdHintWindow::CalcHintSize(const AnsiString &Text) {
    FLines.clear();
    TCanvas &c = MeasureCanvas();
    if (Text.find("\r\n") == AnsiString::npos)
        return MeasureRichText(c, *FFont, *FBold, Text);
    TSize total{0, 0};
    size_t start = 0;
    for (;;) {
        const size_t e = Text.find("\r\n", start);
        const AnsiString line = Text.substr(start, e == AnsiString::npos ? AnsiString::npos : e - start);
        const TSize s = MeasureRichText(c, *FFont, *FBold, line);
        const int h = std::max(s.cy, c.TextHeight("Wg"));
        FLines.emplace_back(line, h);
        total.cx = std::max(total.cx, s.cx + 8);
        total.cy += h;
        if (e == AnsiString::npos)
            return total;
        start = e + 2;
    }
}

void TEdHintWindow::SetCaption(const AnsiString &Value) {
    FCaption = Value;
    if (FWnd && IsWindow(FWnd))
        InvalidateRect(FWnd, nullptr, false);
}

bool TEdHintWindow::Visible() const { return FWnd && IsWindow(FWnd) && IsWindowVisible(FWnd); }

void TEdHintWindow::ActivateHint(TRect R, const AnsiString &Text) {
    if (Text != FCaption || FLines.empty())
        CalcHintSize(Text); // a new text is measured again
    FCaption = Text;
    R.Bottom += 4;
    const int w = R.Width(), h = R.Height();
    // Kept on the monitor the hint opens on, not the primary one.
    TMonitor *monitor = Screen ? Screen->MonitorFromPoint(R.TopLeft()) : nullptr;
    const TRect screen = monitor ? monitor->WorkareaRect() : TRect{0, 0, 1 << 20, 1 << 20};
    int left = R.Left, top = R.Top;
    if (top + h > screen.Bottom)
        top = screen.Bottom - h;
    if (left + w > screen.Right)
        left = screen.Right - w;
    left = std::max(screen.Left, left);
    top = std::max(screen.Top, top);
    FBounds = {left, top, left + w, top + h};
    WNDCLASS c;
    if (!GetClassInfo(HintClass, c)) {
        c.lpfnWndProc = &TEdHintWindow::WndProc;
        c.hbrBackground = clNone;
        c.hCursor = IDC_ARROW;
        c.lpszClassName = HintClass;
        RegisterClass(c);
    }
    if (!FWnd || !IsWindow(FWnd))
        FWnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, HintClass, "", WS_POPUP, left, top, w, h, nullptr, 0,
                              this);
    else
        SetWindowPos(FWnd, HWND_TOP, left, top, w, h, SWP_NOACTIVATE);
    ShowWindow(FWnd, SW_SHOWNOACTIVATE);
    InvalidateRect(FWnd, nullptr, false);
}

void TEdHintWindow::Hide() {
    if (Visible())
        ShowWindow(FWnd, SW_HIDE);
}

void TEdHintWindow::Paint(TCanvas &C) {
    const TRect client{0, 0, FBounds.Width(), FBounds.Height()};
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(Application ? Application->HintColor() : clInfoBk);
    C.FillRect(client);
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(clInfoText);
    TRect r = client;
    r.Left += 2;
    if (!FLines.empty())
        for (const auto &[line, height] : FLines) {
            DrawRichText(C, *FFont, *FBold, false, ParseRichText(line), r);
            r.Top += height;
        }
    else
        DrawRichText(C, *FFont, *FBold, false, ParseRichText(FCaption), r);
    C.Brush()->SetStyle(bsSolid);
    TRect edge = client;
    DrawEdge(&C, edge, BDR_RAISEDOUTER, BF_RECT);
}

LRESULT TEdHintWindow::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        auto *self = static_cast<TEdHintWindow *>(GetCreateParam(Wnd));
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, ps);
        if (self)
            self->Paint(*dc);
        EndPaint(Wnd, ps);
        return 0;
    }
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// --- TEdHint ----------------------------------------------------------------------------------------

TEdHint::TEdHint(TComponent *AOwner) : TComponent(AOwner), FWindow(std::make_unique<TEdHintWindow>()) {
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(50);
    FTimer->SetOnTimer([this](TObject *) { TimerTick(); });
}

TEdHint::~TEdHint() = default;

bool TEdHint::TimerEnabled() const { return FTimer->Enabled(); }
unsigned TEdHint::Interval() const { return FTimer->Interval(); }
void TEdHint::SetInterval(unsigned Value) { FTimer->SetInterval(Value); }

TSize TEdHint::CalcSize(const AnsiString &Text) {
    TSize s = FWindow->CalcHintSize(Text);
    s.cx += 8;
    return s;
}

void TEdHint::ShowHintAtCursor(const AnsiString &Text) {
    TPoint p;
    GetCursorPos(p);
    ShowHintAt(p, Text);
    FOffset = 20;
}

void TEdHint::ShowHintAt(TPoint P, const AnsiString &Text) {
    FOffset = 0;
    if (Text.empty()) {
        CancelHint();
        return;
    }
    const TSize s = CalcSize(Text);
    FRect = {P.x, P.y, P.x + s.cx, P.y + s.cy};
    FTimer->SetEnabled(true);
    FState = hsWaiting;
    FCaption = Text;
    if (Immediate)
        TimerTick();
}

void TEdHint::CancelHint() {
    HideHintWindow();
    FTicks = 0;
    FTimer->SetEnabled(false);
}

void TEdHint::HideHintWindow() {
    FWindow->Hide();
    VisibleChanged();
}

void TEdHint::ShowHintWindow() {
    const bool was = FWindow->Visible();
    TRect r = FRect;
    r.Top += FOffset;
    r.Bottom += FOffset;
    FWindow->ActivateHint(r, FCaption);
    if (!was)
        VisibleChanged();
}

void TEdHint::SetVisible(bool Value) {
    if (Value == Visible())
        return;
    if (Value)
        ShowHintAtCursor(FCaption);
    else
        CancelHint();
}

void TEdHint::SetCaption(const AnsiString &Value) {
    if (Value == FCaption)
        return;
    FCaption = Value;
    if (FWindow->Visible())
        FWindow->SetCaption(Value);
}

void TEdHint::VisibleChanged() {
    if (OnVisibleChanged)
        OnVisibleChanged(this);
}

bool TEdHint::CursorInHintArea(const TRect &R, TPoint P) const {
    return P.x >= R.Left && P.x < R.Right && P.y >= 2 * R.Top - R.Bottom && P.y < R.Bottom;
}

void TEdHint::TimerTick() {
    const int elapsed = static_cast<int>(FTimer->Interval()) * FTicks;
    TPoint mouse;
    GetCursorPos(mouse);
    const bool inside = CursorInHintArea(FRect, mouse);
    const int hintPause = Application ? Application->HintPause() : 500;
    const int hidePause = Application ? Application->HintHidePause() : 2500;
    switch (FState) {
    case hsWaiting:
        if (AutoHide && !inside) {
            FState = hsHiding;
            break;
        }
        if (Immediate || elapsed >= (FWindow->Visible() ? 0 : hintPause)) {
            ShowHintWindow();
            FTicks = 0;
            FState = hsShown;
        } else
            ++FTicks;
        break;
    case hsShown:
        if (!AutoHide || (inside && elapsed <= hidePause))
            ++FTicks;
        else {
            HideHintWindow();
            FTicks = 0;
            FState = hsHiding;
        }
        break;
    case hsHiding:
        HideHintWindow();
        FTicks = 0;
        if (!inside)
            FTimer->SetEnabled(false);
        break;
    }
}
