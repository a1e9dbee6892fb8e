// Change notification for the shell views. Each view owns one TChangeHandlerThread: a worker that
// waits on an inotify descriptor (and a pipe through which it is told to stop) and posts the
// view's change message, with the watch's slot, when a watched folder gains, loses or renames an
// entry. Watches are not recursive. The view debounces the messages with a TShellRefreshTimer, so
// a burst of changes gives one refresh.
#pragma once

#include "controls/shell/shell_poll_worker.h"
#include "platform/core/strings.h"
#include "platform/ui/messages.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TTimer;

// The notify filters the views use: entries that are folders, and entries of any kind.
enum : unsigned { FILE_NOTIFY_CHANGE_FILE_NAME = 1, FILE_NOTIFY_CHANGE_DIR_NAME = 2 };

class TChangeHandlerThread {
  public:
    static constexpr int MaxWatches = 63;
    // Owner nullptr: changes are noticed but no message is posted.
    TChangeHandlerThread(HWND Owner, UINT ChangeMessage);
    ~TChangeHandlerThread();
    TChangeHandlerThread(const TChangeHandlerThread &) = delete;
    TChangeHandlerThread &operator=(const TChangeHandlerThread &) = delete;

    // Watches a folder; false for an empty path, a folder the system will not watch, or a full
    // table. Subtree is not available here: only the folder's own entries are watched.
    bool AddWatch(const AnsiString &Path, unsigned NotifyFilter, bool Subtree, int *Slot = nullptr);
    void RemoveAllWatches();
    int WatchCount() const;

  private:
    void Execute();
    HWND FOwner;
    UINT FMessage;
    int FInotify = -1;
    mutable std::mutex FLock; // the slots: the UI thread adds and removes, the worker looks up
    struct TSlot {
        int Watch = -1;
        unsigned Filter = 0;
    };
    std::array<TSlot, MaxWatches> FSlots;
    TShellPollWorker FWorker; // last: stopped before the rest goes
};

// Debounces change messages: each one restarts the timer (400 ms while the view has the focus,
// 2000 ms while it has not); when it fires, OnRefresh runs once. A change the view made itself
// is skipped once.
class TShellRefreshTimer {
  public:
    static constexpr unsigned FocusedDelay = 400, UnfocusedDelay = 2000;
    TShellRefreshTimer();
    ~TShellRefreshTimer();
    void Changed(bool Focused);
    // The next change message is the view's own doing (a rename, a new folder).
    void SkipNextChange() { FSkipOnce = true; }
    void Stop();
    bool Pending() const;
    std::function<void()> OnRefresh;

  private:
    std::unique_ptr<TTimer> FTimer;
    bool FSkipOnce = false;
};
