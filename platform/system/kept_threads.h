// Threads kept for later runs: each run goes to a thread of the set that is idle, or to a new one
// when none is, and the thread then sleeps until the next run. A chain of short jobs (one download
// after another, a scan window opened again) does not pay for a new thread each time, and a thread
// that comes back keeps the processor it ran on, where the scheduler left it settled.
//
// A thread idle for longer than the set's keep-alive ends. After a pause the scheduler counts a
// woken thread as nearly idle and puts it beside whoever woke it; several such threads woken for
// one job then share a processor until their load has built up again, which on a scan of a small
// site is most of the scan. A new thread on an idle machine counts as busy from its start and goes
// to an idle processor. While the processors are still loaded from the last run, though, a new
// thread counts as small too, and a kept one, still counted busy, does better: the default
// keep-alive keeps threads across runs that follow each other within a fraction of a second.
//
// The threads are joined when the set goes (at exit for a set of static life); a run still going
// then is waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TKeptThreads {
  public:
    static constexpr std::chrono::milliseconds DefaultKeepAlive{200};

    // Name: the threads' name for profilers and the process's thread list (15 characters at most).
    // KeepAlive: how long an idle thread waits for another run before it ends.
    explicit TKeptThreads(const char *Name, std::chrono::milliseconds KeepAlive = DefaultKeepAlive)
        : FName(Name), FKeepAlive(KeepAlive) {}
    ~TKeptThreads();
    TKeptThreads(const TKeptThreads &) = delete;
    TKeptThreads &operator=(const TKeptThreads &) = delete;

    void Run(std::function<void()> Job);

  private:
    void Loop();
    const char *FName;
    std::chrono::milliseconds FKeepAlive;
    std::mutex FLock;
    std::condition_variable FSignal;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    // Threads that have ended their loop, to be joined.
    std::vector<std::thread::id> FEnded;
    // Threads asleep, and the wake-ups sent to them that they have not taken yet.
    std::size_t FSleeping = 0;
    std::size_t FWakeUps = 0;
    bool FStop = false;
};
