// The hand-off from worker threads to the UI thread: Post queues a call and returns at once; Send
// queues it and waits until the UI thread has run it (an exception it throws is rethrown in the
// sender). Called on the UI thread, Send runs the call directly. No thread is ever killed: a send
// still waiting when the UI side shuts down returns without the call having run.
//
// The calls travel on a route the UI layer lays when it starts (its message queue). Code below the
// UI layer (network, single instance, worker threads) hands calls over here without knowing the
// windows. Without a route nothing runs: Post drops the call and Send returns false.
#pragma once

#include <exception>
#include <functional>

class TThreadDispatcher {
  public:
    static void Post(std::function<void()> Call);
    // False when the call could not run because the UI side was shut down (or never started).
    static bool Send(const std::function<void()> &Call);
    // Whether the calling thread is the UI thread.
    static bool OnUIThread();
    // For a wait on the UI thread: handles everything queued for it. False once the program is
    // quitting (or there is no UI side).
    static bool ProcessMessages();
    // For a wait on the UI thread that must not run anything else (its caller is in the middle of
    // a change): the windows are repainted where they need it, input and queued calls wait.
    static void RepaintWhileWaiting();
    // For such a wait that lasts: the pointer shows that the program is busy until ShowBusy(false).
    static void ShowBusy(bool On);

    // A call on its way: Posted ones are owned by the route until run or discarded.
    struct TPostedCall {
        std::function<void()> Call;
    };
    struct TSentCall {
        const std::function<void()> *Call = nullptr;
        std::exception_ptr Error;
        bool Ran = false;
    };

    // The UI side's road to its thread.
    class TRoute {
      public:
        virtual ~TRoute() = default;
        virtual bool OnUIThread() const = 0;
        // Any thread: queues Call for the UI thread, which then runs RunPosted(Call), or
        // DiscardPosted(Call) when the queue is dropped first.
        virtual void Post(TPostedCall *Call) = 0;
        // A worker thread: has the UI thread run RunSent(Call) and waits for it; returns without
        // it when the UI side shuts down.
        virtual void Send(TSentCall *Call) = 0;
        virtual bool ProcessMessages() = 0;
        virtual void RepaintWhileWaiting() {}
        virtual void ShowBusy(bool On) { (void)On; }
    };
    // The UI layer lays its route once; nullptr takes it away.
    static void SetRoute(TRoute *Route);

    // The UI thread's side of the route.
    static void RunPosted(TPostedCall *Call);
    static void DiscardPosted(TPostedCall *Call);
    static void RunSent(TSentCall *Call);
};
