#include "platform/ui/thread_dispatcher.h"

#include "platform/ui/window_manager.h"

#include <exception>
#include <memory>

namespace {

// A thread message (no window) whose lParam carries the call.
constexpr UINT DispatchMessageId = WM_APP + 0x3A1;

struct TSentCall {
    const std::function<void()> *Call;
    std::exception_ptr Error;
    bool Ran = false;
};

LRESULT RunThreadMessage(const MSG &Msg) {
    if (Msg.message != DispatchMessageId)
        return 0;
    if (Msg.wParam == 0) {
        std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()> *>(Msg.lParam));
        (*call)();
        return 1;
    }
    auto *sent = reinterpret_cast<TSentCall *>(Msg.lParam);
    sent->Ran = true;
    try {
        (*sent->Call)();
    } catch (...) {
        sent->Error = std::current_exception();
    }
    return 1;
}

// A posted call the UI side never ran (the queue was reset) is freed, not leaked.
void FreeUnrunCall(const MSG &Msg) {
    if (Msg.message == DispatchMessageId && Msg.wParam == 0)
        delete reinterpret_cast<std::function<void()> *>(Msg.lParam);
}

struct TRegistration {
    TRegistration() {
        ui::SetThreadMessageHandler(&RunThreadMessage);
        ui::SetThreadMessageDiscarder(&FreeUnrunCall);
    }
} registration;

} // namespace

void TThreadDispatcher::Post(std::function<void()> Call) {
    auto *heap = new std::function<void()>(std::move(Call));
    PostMessage(nullptr, DispatchMessageId, 0, reinterpret_cast<LPARAM>(heap));
}

bool TThreadDispatcher::Send(const std::function<void()> &Call) {
    if (IsUIThread()) {
        Call();
        return true;
    }
    TSentCall sent{&Call, nullptr, false};
    SendMessage(nullptr, DispatchMessageId, 1, reinterpret_cast<LPARAM>(&sent));
    if (sent.Error)
        std::rethrow_exception(sent.Error);
    return sent.Ran;
}
