// A download's end is reported to the scan from inside the component's events: the component has
// finished with that download by then, so the scan may start the next one. The body stays in memory
// (no output file): a page costs no file to create, write, read and remove.
#include "app/scan/scan_download.h"

#include "app/scan/site_scanner.h"
#include "platform/core/streams.h"
#include "webread/http/win_http.h"

TScanDownloads::TScanDownloads(TWinHTTP &Http) : FHttp(Http) {
    FHttp.SetAcceptTypes("text/html");
    FHttp.SetInternetOptions(TInternetOptions{ioIgnoreRedirectToHTTPS, ioKeepConnection});
    // A typical page then arrives in one read rather than in many small ones.
    FHttp.SetTransferBufferSize(64 * 1024);
    FHttp.SetOutputFileName("");
    // A larger body is not read at all: the download fails and the scan skips the page.
    FHttp.SetMaxBodySize(app::scan::MaxPageBytes);
    FHttp.AcceptRedirect = [this](const AnsiString &NewUrl) {
        std::lock_guard lock(FLock);
        return NewUrl.starts_with(FSite);
    };
    FHttp.OnRedirected = [this](TObject *, const AnsiString &NewUrl) {
        std::lock_guard lock(FLock);
        FFinalUrl = NewUrl;
    };
    FHttp.OnDone = [this](TObject *, const AnsiString &ContentType, int, TStream *Body) {
        TFetchedPage page;
        {
            std::lock_guard lock(FLock);
            page.FinalUrl = FFinalUrl;
        }
        page.ContentType = ContentType;
        page.Body.emplace();
        if (Body) {
            page.Body->resize(static_cast<std::size_t>(Body->Size()));
            Body->Seek(0, soBeginning);
            Body->ReadBuffer(page.Body->data(), static_cast<std::int64_t>(page.Body->size()));
        }
        if (FScanner)
            FScanner->PageFetched(std::move(page));
    };
    FHttp.OnAnyError = [this](TObject *) { ReportFailure(); };
}

TScanDownloads::~TScanDownloads() {
    FHttp.AcceptRedirect = nullptr;
    FHttp.OnRedirected = nullptr;
    FHttp.OnDone = nullptr;
    FHttp.OnAnyError = nullptr;
}

void TScanDownloads::Start(const AnsiString &Url, const AnsiString &Site) {
    {
        std::lock_guard lock(FLock);
        FFinalUrl = Url;
        FSite = Site;
    }
    FHttp.SetURL(Url);
    if (!FHttp.StartRequest(false))
        ReportFailure();
}

void TScanDownloads::Abort() { FHttp.AbortRequest(true, true); }

void TScanDownloads::ReportFailure() {
    if (FScanner)
        FScanner->FetchFailed();
}
