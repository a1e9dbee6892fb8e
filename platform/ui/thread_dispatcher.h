// The hand-off from worker threads to the UI thread: Post queues a call and returns at once; Send
// queues it and waits until the UI thread has run it (an exception it throws is rethrown in the
// sender). Called on the UI thread, Send runs the call directly. No thread is ever killed: a send
// still waiting when the window manager is reset returns without the call having run.
#pragma once

#include <functional>

class TThreadDispatcher {
  public:
    static void Post(std::function<void()> Call);
    // False when the call could not run because the UI side was shut down.
    static bool Send(const std::function<void()> &Call);
};
