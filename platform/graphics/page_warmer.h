// Makes memory present ahead of its first use, from a thread of its own. On some machines (virtual
// ones with dear page faults) the first touch of a page costs tens of microseconds, and a window
// that grows into a screen-sized buffer touched hundreds of new pages in the middle of a repaint.
// The pages' contents are not changed, so their owner may go on using the memory meanwhile.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

// What kind of memory is warmed.
enum class TWarmMemory {
    Private,   // the program's own, advised for huge pages (where a write after the warming costs nothing more)
    Shared,    // another process maps it too: its pages are kept as they are
    Populated, // made present already by its allocator: only the first write to each page is left to take
};

class TPageWarmer {
  public:
    TPageWarmer() = default;
    ~TPageWarmer() { Stop(); }
    TPageWarmer(const TPageWarmer &) = delete;
    TPageWarmer &operator=(const TPageWarmer &) = delete;

    // Starts on [Begin, Begin + Size), after stopping an earlier start. Advice only: when no thread
    // can be made, nothing is warmed.
    void Start(void *Begin, size_t Size, TWarmMemory Kind);
    // Waits for the thread to finish its pages.
    void Wait();
    // Ends the warming early and waits: the memory is about to go.
    void Stop();

  private:
    std::thread FThread;
    std::atomic<bool> FStopping{false};
};
