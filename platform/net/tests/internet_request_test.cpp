// The pull-style client against a scripted server on loopback: answers good and broken, what goes on
// the wire, redirect rules, stall and cancel, certificate checks.
#include "platform/net/internet_request.h"
#include "platform/testing/loopback_server.h"
#include "platform/testing/self_signed_tls_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <chrono>
#include <thread>

using namespace net;
using testsupport::TConnection;
using testsupport::TLoopbackServer;
using testsupport::TSeenRequest;

namespace {

struct TFetch {
    bool Sent = false;
    int Status = 0;
    AnsiString Body;
    bool BodyComplete = false;
    TNetFailure Failure = TNetFailure::None;
    AnsiString Error;
};

TRequestOptions Options(const std::string &Url, int StallMs = 2000) {
    TRequestOptions o;
    o.Url = Url;
    o.StallTimeoutMs = StallMs;
    o.ConnectTimeoutMs = 2000;
    return o;
}

TFetch Fetch(TInternetSession &Session, TRequestOptions O) {
    TFetch f;
    THttpRequest r(Session, std::move(O));
    f.Sent = r.Send();
    f.Status = r.StatusCode();
    if (f.Sent) {
        char buf[1000];
        for (int i = 0; i < 100000; ++i) {
            int64_t n = r.Read(buf, sizeof buf);
            if (n <= 0) {
                f.BodyComplete = n == 0;
                break;
            }
            f.Body.append(buf, static_cast<std::size_t>(n));
        }
    }
    f.Failure = r.Failure();
    f.Error = r.ErrorText();
    return f;
}

TFetch Fetch(const std::string &Url, int StallMs = 2000) {
    TInternetSession s;
    return Fetch(s, Options(Url, StallMs));
}

} // namespace

// --- answers ------------------------------------------------------------------------------------

TEST(NetAnswers, BodiesAreReadWhateverTheFraming) {
    TLoopbackServer server;
    const std::string big(300000, 'x');
    server.On("/length", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "hello"); });
    server.On("/chunked", [](const TSeenRequest &, TConnection &c) {
        return c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    });
    server.On("/close", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil close");
        return false;
    });
    server.On("/big", [&](const TSeenRequest &, TConnection &c) { return c.Respond(200, big); });
    server.On("/empty", [](const TSeenRequest &, TConnection &c) { return c.Respond(204, ""); });
    struct Case {
        const char *Target;
        int Status;
        std::string Body;
    } cases[] = {
        {"/length", 200, "hello"},
        {"/chunked", 200, "hello world"},
        {"/close", 200, "until close"},
        {"/big", 200, big},
        {"/empty", 204, ""},
        {"/missing", 404, "not scripted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Target);
        TFetch f = Fetch(server.Url(c.Target));
        EXPECT_TRUE(f.Sent) << f.Error;
        EXPECT_EQ(f.Status, c.Status);
        EXPECT_TRUE(f.BodyComplete) << f.Error;
        EXPECT_EQ(f.Body, c.Body);
    }
}

TEST(NetAnswers, BodiesThatEndEarlyFail) {
    TLoopbackServer server;
    server.On("/short", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
        return false;
    });
    server.On("/cut-chunked", [](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n20\r\nnot all of it");
        return false;
    });
    for (const char *target : {"/short", "/cut-chunked"}) {
        SCOPED_TRACE(target);
        TFetch f = Fetch(server.Url(target));
        EXPECT_TRUE(f.Sent);
        EXPECT_EQ(f.Status, 200);
        EXPECT_FALSE(f.BodyComplete);
        EXPECT_EQ(f.Failure, TNetFailure::Transfer);
    }
}

TEST(NetAnswers, HeadersOfTheFinalAnswerAreQueried) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) {
        return c.Respond(200, "x", "Content-Type: text/html; charset=utf-8\r\nX-Long:  padded value  \r\n");
    });
    TInternetSession s;
    THttpRequest r(s, Options(server.Url("/")));
    ASSERT_TRUE(r.Send());
    AnsiString v;
    ASSERT_TRUE(r.QueryHeader("content-type", v));
    EXPECT_EQ(v, "text/html; charset=utf-8");
    ASSERT_TRUE(r.QueryHeader("X-LONG", v));
    EXPECT_EQ(v, "padded value");
    EXPECT_FALSE(r.QueryHeader("Location", v));
    EXPECT_EQ(r.RawHeaders().substr(0, 24), "HTTP/1.1 200 Scripted\r\nC");
    EXPECT_EQ(r.RawHeaders().substr(r.RawHeaders().size() - 4), "\r\n\r\n");
}

// --- what is sent -----------------------------------------------------------------------------

TEST(NetWire, TargetGoesOutAsWrittenWithoutFragment) {
    TLoopbackServer server;
    struct Case {
        std::string Written, Sent;
    } cases[] = {
        {"/p%41th/./a/../x?q=a%2Fb", "/p%41th/./a/../x?q=a%2Fb"}, // escapes and dot segments kept
        {"/page?x=1#section", "/page?x=1"},                       // fragment never sent
        {"/with space/\xC3\xA9", "/with%20space/%C3%A9"},         // only what a request line cannot carry
        {"/?a=%zz", "/?a=%zz"},                                   // a broken escape is not repaired
    };
    TInternetSession s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Written);
        TFetch f = Fetch(s, Options(server.Url(c.Written)));
        ASSERT_TRUE(f.Sent) << f.Error;
        EXPECT_EQ(server.Requests().back().Target, c.Sent);
    }
}

TEST(NetWire, RequestCarriesOptionsAndDropsSmuggledHeaders) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "ok"); });
    TSessionOptions so;
    so.Agent = "TestAgent/1";
    TInternetSession s(so);
    TRequestOptions o = Options(server.Url("/form"));
    o.Method = "POST";
    o.PostData = "a=1&b=2";
    o.Accept = "text/html, */*";
    o.Referer = "http://127.0.0.1/from";
    o.HeaderLines = {"X-One: 1", "X-Bad: 1\r\nX-Injected: 2", "no colon"};
    ASSERT_TRUE(Fetch(s, o).Sent);
    TSeenRequest r = server.Requests().back();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Body, "a=1&b=2");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("User-Agent"), "TestAgent/1");
    EXPECT_EQ(r.Header("Accept"), "text/html, */*");
    EXPECT_EQ(r.Header("Referer"), "http://127.0.0.1/from");
    EXPECT_EQ(r.Header("X-One"), "1");
    EXPECT_EQ(r.Header("X-Injected"), "");
    EXPECT_EQ(r.Header("X-Bad"), "");
}

TEST(NetWire, ConnectionIsReusedBetweenRequests) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "page"); });
    TInternetSession s;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Fetch(s, Options(server.Url("/p" + std::to_string(i)))).Body, "page");
    EXPECT_EQ(server.ConnectionCount(), 1);

    TRequestOptions closeEach = Options(server.Url("/again"));
    closeEach.KeepConnection = false;
    Fetch(s, closeEach); // the kept connection serves once more, then closes
    Fetch(s, closeEach);
    EXPECT_EQ(server.ConnectionCount(), 2);
    Fetch(s, Options(server.Url("/after")));
    EXPECT_EQ(server.ConnectionCount(), 3);
}

// A launched request is on the server before Send; Send and Read then take its answer as any other,
// its deadline counting from Send rather than from the launch, and the connection serves the next.
TEST(NetWire, ALaunchedRequestIsAnsweredWhenItsTurnComes) {
    TLoopbackServer server;
    server.On("/slow", [](const TSeenRequest &, TConnection &c) {
        c.WaitForStop(700);
        return c.Respond(200, "late page");
    });
    server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "page"); });
    TInternetSession s;
    TRequestOptions o = Options(server.Url("/slow"));
    o.DeadlineMs = 500;
    std::vector<int> notes;
    o.OnStatus = [&](int Code) { notes.push_back(Code); };
    {
        THttpRequest r(s, o);
        // A new connection may open later than the launch waits (a busy machine): it is moved on.
        bool out = r.Launch();
        for (int i = 0; i < 400 && !out; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            out = r.Advance();
        }
        ASSERT_TRUE(out);
        for (int i = 0; i < 400 && server.Requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(server.Requests().size(), 1u) << "the request went out before Send";
        EXPECT_TRUE(notes.empty()) << "a launch reports nothing before its turn";
        // The caller is busy elsewhere; the answer comes 700 ms after the launch, past a deadline
        // counted from there.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_TRUE(r.Send()) << r.ErrorText();
        EXPECT_EQ(r.StatusCode(), 200);
        char buf[64];
        AnsiString body;
        for (int64_t n = 0; (n = r.Read(buf, sizeof buf)) > 0;)
            body.append(buf, static_cast<std::size_t>(n));
        EXPECT_EQ(body, "late page") << r.ErrorText();
        EXPECT_EQ(notes, (std::vector<int>{30, 41, 100}));
    }
    EXPECT_EQ(Fetch(s, Options(server.Url("/next"))).Body, "page");
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// --- redirects ------------------------------------------------------------------------------------

TEST(NetRedirects, FollowedHopByHopAndReported) {
    TLoopbackServer server;
    TLoopbackServer other("127.0.0.2");
    server.On("/a", [](const TSeenRequest &, TConnection &c) { return c.Respond(301, "", "Location: b?x=1\r\n"); });
    server.On("/b?x=1", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "moved", "Location: " + other.Url("/c") + "\r\n");
    });
    other.On("/c", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "arrived"); });
    std::vector<AnsiString> hops;
    TInternetSession s;
    TRequestOptions o = Options(server.Url("/a"));
    o.OnRedirect = [&](const AnsiString &Url) { hops.push_back(Url); };
    TFetch f = Fetch(s, o);
    EXPECT_EQ(f.Status, 200);
    EXPECT_EQ(f.Body, "arrived");
    EXPECT_EQ(hops, (std::vector<AnsiString>{server.Url("/b?x=1"), other.Url("/c")}));
}

TEST(NetRedirects, RefusedHopsEndAtTheRedirectAnswer) {
    TLoopbackServer server;
    server.On("/to-https", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "", "Location: https://127.0.0.1:" + std::to_string(server.Port()) + "/\r\n");
    });
    server.On("/to-ftp", [](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "", "Location: ftp://127.0.0.1/file\r\n");
    });
    server.On("/to-file", [](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "", "Location: file:///etc/passwd\r\n");
    });
    server.On("/loop", [](const TSeenRequest &, TConnection &c) { return c.Respond(302, "", "Location: /loop\r\n"); });
    TInternetSession s;
    for (const char *target : {"/to-https", "/to-ftp", "/to-file"}) {
        SCOPED_TRACE(target);
        std::size_t before = server.Requests().size();
        TFetch f = Fetch(s, Options(server.Url(target)));
        EXPECT_EQ(f.Status, 302);
        EXPECT_EQ(server.Requests().size(), before + 1);
    }
    TRequestOptions noAuto = Options(server.Url("/loop"));
    noAuto.AutoRedirect = false;
    EXPECT_EQ(Fetch(s, noAuto).Status, 302);

    std::size_t before = server.Requests().size();
    TFetch f = Fetch(s, Options(server.Url("/loop")));
    EXPECT_EQ(f.Status, 302);
    EXPECT_EQ(server.Requests().size() - before, 1u + DefaultMaxRedirects);
}

TEST(NetRedirects, PostBecomesGetAfterSeeOther) {
    TLoopbackServer server;
    server.On("/form", [](const TSeenRequest &, TConnection &c) { return c.Respond(303, "", "Location: /done\r\n"); });
    server.On("/done", [](const TSeenRequest &, TConnection &c) { return c.Respond(200, "thanks"); });
    TInternetSession s;
    TRequestOptions o = Options(server.Url("/form"));
    o.Method = "POST";
    o.PostData = "x=1";
    EXPECT_EQ(Fetch(s, o).Body, "thanks");
    EXPECT_EQ(server.Requests().back().Method, "GET");
}

// --- failures ------------------------------------------------------------------------------------

TEST(NetFailures, TransportFailuresBeforeAnAnswer) {
    TLoopbackServer server;
    server.On("/hangup", [](const TSeenRequest &, TConnection &) { return false; });
    server.On("/silent", [](const TSeenRequest &, TConnection &c) {
        c.WaitForStop(5000);
        return false;
    });
    int closedPort = 0;
    {
        TLoopbackServer gone;
        closedPort = gone.Port();
    }
    struct Case {
        std::string Url;
        TNetFailure Failure;
    } cases[] = {
        {server.Url("/hangup"), TNetFailure::Unreachable},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", TNetFailure::Unreachable},
        {server.Url("/silent"), TNetFailure::Stalled},
        {"ftp://127.0.0.1/file", TNetFailure::BadUrl},
        {"127.0.0.1/no-scheme", TNetFailure::BadUrl},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Url);
        auto start = std::chrono::steady_clock::now();
        TFetch f = Fetch(c.Url, 300);
        EXPECT_FALSE(f.Sent);
        EXPECT_EQ(f.Status, 0);
        EXPECT_EQ(f.Failure, c.Failure) << f.Error;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

TEST(NetFailures, StallInTheBodyEndsTheRead) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nfirst bytes");
        c.WaitForStop(5000);
        return false;
    });
    auto start = std::chrono::steady_clock::now();
    TFetch f = Fetch(server.Url("/"), 300);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(f.Sent);
    EXPECT_EQ(f.Body, "first bytes");
    EXPECT_EQ(f.Failure, TNetFailure::Stalled);
    EXPECT_EQ(f.Error, "No progress for 0.3 seconds");
    EXPECT_GE(took, std::chrono::milliseconds(290));
    EXPECT_LT(took, std::chrono::seconds(3));
}

// A byte now and then is no progress: the read stalls once the stall time passes without 1 KiB.
TEST(NetFailures, TrickleCountsAsStalled) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
        for (int i = 0; i < 100 && c.Send("x"); ++i)
            c.WaitForStop(40);
        return false;
    });
    auto start = std::chrono::steady_clock::now();
    TFetch f = Fetch(server.Url("/"), 300);
    EXPECT_EQ(f.Failure, TNetFailure::Stalled) << f.Error;
    EXPECT_FALSE(f.BodyComplete);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A body that keeps coming, steadily enough never to stall, still ends at the request's deadline.
TEST(NetFailures, MovingTrickleEndsAtTheDeadline) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        for (int i = 0; i < 500 && c.Send(std::string(2000, 'x')); ++i)
            c.WaitForStop(20);
        return false;
    });
    TInternetSession s;
    TRequestOptions o = Options(server.Url("/"), 1000);
    o.DeadlineMs = 600;
    auto start = std::chrono::steady_clock::now();
    TFetch f = Fetch(s, o);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.Failure, TNetFailure::Stalled) << f.Error;
    EXPECT_NE(f.Error.find("Not finished within"), AnsiString::npos) << f.Error;
    EXPECT_FALSE(f.BodyComplete);
    EXPECT_GT(f.Body.size(), 10000u) << "the body was moving";
    EXPECT_GE(took, std::chrono::milliseconds(550));
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(NetFailures, CancelFromAnotherThreadWakesTheRead) {
    TLoopbackServer server;
    server.Default([](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nsome");
        c.WaitForStop(5000);
        return false;
    });
    TInternetSession s;
    THttpRequest r(s, Options(server.Url("/"), 10000));
    ASSERT_TRUE(r.Send());
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s.Cancel();
    });
    auto start = std::chrono::steady_clock::now();
    char buf[64];
    int64_t n = 0;
    for (int i = 0; i < 10 && (n = r.Read(buf, sizeof buf)) > 0; ++i) {
    }
    canceller.join();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(r.Failure(), TNetFailure::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A quick server's answers are waited for awake, a moment at most each: a slow answer is waited for
// asleep, however quick the answers before it were.
TEST(NetWire, ASlowAnswerIsWaitedForAsleep) {
    TLoopbackServer server;
    server.On("/slow", [](const TSeenRequest &, TConnection &c) {
        c.WaitForStop(400);
        return c.Respond(200, "late page");
    });
    server.Default([](const TSeenRequest &, TConnection &c) { return c.Respond(200, "page"); });
    auto threadCpuMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    TInternetSession s;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Fetch(s, Options(server.Url("/quick"))).Body, "page");
    for (int round = 0; round < 2; ++round) {
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Fetch(s, Options(server.Url("/slow"))).Body, "late page");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
        EXPECT_LT(threadCpuMs() - cpuBefore, 40) << "the wait for the answer kept a processor busy";
        EXPECT_EQ(Fetch(s, Options(server.Url("/quick"))).Body, "page");
    }
}

TEST(NetFailures, OfflineSessionSendsNothing) {
    TLoopbackServer server;
    TSessionOptions so;
    so.Offline = true;
    TInternetSession s(so);
    TFetch f = Fetch(s, Options(server.Url("/")));
    EXPECT_EQ(f.Failure, TNetFailure::Offline);
    THttpRequest launched(s, Options(server.Url("/")));
    launched.Launch();
    EXPECT_FALSE(launched.Send());
    EXPECT_EQ(launched.Failure(), TNetFailure::Offline);
    EXPECT_TRUE(server.Requests().empty());
}

// A TLS server with a certificate nobody vouches for is refused, and named as such.
TEST(NetTls, SelfSignedCertificateIsRefused) {
    testsupport::TSelfSignedTlsServer server(std::string(TEST_BINARY_DIR) + "/tls-fixture");
    if (!server.Available())
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_TRUE(server.Up()) << "openssl s_server did not start";
    TInternetSession session;
    THttpRequest r(session, Options(server.Url()));
    EXPECT_FALSE(r.Send());
    EXPECT_EQ(r.Failure(), TNetFailure::Unreachable);
    EXPECT_NE(r.ErrorText().find("certificate"), AnsiString::npos) << r.ErrorText();
    EXPECT_TRUE(r.CertificateRefused());
    // A server that is not there at all is unreachable, not unproven.
    TInternetSession other;
    THttpRequest closed(other, Options("https://127.0.0.1:1/"));
    EXPECT_FALSE(closed.Send());
    EXPECT_EQ(closed.Failure(), TNetFailure::Unreachable);
    EXPECT_FALSE(closed.CertificateRefused());
}
