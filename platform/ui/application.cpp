// TApplication: the message loop of the program. Each message goes through key preprocessing (the
// focused control and its form see keys as dialog keys first), mouse tracking (enter and leave
// messages, the hint of the control under the mouse) and dispatching; an exception that escapes a
// handler reaches HandleException, which shows it in a message box titled with the application title.
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

#include <unistd.h>
#include <vector>

// Built at start-up and never freed: forms and windows may outlive static destruction order.
TApplication *Application = new TApplication(nullptr);
TScreen *Screen = new TScreen(nullptr);

const TMetaClass TApplication::StaticClass("TApplication", &TComponent::StaticClass);

TApplication::TApplication(TComponent *AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

bool TApplication::PumpOne() {
    MSG m;
    return Application->ProcessMessage(m);
}

void TApplication::Initialize() {
    FTerminated = false;
    if (FTitle.empty()) {
        AnsiString exe = ExeName();
        auto slash = exe.find_last_of('/');
        FTitle = slash == AnsiString::npos ? exe : exe.substr(slash + 1);
    }
    ui::SetMessagePump(&TApplication::PumpOne);
}

AnsiString TApplication::ExeName() const {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? AnsiString(buffer, size_t(n)) : AnsiString();
}

void TApplication::Run() {
    ui::SetMessagePump(&TApplication::PumpOne);
    if (FMainForm && FShowMainForm)
        FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
    DestroyComponents();
}

void TApplication::Terminate() {
    FTerminated = true;
    PostQuitMessage(0);
}

bool TApplication::IsKeyMsg(MSG &Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST)
        return false;
    HWND wnd = GetCapture() ? GetCapture() : Msg.hwnd;
    TWinControl *control = nullptr;
    while (wnd && !(control = FindControl(wnd)))
        wnd = GetParent(wnd);
    if (!control)
        return false;
    return control->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

namespace {
TMessageHook GMessageHook = nullptr;
std::vector<std::pair<int, TMessageFilter>> GFilters;
int GNextFilterId = 0;

bool RunMessageFilters(MSG &Msg) {
    // A copy: a filter may remove itself or add another.
    auto filters = GFilters;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it)
        if (it->second(Msg))
            return true;
    return false;
}
} // namespace

void SetMessageHook(TMessageHook Hook) { GMessageHook = Hook; }

int AddMessageFilter(TMessageFilter Filter) {
    GFilters.emplace_back(++GNextFilterId, std::move(Filter));
    return GNextFilterId;
}

void RemoveMessageFilter(int Id) {
    std::erase_if(GFilters, [Id](const auto &F) { return F.first == Id; });
}

bool TApplication::ProcessMessage(MSG &Msg) {
    if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    try {
        DeliverMessage(Msg);
        if (Msg.message == WM_MOUSEMOVE || Msg.message == WM_MOUSELEAVE || Msg.message == WM_NCMOUSEMOVE)
            DoMouseIdle();
    } catch (...) {
        HandleException(this);
    }
    return true;
}

void TApplication::DeliverMessage(MSG &Msg) {
    bool handled = RunMessageFilters(Msg) || (GMessageHook && GMessageHook(Msg));
    if (!handled && OnMessage)
        OnMessage(Msg, handled);
    if (handled)
        return;
    // The character a key types is posted right behind its press. A press the keyboard interface
    // takes (Enter for the default button, Escape, Tab, a shortcut) types nothing, as a key that is
    // never translated types nothing on the classic system: its character is held back until the
    // press is known to reach its window. It is taken out first, so that a modal window the press
    // opens does not hand it on meanwhile.
    MSG typed{};
    const bool pairs = (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) &&
                       PeekMessage(typed, nullptr, 0, 0, PM_NOREMOVE) && typed.hwnd == Msg.hwnd &&
                       (typed.message == WM_CHAR || typed.message == WM_SYSCHAR) &&
                       PeekMessage(typed, Msg.hwnd, typed.message, typed.message, PM_REMOVE);
    if (IsKeyMsg(Msg))
        return;
    DispatchMessage(Msg);
    if (pairs && IsWindow(typed.hwnd))
        DeliverMessage(typed);
}

void TApplication::ProcessMessages() {
    MSG m;
    while (ProcessMessage(m)) {
    }
}

void TApplication::HandleMessage() {
    MSG m;
    if (!ProcessMessage(m))
        Idle();
}

namespace {
TIdleHook GIdleHook = nullptr;
THintHook GHintHook = nullptr;
} // namespace

void SetIdleHook(TIdleHook Hook) { GIdleHook = Hook; }
void SetHintHook(THintHook Hook) { GHintHook = Hook; }

void TApplication::Idle() {
    bool done = true;
    try {
        DoMouseIdle();
        if (GIdleHook)
            GIdleHook();
        if (OnIdle)
            OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    if (done)
        WaitMessage();
}

TControl *TApplication::MouseControl() const { return FMouseGuard && FMouseGuard->Alive() ? FMouseControl : nullptr; }

// Sends the enter and leave messages when the control under the mouse changed, and takes its hint.
void TApplication::DoMouseIdle() {
    TPoint p;
    GetCursorPos(p);
    TControl *target = FindDragTarget(p, true);
    TControl *old = MouseControl();
    if (target == old)
        return;
    FMouseControl = target;
    FMouseGuard = std::make_unique<TControlGuard>(target);
    if (old)
        old->Perform(CM_MOUSELEAVE);
    if (target && FMouseGuard->Alive())
        target->Perform(CM_MOUSEENTER);
    if (GHintHook)
        GHintHook(MouseControl());
    AnsiString hint;
    for (TControl *c = MouseControl(); c; c = c->Parent())
        if (!c->Hint().empty()) {
            hint = c->Hint();
            break;
        }
    SetHint(GetLongHint(hint));
}

void TApplication::SetHint(const AnsiString &Value) {
    if (FHint == Value)
        return;
    FHint = Value;
    if (OnHint)
        OnHint(this);
}

void TApplication::CancelHint() { SetHint(""); }

void TApplication::HandleException(TObject *Sender) {
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort &) {
        // Silent by design.
    } catch (const Exception &e) {
        if (OnException)
            OnException(Sender, e);
        else
            ShowException(e);
    } catch (const std::exception &e) {
        Exception wrapped(e.what());
        if (OnException)
            OnException(Sender, wrapped);
        else
            ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception &E) {
    AnsiString text = E.Message();
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBox(text, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString &Text, const AnsiString &Caption, unsigned Flags) {
    return ::MessageBox(GetActiveWindow(), Text, Caption, Flags);
}
