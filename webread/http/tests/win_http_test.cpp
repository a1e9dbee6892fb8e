// The HTTP client component against a scripted server on loopback: which events each kind of answer
// ends in, where the body goes, stops in the middle, and starting the next transfer from a handler.
#include "webread/http/body_stream.h"
#include "webread/http/http_dates.h"
#include "webread/http/win_http.h"

#include "platform/core/files.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/text_form.h"
#include "platform/display/testing/ui_pump.h"
#include "platform/testing/loopback_server.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

using testsupport::TConnection;
using testsupport::TLoopbackServer;
using testsupport::TSeenRequest;

namespace {

AnsiString StreamText(TStream *S) {
    if (!S)
        return "(no stream)";
    AnsiString text(static_cast<std::size_t>(S->Size()), '\0');
    S->Seek(0, soBeginning);
    S->Read(text.data(), S->Size());
    return text;
}

AnsiString FileText(const AnsiString &Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

sockaddr_in LoopbackAddress(int Port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(Port));
    return a;
}

// Makes Fd listen on a free loopback port; returns the port.
int ListenOnLoopback(int Fd, int Backlog) {
    sockaddr_in a = LoopbackAddress(0);
    socklen_t len = sizeof a;
    if (::bind(Fd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(Fd, Backlog) != 0)
        throw std::runtime_error("cannot listen on loopback");
    ::getsockname(Fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

bool ConnectToLoopback(int Fd, int Port) {
    const sockaddr_in a = LoopbackAddress(Port);
    return ::connect(Fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
}

// A listener that completes connections but never reads: whatever is sent stays in small buffers.
struct TDeafListener {
    int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int Port = 0;
    TDeafListener() {
        int small = 4096;
        ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        Port = ListenOnLoopback(Fd, 4);
    }
    ~TDeafListener() { ::close(Fd); }
};

// The kernel's count of connections a full listen queue turned away; -1 when it cannot be read.
long ListenOverflows() {
    std::ifstream in("/proc/net/netstat");
    std::string names, values;
    while (std::getline(in, names) && std::getline(in, values)) {
        if (names.rfind("TcpExt:", 0) != 0)
            continue;
        std::istringstream n(names), v(values);
        std::string name, value;
        while (n >> name && v >> value)
            if (name == "ListenOverflows")
                return std::stol(value);
    }
    return -1;
}

// A port on which a new connection takes a second to open, then is relayed to the test server. Its
// listen queue has one place, taken from the start: the client's first try is turned away and the
// kernel tries again a second later, when the place has been freed.
struct TLateRelay {
    int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int Filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int Port = 0;
    std::atomic<bool> Stop{false};
    std::thread Thread;

    explicit TLateRelay(int Upstream) {
        Port = ListenOnLoopback(Fd, 0);
        if (!ConnectToLoopback(Filler, Port))
            throw std::runtime_error("cannot fill the listen queue");
        Thread = std::thread([this, Upstream, before = ListenOverflows()] { Relay(Upstream, before); });
    }
    ~TLateRelay() {
        Stop = true;
        Thread.join();
        ::close(Filler);
        ::close(Fd);
    }
    std::string Url(const std::string &Target) const { return "http://127.0.0.1:" + std::to_string(Port) + Target; }

    bool Readable(int F, int Ms) {
        pollfd p{F, POLLIN, 0};
        return ::poll(&p, 1, Ms) > 0;
    }
    void Relay(int Upstream, long Before) {
        // The place is freed once a connection was turned away.
        for (int i = 0; i < 5000 && !Stop && ListenOverflows() == Before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC));
        int client = -1;
        for (int i = 0; i < 100 && !Stop && client < 0; ++i)
            if (Readable(Fd, 50))
                client = ::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (ConnectToLoopback(server, Upstream)) {
            char buffer[16384];
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            for (bool open = true; open && !Stop;) {
                if (::poll(p, 2, 50) <= 0)
                    continue;
                for (int from = 0; from < 2 && open; ++from) {
                    if (!p[from].revents)
                        continue;
                    const ssize_t n = ::read(p[from].fd, buffer, sizeof buffer);
                    open = n > 0 && ::write(p[1 - from].fd, buffer, static_cast<std::size_t>(n)) == n;
                }
            }
        }
        ::close(server);
        ::close(client);
    }
};

class WinHttpTest : public httptest::UiFixture {
  protected:
    TLoopbackServer Server;
    TWinHTTP Http{nullptr};
    std::vector<AnsiString> Events;
    AnsiString Dir = AnsiString(TEST_BINARY_DIR) + "/http-out";

    void SetUp() override {
        ForceDirectories(Dir);
        Http.Timeouts()->ConnectTimeout = 2000;
        Http.Timeouts()->ReceiveTimeout = 400;
        Http.OnDone = [&](TObject *Sender, const AnsiString &, int Size, TStream *S) {
            EXPECT_EQ(Sender, &Http);
            EXPECT_FALSE(Http.Busy()); // a handler may start the next request
            Events.push_back("Done " + std::to_string(Size) + " " + StreamText(S));
        };
        Http.OnAnyError = [&](TObject *) { Events.push_back("AnyError"); };
        Http.OnConnLost = [&](TObject *, const AnsiString &, int Announced, int Read, TStream *) {
            Events.push_back("ConnLost " + std::to_string(Announced) + " " + std::to_string(Read));
        };
        Http.OnHostUnreachable = [&](TObject *) { Events.push_back("HostUnreachable"); };
        Http.OnHTTPError = [&](TObject *, int Code, TStream *S) {
            Events.push_back("HTTPError " + std::to_string(Code) + " " + StreamText(S));
        };
        Http.OnOutputFileError = [&](TObject *) { Events.push_back("OutputFileError"); };
        Http.OnAborted = [&](TObject *) { Events.push_back("Aborted"); };
        Http.OnDoneInterrupted = [&](TObject *) { Events.push_back("DoneInterrupted"); };
    }

    // Starts a download and pumps until it has reported.
    std::vector<AnsiString> Run(const AnsiString &Url, const AnsiString &Output = {}) {
        Events.clear();
        Http.SetURL(Url);
        Http.SetOutputFileName(Output);
        EXPECT_TRUE(Http.StartRequest());
        EXPECT_TRUE(PumpUntil([&] { return !Http.Busy(); }));
        PumpFor(20);
        return Events;
    }
    // Queues /a, /b and /c behind one another and pumps until all three have reported.
    void QueueThreeAndWait() {
        Events.clear();
        for (const char *path : {"/a", "/b", "/c"}) {
            Http.SetURL(Server.Url(path));
            ASSERT_TRUE(Http.QueueRequest());
        }
        ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }));
        PumpFor(20);
    }
    using V = std::vector<AnsiString>;
};

} // namespace

TEST_F(WinHttpTest, EachKindOfAnswerEndsInItsEvents) {
    const std::string big(5000, 'b');
    Server.On("/ok", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "hello"); });
    Server.On("/partial", [](const TSeenRequest &, TConnection &c) { return c.Respond(206, "part"); });
    Server.On("/no-length", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end");
        return false;
    });
    Server.On("/chunked", [](const TSeenRequest &, TConnection &c) {
        return c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
    });
    Server.On("/short", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly nine");
        return false;
    });
    Server.On("/cut-chunked", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n10\r\ncut");
        return false;
    });
    Server.On("/missing", [](const TSeenRequest &, TConnection &c) { return c.Respond(404, "no such page"); });
    Server.On("/fail", [](const TSeenRequest &, TConnection &c) { return c.Respond(500, "broken"); });
    Server.On("/stall-head", [](const TSeenRequest &, TConnection &c) {
        c.WaitForStop(5000);
        return false;
    });
    Server.On("/stall-body", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nsome");
        c.WaitForStop(5000);
        return false;
    });
    Server.On("/big", [&](const TSeenRequest &, TConnection &c) { return c.Respond(200, big); });
    Server.On("/big-chunked", [&](const TSeenRequest &, TConnection &c) {
        return c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + big + "\r\n0\r\n\r\n");
    });
    // Compressed although nobody asked (Content-Length counts the packed bytes): unpacked, and a
    // packed body that unpacks past the cap is cut at it.
    const std::string hello("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36\x05\x00\x00\x00", 25);
    const std::string packedBig("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\xae\xeb\x1f\xc2\x14\x7e\x40\x01\x00\x00\x00\x00\x6f\x03\xfc\x08\x91\xd0\x88\x13\x00\x00", 41);
    Server.On("/gzip", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(200, hello, "Content-Encoding: gzip\r\n");
    });
    Server.On("/gzip-cut", [&](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 25\r\n\r\n" + hello.substr(0, 12));
        return false;
    });
    Server.On("/gzip-big", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(200, packedBig, "Content-Encoding: gzip\r\n");
    });
    int closedPort = 0;
    {
        TLoopbackServer gone;
        closedPort = gone.Port();
    }
    Http.SetMaxBodySize(4096);
    struct Case {
        AnsiString Url;
        V Expected;
    } cases[] = {
        {Server.Url("/ok"), {"Done 5 hello"}},
        {Server.Url("/partial"), {"Done 4 part"}},
        {Server.Url("/no-length"), {"Done 10 to the end"}},
        {Server.Url("/chunked"), {"Done 3 abc"}},
        {Server.Url("/short"), {"AnyError", "ConnLost 100 9"}},
        {Server.Url("/cut-chunked"), {"AnyError", "ConnLost 0 6"}},
        {Server.Url("/missing"), {"AnyError", "HTTPError 404 no such page"}},
        {Server.Url("/fail"), {"AnyError", "HTTPError 500 broken"}},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", {"AnyError", "HostUnreachable"}},
        {Server.Url("/stall-head"), {"AnyError", "HostUnreachable"}},
        {Server.Url("/stall-body"), {"AnyError", "ConnLost 50 4"}},
        {Server.Url("/big"), {"AnyError", "ConnLost 5000 0"}},         // refused from its announced length
        {Server.Url("/big-chunked"), {"AnyError", "ConnLost 0 4096"}}, // cut at the cap
        {Server.Url("/gzip"), {"Done 5 hello"}},
        {Server.Url("/gzip-cut"), {"AnyError", "ConnLost 25 1"}},
        {Server.Url("/gzip-big"), {"AnyError", "ConnLost 41 4096"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(Run(c.Url), c.Expected);
    }
}

TEST_F(WinHttpTest, BodiesGoToTheOutputFileOnlyOnSuccess) {
    Server.On("/ok", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "page body"); });
    Server.On("/missing", [](const TSeenRequest &, TConnection &c) { return c.Respond(404, "error page"); });
    Server.On("/short", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
        return false;
    });
    const AnsiString out = Dir + "/temp.html";
    DeleteFile(out);

    EXPECT_EQ(Run(Server.Url("/ok"), out), (V{"Done 9 (no stream)"}));
    EXPECT_EQ(FileText(out), "page body");

    // An error page never replaces the last good file.
    EXPECT_EQ(Run(Server.Url("/missing"), out), (V{"AnyError", "HTTPError 404 error page"}));
    EXPECT_EQ(FileText(out), "page body");

    EXPECT_EQ(Run(Server.Url("/short"), out), (V{"AnyError", "ConnLost 100 4"}));

    // A file that cannot be created ends in the error events, whatever the server announced.
    Server.On("/no-length", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\n\r\nbody");
        return false;
    });
    for (const char *target : {"/ok", "/no-length"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Run(Server.Url(target), Dir + "/no-such-folder/temp.html"), (V{"AnyError", "OutputFileError"}));
    }
}

TEST_F(WinHttpTest, RedirectsWithinAndOutOfTheSite) {
    TLoopbackServer other("127.0.0.2");
    other.On("/elsewhere", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "other site"); });
    Server.On("/old", [](const TSeenRequest &, TConnection &c) { return c.Respond(301, "", "Location: /new\r\n"); });
    Server.On("/new", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "new page"); });
    Server.On("/away", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "", "Location: " + other.Url("/elsewhere") + "\r\n");
    });
    Server.On("/to-https", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "moved", "Location: https://127.0.0.1:" + std::to_string(Server.Port()) + "/\r\n");
    });
    std::vector<AnsiString> redirects;
    std::mutex lock;
    Http.OnRedirected = [&](TObject *, const AnsiString &Url) {
        std::lock_guard guard(lock); // a worker-thread event
        redirects.push_back(Url);
    };
    EXPECT_EQ(Run(Server.Url("/old")), (V{"Done 8 new page"}));
    // Leaving the site is reported, so that the scanner can tell where the page came from.
    EXPECT_EQ(Run(Server.Url("/away")), (V{"Done 10 other site"}));
    EXPECT_EQ(redirects, (std::vector<AnsiString>{Server.Url("/new"), other.Url("/elsewhere")}));
    // Changing the scheme needs the option.
    EXPECT_EQ(Run(Server.Url("/to-https")), (V{"AnyError", "HTTPError 302 moved"}));
}

TEST_F(WinHttpTest, StopInTheMiddleReportsOnlyAbortedAndLeavesTheNextDownloadAlone) {
    std::atomic<int> served{0};
    Server.On("/slow", [&](const TSeenRequest &, TConnection &c) {
        ++served;
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 's'));
        c.WaitForStop(5000);
        return false;
    });
    Server.On("/next", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "next page"); });
    const AnsiString out = Dir + "/partial.html";
    int progress = 0;
    Http.Timeouts()->ReceiveTimeout = 10000;
    Http.OnProgress = [&](TObject *, const AnsiString &, int DataSize, int BytesRead, int, int, uint8_t, float,
                          TStream *) {
        ++progress;
        EXPECT_EQ(DataSize, 100000);
        EXPECT_LE(BytesRead, 5000);
    };
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard" : "soft");
        Events.clear();
        progress = 0;
        Http.SetURL(Server.Url("/slow"));
        Http.SetOutputFileName(out);
        ASSERT_TRUE(Http.StartRequest());
        ASSERT_TRUE(PumpUntil([&] { return progress > 0 && FileExists(out); }));
        EXPECT_FALSE(Http.StartRequest()) << "a second start while busy is refused";
        auto start = std::chrono::steady_clock::now();
        Http.AbortRequest(true, hard);
        ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }, 3000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        int progressAtStop = progress;
        PumpFor(200);
        EXPECT_EQ(Events, (V{"Aborted"}));
        EXPECT_EQ(progress, progressAtStop);
        EXPECT_FALSE(FileExists(out));

        Http.OnProgress = nullptr;
        EXPECT_EQ(Run(Server.Url("/next"), out), (V{"Done 9 (no stream)"}));
        EXPECT_EQ(FileText(out), "next page");
        Http.OnProgress = [&](TObject *, const AnsiString &, int, int, int, int, uint8_t, float, TStream *) {
            ++progress;
        };
        DeleteFile(out);
    }
}

TEST_F(WinHttpTest, HandlersStartTheNextRequestAndConnectionsAreReused) {
    for (int i = 0; i < 6; ++i)
        Server.On("/p" + std::to_string(i), [i](const TSeenRequest &, TConnection &c) {
            return i == 3 ? c.Respond(404, "gone") : c.Respond(200, "page " + std::to_string(i));
        });
    int next = 0;
    auto startNext = [&] {
        if (++next < 6) {
            Http.SetURL(Server.Url("/p" + std::to_string(next)));
            EXPECT_TRUE(Http.StartRequest());
        }
    };
    Http.OnDone = [&](TObject *, const AnsiString &, int, TStream *S) {
        Events.push_back(StreamText(S));
        startNext();
    };
    Http.OnAnyError = [&](TObject *) {
        Events.push_back("error");
        startNext();
    };
    Http.OnHTTPError = nullptr;
    Http.SetURL(Server.Url("/p0"));
    ASSERT_TRUE(Http.StartRequest());
    ASSERT_TRUE(PumpUntil([&] { return next >= 6 && !Http.Busy(); }));
    EXPECT_EQ(Events, (V{"page 0", "page 1", "page 2", "error", "page 4", "page 5"}));
    EXPECT_EQ(Server.ConnectionCount(), 1);
}

// Queued requests run one after another on the worker, which does not wait for the UI thread between
// them: the last one reaches the server while the UI thread takes no message at all.
TEST_F(WinHttpTest, QueuedRequestsRunBackToBackAndReportInOrder) {
    std::mutex lock;
    std::condition_variable served;
    int last = -1;
    bool allQueued = false;
    for (int i = 0; i < 6; ++i)
        Server.On("/p" + std::to_string(i), [&, i](const TSeenRequest &, TConnection &c) {
            {
                // The first answer waits until the others are queued: they are queued while it runs.
                std::unique_lock guard(lock);
                served.wait_for(guard, std::chrono::seconds(5), [&] { return allQueued; });
                last = i;
            }
            served.notify_all();
            return i == 3 ? c.Respond(404, "gone") : c.Respond(200, "page " + std::to_string(i));
        });
    Http.OnDone = [&](TObject *, const AnsiString &, int, TStream *S) { Events.push_back(StreamText(S)); };
    Http.OnAnyError = [&](TObject *) { Events.push_back("error"); };
    Http.OnHTTPError = nullptr;
    for (int i = 0; i < 5; ++i) {
        Http.SetURL(Server.Url("/p" + std::to_string(i)));
        ASSERT_TRUE(Http.QueueRequest());
    }
    {
        std::unique_lock guard(lock);
        allQueued = true;
        served.notify_all();
        ASSERT_TRUE(served.wait_for(guard, std::chrono::seconds(5), [&] { return last == 4; }));
    }
    EXPECT_TRUE(Events.empty());
    // Queued while the worker may have taken its last request already: it runs after it all the same.
    Http.SetURL(Server.Url("/p5"));
    ASSERT_TRUE(Http.QueueRequest());
    ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }));
    PumpFor(20);
    EXPECT_EQ(Events, (V{"page 0", "page 1", "page 2", "error", "page 4", "page 5"}));
    EXPECT_EQ(Server.ConnectionCount(), 1);
}

// A completion hook sees each transfer end on the worker, in order, and a transfer it takes fires no
// event; one it declines is reported as usual, its body whole.
TEST_F(WinHttpTest, TheCompletionHookTakesReportsOnTheWorker) {
    // The first answer waits until the others are queued: the hook is told which transfers have
    // another behind them.
    Server.On("/a", [](const TSeenRequest &, TConnection &c) {
        c.WaitForStop(200);
        return c.Respond(200, "A", "Content-Type: text/x-a\r\n");
    });
    Server.On("/b", [](const TSeenRequest &, TConnection &c) { return c.Respond(404, "gone"); });
    Server.On("/c", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "C"); });
    std::mutex lock;
    std::vector<AnsiString> seen;
    bool onUiThread = false;
    Http.OnWorkerDone = [&](TWinHTTPOutcome &O) {
        const AnsiString body = O.Body ? StreamText(O.Body) : AnsiString("-");
        std::lock_guard guard(lock);
        onUiThread = onUiThread || IsUIThread();
        seen.push_back((O.Ok ? "ok " : "failed ") + std::to_string(O.Status) + " " + O.ContentType + " " + body +
                       (O.More ? " more" : ""));
        return body != "C";
    };
    QueueThreeAndWait();
    if (HasFatalFailure())
        return;
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(seen, (V{"ok 200 text/x-a A more", "failed 404  gone more", "ok 200  C"}));
        EXPECT_FALSE(onUiThread);
    }
    EXPECT_EQ(Events, (V{"Done 1 C"}));
    // Taken transfers leave nothing behind that would hold the next request back.
    Http.OnWorkerDone = nullptr;
    EXPECT_EQ(Run(Server.Url("/a")), (V{"Done 1 A"}));
}

// With the hook, the next queued request goes out while the one before it is still answered. A stop
// then ends both: neither reaches the hook, no event but Aborted fires, the rest of the line is never
// asked for, and the next download runs as usual.
TEST_F(WinHttpTest, AStopWhileTheNextRequestIsAlreadyOutEndsBoth) {
    std::mutex lock;
    std::vector<AnsiString> asked;
    auto note = [&](const AnsiString &Target) {
        std::lock_guard guard(lock);
        asked.push_back(Target);
    };
    auto askedNow = [&] {
        std::lock_guard guard(lock);
        return asked;
    };
    // Held past the wait below: the next request can only be seen while the slow answer is read.
    Server.On("/slow", [&](const TSeenRequest &R, TConnection &c) {
        note(R.Target);
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 's'));
        c.WaitForStop(20000);
        return false;
    });
    Server.Default([&](const TSeenRequest &R, TConnection &c) {
        note(R.Target);
        return c.Respond(200, "page " + R.Target);
    });
    std::atomic<int> hooked{0};
    auto hook = [&](TWinHTTPOutcome &) {
        ++hooked;
        return true;
    };
    Http.Timeouts()->ReceiveTimeout = 10000;
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard" : "soft");
        Events.clear();
        {
            std::lock_guard guard(lock);
            asked.clear();
        }
        hooked = 0;
        Http.OnWorkerDone = hook;
        for (const char *path : {"/slow", "/next", "/last"}) {
            Http.SetURL(Server.Url(path));
            ASSERT_TRUE(Http.QueueRequest());
        }
        // Two connections: the server may take the second request first.
        ASSERT_TRUE(PumpUntil([&] { return askedNow().size() >= 2; })) << testing::PrintToString(askedNow());
        V both = askedNow();
        std::sort(both.begin(), both.end());
        EXPECT_EQ(both, (V{"/next", "/slow"})) << "the next request is out before the first answer ends";
        EXPECT_EQ(hooked, 0);
        Http.AbortRequest(true, hard);
        ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }, 3000));
        PumpFor(100);
        EXPECT_EQ(Events, (V{"Aborted"}));
        EXPECT_EQ(hooked, 0);
        EXPECT_EQ(askedNow().size(), 2u) << "the rest of the line is never asked for";
        Http.OnWorkerDone = nullptr;
        EXPECT_EQ(Run(Server.Url("/after")), (V{"Done 11 page /after"}));
    }
}

// The next request goes out while the answer before it is held, however late it becomes ready to: when
// the first request's connection opens late (the next one follows as soon as the first is out), when
// the next one's own connection does (it is moved on while the worker waits for the first answer), and
// when it is queued only after the first request went out.
TEST_F(WinHttpTest, TheNextRequestGoesOutWhileTheAnswerBeforeItIsHeld) {
    // Shared with the server's and the worker's threads, which may outlive a failed check.
    struct TShared {
        std::mutex Lock;
        std::condition_variable Released;
        bool Release = false;
        std::vector<AnsiString> Asked, Seen;
    };
    auto shared = std::make_shared<TShared>();
    auto &[lock, released, release, asked, seen] = *shared;
    Server.On("/slow", [shared](const TSeenRequest &R, TConnection &c) {
        std::unique_lock guard(shared->Lock);
        shared->Asked.push_back(R.Target);
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nslow");
        shared->Released.wait_for(guard, std::chrono::seconds(10), [&] { return shared->Release; });
        return c.Send(" end");
    });
    Server.Default([shared](const TSeenRequest &R, TConnection &c) {
        {
            std::lock_guard guard(shared->Lock);
            shared->Asked.push_back(R.Target);
        }
        return c.Respond(200, "page " + R.Target);
    });
    Http.Timeouts()->ReceiveTimeout = 10000;
    struct TCase {
        const char *Name;
        const char *LateConnection; // the request whose connection opens late
        bool QueuedLate;
    };
    for (const TCase &k : {TCase{"next queued late", nullptr, true}, TCase{"first connection late", "/slow", false},
                           TCase{"next connection late", "/next", false}}) {
        SCOPED_TRACE(k.Name);
        if (k.LateConnection && ListenOverflows() < 0)
            GTEST_SKIP() << "a late connection needs /proc/net/netstat";
        std::optional<TLateRelay> relay;
        if (k.LateConnection)
            relay.emplace(Server.Port());
        Http.OnWorkerDone = [shared](TWinHTTPOutcome &O) {
            std::lock_guard guard(shared->Lock);
            shared->Seen.push_back(O.Body ? StreamText(O.Body) : AnsiString("-"));
            return true;
        };
        {
            std::lock_guard guard(lock);
            asked.clear();
            seen.clear();
            release = false;
        }
        for (const char *path : {"/slow", "/next"}) {
            if (k.QueuedLate && AnsiString(path) == "/next") {
                ASSERT_TRUE(PumpUntil([&] {
                    std::lock_guard guard(lock);
                    return !asked.empty();
                }));
            }
            const bool late = k.LateConnection && AnsiString(path) == k.LateConnection;
            Http.SetURL(late ? relay->Url(path) : Server.Url(path));
            ASSERT_TRUE(Http.QueueRequest());
        }
        const bool ahead = PumpUntil([&] {
            std::lock_guard guard(lock);
            return asked.size() == 2;
        });
        {
            std::lock_guard guard(lock);
            EXPECT_TRUE(ahead) << "the next request is out while the slow answer is held";
            // Two connections: the server may take the second request first.
            std::sort(asked.begin(), asked.end());
            EXPECT_EQ(asked, (V{"/next", "/slow"}));
            EXPECT_TRUE(seen.empty());
            release = true;
        }
        released.notify_all();
        ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }));
        std::lock_guard guard(lock);
        EXPECT_EQ(seen, (V{"slow end", "page /next"}));
    }
}

// A hook that fails ends the worker's run while the request behind it is already out: that transfer
// is not lost but runs in its place, and the line goes on to its end.
TEST_F(WinHttpTest, AFailingHookLosesNoneOfTheTransfersBehindIt) {
    Server.On("/a", [](const TSeenRequest &, TConnection &c) {
        c.WaitForStop(200);
        return c.Respond(200, "A");
    });
    Server.Default([](const TSeenRequest &R, TConnection &c) { return c.Respond(200, R.Target.substr(1)); });
    std::mutex lock;
    std::vector<AnsiString> seen;
    Http.OnWorkerDone = [&](TWinHTTPOutcome &O) {
        const AnsiString body = O.Body ? StreamText(O.Body) : AnsiString("-");
        {
            std::lock_guard guard(lock);
            seen.push_back(body);
        }
        if (body == "A")
            throw std::runtime_error("the hook failed");
        return true;
    };
    // The failed one reports on the UI thread while the others still run.
    Http.OnDone = [&](TObject *, const AnsiString &, int, TStream *) { Events.push_back("Done"); };
    QueueThreeAndWait();
    if (HasFatalFailure())
        return;
    std::lock_guard guard(lock);
    EXPECT_EQ(seen, (V{"A", "b", "c"}));
    EXPECT_EQ(Events, (V{"AnyError", "Done"}));
}

TEST_F(WinHttpTest, AnAbortEndsTheQueuedRequestsToo) {
    std::atomic<int> reached{0};
    Server.On("/slow", [&](const TSeenRequest &, TConnection &c) {
        ++reached;
        c.WaitForStop(5000);
        return false;
    });
    Server.Default([&](const TSeenRequest &, TConnection &c) {
        ++reached;
        return c.Respond(200, "queued");
    });
    Http.Timeouts()->ReceiveTimeout = 10000;
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard" : "soft");
        Events.clear();
        reached = 0;
        for (const char *path : {"/slow", "/a", "/b"}) {
            Http.SetURL(Server.Url(path));
            ASSERT_TRUE(Http.QueueRequest());
        }
        ASSERT_TRUE(PumpUntil([&] { return reached > 0; }));
        Http.AbortRequest(true, hard);
        ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }, 3000));
        PumpFor(100);
        EXPECT_EQ(Events, (V{"Aborted"}));
        EXPECT_EQ(reached, 1);
        EXPECT_EQ(Run(Server.Url("/after")), (V{"Done 6 queued"}));
    }
}

TEST_F(WinHttpTest, HeaderInfoCanStopTheBodyAndSeesTheHeaders) {
    Server.Default([](const TSeenRequest &, TConnection &c) {
        return c.Respond(200, "body", "Content-Type: text/html\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n");
    });
    AnsiString type;
    int length = 0;
    TDateTime modified = 0;
    Http.OnHeaderInfo = [&](TObject *, int Code, const AnsiString &Raw, const AnsiString &ContentType,
                            const AnsiString &, const AnsiString &, int ContentLength, const AnsiString &, TDateTime,
                            TDateTime LastModified, TDateTime, const AnsiString &, bool &ContinueDownload) {
        EXPECT_TRUE(IsUIThread());
        EXPECT_EQ(Code, 200);
        EXPECT_EQ(Raw.substr(0, 12), "HTTP/1.1 200");
        type = ContentType;
        length = ContentLength;
        modified = LastModified;
        ContinueDownload = false;
    };
    EXPECT_EQ(Run(Server.Url("/")), (V{"DoneInterrupted"}));
    EXPECT_EQ(type, "text/html");
    EXPECT_EQ(length, 4);
    EXPECT_NEAR(modified, ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 1e-9);
}

TEST_F(WinHttpTest, AddressesWithoutSchemeAndLocalFiles) {
    Server.Default([](const TSeenRequest &R, TConnection &c) { return c.Respond(200, "got " + R.Target); });
    EXPECT_EQ(Run("127.0.0.1:" + std::to_string(Server.Port()) + "/bare"), (V{"Done 9 got /bare"}));

    const AnsiString local = Dir + "/local file.txt";
    {
        std::ofstream f(local, std::ios::binary);
        f << "local text";
    }
    EXPECT_EQ(Run("file://" + local), (V{"Done 10 local text"}));
    EXPECT_EQ(Run("file://" + Dir + "/local%20file.txt"), (V{"Done 10 local text"}));
    EXPECT_EQ(Run("file://" + Dir + "/absent.txt"), (V{"AnyError", "HTTPError 404 "}));
}

TEST_F(WinHttpTest, RequestCarriesTheComponentsSettings) {
    Server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "ok"); });
    Http.SetAcceptTypes("text/html");
    Http.SetReferer("http://127.0.0.1/");
    Http.AddHeaders()->Add("X-Extra: 1");
    Http.Range()->StartRange = 10;
    Http.SetPOSTData("q=1");
    Http.SetUsername("user");
    Http.SetPassword("secret");
    Run(Server.Url("/form?x=%2F#top"));
    TSeenRequest r = Server.Requests().back();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/form?x=%2F");
    EXPECT_EQ(r.Body, "q=1");
    EXPECT_EQ(r.Header("Accept"), "text/html");
    EXPECT_EQ(r.Header("Referer"), "http://127.0.0.1/");
    EXPECT_EQ(r.Header("X-Extra"), "1");
    EXPECT_EQ(r.Header("Range"), "bytes=10-");
    Http.SetRequestMethod(rmGET);
    Run(Server.Url("/get"));
    EXPECT_EQ(Server.Requests().back().Method, "GET");
}

TEST_F(WinHttpTest, WaitingStartReturnsAfterTheReport) {
    Server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "waited"); });
    Http.SetURL(Server.Url("/"));
    EXPECT_TRUE(Http.StartRequest(true));
    EXPECT_EQ(Events, (V{"Done 6 waited"}));
    EXPECT_FALSE(Http.WaitThread());
}

TEST_F(WinHttpTest, DestroyingTheComponentMidTransferReportsNothing) {
    Server.Default([](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx");
        c.WaitForStop(5000);
        return false;
    });
    std::vector<AnsiString> seen;
    {
        TWinHTTP local(nullptr);
        local.OnDone = [&](TObject *, const AnsiString &, int, TStream *) { seen.push_back("Done"); };
        local.OnAnyError = [&](TObject *) { seen.push_back("AnyError"); };
        local.OnAborted = [&](TObject *) { seen.push_back("Aborted"); };
        local.SetURL(Server.Url("/"));
        local.StartRequest();
        PumpFor(100);
    } // the worker is stopped and joined here
    PumpFor(100);
    EXPECT_TRUE(seen.empty());
}

// A download started from the error events of a failed one writes the same output file: the failed
// run's tidying must not remove the new run's file.
TEST_F(WinHttpTest, PublishedSettingsReadFromAFormAndWriteWithoutSecrets) {
    ReadComponentText(&Http,
                      "object WinHTTP1: TWinHTTP\n"
                      "  Username = 'user'\n"
                      "  Password = 'secret'\n"
                      "  Range.StartRange = 10\n"
                      "  Range.EndRange = 19\n"
                      "  Timeouts.ConnectTimeout = 1500\n"
                      "  Timeouts.ReceiveTimeout = 2500\n"
                      "  Timeouts.SendTimeout = 3500\n"
                      "  Proxy.AccessType = atUseProxy\n"
                      "  Proxy.ProxyServer = 'proxy.test'\n"
                      "  Proxy.ProxyPort = 3128\n"
                      "  Proxy.ProxyBypass = 'local.test'\n"
                      "  Proxy.ProxyUsername = 'walker'\n"
                      "  Proxy.ProxyPassword = 'hidden'\n"
                      "  ThreadPriority = tpLower\n"
                      "end\n",
                      "http.form");
    EXPECT_EQ(Http.Username(), "user");
    EXPECT_EQ(Http.Password(), "secret");
    EXPECT_EQ(Http.Range()->StartRange, 10u);
    EXPECT_EQ(Http.Range()->EndRange, 19u);
    EXPECT_EQ(Http.Timeouts()->ConnectTimeout, 1500);
    EXPECT_EQ(Http.Timeouts()->ReceiveTimeout, 2500);
    EXPECT_EQ(Http.Timeouts()->SendTimeout, 3500);
    EXPECT_EQ(Http.Proxy()->AccessType, atUseProxy);
    EXPECT_EQ(Http.Proxy()->ProxyServer, "proxy.test");
    EXPECT_EQ(Http.Proxy()->ProxyPort, 3128);
    EXPECT_EQ(Http.Proxy()->ProxyBypass, "local.test");
    EXPECT_EQ(Http.Proxy()->ProxyUsername, "walker");
    EXPECT_EQ(Http.Proxy()->ProxyPassword, "hidden");
    EXPECT_EQ(Http.ThreadPriority(), tpLower);
    for (const char *event : {"OnUploadProgress", "OnUploadFieldRequest"}) {
        const TPropInfo *info = GetPropInfo(&Http, event);
        ASSERT_NE(info, nullptr) << event;
        EXPECT_EQ(info->Kind, tkMethod);
    }

    AnsiString text = WriteComponentText(&Http);
    for (const char *line : {"Range.StartRange = 10", "Range.EndRange = 19", "Timeouts.SendTimeout = 3500",
                             "Proxy.AccessType = atUseProxy", "Proxy.ProxyServer = 'proxy.test'",
                             "Proxy.ProxyPort = 3128", "Proxy.ProxyUsername = 'walker'", "ThreadPriority = tpLower"})
        EXPECT_NE(text.find(line), AnsiString::npos) << line << "\n" << text;
    for (const char *secret : {"secret", "hidden", "Password", "\n  Username", "LInfo"})
        EXPECT_EQ(text.find(secret), AnsiString::npos) << secret << "\n" << text;

    // Server and bypass list mean nothing without a proxy, and are not written then.
    Http.Proxy()->AccessType = atDirect;
    text = WriteComponentText(&Http);
    EXPECT_EQ(text.find("proxy.test"), AnsiString::npos) << text;
    EXPECT_EQ(text.find("ProxyBypass"), AnsiString::npos) << text;
    Http.SetProxy(nullptr);
    Http.SetRange(nullptr);
    Http.SetTimeouts(nullptr);
    text = WriteComponentText(&Http);
    EXPECT_EQ(text.find("Proxy."), AnsiString::npos) << text;
    EXPECT_EQ(text.find("Range."), AnsiString::npos) << text;
    EXPECT_EQ(text.find("Timeouts."), AnsiString::npos) << text;
}

TEST_F(WinHttpTest, RangeIsAskedForAndAPartialAnswerIsAccepted) {
    const std::string body = "0123456789abcdefghij";
    Server.Default([&](const TSeenRequest &R, TConnection &c) {
        if (R.Header("Range") != "bytes=10-19")
            return c.Respond(200, body);
        return c.Respond(206, body.substr(10, 10), "Content-Range: bytes 10-19/20\r\n");
    });
    Http.Range()->StartRange = 10;
    Http.Range()->EndRange = 19;
    const AnsiString out = Dir + "/range.bin";
    EXPECT_EQ(Run(Server.Url("/file"), out), (V{"Done 10 (no stream)"}));
    EXPECT_EQ(FileText(out), "abcdefghij");
    EXPECT_EQ(Server.Requests().back().Header("Range"), "bytes=10-19");
}

// The send timeout governs a body the server does not take; the receive timeout stays long here,
// so only the send timeout can end the request this early.
TEST_F(WinHttpTest, SendTimeoutEndsABodyTheServerDoesNotTake) {
    TDeafListener deaf;
    int uploadEvents = 0;
    Http.OnUploadProgress = [&](TObject *, int, int) { ++uploadEvents; };
    // The receive timeout is far longer than the send timeout, so the end tells which one fired; the bound is
    // generous because a busy machine fills the socket buffers slowly.
    Http.Timeouts()->ReceiveTimeout = 120000;
    Http.Timeouts()->SendTimeout = 300;
    Http.SetPOSTData(AnsiString(32 << 20, 'q'));
    const auto start = std::chrono::steady_clock::now();
    Events.clear();
    Http.SetURL("http://127.0.0.1:" + std::to_string(deaf.Port) + "/upload");
    ASSERT_TRUE(Http.StartRequest());
    ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }, 110000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Events, (V{"AnyError", "HostUnreachable"}));
    EXPECT_GE(took, std::chrono::milliseconds(290));
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_EQ(uploadEvents, 0); // the component has no upload operation
}

TEST_F(WinHttpTest, ProxySettingsDecideWhereTheRequestGoes) {
    TLoopbackServer proxy;
    proxy.Default([](const TSeenRequest &R, TConnection &c) {
        if (R.Header("Proxy-Authorization").empty())
            return c.Respond(407, "", "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
        return c.Respond(200, "via proxy");
    });
    Server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "direct"); });
    Http.Proxy()->AccessType = atUseProxy;
    Http.Proxy()->ProxyServer = "127.0.0.1";
    Http.Proxy()->ProxyPort = proxy.Port();
    Http.Proxy()->ProxyBypass = "";
    Http.Proxy()->ProxyUsername = "walker";
    Http.Proxy()->ProxyPassword = "pw";
    EXPECT_EQ(Run("http://site.invalid/page"), (V{"Done 9 via proxy"}));
    TSeenRequest seen = proxy.Requests().back();
    EXPECT_EQ(seen.Target, "http://site.invalid/page");
    EXPECT_EQ(seen.Header("Proxy-Authorization"), "Basic d2Fsa2VyOnB3"); // walker:pw

    // A host on the bypass list, or direct access, skips the proxy.
    const std::size_t viaProxy = proxy.Requests().size();
    Http.Proxy()->ProxyBypass = "127.0.0.1;";
    EXPECT_EQ(Run(Server.Url("/page")), (V{"Done 6 direct"}));
    Http.Proxy()->ProxyBypass = "";
    Http.Proxy()->AccessType = atDirect;
    EXPECT_EQ(Run(Server.Url("/page")), (V{"Done 6 direct"}));
    EXPECT_EQ(proxy.Requests().size(), viaProxy);
}

// ---- Former faults: each of these once went wrong ----------------------------------------------

using WinHttpFormerFaults = WinHttpTest;

TEST_F(WinHttpFormerFaults, AResumeTrustedTheBytesOnDiskUnchecked) {
    const std::string whole = "0123456789ABCDEF";
    Server.Default([&](const TSeenRequest &R, TConnection &c) {
        if (R.Header("Range") == "bytes=5-")
            return c.Respond(206, whole.substr(5), "Accept-Ranges: bytes\r\n");
        return c.Respond(200, whole, "Accept-Ranges: bytes\r\n");
    });
    const AnsiString out = Dir + "/resume.bin";
    struct Case {
        std::string OnDisk;
        V Expected;
        std::vector<std::string> Ranges; // of the requests made
    } cases[] = {
        {whole, {"Done 16 (no stream)"}, {"bytes=5-"}},
        // A file that differs from the server's bytes is fetched again from the start, once.
        {"01234xxxxxxxxxxx", {"Done 16 (no stream)"}, {"bytes=5-", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.OnDisk);
        {
            std::ofstream f(out, std::ios::binary | std::ios::trunc);
            f << c.OnDisk;
        }
        std::size_t before = Server.Requests().size();
        Events.clear();
        Http.SetURL(Server.Url("/file"));
        Http.SetOutputFileName(out);
        ASSERT_TRUE(Http.StartRequestFrom(5, 0, false));
        ASSERT_TRUE(PumpUntil([&] { return !Http.Busy(); }));
        EXPECT_EQ(Events, c.Expected);
        EXPECT_EQ(FileText(out), whole);
        std::vector<std::string> ranges;
        for (std::size_t i = before; i < Server.Requests().size(); ++i)
            ranges.push_back(Server.Requests()[i].Header("Range"));
        EXPECT_EQ(ranges, c.Ranges);
    }
}

TEST_F(WinHttpFormerFaults, ADownloadStartedFromTheErrorEventLostItsFile) {
    Server.On("/next", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "next page"); });
    Server.On("/missing", [](const TSeenRequest &, TConnection &c) { return c.Respond(404, "error page"); });
    Server.On("/short", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
        return false;
    });
    const AnsiString out = Dir + "/restart.html";
    for (const char *failing : {"/missing", "/short"}) {
        SCOPED_TRACE(failing);
        DeleteFile(out);
        bool restarted = false;
        Http.OnAnyError = [&](TObject *) {
            Events.push_back("AnyError");
            if (restarted)
                return;
            restarted = true;
            Http.SetURL(Server.Url("/next"));
            EXPECT_TRUE(Http.StartRequest());
        };
        Events.clear();
        Http.SetURL(Server.Url(failing));
        Http.SetOutputFileName(out);
        ASSERT_TRUE(Http.StartRequest());
        ASSERT_TRUE(PumpUntil([&] { return restarted && !Http.Busy(); }));
        PumpFor(20);
        ASSERT_FALSE(Events.empty());
        EXPECT_EQ(Events.back(), "Done 9 (no stream)");
        EXPECT_EQ(FileText(out), "next page");
    }
}

TEST_F(WinHttpFormerFaults, TheLoginFollowedARedirectToAnotherHost) {
    TLoopbackServer other;
    auto guarded = [](const std::string &Next) {
        return [Next](const TSeenRequest &R, TConnection &c) {
            if (R.Header("Authorization").empty())
                return c.Respond(401, "who?", "WWW-Authenticate: Basic realm=\"site\"\r\n");
            return c.Respond(302, "", "Location: " + Next + "\r\n");
        };
    };
    Server.On("/start", guarded("/inside"));
    Server.On("/inside", guarded(other.Url("/outside")));
    // The other host asks for a login too: it must not get the one meant for the first.
    other.Default([](const TSeenRequest &R, TConnection &c) {
        if (R.Header("Authorization").empty())
            return c.Respond(401, "who?", "WWW-Authenticate: Basic realm=\"other\"\r\n");
        return c.Respond(200, "leaked");
    });
    Http.SetUsername("user");
    Http.SetPassword("secret");
    EXPECT_EQ(Run(Server.Url("/start")), (V{"AnyError", "HTTPError 401 who?"}));
    const std::string basic = "Basic dXNlcjpzZWNyZXQ="; // user:secret
    std::vector<std::string> sent;
    for (const TSeenRequest &r : Server.Requests())
        if (!r.Header("Authorization").empty())
            sent.push_back(r.Target + " " + r.Header("Authorization"));
    EXPECT_EQ(sent, (std::vector<std::string>{"/start " + basic, "/inside " + basic}));
    ASSERT_FALSE(other.Requests().empty());
    for (const TSeenRequest &r : other.Requests())
        EXPECT_EQ(r.Header("Authorization"), "");
}

// A body in memory is handed over, not copied: a page of many megabytes copied in the UI thread held
// it for a quarter of a second. Past the announced length's presize and without one, the bytes are
// whole; a stream of another kind is read.
TEST_F(WinHttpTest, AMemoryBodyIsTakenWithoutACopy) {
    std::string big;
    for (int i = 0; big.size() < 3u << 20; ++i)
        big += "line " + std::to_string(i) + "\n";
    Server.On("/big", [&](const TSeenRequest &, TConnection &c) { return c.Respond(200, big); });
    Server.On("/unannounced", [&](const TSeenRequest &, TConnection &c) {
        return c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big.substr(0, 100000)) && false;
    });
    for (const std::string path : {"/big", "/unannounced"}) {
        AnsiString taken, textBefore;
        std::int64_t sizeAfter = -1;
        Http.OnDone = [&](TObject *, const AnsiString &, int, TStream *S) {
            textBefore = StreamText(S);
            webread::http::TakeBody(S, taken);
            sizeAfter = S->Size();
        };
        Run(Server.Url(path));
        const std::string expected = path == "/big" ? big : big.substr(0, 100000);
        EXPECT_EQ(textBefore.size(), expected.size()) << path;
        EXPECT_TRUE(taken == expected) << path;
        EXPECT_EQ(sizeAfter, 0) << path << ": the bytes were copied, not taken";
    }
    TMemoryStream other;
    other.WriteBuffer("abc", 3);
    AnsiString read = "old";
    webread::http::TakeBody(&other, read);
    EXPECT_EQ(read, "abc");
    EXPECT_EQ(other.Size(), 3);
}
