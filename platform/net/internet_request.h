// The internet library stand-in: a small pull-style HTTP client on libcurl, shaped like the calls an
// HTTP component makes (open a session, open a request, send it, query the answer's headers, read the
// body chunk by chunk, close). Only http and https are spoken; certificates are always verified;
// redirects are followed here, one hop at a time, so that every hop can be checked and reported.
//
// A session keeps its connections alive between requests; it serves one request at a time, from any
// one thread at a time. Cancel() may be called from any thread: it wakes a blocked Send or Read, which
// then fails with TNetFailure::Cancelled.
#pragma once

#include "platform/core/strings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace net {

enum class TProxyMode { Preconfigured, Direct, UseProxy };

// What the session (the library's "Internet handle") is opened with.
struct TSessionOptions {
    AnsiString Agent;
    TProxyMode Proxy = TProxyMode::Preconfigured;
    AnsiString ProxyServer; // "host:port", for UseProxy
    AnsiString ProxyBypass; // hosts separated by ";" or ","
    AnsiString ProxyUsername;
    AnsiString ProxyPassword;
    bool Offline = false;
};

// Default limits, each overridable per request.
inline constexpr int DefaultConnectTimeoutMs = 30 * 1000;
inline constexpr int DefaultStallTimeoutMs = 60 * 1000;
inline constexpr int DefaultMaxRedirects = 10;

struct TRequestOptions {
    AnsiString Url; // absolute http or https address; a fragment is dropped
    AnsiString Method = "GET";
    AnsiString PostData; // POST body, sent as application/x-www-form-urlencoded
    AnsiString Accept;
    AnsiString Referer;
    std::vector<AnsiString> HeaderLines; // "Name: value"; lines holding CR or LF are dropped
    // Sent only to the address's own scheme, host and port; a redirect elsewhere goes without them.
    AnsiString Username;
    AnsiString Password;
    int ConnectTimeoutMs = DefaultConnectTimeoutMs;
    // No byte received for this long fails the request.
    int StallTimeoutMs = DefaultStallTimeoutMs;
    // While the POST body is still going out: no byte sent for this long fails the request.
    int SendTimeoutMs = DefaultStallTimeoutMs;
    // The whole request, redirects and body included, fails past this however it moves (0: none):
    // a server that trickles a few bytes a second never stalls, yet must not hold its caller forever.
    int DeadlineMs = 0;
    int MaxRedirects = DefaultMaxRedirects;
    bool AutoRedirect = true;
    bool AllowRedirectToHttp = false;  // an https address may redirect to http
    bool AllowRedirectToHttps = false; // an http address may redirect to https
    bool KeepConnection = true;
    // Worker-thread notifications: each redirect followed (the new address), and progress notes
    // with the classic status numbers (30 sending, 41 response received, 100 complete, 110 redirect).
    std::function<void(const AnsiString &NewUrl)> OnRedirect;
    // Asked on the worker before a redirect is followed; false keeps the redirect answer as the
    // result, so no request goes to the new address.
    std::function<bool(const AnsiString &NewUrl)> AcceptRedirect;
    std::function<void(int Code)> OnStatus;
    // Called on the caller's thread on every round of a wait in Send or Read, with whether this
    // request has gone out yet: the caller's chance to do work of its own beside it (such as sending
    // the next request on another session once this one is out). Returns the milliseconds after
    // which it wants the next round at the latest, whatever this request's sockets do; -1: no wish.
    std::function<int(bool Out)> Beside;
};

enum class TNetFailure {
    None,
    BadUrl,      // not an http or https address, or not parseable
    Offline,     // the session was opened offline
    Unreachable, // name not resolved, connection refused or timed out, TLS or certificate refused
    Stalled,     // no progress for StallTimeoutMs (SendTimeoutMs while sending the body), or past DeadlineMs
    Transfer,    // the connection broke or the body ended early
    Cancelled,   // Cancel() was called
};

// Percent-encodes only what a request line cannot carry (controls, space, DEL, bytes above 127) and
// drops the fragment; everything else, "%xx" escapes included, goes out as written.
AnsiString RequestTarget(std::string_view Url);

class TInternetSession {
  public:
    explicit TInternetSession(const TSessionOptions &Options = {});
    ~TInternetSession();
    TInternetSession(const TInternetSession &) = delete;
    TInternetSession &operator=(const TInternetSession &) = delete;

    const TSessionOptions &Options() const;
    // Any thread: makes the request in progress (and every later one) fail as Cancelled.
    void Cancel();
    bool Cancelled() const;

  private:
    friend class THttpRequest;
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

class THttpRequest {
  public:
    THttpRequest(TInternetSession &Session, TRequestOptions Options);
    ~THttpRequest();
    THttpRequest(const THttpRequest &) = delete;
    THttpRequest &operator=(const THttpRequest &) = delete;

    // Puts the request on its way without waiting for any answer, so that the server works on it
    // while the caller is busy elsewhere; Send then goes on from there. The request is driven only
    // inside Send and Read; its deadline counts from Send. Does nothing on an offline session or an
    // address that is not http or https (Send reports those). True when the request has gone out
    // (a new connection may take longer than Launch waits).
    bool Launch();
    // Moves a launched request on without waiting (a new connection that Launch did not see open):
    // true when it has gone out. Nothing else drives a launched request before Send.
    bool Advance();
    // Sends the request and waits for the final answer's headers (after any redirects). False on a
    // transport failure; Failure() and ErrorText() say why.
    bool Send();
    // The final answer's status (0 before one arrived).
    int StatusCode() const;
    // The final answer's status line and header lines, each ending in CR LF, then an empty line.
    AnsiString RawHeaders() const;
    // The value of the first header of that name (case-insensitive); false when absent.
    bool QueryHeader(std::string_view Name, AnsiString &Value) const;
    // The address the final answer came from.
    AnsiString EffectiveUrl() const;
    // Up to Count bytes of the body: the count read, 0 at its clean end, -1 on a failure.
    int64_t Read(void *Buffer, int64_t Count);

    TNetFailure Failure() const;
    const AnsiString &ErrorText() const;
    // The server was reached but refused as unproven: its certificate could not be verified (an
    // Unreachable failure).
    bool CertificateRefused() const;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace net
