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
#include "webread/http/http_dates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace webread::http {

// Sessions kept between transfers, so that connections are reused; a worker takes one for its run
// and gives it back at the end (a cancelled one is dropped).
struct TSessionPool {
    std::mutex Lock;
    std::unique_ptr<net::TInternetSession> Idle;
    AnsiString IdleKey;

    std::unique_ptr<net::TInternetSession> Take(const net::TSessionOptions &O, const AnsiString &Key) {
        std::lock_guard lock(Lock);
        if (Idle && IdleKey == Key)
            return std::move(Idle);
        return std::make_unique<net::TInternetSession>(O);
    }
    void Give(std::unique_ptr<net::TInternetSession> S, const AnsiString &Key) {
        if (!S || S->Cancelled())
            return;
        std::lock_guard lock(Lock);
        Idle = std::move(S);
        IdleKey = Key;
    }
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
    int ConnectTimeout = 0, StallTimeout = 0, SendTimeout = 0;
    net::TSessionOptions Session;
    int BufferSize = 4096;
    AnsiString Username, Password;
    int64_t MaxBodySize = 0;
    uint32_t ResumeOffset = 0, RangeEnd = 0;
    TWinHTTPRedirected OnRedirected;
    std::function<bool(const AnsiString &)> AcceptRedirect;
    TWinHTTPStatusChangeEvent OnStatusChange;
    std::shared_ptr<TSessionPool> Sessions;

    // Results.
    int Status = -1;
    AnsiString ContentType;
    int64_t Announced = 0;
    int64_t BytesRead = 0;
    std::chrono::steady_clock::time_point StartTick;
    std::unique_ptr<TStream> Stream;
    bool FileStream = false;
    bool OutputFileFailed = false;
    bool ReadFailed = false;
    bool TooLarge = false;
    bool ContinueDownload = true;
    bool Ok = false;
    std::atomic<bool> DeleteOnAbort{false};
};

namespace {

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

const char *StatusText(int Code) {
    switch (Code) {
    case 10:
        return "Resolving name";
    case 11:
        return "Name resolved";
    case 20:
        return "Connecting to server";
    case 21:
        return "Connected";
    case 30:
        return "Sending Request";
    case 31:
        return "Request sent";
    case 40:
        return "Receiving response";
    case 41:
        return "Response received";
    case 42:
        return "CTL Response received";
    case 43:
        return "Prefetch";
    case 50:
        return "Closing connection";
    case 51:
        return "Connection closed";
    case 60:
        return "Handle created";
    case 70:
        return "Handle closing";
    case 100:
        return "Request complete";
    case 110:
        return "Redirect";
    case 120:
        return "Intermediate response";
    case 200:
        return "State change";
    default:
        return "Unknown status";
    }
}

// A memory stream is never pre-sized past this from a length the server announced.
constexpr int64_t MaxPresize = 1 << 20;
// Header values longer than this count as absent, as with a fixed header buffer.
constexpr std::size_t MaxHeaderValue = 4095;

AnsiString Unescape(std::string_view s) {
    AnsiString out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct TCrackedUrl {
    AnsiString Scheme; // lower case
    AnsiString Url;    // without user information
    AnsiString Path;   // for "file": the local path
    AnsiString Username, Password;
};

TCrackedUrl CrackUrl(AnsiString Url) {
    TCrackedUrl c;
    if (Url.find("://") == AnsiString::npos)
        Url = "http://" + Url;
    std::size_t p = Url.find("://");
    c.Scheme = LowerCase(Url.substr(0, p));
    std::size_t authStart = p + 3;
    std::size_t authEnd = Url.find_first_of("/?#", authStart);
    if (authEnd == AnsiString::npos)
        authEnd = Url.size();
    std::string_view authority(Url.data() + authStart, authEnd - authStart);
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view info = authority.substr(0, at);
        std::size_t colon = info.find(':');
        c.Username = Unescape(info.substr(0, colon));
        if (colon != std::string_view::npos)
            c.Password = Unescape(info.substr(colon + 1));
        Url.erase(authStart, at + 1);
        authEnd -= at + 1;
    }
    c.Url = Url;
    if (c.Scheme == "file") {
        std::size_t pathStart = Url.find('/', authStart);
        std::string_view path =
            pathStart == AnsiString::npos ? std::string_view() : std::string_view(Url).substr(pathStart);
        path = path.substr(0, path.find_first_of("?#"));
        c.Path = Unescape(path);
    }
    return c;
}

// A stream over the output file descriptor; the transfer owns it.
class TOutputFileStream : public THandleStream {
  public:
    explicit TOutputFileStream(int Fd) : THandleStream(Fd) {}
    ~TOutputFileStream() override { ::close(FHandle); }
};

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
        if (TerminateThread && FTransfer)
            ReleaseTransfer(FTransfer);
    };
}

TCustomWinHTTP::~TCustomWinHTTP() {
    Destroying();
    // Stops a running worker before anything it could use goes away.
    FThread.reset();
    FTransfer.reset();
}

void TCustomWinHTTP::SetAddHeaders(TStrings *Value) { FAddHeaders->Assign(Value); }

void TCustomWinHTTP::SetTransferBufferSize(int Value) {
    if (Value < 255)
        throw Exception("Class " + ClassName() + ": TransferBufferSize must be at least 255");
    FTransferBufferSize = Value;
}

bool TCustomWinHTTP::IsRunning() const { return FThread->Running(); }

bool TCustomWinHTTP::StartRequest(bool Wait) { return StartRequestFrom(0, 0, Wait); }

bool TCustomWinHTTP::StartRequestFrom(uint32_t ResumeOffset, uint32_t RangeEnd, bool Wait) {
    if (FTransfer)
        return false;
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
    t->Sessions = FSessions;
    FTransfer = t;

    // The handlers carry their transfer, so a worker only ever sees its own.
    FThread->SetExecuteHandler([this, t](TObject *) { Execute(t); });
    FThread->SetTerminateHandler([this, t](TObject *) { TransferFinished(t); });
    const bool waitBefore = FThread->WaitThread();
    if (Wait)
        FThread->SetWaitThread(true);
    bool started = FThread->Start();
    FThread->SetWaitThread(waitBefore);
    return started;
}

void TCustomWinHTTP::AbortRequest(bool DeleteFile, bool Hard) {
    TTransferPtr t = FTransfer;
    if (!t)
        return;
    t->DeleteOnAbort = DeleteFile;
    if (Hard) {
        FThread->Terminate(true);
        FinishAbort(t);
    } else {
        FThread->Terminate(false);
    }
}

void TCustomWinHTTP::ReleaseTransfer(const TTransferPtr &T) {
    if (FTransfer == T)
        FTransfer.reset();
}

void TCustomWinHTTP::FinishAbort(const TTransferPtr &T) {
    bool hadFile = T->FileStream;
    // The worker has ended, or waits in a hand-over it will not return from: the stream is free.
    T->Stream.reset();
    ReleaseTransfer(T);
    if (T->DeleteOnAbort && hadFile)
        DeleteFile(T->OutputFileName);
    if (!ComponentState().Contains(csDestroying) && OnAborted)
        OnAborted(this);
}

void TCustomWinHTTP::CheckStop(const TTransferPtr &T) {
    if (!TCustomWinThread::WorkerStopRequested())
        return;
    // Only a soft stop gets here with the UI still taking calls; after a hard stop the hand-over
    // throws at once, without touching this component (which may be gone).
    TCustomWinThread::SynchronizeWorker([&] { FinishAbort(T); });
    throw EThreadStopped();
}

void TCustomWinHTTP::Execute(const TTransferPtr &T) {
    TTransfer &t = *T;
    t.Status = -1;
    t.ContentType.clear();
    t.StartTick = std::chrono::steady_clock::now();
    std::vector<char> buffer(static_cast<std::size_t>(t.BufferSize));
    TCrackedUrl url = CrackUrl(t.Url);
    if (url.Username.empty())
        url.Username = t.Username;
    if (url.Password.empty())
        url.Password = t.Password;
    CheckStop(T);

    bool resumeDropped = false;
    int fileFd = -1;
    std::unique_ptr<net::TInternetSession> session;
    std::unique_ptr<net::THttpRequest> request;
    const AnsiString sessionKey = t.Session.Agent + '\n' + t.Session.ProxyServer + '\n' +
                                  std::to_string(int(t.Session.Proxy)) + t.Session.ProxyBypass + '\n' +
                                  t.Session.ProxyUsername + '\n' + t.Session.ProxyPassword +
                                  (t.Session.Offline ? "1" : "0");
    struct TCleanup {
        std::unique_ptr<net::TInternetSession> &Session;
        std::unique_ptr<net::THttpRequest> &Request;
        int &Fd;
        TTransfer &T;
        AnsiString Key;
        ~TCleanup() {
            TCustomWinThread::SetWakeUp({});
            Request.reset();
            if (Fd >= 0)
                ::close(Fd);
            if (Session)
                T.Sessions->Give(std::move(Session), Key);
        }
    } cleanup{session, request, fileFd, t, sessionKey};

    const bool isFile = url.Scheme == "file";
    if (!isFile) {
        session = t.Sessions->Take(t.Session, sessionKey);
        net::TInternetSession *s = session.get();
        TCustomWinThread::SetWakeUp([s] { s->Cancel(); });
        // A stop that came before the wake-up was in place would not reach the transfer.
        CheckStop(T);
    }

    for (int attempt = 0; attempt < 3; ++attempt) {
        request.reset();
        if (fileFd >= 0) {
            ::close(fileFd);
            fileFd = -1;
        }
        t.Stream.reset();
        t.FileStream = false;
        t.BytesRead = 0;
        t.Announced = 0;
        t.Status = -1;
        uint32_t offset = t.ResumeOffset;

        if (isFile) {
            fileFd = ::open(url.Path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fileFd < 0) {
                t.Status = 404;
            } else {
                struct stat st {};
                ::fstat(fileFd, &st);
                t.Status = 200;
                t.Announced = st.st_size;
                off_t start = offset ? offset : t.StartRange;
                if (start)
                    ::lseek(fileFd, start, SEEK_SET);
            }
        } else {
            net::TRequestOptions o;
            o.Url = url.Url;
            o.Method = t.Post ? "POST" : "GET";
            o.PostData = t.PostData;
            o.Accept = t.AcceptTypes;
            o.Referer = t.Referer;
            o.HeaderLines = t.AddHeaders;
            if (t.CacheOptions.Contains(coPragmaNoCache))
                o.HeaderLines.push_back("Pragma: no-cache");
            uint32_t start = offset || t.RangeEnd ? offset : t.StartRange;
            uint32_t end = offset || t.RangeEnd ? t.RangeEnd : t.EndRange;
            if (start || end)
                o.HeaderLines.push_back("Range: bytes=" + std::to_string(start) + "-" +
                                        (end ? std::to_string(end) : AnsiString()));
            if (!t.InternetOptions.Contains(ioNoAuthentication)) {
                o.Username = url.Username;
                o.Password = url.Password;
            }
            o.ConnectTimeoutMs = t.ConnectTimeout;
            o.StallTimeoutMs = t.StallTimeout;
            o.SendTimeoutMs = t.SendTimeout;
            o.AutoRedirect = !t.InternetOptions.Contains(ioNoAutoRedirect);
            o.AllowRedirectToHttp = t.InternetOptions.Contains(ioIgnoreRedirectToHTTP);
            o.AllowRedirectToHttps = t.InternetOptions.Contains(ioIgnoreRedirectToHTTPS);
            o.KeepConnection = t.InternetOptions.Contains(ioKeepConnection);
            o.OnRedirect = [this, T](const AnsiString &NewUrl) {
                if (T->OnRedirected && !TCustomWinThread::WorkerStopRequested())
                    T->OnRedirected(this, NewUrl);
            };
            o.AcceptRedirect = T->AcceptRedirect;
            o.OnStatus = [this, T](int Code) {
                if (T->OnStatusChange && !TCustomWinThread::WorkerStopRequested())
                    T->OnStatusChange(this, Code, StatusText(Code));
            };
            bool proxyRetried = false;
            for (int tries = 0; tries < 10; ++tries) {
                request = std::make_unique<net::THttpRequest>(*session, o);
                if (!request->Send()) {
                    CheckStop(T);
                    return; // no answer: status stays -1
                }
                t.Status = request->StatusCode();
                CheckStop(T);
                bool again = false;
                if (t.Status == 401 && OnPasswordRequest) {
                    AnsiString auth, realm;
                    request->QueryHeader("WWW-Authenticate", auth);
                    std::size_t q = auth.find("=\"");
                    if (q != AnsiString::npos && auth.size() > q + 2)
                        realm = auth.substr(q + 2, auth.size() - q - 3);
                    bool tryAgain = false;
                    TCustomWinThread::SynchronizeWorker([&] { OnPasswordRequest(this, realm, tryAgain); });
                    o.Username = Username();
                    o.Password = Password();
                    again = tryAgain;
                } else if (t.Status == 407) {
                    if (!proxyRetried) {
                        proxyRetried = true;
                        again = true;
                    } else if (OnProxyAuthenticationRequest) {
                        AnsiString user = FProxy->ProxyUsername, pass = FProxy->ProxyPassword;
                        bool tryAgain = false;
                        TCustomWinThread::SynchronizeWorker([&] {
                            OnProxyAuthenticationRequest(this, user, pass, tryAgain);
                            FProxy->ProxyUsername = user;
                            FProxy->ProxyPassword = pass;
                        });
                        again = tryAgain;
                        if (again) {
                            // New proxy credentials need a session opened with them.
                            t.Session.ProxyUsername = user;
                            t.Session.ProxyPassword = pass;
                            TCustomWinThread::SetWakeUp({});
                            request.reset();
                            session = std::make_unique<net::TInternetSession>(t.Session);
                            net::TInternetSession *s = session.get();
                            TCustomWinThread::SetWakeUp([s] { s->Cancel(); });
                        }
                    }
                }
                if (!again)
                    break;
            }
            auto header = [&](const char *Name) {
                AnsiString v;
                if (!request->QueryHeader(Name, v) || v.size() > MaxHeaderValue)
                    v.clear();
                return v;
            };
            t.ContentType = header("Content-Type");
            AnsiString length = header("Content-Length");
            t.Announced = length.empty() ? 0 : std::max<int64_t>(0, StrToInt64Def(length, 0));
            if (header("Accept-Ranges").empty())
                offset = 0;
            if (OnHeaderInfo) {
                AnsiString raw = request->RawHeaders();
                bool cont = true;
                const int announced = static_cast<int>(std::min<int64_t>(t.Announced + offset, INT32_MAX));
                AnsiString language = header("Content-Language"), encoding = header("Content-Encoding"),
                           location = header("Location"), etag = header("ETag");
                TDateTime date = ParseHttpDate(header("Date")), modified = ParseHttpDate(header("Last-Modified")),
                          expires = ParseHttpDate(header("Expires"));
                TCustomWinThread::SynchronizeWorker([&] {
                    OnHeaderInfo(this, t.Status, raw, t.ContentType, language, encoding, announced, location, date,
                                 modified, expires, etag, cont);
                });
                t.ContinueDownload = cont;
                if (!cont)
                    return;
            }
            if ((t.Status == 200 || t.Status == 206) && t.Announced > t.MaxBodySize) {
                t.TooLarge = true;
                return;
            }
        }
        CheckStop(T);

        // Where the body goes.
        const bool success = t.Status == 200 || t.Status == 206;
        if (success && !t.OutputFileName.empty()) {
            int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (offset ? 0 : O_TRUNC);
            int fd = ::open(t.OutputFileName.c_str(), flags, 0644);
            if (fd < 0) {
                t.OutputFileFailed = true;
                return;
            }
            t.Stream = std::make_unique<TOutputFileStream>(fd);
            t.FileStream = true;
            if (offset && t.Stream->Seek(offset, soBeginning) != offset) {
                if (resumeDropped) {
                    t.Status = -1;
                    return;
                }
                resumeDropped = true;
                t.ResumeOffset = 0;
                continue;
            }
        } else {
            auto memory = std::make_unique<TMemoryStream>();
            if (t.Announced > 0)
                memory->SetCapacity(std::min(t.Announced, MaxPresize));
            t.Stream = std::move(memory);
        }

        bool firstAfterResume = offset != 0 && t.FileStream;
        bool restart = false;
        for (;;) {
            CheckStop(T);
            int64_t n = 0;
            if (isFile)
                n = fileFd >= 0 ? ::read(fileFd, buffer.data(), buffer.size()) : 0;
            else
                n = request->Read(buffer.data(), static_cast<int64_t>(buffer.size()));
            if (n < 0) {
                CheckStop(T);
                t.ReadFailed = true;
                break;
            }
            if (n == 0)
                break;
            if (t.BytesRead + n > t.MaxBodySize) {
                t.TooLarge = true;
                break;
            }
            t.BytesRead += n;
            if (firstAfterResume) {
                // The bytes already on disk must be the ones the server sends from the offset.
                firstAfterResume = false;
                std::vector<char> disk(static_cast<std::size_t>(n));
                int64_t got = t.Stream->Read(disk.data(), n);
                if (got != n || std::memcmp(disk.data(), buffer.data(), static_cast<std::size_t>(n)) != 0) {
                    if (resumeDropped) {
                        t.Status = -1;
                        return;
                    }
                    resumeDropped = true;
                    t.ResumeOffset = 0;
                    restart = true;
                    break;
                }
                continue;
            }
            t.Stream->WriteBuffer(buffer.data(), n);
            if (OnProgress) {
                const int64_t total = t.Announced + offset, done = t.BytesRead + offset;
                const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - t.StartTick)
                                           .count();
                const int elapsed = static_cast<int>(elapsedMs / 1000);
                const auto percent = static_cast<uint8_t>(total ? std::lround(done * 100.0 / total) : 0);
                const int left =
                    t.Announced ? static_cast<int>(std::lround(double(t.Announced) / t.BytesRead * elapsed)) - elapsed
                                : 0;
                const float rate = static_cast<float>(t.BytesRead / 1024.0 / (elapsed ? elapsed : 1));
                TStream *stream = t.FileStream ? nullptr : t.Stream.get();
                TCustomWinThread::SynchronizeWorker([&] {
                    OnProgress(this, t.ContentType, static_cast<int>(std::min<int64_t>(total, INT32_MAX)),
                               static_cast<int>(std::min<int64_t>(done, INT32_MAX)), elapsed, left, percent, rate,
                               stream);
                });
            }
        }
        if (restart)
            continue;
        t.Ok = success && !t.ReadFailed && !t.TooLarge && (t.Announced == 0 || t.BytesRead == t.Announced);
        return;
    }
}

void TCustomWinHTTP::TransferFinished(const TTransferPtr &Finished) {
    const TTransferPtr T = Finished; // the handlers below may start the next transfer
    TTransfer &t = *T;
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
