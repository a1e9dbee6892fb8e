#include "controls/shell/shell_change_notify.h"

#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace sxshell {
namespace {
// Entries appearing, going and being renamed; the folder itself going away.
constexpr uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

bool Wanted(uint32_t Mask, unsigned Filter) {
    if (Mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW))
        return true;
    const bool folder = (Mask & IN_ISDIR) != 0;
    return folder ? (Filter & FILE_NOTIFY_CHANGE_DIR_NAME) != 0 : (Filter & FILE_NOTIFY_CHANGE_FILE_NAME) != 0;
}
} // namespace
} // namespace sxshell

using namespace sxshell;

TChangeHandlerThread::TChangeHandlerThread(HWND Owner, UINT ChangeMessage) : FOwner(Owner), FMessage(ChangeMessage) {
    FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FInotify >= 0)
        FWorker.Start([this] { Execute(); });
}

TChangeHandlerThread::~TChangeHandlerThread() {
    FWorker.Stop();
    // Closing the descriptor ends every watch with it.
    if (FInotify >= 0)
        ::close(FInotify);
}

bool TChangeHandlerThread::AddWatch(const AnsiString &Path, unsigned NotifyFilter, bool, int *Slot) {
    if (Path.empty() || FInotify < 0)
        return false;
    std::lock_guard lock(FLock);
    int free = -1;
    for (int i = 0; i < MaxWatches && free < 0; ++i)
        if (FSlots[size_t(i)].Watch < 0)
            free = i;
    if (free < 0)
        return false;
    const int watch = ::inotify_add_watch(FInotify, Path.c_str(), NameEvents | IN_ONLYDIR);
    if (watch < 0)
        return false;
    // One folder watched twice shares its watch: the later filter widens it.
    for (TSlot &s : FSlots)
        if (s.Watch == watch) {
            s.Filter |= NotifyFilter;
            if (Slot)
                *Slot = int(&s - FSlots.data());
            return true;
        }
    FSlots[size_t(free)] = {watch, NotifyFilter};
    if (Slot)
        *Slot = free;
    return true;
}

void TChangeHandlerThread::RemoveAllWatches() {
    std::lock_guard lock(FLock);
    for (TSlot &s : FSlots)
        if (s.Watch >= 0) {
            ::inotify_rm_watch(FInotify, s.Watch);
            s = TSlot{};
        }
}

int TChangeHandlerThread::WatchCount() const {
    std::lock_guard lock(FLock);
    int count = 0;
    for (const TSlot &s : FSlots)
        count += s.Watch >= 0;
    return count;
}

void TChangeHandlerThread::Execute() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (FWorker.Wait(FInotify, POLLIN)) {
        const ssize_t n = ::read(FInotify, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            int slot = -1;
            {
                std::lock_guard lock(FLock);
                for (int i = 0; i < MaxWatches; ++i) {
                    TSlot &s = FSlots[size_t(i)];
                    if (s.Watch != e->wd)
                        continue;
                    if (e->mask & IN_IGNORED)
                        s = TSlot{}; // the folder went away: it is no longer watched
                    else if (Wanted(e->mask, s.Filter))
                        slot = i;
                }
            }
            if (slot >= 0 && FOwner)
                PostMessage(FOwner, FMessage, WPARAM(slot), 0);
        }
    }
}

TShellRefreshTimer::TShellRefreshTimer() : FTimer(std::make_unique<TTimer>(nullptr)) {
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject *) {
        FTimer->SetEnabled(false);
        if (OnRefresh)
            OnRefresh();
    });
}

TShellRefreshTimer::~TShellRefreshTimer() = default;

void TShellRefreshTimer::Changed(bool Focused) {
    if (FSkipOnce) {
        FSkipOnce = false;
        return;
    }
    FTimer->SetEnabled(false);
    FTimer->SetInterval(Focused ? FocusedDelay : UnfocusedDelay);
    FTimer->SetEnabled(true);
}

void TShellRefreshTimer::Stop() { FTimer->SetEnabled(false); }

bool TShellRefreshTimer::Pending() const { return FTimer->Enabled(); }
