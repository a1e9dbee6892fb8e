// The worker-thread component: a worker per start, calls handed to the UI thread, stops that
// never kill and never let a stopped run's call through.
#include "platform/display/testing/ui_pump.h"
#include "webread/http/win_thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class WinThreadTest : public httptest::UiFixture {};

} // namespace

TEST_F(WinThreadTest, EachStartRunsOnAWorkerAndHandsTheEndToTheUiThread) {
    TCustomWinThread t(nullptr);
    std::atomic<int> runs{0};
    std::vector<std::thread::id> workers;
    std::vector<bool> endOnUi;
    t.SetExecuteHandler([&](TObject *) {
        ++runs;
        workers.push_back(std::this_thread::get_id());
    });
    t.SetTerminateHandler([&](TObject *Sender) {
        EXPECT_EQ(Sender, &t);
        endOnUi.push_back(IsUIThread() && std::this_thread::get_id() == UiThread);
    });
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(PumpUntil([&] { return endOnUi.size() == 1; }));
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(PumpUntil([&] { return endOnUi.size() == 2; }));
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_NE(workers[0], UiThread);
    EXPECT_NE(workers[1], UiThread);
    EXPECT_EQ(endOnUi, (std::vector<bool>{true, true}));
}

TEST_F(WinThreadTest, ExceptionsOfTheWorkerReachTheExceptionHandlerOnTheUiThread) {
    TCustomWinThread t(nullptr);
    AnsiString caught;
    bool ended = false;
    t.SetExecuteHandler([](TObject *) { throw Exception("worker failed"); });
    t.SetExceptionHandler([&](TObject *, std::exception_ptr E) {
        EXPECT_TRUE(IsUIThread());
        try {
            std::rethrow_exception(E);
        } catch (const Exception &ex) {
            caught = ex.Message();
        }
    });
    t.SetTerminateHandler([&](TObject *) { ended = true; });
    t.Start();
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    EXPECT_EQ(caught, "worker failed");
}

TEST_F(WinThreadTest, StartingFromTheTerminateHandlerStartsTheNextRun) {
    TCustomWinThread t(nullptr);
    std::atomic<int> runs{0};
    int ends = 0;
    t.SetExecuteHandler([&](TObject *) { ++runs; });
    t.SetTerminateHandler([&](TObject *) {
        if (++ends < 5)
            t.Start(); // the worker that called us is still waiting for this handler
    });
    t.Start();
    ASSERT_TRUE(PumpUntil([&] { return ends == 5; }));
    EXPECT_EQ(runs, 5);
}

TEST_F(WinThreadTest, HardStopReleasesABlockedWorkerAndDropsItsCalls) {
    TCustomWinThread t(nullptr);
    std::atomic<bool> woken{false};
    std::atomic<bool> inside{false};
    int uiCalls = 0;
    bool ended = false;
    t.SetExecuteHandler([&](TObject *) {
        std::mutex m;
        std::condition_variable cv;
        t.SetWakeUp([&] {
            std::lock_guard lock(m);
            woken = true;
            cv.notify_all();
        });
        inside = true;
        {
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return woken.load(); });
        }
        t.SetWakeUp({});
        t.Synchronize([&] { ++uiCalls; }); // refused: the run was stopped
    });
    t.SetTerminateHandler([&](TObject *) { ended = true; });
    t.Start();
    for (int i = 0; i < 500 && !inside; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(inside);
    auto start = std::chrono::steady_clock::now();
    t.Terminate(true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(woken);
    PumpFor(50);
    EXPECT_EQ(uiCalls, 0);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(t.Running());
}

TEST_F(WinThreadTest, SoftStopIsSeenByTheWorkerWhichStillReportsOnTheUiThread) {
    TCustomWinThread t(nullptr);
    std::atomic<bool> sawStop{false}, inside{false};
    bool ended = false;
    t.SetExecuteHandler([&](TObject *) {
        inside = true;
        for (int i = 0; i < 1000 && !t.GetTerminated(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawStop = t.GetTerminated();
    });
    t.SetTerminateHandler([&](TObject *) { ended = true; });
    t.Start();
    for (int i = 0; i < 500 && !inside; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    t.Terminate(false);
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    EXPECT_TRUE(sawStop);
}

TEST_F(WinThreadTest, DestroyingANeverStartedComponentRunsNoHandler) {
    bool ran = false;
    {
        TCustomWinThread t(nullptr);
        t.SetExecuteHandler([&](TObject *) { ran = true; });
        t.SetTerminateHandler([&](TObject *) { ran = true; });
        EXPECT_TRUE(t.GetSuspended());
    }
    PumpFor(20);
    EXPECT_FALSE(ran);
}

TEST_F(WinThreadTest, WaitingStartHandlesCallsAndTimesOut) {
    TCustomWinThread t(nullptr);
    t.SetWaitThread(true);
    int progress = 0;
    t.SetExecuteHandler([&](TObject *) { t.Synchronize([&] { ++progress; }); });
    EXPECT_TRUE(t.Start()); // the call reaches the UI thread while Start waits
    EXPECT_EQ(progress, 1);

    std::atomic<bool> release{false};
    t.SetExecuteHandler([&](TObject *) {
        t.SetWakeUp([&] { release = true; });
        for (int i = 0; i < 5000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        t.SetWakeUp({});
    });
    struct Case {
        bool Terminate;
        bool Result;
    } cases[] = {{true, false}, {false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Terminate);
        release = false;
        int fired = 0;
        t.SetWaitTimeout(100);
        t.OnWaitTimeoutExpired = [&](TObject *, bool &TerminateThread) {
            ++fired;
            TerminateThread = c.Terminate;
        };
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(t.Start(), c.Result);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(fired, 1);
        EXPECT_GE(took, std::chrono::milliseconds(95));
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_EQ(release.load(), c.Terminate); // a hard stop woke the worker
        release = true;
    }
}

TEST_F(WinThreadTest, PriorityMapsThroughTheTable) {
    TCustomWinThread t(nullptr);
    EXPECT_EQ(t.GetPriority(), tpNormal);
    t.SetPriority(tpLower);
    t.Start(); // a fresh thread object keeps the priority
    EXPECT_EQ(t.GetPriority(), tpLower);
}

// Workers are kept between runs: a run at a lowered priority must not leave the next normal run
// on a thread that cannot be raised back.
TEST_F(WinThreadTest, ARunAfterALoweredOneRunsAtNormalPriority) {
    TCustomWinThread t(nullptr);
    std::vector<int> nice;
    std::atomic<bool> ended{false};
    t.SetExecuteHandler([&](TObject *) {
        errno = 0;
        nice.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    });
    t.SetTerminateHandler([&](TObject *) { ended = true; });
    for (TThreadPriority priority : {tpLowest, tpNormal}) {
        ended = false;
        t.SetPriority(priority);
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(PumpUntil([&] { return ended && !t.Running(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the worker goes back to idle
    }
    EXPECT_EQ(nice, (std::vector<int>{2, 0}));
}

// An idle worker watches for the next start for a moment before it sleeps. A start may come just as
// the watch ends, or while another start is waiting for the same worker: every start still runs.
TEST_F(WinThreadTest, EveryStartRunsWhateverTheGapSinceTheLastRun) {
    TCustomWinThread first(nullptr), second(nullptr);
    std::atomic<int> runs{0};
    int ends = 0;
    for (TCustomWinThread *t : {&first, &second}) {
        t->SetExecuteHandler([&](TObject *) { ++runs; });
        t->SetTerminateHandler([&](TObject *) { ++ends; });
    }
    const int gapsUs[] = {0, 300, 1500, 1900, 2000, 2100, 2500, 4000};
    int expected = 0;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < std::size(gapsUs); ++i) {
            const int gap = gapsUs[i];
            std::this_thread::sleep_for(std::chrono::microseconds(gap));
            ASSERT_TRUE(first.Start());
            ++expected;
            if ((i + round) % 2 == 0) { // two starts at once: more runs than watching workers
                ASSERT_TRUE(second.Start());
                ++expected;
            }
            ASSERT_TRUE(PumpUntil([&] { return ends == expected; })) << "gap " << gap << " us, round " << round;
        }
    }
    EXPECT_EQ(runs, expected);
}

// FreeOnTerminate: the owner (with the component) is freed once the run's end has been handled,
// and only then; without it the owner stays.
TEST_F(WinThreadTest, FreeOnTerminateFreesTheOwnerAfterTheTerminateHandler) {
    struct TWatched : TComponent {
        bool *Freed;
        TWatched(bool *F) : TComponent(nullptr), Freed(F) {}
        ~TWatched() override { *Freed = true; }
    };
    for (bool freeOnTerminate : {true, false}) {
        SCOPED_TRACE(freeOnTerminate);
        bool freed = false, ended = false, freedDuringHandler = true;
        auto *owner = new TWatched(&freed);
        auto *t = new TCustomWinThread(owner);
        t->SetFreeOnTerminate(freeOnTerminate);
        t->SetTerminateHandler([&](TObject *) {
            freedDuringHandler = freed;
            ended = true;
        });
        ASSERT_TRUE(t->Start());
        ASSERT_TRUE(PumpUntil([&] { return ended; }));
        EXPECT_FALSE(freedDuringHandler) << "the handler runs with its component alive";
        PumpFor(20);
        EXPECT_EQ(freed, freeOnTerminate);
        if (!freeOnTerminate)
            delete owner;
    }
}
