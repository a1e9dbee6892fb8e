// The scan's downloads over the HTTP client component: the component is set up as the scan window
// wants it (HTML accepted, http-to-https redirects followed, connections kept), each download is
// kept in memory up to the scan's page limit. Downloads started while others run are queued behind
// them on the component's worker, which hands each ended one straight to a reader thread: that
// thread reads the page (title, text, META fields, links), and the scan is given the pages read, in
// the order the downloads were started, failures among them. The UI thread is woken once for all the
// pages ready by then, and only looks their links up and stores them. While the
// reports come faster than the scan reads them they would leave the UI thread no moment for its
// paints and timers: the owner gets a call before each report to give them their turn.
#pragma once

#include "app/scan/site_scanner.h"
#include "platform/core/strings.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TStream;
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
    // answer), or the address off the site that it redirected to.
    struct TFailure {
        AnsiString Url;
        int Status = 0;
        AnsiString OffSiteRedirect;
        // The server answered nothing because its certificate could not be verified.
        bool CertificateRefused = false;
    };
    const TFailure &LastFailure() const { return FLastFailure; }

    // Where one download finally came from: written by the worker on each redirect, read once the
    // download has been read (the page is handed over after the last redirect).
    struct TFinalUrl {
        AnsiString Url;
        AnsiString Refused{}; // a redirect off the site
        // Its end is on the line to the scan.
        std::atomic<bool> Sent{false};
    };
    // One ended download on its way to the scan: what it came to, then the page read from it.
    struct TEnded {
        unsigned Generation = 0;
        std::shared_ptr<TFinalUrl> Final;
        bool Ok = false;
        int Status = -1;
        AnsiString ContentType;
        std::string Body;
        std::optional<TReadPage> Page;
        // Another download was queued behind this one on the worker: it ends soon.
        bool More = false;
        bool CertificateRefused = false;
    };
    class TReadingLine;

  private:
    // Hands the page (or, without one, the failure) to the scan.
    void Report(std::optional<TFetchedPage> Page);
    // A download's end that the component reported on the UI thread (not through the hook): it joins
    // the line behind the ones before it.
    void SendFromEvent(bool Ok, const AnsiString &ContentType, TStream *Body);
    // UI thread: hands the scan every page the reader has finished, in order.
    void TakeReadPages();
    void Deliver(TEnded Ended);

    TWinHTTP &FHttp;
    TSiteScanner *FScanner = nullptr;
    std::shared_ptr<TReadingLine> FLine;
    // Gone with this object: a wake posted before does nothing.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    // One per download started and not yet reported, in order.
    std::deque<std::shared_ptr<TFinalUrl>> FRunning;
    // Counts the aborts, so that a report knows whether its download was stopped meanwhile.
    unsigned FAborts = 0;
    TFailure FLastFailure;
};
