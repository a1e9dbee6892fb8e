// The thread hand-off below the window layer: a route of the test's own (a queue served by one
// thread) stands in for the UI thread's message queue.
#include "platform/system/thread_dispatcher.h"

#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <variant>

namespace {

using TItem = std::variant<TThreadDispatcher::TPostedCall *, TThreadDispatcher::TSentCall *>;

// Serves the route on a thread of its own; Close drops what is still queued and releases senders.
class TQueueRoute : public TThreadDispatcher::TRoute {
  public:
    TQueueRoute() : FThread([this] { Serve(); }) { TThreadDispatcher::SetRoute(this); }
    ~TQueueRoute() override {
        Close();
        TThreadDispatcher::SetRoute(nullptr);
    }
    std::thread::id ServingThread() const { return FThread.get_id(); }

    bool OnUIThread() const override { return std::this_thread::get_id() == FThread.get_id(); }
    void Post(TThreadDispatcher::TPostedCall *Call) override {
        std::lock_guard lock(FLock);
        if (FClosed) {
            TThreadDispatcher::DiscardPosted(Call);
            return;
        }
        FQueue.emplace_back(Call);
        FSignal.notify_all();
    }
    void Send(TThreadDispatcher::TSentCall *Call) override {
        std::unique_lock lock(FLock);
        if (FClosed)
            return;
        FQueue.emplace_back(Call);
        FSignal.notify_all();
        // Finished, not Ran: Ran is raised before the call runs, and a wake-up in between would
        // let the sender's frame go while the call still uses it.
        FSignal.wait(lock, [&] { return FFinished.count(Call) != 0 || FClosed; });
        FFinished.erase(Call);
    }
    bool ProcessMessages() override { return !FClosed; }

    // Stops serving after what is queued now; with Drop, throws the queue away instead.
    void Close(bool Drop = false) {
        {
            std::lock_guard lock(FLock);
            if (FClosed)
                return;
            FDrop = Drop;
            FStopping = true;
            FSignal.notify_all();
        }
        FThread.join();
    }
    // Holds the serving thread until Resume, so that calls queue up.
    void Pause() {
        std::lock_guard lock(FLock);
        FPaused = true;
    }
    void Resume() {
        std::lock_guard lock(FLock);
        FPaused = false;
        FSignal.notify_all();
    }

  private:
    void Serve() {
        std::unique_lock lock(FLock);
        for (;;) {
            FSignal.wait(lock, [&] { return (!FQueue.empty() && !FPaused && !FDrop) || FStopping; });
            if (FDrop || (FStopping && FQueue.empty()))
                break;
            TItem item = FQueue.front();
            FQueue.pop_front();
            lock.unlock();
            if (auto *posted = std::get_if<TThreadDispatcher::TPostedCall *>(&item))
                TThreadDispatcher::RunPosted(*posted);
            else
                TThreadDispatcher::RunSent(std::get<TThreadDispatcher::TSentCall *>(item));
            lock.lock();
            if (auto *sent = std::get_if<TThreadDispatcher::TSentCall *>(&item))
                FFinished.insert(*sent);
            FSignal.notify_all();
        }
        FClosed = true;
        for (TItem &item : FQueue)
            if (auto *posted = std::get_if<TThreadDispatcher::TPostedCall *>(&item))
                TThreadDispatcher::DiscardPosted(*posted);
        FQueue.clear();
        FSignal.notify_all();
    }
    std::mutex FLock;
    std::condition_variable FSignal;
    std::deque<TItem> FQueue;
    std::set<TThreadDispatcher::TSentCall *> FFinished;
    bool FPaused = false, FStopping = false, FDrop = false, FClosed = false;
    std::thread FThread;
};

TEST(ThreadDispatcher, WithoutAUiSideNothingRunsAndNothingLeaks) {
    auto token = std::make_shared<int>(1);
    bool ran = false;
    TThreadDispatcher::Post([token, &ran] { ran = true; });
    EXPECT_FALSE(TThreadDispatcher::Send([&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(TThreadDispatcher::OnUIThread());
    EXPECT_FALSE(TThreadDispatcher::ProcessMessages());
}

TEST(ThreadDispatcher, CallsRunOnTheUiThreadInOrderAndSendWaitsForItsCall) {
    TQueueRoute route;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    route.Pause();
    TThreadDispatcher::Post([&] {
        order.push_back(1);
        ranOn.push_back(std::this_thread::get_id());
    });
    TThreadDispatcher::Post([&] { order.push_back(2); });
    std::thread resume([&] { route.Resume(); });
    EXPECT_TRUE(TThreadDispatcher::Send([&] {
        order.push_back(3);
        ranOn.push_back(std::this_thread::get_id());
    }));
    resume.join();
    // Send came back only after its call, and after what was posted before it.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{route.ServingThread(), route.ServingThread()}));
}

TEST(ThreadDispatcher, AnExceptionOfASentCallReachesTheSender) {
    TQueueRoute route;
    try {
        TThreadDispatcher::Send([] { throw Exception("refused"); });
        ADD_FAILURE() << "the exception was lost";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "refused");
    }
}

TEST(ThreadDispatcher, OnTheUiThreadSendRunsTheCallAtOnce) {
    TQueueRoute route;
    bool direct = false;
    TThreadDispatcher::Post([&] {
        // Queued behind nothing: had it gone through the queue it would wait for itself.
        direct = TThreadDispatcher::OnUIThread() && TThreadDispatcher::Send([] {});
    });
    route.Close();
    EXPECT_TRUE(direct);
}

TEST(ThreadDispatcher, AShutDownReleasesTheSenderAndFreesPostedCalls) {
    TQueueRoute route;
    auto token = std::make_shared<int>(1);
    route.Pause();
    TThreadDispatcher::Post([token] {});
    EXPECT_EQ(token.use_count(), 2);
    bool ran = false;
    // Whether the send is queued before or after the drop, it comes back without its call.
    std::thread closer([&] { route.Close(true); });
    const bool sent = TThreadDispatcher::Send([&] { ran = true; });
    closer.join();
    EXPECT_FALSE(sent);
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
