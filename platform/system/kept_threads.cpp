#include "platform/system/kept_threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

TKeptThreads::~TKeptThreads() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FSignal.notify_all();
    for (std::thread &t : FThreads)
        t.join();
}

void TKeptThreads::Run(std::function<void()> Job) {
    std::vector<std::thread> ended;
    std::unique_lock lock(FLock);
    for (const std::thread::id id : FEnded) {
        auto t = std::find_if(FThreads.begin(), FThreads.end(), [&](const std::thread &T) { return T.get_id() == id; });
        ended.push_back(std::move(*t));
        FThreads.erase(t);
    }
    FEnded.clear();
    FJobs.push_back(std::move(Job));
    // One sleeping thread per job; a new thread when none is left to wake.
    if (FSleeping > FWakeUps) {
        ++FWakeUps;
        FSignal.notify_one();
    } else {
        FThreads.emplace_back([this] {
            pthread_setname_np(pthread_self(), FName);
            Loop();
        });
    }
    lock.unlock();
    for (std::thread &t : ended)
        t.join();
}

void TKeptThreads::Loop() {
    std::unique_lock lock(FLock);
    for (;;) {
        while (FJobs.empty() && !FStop) {
            ++FSleeping;
            const bool woken = FSignal.wait_for(lock, FKeepAlive, [&] { return FStop || FWakeUps > 0; });
            --FSleeping;
            if (FWakeUps > 0) {
                --FWakeUps;
            } else if (!woken && FJobs.empty()) {
                FEnded.push_back(std::this_thread::get_id());
                return;
            }
        }
        if (FJobs.empty())
            return;
        std::function<void()> job = std::move(FJobs.front());
        FJobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        // A run that lowered its thread's priority leaves the thread there (raising it back needs
        // privileges this program does not ask for): that thread serves no other run.
        errno = 0;
        const bool normal = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) == 0 && errno == 0;
        lock.lock();
        if (!normal) {
            FEnded.push_back(std::this_thread::get_id());
            return;
        }
    }
}
