// A download's end is reported to the scan from inside the component's events: the component has
// finished with that download by then, so the scan may start the next one. The body stays in memory
// (no output file): a page costs no file to create, write, read and remove.
#include "app/scan/scan_download.h"

#include "app/scan/site_scanner.h"
#include "platform/core/streams.h"
#include "webread/http/body_stream.h"
#include "webread/http/win_http.h"

#include <algorithm>

TScanDownloads::TScanDownloads(TWinHTTP &Http) : FHttp(Http) {
    FHttp.SetAcceptTypes("text/html");
    FHttp.SetInternetOptions(TInternetOptions{ioIgnoreRedirectToHTTPS, ioKeepConnection});
    // A typical page then arrives in one read rather than in many small ones.
    FHttp.SetTransferBufferSize(64 * 1024);
    FHttp.SetOutputFileName("");
    // A larger body is not read at all: the download fails and the scan skips the page.
    FHttp.SetMaxBodySize(scan::MaxPageBytes);
    SetPageDeadline(scan::DefaultPageDeadlineSeconds);
    FHttp.OnDone = [this](TObject *, const AnsiString &ContentType, int, TStream *Body) {
        TFetchedPage page;
        page.FinalUrl = TakeFinalUrl();
        page.ContentType = ContentType;
        page.Body.emplace();
        webread::http::TakeBody(Body, *page.Body);
        Report(std::move(page));
    };
    FHttp.OnAnyError = [this](TObject *) { ReportFailure(); };
    FHttp.OnHTTPError = [this](TObject *, int Status, TStream *) { FLastFailure.Status = Status; };
}

void TScanDownloads::SetPageDeadline(int Seconds) {
    FHttp.Timeouts()->TotalTimeout = Seconds > 0 ? static_cast<int>(std::min(Seconds, 24 * 3600)) * 1000 : 0;
}

TScanDownloads::~TScanDownloads() {
    FHttp.AcceptRedirect = nullptr;
    FHttp.OnRedirected = nullptr;
    FHttp.OnDone = nullptr;
    FHttp.OnAnyError = nullptr;
    FHttp.OnHTTPError = nullptr;
}

void TScanDownloads::Start(const AnsiString &Url, const AnsiString &Site) {
    // Each transfer keeps the redirect handlers it was started with: they write to its own record.
    auto finalUrl = std::make_shared<TFinalUrl>(TFinalUrl{Url});
    FHttp.AcceptRedirect = [Site, finalUrl](const AnsiString &NewUrl) {
        if (NewUrl.starts_with(Site))
            return true;
        finalUrl->Refused = NewUrl;
        return false;
    };
    FHttp.OnRedirected = [finalUrl](TObject *, const AnsiString &NewUrl) { finalUrl->Url = NewUrl; };
    FHttp.SetURL(Url);
    FRunning.push_back(finalUrl);
    if (!FHttp.QueueRequest()) {
        FRunning.pop_back();
        if (FScanner)
            FScanner->FetchFailed();
    }
}

void TScanDownloads::Abort() {
    FHttp.AbortRequest(true, true);
    FRunning.clear();
    ++FAborts;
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

AnsiString TScanDownloads::TakeFinalUrl() {
    if (FRunning.empty())
        return {};
    AnsiString url = std::move(FRunning.front()->Url);
    FRunning.pop_front();
    return url;
}

void TScanDownloads::ReportFailure() {
    FLastFailure = {};
    if (!FRunning.empty()) {
        FLastFailure.OffSiteRedirect = FRunning.front()->Refused;
        FLastFailure.Url = FRunning.front()->Url;
    }
    TakeFinalUrl();
    Report(std::nullopt);
}
