// A small HTTP server for tests: a thread listening on 127.0.0.1 (or another loopback address), port
// chosen by the system, answering each request with a scripted handler that writes raw bytes, so that
// broken answers (short bodies, cut chunked bodies, stalls) are as easy to script as good ones.
// Every wait is bounded; the destructor wakes stalled handlers and joins every thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Waits (at most Tries times PauseMs) until a server started apart listens on Port of 127.0.0.1.
inline bool WaitForListener(int Port, int Tries, int PauseMs) {
    for (int i = 0; i < Tries; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(Port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        if (up)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
    }
    return false;
}

struct TSeenRequest {
    std::string Method;
    std::string Target;
    std::string Head; // request line and headers as received
    std::string Body;

    // The value of a request header (case-insensitive name), empty when absent.
    std::string Header(const std::string &Name) const {
        std::size_t pos = 0;
        while ((pos = Head.find("\r\n", pos)) != std::string::npos) {
            pos += 2;
            std::size_t colon = Head.find(':', pos);
            std::size_t end = Head.find("\r\n", pos);
            if (colon == std::string::npos || end == std::string::npos || colon > end)
                continue;
            if (strncasecmp(Head.c_str() + pos, Name.c_str(), Name.size()) == 0 && colon - pos == Name.size()) {
                std::size_t v = colon + 1;
                while (v < end && Head[v] == ' ')
                    ++v;
                return Head.substr(v, end - v);
            }
        }
        return {};
    }
};

class TLoopbackServer;

// One accepted connection, as a handler sees it.
class TConnection {
  public:
    TConnection(int Fd, TLoopbackServer &Server) : FFd(Fd), FServer(Server) {}

    // Writes all bytes; false when the peer went away.
    bool Send(const std::string &Bytes) {
        std::size_t done = 0;
        while (done < Bytes.size()) {
            ssize_t n = ::send(FFd, Bytes.data() + done, Bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // A complete answer with a Content-Length.
    bool Respond(int Status, const std::string &Body, const std::string &ExtraHeaders = {}) {
        return Send("HTTP/1.1 " + std::to_string(Status) + " Scripted\r\nContent-Length: " +
                    std::to_string(Body.size()) + "\r\n" + ExtraHeaders + "\r\n" + Body);
    }
    // Blocks until the server stops or Ms pass; a stalled answer waits here.
    inline void WaitForStop(int Ms);

  private:
    int FFd;
    TLoopbackServer &FServer;
};

// Returns true to keep the connection open for the next request.
using THandler = std::function<bool(const TSeenRequest &Request, TConnection &Connection)>;

class TLoopbackServer {
  public:
    explicit TLoopbackServer(const char *Address = "127.0.0.1") {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = 0;
        if (::inet_pton(AF_INET, Address, &a.sin_addr) != 1 ||
            ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(FListen, 16) != 0) {
            ::close(FListen);
            throw std::runtime_error("cannot listen on the loopback address");
        }
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        FAddress = Address;
        FAcceptor = std::thread([this] { AcceptLoop(); });
    }

    ~TLoopbackServer() {
        {
            std::lock_guard lock(FLock);
            FStopping = true;
        }
        FStopSignal.notify_all();
        FAcceptor.join();
        for (std::thread &t : FConnections)
            t.join();
        ::close(FListen);
    }

    int Port() const { return FPort; }
    std::string Origin() const { return "http://" + FAddress + ":" + std::to_string(FPort); }
    std::string Url(const std::string &Target) const { return Origin() + Target; }

    // The handler for one exact request target (path and query); Default for any other.
    void On(const std::string &Target, THandler Handler) {
        std::lock_guard lock(FLock);
        FHandlers[Target] = std::move(Handler);
    }
    void Default(THandler Handler) {
        std::lock_guard lock(FLock);
        FDefault = std::move(Handler);
    }

    std::vector<TSeenRequest> Requests() const {
        std::lock_guard lock(FLock);
        return FSeen;
    }
    int ConnectionCount() const { return FAccepted; }

    bool WaitForStop(int Ms) {
        std::unique_lock lock(FLock);
        return FStopSignal.wait_for(lock, std::chrono::milliseconds(Ms), [&] { return FStopping; });
    }
    bool Stopping() const {
        std::lock_guard lock(FLock);
        return FStopping;
    }

  private:
    // A connection with no complete request for this long is closed.
    static constexpr int IdleLimitMs = 5000;
    static constexpr int MaxConnections = 200;

    void AcceptLoop() {
        while (!Stopping()) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            if (FAccepted >= MaxConnections) {
                ::close(fd);
                continue;
            }
            ++FAccepted;
            FConnections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Reads one request (head and a Content-Length body); false when none arrives in time.
    bool ReadRequest(int Fd, std::string &Buffer, TSeenRequest &Request) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(IdleLimitMs);
        for (;;) {
            std::size_t end = Buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                Request = {};
                Request.Head = Buffer.substr(0, end + 2);
                std::size_t sp1 = Request.Head.find(' ');
                std::size_t sp2 = Request.Head.find(' ', sp1 + 1);
                Request.Method = Request.Head.substr(0, sp1);
                Request.Target = Request.Head.substr(sp1 + 1, sp2 - sp1 - 1);
                std::string cl = Request.Header("Content-Length");
                std::size_t want = cl.empty() ? 0 : std::stoul(cl);
                if (Buffer.size() >= end + 4 + want) {
                    Request.Body = Buffer.substr(end + 4, want);
                    Buffer.erase(0, end + 4 + want);
                    return true;
                }
            }
            if (Stopping() || std::chrono::steady_clock::now() > deadline || Buffer.size() > 1 << 20)
                return false;
            pollfd p{Fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = ::recv(Fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            Buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void Serve(int Fd) {
        std::string buffer;
        TSeenRequest request;
        TConnection connection(Fd, *this);
        while (ReadRequest(Fd, buffer, request)) {
            THandler handler;
            {
                std::lock_guard lock(FLock);
                FSeen.push_back(request);
                auto it = FHandlers.find(request.Target);
                handler = it != FHandlers.end() ? it->second : FDefault;
            }
            bool keep = handler ? handler(request, connection) : connection.Respond(404, "not scripted");
            if (!keep)
                break;
        }
        ::shutdown(Fd, SHUT_RDWR);
        ::close(Fd);
    }

    int FListen = -1;
    int FPort = 0;
    std::string FAddress;
    std::thread FAcceptor;
    std::vector<std::thread> FConnections; // touched by the acceptor only, joined after it ends
    std::atomic<int> FAccepted{0};
    mutable std::mutex FLock;
    std::condition_variable FStopSignal;
    bool FStopping = false;
    std::map<std::string, THandler> FHandlers;
    THandler FDefault;
    std::vector<TSeenRequest> FSeen;
};

inline void TConnection::WaitForStop(int Ms) { FServer.WaitForStop(Ms); }

} // namespace testsupport
