// The FTP component on libcurl. One worker thread per component runs every network operation in
// turn on one curl handle, whose connection cache keeps the login alive between operations. What
// the worker sees (commands, replies, progress, results) becomes events in a queue that the UI
// thread empties: through a posted call in the normal case, and directly while Connect and
// Disconnect wait, so that the events of a connect arrive before Connect returns.
#include "platform/net/ftp_control.h"
#include "platform/net/net_global.h"
#include "platform/net/transfer_errors.h"

#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/system/text_checks.h"
#include "platform/system/thread_dispatcher.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace net::ftp {
namespace {

using Clock = std::chrono::steady_clock;

// A listing is text lines; one this large is not a folder listing any more.
constexpr size_t MaxListingBytes = 16u << 20;
// Progress events are spaced out so a fast transfer does not flood the UI queue.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

struct TSettings {
    std::string Host;
    std::string Login;
    std::string Password;
    int Port = 0;
    TFtpProtocol Protocol = fpFtp;
    bool Passive = true;
    int StallMs = 60000;
    int ConnectMs = 30000;
    std::string CaBundle; // system certificates plus the extra file; empty: curl's defaults
    std::string KnownHosts;
};

bool IsTls(TFtpProtocol P) { return P == fpFtpSsl || P == fpFtpSslData || P == fpFtpSslImplicit; }

int DefaultPort(TFtpProtocol P) { return P == fpSftp ? 22 : P == fpFtpSslImplicit ? 990 : 21; }

bool CurlSpeaks(const char *Protocol) {
    NetGlobalInit();
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    for (const char *const *p = info->protocols; p && *p; ++p)
        if (std::string_view(*p) == Protocol)
            return true;
    return false;
}

// A listing line that names the folder itself or its parent, which SSH servers and some FTP servers
// list: "drwxr-xr-x 2 owner group 4096 Dec 15 10:00 .." (eight fields before the name) or
// "12-15-26  10:00AM  <DIR>  .." (three).
bool NamesFolderOrParent(std::string_view Line) {
    const int fields = !Line.empty() && Line[0] >= '0' && Line[0] <= '9' ? 3 : 8;
    const auto skipBlanks = [&] {
        while (!Line.empty() && (Line[0] == ' ' || Line[0] == '\t'))
            Line.remove_prefix(1);
    };
    skipBlanks();
    for (int i = 0; i < fields; ++i) {
        const size_t end = Line.find_first_of(" \t");
        if (end == std::string_view::npos)
            return false;
        Line.remove_prefix(end);
        skipBlanks();
    }
    return Line == "." || Line == "..";
}

std::string Escape(CURL *Curl, std::string_view Text) {
    char *e = curl_easy_escape(Curl, Text.data(), static_cast<int>(Text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// The address path of a remote folder, ending with "/". FTP paths are relative to the login
// folder unless they begin with "/" ("%2F" in the address); SFTP paths are absolute, so a relative
// one is put below the home folder ("~").
std::string FolderUrlPath(CURL *Curl, TFtpProtocol P, std::string_view Folder) {
    std::string out = "/";
    if (!Folder.empty() && Folder.front() == '/')
        out += P == fpSftp ? "" : "%2F";
    else if (P == fpSftp)
        out += "~/";
    size_t pos = 0;
    while (pos <= Folder.size()) {
        size_t slash = Folder.find('/', pos);
        if (slash == std::string_view::npos)
            slash = Folder.size();
        if (slash > pos)
            out += Escape(Curl, Folder.substr(pos, slash - pos)) + "/";
        pos = slash + 1;
    }
    return out;
}

} // namespace
} // namespace net::ftp

using namespace net::ftp;
using TEvent = std::function<void(TFtpControl &)>;

struct TFtpControl::TImpl : std::enable_shared_from_this<TFtpControl::TImpl> {
    struct TJob {
        std::function<void()> Run;
        std::function<void()> Dropped; // a job dropped by Disconnect still reports its end
        std::function<void()> After;   // runs once the worker counts as idle again
    };

    std::mutex Mutex;
    std::condition_variable Cv;
    TFtpControl *Owner = nullptr;
    std::deque<TJob> Jobs;
    std::deque<TEvent> Events;
    bool Running = false;
    bool Quit = false;
    bool Connected = false;
    bool DeliveryPosted = false; // a delivery call waits in the UI queue
    std::string RemotePath;
    std::atomic<bool> Cancel{false};
    std::thread Worker;
    // Every socket curl opened for this component and has not closed yet (guarded by Mutex), so
    // that a stop can reset them from the UI thread without waiting for curl to look.
    std::set<curl_socket_t> Sockets;

    // Worker side only.
    CURL *Curl = nullptr;
    TSettings Settings;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    bool HostKeyChanged = false; // the known hosts hold another key for this host
    std::string LastCommand, PendingReply;
    bool ReportProgress = false;
    bool Stalled = false;
    curl_off_t LastMoved = -1;
    curl_off_t LastUlNow = 0, LastUlTotal = 0;
    Clock::time_point LastMoveTime, LastProgressEvent;
    std::string Listing;
    std::string EntryPath; // the login folder, as the server named it

    void Start() {
        Worker = std::thread([this] { Loop(); });
    }

    void Loop() {
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(Mutex);
                Cv.wait(lock, [this] { return Quit || !Jobs.empty(); });
                if (Jobs.empty())
                    break;
                job = std::move(Jobs.front());
                Jobs.pop_front();
                Running = true;
            }
            job.Run();
            {
                std::lock_guard lock(Mutex);
                Running = false;
            }
            Cv.notify_all();
            if (job.After)
                job.After();
            else
                Emit([](TFtpControl &) {}); // wakes a UI loop that waits for the worker to be idle
        }
        CloseHandle();
    }

    void Submit(TJob Job) {
        {
            std::lock_guard lock(Mutex);
            Jobs.push_back(std::move(Job));
        }
        Cv.notify_all();
    }

    // One posted delivery empties the whole queue, so at most one is kept pending: a long listing
    // or a chatty login would otherwise put a call per line into the UI queue.
    void Emit(TEvent Event) {
        bool post;
        {
            std::lock_guard lock(Mutex);
            Events.push_back(std::move(Event));
            post = !DeliveryPosted;
            DeliveryPosted = true;
        }
        Cv.notify_all();
        if (!post)
            return;
        TThreadDispatcher::Post([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                TFtpControl *owner;
                {
                    std::lock_guard lock(self->Mutex);
                    // Cleared before the queue is emptied, so an event emitted meanwhile posts anew.
                    self->DeliveryPosted = false;
                    owner = self->Owner;
                }
                if (owner)
                    owner->DeliverEvents();
            }
        });
    }

    void EmitDone(int Code, const std::string &Detail) {
        Emit([Code, Detail](TFtpControl &C) {
            if (!C.OnDone)
                return;
            WideString text = C.ErrorText(Code);
            if (Code != feNone)
                text = Utf8ToWide(net::WithDetail(WideToUtf8(text), Detail));
            C.OnDone(&C, Code, text);
        });
    }

    void CloseHandle() {
        if (Curl) {
            curl_easy_cleanup(Curl);
            Curl = nullptr;
        }
    }

    // --- curl callbacks -------------------------------------------------------------------------

    static int Debug(CURL *, curl_infotype Type, char *Data, size_t Size, void *User) {
        auto *self = static_cast<TImpl *>(User);
        if (Type != CURLINFO_HEADER_OUT && Type != CURLINFO_HEADER_IN)
            return 0;
        std::string_view text(Data, Size);
        while (!text.empty()) {
            size_t end = text.find('\n');
            std::string line(text.substr(0, end));
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (line.empty())
                continue;
            if (Type == CURLINFO_HEADER_OUT)
                self->CommandSent(line);
            else
                self->ReplyLine(line);
        }
        return 0;
    }

    void CommandSent(std::string Line) {
        // Passwords never leave the component, not even towards the log.
        const std::string verb = Line.substr(0, 4);
        if (strncasecmp(verb.c_str(), "PASS", 4) == 0 || strncasecmp(verb.c_str(), "ACCT", 4) == 0)
            Line = verb + " ****";
        LastCommand = Line;
        Emit([Line](TFtpControl &C) {
            if (!C.OnPreTranslateCommand)
                return;
            WideString command = Utf8ToWide(Line);
            C.OnPreTranslateCommand(&C, command);
        });
    }

    void ReplyLine(const std::string &Line) {
        if (!PendingReply.empty())
            PendingReply += "\n";
        PendingReply += Line;
        const bool final = Line.size() >= 3 && std::isdigit(static_cast<unsigned char>(Line[0])) &&
                           std::isdigit(static_cast<unsigned char>(Line[1])) &&
                           std::isdigit(static_cast<unsigned char>(Line[2])) && (Line.size() == 3 || Line[3] == ' ');
        if (!final)
            return;
        const short code = static_cast<short>(std::atoi(Line.substr(0, 3).c_str()));
        std::string reply = std::move(PendingReply);
        PendingReply.clear();
        Emit([command = LastCommand, code, reply](TFtpControl &C) {
            if (C.OnFTPReply)
                C.OnFTPReply(&C, Utf8ToWide(command), code, Utf8ToWide(reply));
        });
    }

    // Bytes written to our sockets that the other end has not acknowledged yet. Curl counts a byte
    // as sent once the kernel holds it, and a slow server leaves megabytes waiting there.
    curl_off_t Unacknowledged() {
        std::lock_guard lock(Mutex);
        curl_off_t sum = 0;
        for (const curl_socket_t s : Sockets) {
            int queued = 0;
            if (::ioctl(s, SIOCOUTQ, &queued) == 0 && queued > 0)
                sum += queued;
        }
        return sum;
    }

    // Watches the clock that decides a stall: it restarts whenever the server takes a byte. Position
    // is what the server holds, Total the file's size; false once the transfer should stop.
    bool Moved(curl_off_t Taken, curl_off_t Total, bool MovedOtherwise = false) {
        const auto now = Clock::now();
        const bool changed = Taken != LastMoved;
        if (changed || MovedOtherwise) {
            LastMoved = Taken;
            LastMoveTime = now;
        } else if (Settings.StallMs > 0 && now - LastMoveTime > std::chrono::milliseconds(Settings.StallMs)) {
            Stalled = true;
            return false;
        }
        if (ReportProgress && Total > 0 &&
            (now - LastProgressEvent >= ProgressInterval || (changed && Taken == Total))) {
            LastProgressEvent = now;
            Emit([Taken, Total](TFtpControl &C) {
                if (C.OnProgress)
                    C.OnProgress(&C, Taken, Total);
            });
        }
        return true;
    }

    static int Progress(void *User, curl_off_t DlTotal, curl_off_t DlNow, curl_off_t UlTotal, curl_off_t UlNow) {
        auto *self = static_cast<TImpl *>(User);
        if (self->Cancel.load())
            return 1;
        self->LastUlNow = UlNow;
        self->LastUlTotal = UlTotal;
        const curl_off_t taken = std::max<curl_off_t>(0, UlNow - (UlNow > 0 ? self->Unacknowledged() : 0));
        (void)DlTotal;
        return self->Moved(DlNow + taken, UlTotal) ? 0 : 1;
    }

    // Curl closes an upload's data connection as soon as the last byte is in the kernel, then
    // gives the server a fixed minute for its final answer. A slow server may need far longer to
    // read what is still queued on both sides, so the close first ends our half of the connection
    // and waits until the server has read everything and closed its half, for as long as it keeps
    // taking bytes (our queue shrinking, or its window opening as it reads its own buffer). A stall
    // or a stop resets the connection instead, so the server never keeps a cut file as a whole one.
    void DrainBeforeClose(curl_socket_t Socket) {
        if (!ReportProgress || Cancel.load())
            return;
        if (LastUlNow <= 0) {
            // Nothing of the file was sent: the server refused it before the first byte, and may
            // never look at this connection again. There is nothing to wait for. An empty file ends
            // with the close itself; any other is reset, so that no byte sent unseen makes a file.
            if (LastUlTotal > 0) {
                const linger hard{1, 0};
                ::setsockopt(Socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            return;
        }
        // Kernel TCP states (netinet/tcp.h cannot be mixed with linux/tcp.h) in which the peer
        // may still be reading what we sent.
        constexpr int Established = 1, FinWait1 = 4, FinWait2 = 5;
        tcp_info info{};
        socklen_t len = sizeof info;
        if (::getsockopt(Socket, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || info.tcpi_state != Established)
            return;
        ::shutdown(Socket, SHUT_WR);
        std::uint32_t window = info.tcpi_snd_wnd;
        for (;;) {
            len = sizeof info;
            if (::getsockopt(Socket, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 ||
                (info.tcpi_state != Established && info.tcpi_state != FinWait1 && info.tcpi_state != FinWait2))
                return;
            int queued = 0;
            ::ioctl(Socket, SIOCOUTQ, &queued);
            // A window that opened counts as a move even once every byte is acknowledged.
            const bool windowMoved = info.tcpi_snd_wnd != window;
            window = info.tcpi_snd_wnd;
            const curl_off_t taken = std::max<curl_off_t>(0, LastUlNow - std::max(queued, 0));
            if (Cancel.load() || !Moved(taken, LastUlTotal, windowMoved)) {
                const linger hard{1, 0};
                ::setsockopt(Socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                return;
            }
            ::poll(nullptr, 0, 20);
        }
    }

    static size_t CollectListing(char *Data, size_t Size, size_t Count, void *User) {
        auto *self = static_cast<TImpl *>(User);
        const size_t n = Size * Count;
        if (self->Listing.size() + n > MaxListingBytes)
            return 0;
        self->Listing.append(Data, n);
        return n;
    }

    static size_t Discard(char *, size_t Size, size_t Count, void *) { return Size * Count; }

    static curl_socket_t OpenSocket(void *User, curlsocktype, curl_sockaddr *Address) {
        auto *self = static_cast<TImpl *>(User);
        const curl_socket_t s = ::socket(Address->family, Address->socktype | SOCK_CLOEXEC, Address->protocol);
        if (s == CURL_SOCKET_BAD)
            return s;
        std::lock_guard lock(self->Mutex);
        self->Sockets.insert(s);
        return s;
    }

    static int CloseSocket(void *User, curl_socket_t Socket) {
        auto *self = static_cast<TImpl *>(User);
        self->DrainBeforeClose(Socket);
        {
            // Forgotten before it is closed, so a reset never reaches a reused descriptor.
            std::lock_guard lock(self->Mutex);
            self->Sockets.erase(Socket);
        }
        return ::close(Socket);
    }

    // Called with Mutex held. A reset, not an orderly close: a server takes the end of an upload's
    // data connection for the end of the file, and would keep every byte still in the buffers as
    // a complete upload. Disconnecting a TCP socket (AF_UNSPEC) with a zero linger sends the reset
    // at once and wakes curl, whose next read or write then fails.
    void ResetSockets() {
        for (const curl_socket_t s : Sockets) {
            const linger hard{1, 0};
            ::setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            sockaddr none{};
            none.sa_family = AF_UNSPEC;
            ::connect(s, &none, sizeof none);
        }
    }

    // --- operations -----------------------------------------------------------------------------

    std::string BaseUrl() const {
        const char *scheme = Settings.Protocol == fpSftp             ? "sftp"
                             : Settings.Protocol == fpFtpSslImplicit ? "ftps"
                                                                     : "ftp";
        std::string host = Settings.Host;
        if (host.find(':') != std::string::npos)
            host = "[" + host + "]";
        return std::string(scheme) + "://" + host + ":" + std::to_string(Settings.Port);
    }

    // How long a reply may take: while logging in, the connect time; once logged in, a transfer's
    // final answer may come long after its last byte (the server is still writing), and only a
    // stall of StallMs without progress ends the wait.
    enum TReplyWait { rwConnect, rwTransfer };

    // A fresh set of options on the kept handle (its live connection stays).
    void Prepare(const std::string &Url, TReplyWait Wait = rwTransfer) {
        if (!Curl)
            Curl = curl_easy_init();
        curl_easy_reset(Curl);
        ErrorBuffer[0] = 0;
        Stalled = false;
        LastMoved = -1;
        LastUlNow = LastUlTotal = 0;
        LastMoveTime = Clock::now();
        LastProgressEvent = {};
        ReportProgress = false;
        PendingReply.clear();
        curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
        curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);
        curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, Settings.Protocol == fpSftp ? "sftp" : "ftp,ftps");
        curl_easy_setopt(Curl, CURLOPT_USERNAME, Settings.Login.c_str());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, Settings.Password.c_str());
        const int replyMs = Wait == rwConnect ? Settings.ConnectMs : std::max(Settings.StallMs, Settings.ConnectMs);
        // curl counts a transfer's connect time from the start of the request, final answer
        // included; once logged in, the stall timer is the limit.
        curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(replyMs));
        curl_easy_setopt(Curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         std::max(1L, static_cast<long>((replyMs + 999) / 1000)));
        // Folders are sent as the profile writes them: ".." segments are not folded away.
        curl_easy_setopt(Curl, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(Curl, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
        curl_easy_setopt(Curl, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
        curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(Curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(Curl, CURLOPT_DEBUGFUNCTION, &Debug);
        curl_easy_setopt(Curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(Curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        if (!Settings.Passive)
            curl_easy_setopt(Curl, CURLOPT_FTPPORT, "-");
        if (Settings.Protocol == fpSftp) {
            curl_easy_setopt(Curl, CURLOPT_SSH_KNOWNHOSTS, Settings.KnownHosts.c_str());
            curl_easy_setopt(Curl, CURLOPT_SSH_KEYFUNCTION, &HostKeyCheck);
            curl_easy_setopt(Curl, CURLOPT_SSH_KEYDATA, this);
            HostKeyChanged = false;
            curl_easy_setopt(Curl, CURLOPT_SSH_AUTH_TYPES,
                             static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        } else {
            // Required, not attempted: a server without TLS ends the connection.
            curl_easy_setopt(Curl, CURLOPT_USE_SSL,
                             static_cast<long>(Settings.Protocol == fpFtp      ? CURLUSESSL_NONE
                                               : Settings.Protocol == fpFtpSsl ? CURLUSESSL_CONTROL
                                                                               : CURLUSESSL_ALL));
            curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
            // Held to TLS 1.2: this curl can lose the end of an upload over TLS 1.3.
            curl_easy_setopt(Curl, CURLOPT_SSLVERSION,
                             static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                                 static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
            if (!Settings.CaBundle.empty()) {
                curl_blob blob{Settings.CaBundle.data(), Settings.CaBundle.size(), CURL_BLOB_COPY};
                curl_easy_setopt(Curl, CURLOPT_CAINFO_BLOB, &blob);
            }
        }
    }

    // Only a key the known-hosts file holds for this host is accepted. Another key where the file
    // holds one is told apart from a host the file does not know: that one may be an impostor.
    static int HostKeyCheck(CURL *, const curl_khkey *, const curl_khkey *, curl_khmatch Match, void *Data) {
        static_cast<TImpl *>(Data)->HostKeyChanged = Match == CURLKHMATCH_MISMATCH;
        return Match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
    }

    // The failure in words for the user, about the host and port in use.
    std::string Explain(CURLcode Rc) const {
        if (Rc != CURLE_OK && HostKeyChanged)
            return net::ExplainChangedHostKey(Settings.Host, Settings.Port);
        long osError = 0;
        if (Curl)
            curl_easy_getinfo(Curl, CURLINFO_OS_ERRNO, &osError);
        return net::ExplainTransferError(Rc, ErrorBuffer, int(osError), Settings.Host, Settings.Port);
    }

    int MapError(CURLcode Rc) const {
        // A stop resets the sockets, so curl may see a broken connection rather than its callback.
        if (Rc != CURLE_OK && Cancel.load() && !Stalled)
            return feCancelled;
        // A stall found while the data connection drained leaves curl with whatever the reset gave.
        if (Rc != CURLE_OK && Stalled)
            return feStalled;
        switch (Rc) {
        case CURLE_OK:
            return feNone;
        case CURLE_COULDNT_RESOLVE_HOST:
            return feHostNotFound;
        case CURLE_COULDNT_CONNECT:
            return feConnectFailed;
        case CURLE_LOGIN_DENIED:
            return feLoginDenied;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
            return feTlsRefused;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            if (Settings.Protocol == fpSftp)
                return HostKeyChanged ? feHostKeyChanged : feHostKey;
            return feCertificate;
        case CURLE_SSH:
            return Settings.Protocol == fpSftp &&
                           std::string_view(ErrorBuffer).find("host key") != std::string_view::npos
                       ? feHostKey
                       : feTransfer;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return feUnsupported;
        case CURLE_ABORTED_BY_CALLBACK:
            return Stalled ? feStalled : feCancelled;
        case CURLE_OPERATION_TIMEDOUT:
            return feStalled;
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_UPLOAD_FAILED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_QUOTE_ERROR:
        case CURLE_REMOTE_DISK_FULL:
            return feRemote;
        default:
            return feTransfer;
        }
    }

    void DoConnect(const TSettings &S, int &Code, std::string &Detail) {
        Settings = S;
        CloseHandle(); // other values, other connection
        Prepare(BaseUrl() + "/", rwConnect);
        curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
        const CURLcode rc = curl_easy_perform(Curl);
        Code = MapError(rc);
        Detail = Explain(rc);
        // Nothing is transferred yet: a wait that ran out means the server never answered.
        if (Code == feStalled)
            Code = feNoAnswer;
        if (Code != feNone) {
            CloseHandle(); // leave nothing half open behind a failed login
            return;
        }
        const char *entry = nullptr;
        curl_easy_getinfo(Curl, CURLINFO_FTP_ENTRY_PATH, &entry);
        EntryPath = entry ? entry : "";
        std::lock_guard lock(Mutex);
        Connected = true;
        RemotePath = EntryPath;
    }

    void DoPut(const std::string &Local, const std::string &Remote) {
        std::string folder;
        {
            std::lock_guard lock(Mutex);
            folder = RemotePath;
        }
        // Regular files only: a link would send whatever it points at.
        const int fd = ::open(Local.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        FILE *f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
        if (fd >= 0 && !f)
            ::close(fd);
        struct stat st {};
        if (!f || ::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (f)
                std::fclose(f);
            EmitDone(feLocalFile, Local);
            return;
        }
        Prepare("");
        const std::string url = BaseUrl() + FolderUrlPath(Curl, Settings.Protocol, folder) + Escape(Curl, Remote);
        curl_easy_setopt(Curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(Curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(Curl, CURLOPT_READDATA, f);
        curl_easy_setopt(Curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
        ReportProgress = true;
        const CURLcode rc = curl_easy_perform(Curl);
        std::fclose(f);
        if (rc != CURLE_OK) {
            EmitDone(MapError(rc), Explain(rc));
            return;
        }
        // A "complete" upload is only believed once the server holds every byte.
        Prepare(url);
        curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
        const CURLcode sizeRc = curl_easy_perform(Curl);
        curl_off_t remote = -1;
        if (sizeRc == CURLE_OK)
            curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &remote);
        if (sizeRc != CURLE_OK && MapError(sizeRc) == feCancelled) {
            EmitDone(feCancelled, "");
            return;
        }
        if (remote != static_cast<curl_off_t>(st.st_size)) {
            EmitDone(feSizeMismatch, sizeRc != CURLE_OK
                                         ? Explain(sizeRc)
                                         : std::to_string(remote) + " of " + std::to_string(st.st_size) + " bytes");
            return;
        }
        EmitDone(feNone, "");
    }

    void DoList(const std::string &Folder) {
        Prepare("");
        const std::string url = BaseUrl() + FolderUrlPath(Curl, Settings.Protocol, Folder);
        curl_easy_setopt(Curl, CURLOPT_URL, url.c_str());
        Listing.clear();
        curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &CollectListing);
        curl_easy_setopt(Curl, CURLOPT_WRITEDATA, this);
        // Some servers list a folder that does not exist as an empty one. Entering the folder
        // tells the two apart; the login folder is entered again after it, since every path we
        // send is given from there.
        curl_slist *enter = nullptr;
        if (Settings.Protocol != fpSftp && !Folder.empty() && !EntryPath.empty()) {
            enter = curl_slist_append(enter, ("CWD " + Folder).c_str());
            enter = curl_slist_append(enter, ("CWD " + EntryPath).c_str());
            curl_easy_setopt(Curl, CURLOPT_POSTQUOTE, enter);
        }
        const CURLcode rc = curl_easy_perform(Curl);
        curl_slist_free_all(enter);
        if (rc != CURLE_OK)
            return;            // the server's refusal is in the replies already
        if (!Folder.empty()) { // the login folder keeps its full name
            std::lock_guard lock(Mutex);
            RemotePath = Folder;
        }
        std::string_view rest(Listing);
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string line(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && !NamesFolderOrParent(line))
                Emit([line](TFtpControl &C) {
                    if (C.OnListItems)
                        C.OnListItems(&C, Utf8ToWide(line));
                });
        }
    }
};

TFtpControl::TFtpControl(TComponent *AOwner) : TComponent(AOwner), FImpl(std::make_shared<TImpl>()) {
    net::NetGlobalInit();
    FImpl->Owner = this;
    FImpl->Start();
}

TFtpControl::~TFtpControl() {
    FImpl->Cancel = true;
    {
        std::lock_guard lock(FImpl->Mutex);
        FImpl->Owner = nullptr;
        FImpl->Jobs.clear();
        FImpl->Quit = true;
        if (FImpl->Running)
            FImpl->ResetSockets(); // a window closing mid-connect is not held up by the server
    }
    FImpl->Cv.notify_all();
    FImpl->Worker.join();
}

void TFtpControl::DeliverEvents() {
    for (;;) {
        TEvent event;
        {
            std::lock_guard lock(FImpl->Mutex);
            if (FImpl->Events.empty())
                return;
            event = std::move(FImpl->Events.front());
            FImpl->Events.pop_front();
        }
        event(*this);
    }
}

WideString TFtpControl::RemotePath() const {
    std::lock_guard lock(FImpl->Mutex);
    return Utf8ToWide(FImpl->RemotePath);
}

TFtpState TFtpControl::State() const {
    std::lock_guard lock(FImpl->Mutex);
    if (!FImpl->Connected)
        return fstDisconnected;
    return FImpl->Running || !FImpl->Jobs.empty() ? fstBusy : fstConnected;
}

WideString TFtpControl::ErrorText(int ErrorCode) const {
    const char *text = "Unknown error.";
    switch (ErrorCode) {
    case feNone:
        text = "";
        break;
    case feHostNotFound:
        text = "Host not found.";
        break;
    case feConnectFailed:
        text = "Could not connect to the server.";
        break;
    case feLoginDenied:
        text = "The server refused the login.";
        break;
    case feTlsRefused:
        text = "The secure connection could not be set up; nothing was sent without it.";
        break;
    case feCertificate:
        text = "The server's certificate could not be verified.";
        break;
    case feHostKey:
        text = "The server's host key is not among the known hosts.";
        break;
    case feHostKeyChanged:
        text = "The server's host key is not the key the known hosts hold for it.";
        break;
    case feUnsupported:
        text = "This connection type is not available.";
        break;
    case feStalled:
        text = "The transfer made no progress and was stopped.";
        break;
    case feCancelled:
        text = "The transfer was stopped.";
        break;
    case feSizeMismatch:
        text = "The file on the server does not have the local file's size.";
        break;
    case feLocalFile:
        text = "The local file could not be read.";
        break;
    case feNotConnected:
        text = "Not connected.";
        break;
    case feBadName:
        text = "The name is not valid.";
        break;
    case feTransfer:
        text = "The transfer failed.";
        break;
    case feBusy:
        text = "A transfer is already running.";
        break;
    case feRemote:
        text = "The server refused the request.";
        break;
    case feNoAnswer:
        text = "The server did not answer.";
        break;
    default:
        break;
    }
    return Utf8ToWide(text);
}

struct TFtpControl::TConnectOutcome {
    bool Done = false;
    int Code = feNone;
    std::string Detail;
};

void TFtpControl::Fail(int Code, const AnsiString &Detail) {
    FLastError = Code;
    throw EFtpError(Code, net::WithDetail(WideToUtf8(ErrorText(Code)), Detail));
}

std::shared_ptr<TFtpControl::TConnectOutcome> TFtpControl::StartConnect() {
    if (State() != fstDisconnected)
        Disconnect();
    TSettings s;
    s.Host = WideToUtf8(Trim(FHostname));
    s.Login = WideToUtf8(FLogin);
    s.Password = WideToUtf8(FPassword);
    s.Protocol = FProtocol;
    s.Port = FPort == 0 ? DefaultPort(FProtocol) : FPort;
    s.Passive = FPassive;
    s.StallMs = FStallTimeout;
    s.ConnectMs = FConnectTimeout > 0 ? FConnectTimeout : 30000;
    if (s.Host.empty() || s.Host.find_first_of("/\\?#@ []") != std::string::npos || sys::HasControlCharacters(s.Host))
        Fail(feHostNotFound, s.Host.empty() ? "no host name is set"
                                            : "a host name is a name alone, without \"ftp://\", a folder or spaces");
    // "name:port" is no IPv6 address (those hold two colons or more): the port has its own setting.
    if (const size_t colon = s.Host.find(':');
        colon != std::string::npos && s.Host.find(':', colon + 1) == std::string::npos)
        Fail(feBadName, "the host name \"" + s.Host + "\" holds a port; give the port in its own setting");
    if (s.Port < 1 || s.Port > 65535)
        Fail(feBadName, "the port must be a number from 1 to 65535");
    if (FProtocol < fpFtp || FProtocol > fpFtpSslImplicit)
        Fail(feBadName, "the connection type is unknown");
    if (sys::HasControlCharacters(s.Login) || sys::HasControlCharacters(s.Password))
        Fail(feBadName, "the user name or the password holds a control character");
    if (FProtocol == fpSftp) {
        if (!CurlSpeaks("sftp"))
            Fail(feUnsupported, "SFTP is not supported by this build");
        s.KnownHosts = FKnownHostsFile;
        if (s.KnownHosts.empty()) {
            const char *home = std::getenv("HOME");
            s.KnownHosts = std::string(home ? home : "") + "/.ssh/known_hosts";
        }
        if (::access(s.KnownHosts.c_str(), R_OK) != 0)
            Fail(feHostKey, "no known-hosts file " + s.KnownHosts + " to check the host key against");
    } else if (IsTls(FProtocol) && !FExtraCertificateFile.empty()) {
        std::string extra, system;
        if (ReadWholeFile(FExtraCertificateFile, extra) != TFileRead::Read)
            Fail(feCertificate, "the certificate file " + FExtraCertificateFile + " could not be read");
        CURL *probe = curl_easy_init();
        char *bundle = nullptr;
        if (probe && curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle)
            ReadWholeFile(bundle, system);
        if (probe)
            curl_easy_cleanup(probe);
        s.CaBundle = system + "\n" + extra + "\n";
    }

    FImpl->Cancel = false;
    auto impl = FImpl;
    auto outcome = std::make_shared<TConnectOutcome>();
    auto finish = [outcome](int Code, std::string Detail) {
        return [outcome, Code, Detail](TFtpControl &C) { C.FinishConnect(*outcome, Code, Detail); };
    };
    // The outcome travels as an event, after the replies of the login, so it reaches the UI thread
    // in order; a job dropped by Disconnect still reports its end.
    // Reported once the worker is idle, so that the state reads "connected" in OnConnected.
    auto result = std::make_shared<std::pair<int, std::string>>(feNone, std::string());
    FImpl->Submit({[impl, s, result] { impl->DoConnect(s, result->first, result->second); },
                   [impl, finish] { impl->Emit(finish(feCancelled, "")); },
                   [impl, finish, result] { impl->Emit(finish(result->first, result->second)); }});
    return outcome;
}

void TFtpControl::FinishConnect(TConnectOutcome &Outcome, int Code, const std::string &Detail) {
    if (Outcome.Done)
        return;
    // A connect that succeeded just before a Disconnect is over all the same.
    if (Code == feNone && State() == fstDisconnected)
        Code = feCancelled;
    Outcome.Done = true;
    Outcome.Code = Code;
    Outcome.Detail = Code == feNone ? std::string() : Detail;
    FLastError = Code;
    if (!OnConnected)
        return;
    WideString text = ErrorText(Code);
    if (Code != feNone)
        text = Utf8ToWide(net::WithDetail(WideToUtf8(text), Outcome.Detail));
    OnConnected(this, Code, text);
}

void TFtpControl::BeginConnect() { StartConnect(); }

void TFtpControl::Connect() {
    const auto outcome = StartConnect();
    {
        std::unique_lock lock(FImpl->Mutex);
        while (!outcome->Done) {
            FImpl->Cv.wait(lock, [&] { return !FImpl->Events.empty(); });
            lock.unlock();
            DeliverEvents();
            lock.lock();
        }
    }
    DeliverEvents();
    if (outcome->Code != feNone)
        Fail(outcome->Code, outcome->Detail);
}

void TFtpControl::Disconnect() {
    FImpl->Cancel = true;
    std::vector<std::function<void()>> dropped;
    bool wasConnected;
    {
        std::unique_lock lock(FImpl->Mutex);
        for (auto &job : FImpl->Jobs)
            if (job.Dropped)
                dropped.push_back(std::move(job.Dropped));
        FImpl->Jobs.clear();
        if (FImpl->Running)
            FImpl->ResetSockets();
        // The running job fails on its reset sockets, or sees the cancel within a second (curl
        // calls back at least that often).
        while (FImpl->Running) {
            FImpl->Cv.wait(lock, [&] { return !FImpl->Running || !FImpl->Events.empty(); });
            lock.unlock();
            DeliverEvents();
            lock.lock();
        }
        wasConnected = FImpl->Connected;
        FImpl->Connected = false;
        FImpl->RemotePath.clear();
    }
    for (auto &d : dropped)
        d();
    auto impl = FImpl;
    FImpl->Submit({[impl] {
                       impl->Cancel = false;
                       impl->CloseHandle();
                   },
                   nullptr, nullptr});
    DeliverEvents();
    if (wasConnected && OnDisconnected)
        OnDisconnected(this);
}

void TFtpControl::PutFile(const WideString &LocalFile, const WideString &RemoteFile) {
    const std::string remote = WideToUtf8(RemoteFile);
    const std::string local = WideToUtf8(LocalFile);
    const TFtpState state = State();
    if (state == fstDisconnected)
        throw EFtpError(feNotConnected, WideToUtf8(ErrorText(feNotConnected)));
    if (state == fstBusy)
        throw EFtpError(feBusy, WideToUtf8(ErrorText(feBusy)));
    if (!sys::IsBareName(remote))
        throw EFtpError(feBadName, WideToUtf8(ErrorText(feBadName)) + " (" + remote + ")");
    FImpl->Cancel = false;
    auto impl = FImpl;
    FImpl->Submit(
        {[impl, local, remote] { impl->DoPut(local, remote); }, [impl] { impl->EmitDone(feCancelled, ""); }, nullptr});
}

void TFtpControl::OpenFolder(const WideString &Path) {
    const std::string path = WideToUtf8(Path);
    if (State() == fstDisconnected)
        throw EFtpError(feNotConnected, WideToUtf8(ErrorText(feNotConnected)));
    if (sys::HasControlCharacters(path) || path.find('\0') != std::string::npos)
        throw EFtpError(feBadName, WideToUtf8(ErrorText(feBadName)));
    auto impl = FImpl;
    FImpl->Submit({[impl, path] { impl->DoList(path); }, nullptr, nullptr});
}
