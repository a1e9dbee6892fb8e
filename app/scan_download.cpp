// A failed download is reported to the scan through the UI queue rather than from inside the
// component's error event: the component still tidies up that download's file after the event, and
// the next download writes to the same scratch file.
#include "app/scan_download.h"

#include "app/site_scanner.h"
#include "platform/ui/thread_dispatcher.h"
#include "webread/http/win_http.h"

TScanDownloads::TScanDownloads(TWinHTTP &Http) : FHttp(Http), FAlive(std::make_shared<bool>(true)) {
    FHttp.SetAcceptTypes("text/html");
    FHttp.SetInternetOptions(TInternetOptions{ioIgnoreRedirectToHTTPS, ioKeepConnection});
    FHttp.OnRedirected = [this](TObject *, const AnsiString &NewUrl) {
        std::lock_guard lock(FLock);
        FFinalUrl = NewUrl;
    };
    FHttp.OnDone = [this](TObject *, const AnsiString &ContentType, int, TStream *) {
        TFetchedPage page;
        {
            std::lock_guard lock(FLock);
            page.FinalUrl = FFinalUrl;
        }
        page.ContentType = ContentType;
        if (FScanner)
            FScanner->PageFetched(page);
    };
    FHttp.OnAnyError = [this](TObject *) { ReportFailure(); };
}

TScanDownloads::~TScanDownloads() {
    FHttp.OnRedirected = nullptr;
    FHttp.OnDone = nullptr;
    FHttp.OnAnyError = nullptr;
}

void TScanDownloads::Start(const AnsiString &Url, const AnsiString &OutputFile) {
    ++FGeneration;
    {
        std::lock_guard lock(FLock);
        FFinalUrl = Url;
    }
    FHttp.SetURL(Url);
    FHttp.SetOutputFileName(OutputFile);
    if (!FHttp.StartRequest(false))
        ReportFailure();
}

void TScanDownloads::Abort() {
    ++FGeneration;
    FHttp.AbortRequest(true, true);
}

void TScanDownloads::ReportFailure() {
    std::weak_ptr<bool> alive = FAlive;
    std::uint64_t generation = FGeneration;
    TThreadDispatcher::Post([this, alive, generation] {
        if (alive.expired() || generation != FGeneration || !FScanner)
            return;
        FScanner->FetchFailed();
    });
}
