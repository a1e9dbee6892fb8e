#include "platform/system/thread_dispatcher.h"

#include <atomic>
#include <memory>

namespace {
std::atomic<TThreadDispatcher::TRoute *> GRoute{nullptr};
} // namespace

void TThreadDispatcher::SetRoute(TRoute *Route) { GRoute = Route; }

void TThreadDispatcher::Post(std::function<void()> Call) {
    TRoute *route = GRoute;
    if (!route)
        return;
    route->Post(new TPostedCall{std::move(Call)});
}

bool TThreadDispatcher::Send(const std::function<void()> &Call) {
    TRoute *route = GRoute;
    if (!route)
        return false;
    if (route->OnUIThread()) {
        Call();
        return true;
    }
    TSentCall sent{&Call, nullptr, false};
    route->Send(&sent);
    if (sent.Error)
        std::rethrow_exception(sent.Error);
    return sent.Ran;
}

bool TThreadDispatcher::OnUIThread() {
    TRoute *route = GRoute;
    return route && route->OnUIThread();
}

bool TThreadDispatcher::ProcessMessages() {
    TRoute *route = GRoute;
    return route && route->ProcessMessages();
}

void TThreadDispatcher::RepaintWhileWaiting() {
    if (TRoute *route = GRoute; route && route->OnUIThread())
        route->RepaintWhileWaiting();
}

void TThreadDispatcher::ShowBusy(bool On) {
    if (TRoute *route = GRoute; route && route->OnUIThread())
        route->ShowBusy(On);
}

void TThreadDispatcher::RunPosted(TPostedCall *Call) {
    std::unique_ptr<TPostedCall> owned(Call);
    owned->Call();
}

void TThreadDispatcher::DiscardPosted(TPostedCall *Call) { delete Call; }

void TThreadDispatcher::RunSent(TSentCall *Call) {
    Call->Ran = true;
    try {
        (*Call->Call)();
    } catch (...) {
        Call->Error = std::current_exception();
    }
}
