#include "platform/display/x_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <set>

namespace xerrors {
namespace {

std::mutex Lock;
std::set<Display *> &Connections() {
    static std::set<Display *> connections;
    return connections;
}
XErrorHandler Before = nullptr;
std::atomic<bool> Vanished{false};

int Handle(Display *D, XErrorEvent *E) {
    if (Vanished && (E->error_code == BadWindow || E->error_code == BadDrawable))
        return 0;
    {
        std::lock_guard lock(Lock);
        if (Connections().contains(D))
            return 0;
    }
    return Before ? Before(D, E) : 0;
}

std::function<void()> LostAction;
XIOErrorHandler IOBefore = nullptr;

int HandleLost(Display *D) {
    static std::atomic<bool> ran{false};
    if (!ran.exchange(true) && LostAction)
        LostAction();
    return IOBefore ? IOBefore(D) : 0;
}

void Install() {
    static const bool installed = [] {
        Before = XSetErrorHandler(&Handle);
        return true;
    }();
    (void)installed;
}

} // namespace

void PassOverVanishedWindows() {
    Install();
    Vanished = true;
}

void PassOverErrorsOf(Display *Connection) {
    Install();
    std::lock_guard lock(Lock);
    Connections().insert(Connection);
}

void StopPassingOverErrorsOf(Display *Connection) {
    std::lock_guard lock(Lock);
    Connections().erase(Connection);
}

void WhenConnectionLost(std::function<void()> Action) {
    static const bool installed = [] {
        IOBefore = XSetIOErrorHandler(&HandleLost);
        return true;
    }();
    (void)installed;
    LostAction = std::move(Action);
}

} // namespace xerrors
