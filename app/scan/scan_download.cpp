// A download's end goes from the component's worker to the reader thread, and from there to the
// scan on the UI thread, in the order the downloads were started. The body stays in memory (no output
// file) and goes no further than the reader: a page costs no file to create, write, read and remove,
// and the UI thread never handles its bytes.
#include "app/scan/scan_download.h"

#include "app/scan/site_scanner.h"
#include "platform/core/streams.h"
#include "platform/system/kept_threads.h"
#include "platform/system/thread_dispatcher.h"
#include "webread/html/page_decoding.h"
#include "webread/http/body_stream.h"
#include "webread/http/win_http.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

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
// Bodies waiting for the reader hold the worker back past this many bytes, so that a run of large
// pages cannot pile up in memory.
constexpr std::size_t MaxWaitingBytes = 64 << 20;

// The threads that read pages, kept from one scan window to the next: a window opened again at once
// reads on the thread the last one read on, which the scheduler has placed away from the downloads
// already; after a pause, on a new thread (see TKeptThreads).
// Never destroyed: a reading whose window was never closed (a process that ends from elsewhere) must
// not hold the process's end, as joining its thread would.
TKeptThreads &Readers() {
    static TKeptThreads *const readers = new TKeptThreads("page reader");
    return *readers;
}

} // namespace

// The reading and the two queues either side of it. Shared with the hooks of downloads still running,
// which may outlive the downloads object; the reading itself ends with that object.
class TScanDownloads::TReadingLine {
  public:
    // Wake: called on the reader thread when pages are ready and none were waiting for the UI.
    explicit TReadingLine(std::function<void()> Wake) : FWake(std::move(Wake)) {}

    void Start() {
        {
            std::lock_guard lock(FLock);
            if (FRunning || FQuit)
                return;
            FRunning = true;
        }
        Launch();
    }
    void Quit() {
        std::unique_lock lock(FLock);
        FQuit = true;
        FWake = nullptr;
        FReady.notify_all();
        FRoom.notify_all();
        FStopped.wait(lock, [this] { return !FRunning; });
    }
    // Any thread: an ended download, behind those sent before. The worker (MayWait) waits while too
    // many bytes wait for the reader.
    void Send(TEnded Ended, bool MayWait) {
        bool relaunch = false;
        {
            std::unique_lock lock(FLock);
            if (MayWait)
                FRoom.wait(lock, [&] {
                    return FInBytes < MaxWaitingBytes || FQuit || Ended.Generation != FGeneration;
                });
            if (Ended.Generation != FGeneration)
                return;
            Ended.Final->Sent = true;
            FInBytes += Ended.Body.size();
            const bool more = Ended.More;
            FIn.push_back(std::move(Ended));
            // The reading ended while it had nothing to do (a slow download): it starts again.
            if (!FRunning && !FQuit) {
                FRunning = true;
                relaunch = true;
            } else if (more && !FAsleep && FIn.size() < ReadBatch) {
                return;
            }
        }
        if (relaunch)
            Launch();
        else
            FReady.notify_one();
    }
    // UI thread: what was sent before is dropped, and what comes of it later.
    void Clear(unsigned Generation) {
        std::lock_guard lock(FLock);
        FGeneration = Generation;
        FIn.clear();
        FInBytes = 0;
        FOut.clear();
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
        return ended;
    }

  private:
    void Launch() {
        Readers().Run([this] { Run(); });
    }
    // Under the lock: the reading ends here. Nothing of this object may be touched after.
    void Stopped() {
        FRunning = false;
        FStopped.notify_all();
    }
    void Run() {
        using Clock = std::chrono::steady_clock;
        TPageReader reader;
        for (;;) {
            TEnded ended;
            std::function<void()> wake;
            {
                std::unique_lock lock(FLock);
                // Pages ready and not yet announced wait for company until their time is up.
                const auto due = FFirstReady + GatherTime;
                auto hasWork = [this] { return FQuit || !FIn.empty(); };
                if (Gathering()) {
                    FReady.wait_until(lock, due, hasWork);
                } else if (!hasWork()) {
                    // More downloads end soon and hand their pages over unannounced: a nap, then
                    // a sleep that the next page ends.
                    if (FMoreComing)
                        FReady.wait_for(lock, ReadNap, hasWork);
                    // Idle past the keep-alive (the scan is over, or a download is slow), the
                    // reading ends and lets its thread go; the next page starts it again, on a new
                    // thread after a pause, which the scheduler places on an idle processor.
                    FAsleep = true;
                    const bool woken = FReady.wait_for(lock, TKeptThreads::DefaultKeepAlive, hasWork);
                    FAsleep = false;
                    if (!woken) {
                        Stopped();
                        return;
                    }
                }
                if (FQuit) {
                    Stopped();
                    return;
                }
                if (FIn.empty()) {
                    wake = Announce();
                } else {
                    ended = std::move(FIn.front());
                    FIn.pop_front();
                    FInBytes -= ended.Body.size();
                    FMoreComing = ended.More;
                    FRoom.notify_all();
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
                FOut.push_back(std::move(ended));
                const auto now = Clock::now();
                if (!Gathering())
                    FFirstReady = now;
                // Nothing else on its way: no reason to wait for company.
                const bool last = !FMoreComing && FIn.empty();
                if (last || FOut.size() >= GatherPages || now >= FFirstReady + GatherTime)
                    wake = Announce();
            }
            if (wake)
                wake();
        }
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
    std::size_t FInBytes = 0;
    // When the first page not yet announced was ready.
    std::chrono::steady_clock::time_point FFirstReady;
    unsigned FGeneration = 0;
    bool FWakePosted = false;
    // The last download taken had another queued behind it; the reader sleeps without a timeout.
    bool FMoreComing = false;
    bool FAsleep = false;
    bool FQuit = false;
    // The reading runs on a thread of Readers(): from Start (or a page sent while it was not
    // running) until Quit has stopped it or it has been idle for the keep-alive.
    bool FRunning = false;
    std::condition_variable FStopped;
    std::function<void()> FWake;
};

TScanDownloads::TScanDownloads(TWinHTTP &Http) : FHttp(Http) {
    FHttp.SetAcceptTypes("text/html");
    FHttp.SetInternetOptions(TInternetOptions{ioIgnoreRedirectToHTTPS, ioKeepConnection});
    // A typical page then arrives in one read rather than in many small ones.
    FHttp.SetTransferBufferSize(64 * 1024);
    FHttp.SetOutputFileName("");
    // A larger body is not read at all: the download fails and the scan skips the page.
    FHttp.SetMaxBodySize(scan::MaxPageBytes);
    SetPageDeadline(scan::DefaultPageDeadlineSeconds);
    FLine = std::make_shared<TReadingLine>([this, alive = std::weak_ptr<int>(FAlive)] {
        TThreadDispatcher::Post([this, alive] {
            if (!alive.expired())
                TakeReadPages();
        });
    });
    // Downloads end here only when their worker could not hand them over itself.
    FHttp.OnDone = [this](TObject *, const AnsiString &ContentType, int, TStream *Body) {
        SendFromEvent(true, ContentType, Body);
    };
    FHttp.OnAnyError = [this](TObject *) { SendFromEvent(false, {}, nullptr); };
}

void TScanDownloads::SetPageDeadline(int Seconds) {
    FHttp.Timeouts()->TotalTimeout = Seconds > 0 ? static_cast<int>(std::min(Seconds, 24 * 3600)) * 1000 : 0;
}

TScanDownloads::~TScanDownloads() {
    FHttp.AcceptRedirect = nullptr;
    FHttp.OnRedirected = nullptr;
    FHttp.OnWorkerDone = nullptr;
    FHttp.OnDone = nullptr;
    FHttp.OnAnyError = nullptr;
    FLine->Quit();
}

void TScanDownloads::Start(const AnsiString &Url, const AnsiString &Site) {
    FLine->Start();
    // Each transfer keeps the handlers it was started with: they write to its own record.
    auto finalUrl = std::make_shared<TFinalUrl>();
    finalUrl->Url = Url;
    FHttp.AcceptRedirect = [Site, finalUrl](const AnsiString &NewUrl) {
        if (NewUrl.starts_with(Site))
            return true;
        finalUrl->Refused = NewUrl;
        return false;
    };
    FHttp.OnRedirected = [finalUrl](TObject *, const AnsiString &NewUrl) { finalUrl->Url = NewUrl; };
    FHttp.OnWorkerDone = [line = FLine, finalUrl, generation = FAborts](TWinHTTPOutcome &Outcome) {
        TEnded ended{generation,           finalUrl, Outcome.Ok,   Outcome.Status,
                     Outcome.ContentType, {},       {},           Outcome.More,
                     Outcome.CertificateRefused};
        if (Outcome.Ok && Outcome.Body)
            webread::http::TakeBody(Outcome.Body, ended.Body);
        line->Send(std::move(ended), true);
        return true;
    };
    FHttp.SetURL(Url);
    FRunning.push_back(finalUrl);
    // A refusal is a failed page, in its place behind the downloads before it.
    if (!FHttp.QueueRequest())
        FLine->Send({FAborts, finalUrl, false, -1, {}, {}, {}, false}, false);
}

void TScanDownloads::SendFromEvent(bool Ok, const AnsiString &ContentType, TStream *Body) {
    auto unsent = std::find_if(FRunning.begin(), FRunning.end(), [](const auto &f) { return !f->Sent; });
    if (unsent == FRunning.end())
        return;
    TEnded ended{FAborts, *unsent, Ok, -1, ContentType, {}, {}, false};
    if (Ok && Body)
        webread::http::TakeBody(Body, ended.Body);
    FLine->Send(std::move(ended), false);
}

void TScanDownloads::Abort() {
    FHttp.AbortRequest(true, true);
    FRunning.clear();
    ++FAborts;
    FLine->Clear(FAborts);
}

void TScanDownloads::TakeReadPages() {
    // One wake at a time: the reader posts the next only once this loop has found nothing more, so a
    // report that runs the UI queue (a turn for paints, a question) never has the pages behind it
    // handed over first.
    while (std::optional<TEnded> ended = FLine->Take())
        if (ended->Generation == FAborts)
            Deliver(std::move(*ended));
}

void TScanDownloads::Deliver(TEnded Ended) {
    if (!FRunning.empty())
        FRunning.pop_front();
    if (Ended.Ok) {
        TFetchedPage page;
        page.FinalUrl = Ended.Final->Url;
        page.ContentType = Ended.ContentType;
        page.Read = std::move(Ended.Page);
        Report(std::move(page));
        return;
    }
    // Only an error answer's status says why; a cut body or no answer at all says nothing.
    const int status = Ended.Status;
    FLastFailure = {Ended.Final->Url, status == 200 || status == 206 || status < 0 ? 0 : status,
                    Ended.Final->Refused, Ended.CertificateRefused};
    Report(std::nullopt);
}

void TScanDownloads::Report(std::optional<TFetchedPage> Page) {
    if (BeforeReport) {
        const unsigned aborts = FAborts;
        BeforeReport();
        if (aborts != FAborts)
            return;
    }
    if (!FScanner)
        return;
    if (Page)
        FScanner->PageFetched(std::move(*Page));
    else
        FScanner->FetchFailed();
}
