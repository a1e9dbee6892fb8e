// A worker thread of the shell views that sleeps in poll() on one descriptor and is woken through a
// pipe when it must stop, so it never spins and is always joined before its owner goes.
#pragma once

#include <functional>
#include <thread>

class TShellPollWorker {
  public:
    TShellPollWorker() = default;
    ~TShellPollWorker() { Stop(); }
    TShellPollWorker(const TShellPollWorker &) = delete;
    TShellPollWorker &operator=(const TShellPollWorker &) = delete;

    // Runs Body on a new thread; false (and nothing run) when the wake pipe cannot be made.
    bool Start(std::function<void()> Body);
    // Wakes the body, waits for it to end and closes the pipe; nothing when not started.
    void Stop();

    // For the body: sleeps until Fd has one of Events (true) or the worker must stop (false, also
    // after an error poll cannot wait through). A negative Fd waits for the stop alone.
    bool Wait(int Fd, short Events) const;

  private:
    int FWake[2] = {-1, -1};
    std::thread FThread;
};
