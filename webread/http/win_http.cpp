// The HTTP client component. The worker fetches into the transfer's stream through the internet
// library stand-in, handing the header and progress events to the UI thread; the completion runs on the
// UI thread as the thread component's terminate handler and reports by status:
//
//   200/206, whole body          -> OnDone
//   200/206, body cut short      -> OnAnyError, OnConnLost   (also a stall, a body over the cap)
//   no answer at all             -> OnAnyError, OnHostUnreachable
//   any other status             -> OnAnyError, OnHTTPError  (the body in a memory stream)
//   output file not creatable    -> OnAnyError, OnOutputFileError
//
// An aborted transfer reports only OnAborted.
#include "webread/http/win_http.h"

#include "platform/core/exceptions.h"
#include "platform/core/files.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/net/internet_request.h"
#include "webread/http/http_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace webread::http {

namespace {

// While a request is on its way and none is launched behind it yet, the worker looks at the line
// again at least this often (milliseconds); while the one launched behind it is still opening its
// connection, it moves it on this often.
constexpr int LookAgainMs = 20;
constexpr int OpeningRoundMs = 2;

const TEnumInfo RequestMethodInfo("TWinHTTPRequestMethod", {"rmAutoDetect", "rmGET", "rmPOST"});
const TEnumInfo CacheOptionInfo("TCacheOption", {"coAlwaysReload", "coReloadIfNoExpireInformation",
                                                 "coReloadUpdatedObjects", "coPragmaNoCache", "coNoCacheWrite",
                                                 "coCreateTempFilesIfCantCache", "coUseCacheIfNetFail"});
const TEnumInfo ThreadPriorityInfo("TThreadPriority", {"tpIdle", "tpLowest", "tpLower", "tpNormal", "tpHigher",
                                                       "tpHighest", "tpTimeCritical"});
const TEnumInfo AccessTypeInfo("TWinHTTPAccessType", {"atPreconfig", "atDirect", "atUseProxy"});
const TEnumInfo InternetOptionInfo("TInternetOption",
                                   {"ioIgnoreCertificateInvalid", "ioIgnoreCertificateDateInvalid",
                                    "ioIgnoreRedirectToHTTP", "ioIgnoreRedirectToHTTPS", "ioKeepConnection",
                                    "ioNoAuthentication", "ioNoAutoRedirect", "ioNoCookies"});

void PublishProxy(TPropertyTable &Table) {
    using P = TWinHTTPProxy;
    TPublisher<P> p(Table);
    auto usesProxy = [](P *x) { return x->AccessType == atUseProxy; };
    p.Enumeration(
         "AccessType", AccessTypeInfo, [](P *x) { return x->AccessType; },
         [](P *x, TWinHTTPAccessType v) { x->AccessType = v; })
        .Default(atPreconfig);
    p.Integer(
         "ProxyPort", [](P *x) { return x->ProxyPort; }, [](P *x, int v) { x->ProxyPort = v; })
        .Default(8080);
    p.String(
         "ProxyServer", [](P *x) { return x->ProxyServer; }, [](P *x, const AnsiString &v) { x->ProxyServer = v; })
        .Stored(usesProxy);
    p.String(
         "ProxyBypass", [](P *x) { return x->ProxyBypass; }, [](P *x, const AnsiString &v) { x->ProxyBypass = v; })
        .Stored(usesProxy);
    p.String(
        "ProxyUsername", [](P *x) { return x->ProxyUsername; },
        [](P *x, const AnsiString &v) { x->ProxyUsername = v; });
    // Settable from a form, never written into one: a password is not kept in the clear.
    p.String(
         "ProxyPassword", [](P *x) { return x->ProxyPassword; },
         [](P *x, const AnsiString &v) { x->ProxyPassword = v; })
        .Stored(false);
}

void PublishRange(TPropertyTable &Table) {
    using R = TWinHTTPRange;
    TPublisher<R> p(Table);
    p.Integer(
         "StartRange", [](R *x) { return x->StartRange; }, [](R *x, uint32_t v) { x->StartRange = v; })
        .Default(0);
    p.Integer(
         "EndRange", [](R *x) { return x->EndRange; }, [](R *x, uint32_t v) { x->EndRange = v; })
        .Default(0);
}

void PublishTimeouts(TPropertyTable &Table) {
    using T = TWinHTTPTimeouts;
    TPublisher<T> p(Table);
    p.Integer(
         "ConnectTimeout", [](T *x) { return x->ConnectTimeout; }, [](T *x, int v) { x->ConnectTimeout = v; })
        .Default(0);
    p.Integer(
         "ReceiveTimeout", [](T *x) { return x->ReceiveTimeout; }, [](T *x, int v) { x->ReceiveTimeout = v; })
        .Default(0);
    p.Integer(
         "SendTimeout", [](T *x) { return x->SendTimeout; }, [](T *x, int v) { x->SendTimeout = v; })
        .Default(0);
    p.Integer(
         "TotalTimeout", [](T *x) { return x->TotalTimeout; }, [](T *x, int v) { x->TotalTimeout = v; })
        .Default(0);
}

void PublishWinHTTP(TPropertyTable &Table) {
    TPublisher<TWinHTTP> p(Table);
    // The login travels as the base's "LInfo", never as properties of its own.
    p.String("Username", &TWinHTTP::Username, &TWinHTTP::SetUsername).Stored(false);
    p.String("Password", &TWinHTTP::Password, &TWinHTTP::SetPassword).Stored(false);
    p.String("URL", &TWinHTTP::URL, &TWinHTTP::SetURL);
    p.String("OutputFileName", &TWinHTTP::OutputFileName, &TWinHTTP::SetOutputFileName);
    p.Boolean("HideOutputFile", &TWinHTTP::HideOutputFile, &TWinHTTP::SetHideOutputFile).Default(false);
    p.String("AcceptTypes", &TWinHTTP::AcceptTypes, &TWinHTTP::SetAcceptTypes).Default(AnsiString("text/html, */*"));
    p.Strings("AddHeaders", &TWinHTTP::AddHeaders, &TWinHTTP::SetAddHeaders);
    p.String("Agent", &TWinHTTP::Agent, &TWinHTTP::SetAgent).Default(AnsiString("SiteSearchBuilder/1.0"));
    p.String("Referer", &TWinHTTP::Referer, &TWinHTTP::SetReferer);
    p.String("POSTData", &TWinHTTP::POSTData, &TWinHTTP::SetPOSTData);
    p.Enumeration("RequestMethod", RequestMethodInfo, &TWinHTTP::RequestMethod, &TWinHTTP::SetRequestMethod)
        .Default(rmAutoDetect);
    p.Set("CacheOptions", CacheOptionInfo, &TWinHTTP::CacheOptions, &TWinHTTP::SetCacheOptions)
        .Default(TCacheOptions{coReloadIfNoExpireInformation, coReloadUpdatedObjects, coCreateTempFilesIfCantCache});
    p.Set("InternetOptions", InternetOptionInfo, &TWinHTTP::InternetOptions, &TWinHTTP::SetInternetOptions)
        .Default(TInternetOptions{ioKeepConnection});
    p.Object("Range", &TWinHTTP::Range, &TWinHTTP::SetRange);
    p.Object("Timeouts", &TWinHTTP::Timeouts, &TWinHTTP::SetTimeouts);
    p.Object("Proxy", &TWinHTTP::Proxy, &TWinHTTP::SetProxy);
    p.Integer("TransferBufferSize", &TWinHTTP::TransferBufferSize, &TWinHTTP::SetTransferBufferSize).Default(4096);
    p.Boolean("WorkOffline", &TWinHTTP::WorkOffline, &TWinHTTP::SetWorkOffline).Default(false);
    p.Enumeration("ThreadPriority", ThreadPriorityInfo, &TWinHTTP::ThreadPriority, &TWinHTTP::SetThreadPriority)
        .Default(tpNormal);
    p.Boolean("WaitThread", &TWinHTTP::WaitThread, &TWinHTTP::SetWaitThread).Default(false);
    p.Integer("WaitTimeout", &TWinHTTP::WaitTimeout, &TWinHTTP::SetWaitTimeout).Default(0);
    p.Event("OnHeaderInfo", &TWinHTTP::OnHeaderInfo);
    p.Event("OnProgress", &TWinHTTP::OnProgress);
    p.Event("OnDone", &TWinHTTP::OnDone);
    p.Event("OnDoneInterrupted", &TWinHTTP::OnDoneInterrupted);
    p.Event("OnAnyError", &TWinHTTP::OnAnyError);
    p.Event("OnConnLost", &TWinHTTP::OnConnLost);
    p.Event("OnHostUnreachable", &TWinHTTP::OnHostUnreachable);
    p.Event("OnHTTPError", &TWinHTTP::OnHTTPError);
    p.Event("OnOutputFileError", &TWinHTTP::OnOutputFileError);
    p.Event("OnAborted", &TWinHTTP::OnAborted);
    p.Event("OnPasswordRequest", &TWinHTTP::OnPasswordRequest);
    p.Event("OnProxyAuthenticationRequest", &TWinHTTP::OnProxyAuthenticationRequest);
    p.Event("OnRedirected", &TWinHTTP::OnRedirected);
    p.Event("OnWaitTimeoutExpired", &TWinHTTP::OnWaitTimeoutExpired);
    p.Event("OnUploadProgress", &TWinHTTP::OnUploadProgress);
    p.Event("OnUploadFieldRequest", &TWinHTTP::OnUploadFieldRequest);
}

} // namespace
} // namespace webread::http

using namespace webread::http;

// ---------------------------------------------------------------------------------------------------
// Settings objects

const TMetaClass TWinHTTPProxy::StaticClass{"TWinHTTPProxy", &TPersistent::StaticClass, &PublishProxy};
const TMetaClass TWinHTTPRange::StaticClass{"TWinHTTPRange", &TPersistent::StaticClass, &PublishRange};
const TMetaClass TWinHTTPTimeouts::StaticClass{"TWinHTTPTimeouts", &TPersistent::StaticClass, &PublishTimeouts};
const TMetaClass TCustomWinHTTP::StaticClass{"TCustomWinHTTP", &TWinLoginComponent::StaticClass};
const TMetaClass TWinHTTP::StaticClass{"TWinHTTP", &TCustomWinHTTP::StaticClass, &PublishWinHTTP,
                                       &ComponentFactory<TWinHTTP>};

void TWinHTTPProxy::Assign(const TPersistent *Source) {
    if (!Source) {
        AccessType = atPreconfig;
        ProxyPort = 8080;
        ProxyServer.clear();
        ProxyBypass = "127.0.0.1;";
        ProxyUsername.clear();
        ProxyPassword.clear();
        return;
    }
    auto *s = dynamic_cast<const TWinHTTPProxy *>(Source);
    if (!s)
        return TPersistent::Assign(Source);
    AccessType = s->AccessType;
    ProxyPort = s->ProxyPort;
    ProxyServer = s->ProxyServer;
    ProxyBypass = s->ProxyBypass;
    ProxyUsername = s->ProxyUsername;
    ProxyPassword = s->ProxyPassword;
}

void TWinHTTPRange::Assign(const TPersistent *Source) {
    auto *s = dynamic_cast<const TWinHTTPRange *>(Source);
    if (Source && !s)
        return TPersistent::Assign(Source);
    StartRange = s ? s->StartRange : 0;
    EndRange = s ? s->EndRange : 0;
}

void TWinHTTPTimeouts::Assign(const TPersistent *Source) {
    auto *s = dynamic_cast<const TWinHTTPTimeouts *>(Source);
    if (Source && !s)
        return TPersistent::Assign(Source);
    ConnectTimeout = s ? s->ConnectTimeout : 0;
    ReceiveTimeout = s ? s->ReceiveTimeout : 0;
    SendTimeout = s ? s->SendTimeout : 0;
    TotalTimeout = s ? s->TotalTimeout : 0;
}

// ---------------------------------------------------------------------------------------------------
// The component

TCustomWinHTTP::TCustomWinHTTP(TComponent *AOwner)
    : TWinLoginComponent(AOwner), FThread(std::make_unique<TCustomWinThread>(nullptr)),
      FSessions(std::make_shared<TSessionPool>()), FAddHeaders(std::make_unique<TStringList>()),
      FRange(std::make_unique<TWinHTTPRange>()), FTimeouts(std::make_unique<TWinHTTPTimeouts>()),
      FProxy(std::make_unique<TWinHTTPProxy>()) {
    FThread->SetExceptionHandler([this](TObject *, std::exception_ptr) {
        if (OnAnyError)
            OnAnyError(this);
    });
    FThread->OnWaitTimeoutExpired = [this](TObject *, bool &TerminateThread) {
        if (OnWaitTimeoutExpired)
            OnWaitTimeoutExpired(this, TerminateThread);
        if (TerminateThread) {
            CloseChain();
            FLate.clear();
            FTransfers.clear();
        }
    };
}

TCustomWinHTTP::~TCustomWinHTTP() {
    Destroying();
    // Stops a running worker before anything it could use goes away.
    FThread.reset();
    FTransfers.clear();
}

void TCustomWinHTTP::SetAddHeaders(TStrings *Value) { FAddHeaders->Assign(Value); }

void TCustomWinHTTP::SetTransferBufferSize(int Value) {
    if (Value < 255)
        throw Exception("Class " + ClassName() + ": TransferBufferSize must be at least 255");
    FTransferBufferSize = Value;
}

bool TCustomWinHTTP::IsRunning() const { return FThread->Running(); }

bool TCustomWinHTTP::Busy() const {
    return std::any_of(FTransfers.begin(), FTransfers.end(), [](const TTransferPtr &t) { return !t->Handed; });
}

void TCustomWinHTTP::DropHandedOver() {
    while (!FTransfers.empty() && FTransfers.front()->Handed)
        FTransfers.pop_front();
}

bool TCustomWinHTTP::StartRequest(bool Wait) { return StartRequestFrom(0, 0, Wait); }

bool TCustomWinHTTP::QueueRequest() {
    DropHandedOver();
    if (FTransfers.empty())
        return StartRequest(false);
    TTransferPtr t = MakeTransfer(0, 0);
    FTransfers.push_back(t);
    {
        std::lock_guard lock(FChain->Lock);
        if (FChain->Open) {
            FChain->Waiting.push_back(t);
            return true;
        }
    }
    FLate.push_back(t);
    return true;
}

bool TCustomWinHTTP::StartRequestFrom(uint32_t ResumeOffset, uint32_t RangeEnd, bool Wait) {
    DropHandedOver();
    if (!FTransfers.empty())
        return false;
    TTransferPtr t = MakeTransfer(ResumeOffset, RangeEnd);
    FTransfers.push_back(t);
    return StartChain({t}, Wait);
}

TCustomWinHTTP::TTransferPtr TCustomWinHTTP::MakeTransfer(uint32_t ResumeOffset, uint32_t RangeEnd) {
    auto t = std::make_shared<TTransfer>();
    t->Url = FURL;
    t->OutputFileName = FOutputFileName;
    t->AcceptTypes = FAcceptTypes;
    for (int i = 0; i < FAddHeaders->Count(); ++i)
        t->AddHeaders.push_back(FAddHeaders->Strings(i));
    t->Referer = FReferer;
    t->PostData = FPOSTData;
    t->Post = FRequestMethod == rmPOST || (FRequestMethod == rmAutoDetect && !FPOSTData.empty());
    t->CacheOptions = FCacheOptions;
    t->InternetOptions = FInternetOptions;
    t->StartRange = FRange->StartRange;
    t->EndRange = FRange->EndRange;
    t->ConnectTimeout = FTimeouts->ConnectTimeout > 0 ? FTimeouts->ConnectTimeout : net::DefaultConnectTimeoutMs;
    t->StallTimeout = FTimeouts->ReceiveTimeout > 0 ? FTimeouts->ReceiveTimeout : net::DefaultStallTimeoutMs;
    t->SendTimeout = FTimeouts->SendTimeout > 0 ? FTimeouts->SendTimeout : net::DefaultStallTimeoutMs;
    t->Deadline = std::max(0, FTimeouts->TotalTimeout);
    t->Session.Agent = FAgent;
    t->Session.Proxy = FProxy->AccessType == atDirect     ? net::TProxyMode::Direct
                       : FProxy->AccessType == atUseProxy ? net::TProxyMode::UseProxy
                                                          : net::TProxyMode::Preconfigured;
    t->Session.ProxyServer = FProxy->ProxyServer + ":" + std::to_string(FProxy->ProxyPort);
    t->Session.ProxyBypass = FProxy->ProxyBypass;
    t->Session.ProxyUsername = FProxy->ProxyUsername;
    t->Session.ProxyPassword = FProxy->ProxyPassword;
    t->Session.Offline = FWorkOffline;
    t->BufferSize = FTransferBufferSize;
    t->Username = Username();
    t->Password = Password();
    t->MaxBodySize = FMaxBodySize;
    t->ResumeOffset = ResumeOffset;
    t->RangeEnd = RangeEnd;
    t->OnRedirected = OnRedirected;
    t->AcceptRedirect = AcceptRedirect;
    t->OnStatusChange = OnStatusChange;
    t->OnWorkerDone = OnWorkerDone;
    t->Sessions = FSessions;
    return t;
}

bool TCustomWinHTTP::StartChain(std::deque<TTransferPtr> Transfers, bool Wait) {
    auto chain = std::make_shared<TTransferChain>();
    chain->Current = Transfers.front();
    Transfers.pop_front();
    chain->Waiting = std::move(Transfers);
    FChain = chain;
    // The handlers carry their chain, so a worker only ever sees its own transfers.
    FThread->SetExecuteHandler([this, chain](TObject *) { Execute(chain); });
    FThread->SetTerminateHandler([this, chain](TObject *) { ChainEnded(chain); });
    const bool waitBefore = FThread->WaitThread();
    if (Wait)
        FThread->SetWaitThread(true);
    bool started = FThread->Start();
    FThread->SetWaitThread(waitBefore);
    return started;
}

std::deque<TCustomWinHTTP::TTransferPtr> TCustomWinHTTP::CloseChain() {
    std::deque<TTransferPtr> waiting;
    if (FChain) {
        std::lock_guard lock(FChain->Lock);
        FChain->Open = false;
        waiting.swap(FChain->Waiting);
    }
    return waiting;
}

void TCustomWinHTTP::AbortRequest(bool DeleteFile, bool Hard) {
    if (FTransfers.empty())
        return;
    for (const TTransferPtr &t : FTransfers)
        t->DeleteOnAbort = DeleteFile;
    if (Hard) {
        FThread->Terminate(true);
        FinishAbort();
        return;
    }
    // What has not started yet does not start; the running transfer ends at its next check.
    std::deque<TTransferPtr> unstarted = CloseChain();
    unstarted.insert(unstarted.end(), FLate.begin(), FLate.end());
    FLate.clear();
    for (const TTransferPtr &t : unstarted)
        ReleaseTransfer(t);
    FThread->Terminate(false);
}

void TCustomWinHTTP::ReleaseTransfer(const TTransferPtr &T) {
    if (auto it = std::find(FTransfers.begin(), FTransfers.end(), T); it != FTransfers.end())
        FTransfers.erase(it);
}

void TCustomWinHTTP::FinishAbort() {
    CloseChain();
    FLate.clear();
    std::deque<TTransferPtr> ended;
    ended.swap(FTransfers);
    if (ended.empty())
        return;
    for (const TTransferPtr &t : ended) {
        bool hadFile = t->FileStream;
        // The worker has ended, or waits in a hand-over it will not return from: the stream is free.
        std::lock_guard lock(t->StreamLock);
        t->Stream.reset();
        if (t->DeleteOnAbort && hadFile)
            DeleteFile(t->OutputFileName);
    }
    if (!ComponentState().Contains(csDestroying) && OnAborted)
        OnAborted(this);
}

void TCustomWinHTTP::CheckStop() {
    if (!TCustomWinThread::WorkerStopRequested())
        return;
    // Only a soft stop gets here with the UI still taking calls; after a hard stop the hand-over
    // throws at once, without touching this component (which may be gone).
    TCustomWinThread::SynchronizeWorker([&] { FinishAbort(); });
    throw EThreadStopped();
}

void TCustomWinHTTP::Execute(const TChainPtr &Chain) {
    TTransferPtr t;
    {
        std::lock_guard lock(Chain->Lock);
        t = Chain->Current;
    }
    // Transfers the completion hook takes go out ahead of their turn: while this worker reads t and
    // hands it over, the request of the transfer after t is already with the server (on a second
    // connection), and its answer is there when its turn comes. The requests still go out in order.
    auto launchable = [](const TTransfer &T) { return T.OnWorkerDone && TTransferRun::CanLaunch(T); };
    TTransferPtr next;
    std::unique_ptr<TTransferRun> nextRun;
    bool nextSent = false;
    // Once t's request is out, the first transfer waiting is launched, looked for again and again
    // while t's answer is awaited (the line may have been empty when t went out: it fills from the
    // UI thread). A new connection that does not open at once is moved on from t's waits until its
    // request is out too: a busy machine or a slow network would otherwise leave it for its turn.
    auto ahead = [&](bool Out) {
        if (!Out || nextSent)
            return -1;
        if (nextRun) {
            nextSent = nextRun->Advance();
            return nextSent ? -1 : OpeningRoundMs;
        }
        if (TCustomWinThread::WorkerStopRequested())
            return -1;
        {
            std::lock_guard lock(Chain->Lock);
            if (Chain->Waiting.empty() || !launchable(*Chain->Waiting.front()))
                return LookAgainMs;
            next = Chain->Waiting.front();
            Chain->Waiting.pop_front();
        }
        nextRun = std::make_unique<TTransferRun>(*this, next);
        nextSent = nextRun->Launch();
        return nextSent ? -1 : OpeningRoundMs;
    };
    // Runs declared after ahead: their requests call it until they go.
    auto run = std::make_unique<TTransferRun>(*this, t);
    if (launchable(*t)) {
        run->SetBeside(ahead);
        ahead(run->Launch());
    }
    try {
        for (;;) {
            run->Run();
            run.reset();
            bool more = false;
            {
                std::lock_guard lock(Chain->Lock);
                more = next || !Chain->Waiting.empty();
            }
            const bool taken = HandOver(*t, more);
            {
                std::lock_guard lock(Chain->Lock);
                if (!next) {
                    if (Chain->Waiting.empty()) {
                        // The run's last call reports t.
                        Chain->Open = false;
                        return;
                    }
                    next = Chain->Waiting.front();
                    Chain->Waiting.pop_front();
                }
                Chain->Current = next;
            }
            // The report goes to the UI thread while the next request is already on its way.
            if (taken)
                t->Handed = true;
            else if (!TCustomWinThread::PostWorker([this, t] { TransferFinished(t); }))
                throw EThreadStopped();
            t = std::move(next);
            next = nullptr;
            const bool launched = nextRun != nullptr;
            const bool out = std::exchange(nextSent, false);
            run = launched ? std::move(nextRun) : std::make_unique<TTransferRun>(*this, t);
            if (launchable(*t)) {
                run->SetBeside(ahead);
                // One launched ahead and not out yet is moved on by its own waits, and then calls ahead.
                ahead(launched ? out : run->Launch());
            }
        }
    } catch (...) {
        // A transfer launched and not yet run stays first in the line.
        std::lock_guard lock(Chain->Lock);
        if (next && Chain->Current != next)
            Chain->Waiting.push_front(next);
        throw;
    }
}

void TCustomWinHTTP::ChainEnded(const TChainPtr &Chain) {
    TTransferPtr last;
    std::deque<TTransferPtr> next;
    {
        std::lock_guard lock(Chain->Lock);
        Chain->Open = false;
        last = Chain->Current;
        // Left waiting only when the run ended early (an exception in a transfer).
        next.swap(Chain->Waiting);
    }
    next.insert(next.end(), FLate.begin(), FLate.end());
    FLate.clear();
    // Started before last reports: their reports come after its own all the same.
    if (!next.empty())
        StartChain(std::move(next), false);
    TransferFinished(last);
}

bool TCustomWinHTTP::HandOver(TTransfer &T, bool More) {
    if (!T.OnWorkerDone)
        return false;
    std::unique_ptr<TStream> body;
    {
        std::lock_guard lock(T.StreamLock);
        body = std::move(T.Stream);
    }
    if (body)
        body->Seek(0, soBeginning);
    TWinHTTPOutcome outcome{T.Ok && T.ContinueDownload && !T.OutputFileFailed,
                            T.Status,
                            T.ContentType,
                            body.get(),
                            More,
                            T.CertificateRefused};
    T.Taken = T.OnWorkerDone(outcome);
    if (!T.Taken) {
        std::lock_guard lock(T.StreamLock);
        T.Stream = std::move(body);
    }
    return T.Taken;
}

void TCustomWinHTTP::TransferFinished(const TTransferPtr &Finished) {
    const TTransferPtr T = Finished; // the handlers below may start the next transfer
    TTransfer &t = *T;
    if (t.Taken) {
        // The completion hook reported it.
        ReleaseTransfer(T);
        return;
    }
    if (t.Stream)
        t.Stream->Seek(0, soBeginning);
    // The next request may start from any handler below.
    ReleaseTransfer(T);
    if (!t.ContinueDownload) {
        t.Stream.reset();
        if (OnDoneInterrupted)
            OnDoneInterrupted(this);
        return;
    }
    if (t.OutputFileFailed) {
        if (OnAnyError)
            OnAnyError(this);
        if (OnOutputFileError)
            OnOutputFileError(this);
        return;
    }
    if (t.Ok) {
        if (t.FileStream)
            t.Stream.reset();
        if (OnDone)
            OnDone(this, t.ContentType, static_cast<int>(std::min<int64_t>(t.BytesRead + t.ResumeOffset, INT32_MAX)),
                   t.Stream.get());
        t.Stream.reset();
        return;
    }
    // An error answer that reached the output file leaves no file behind. The name goes before any
    // event: a handler may start the next download into the same file, which must not lose it. The
    // open stream still reads the removed file for OnHTTPError.
    const bool dropFile = t.FileStream && t.Status != 200 && t.Status != 206 && t.Status != -1;
    if (dropFile)
        DeleteFile(t.OutputFileName);
    if (OnAnyError)
        OnAnyError(this);
    if (t.Status == 200 || t.Status == 206) {
        if (OnConnLost)
            OnConnLost(this, t.ContentType, static_cast<int>(std::min<int64_t>(t.Announced, INT32_MAX)),
                       static_cast<int>(std::min<int64_t>(t.BytesRead, INT32_MAX)), t.Stream.get());
    } else if (t.Status == -1) {
        if (OnHostUnreachable)
            OnHostUnreachable(this);
    } else {
        if (OnHTTPError)
            OnHTTPError(this, t.Status, t.Stream.get());
    }
    t.Stream.reset();
}
