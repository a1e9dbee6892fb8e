// TCustomWinHTTP / TWinHTTP: downloads one address at a time (http, https, or a local "file" address)
// on a worker thread of a TCustomWinThread and reports on the UI thread through its events. The body
// goes into OutputFileName or, without one, into a memory stream.
//
// Each start takes a snapshot of the settings into a transfer object that the worker owns together
// with the component, so a stopped worker that is still unwinding never sees the next transfer.
// Requests queued while one runs make a chain the same worker runs one after another, handing each
// report to the UI thread as the next request goes out.
#pragma once

#include "platform/core/datetime.h"
#include "platform/core/set.h"
#include "webread/http/win_login.h"
#include "webread/http/win_thread.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class TStream;
class TStrings;

enum TWinHTTPRequestMethod { rmAutoDetect, rmGET, rmPOST };
enum TCacheOption {
    coAlwaysReload,
    coReloadIfNoExpireInformation,
    coReloadUpdatedObjects,
    coPragmaNoCache,
    coNoCacheWrite,
    coCreateTempFilesIfCantCache,
    coUseCacheIfNetFail
};
using TCacheOptions = TSet<TCacheOption>;
enum TInternetOption {
    ioIgnoreCertificateInvalid,
    ioIgnoreCertificateDateInvalid,
    ioIgnoreRedirectToHTTP,
    ioIgnoreRedirectToHTTPS,
    ioKeepConnection,
    ioNoAuthentication,
    ioNoAutoRedirect,
    ioNoCookies
};
using TInternetOptions = TSet<TInternetOption>;
enum TWinHTTPAccessType { atPreconfig, atDirect, atUseProxy };

class TWinHTTPProxy : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // nullptr restores the defaults.
    void Assign(const TPersistent *Source) override;

    TWinHTTPAccessType AccessType = atPreconfig;
    int ProxyPort = 8080;
    AnsiString ProxyServer;
    AnsiString ProxyBypass = "127.0.0.1;";
    AnsiString ProxyUsername;
    AnsiString ProxyPassword;
};

class TWinHTTPRange : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    void Assign(const TPersistent *Source) override;
    uint32_t StartRange = 0;
    uint32_t EndRange = 0;
};

// Milliseconds; 0 = the default: 30 s to connect, and a transfer that makes no progress for 60 s
// (receiving or sending) fails. TotalTimeout bounds a whole transfer however it moves (0: none).
class TWinHTTPTimeouts : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    void Assign(const TPersistent *Source) override;
    int ConnectTimeout = 0;
    int ReceiveTimeout = 0;
    int SendTimeout = 0;
    int TotalTimeout = 0;
};

using TWinHTTPHeaderInfoEvent = std::function<void(
    TObject *Sender, int ErrorCode, const AnsiString &RawHeadersCRLF, const AnsiString &ContentType,
    const AnsiString &ContentLanguage, const AnsiString &ContentEncoding, int ContentLength, const AnsiString &Location,
    TDateTime Date, TDateTime LastModified, TDateTime Expires, const AnsiString &ETag, bool &ContinueDownload)>;
using TWinHTTPProgressEvent =
    std::function<void(TObject *Sender, const AnsiString &ContentType, int DataSize, int BytesRead, int ElapsedTime,
                       int EstimatedTimeLeft, uint8_t PercentsDone, float TransferRate, TStream *Stream)>;
using TWinHTTPDoneEvent =
    std::function<void(TObject *Sender, const AnsiString &ContentType, int FileSize, TStream *Stream)>;
using TWinHTTPConnLostEvent =
    std::function<void(TObject *Sender, const AnsiString &ContentType, int FileSize, int BytesRead, TStream *Stream)>;
using TWinHTTPErrorEvent = std::function<void(TObject *Sender, int ErrorCode, TStream *Stream)>;
using TWinHTTPPasswordRequestEvent = std::function<void(TObject *Sender, const AnsiString &Realm, bool &TryAgain)>;
using TWinHTTPProxyAuthenticationEvent =
    std::function<void(TObject *Sender, AnsiString &ProxyUsername, AnsiString &ProxyPassword, bool &TryAgain)>;
using TWinHTTPRedirected = std::function<void(TObject *Sender, const AnsiString &NewURL)>;
// Published for forms that bind them; the component sends no uploads, so they never fire.
using TWinHTTPUploadProgressEvent = std::function<void(TObject *Sender, int DataSize, int BytesSent)>;
using TWinHTTPUploadFieldRequest =
    std::function<void(TObject *Sender, int FieldIndex, AnsiString &FieldName, AnsiString &FieldValue)>;
using TWinHTTPStatusChangeEvent = std::function<void(TObject *Sender, int StatusCode, const AnsiString &StatusText)>;

// What a transfer came to, as the worker hands it to a completion hook.
struct TWinHTTPOutcome {
    // A whole 200/206 answer: its report would be OnDone.
    bool Ok = false;
    // The answer's status; -1 when none came.
    int Status = -1;
    AnsiString ContentType;
    // The body from its start (memory or the output file); null when there is none.
    TStream *Body = nullptr;
    // Another transfer of the same run was queued behind this one and starts at once: its end is
    // near, so the hook's owner may wait for it before waking whoever takes the outcomes.
    bool More = false;
    // No answer came because the server's certificate could not be verified.
    bool CertificateRefused = false;
};
// Worker thread, as each transfer ends and before it is reported: true takes the report over, and
// the transfer then fires no event on the UI thread. The hook's owner hands the outcome on itself, in
// the order the transfers end.
using TWinHTTPWorkerDone = std::function<bool(TWinHTTPOutcome &Outcome)>;

namespace webread::http {
struct TTransfer;
struct TTransferChain;
struct TSessionPool;
class TTransferRun;
} // namespace webread::http

class TCustomWinHTTP : public TWinLoginComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    explicit TCustomWinHTTP(TComponent *AOwner);
    ~TCustomWinHTTP() override;

    // Largest body accepted (bytes); a larger one is not read and ends in OnAnyError and OnConnLost.
    static constexpr int64_t DefaultMaxBodySize = 32 * 1024 * 1024;

    bool StartRequest(bool Wait = false);
    // Starts a request from the settings as they are now, like StartRequest; while requests are
    // busy it is queued behind them instead, to run on the same worker (and connection) as soon as
    // the one before it ends, with no thread woken in between. Reports come in the order of the
    // starts; an abort ends every request started or queued. False when the component refuses.
    bool QueueRequest();
    // False while a transfer is busy; otherwise starts one from the resume offset (with the range
    // end when not 0).
    bool StartRequestFrom(uint32_t ResumeOffset, uint32_t RangeEnd, bool Wait);
    void AbortRequest(bool DeleteFile, bool Hard);
    bool IsRunning() const;
    bool Busy() const;

    const AnsiString &URL() const { return FURL; }
    void SetURL(const AnsiString &Value) { FURL = Value; }
    const AnsiString &OutputFileName() const { return FOutputFileName; }
    void SetOutputFileName(const AnsiString &Value) { FOutputFileName = Value; }
    bool HideOutputFile() const { return FHideOutputFile; }
    void SetHideOutputFile(bool Value) { FHideOutputFile = Value; }
    const AnsiString &AcceptTypes() const { return FAcceptTypes; }
    void SetAcceptTypes(const AnsiString &Value) { FAcceptTypes = Value; }
    TStrings *AddHeaders() const { return FAddHeaders.get(); }
    void SetAddHeaders(TStrings *Value);
    const AnsiString &Agent() const { return FAgent; }
    void SetAgent(const AnsiString &Value) { FAgent = Value; }
    const AnsiString &Referer() const { return FReferer; }
    void SetReferer(const AnsiString &Value) { FReferer = Value; }
    const AnsiString &POSTData() const { return FPOSTData; }
    void SetPOSTData(const AnsiString &Value) { FPOSTData = Value; }
    TWinHTTPRequestMethod RequestMethod() const { return FRequestMethod; }
    void SetRequestMethod(TWinHTTPRequestMethod Value) { FRequestMethod = Value; }
    TCacheOptions CacheOptions() const { return FCacheOptions; }
    void SetCacheOptions(TCacheOptions Value) { FCacheOptions = Value; }
    TInternetOptions InternetOptions() const { return FInternetOptions; }
    void SetInternetOptions(TInternetOptions Value) { FInternetOptions = Value; }
    TWinHTTPRange *Range() const { return FRange.get(); }
    void SetRange(TWinHTTPRange *Value) { FRange->Assign(Value); }
    TWinHTTPTimeouts *Timeouts() const { return FTimeouts.get(); }
    void SetTimeouts(TWinHTTPTimeouts *Value) { FTimeouts->Assign(Value); }
    TWinHTTPProxy *Proxy() const { return FProxy.get(); }
    void SetProxy(TWinHTTPProxy *Value) { FProxy->Assign(Value); }
    int TransferBufferSize() const { return FTransferBufferSize; }
    // 255 to 2147483647; other values are refused with an exception.
    void SetTransferBufferSize(int Value);
    bool WorkOffline() const { return FWorkOffline; }
    void SetWorkOffline(bool Value) { FWorkOffline = Value; }
    TThreadPriority ThreadPriority() const { return FThread->GetPriority(); }
    void SetThreadPriority(TThreadPriority Value) { FThread->SetPriority(Value); }
    bool WaitThread() const { return FThread->WaitThread(); }
    void SetWaitThread(bool Value) { FThread->SetWaitThread(Value); }
    int WaitTimeout() const { return FThread->WaitTimeout(); }
    void SetWaitTimeout(int Value) { FThread->SetWaitTimeout(Value); }
    int64_t MaxBodySize() const { return FMaxBodySize; }
    void SetMaxBodySize(int64_t Value) { FMaxBodySize = Value; }

    TWinHTTPHeaderInfoEvent OnHeaderInfo;
    TWinHTTPProgressEvent OnProgress;
    TWinHTTPDoneEvent OnDone;
    TNotifyEvent OnDoneInterrupted;
    TNotifyEvent OnAnyError;
    TWinHTTPConnLostEvent OnConnLost;
    TNotifyEvent OnHostUnreachable;
    TWinHTTPErrorEvent OnHTTPError;
    TNotifyEvent OnOutputFileError;
    TNotifyEvent OnAborted;
    TWinHTTPPasswordRequestEvent OnPasswordRequest;
    TWinHTTPProxyAuthenticationEvent OnProxyAuthenticationRequest;
    // Worker thread: each redirect followed.
    TWinHTTPRedirected OnRedirected;
    // Asked on the worker thread before each redirect is followed; false ends the transfer with
    // the redirect answer (an error answer), before any request reaches the new address.
    std::function<bool(const AnsiString &NewURL)> AcceptRedirect;
    TWinThreadWaitTimeoutExpired OnWaitTimeoutExpired;
    TWinHTTPUploadProgressEvent OnUploadProgress;
    TWinHTTPUploadFieldRequest OnUploadFieldRequest;
    // Worker thread: progress notes of the transfer.
    TWinHTTPStatusChangeEvent OnStatusChange;
    // Worker thread: the completion hook, taken by each transfer as it starts (see TWinHTTPWorkerDone).
    TWinHTTPWorkerDone OnWorkerDone;

  private:
    friend class webread::http::TTransferRun;
    using TTransferPtr = std::shared_ptr<webread::http::TTransfer>;
    using TChainPtr = std::shared_ptr<webread::http::TTransferChain>;
    TTransferPtr MakeTransfer(uint32_t ResumeOffset, uint32_t RangeEnd);
    // Starts a worker run for Transfers, one after another.
    bool StartChain(std::deque<TTransferPtr> Transfers, bool Wait);
    void Execute(const TChainPtr &Chain);
    // The run's last call: what was queued too late for it starts anew, then its last transfer reports.
    void ChainEnded(const TChainPtr &Chain);
    void TransferFinished(const TTransferPtr &T);
    // Ends every transfer not yet reported (files dropped as asked) and fires OnAborted.
    void FinishAbort();
    // Takes the transfers still waiting out of the running chain; it then takes no more.
    std::deque<TTransferPtr> CloseChain();
    void ReleaseTransfer(const TTransferPtr &T);
    // Worker side: offers the ended transfer to its completion hook (More: another transfer of the
    // run follows); true when the hook took it.
    static bool HandOver(webread::http::TTransfer &T, bool More);
    // Lets go of the transfers at the front whose hook took them and that need no report.
    void DropHandedOver();
    // Worker side: a soft stop finishes the abort on the UI thread and ends the run.
    void CheckStop();

    std::unique_ptr<TCustomWinThread> FThread;
    std::shared_ptr<webread::http::TSessionPool> FSessions;
    // Every transfer started or queued and not yet reported, in order; the chain the worker runs;
    // the transfers queued after it had taken its last one.
    std::deque<TTransferPtr> FTransfers;
    TChainPtr FChain;
    std::deque<TTransferPtr> FLate;

    AnsiString FURL;
    AnsiString FOutputFileName;
    bool FHideOutputFile = false;
    AnsiString FAcceptTypes = "text/html, */*";
    std::unique_ptr<TStrings> FAddHeaders;
    AnsiString FAgent = "SiteSearchBuilder/1.0";
    AnsiString FReferer;
    AnsiString FPOSTData;
    TWinHTTPRequestMethod FRequestMethod = rmAutoDetect;
    TCacheOptions FCacheOptions{coReloadIfNoExpireInformation, coReloadUpdatedObjects, coCreateTempFilesIfCantCache};
    TInternetOptions FInternetOptions{ioKeepConnection};
    std::unique_ptr<TWinHTTPRange> FRange;
    std::unique_ptr<TWinHTTPTimeouts> FTimeouts;
    std::unique_ptr<TWinHTTPProxy> FProxy;
    int FTransferBufferSize = 4096;
    bool FWorkOffline = false;
    int64_t FMaxBodySize = DefaultMaxBodySize;
};

// The published form of the component.
class TWinHTTP : public TCustomWinHTTP {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TCustomWinHTTP::TCustomWinHTTP;
};
