#include "webread/http/http_transfer.h"

#include "platform/core/sysutils.h"
#include "webread/http/body_stream.h"
#include "webread/http/http_dates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace webread::http {

namespace {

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

// A stream over the output file descriptor; the transfer owns it.
class TOutputFileStream : public THandleStream {
  public:
    explicit TOutputFileStream(int Fd) : THandleStream(Fd) {}
    ~TOutputFileStream() override { ::close(FHandle); }
};

int ClampToInt(int64_t Value) { return static_cast<int>(std::min<int64_t>(Value, INT32_MAX)); }

} // namespace

std::unique_ptr<net::TInternetSession> TSessionPool::Take(const net::TSessionOptions &O, const AnsiString &Key) {
    {
        std::lock_guard lock(Lock);
        if (!Idle.empty() && IdleKey == Key) {
            std::unique_ptr<net::TInternetSession> s = std::move(Idle.back());
            Idle.pop_back();
            return s;
        }
    }
    return std::make_unique<net::TInternetSession>(O);
}

void TSessionPool::Give(std::unique_ptr<net::TInternetSession> S, const AnsiString &Key) {
    if (!S || S->Cancelled())
        return;
    std::unique_ptr<net::TInternetSession> dropped;
    std::lock_guard lock(Lock);
    if (IdleKey != Key) {
        Idle.clear();
        IdleKey = Key;
    }
    if (Idle.size() >= MaxIdle) {
        dropped = std::move(Idle.front());
        Idle.erase(Idle.begin());
    }
    Idle.push_back(std::move(S));
}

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

int OpenFileSource(TTransfer &T, const AnsiString &Path, uint32_t Offset) {
    int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        T.Status = 404;
        return -1;
    }
    struct stat st {};
    ::fstat(fd, &st);
    T.Status = 200;
    T.Announced = st.st_size;
    off_t start = Offset ? Offset : T.StartRange;
    if (start)
        ::lseek(fd, start, SEEK_SET);
    return fd;
}

net::TRequestOptions RequestOptionsFor(const TTransfer &T, const TCrackedUrl &Url, uint32_t Offset) {
    net::TRequestOptions o;
    o.Url = Url.Url;
    o.Method = T.Post ? "POST" : "GET";
    o.PostData = T.PostData;
    o.Accept = T.AcceptTypes;
    o.Referer = T.Referer;
    o.HeaderLines = T.AddHeaders;
    if (T.CacheOptions.Contains(coPragmaNoCache))
        o.HeaderLines.push_back("Pragma: no-cache");
    // A resume asks from its offset (to the given end); otherwise the configured range applies.
    uint32_t start = Offset || T.RangeEnd ? Offset : T.StartRange;
    uint32_t end = Offset || T.RangeEnd ? T.RangeEnd : T.EndRange;
    if (start || end)
        o.HeaderLines.push_back("Range: bytes=" + std::to_string(start) + "-" +
                                (end ? std::to_string(end) : AnsiString()));
    if (!T.InternetOptions.Contains(ioNoAuthentication)) {
        o.Username = Url.Username;
        o.Password = Url.Password;
    }
    o.ConnectTimeoutMs = T.ConnectTimeout;
    o.StallTimeoutMs = T.StallTimeout;
    o.DeadlineMs = T.Deadline;
    o.SendTimeoutMs = T.SendTimeout;
    o.AutoRedirect = !T.InternetOptions.Contains(ioNoAutoRedirect);
    o.AllowRedirectToHttp = T.InternetOptions.Contains(ioIgnoreRedirectToHTTP);
    o.AllowRedirectToHttps = T.InternetOptions.Contains(ioIgnoreRedirectToHTTPS);
    o.KeepConnection = T.InternetOptions.Contains(ioKeepConnection);
    o.AcceptRedirect = T.AcceptRedirect;
    return o;
}

TStep OpenSink(TTransfer &T, uint32_t Offset, bool &ResumeDropped) {
    const bool success = T.Status == 200 || T.Status == 206;
    if (!success || T.OutputFileName.empty()) {
        auto memory = std::make_unique<TBodyStream>();
        if (T.Announced > 0)
            memory->Reserve(std::min(T.Announced, MaxPresize));
        T.Stream = std::move(memory);
        return TStep::Go;
    }
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (Offset ? 0 : O_TRUNC);
    int fd = ::open(T.OutputFileName.c_str(), flags, 0644);
    if (fd < 0) {
        T.OutputFileFailed = true;
        return TStep::End;
    }
    T.Stream = std::make_unique<TOutputFileStream>(fd);
    T.FileStream = true;
    if (Offset && T.Stream->Seek(Offset, soBeginning) != Offset) {
        if (ResumeDropped) {
            T.Status = -1;
            return TStep::End;
        }
        ResumeDropped = true;
        T.ResumeOffset = 0;
        return TStep::Retry;
    }
    return TStep::Go;
}

TProgressFigures ProgressFigures(int64_t Announced, uint32_t Offset, int64_t BytesRead, int64_t ElapsedMs) {
    TProgressFigures f;
    const int64_t total = Announced + Offset, done = BytesRead + Offset;
    f.Total = ClampToInt(total);
    f.Done = ClampToInt(done);
    f.Elapsed = static_cast<int>(ElapsedMs / 1000);
    f.Percent = static_cast<uint8_t>(total ? std::lround(done * 100.0 / total) : 0);
    f.Left = Announced && BytesRead
                 ? static_cast<int>(std::lround(double(Announced) / BytesRead * f.Elapsed)) - f.Elapsed
                 : 0;
    f.Rate = static_cast<float>(BytesRead / 1024.0 / (f.Elapsed ? f.Elapsed : 1));
    return f;
}

// ---------------------------------------------------------------------------------------------------
// The run

TTransferRun::TTransferRun(TCustomWinHTTP &Owner, const std::shared_ptr<TTransfer> &Transfer)
    : FOwner(Owner), FTransfer(Transfer), T(*Transfer) {
    const net::TSessionOptions &s = T.Session;
    FSessionKey = s.Agent + '\n' + s.ProxyServer + '\n' + std::to_string(int(s.Proxy)) + s.ProxyBypass + '\n' +
                  s.ProxyUsername + '\n' + s.ProxyPassword + (s.Offline ? "1" : "0");
}

TTransferRun::~TTransferRun() {
    if (FOwnsWakeUp)
        TCustomWinThread::SetWakeUp({});
    FRequest.reset();
    if (FFileFd >= 0)
        ::close(FFileFd);
    if (FSession)
        T.Sessions->Give(std::move(FSession), FSessionKey);
}

void TTransferRun::CheckStop() { FOwner.CheckStop(); }

void TTransferRun::Wake(net::TInternetSession *Session) {
    FOwnsWakeUp = true;
    TCustomWinThread::SetWakeUp(Session ? std::function<void()>([Session] { Session->Cancel(); })
                                        : std::function<void()>());
}

void TTransferRun::OpenSession() {
    if (!FSession)
        FSession = T.Sessions->Take(T.Session, FSessionKey);
    Wake(FSession.get());
    // A stop that came before the wake-up was in place would not reach the transfer.
    CheckStop();
}

void TTransferRun::Prepare() {
    T.Status = -1;
    T.ContentType.clear();
    T.StartTick = std::chrono::steady_clock::now();
    // Not cleared: every byte read is written before it is used, and a page costs no 64 KB memset.
    FBufferSize = static_cast<std::size_t>(T.BufferSize);
    FBuffer = std::make_unique_for_overwrite<char[]>(FBufferSize);
    FUrl = CrackUrl(T.Url);
    if (FUrl.Username.empty())
        FUrl.Username = T.Username;
    if (FUrl.Password.empty())
        FUrl.Password = T.Password;
}

bool TTransferRun::CanLaunch(const TTransfer &T) {
    if (T.Post || T.Session.Offline)
        return false;
    const std::size_t colon = T.Url.find("://");
    const AnsiString scheme = colon == AnsiString::npos ? AnsiString() : LowerCase(T.Url.substr(0, colon));
    return scheme == "http" || scheme == "https";
}

bool TTransferRun::Launch() {
    Prepare();
    FSession = T.Sessions->Take(T.Session, FSessionKey);
    StartAttempt();
    FRequest = std::make_unique<net::THttpRequest>(*FSession, Options(T.ResumeOffset));
    FLaunched = true;
    return FRequest->Launch();
}

bool TTransferRun::Advance() { return FRequest && FRequest->Advance(); }

void TTransferRun::Run() {
    if (!FLaunched)
        Prepare();
    CheckStop();
    const bool isFile = FUrl.Scheme == "file";
    if (!isFile)
        OpenSession();

    for (int attempt = 0; attempt < 3; ++attempt) {
        // The launched request is the first attempt's.
        if (!FLaunched || attempt > 0)
            StartAttempt();
        uint32_t offset = T.ResumeOffset;
        if (isFile) {
            FFileFd = OpenFileSource(T, FUrl.Path, offset);
        } else if (Send(offset) == TStep::End || ReadHeaders(offset) == TStep::End) {
            return;
        }
        CheckStop();
        const TStep sink = OpenSink(T, offset, FResumeDropped);
        if (sink == TStep::End)
            return;
        if (sink == TStep::Retry || ReadBody(offset) == TStep::Retry)
            continue;
        const bool success = T.Status == 200 || T.Status == 206;
        // A body the server packed is unpacked as it arrives: its announced length counts the packed
        // bytes, whose completeness the transfer library checks itself.
        T.Ok = success && !T.ReadFailed && !T.TooLarge &&
               (T.Announced == 0 || T.Packed || T.BytesRead == T.Announced);
        return;
    }
}

void TTransferRun::StartAttempt() {
    FRequest.reset();
    if (FFileFd >= 0) {
        ::close(FFileFd);
        FFileFd = -1;
    }
    T.Stream.reset();
    T.FileStream = false;
    T.BytesRead = 0;
    T.Announced = 0;
    T.Packed = false;
    T.Status = -1;
}

net::TRequestOptions TTransferRun::Options(uint32_t Offset) {
    net::TRequestOptions o = RequestOptionsFor(T, FUrl, Offset);
    TCustomWinHTTP *owner = &FOwner;
    std::shared_ptr<TTransfer> t = FTransfer;
    o.OnRedirect = [owner, t](const AnsiString &NewUrl) {
        if (t->OnRedirected && !TCustomWinThread::WorkerStopRequested())
            t->OnRedirected(owner, NewUrl);
    };
    o.OnStatus = [owner, t](int Code) {
        if (t->OnStatusChange && !TCustomWinThread::WorkerStopRequested())
            t->OnStatusChange(owner, Code, StatusText(Code));
    };
    // The run outlives its requests; the hook may be set after a launched request was made.
    o.Beside = [this](bool Out) { return FBeside ? FBeside(Out) : -1; };
    return o;
}

TStep TTransferRun::Send(uint32_t Offset) {
    // A launched request goes on where Launch left it; the options are made when a request is.
    std::optional<net::TRequestOptions> options;
    auto o = [&]() -> net::TRequestOptions & {
        if (!options)
            options = Options(Offset);
        return *options;
    };
    TCustomWinHTTP *owner = &FOwner;
    bool proxyRetried = false;
    for (int tries = 0; tries < 10; ++tries) {
        if (!FRequest || tries > 0)
            FRequest = std::make_unique<net::THttpRequest>(*FSession, o());
        if (!FRequest->Send()) {
            T.CertificateRefused = FRequest->CertificateRefused();
            CheckStop();
            return TStep::End; // no answer: status stays -1
        }
        T.Status = FRequest->StatusCode();
        CheckStop();
        bool again = false;
        if (T.Status == 401 && FOwner.OnPasswordRequest) {
            AnsiString auth, realm;
            FRequest->QueryHeader("WWW-Authenticate", auth);
            std::size_t q = auth.find("=\"");
            if (q != AnsiString::npos && auth.size() > q + 2)
                realm = auth.substr(q + 2, auth.size() - q - 3);
            TCustomWinThread::SynchronizeWorker([&] { FOwner.OnPasswordRequest(owner, realm, again); });
            o().Username = FOwner.Username();
            o().Password = FOwner.Password();
        } else if (T.Status == 407) {
            if (!proxyRetried) {
                proxyRetried = true;
                again = true;
            } else if (FOwner.OnProxyAuthenticationRequest) {
                TWinHTTPProxy *proxy = FOwner.Proxy();
                AnsiString user = proxy->ProxyUsername, pass = proxy->ProxyPassword;
                TCustomWinThread::SynchronizeWorker([&] {
                    FOwner.OnProxyAuthenticationRequest(owner, user, pass, again);
                    proxy->ProxyUsername = user;
                    proxy->ProxyPassword = pass;
                });
                if (again) {
                    // New proxy credentials need a session opened with them.
                    T.Session.ProxyUsername = user;
                    T.Session.ProxyPassword = pass;
                    Wake(nullptr);
                    FRequest.reset();
                    FSession = std::make_unique<net::TInternetSession>(T.Session);
                    Wake(FSession.get());
                }
            }
        }
        if (!again)
            break;
    }
    return TStep::Go;
}

TStep TTransferRun::ReadHeaders(uint32_t &Offset) {
    auto header = [&](const char *Name) {
        AnsiString v;
        if (!FRequest->QueryHeader(Name, v) || v.size() > MaxHeaderValue)
            v.clear();
        return v;
    };
    T.ContentType = header("Content-Type");
    AnsiString length = header("Content-Length");
    T.Announced = length.empty() ? 0 : std::max<int64_t>(0, StrToInt64Def(length, 0));
    const AnsiString coding = Trim(header("Content-Encoding"));
    T.Packed = !coding.empty() && !SameText(coding, "identity");
    if (header("Accept-Ranges").empty())
        Offset = 0;
    if (FOwner.OnHeaderInfo) {
        AnsiString raw = FRequest->RawHeaders();
        bool cont = true;
        const int announced = ClampToInt(T.Announced + Offset);
        AnsiString language = header("Content-Language"), encoding = header("Content-Encoding"),
                   location = header("Location"), etag = header("ETag");
        TDateTime date = ParseHttpDate(header("Date")), modified = ParseHttpDate(header("Last-Modified")),
                  expires = ParseHttpDate(header("Expires"));
        TCustomWinThread::SynchronizeWorker([&] {
            FOwner.OnHeaderInfo(&FOwner, T.Status, raw, T.ContentType, language, encoding, announced, location, date,
                                modified, expires, etag, cont);
        });
        T.ContinueDownload = cont;
        if (!cont)
            return TStep::End;
    }
    if ((T.Status == 200 || T.Status == 206) && T.Announced > T.MaxBodySize) {
        T.TooLarge = true;
        return TStep::End;
    }
    return TStep::Go;
}

TStep TTransferRun::ReadBody(uint32_t Offset) {
    bool firstAfterResume = Offset != 0 && T.FileStream;
    for (;;) {
        CheckStop();
        int64_t n = 0;
        if (FUrl.Scheme == "file")
            n = FFileFd >= 0 ? ::read(FFileFd, FBuffer.get(), FBufferSize) : 0;
        else
            n = FRequest->Read(FBuffer.get(), static_cast<int64_t>(FBufferSize));
        if (n < 0) {
            CheckStop();
            T.ReadFailed = true;
            return TStep::Go;
        }
        if (n == 0)
            return TStep::Go;
        if (T.BytesRead + n > T.MaxBodySize) {
            T.TooLarge = true;
            return TStep::Go;
        }
        T.BytesRead += n;
        if (firstAfterResume) {
            // The bytes already on disk must be the ones the server sends from the offset.
            firstAfterResume = false;
            std::vector<char> disk(static_cast<std::size_t>(n));
            int64_t got = T.Stream->Read(disk.data(), n);
            if (got != n || std::memcmp(disk.data(), FBuffer.get(), static_cast<std::size_t>(n)) != 0) {
                if (FResumeDropped) {
                    T.Status = -1;
                    return TStep::Go;
                }
                FResumeDropped = true;
                T.ResumeOffset = 0;
                return TStep::Retry;
            }
            continue;
        }
        T.Stream->WriteBuffer(FBuffer.get(), n);
        ReportProgress(Offset);
    }
}

void TTransferRun::ReportProgress(uint32_t Offset) {
    if (!FOwner.OnProgress)
        return;
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - T.StartTick).count();
    const TProgressFigures f = ProgressFigures(T.Announced, Offset, T.BytesRead, elapsedMs);
    TStream *stream = T.FileStream ? nullptr : T.Stream.get();
    TCustomWinThread::SynchronizeWorker([&] {
        FOwner.OnProgress(&FOwner, T.ContentType, f.Total, f.Done, f.Elapsed, f.Left, f.Percent, f.Rate, stream);
    });
}

} // namespace webread::http
