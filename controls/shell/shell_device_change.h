// Volumes coming and going. One process-wide broadcaster watches the mount table on a worker
// thread and, when a volume is mounted or unmounted, calls every registered handler on the UI
// thread, in registration order, after the worker has moved on. The shell views register to
// refresh what they show of "Computer".
#pragma once

#include "controls/shell/shell_poll_worker.h"
#include "platform/core/strings.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The events of a broadcast: a volume arrived, a volume is gone.
enum : unsigned { DBT_DEVICEARRIVAL = 0x8000, DBT_DEVICEREMOVECOMPLETE = 0x8004 };

struct TDeviceChange {
    unsigned Event = 0;
    AnsiString Volume; // its mount point
};
using TDeviceChangeEvent = std::function<void(const TDeviceChange &Change)>;

class TSxDeviceChangeHandler {
  public:
    TSxDeviceChangeHandler();
    ~TSxDeviceChangeHandler();
    TSxDeviceChangeHandler(const TSxDeviceChangeHandler &) = delete;
    TSxDeviceChangeHandler &operator=(const TSxDeviceChangeHandler &) = delete;

    // Owner identifies the handler for RemoveHandler (the view registering it).
    void AddHandler(const void *Owner, TDeviceChangeEvent Handler);
    // Removes the first handler Owner registered.
    void RemoveHandler(const void *Owner);
    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    // Calls the handlers now (the worker's post ends here).
    void Broadcast(const TDeviceChange &Change);
    // Watches another mount table (a plain file standing in for the system's in tests): the worker
    // starts again on it, and what it lists now counts as already known.
    void WatchMountTable(const AnsiString &Path);

  private:
    void Start();
    void Stop();
    void Execute(int Source, bool System, AnsiString Name, std::vector<AnsiString> Known);
    struct TEntry {
        const void *Owner;
        TDeviceChangeEvent Handler;
    };
    std::vector<TEntry> FHandlers;
    bool FActive = true;
    TShellPollWorker FWorker;
};

// The broadcaster, made on first use.
TSxDeviceChangeHandler &DeviceChangeHandler();
