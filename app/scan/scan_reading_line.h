// The line between the scan's downloads and the scan: the worker hands each ended download to a
// reader thread, which reads the page and queues it for the UI thread, in the order the downloads
// were started.
#pragma once

#include "app/scan/page_reader.h"
#include "app/scan/scan_download.h"
#include "webread/html/page_decoding.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace scan_line {

// Pages read wait this long at most for more to join them before the UI thread is woken: a wake
// costs the UI thread more than taking a page, and the downloads queued ahead keep the worker busy
// meanwhile. As many pages as this wake it at once.
constexpr auto GatherTime = std::chrono::milliseconds(2);
constexpr std::size_t GatherPages = 64;
// While the worker has more downloads queued, it wakes the reader once for this many pages (a wake
// costs the worker more than handing a page over), and the reader looks for pages on its own after
// ReadNap at the latest; once a nap finds nothing, the next page wakes it at once.
constexpr std::size_t ReadBatch = 8;
constexpr auto ReadNap = std::chrono::milliseconds(2);
// Bodies waiting for the reader and pages read waiting for the UI thread hold the worker back past
// this many bytes together, so that a run of large pages cannot pile up in memory however many
// downloads the scan keeps ahead.
constexpr std::size_t MaxWaitingBytes = 64 << 20;

// What an ended download holds while it waits in the line: its body, or the page read from it.
std::size_t HeldBytes(const TScanDownloads::TEnded &Ended);

} // namespace scan_line

// The reader thread and the two queues either side of it. Shared with the hooks of downloads still
// running, which may outlive the downloads object; the thread itself ends with that object.
class TScanDownloads::TReadingLine {
  public:
    // Wake: called on the reader thread when pages are ready and none were waiting for the UI.
    explicit TReadingLine(std::function<void()> Wake, std::size_t Budget = scan_line::MaxWaitingBytes)
        : FBudget(Budget), FWake(std::move(Wake)) {}

    void Start() {
        if (!FThread.joinable())
            FThread = std::thread([this] {
                pthread_setname_np(pthread_self(), "page reader");
                Run();
            });
    }
    void Quit() {
        {
            std::lock_guard lock(FLock);
            FQuit = true;
            FWake = nullptr;
        }
        FReady.notify_all();
        FRoom.notify_all();
        if (FThread.joinable())
            FThread.join();
    }
    // Any thread: an ended download, behind those sent before. The worker (MayWait) waits while too
    // many bytes wait in the line, for the reader or for the UI thread.
    void Send(TEnded Ended, bool MayWait) {
        {
            std::unique_lock lock(FLock);
            if (MayWait)
                FRoom.wait(lock, [&] { return FHeldBytes < FBudget || FQuit || Ended.Generation != FGeneration; });
            if (Ended.Generation != FGeneration)
                return;
            Ended.Final->Sent = true;
            FHeldBytes += scan_line::HeldBytes(Ended);
            const bool more = Ended.More;
            FIn.push_back(std::move(Ended));
            if (more && !FAsleep && FIn.size() < scan_line::ReadBatch)
                return;
        }
        FReady.notify_one();
    }
    // UI thread: what was sent before is dropped, and what comes of it later.
    void Clear(unsigned Generation) {
        std::lock_guard lock(FLock);
        FGeneration = Generation;
        FIn.clear();
        FOut.clear();
        FHeldBytes = 0;
        FRoom.notify_all();
    }
    // UI thread: the next page read, in order; none when the reader has none ready (the next one
    // ready then wakes the UI thread again).
    std::optional<TEnded> Take() {
        std::lock_guard lock(FLock);
        if (FOut.empty()) {
            FWakePosted = false;
            return std::nullopt;
        }
        TEnded ended = std::move(FOut.front());
        FOut.pop_front();
        Release(scan_line::HeldBytes(ended));
        return ended;
    }

  private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        TPageReader reader;
        for (;;) {
            TEnded ended;
            std::function<void()> wake;
            {
                std::unique_lock lock(FLock);
                // Pages ready and not yet announced wait for company until their time is up.
                const auto due = FFirstReady + scan_line::GatherTime;
                auto hasWork = [this] { return FQuit || !FIn.empty(); };
                if (Gathering()) {
                    FReady.wait_until(lock, due, hasWork);
                } else if (!hasWork()) {
                    // More downloads end soon and hand their pages over unannounced: a nap, then
                    // a sleep that the next page ends.
                    if (FMoreComing)
                        FReady.wait_for(lock, scan_line::ReadNap, hasWork);
                    FAsleep = true;
                    FReady.wait(lock, hasWork);
                    FAsleep = false;
                }
                if (FQuit)
                    return;
                if (FIn.empty()) {
                    wake = Announce();
                } else {
                    ended = std::move(FIn.front());
                    FIn.pop_front();
                    Release(scan_line::HeldBytes(ended));
                    FMoreComing = ended.More;
                }
            }
            if (wake) {
                wake();
                continue;
            }
            // What is no page (a picture, a file) is not read; the scan passes it over.
            if (ended.Ok && webread::html::IsPageMediaType(ended.ContentType))
                ended.Page = reader.Read(ended.Body, ended.ContentType, AnsiToWide(ended.Final->Url));
            ended.Body = std::string();
            {
                std::lock_guard lock(FLock);
                if (ended.Generation != FGeneration)
                    continue;
                FHeldBytes += scan_line::HeldBytes(ended);
                FOut.push_back(std::move(ended));
                const auto now = Clock::now();
                if (!Gathering())
                    FFirstReady = now;
                // Nothing else on its way: no reason to wait for company.
                const bool last = !FMoreComing && FIn.empty();
                if (last || FOut.size() >= scan_line::GatherPages || now >= FFirstReady + scan_line::GatherTime)
                    wake = Announce();
            }
            if (wake)
                wake();
        }
    }
    // Under the lock: Bytes left the line; a worker waiting for room may go on.
    void Release(std::size_t Bytes) {
        FHeldBytes -= std::min(Bytes, FHeldBytes);
        FRoom.notify_all();
    }
    // Pages are ready that the UI thread has not been told of.
    bool Gathering() const { return !FWakePosted && !FOut.empty(); }
    // Under the lock: the wake to post for the pages ready, if the UI thread is not told already.
    std::function<void()> Announce() {
        if (FWakePosted || FOut.empty())
            return nullptr;
        FWakePosted = true;
        return FWake;
    }

    std::mutex FLock;
    std::condition_variable FReady, FRoom;
    std::deque<TEnded> FIn, FOut;
    // What the ended downloads in FIn and FOut hold (HeldBytes), against FBudget.
    std::size_t FHeldBytes = 0;
    const std::size_t FBudget;
    // When the first page not yet announced was ready.
    std::chrono::steady_clock::time_point FFirstReady;
    unsigned FGeneration = 0;
    bool FWakePosted = false;
    // The last download taken had another queued behind it; the reader sleeps without a timeout.
    bool FMoreComing = false;
    bool FAsleep = false;
    bool FQuit = false;
    std::function<void()> FWake;
    std::thread FThread;
};
