// The HTTP client component against a scripted server on loopback: which events each kind of answer
// ends in, where the body goes, stops in the middle, and starting the next transfer from a handler.
#include "webread/http/http_dates.h"
#include "webread/http/win_http.h"

#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/net/tests/loopback_server.h"
#include "webread/http/tests/ui_pump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using nettest::TConnection;
using nettest::TLoopbackServer;
using nettest::TSeenRequest;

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

TEST_F(WinHttpTest, ResumeChecksTheBytesItAlreadyHas) {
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

// A download started from the error events of a failed one writes the same output file: the failed
// run's tidying must not remove the new run's file.
TEST_F(WinHttpTest, DownloadStartedFromTheErrorEventKeepsItsFile) {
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
