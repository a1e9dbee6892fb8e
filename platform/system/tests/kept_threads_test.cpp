#include "platform/system/kept_threads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace {

std::string ThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Waits for Done, at most a few seconds.
bool WaitFor(const std::atomic<bool> &Done) {
    for (int i = 0; i < 500 && !Done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Done;
}

// A run after the last one has ended goes to the same named thread; runs at the same time go to
// threads of their own; the set waits for a run still going when it goes.
TEST(KeptThreads, IdleThreadsServeLaterRunsAndBusyOnesAreNotShared) {
    std::thread::id first, second;
    std::string name;
    std::atomic<int> ended{0};
    {
        TKeptThreads threads("kept test", std::chrono::seconds(60));
        std::promise<void> ran;
        threads.Run([&] {
            first = std::this_thread::get_id();
            name = ThreadName();
            ran.set_value();
        });
        ran.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the thread goes back to sleep
        std::promise<void> again;
        threads.Run([&] {
            second = std::this_thread::get_id();
            again.set_value();
        });
        again.get_future().wait();
        EXPECT_EQ(first, second);
        EXPECT_EQ(name, "kept test");
        EXPECT_NE(first, std::this_thread::get_id());

        // Each of two runs waits for the other to have started: only two threads let both end.
        std::atomic<int> started{0};
        std::atomic<bool> bothEnded{false};
        auto meet = [&] {
            ++started;
            for (int i = 0; i < 500 && started < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (started == 2 && ++ended == 2)
                bothEnded = true;
        };
        threads.Run(meet);
        threads.Run(meet);
        EXPECT_TRUE(WaitFor(bothEnded));

        // A run still going when the set goes is waited for.
        threads.Run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = 100;
        });
    }
    EXPECT_EQ(ended.load(), 100);
}

// A thread idle past the keep-alive ends, and the next run goes to a new thread.
TEST(KeptThreads, ThreadIdlePastTheKeepAliveEnds) {
    TKeptThreads threads("kept test", std::chrono::milliseconds(20));
    auto runOn = [&] {
        std::promise<pid_t> tid;
        threads.Run([&] { tid.set_value(gettid()); });
        return tid.get_future().get();
    };
    const pid_t first = runOn();
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(first);
    for (int i = 0; i < 500 && std::filesystem::exists(task); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(task));
    EXPECT_NE(runOn(), first);
}

} // namespace
