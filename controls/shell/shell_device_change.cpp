#include "controls/shell/shell_device_change.h"

#include "controls/shell/shell_id_list.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace sxshell {
namespace {
// The live broadcaster for the calls its worker posts (they may arrive after it is gone).
std::atomic<TSxDeviceChangeHandler *> Live{nullptr};
std::mutex LiveLock;
} // namespace
} // namespace sxshell

using namespace sxshell;

TSxDeviceChangeHandler &DeviceChangeHandler() {
    static TSxDeviceChangeHandler handler;
    return handler;
}

TSxDeviceChangeHandler::TSxDeviceChangeHandler() {
    Live = this;
    Start();
}

TSxDeviceChangeHandler::~TSxDeviceChangeHandler() {
    Stop();
    std::lock_guard lock(LiveLock);
    Live = nullptr;
}

void TSxDeviceChangeHandler::AddHandler(const void *Owner, TDeviceChangeEvent Handler) {
    FHandlers.push_back({Owner, std::move(Handler)});
}

void TSxDeviceChangeHandler::RemoveHandler(const void *Owner) {
    auto it = std::find_if(FHandlers.begin(), FHandlers.end(), [Owner](const TEntry &E) { return E.Owner == Owner; });
    if (it != FHandlers.end())
        FHandlers.erase(it);
}

void TSxDeviceChangeHandler::Broadcast(const TDeviceChange &Change) {
    if (!FActive)
        return;
    // A handler may register or leave while the others run: each one still registered is called.
    std::vector<const void *> owners;
    for (const TEntry &e : FHandlers)
        owners.push_back(e.Owner);
    for (size_t i = 0; i < owners.size(); ++i) {
        auto it =
            std::find_if(FHandlers.begin(), FHandlers.end(), [&](const TEntry &E) { return E.Owner == owners[i]; });
        if (it == FHandlers.end())
            continue;
        const TDeviceChangeEvent handler = it->Handler;
        try {
            handler(Change);
        } catch (const Exception &) {
            if (Application)
                Application->HandleException(nullptr);
        }
    }
}

void TSxDeviceChangeHandler::WatchMountTable(const AnsiString &Path) {
    Stop();
    SetMountTableFile(Path);
    Start();
}

// The system's table wakes a poll with POLLPRI when it changes. A plain file never does, so one
// standing in for it is watched through its folder with inotify. The watch is in place before
// Start returns, so no change made after it is missed.
void TSxDeviceChangeHandler::Start() {
    const AnsiString table = MountTableFile();
    const bool system = table.rfind("/proc/", 0) == 0;
    int source = -1;
    AnsiString name;
    if (system) {
        source = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        source = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const size_t slash = table.rfind('/');
        const AnsiString folder = slash == AnsiString::npos ? "." : slash == 0 ? "/" : table.substr(0, slash);
        name = table.substr(slash == AnsiString::npos ? 0 : slash + 1);
        if (source >= 0 && ::inotify_add_watch(source, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
            ::close(source);
            source = -1;
        }
    }
    if (!FWorker.Start(
            [this, source, system, name, known = MountedVolumes()] { Execute(source, system, name, known); }) &&
        source >= 0)
        ::close(source);
}

void TSxDeviceChangeHandler::Stop() { FWorker.Stop(); }

// Source is the table itself (System) or an inotify descriptor watching the folder of the file
// named Name; the worker closes it.
void TSxDeviceChangeHandler::Execute(int Source, bool System, AnsiString Name, std::vector<AnsiString> Known) {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (FWorker.Wait(Source, short(System ? POLLPRI : POLLIN))) {
        if (System) {
            // Reading the table to its end re-arms the notification.
            ::lseek(Source, 0, SEEK_SET);
            while (::read(Source, buffer, sizeof buffer) > 0) {
            }
        } else {
            bool ours = false;
            ssize_t n = 0;
            while ((n = ::read(Source, buffer, sizeof buffer)) > 0)
                for (ssize_t at = 0; at < n;) {
                    const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                    at += ssize_t(sizeof(inotify_event) + e->len);
                    ours = ours || (e->len > 0 && Name == e->name);
                }
            if (!ours)
                continue;
        }
        const std::vector<AnsiString> now = MountedVolumes();
        std::vector<TDeviceChange> changes;
        for (const AnsiString &v : now)
            if (std::find(Known.begin(), Known.end(), v) == Known.end())
                changes.push_back({DBT_DEVICEARRIVAL, v});
        for (const AnsiString &v : Known)
            if (std::find(now.begin(), now.end(), v) == now.end())
                changes.push_back({DBT_DEVICEREMOVECOMPLETE, v});
        Known = now;
        for (const TDeviceChange &change : changes)
            TThreadDispatcher::Post([change] {
                std::unique_lock lock(LiveLock);
                TSxDeviceChangeHandler *live = Live;
                lock.unlock();
                if (live)
                    live->Broadcast(change);
            });
    }
    if (Source >= 0)
        ::close(Source);
}
