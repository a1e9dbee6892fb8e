// A download's end is reported to the scan from inside the component's events: the component has
// finished with that download by then, so the scan may start the next one into the same file.
#include "app/scan/scan_download.h"

#include "app/scan/site_scanner.h"
#include "webread/http/win_http.h"

TScanDownloads::TScanDownloads(TWinHTTP &Http) : FHttp(Http) {
    FHttp.SetAcceptTypes("text/html");
    FHttp.SetInternetOptions(TInternetOptions{ioIgnoreRedirectToHTTPS, ioKeepConnection});
    // A typical page then goes to the scratch file in one write rather than in many small ones.
    FHttp.SetTransferBufferSize(64 * 1024);
    FHttp.AcceptRedirect = [this](const AnsiString &NewUrl) {
        std::lock_guard lock(FLock);
        return NewUrl.starts_with(FSite);
    };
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
    FHttp.AcceptRedirect = nullptr;
    FHttp.OnRedirected = nullptr;
    FHttp.OnDone = nullptr;
    FHttp.OnAnyError = nullptr;
}

void TScanDownloads::Start(const AnsiString &Url, const AnsiString &OutputFile, const AnsiString &Site) {
    {
        std::lock_guard lock(FLock);
        FFinalUrl = Url;
        FSite = Site;
    }
    FHttp.SetURL(Url);
    FHttp.SetOutputFileName(OutputFile);
    if (!FHttp.StartRequest(false))
        ReportFailure();
}

void TScanDownloads::Abort() { FHttp.AbortRequest(true, true); }

void TScanDownloads::ReportFailure() {
    if (FScanner)
        FScanner->FetchFailed();
}
