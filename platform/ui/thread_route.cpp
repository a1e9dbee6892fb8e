// The thread hand-off's route through the UI thread's message queue: a posted call rides a posted
// thread message, a sent call a message sent from the worker (which the queue handles before
// anything posted, and releases when the window manager is reset).
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/window_manager.h"

namespace ui {

namespace {

// A thread message (no window) whose lParam carries the call.
constexpr UINT DispatchMessageId = WM_APP + 0x3A1;

LRESULT RunThreadMessage(const MSG &Msg) {
    if (Msg.message != DispatchMessageId)
        return 0;
    if (Msg.wParam == 0)
        TThreadDispatcher::RunPosted(reinterpret_cast<TThreadDispatcher::TPostedCall *>(Msg.lParam));
    else
        TThreadDispatcher::RunSent(reinterpret_cast<TThreadDispatcher::TSentCall *>(Msg.lParam));
    return 1;
}

// A posted call the UI side never ran (the queue was reset) is freed, not leaked.
void FreeUnrunCall(const MSG &Msg) {
    if (Msg.message == DispatchMessageId && Msg.wParam == 0)
        TThreadDispatcher::DiscardPosted(reinterpret_cast<TThreadDispatcher::TPostedCall *>(Msg.lParam));
}

class TMessageRoute : public TThreadDispatcher::TRoute {
  public:
    bool OnUIThread() const override { return IsUIThread(); }
    void Post(TThreadDispatcher::TPostedCall *Call) override {
        PostMessage(nullptr, DispatchMessageId, 0, reinterpret_cast<LPARAM>(Call));
    }
    void Send(TThreadDispatcher::TSentCall *Call) override {
        SendMessage(nullptr, DispatchMessageId, 1, reinterpret_cast<LPARAM>(Call));
    }
    bool ProcessMessages() override {
        PumpMessages();
        MSG quit;
        return !PeekMessage(quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
    }
    void RepaintWhileWaiting() override { ui::RepaintWhileWaiting(); }
    void ShowBusy(bool On) override { ui::ShowBusy(On); }
};

} // namespace

void LayThreadRoute() {
    static TMessageRoute route;
    SetThreadMessageHandler(&RunThreadMessage);
    SetThreadMessageDiscarder(&FreeUnrunCall);
    TThreadDispatcher::SetRoute(&route);
}

} // namespace ui
