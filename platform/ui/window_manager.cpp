// Window records: classes, creation and destruction, the parent/child tree with its z-order,
// visibility, geometry and the default window procedure.
#include "platform/ui/wm_internal.h"

#include "platform/core/exceptions.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace ui {

namespace {

// Stands in until a real display is installed: a steady clock, nothing shown.
class TNullDisplay final : public TDisplay {
  public:
    bool NativeFrames() const override { return false; }
    TRect WorkArea() const override { return {0, 0, 1280, 1024}; }
    void WindowCreated(HWND) override {}
    void WindowDestroyed(HWND) override {}
    void WindowShown(HWND, bool) override {}
    void WindowMoved(HWND) override {}
    void WindowTextChanged(HWND) override {}
    void WindowActivated(HWND) override {}
    void Present(HWND, const TRect &) override {}
    void SetCursorShape(int) override {}
    void SetApplicationIcon(const TSurfaceView &) override {}
    std::int64_t Now() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void WaitForEvents(int TimeoutMs) override {
        std::unique_lock lock(FLock);
        if (TimeoutMs < 0)
            FWake.wait(lock, [&] { return FWoken; });
        else
            FWake.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [&] { return FWoken; });
        FWoken = false;
    }
    void PollEvents() override {}
    void Wake() override {
        std::lock_guard lock(FLock);
        FWoken = true;
        FWake.notify_all();
    }
    AnsiString ClipboardText() override { return FClip; }
    void SetClipboardText(const AnsiString &Text) override { FClip = Text; }

  private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FWoken = false;
    AnsiString FClip;
};

TDisplay *GDisplay = nullptr;

AnsiString Lower(AnsiString s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void SendSizeAndMove(TWindow *W) {
    HWND h = W->Handle;
    TRect c = W->Client;
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    if (Find(h))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(W->Rect.Left + c.Left, W->Rect.Top + c.Top));
}

std::vector<TWindow *> &SiblingList(TWindow *W) { return W->Parent ? W->Parent->Children : State().TopLevels; }

} // namespace

TState &State() {
    static TState state;
    return state;
}

TWindow *Find(HWND Wnd) {
    if (!Wnd)
        return nullptr;
    auto &windows = State().Windows;
    auto it = windows.find(Wnd);
    return it == windows.end() ? nullptr : it->second.get();
}

TDisplay &Display() {
    static TNullDisplay nullDisplay;
    return GDisplay ? *GDisplay : nullDisplay;
}

void EnsureUiThread() {
    TState &s = State();
    if (!s.UiThreadSet) {
        s.UiThread = std::this_thread::get_id();
        s.UiThreadSet = true;
    }
}

TWindow *TopOf(TWindow *W) {
    while (W && W->Parent)
        W = W->Parent;
    return W;
}

TPoint WindowOrigin(const TWindow *W) {
    if (!W->Parent)
        return {0, 0};
    TPoint p = ClientOrigin(W->Parent);
    return {p.x + W->Rect.Left, p.y + W->Rect.Top};
}

TPoint ClientOrigin(const TWindow *W) {
    TPoint p = WindowOrigin(W);
    return {p.x + W->Client.Left, p.y + W->Client.Top};
}

TRect WindowRectInTop(const TWindow *W) {
    TPoint p = WindowOrigin(W);
    return Bounds(p.x, p.y, W->Rect.Width(), W->Rect.Height());
}

TRect ClientRectInTop(const TWindow *W) {
    TPoint p = ClientOrigin(W);
    return Bounds(p.x, p.y, W->Client.Width(), W->Client.Height());
}

bool IsShowing(const TWindow *W) {
    for (; W; W = W->Parent)
        if (!(W->Style & WS_VISIBLE))
            return false;
    return true;
}

TRegion VisibleWindowRegion(const TWindow *W) {
    if (!IsShowing(W))
        return {};
    TRect r = WindowRectInTop(W);
    TRegion region(r);
    for (const TWindow *p = W; p->Parent; p = p->Parent) {
        TRegion::Combine(region, region, ClientRectInTop(p->Parent), RGN_AND);
        // Siblings above p cover it.
        for (const TWindow *s : p->Parent->Children) {
            if (s == p)
                break;
            if (!(s->Style & WS_VISIBLE))
                continue;
            TRect sr = WindowRectInTop(s), overlap;
            if (IntersectRect(overlap, sr, region.BoundingBox()))
                TRegion::Combine(region, region, sr, RGN_DIFF);
        }
        if (region.Empty())
            return region;
    }
    const TWindow *top = W;
    while (top->Parent)
        top = top->Parent;
    TRegion::Combine(region, region, Bounds(0, 0, top->Rect.Width(), top->Rect.Height()), RGN_AND);
    return region;
}

TRegion VisibleClientRegion(const TWindow *W) {
    TRegion region = VisibleWindowRegion(W);
    if (region.Empty())
        return region;
    TRegion::Combine(region, region, ClientRectInTop(W), RGN_AND);
    for (const TWindow *c : W->Children) {
        if (!(c->Style & WS_VISIBLE))
            continue;
        TRect cr = WindowRectInTop(c), overlap;
        if (IntersectRect(overlap, cr, region.BoundingBox()))
            TRegion::Combine(region, region, cr, RGN_DIFF);
    }
    return region;
}

bool FramedByDesktop(const TWindow *W) {
    bool popup = (W->Style & WS_POPUP) && (W->Style & WS_CAPTION) != WS_CAPTION;
    return W->IsTopLevel() && !(W->Style & WS_CHILD) && !popup && Display().NativeFrames();
}

TRect NonClientInsets(const TWindow *W) {
    TRect in;
    auto add = [&](int n) {
        in.Left += n;
        in.Top += n;
        in.Right += n;
        in.Bottom += n;
    };
    if (!FramedByDesktop(W)) {
        if (W->Style & WS_THICKFRAME)
            add(GetSystemMetrics(SM_CXFRAME));
        else if ((W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME))
            add(GetSystemMetrics(SM_CXDLGFRAME));
        else if (W->Style & WS_BORDER)
            add(1);
        if ((W->Style & WS_CAPTION) == WS_CAPTION)
            in.Top += GetSystemMetrics(SM_CYCAPTION);
    }
    if (W->ExStyle & WS_EX_CLIENTEDGE)
        add(2);
    if (W->ExStyle & WS_EX_STATICEDGE)
        add(1);
    if (W->Style & WS_VSCROLL)
        in.Right += GetSystemMetrics(SM_CXVSCROLL);
    if (W->Style & WS_HSCROLL)
        in.Bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

void RecalcClient(TWindow *W) {
    HWND h = W->Handle;
    TRect r = Bounds(0, 0, W->Rect.Width(), W->Rect.Height());
    SendMessage(h, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
    if (TWindow *w = Find(h)) {
        r.Right = std::max(r.Left, r.Right);
        r.Bottom = std::max(r.Top, r.Bottom);
        w->Client = r;
    }
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    for (TWindow *w : State().TopLevels)
        out.push_back(w->Handle);
    return out;
}

int WindowCount() { return int(State().Windows.size()); }

void ResetWindowManager() {
    while (!State().TopLevels.empty())
        DestroyWindow(State().TopLevels.front()->Handle);
    TState &s = State();
    s.Classes.clear();
    s.Timers.clear();
    std::deque<MSG> dropped;
    {
        std::lock_guard lock(s.QueueLock);
        dropped.swap(s.Posted);
        for (TCrossThreadSend *send : s.Sent)
            send->Done = true;
        s.Sent.clear();
        s.QuitPosted = false;
        s.QuitCode = 0;
    }
    s.SendDone.notify_all();
    for (const MSG &m : dropped)
        if (m.hwnd == nullptr)
            DiscardThreadMessage(m);
    s.Focus = s.Active = s.Capture = s.MouseWindow = nullptr;
    s.LastClickWnd = nullptr;
    s.LastClickTime = -1000000;
    s.Caret = {};
    s.Track = {};
    std::fill(std::begin(s.Keys), std::end(s.Keys), 0);
    std::fill(std::begin(s.SyncKeys), std::end(s.SyncKeys), 0);
    std::fill(std::begin(s.KeyDownIn), std::end(s.KeyDownIn), nullptr);
    s.UiThreadSet = false;
}

} // namespace ui

using namespace ui;

TDisplay *CurrentDisplay() { return &ui::Display(); }
void SetCurrentDisplay(TDisplay *Display) { ui::GDisplay = Display; }

bool TDisplay::OutsideAt(TPoint Screen) { return !WindowFromPoint(Screen); }

bool RegisterClass(const WNDCLASS &Class) {
    if (Class.lpszClassName.empty())
        return false;
    State().Classes[Lower(Class.lpszClassName)] = Class;
    return true;
}

bool GetClassInfo(const AnsiString &ClassName, WNDCLASS &Class) {
    auto it = State().Classes.find(Lower(ClassName));
    if (it == State().Classes.end())
        return false;
    Class = it->second;
    return true;
}

HWND CreateWindowEx(DWORD ExStyle, const AnsiString &ClassName, const AnsiString &WindowName, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, std::intptr_t Id, void *CreateParam) {
    EnsureUiThread();
    TState &s = State();
    WNDCLASS cls;
    if (!GetClassInfo(ClassName, cls))
        return nullptr;
    TWindow *parent = nullptr;
    const bool messageOnly = Parent == HWND_MESSAGE;
    if (Parent && !messageOnly) {
        parent = Find(Parent);
        if (!parent)
            return nullptr;
    }
    auto w = std::make_unique<TWindow>();
    HWND h = reinterpret_cast<HWND>(s.NextHandle);
    s.NextHandle += 4;
    w->Handle = h;
    w->ClassName = cls.lpszClassName;
    w->ClassStyle = cls.style;
    w->Proc = cls.lpfnWndProc ? cls.lpfnWndProc : &DefWindowProc;
    w->Background = cls.hbrBackground;
    w->Cursor = cls.hCursor ? cls.hCursor : IDC_ARROW;
    w->Style = Style;
    w->ExStyle = ExStyle;
    w->Id = Id;
    w->CreateParam = CreateParam;
    w->Text = WindowName;
    w->Rect = Bounds(X, Y, std::max(0, Width), std::max(0, Height));
    w->MessageOnly = messageOnly;
    bool child = (Style & WS_CHILD) && parent;
    TWindow *raw = w.get();
    s.Windows.emplace(h, std::move(w));
    if (child) {
        raw->Parent = parent;
        parent->Children.insert(parent->Children.begin(), raw);
    } else {
        raw->Owner = parent;
        raw->Style &= ~DWORD(WS_CHILD);
        s.TopLevels.insert(s.TopLevels.begin(), raw);
        raw->Surface =
            std::make_unique<TSurface>(std::max(1, raw->Rect.Width()), std::max(1, raw->Rect.Height()), 0xFFFFFFFFu);
        raw->Surface->TakeSolids();
        // A window the user can size keeps one buffer for any size up to the screen's.
        if (raw->Style & WS_THICKFRAME) {
            TRect screen = Display().WorkArea();
            raw->Surface->Reserve(screen.Width(), screen.Height());
        }
    }
    bool visible = raw->Style & WS_VISIBLE;
    raw->Style &= ~DWORD(WS_VISIBLE);
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(CreateParam))) {
        DestroyWindow(h);
        return nullptr;
    }
    if (TWindow *again = Find(h))
        RecalcClient(again);
    else
        return nullptr;
    if (Find(h) && SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(CreateParam)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    TWindow *created = Find(h);
    if (!created)
        return nullptr;
    if (created->IsTopLevel() && !created->MessageOnly)
        Display().WindowCreated(h);
    SendSizeAndMove(created);
    if (visible && Find(h))
        ShowWindow(h, SW_SHOW);
    return Find(h) ? h : nullptr;
}

bool DestroyWindow(HWND Wnd) {
    TWindow *w = Find(Wnd);
    if (!w || w->Destroying)
        return false;
    TState &s = State();
    w->Destroying = true;
    bool wasShowing = IsShowing(w);
    TRegion exposed = wasShowing && w->Parent ? VisibleWindowRegion(w) : TRegion();
    HWND parent = w->Parent ? w->Parent->Handle : nullptr;

    if (s.Capture && (s.Capture == Wnd || IsChild(Wnd, s.Capture)))
        ReleaseCapture();
    if (s.Track.Wnd && (s.Track.Wnd == Wnd || IsChild(Wnd, s.Track.Wnd)))
        s.Track = {};
    if (s.Focus && (s.Focus == Wnd || IsChild(Wnd, s.Focus))) {
        HWND old = s.Focus;
        s.Focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    SendMessage(Wnd, WM_DESTROY, 0, 0);
    // Children go after their parent has heard of its own destruction, front to back.
    if ((w = Find(Wnd))) {
        std::vector<HWND> kids;
        for (TWindow *c : w->Children)
            kids.push_back(c->Handle);
        for (HWND k : kids)
            DestroyWindow(k);
        // Owned top-level windows go with their owner.
        std::vector<HWND> owned;
        for (TWindow *t : s.TopLevels)
            if (t->Owner == w)
                owned.push_back(t->Handle);
        for (HWND o : owned)
            DestroyWindow(o);
    }
    SendMessage(Wnd, WM_NCDESTROY, 0, 0);
    w = Find(Wnd);
    if (!w)
        return true;
    RemoveWindowTimers(Wnd);
    CaretWindowGone(Wnd);
    if (s.MouseWindow == Wnd)
        s.MouseWindow = nullptr;
    if (s.LastClickWnd == Wnd)
        s.LastClickWnd = nullptr;
    bool wasActive = s.Active == Wnd;
    bool topLevel = w->IsTopLevel();
    auto &siblings = SiblingList(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    for (TWindow *t : s.TopLevels)
        if (t->Owner == w)
            t->Owner = nullptr;
    if (topLevel)
        Display().WindowDestroyed(Wnd);
    s.Windows.erase(Wnd);
    if (wasActive) {
        s.Active = nullptr;
        for (TWindow *t : s.TopLevels)
            if ((t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED)) {
                SetActiveWindow(t->Handle);
                break;
            }
    }
    if (TWindow *p = Find(parent); p && !exposed.Empty())
        InvalidateArea(p, exposed, true, false, true);
    return true;
}

bool IsWindow(HWND Wnd) { return Find(Wnd) != nullptr; }

LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return Proc ? Proc(Wnd, Msg, WParam, LParam) : DefWindowProc(Wnd, Msg, WParam, LParam);
}

std::intptr_t GetWindowLongPtr(HWND Wnd, int Index) {
    TWindow *w = Find(Wnd);
    if (!w)
        return 0;
    switch (Index) {
    case GWL_WNDPROC:
        return reinterpret_cast<std::intptr_t>(w->Proc);
    case GWL_ID:
        return w->Id;
    case GWL_STYLE:
        return std::intptr_t(w->Style);
    case GWL_EXSTYLE:
        return std::intptr_t(w->ExStyle);
    case GWL_USERDATA:
        return w->UserData;
    case GWLP_HWNDPARENT:
        return reinterpret_cast<std::intptr_t>(w->Owner ? w->Owner->Handle : nullptr);
    }
    return 0;
}

std::intptr_t SetWindowLongPtr(HWND Wnd, int Index, std::intptr_t Value) {
    TWindow *w = Find(Wnd);
    if (!w)
        return 0;
    std::intptr_t old = GetWindowLongPtr(Wnd, Index);
    switch (Index) {
    case GWL_WNDPROC:
        w->Proc = reinterpret_cast<WNDPROC>(Value);
        break;
    case GWL_ID:
        w->Id = Value;
        break;
    case GWL_STYLE:
        // Visibility and enabling have their own calls; here only the look changes.
        w->Style = (DWORD(Value) & ~DWORD(WS_VISIBLE | WS_DISABLED)) | (w->Style & (WS_VISIBLE | WS_DISABLED));
        break;
    case GWL_EXSTYLE:
        w->ExStyle = DWORD(Value);
        break;
    case GWL_USERDATA:
        w->UserData = Value;
        break;
    case GWLP_HWNDPARENT: {
        // A top-level window changes hands: a dialog goes with the window that raised it.
        TWindow *owner = Value ? Find(reinterpret_cast<HWND>(Value)) : nullptr;
        if (!w->IsTopLevel() || (Value && !owner) || owner == w->Owner)
            break;
        for (TWindow *o = owner; o; o = o->Owner)
            if (o == w)
                return old; // would make a cycle
        w->Owner = owner;
        Display().WindowOwnerChanged(Wnd);
        break;
    }
    }
    return old;
}

AnsiString GetClassName(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w ? w->ClassName : AnsiString();
}

void *GetCreateParam(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w ? w->CreateParam : nullptr;
}

HWND GetParent(HWND Wnd) {
    TWindow *w = Find(Wnd);
    if (!w)
        return nullptr;
    if (w->Parent)
        return w->Parent->Handle;
    return w->Owner ? w->Owner->Handle : nullptr;
}

HWND SetParent(HWND Child, HWND NewParent) {
    TWindow *w = Find(Child);
    TWindow *p = NewParent ? Find(NewParent) : nullptr;
    if (!w || (NewParent && !p) || w == p)
        return nullptr;
    for (TWindow *a = p; a; a = a->Parent)
        if (a == w)
            return nullptr; // would make a cycle
    HWND old = w->Parent ? w->Parent->Handle : nullptr;
    if (IsShowing(w))
        InvalidateArea(TopOf(w), VisibleWindowRegion(w), true, true, true);
    auto &from = SiblingList(w);
    from.erase(std::remove(from.begin(), from.end(), w), from.end());
    bool wasTop = w->IsTopLevel();
    if (p) {
        w->Parent = p;
        w->Style |= WS_CHILD;
        p->Children.insert(p->Children.begin(), w);
        w->Surface.reset();
        if (wasTop)
            Display().WindowDestroyed(Child);
    } else {
        w->Parent = nullptr;
        w->Style &= ~DWORD(WS_CHILD);
        State().TopLevels.insert(State().TopLevels.begin(), w);
        w->Surface = std::make_unique<TSurface>(std::max(1, w->Rect.Width()), std::max(1, w->Rect.Height()));
        Display().WindowCreated(Child);
    }
    RecalcClient(w);
    if ((w = Find(Child)) && IsShowing(w))
        InvalidateArea(w, VisibleWindowRegion(w), true, true, true);
    return old;
}

HWND GetWindow(HWND Wnd, UINT Relation) {
    TWindow *w = Find(Wnd);
    if (!w)
        return nullptr;
    if (Relation == GW_CHILD)
        return w->Children.empty() ? nullptr : w->Children.front()->Handle;
    if (Relation == GW_OWNER)
        return w->Owner ? w->Owner->Handle : nullptr;
    auto &list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), w);
    switch (Relation) {
    case GW_HWNDFIRST:
        return list.front()->Handle;
    case GW_HWNDLAST:
        return list.back()->Handle;
    case GW_HWNDNEXT:
        return (it + 1) == list.end() ? nullptr : (*(it + 1))->Handle;
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : (*(it - 1))->Handle;
    }
    return nullptr;
}

HWND GetTopLevelWindow(HWND Wnd) {
    TWindow *w = TopOf(Find(Wnd));
    return w ? w->Handle : nullptr;
}

bool IsChild(HWND Parent, HWND Wnd) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    for (TWindow *p = w->Parent; p; p = p->Parent)
        if (p->Handle == Parent)
            return true;
    return false;
}

namespace {

// Deepest enabled, visible window under a point (top-level coordinates), asking WM_NCHITTEST so a
// window can let the mouse through (HTTRANSPARENT) to the window below it; its own children still
// take the mouse where they lie.
TWindow *DeepestAt(TWindow *W, TPoint InTop, TPoint Screen) {
    if (!ClientRectInTop(W).Contains(InTop))
        return W;
    for (TWindow *c : W->Children) {
        if (!(c->Style & WS_VISIBLE) || !WindowRectInTop(c).Contains(InTop))
            continue;
        if (c->Style & WS_DISABLED)
            return W;
        HWND h = c->Handle;
        LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(Screen.x, Screen.y));
        TWindow *again = Find(h);
        if (!again)
            return nullptr;
        if (hit == HTTRANSPARENT) {
            TWindow *inner = DeepestAt(again, InTop, Screen);
            if (inner && inner != again)
                return inner;
            continue;
        }
        return DeepestAt(again, InTop, Screen);
    }
    return W;
}

} // namespace

HWND WindowFromPoint(TPoint ScreenPoint) {
    for (TWindow *t : std::vector<TWindow *>(State().TopLevels)) {
        if (!(t->Style & WS_VISIBLE) || !t->Rect.Contains(ScreenPoint))
            continue;
        // A top-level window may let the mouse through as well: a tip laid over the item it shows
        // whole must not take the pointer from the control under it.
        if (SendMessage(t->Handle, WM_NCHITTEST, 0, MAKELPARAM(ScreenPoint.x, ScreenPoint.y)) == HTTRANSPARENT)
            continue;
        TPoint inTop{ScreenPoint.x - t->Rect.Left, ScreenPoint.y - t->Rect.Top};
        TWindow *w = DeepestAt(t, inTop, ScreenPoint);
        return w ? w->Handle : nullptr;
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND Parent, TPoint ClientPoint) {
    TWindow *p = Find(Parent);
    if (!p)
        return nullptr;
    for (TWindow *c : p->Children)
        if ((c->Style & WS_VISIBLE) && c->Rect.Contains(ClientPoint))
            return c->Handle;
    return Parent;
}

bool BringWindowToTop(HWND Wnd) { return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

bool ShowWindow(HWND Wnd, int Command) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    bool was = w->Style & WS_VISIBLE;
    bool show = Command != SW_HIDE;
    if (was == show)
        return was;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (Command == SW_SHOWNA || Command == SW_SHOWNOACTIVATE || !show || !w->IsTopLevel())
        flags |= SWP_NOACTIVATE;
    SendMessage(Wnd, WM_SHOWWINDOW, show, 0);
    if (!Find(Wnd))
        return was;
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, flags);
    return was;
}

bool IsWindowVisible(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w && IsShowing(w);
}

bool EnableWindow(HWND Wnd, bool Enable) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    bool wasDisabled = w->Style & WS_DISABLED;
    if (wasDisabled == !Enable)
        return wasDisabled;
    if (Enable) {
        w->Style &= ~DWORD(WS_DISABLED);
    } else {
        w->Style |= WS_DISABLED;
        TState &s = State();
        if (s.Focus && (s.Focus == Wnd || IsChild(Wnd, s.Focus)))
            SetFocus(nullptr);
        if (s.Capture && (s.Capture == Wnd || IsChild(Wnd, s.Capture)))
            ReleaseCapture();
    }
    SendMessage(Wnd, WM_ENABLE, Enable, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w && !(w->Style & WS_DISABLED);
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    TState &s = State();
    TRegion before = IsShowing(w) ? VisibleWindowRegion(w) : TRegion();
    TRect old = w->Rect;
    TRect next = old;
    if (!(Flags & SWP_NOMOVE)) {
        next.Left = X;
        next.Top = Y;
        next.Right = X + old.Width();
        next.Bottom = Y + old.Height();
    }
    if (!(Flags & SWP_NOSIZE)) {
        next.Right = next.Left + std::max(0, Width);
        next.Bottom = next.Top + std::max(0, Height);
    }
    bool moved = next.Left != old.Left || next.Top != old.Top;
    bool sized = next.Width() != old.Width() || next.Height() != old.Height();
    bool zChanged = false;
    if (!(Flags & SWP_NOZORDER)) {
        auto &list = SiblingList(w);
        auto it = std::find(list.begin(), list.end(), w);
        size_t oldIndex = size_t(it - list.begin());
        list.erase(it);
        if (InsertAfter == HWND_BOTTOM) {
            list.push_back(w);
        } else if (InsertAfter == HWND_TOP) {
            list.insert(list.begin(), w);
        } else {
            TWindow *after = Find(InsertAfter);
            auto pos = std::find(list.begin(), list.end(), after);
            list.insert(pos == list.end() ? list.begin() : pos + 1, w);
        }
        zChanged = size_t(std::find(list.begin(), list.end(), w) - list.begin()) != oldIndex;
    }
    bool showing = false, hiding = false;
    if ((Flags & SWP_SHOWWINDOW) && !(w->Style & WS_VISIBLE)) {
        w->Style |= WS_VISIBLE;
        showing = true;
    }
    if ((Flags & SWP_HIDEWINDOW) && (w->Style & WS_VISIBLE)) {
        w->Style &= ~DWORD(WS_VISIBLE);
        hiding = true;
    }
    w->Rect = next;
    if (sized || (Flags & SWP_FRAMECHANGED)) {
        // A shown top-level window is repainted whole after a change of size (below): its pixels
        // are filled only where that repaint does not paint them.
        if (w->Surface && sized && IsShowing(w) && !(Flags & SWP_NOREDRAW))
            w->Surface->SetSizeForRepaint(std::max(1, next.Width()), std::max(1, next.Height()), 0xFFFFFFFFu);
        else if (w->Surface && sized)
            w->Surface->SetSize(std::max(1, next.Width()), std::max(1, next.Height()), 0xFFFFFFFFu);
        RecalcClient(w);
        if (!(w = Find(Wnd)))
            return true;
        w->NcDirty = true;
    }
    if (hiding) {
        if (s.Focus && (s.Focus == Wnd || IsChild(Wnd, s.Focus)))
            SetFocus(nullptr);
        if (s.Capture && (s.Capture == Wnd || IsChild(Wnd, s.Capture)))
            ReleaseCapture();
    }
    if (!(w = Find(Wnd)))
        return true;
    bool geometry = moved || sized || zChanged || showing || hiding || (Flags & SWP_FRAMECHANGED);
    // A child resized in place whose class does not ask for a redraw on that change keeps its
    // picture: only what it uncovers and what it newly takes are painted.
    const bool keepsPicture = w->Parent && sized && !moved && !zChanged && !showing && !hiding &&
                              !(Flags & SWP_FRAMECHANGED) &&
                              !((w->ClassStyle & CS_HREDRAW) && next.Width() != old.Width()) &&
                              !((w->ClassStyle & CS_VREDRAW) && next.Height() != old.Height());
    if (geometry && !(Flags & SWP_NOREDRAW) && keepsPicture) {
        if (IsShowing(w)) {
            TRegion now = VisibleWindowRegion(w);
            TRegion uncovered = before, added = now;
            TRegion::Combine(uncovered, uncovered, now, RGN_DIFF);
            TRegion::Combine(added, added, before, RGN_DIFF);
            if (!uncovered.Empty())
                InvalidateArea(w->Parent, uncovered, true, true, true);
            if (!added.Empty())
                InvalidateArea(w, added, true, true, true);
        } else if (!before.Empty()) {
            InvalidateArea(w->Parent, before, true, true, true);
        }
    } else if (geometry && !(Flags & SWP_NOREDRAW)) {
        if (w->Parent) {
            // What the window covered before is repainted by whatever is now there, frames included.
            if (!before.Empty())
                InvalidateArea(w->Parent, before, true, true, true);
            if (IsShowing(w))
                InvalidateArea(w, VisibleWindowRegion(w), true, true, true);
        } else if (IsShowing(w) && (showing || sized || (Flags & SWP_FRAMECHANGED))) {
            InvalidateArea(w, VisibleWindowRegion(w), true, true, true);
        }
    }
    if (w->IsTopLevel()) {
        if (showing || hiding)
            Display().WindowShown(Wnd, showing);
        if (moved || sized)
            Display().WindowMoved(Wnd);
    }
    if (moved || sized || zChanged || (Flags & SWP_FRAMECHANGED))
        SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, 0);
    if ((w = Find(Wnd)) && (sized || (Flags & SWP_FRAMECHANGED)))
        SendMessage(Wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
    if ((w = Find(Wnd)) && moved)
        SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
    if ((w = Find(Wnd)) && w->IsTopLevel()) {
        if (showing && !(Flags & SWP_NOACTIVATE))
            SetActiveWindow(Wnd);
        if (hiding && s.Active == Wnd) {
            for (TWindow *t : s.TopLevels)
                if (t != w && (t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED)) {
                    SetActiveWindow(t->Handle);
                    break;
                }
            if (s.Active == Wnd)
                SetActiveWindow(nullptr);
        }
    }
    return true;
}

bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint) {
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0u : UINT(SWP_NOREDRAW)));
}

bool GetWindowRect(HWND Wnd, TRect &Rect) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    TWindow *top = TopOf(w);
    Rect = WindowRectInTop(w);
    OffsetRect(Rect, top->Rect.Left, top->Rect.Top);
    return true;
}

bool GetClientRect(HWND Wnd, TRect &Rect) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    Rect = Bounds(0, 0, w->Client.Width(), w->Client.Height());
    return true;
}

bool AdjustWindowRectEx(TRect &Rect, DWORD Style, DWORD ExStyle) {
    TWindow probe;
    probe.Style = Style;
    probe.ExStyle = ExStyle;
    TRect in = NonClientInsets(&probe);
    Rect.Left -= in.Left;
    Rect.Top -= in.Top;
    Rect.Right += in.Right;
    Rect.Bottom += in.Bottom;
    return true;
}

TRect GetWindowPlacementRect(HWND Wnd) {
    TWindow *w = Find(Wnd);
    return w ? w->Rect : TRect{};
}

bool ClientToScreen(HWND Wnd, TPoint &Point) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    TPoint o = ClientOrigin(w);
    TWindow *top = TopOf(w);
    Point.x += o.x + top->Rect.Left;
    Point.y += o.y + top->Rect.Top;
    return true;
}

bool ScreenToClient(HWND Wnd, TPoint &Point) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    TPoint o = ClientOrigin(w);
    TWindow *top = TopOf(w);
    Point.x -= o.x + top->Rect.Left;
    Point.y -= o.y + top->Rect.Top;
    return true;
}

void MapWindowPoints(HWND From, HWND To, TPoint *Points, int Count) {
    for (int i = 0; i < Count; ++i) {
        if (From)
            ClientToScreen(From, Points[i]);
        if (To)
            ScreenToClient(To, Points[i]);
    }
}

bool SetWindowText(HWND Wnd, const AnsiString &Text) {
    if (!Find(Wnd))
        return false;
    return SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str())) != 0;
}

AnsiString GetWindowText(HWND Wnd) {
    TWindow *w = Find(Wnd);
    if (!w)
        return {};
    AnsiString out;
    SendMessage(Wnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&out));
    return out;
}

int GetWindowTextLength(HWND Wnd) { return Find(Wnd) ? int(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0)) : 0; }

bool SetProp(HWND Wnd, const AnsiString &Name, void *Value) {
    TWindow *w = Find(Wnd);
    if (!w)
        return false;
    w->Props[Name] = Value;
    return true;
}

void *GetProp(HWND Wnd, const AnsiString &Name) {
    TWindow *w = Find(Wnd);
    if (!w)
        return nullptr;
    auto it = w->Props.find(Name);
    return it == w->Props.end() ? nullptr : it->second;
}

void *RemoveProp(HWND Wnd, const AnsiString &Name) {
    TWindow *w = Find(Wnd);
    if (!w)
        return nullptr;
    auto it = w->Props.find(Name);
    if (it == w->Props.end())
        return nullptr;
    void *v = it->second;
    w->Props.erase(it);
    return v;
}

int GetSystemMetrics(int Index) {
    switch (Index) {
    case SM_CXSCREEN:
        return Display().WorkArea().Width();
    case SM_CYSCREEN:
        return Display().WorkArea().Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    }
    return 0;
}

int GetDoubleClickTime() { return 500; }

void MessageBeep(UINT) { ++State().Beeps; }
int BeepCount() { return State().Beeps; }

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWindow *w = Find(Wnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_NCCREATE:
        return 1;
    case WM_NCCALCSIZE: {
        TRect &r = *reinterpret_cast<TRect *>(LParam);
        TRect in = NonClientInsets(w);
        r.Left += in.Left;
        r.Top += in.Top;
        r.Right -= in.Right;
        r.Bottom -= in.Bottom;
        return 0;
    }
    case WM_NCHITTEST:
        return NonClientHitTest(w, {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
    case WM_NCPAINT:
        PaintNonClient(w);
        return 0;
    case WM_NCACTIVATE:
        // Only a caption of our own shows the activation; a window framed by the desktop has none.
        if ((w->Style & WS_CAPTION) == WS_CAPTION && !FramedByDesktop(w))
            w->NcDirty = true;
        return 1;
    case WM_ERASEBKGND: {
        if (w->Background == clNone)
            return 0;
        HDC dc = reinterpret_cast<HDC>(WParam);
        FillDCRect(dc, Bounds(0, 0, w->Client.Width(), w->Client.Height()), w->Background);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(Wnd, ps);
        EndPaint(Wnd, ps);
        return 0;
    }
    case WM_SETTEXT:
        w->Text = LParam ? reinterpret_cast<const char *>(LParam) : "";
        if (w->IsTopLevel()) {
            Display().WindowTextChanged(Wnd);
            if ((w->Style & WS_CAPTION) == WS_CAPTION) {
                w->NcDirty = true;
            }
        }
        return 1;
    case WM_GETTEXT:
        *reinterpret_cast<AnsiString *>(LParam) = w->Text;
        return LRESULT(w->Text.size());
    case WM_GETTEXTLENGTH:
        return LRESULT(w->Text.size());
    case WM_SETCURSOR: {
        // The parent may decide first, as a container deciding for its children.
        if (w->Parent && LOWORD(LParam) == HTCLIENT && SendMessage(w->Parent->Handle, WM_SETCURSOR, WParam, LParam))
            return 1;
        if (!(w = Find(Wnd)))
            return 0;
        int hit = static_cast<std::int16_t>(LOWORD(LParam));
        switch (hit) {
        case HTCLIENT:
            SetCursor(w->Cursor);
            return 0;
        case HTLEFT:
        case HTRIGHT:
            SetCursor(IDC_SIZEWE);
            return 1;
        case HTTOP:
        case HTBOTTOM:
            SetCursor(IDC_SIZENS);
            return 1;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            SetCursor(IDC_SIZENWSE);
            return 1;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            SetCursor(IDC_SIZENESW);
            return 1;
        default:
            SetCursor(IDC_ARROW);
            return 0;
        }
    }
    case WM_MOUSEACTIVATE:
        if (w->Parent) {
            LRESULT r = SendMessage(w->Parent->Handle, WM_MOUSEACTIVATE, WParam, LParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(WParam) != WA_INACTIVE) {
            HWND f = State().Focus;
            if (!f || (f != Wnd && !IsChild(Wnd, f)))
                SetFocus(Wnd);
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (WParam == HTVSCROLL || WParam == HTHSCROLL)
            StartScrollTrack(Wnd, WParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                             {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
        else if (WParam == HTCLOSE)
            PostMessage(Wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((WParam & 0xFFF0) == SC_CLOSE)
            SendMessage(Wnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(Wnd);
        return 0;
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go up to the parent.
        if (w->Parent)
            return SendMessage(w->Parent->Handle, Msg, WParam, LParam);
        return 0;
    case WM_CONTEXTMENU:
        if (w->Parent)
            return SendMessage(w->Parent->Handle, Msg, WParam, LParam);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The menu key and Shift+F10, when the window did not take them, ask for its context menu
        // with no point: the menu opens by the window's caret or corner.
        if ((WParam == VK_APPS || (WParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)) && GetKeyState(VK_MENU) >= 0 &&
            GetKeyState(VK_CONTROL) >= 0)
            SendMessage(Wnd, WM_CONTEXTMENU, WPARAM(Wnd), LPARAM(-1));
        return 0;
    case WM_GETDLGCODE:
        return 0;
    }
    return 0;
}
