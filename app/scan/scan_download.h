// The scan's downloads over the HTTP client component: the component is set up as the scan window
// wants it (HTML accepted, http-to-https redirects followed, connections kept), each download is
// kept in memory up to the scan's page limit, and its end is reported to the scan with the bytes.
// Downloads started while others run are queued behind them on the component's worker. While the
// reports come faster than the scan reads them they would leave the UI thread no moment for its
// paints and timers: the owner gets a call before each report to give them their turn.
#pragma once

#include "app/scan/site_scanner.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TWinHTTP;

class TScanDownloads {
  public:
    // Sets up Http and takes over its OnDone, OnAnyError and OnRedirected events.
    explicit TScanDownloads(TWinHTTP &Http);
    ~TScanDownloads();
    TScanDownloads(const TScanDownloads &) = delete;
    TScanDownloads &operator=(const TScanDownloads &) = delete;

    void SetScanner(TSiteScanner *Scanner) { FScanner = Scanner; }
    // Each download fails past this many seconds (0: no limit); a failed page is skipped.
    void SetPageDeadline(int Seconds);
    // Starts the download, or queues it behind those still running; a refusal of the component is
    // reported as a failed page at once. A redirect to an address that does not begin with Site is
    // not followed: the page fails before any request leaves the site.
    void Start(const AnsiString &Url, const AnsiString &Site);
    // Stops the downloads in progress or queued; they report nothing more (held reports included).
    void Abort();

    // Called before each report reaches the scan, outside of it; a report whose download was
    // stopped meanwhile is dropped.
    std::function<void()> BeforeReport;

    // Why the last failed download failed, as far as the server told: its HTTP status (0: no
    // answer), or the address off the site that it redirected to. The status arrives just after
    // the failure's report.
    struct TFailure {
        AnsiString Url;
        int Status = 0;
        AnsiString OffSiteRedirect;
    };
    const TFailure &LastFailure() const { return FLastFailure; }

  private:
    // Hands the page (or, without one, the failure) to the scan.
    void Report(std::optional<TFetchedPage> Page);
    // Where one download finally came from: written by the worker on each redirect, read once the
    // download has been reported (the report is handed over after the last redirect).
    struct TFinalUrl {
        AnsiString Url;
        AnsiString Refused{}; // a redirect off the site
    };
    void ReportFailure();
    // The final address of the download being reported.
    AnsiString TakeFinalUrl();

    TWinHTTP &FHttp;
    TSiteScanner *FScanner = nullptr;
    // One per download started and not yet reported, in order.
    std::deque<std::shared_ptr<TFinalUrl>> FRunning;
    // Counts the aborts, so that a report knows whether its download was stopped meanwhile.
    unsigned FAborts = 0;
    TFailure FLastFailure;
};
