// The scan's downloads over the HTTP client component: the component is set up as the scan window
// wants it (HTML accepted, http-to-https redirects followed, connections kept), each download is
// kept in memory up to the scan's page limit, and its end is reported to the scan with the bytes.
// Downloads started while others run are queued behind them on the component's worker.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <deque>
#include <memory>

class TSiteScanner;
class TWinHTTP;

class TScanDownloads {
  public:
    // Sets up Http and takes over its OnDone, OnAnyError and OnRedirected events.
    explicit TScanDownloads(TWinHTTP &Http);
    ~TScanDownloads();
    TScanDownloads(const TScanDownloads &) = delete;
    TScanDownloads &operator=(const TScanDownloads &) = delete;

    void SetScanner(TSiteScanner *Scanner) { FScanner = Scanner; }
    // Starts the download, or queues it behind those still running; a refusal of the component is
    // reported as a failed page at once. A redirect to an address that does not begin with Site is
    // not followed: the page fails before any request leaves the site.
    void Start(const AnsiString &Url, const AnsiString &Site);
    // Stops the downloads in progress or queued; they report nothing more.
    void Abort();

  private:
    // Where one download finally came from: written by the worker on each redirect, read once the
    // download has been reported (the report is handed over after the last redirect).
    struct TFinalUrl {
        AnsiString Url;
    };
    void ReportFailure();
    // The final address of the download being reported.
    AnsiString TakeFinalUrl();

    TWinHTTP &FHttp;
    TSiteScanner *FScanner = nullptr;
    // One per download started and not yet reported, in order.
    std::deque<std::shared_ptr<TFinalUrl>> FRunning;
};
