// The pull-style HTTP client over libcurl's multi interface. A request drives the transfer only while
// its caller waits in Send or Read: the header callback collects the answer's header block, the write
// callback parks body bytes until Read takes them (pausing the transfer when the parked bytes pass a
// limit, so memory stays bounded whatever the server sends). curl_multi_poll sleeps between socket
// events and is woken by Cancel through curl_multi_wakeup; a server that answers within microseconds
// is waited for awake (see NearbyAnswerUs).
//
// Redirects are not left to libcurl: every hop ends at its own answer, and the next address is
// checked here (http and https only, no silent change of scheme, a hop limit) before it is fetched.
#include "platform/net/internet_request.h"
#include "platform/net/net_global.h"

#include "platform/core/exceptions.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace net {

namespace {

using TClock = std::chrono::steady_clock;

// Parked body bytes above which the transfer is paused until Read catches up.
constexpr std::size_t MaxParkedBytes = 1 << 20;
// A redirect answer's body is read and dropped (keeping the connection) up to this size; a larger one
// closes the connection instead.
constexpr std::size_t MaxDrainedBytes = 256 * 1024;
// A transfer makes progress only when this many bytes came since the last progress: a server that
// trickles a byte now and then is as stalled as a silent one.
constexpr std::size_t ProgressBytes = 1024;
// Longest single sleep in curl_multi_poll; stall and cancel checks run at least this often.
constexpr int MaxPollMs = 500;
// How long a launch waits at most for a new connection to open and take the request.
constexpr int LaunchWaitMs = 20;
// A server on this machine begins its answer within tens of microseconds. Falling asleep for that
// long lets the system wake the server on the processor just left, where the two then take turns
// instead of working side by side, and every answer pays for a wake-up. While the last answer began
// within this time, the next is waited for by looking again without sleeping, for as long at most; a
// server farther away, whose answers take longer to begin, is waited for asleep from its first slow
// answer on. The rest of an answer is always waited for asleep.
constexpr long NearbyAnswerUs = 80;

bool IEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// "http" or "https" (lower case) for an absolute address of those schemes, else empty.
AnsiString SchemeOf(std::string_view Url) {
    std::size_t p = Url.find("://");
    if (p == std::string_view::npos)
        return {};
    std::string_view scheme = Url.substr(0, p);
    if (IEquals(scheme, "http"))
        return "http";
    if (IEquals(scheme, "https"))
        return "https";
    return {};
}

bool IsRedirectStatus(int Status) {
    return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

// Resolves a Location value against the address it came from.
AnsiString ResolveLocation(const AnsiString &Base, const AnsiString &Location) {
    CURLU *u = curl_url();
    if (!u)
        return {};
    AnsiString result;
    AnsiString target = RequestTarget(Location);
    if (curl_url_set(u, CURLUPART_URL, Base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK) {
        char *text = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
            result = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(u);
    return result;
}

// "scheme://host:port" (lower case, the port filled in) of an address; empty when it does not parse.
AnsiString OriginOf(const AnsiString &Url) {
    CURLU *u = curl_url();
    if (!u)
        return {};
    AnsiString origin;
    if (curl_url_set(u, CURLUPART_URL, Url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = AnsiString(scheme) + "://" + host + ":" + port;
            std::transform(origin.begin(), origin.end(), origin.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return origin;
}

// "60", "0.3": milliseconds as seconds for messages.
AnsiString Seconds(int Ms) {
    AnsiString s = std::to_string(Ms / 1000);
    if (Ms % 1000) {
        s += '.';
        s += std::to_string(Ms % 1000 / 100);
    }
    return s;
}

} // namespace

AnsiString RequestTarget(std::string_view Url) {
    static const char Hex[] = "0123456789ABCDEF";
    std::size_t hash = Url.find('#');
    if (hash != std::string_view::npos)
        Url = Url.substr(0, hash);
    AnsiString out;
    out.reserve(Url.size());
    for (char ch : Url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Session

struct TInternetSession::TImpl {
    TSessionOptions Options;
    CURLM *Multi = nullptr;
    CURL *Easy = nullptr;
    std::atomic<bool> Cancelled{false};
    // The last answer began within NearbyAnswerUs of the wait for it.
    bool AnswersNearby = true;

    // Waits until a socket of the transfer is ready, Cancel wakes it or WaitMs pass. ForAnswer: the
    // wait is for an answer to begin.
    void WaitForSockets(int WaitMs, bool ForAnswer) {
        const auto start = TClock::now();
        int ready = 0;
        if (ForAnswer && AnswersNearby) {
            const auto until = start + std::chrono::microseconds(NearbyAnswerUs);
            do
                curl_multi_poll(Multi, nullptr, 0, 0, &ready);
            while (ready == 0 && !Cancelled && TClock::now() < until);
        }
        if (ready == 0 && !Cancelled)
            curl_multi_poll(Multi, nullptr, 0, WaitMs, &ready);
        if (ForAnswer)
            AnswersNearby = TClock::now() - start <= std::chrono::microseconds(NearbyAnswerUs);
    }
};

TInternetSession::TInternetSession(const TSessionOptions &Options) : F(std::make_unique<TImpl>()) {
    NetGlobalInit();
    F->Options = Options;
    F->Multi = curl_multi_init();
    F->Easy = curl_easy_init();
    if (!F->Multi || !F->Easy) {
        if (F->Easy)
            curl_easy_cleanup(F->Easy);
        if (F->Multi)
            curl_multi_cleanup(F->Multi);
        throw Exception("Cannot open an internet session");
    }
}

TInternetSession::~TInternetSession() {
    curl_easy_cleanup(F->Easy);
    curl_multi_cleanup(F->Multi);
}

const TSessionOptions &TInternetSession::Options() const { return F->Options; }

void TInternetSession::Cancel() {
    F->Cancelled = true;
    curl_multi_wakeup(F->Multi);
}

bool TInternetSession::Cancelled() const { return F->Cancelled; }

// ---------------------------------------------------------------------------------------------------
// Request

struct THttpRequest::TImpl {
    TInternetSession::TImpl &S;
    TRequestOptions O;
    AnsiString Url;
    AnsiString Method;
    int Redirects = 0;
    // The login goes only to the origin of the address asked for.
    AnsiString LoginOrigin;
    bool SendLogin = true;

    bool Added = false;
    bool Done = false;
    CURLcode Result = CURLE_OK;
    curl_slist *Headers = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    // The current answer.
    int Status = 0;
    std::vector<AnsiString> HeaderLines;
    bool HeadersDone = false;

    // Body bytes waiting for Read.
    AnsiString Parked;
    std::size_t ParkedPos = 0;
    bool Paused = false;
    bool Discard = false;
    std::size_t Discarded = 0;

    TClock::time_point LastProgress;
    // The deadline counts from the request's making, or from Send after a launch.
    TClock::time_point Begun = TClock::now();
    // Launch put the first hop on its way; Send goes on from there.
    bool Launched = false;
    std::size_t BytesSinceProgress = 0;
    // The body is still going out (the send timeout applies) until it is all sent or an answer starts.
    bool Sending = false;
    curl_off_t Uploaded = 0;
    TNetFailure Failure = TNetFailure::None;
    AnsiString ErrorText;

    TImpl(TInternetSession::TImpl &Session, TRequestOptions Options) : S(Session), O(std::move(Options)) {}

    ~TImpl() {
        Detach();
        curl_slist_free_all(Headers);
    }

    void Detach() {
        if (Added) {
            curl_multi_remove_handle(S.Multi, S.Easy);
            Added = false;
        }
    }

    void Fail(TNetFailure Why, AnsiString Text) {
        if (Failure == TNetFailure::None) {
            Failure = Why;
            ErrorText = std::move(Text);
        }
    }

    void Notify(int Code) {
        if (O.OnStatus)
            O.OnStatus(Code);
    }

    void Arrived(std::size_t Bytes) {
        BytesSinceProgress += Bytes;
        if (BytesSinceProgress >= ProgressBytes) {
            BytesSinceProgress = 0;
            LastProgress = TClock::now();
        }
    }

    static std::size_t OnHeader(char *Data, std::size_t Size, std::size_t Count, void *User) {
        auto *r = static_cast<TImpl *>(User);
        std::string_view line(Data, Size * Count);
        r->Arrived(line.size());
        r->Sending = false;
        if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
            // A new answer (an interim 1xx comes first sometimes): start its header block afresh.
            r->HeaderLines.clear();
            r->HeadersDone = false;
            r->Status = 0;
            std::size_t sp = line.find(' ');
            if (sp != std::string_view::npos) {
                int status = 0;
                for (std::size_t i = sp + 1; i < line.size() && i < sp + 4; ++i) {
                    if (line[i] < '0' || line[i] > '9') {
                        status = 0;
                        break;
                    }
                    status = status * 10 + (line[i] - '0');
                }
                r->Status = status;
            }
        }
        std::string_view text = Trim(line);
        if (text.empty()) {
            if (r->Status >= 200)
                r->HeadersDone = true;
        } else {
            r->HeaderLines.emplace_back(text);
        }
        return Size * Count;
    }

    static std::size_t OnBody(char *Data, std::size_t Size, std::size_t Count, void *User) {
        auto *r = static_cast<TImpl *>(User);
        std::size_t n = Size * Count;
        r->Arrived(n);
        if (r->Discard) {
            r->Discarded += n;
            return r->Discarded > MaxDrainedBytes ? 0 : n; // 0 ends the transfer with a write error
        }
        if (r->Parked.size() - r->ParkedPos >= MaxParkedBytes) {
            r->Paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (r->ParkedPos == r->Parked.size()) {
            r->Parked.clear();
            r->ParkedPos = 0;
        }
        r->Parked.append(Data, n);
        return n;
    }

    static int OnProgress(void *User, curl_off_t, curl_off_t, curl_off_t, curl_off_t UlNow) {
        auto *r = static_cast<TImpl *>(User);
        if (UlNow > r->Uploaded) {
            r->Arrived(static_cast<std::size_t>(UlNow - r->Uploaded));
            r->Uploaded = UlNow;
            if (r->Sending && r->Uploaded >= static_cast<curl_off_t>(r->O.PostData.size()))
                r->Sending = false;
        }
        return r->S.Cancelled ? 1 : 0;
    }

    bool Begin() {
        CURL *e = S.Easy;
        curl_easy_reset(e);
        curl_slist_free_all(Headers);
        Headers = nullptr;
        Done = false;
        Result = CURLE_OK;
        Status = 0;
        HeaderLines.clear();
        HeadersDone = false;
        Parked.clear();
        ParkedPos = 0;
        Paused = false;
        Discard = false;
        Discarded = 0;
        ErrorBuffer[0] = 0;

        curl_easy_setopt(e, CURLOPT_URL, Url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
        // The body as it is, asked for as such; one that a server compresses all the same (some do,
        // whatever the request says) is unpacked rather than read as the page.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "identity");
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, ErrorBuffer);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &TImpl::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TImpl::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TImpl::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, O.ConnectTimeoutMs)));
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!O.KeepConnection)
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);

        const TSessionOptions &so = S.Options;
        if (!so.Agent.empty())
            curl_easy_setopt(e, CURLOPT_USERAGENT, so.Agent.c_str());
        if (so.Proxy == TProxyMode::Direct) {
            curl_easy_setopt(e, CURLOPT_PROXY, "");
        } else if (so.Proxy == TProxyMode::UseProxy) {
            curl_easy_setopt(e, CURLOPT_PROXY, so.ProxyServer.c_str());
            AnsiString bypass = so.ProxyBypass;
            std::replace(bypass.begin(), bypass.end(), ';', ',');
            curl_easy_setopt(e, CURLOPT_NOPROXY, bypass.c_str());
            if (!so.ProxyUsername.empty() || !so.ProxyPassword.empty()) {
                curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, so.ProxyUsername.c_str());
                curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, so.ProxyPassword.c_str());
                curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
            }
        }
        if (SendLogin && HasLogin()) {
            curl_easy_setopt(e, CURLOPT_USERNAME, O.Username.c_str());
            curl_easy_setopt(e, CURLOPT_PASSWORD, O.Password.c_str());
            curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        }
        if (!O.Referer.empty())
            curl_easy_setopt(e, CURLOPT_REFERER, O.Referer.c_str());

        auto addHeader = [&](const AnsiString &Line) {
            if (Line.find_first_of("\r\n") != AnsiString::npos || Line.find(':') == AnsiString::npos)
                return; // a broken line could smuggle headers of its own
            Headers = curl_slist_append(Headers, Line.c_str());
        };
        if (!O.Accept.empty())
            addHeader("Accept: " + O.Accept);
        for (const AnsiString &line : O.HeaderLines)
            addHeader(line);
        if (Method == "POST") {
            addHeader("Content-Type: application/x-www-form-urlencoded");
            // The body goes out at once, not after a wait for an interim answer.
            Headers = curl_slist_append(Headers, "Expect:");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(O.PostData.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, O.PostData.c_str());
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, Headers);

        if (curl_multi_add_handle(S.Multi, e) != CURLM_OK) {
            Fail(TNetFailure::Unreachable, "Cannot start the request");
            return false;
        }
        Added = true;
        LastProgress = TClock::now();
        BytesSinceProgress = 0;
        Uploaded = 0;
        Sending = Method == "POST" && !O.PostData.empty();
        return true;
    }

    bool CanSend() const { return !S.Options.Offline && !SchemeOf(Url).empty(); }

    void ChooseLogin() { SendLogin = HasLogin() && !LoginOrigin.empty() && OriginOf(Url) == LoginOrigin; }

    // Drives the transfer until Until() holds or the transfer ends; false on cancel or stall.
    template <class P> bool Pump(P Until) {
        for (;;) {
            if (S.Cancelled) {
                Fail(TNetFailure::Cancelled, "Cancelled");
                return false;
            }
            int running = 0;
            curl_multi_perform(S.Multi, &running);
            int left = 0;
            while (CURLMsg *m = curl_multi_info_read(S.Multi, &left)) {
                if (m->msg == CURLMSG_DONE && m->easy_handle == S.Easy) {
                    Done = true;
                    Result = m->data.result;
                }
            }
            if (Until() || Done)
                return true;
            const int soon = O.Beside ? O.Beside(Out()) : -1;
            const auto now = TClock::now();
            auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - LastProgress).count();
            const int limit = Sending ? O.SendTimeoutMs : O.StallTimeoutMs;
            if (idle >= limit) {
                Fail(TNetFailure::Stalled, "No progress for " + Seconds(limit) + " seconds");
                return false;
            }
            int wait = static_cast<int>(std::min<long long>(MaxPollMs, limit - idle));
            if (O.DeadlineMs > 0) {
                const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(now - Begun).count();
                if (taken >= O.DeadlineMs) {
                    Fail(TNetFailure::Stalled, "Not finished within " + Seconds(O.DeadlineMs) + " seconds");
                    return false;
                }
                wait = static_cast<int>(std::min<long long>(wait, O.DeadlineMs - taken));
            }
            if (soon >= 0)
                wait = std::min(wait, soon);
            S.WaitForSockets(std::max(1, wait), !HeadersDone);
        }
    }

    // The request (of the current hop) has been written out.
    bool Out() const {
        long sent = 0;
        return curl_easy_getinfo(S.Easy, CURLINFO_REQUEST_SIZE, &sent) == CURLE_OK && sent > 0;
    }

    bool HasLogin() const { return !O.Username.empty() || !O.Password.empty(); }

    bool AnswersChallenge() const {
        const TSessionOptions &so = S.Options;
        return (Status == 401 && SendLogin && HasLogin()) ||
               (Status == 407 && so.Proxy == TProxyMode::UseProxy &&
                (!so.ProxyUsername.empty() || !so.ProxyPassword.empty()));
    }

    AnsiString CurlErrorText() const {
        return ErrorBuffer[0] ? AnsiString(ErrorBuffer) : AnsiString(curl_easy_strerror(Result));
    }

    bool Header(std::string_view Name, AnsiString &Value) const {
        for (const AnsiString &line : HeaderLines) {
            std::size_t colon = line.find(':');
            if (colon != AnsiString::npos && IEquals(Trim(std::string_view(line).substr(0, colon)), Name)) {
                Value = AnsiString(Trim(std::string_view(line).substr(colon + 1)));
                return true;
            }
        }
        return false;
    }

    // Reads and drops the rest of a redirect answer so the connection can serve the next hop.
    void Drain() {
        Discard = true;
        if (!Done && Failure == TNetFailure::None)
            Pump([] { return false; });
        Detach();
    }
};

THttpRequest::THttpRequest(TInternetSession &Session, TRequestOptions Options)
    : F(std::make_unique<TImpl>(*Session.F, std::move(Options))) {
    F->Url = RequestTarget(F->O.Url);
    F->Method = F->O.Method;
    // Parsing the address for its origin is dear, and only a login needs it.
    if (F->HasLogin())
        F->LoginOrigin = OriginOf(F->Url);
}

THttpRequest::~THttpRequest() = default;

bool THttpRequest::Launch() {
    TImpl &r = *F;
    if (r.Launched || r.Added || !r.CanSend())
        return false;
    r.ChooseLogin();
    if (!r.Begin()) {
        // Send tries again and reports it.
        r.Failure = TNetFailure::None;
        r.ErrorText.clear();
        return false;
    }
    r.Launched = true;
    // Writes the request out; whatever answer is already there waits for Send. A new connection
    // takes a few rounds to open: they are waited for a moment, and what is left Send finishes.
    const auto until = TClock::now() + std::chrono::milliseconds(LaunchWaitMs);
    for (;;) {
        int running = 0;
        curl_multi_perform(r.S.Multi, &running);
        if (r.Out())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TClock::now()).count();
        if (running == 0 || r.S.Cancelled || left <= 0)
            return false;
        curl_multi_poll(r.S.Multi, nullptr, 0, static_cast<int>(left), nullptr);
    }
}

bool THttpRequest::Advance() {
    TImpl &r = *F;
    if (!r.Launched || !r.Added || r.S.Cancelled)
        return false;
    int running = 0;
    curl_multi_perform(r.S.Multi, &running);
    return r.Out();
}

bool THttpRequest::Send() {
    TImpl &r = *F;
    if (r.S.Options.Offline) {
        r.Fail(TNetFailure::Offline, "The session is offline");
        return false;
    }
    for (;;) {
        if (SchemeOf(r.Url).empty()) {
            r.Fail(TNetFailure::BadUrl, "Not an http or https address: " + r.Url);
            return false;
        }
        if (r.Launched) {
            // Its deadline counts from its turn, not the time it waited behind the caller's work;
            // a server silent since the request went out is stalled all the same.
            r.Launched = false;
            r.Begun = TClock::now();
        } else {
            r.ChooseLogin();
            if (!r.Begin())
                return false;
        }
        r.Notify(30);
        // A challenge the library answers itself with the login is not the final answer: its body is
        // skipped and the next header block follows. One it does not answer brings its body or ends.
        if (!r.Pump([&] { return r.HeadersDone && !(r.AnswersChallenge() && r.Parked.empty()); }))
            return false;
        if (!r.HeadersDone) {
            r.Fail(TNetFailure::Unreachable, r.Result == CURLE_OK ? AnsiString("No answer") : r.CurlErrorText());
            return false;
        }
        r.Notify(41);
        AnsiString location;
        if (!r.O.AutoRedirect || !IsRedirectStatus(r.Status) || !r.Header("Location", location) ||
            r.Redirects >= r.O.MaxRedirects)
            return true;
        AnsiString next = ResolveLocation(r.Url, location);
        AnsiString from = SchemeOf(r.Url), to = SchemeOf(next);
        if (to.empty() || (from == "https" && to == "http" && !r.O.AllowRedirectToHttp) ||
            (from == "http" && to == "https" && !r.O.AllowRedirectToHttps))
            return true; // not followed: the redirect answer is the result
        if (r.O.AcceptRedirect && !r.O.AcceptRedirect(next))
            return true;
        r.Drain();
        if (r.Failure != TNetFailure::None)
            return false;
        ++r.Redirects;
        if (r.Status == 303 || ((r.Status == 301 || r.Status == 302) && r.Method == "POST"))
            r.Method = "GET";
        r.Url = next;
        r.Notify(110);
        if (r.O.OnRedirect)
            r.O.OnRedirect(next);
    }
}

int THttpRequest::StatusCode() const { return F->Status; }

AnsiString THttpRequest::RawHeaders() const {
    AnsiString out;
    for (const AnsiString &line : F->HeaderLines)
        out += line + "\r\n";
    if (!F->HeaderLines.empty())
        out += "\r\n";
    return out;
}

bool THttpRequest::QueryHeader(std::string_view Name, AnsiString &Value) const { return F->Header(Name, Value); }

AnsiString THttpRequest::EffectiveUrl() const { return F->Url; }

int64_t THttpRequest::Read(void *Buffer, int64_t Count) {
    TImpl &r = *F;
    if (Count <= 0)
        return 0;
    for (;;) {
        std::size_t avail = r.Parked.size() - r.ParkedPos;
        if (avail > 0) {
            auto n = static_cast<std::size_t>(std::min<int64_t>(Count, static_cast<int64_t>(avail)));
            std::memcpy(Buffer, r.Parked.data() + r.ParkedPos, n);
            r.ParkedPos += n;
            return static_cast<int64_t>(n);
        }
        if (r.Failure != TNetFailure::None)
            return -1;
        if (r.Done) {
            if (r.Result == CURLE_OK) {
                r.Notify(100);
                return 0;
            }
            r.Fail(TNetFailure::Transfer, r.CurlErrorText());
            return -1;
        }
        if (!r.Added)
            return 0;
        if (r.Paused) {
            r.Paused = false;
            r.Parked.clear();
            r.ParkedPos = 0;
            curl_easy_pause(r.S.Easy, CURLPAUSE_CONT);
        }
        if (!r.Pump([&] { return r.Parked.size() > r.ParkedPos; }))
            return -1;
    }
}

TNetFailure THttpRequest::Failure() const { return F->Failure; }

const AnsiString &THttpRequest::ErrorText() const { return F->ErrorText; }

bool THttpRequest::CertificateRefused() const {
    if (F->Failure != TNetFailure::Unreachable)
        return false;
    switch (F->Result) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return true;
    default:
        return false;
    }
}

} // namespace net
