// A download's end goes from the component's worker to the reader thread, and from there to the
// scan on the UI thread, in the order the downloads were started. The body stays in memory (no output
// file) and goes no further than the reader: a page costs no file to create, write, read and remove,
// and the UI thread never handles its bytes.
#include "app/scan/scan_download.h"

#include "app/scan/scan_reading_line.h"
#include "app/scan/site_scanner.h"
#include "platform/core/streams.h"
#include "platform/system/thread_dispatcher.h"
#include "webread/http/body_stream.h"
#include "webread/http/win_http.h"

#include <algorithm>

std::size_t scan_line::HeldBytes(const TScanDownloads::TEnded &Ended) {
    std::size_t bytes = Ended.Body.capacity();
    if (const std::optional<TReadPage> &page = Ended.Page) {
        bytes += page->Title.capacity() + page->Text.capacity() +
                 (page->MetaKeywords.capacity() + page->MetaDescription.capacity()) * sizeof(char16_t) +
                 page->Links.capacity() * sizeof(AnsiString);
        for (const AnsiString &link : page->Links)
            bytes += link.capacity();
    }
    return bytes;
}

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
