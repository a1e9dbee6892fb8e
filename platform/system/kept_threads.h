// Threads kept for later runs: each run goes to a thread of the set that is idle, or to a new one
// when none is, and the thread then sleeps until the next run. A chain of short jobs (one download
// after another, a scan window opened again) does not pay for a new thread each time, and a thread
// that comes back keeps the processor it ran on, where the scheduler left it settled. The threads
// are joined when the set goes (at exit for a set of static life); a run still going then is waited
// for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TKeptThreads {
  public:
    // Name: the threads' name for profilers and the process's thread list (15 characters at most).
    explicit TKeptThreads(const char *Name) : FName(Name) {}
    ~TKeptThreads();
    TKeptThreads(const TKeptThreads &) = delete;
    TKeptThreads &operator=(const TKeptThreads &) = delete;

    void Run(std::function<void()> Job);

  private:
    void Loop();
    const char *FName;
    std::mutex FLock;
    std::condition_variable FSignal;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    // Threads asleep, and the wake-ups sent to them that they have not taken yet.
    std::size_t FSleeping = 0;
    std::size_t FWakeUps = 0;
    bool FStop = false;
};
