// The scan's downloads over the HTTP client component: the component is set up as the scan window
// wants it (HTML accepted, http-to-https redirects followed, connections kept), each download is
// kept in memory up to the scan's page limit, and its end is reported to the scan with the bytes.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <memory>
#include <mutex>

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
    // Starts the download; a refusal of the component is reported as a failed page at once. A
    // redirect to an address that does not begin with Site is not followed: the page fails before
    // any request leaves the site.
    void Start(const AnsiString &Url, const AnsiString &Site);
    // Stops the download in progress; it reports nothing more.
    void Abort();

  private:
    void ReportFailure();

    TWinHTTP &FHttp;
    TSiteScanner *FScanner = nullptr;
    // Written by the worker on each redirect, read when the download has ended.
    std::mutex FLock;
    AnsiString FFinalUrl;
    AnsiString FSite;
};
