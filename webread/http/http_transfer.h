// One transfer of the HTTP client component, and its run on the worker thread stage by stage: the
// source (a local file, or a request sent with its login and proxy retries), the answer's headers,
// the sink the body goes to, the body itself and the progress reports. The stages that need no
// network are free functions, so that each can be tried on its own.
#pragma once

#include "platform/core/streams.h"
#include "platform/core/strings.h"
#include "platform/net/internet_request.h"
#include "webread/http/win_http.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace webread::http {

// Sessions kept between transfers, so that connections are reused; a worker takes one for its run
// and gives it back at the end (a cancelled one is dropped). Two are kept: a run may launch the next
// transfer on a second session while it reads its own.
struct TSessionPool {
    static constexpr std::size_t MaxIdle = 2;
    std::mutex Lock;
    std::vector<std::unique_ptr<net::TInternetSession>> Idle;
    AnsiString IdleKey;

    std::unique_ptr<net::TInternetSession> Take(const net::TSessionOptions &O, const AnsiString &Key);
    void Give(std::unique_ptr<net::TInternetSession> S, const AnsiString &Key);
};

// One transfer: the settings it started with, and what it found.
struct TTransfer {
    // Settings.
    AnsiString Url;
    AnsiString OutputFileName;
    AnsiString AcceptTypes;
    std::vector<AnsiString> AddHeaders;
    AnsiString Referer;
    AnsiString PostData;
    bool Post = false;
    TCacheOptions CacheOptions;
    TInternetOptions InternetOptions;
    uint32_t StartRange = 0, EndRange = 0;
    int ConnectTimeout = 0, StallTimeout = 0, SendTimeout = 0, Deadline = 0;
    net::TSessionOptions Session;
    int BufferSize = 4096;
    AnsiString Username, Password;
    int64_t MaxBodySize = 0;
    uint32_t ResumeOffset = 0, RangeEnd = 0;
    TWinHTTPRedirected OnRedirected;
    std::function<bool(const AnsiString &)> AcceptRedirect;
    TWinHTTPStatusChangeEvent OnStatusChange;
    TWinHTTPWorkerDone OnWorkerDone;
    std::shared_ptr<TSessionPool> Sessions;

    // Results.
    int Status = -1;
    AnsiString ContentType;
    int64_t Announced = 0;
    bool Packed = false; // the server compressed the body unasked: Announced counts the packed bytes
    int64_t BytesRead = 0;
    std::chrono::steady_clock::time_point StartTick;
    std::unique_ptr<TStream> Stream;
    bool FileStream = false;
    bool OutputFileFailed = false;
    bool ReadFailed = false;
    bool TooLarge = false;
    bool ContinueDownload = true;
    bool Ok = false;
    // No answer: the server's certificate could not be verified.
    bool CertificateRefused = false;
    std::atomic<bool> DeleteOnAbort{false};
    // The completion hook took the report (set on the worker before the UI thread can look); Handed:
    // and the transfer was not its run's last, so nothing on the UI thread reports it.
    bool Taken = false;
    std::atomic<bool> Handed{false};
    // Held while the stream changes hands: an abort on the UI thread may drop it meanwhile.
    std::mutex StreamLock;
};

// The transfers one worker run goes through one after another: the one it runs (or ran last), and
// those queued behind it. Once closed, the run takes no more.
struct TTransferChain {
    std::mutex Lock;
    std::shared_ptr<TTransfer> Current;
    std::deque<std::shared_ptr<TTransfer>> Waiting;
    bool Open = true;
};

// A memory stream is never pre-sized past this from a length the server announced.
inline constexpr int64_t MaxPresize = 1 << 20;
// Header values longer than this count as absent, as with a fixed header buffer.
inline constexpr std::size_t MaxHeaderValue = 4095;

struct TCrackedUrl {
    AnsiString Scheme; // lower case
    AnsiString Url;    // without user information
    AnsiString Path;   // for "file": the local path
    AnsiString Username, Password;
};
// An address without a scheme is taken as http; user information is taken out (and decoded).
TCrackedUrl CrackUrl(AnsiString Url);

// What a stage leaves the run to do.
enum class TStep { Go, Retry, End };

// The source "file:": opens the local file at the resume offset (else the start of the range);
// status 404 when it cannot be opened, 200 otherwise. Returns the descriptor or -1.
int OpenFileSource(TTransfer &T, const AnsiString &Path, uint32_t Offset);
// The request for the transfer from Offset (0: the configured range).
net::TRequestOptions RequestOptionsFor(const TTransfer &T, const TCrackedUrl &Url, uint32_t Offset);
// Where the body goes: the output file for a success with a file name (created, or opened at
// Offset to resume), else memory. A resume that cannot seek is dropped once (Retry), then fails.
TStep OpenSink(TTransfer &T, uint32_t Offset, bool &ResumeDropped);

// The figures a progress report gives, from the bytes read so far.
struct TProgressFigures {
    int Total = 0;   // bytes, resume offset included
    int Done = 0;    // bytes, resume offset included
    int Elapsed = 0; // whole seconds
    int Left = 0;    // estimated seconds
    uint8_t Percent = 0;
    float Rate = 0; // KB per second
};
TProgressFigures ProgressFigures(int64_t Announced, uint32_t Offset, int64_t BytesRead, int64_t ElapsedMs);

// The run of one transfer on the worker thread. The component's events are handed to the UI thread
// through the thread component; a stop ends the run with EThreadStopped.
class TTransferRun {
  public:
    TTransferRun(TCustomWinHTTP &Owner, const std::shared_ptr<TTransfer> &Transfer);
    // Gives the session back and closes what the run opened.
    ~TTransferRun();
    TTransferRun(const TTransferRun &) = delete;
    TTransferRun &operator=(const TTransferRun &) = delete;

    // Whether Launch may send this transfer's request while another transfer still runs: a plain
    // GET over http or https, whose early request repeats nothing if it is sent again.
    static bool CanLaunch(const TTransfer &T);
    // Sends the first request ahead of the run, on a session of its own, and fires no event: the
    // server answers while the worker is still busy with the transfer before. Run goes on from it.
    // True when the request has gone out.
    bool Launch();
    // Moves the launched request on, without waiting; true once it has gone out.
    bool Advance();
    // Work the worker does beside this run's waits (see net::TRequestOptions::Beside).
    void SetBeside(std::function<int(bool Out)> Beside) { FBeside = std::move(Beside); }
    void Run();

  private:
    void CheckStop();
    // Status, clock, buffer and address, before the first request.
    void Prepare();
    net::TRequestOptions Options(uint32_t Offset);
    void OpenSession();
    void StartAttempt();
    // The request with its login and proxy-login retries; End when no answer came.
    TStep Send(uint32_t Offset);
    // Content type and length, OnHeaderInfo, the size cap; Offset drops to 0 without range support.
    TStep ReadHeaders(uint32_t &Offset);
    // Reads until the end of the body; Retry when a resumed body does not match what is on disk.
    TStep ReadBody(uint32_t Offset);
    void ReportProgress(uint32_t Offset);
    void Wake(net::TInternetSession *Session);

    TCustomWinHTTP &FOwner;
    std::shared_ptr<TTransfer> FTransfer;
    TTransfer &T;
    TCrackedUrl FUrl;
    AnsiString FSessionKey;
    std::unique_ptr<net::TInternetSession> FSession;
    std::unique_ptr<net::THttpRequest> FRequest;
    // Launch sent the first request; the stop hook is this run's once Run starts.
    bool FLaunched = false;
    bool FOwnsWakeUp = false;
    int FFileFd = -1;
    bool FResumeDropped = false;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FBufferSize = 0;
    std::function<int(bool Out)> FBeside;
};

} // namespace webread::http
