// The single-instance guard: flock for "is another one running", a Unix stream socket for "come
// forward". The protocol is one line each way: the second start sends "raise\n", the first answers
// "ok\n" once it has queued the request for its UI thread.
#include "support/single_instance.h"

#include "platform/core/properties.h"
#include "platform/system/shell.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/forms.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace support {
namespace {

constexpr char RequestLine[] = "raise\n";
constexpr char AnswerLine[] = "ok\n";
// A peer that connects and then says nothing is dropped after this long, so it cannot stall the
// listener.
constexpr int PeerTimeoutMs = 1000;

AnsiString SystemError(const AnsiString &what, const AnsiString &path) {
    return what + " " + path + ": " + std::strerror(errno);
}

void SetTimeouts(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

// Reads one short line; false on a timeout, an early end or a line that is too long.
bool ReadLine(int fd, std::string &line) {
    line.clear();
    char c = 0;
    while (line.size() < 16) {
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return false;
        line.push_back(c);
        if (c == '\n')
            return true;
    }
    return false;
}

bool SendAll(int fd, const char *text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t n = ::send(fd, text, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// A socket address for a path of any length: a path too long for sockaddr_un is reached through
// its folder opened here, by the short "/proc/self/fd/N/name" form, while the address is in use.
class TSocketAddress {
  public:
    explicit TSocketAddress(const AnsiString &path) {
        std::memset(&FAddress, 0, sizeof FAddress);
        FAddress.sun_family = AF_UNIX;
        AnsiString usable = path;
        if (path.size() >= sizeof FAddress.sun_path) {
            const std::size_t slash = path.rfind('/');
            if (slash == AnsiString::npos)
                return;
            const AnsiString folder = slash == 0 ? AnsiString("/") : path.substr(0, slash);
            FFolder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (FFolder < 0)
                return;
            usable = "/proc/self/fd/" + std::to_string(FFolder) + path.substr(slash);
            if (usable.size() >= sizeof FAddress.sun_path)
                return;
        }
        std::memcpy(FAddress.sun_path, usable.c_str(), usable.size() + 1);
        FValid = true;
    }
    ~TSocketAddress() {
        if (FFolder >= 0)
            ::close(FFolder);
    }
    TSocketAddress(const TSocketAddress &) = delete;
    TSocketAddress &operator=(const TSocketAddress &) = delete;
    bool Valid() const { return FValid; }
    const sockaddr *Get() const { return reinterpret_cast<const sockaddr *>(&FAddress); }
    socklen_t Size() const { return sizeof FAddress; }

  private:
    sockaddr_un FAddress;
    int FFolder = -1;
    bool FValid = false;
};

// A socket path short enough for sockaddr_un: the name itself when it fits, else a hash of it.
AnsiString SocketPathFor(const AnsiString &folder, const AnsiString &name) {
    AnsiString path = folder + "/" + name + ".sock";
    if (path.size() < sizeof(sockaddr_un::sun_path))
        return path;
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return folder + "/instance-" + hex + ".sock";
}

} // namespace

bool IsSafeFileName(const AnsiString &Name) {
    if (Name.empty() || Name.size() > 255 || Name == "." || Name == "..")
        return false;
    for (unsigned char c : Name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

// The listening socket, a pipe that wakes the thread for shutting down, and the thread.
struct TInstanceLock::Listener {
    int Socket = -1;
    int Wake[2] = {-1, -1};
    std::function<void()> OnRequest;
    std::thread Thread;

    ~Listener() {
        if (Thread.joinable()) {
            char c = 0;
            while (::write(Wake[1], &c, 1) < 0 && errno == EINTR) {
            }
            Thread.join();
        }
        for (int fd : {Socket, Wake[0], Wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    void Run() {
        for (;;) {
            pollfd fds[2] = {{Socket, POLLIN, 0}, {Wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            int peer = ::accept4(Socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            SetTimeouts(peer, PeerTimeoutMs);
            std::string line;
            if (PeerIsThisUser(peer) && ReadLine(peer, line) && line == RequestLine) {
                if (OnRequest)
                    OnRequest();
                SendAll(peer, AnswerLine);
            }
            ::close(peer);
        }
    }
};

TInstanceLock::TInstanceLock(AnsiString Name, AnsiString Folder) : FName(std::move(Name)), FFolder(std::move(Folder)) {
    if (FFolder.empty())
        FFolder = GetRuntimeFolder();
}

TInstanceLock::~TInstanceLock() {
    if (FListener) {
        FListener.reset();
        ::unlink(FSocketPath.c_str()); // ours: it is only bound while the lock is held
    }
    if (FLockFd >= 0)
        ::close(FLockFd); // drops the lock; the file stays for the next start
}

TInstanceCheck TInstanceLock::Acquire(std::function<void()> OnRequest) {
    if (FLockFd >= 0)
        return TInstanceCheck::First;
    if (!IsSafeFileName(FName)) {
        FError = "The application title \"" + FName + "\" cannot name a lock file";
        return TInstanceCheck::Failed;
    }
    if (FFolder.empty()) {
        FError = "There is no private runtime folder for the lock file";
        return TInstanceCheck::Failed;
    }
    FLockPath = FFolder + "/" + FName + ".lock";
    FSocketPath = SocketPathFor(FFolder, FName);
    int fd = ::open(FLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        FError = SystemError("Cannot open the lock file", FLockPath);
        return TInstanceCheck::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        FError = taken ? AnsiString() : SystemError("Cannot lock", FLockPath);
        ::close(fd);
        return taken ? TInstanceCheck::Second : TInstanceCheck::Failed;
    }
    FLockFd = fd;
    if (!Listen(std::move(OnRequest)))
        std::fprintf(stderr, "Single instance: %s; a second start cannot bring this one forward\n", FError.c_str());
    return TInstanceCheck::First;
}

bool TInstanceLock::Listen(std::function<void()> OnRequest) {
    auto listener = std::make_unique<Listener>();
    listener->OnRequest = std::move(OnRequest);
    TSocketAddress address(FSocketPath);
    if (!address.Valid()) {
        FError = SystemError("Cannot reach the folder of", FSocketPath);
        return false;
    }
    // Holding the lock makes any socket file of this name a leftover of a process that died.
    struct stat st;
    if (::lstat(FSocketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            FError = FSocketPath + " exists and is not a socket";
            return false;
        }
        ::unlink(FSocketPath.c_str());
    }
    listener->Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener->Socket < 0 || ::pipe2(listener->Wake, O_CLOEXEC) != 0 ||
        ::bind(listener->Socket, address.Get(), address.Size()) != 0 ||
        ::listen(listener->Socket, 4) != 0) {
        FError = SystemError("Cannot listen on", FSocketPath);
        return false;
    }
    ::chmod(FSocketPath.c_str(), 0600);
    Listener *raw = listener.get();
    listener->Thread = std::thread([raw] { raw->Run(); });
    FListener = std::move(listener);
    return true;
}

bool TInstanceLock::AskFirst(int TimeoutMs) {
    TSocketAddress address(FSocketPath);
    if (!address.Valid())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, address.Get(), address.Size()) == 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            SetTimeouts(fd, static_cast<int>(std::max<int64_t>(left.count(), 100)));
            std::string line;
            bool answered = PeerIsThisUser(fd) && SendAll(fd, RequestLine) && ReadLine(fd, line) && line == AnswerLine;
            ::close(fd);
            return answered;
        }
        ::close(fd);
        // The first instance may hold the lock and not listen yet.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace support

// --- TSingleInstance ---

static TPersistent *CreateSingleInstance(TPersistent *Owner) { return ComponentFactory<TSingleInstance>(Owner); }
static void PublishSingleInstance(TPropertyTable &Table) { TSingleInstance::Publish(Table); }
const TMetaClass TSingleInstance::StaticClass("TSingleInstance", &TComponent::StaticClass, PublishSingleInstance,
                                              CreateSingleInstance);

void TSingleInstance::Publish(TPropertyTable &Table) {
    TPublisher<TSingleInstance> p(Table);
    p.Boolean("SwitchToPrevious", &TSingleInstance::SwitchToPrevious, &TSingleInstance::SetSwitchToPrevious)
        .NoDefault();
    p.Event("AlreadyExist", &TSingleInstance::AlreadyExist);
    p.Event("OnBringToFront", &TSingleInstance::OnBringToFront);
}

TSingleInstance::TSingleInstance(TComponent *AOwner)
    : TComponent(AOwner), FAlive(std::make_shared<TSingleInstance *>(this)) {}

TSingleInstance::~TSingleInstance() {
    *FAlive = nullptr;
    FLock.reset(); // stops the listener before the component goes
}

void TSingleInstance::Loaded() {
    TComponent::Loaded();
    if (ComponentState().Contains(csDesigning) || FHandleTaken)
        return;
    AnsiString title = Application->Title().substr(0, 255);
    FLock = std::make_unique<support::TInstanceLock>(title);
    std::shared_ptr<TSingleInstance *> alive = FAlive;
    support::TInstanceCheck check = FLock->Acquire([alive] {
        TThreadDispatcher::Post([alive] {
            if (*alive != nullptr)
                (*alive)->BringToFront();
        });
    });
    if (check == support::TInstanceCheck::Failed) {
        std::fprintf(stderr, "Single instance: %s; starting without the check\n", FLock->Error().c_str());
    } else if (check == support::TInstanceCheck::Second) {
        if (AlreadyExist)
            AlreadyExist(this);
        if (FSwitchToPrevious && !FLock->AskFirst())
            std::fprintf(stderr, "Single instance: the running instance did not answer\n");
        Application->SetShowMainForm(false);
        Application->Terminate();
    }
    FHandleTaken = true;
}

void TSingleInstance::BringToFront() {
    if (OnBringToFront) {
        OnBringToFront(this);
        return;
    }
    TCustomForm *form = Application->MainForm();
    if (form == nullptr)
        return;
    if (form->WindowState() == wsMinimized)
        form->SetWindowState(wsNormal);
    form->Show();
    // The desktop must raise it, whether or not the program still counts it active.
    SetForegroundWindow(form->Handle());
}
