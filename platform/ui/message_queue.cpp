// The message queue of the UI thread: posted messages (from any thread), messages sent from other
// threads (the sender waits until the UI thread has handled them), painting when nothing else is
// queued, then timers, as the classic queue orders them.
#include "platform/ui/wm_internal.h"

#include "platform/core/scope_guard.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ui {

namespace {

// Handles every message other threads are waiting on. A handler's exception still releases its sender.
void ProcessCrossThreadSends() {
    TState &s = State();
    for (;;) {
        TCrossThreadSend *send = nullptr;
        {
            std::lock_guard lock(s.QueueLock);
            if (s.Sent.empty())
                return;
            send = s.Sent.front();
            s.Sent.pop_front();
        }
        LRESULT result = 0;
        try {
            result = SendMessage(send->Msg.hwnd, send->Msg.message, send->Msg.wParam, send->Msg.lParam);
        } catch (...) {
            {
                std::lock_guard lock(s.QueueLock);
                send->Done = true;
            }
            s.SendDone.notify_all();
            throw;
        }
        {
            std::lock_guard lock(s.QueueLock);
            send->Result = result;
            send->Done = true;
        }
        s.SendDone.notify_all();
    }
}

bool InFilter(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }

bool WindowMatches(HWND Target, HWND Filter) { return !Filter || Target == Filter || IsChild(Filter, Target); }

TTimerEntry *DueTimer(HWND Filter) {
    std::int64_t now = Display().Now();
    TTimerEntry *best = nullptr;
    for (TTimerEntry &t : State().Timers)
        if (t.Due <= now && WindowMatches(t.Wnd, Filter) && (!best || t.Due < best->Due))
            best = &t;
    return best;
}

// Runs Ask (a call to the display for news) with LoopAsks saying whether the loop itself asks: a
// wait, or a look at the whole queue, whose caller takes whatever comes, paints included (a look for
// a few kinds of message does not).
template <class TAsk> void AskDisplay(bool Loop, TAsk Ask) {
    const bool old = std::exchange(State().LoopAsks, Loop);
    TScopeExit restore([old] { State().LoopAsks = old; });
    Ask();
}

// The loop's wait for news.
void WaitForNews() {
    AskDisplay(true, [] { Display().WaitForEvents(NextTimerDelayInternal()); });
}

} // namespace

int NextTimerDelayInternal() {
    auto &timers = State().Timers;
    if (timers.empty())
        return -1;
    std::int64_t due = std::numeric_limits<std::int64_t>::max();
    for (const TTimerEntry &t : timers)
        due = std::min(due, t.Due);
    std::int64_t d = due - Display().Now();
    return int(std::clamp<std::int64_t>(d, 0, 24 * 3600 * 1000));
}

void RemoveWindowTimers(HWND Wnd) {
    auto &timers = State().Timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const TTimerEntry &t) { return t.Wnd == Wnd; }),
                 timers.end());
}

namespace {
TMessagePump GPump = nullptr;
TThreadMessageHandler GThreadHandler = nullptr;
TThreadMessageDiscarder GThreadDiscarder = nullptr;
// Whatever links the queue gets the thread hand-off with it.
[[maybe_unused]] const bool GThreadRouteLaid = (LayThreadRoute(), true);
} // namespace

void SetThreadMessageHandler(TThreadMessageHandler Handler) { GThreadHandler = Handler; }
void SetThreadMessageDiscarder(TThreadMessageDiscarder Discarder) { GThreadDiscarder = Discarder; }
void DiscardThreadMessage(const MSG &Msg) {
    if (GThreadDiscarder)
        GThreadDiscarder(Msg);
}

LRESULT RunThreadMessage(const MSG &Msg) { return GThreadHandler ? GThreadHandler(Msg) : 0; }

void SetMessagePump(TMessagePump Pump) { GPump = Pump; }

bool PumpOneMessage() {
    if (GPump)
        return GPump();
    MSG m;
    if (!PeekMessage(m, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (m.message == WM_QUIT) {
        PostQuitMessage(int(m.wParam));
        return false;
    }
    DispatchMessage(m);
    return true;
}

void PumpMessages() {
    while (PumpOneMessage()) {
    }
}

} // namespace ui

using namespace ui;

bool IsUIThread() {
    TState &s = State();
    return !s.UiThreadSet || s.UiThread == std::this_thread::get_id();
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!IsUIThread()) {
        TState &s = State();
        TCrossThreadSend send;
        send.Msg = {Wnd, Msg, WParam, LParam, 0};
        std::unique_lock lock(s.QueueLock);
        s.Sent.push_back(&send);
        lock.unlock();
        Display().Wake();
        lock.lock();
        s.SendDone.wait(lock, [&] { return send.Done; });
        return send.Result;
    }
    EnsureUiThread();
    if (!Wnd)
        return RunThreadMessage({nullptr, Msg, WParam, LParam, 0});
    TWindow *w = Find(Wnd);
    if (!w)
        return 0;
    return w->Proc(Wnd, Msg, WParam, LParam);
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TState &s = State();
    {
        std::lock_guard lock(s.QueueLock);
        s.Posted.push_back({Wnd, Msg, WParam, LParam, 0});
    }
    Display().Wake();
    return true;
}

void PostQuitMessage(int ExitCode) {
    TState &s = State();
    {
        std::lock_guard lock(s.QueueLock);
        s.QuitPosted = true;
        s.QuitCode = ExitCode;
    }
    Display().Wake();
}

namespace ui {

bool InputQueued() {
    TState &s = State();
    std::lock_guard lock(s.QueueLock);
    for (const MSG &m : s.Posted)
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
            (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMOUSEMOVE + 9))
            return true;
    return false;
}

bool LoopAsks() { return State().LoopAsks; }

void PaintPending() {
    EnsureUiThread();
    while (TWindow *p = NextToPaint())
        PaintOne(p->Handle);
    FlushPresents();
}

void RepaintWhileWaiting() {
    EnsureUiThread();
    AskDisplay(true, [] { Display().RepaintWhileWaiting([] { PaintPending(); }); });
}

void ShowBusy(bool On) {
    EnsureUiThread();
    Display().SetCursorShape(On ? int(IDC_WAIT) : int(State().Cursor));
}

} // namespace ui

bool PeekMessage(MSG &Msg, HWND Wnd, UINT MinFilter, UINT MaxFilter, UINT Remove) {
    EnsureUiThread();
    TState &s = State();
    ProcessCrossThreadSends();
    AskDisplay(!Wnd && MinFilter == 0 && MaxFilter == 0, [] { Display().PollEvents(); });
    std::int64_t now = Display().Now();
    {
        std::unique_lock lock(s.QueueLock);
        for (auto it = s.Posted.begin(); it != s.Posted.end(); ++it) {
            if (!InFilter(it->message, MinFilter, MaxFilter))
                continue;
            if (Wnd && !WindowMatches(it->hwnd, Wnd))
                continue;
            Msg = *it;
            Msg.time = now;
            if (Remove & PM_REMOVE) {
                s.Posted.erase(it);
                lock.unlock();
                TrackSyncKeyState(Msg);
            }
            s.MessageTime = now;
            return true;
        }
        if (s.QuitPosted && !Wnd && InFilter(WM_QUIT, MinFilter, MaxFilter)) {
            Msg = {nullptr, WM_QUIT, WPARAM(s.QuitCode), 0, now};
            if (Remove & PM_REMOVE)
                s.QuitPosted = false;
            return true;
        }
    }
    if (InFilter(WM_PAINT, MinFilter, MaxFilter)) {
        if (TWindow *p = NextToPaint(); p && WindowMatches(p->Handle, Wnd)) {
            Msg = {p->Handle, WM_PAINT, 0, 0, now};
            return true;
        }
    }
    if (InFilter(WM_TIMER, MinFilter, MaxFilter)) {
        if (TTimerEntry *t = DueTimer(Wnd)) {
            Msg = {t->Wnd, WM_TIMER, t->Id, reinterpret_cast<LPARAM>(t->Proc), now};
            if (Remove & PM_REMOVE)
                t->Due = now + t->Interval;
            s.MessageTime = now;
            return true;
        }
    }
    FlushPresents();
    return false;
}

bool GetMessage(MSG &Msg) {
    for (;;) {
        if (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            return Msg.message != WM_QUIT;
        WaitForNews();
    }
}

void WaitMessage() {
    MSG m;
    if (PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE))
        return;
    WaitForNews();
}

LRESULT DispatchMessage(const MSG &Msg) {
    if (Msg.message == WM_PAINT) {
        PaintOne(Msg.hwnd);
        return 0;
    }
    if (Msg.message == WM_TIMER && Msg.lParam) {
        if (Msg.hwnd && !IsWindow(Msg.hwnd))
            return 0;
        reinterpret_cast<TIMERPROC>(Msg.lParam)(Msg.hwnd, WM_TIMER, Msg.wParam, Msg.time);
        return 0;
    }
    if (!Msg.hwnd)
        return RunThreadMessage(Msg);
    return SendMessage(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
}

std::int64_t GetMessageTime() { return State().MessageTime; }

std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t Id, UINT Elapse, TIMERPROC Proc) {
    EnsureUiThread();
    if (Wnd && !IsWindow(Wnd))
        return 0;
    auto &timers = State().Timers;
    if (!Wnd) {
        static std::uintptr_t nextId = 0x7000;
        Id = ++nextId;
    }
    int interval = int(std::max<UINT>(1, Elapse));
    std::int64_t due = Display().Now() + interval;
    for (TTimerEntry &t : timers)
        if (t.Wnd == Wnd && t.Id == Id) {
            t.Interval = interval;
            t.Due = due;
            t.Proc = Proc;
            return Id ? Id : 1;
        }
    timers.push_back({Wnd, Id, interval, due, Proc});
    Display().Wake();
    return Id ? Id : 1;
}

bool KillTimer(HWND Wnd, std::uintptr_t Id) {
    auto &timers = State().Timers;
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const TTimerEntry &t) { return t.Wnd == Wnd && t.Id == Id; });
    if (it == timers.end())
        return false;
    timers.erase(it);
    return true;
}

int NextTimerDelay() { return NextTimerDelayInternal(); }
