// The scan over real HTTP: the fixture site in tests/data/site served on loopback, downloaded by the
// HTTP client component on its worker thread while the test pumps the UI queue. The page database
// must end exactly as the golden dumps say; a second scan of the changed site updates pages and
// offers the unreached ones for removal; Stop ends a scan at once.
#include "app/scan/scan_download.h"
#include "scan_fixture_server.h"
#include "scan_test_site.h"

#include "platform/display/testing/ui_pump.h"
#include "platform/testing/loopback_server.h"
#include "webread/http/body_stream.h"
#include "webread/http/win_http.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace scantest;
using testsupport::TConnection;
using testsupport::TLoopbackServer;
using testsupport::TSeenRequest;

namespace {

// The memory site's bookkeeping, with real downloads (queued behind each other when Queueing).
class TLoopbackSite : public TMemorySite {
  public:
    TWinHTTP Http{nullptr};
    TScanDownloads Downloads{Http};

    TLoopbackSite() {
        Http.Timeouts()->ConnectTimeout = 2000;
        Http.Timeouts()->ReceiveTimeout = 2000;
        Downloads.SetScanner(&Scanner);
    }
    void StartDownload(const AnsiString &Url, const AnsiString &) override {
        Fetched.push_back(Url);
        Downloads.Start(Url, Scanner.BaseUrl());
    }
    void AbortDownload() override {
        ++Aborts;
        Downloads.Abort();
    }
};

// The same downloads with each page read on the UI thread by the scan itself, as a host without a
// reader thread gives them: one download at a time, the bytes handed over in the report.
class TReadOnUiThreadSite : public TMemorySite {
  public:
    TWinHTTP Http{nullptr};
    std::shared_ptr<AnsiString> FinalUrl;

    TReadOnUiThreadSite() {
        Http.Timeouts()->ConnectTimeout = 2000;
        Http.Timeouts()->ReceiveTimeout = 2000;
        Http.SetAcceptTypes("text/html");
        Http.SetOutputFileName("");
        Http.OnDone = [this](TObject *, const AnsiString &ContentType, int, TStream *Body) {
            TFetchedPage page{*FinalUrl, ContentType, std::string()};
            webread::http::TakeBody(Body, *page.Body);
            Scanner.PageFetched(std::move(page));
        };
        Http.OnAnyError = [this](TObject *) { Scanner.FetchFailed(); };
    }
    void StartDownload(const AnsiString &Url, const AnsiString &) override {
        Fetched.push_back(Url);
        FinalUrl = std::make_shared<AnsiString>(Url);
        Http.OnRedirected = [final = FinalUrl](TObject *, const AnsiString &NewUrl) { *final = NewUrl; };
        Http.AcceptRedirect = [site = Scanner.BaseUrl()](const AnsiString &NewUrl) { return NewUrl.starts_with(site); };
        Http.SetURL(Url);
        ASSERT_TRUE(Http.StartRequest());
    }
    void AbortDownload() override { Http.AbortRequest(true, true); }
};

class SiteScanLoopback : public httptest::UiFixture {
  protected:
    TFixtureServer Server;
    TLoopbackSite Site;

    void SetUp() override {
        Site.Db.AddIgnoredFolder(Server.Origin() + "/private/");
        Site.Db.AddIgnoredFile(Server.Origin() + "/IGNORED.html");
    }

    void ScanToTheEnd() {
        int finished = Site.Finished;
        ASSERT_EQ(Site.Scan(Server.Origin()), TScanStart::Started);
        ASSERT_TRUE(PumpUntil([&] { return Site.Finished > finished; }, 30000));
    }

    std::string Dump() { return DumpPages(Site.Db, Server.Origin()); }
};

TEST_F(SiteScanLoopback, FixtureSiteGivesTheGoldenDatabase) {
    Site.Queueing = true;
    ScanToTheEnd();
    ExpectGolden("site_scan.golden", Dump());
    EXPECT_TRUE(Site.Asked.empty());
    EXPECT_EQ(Site.Label, "");
    // Every page was asked for once: no address twice, nothing outside the site, nothing ignored.
    std::vector<std::string> seen;
    for (const TSeenRequest &r : Server.Server.Requests())
        seen.push_back(r.Target);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // The redirect to the other host name is refused before it is followed.
    for (const TSeenRequest &r : Server.Server.Requests())
        EXPECT_EQ(r.Header("Host").find("localhost"), std::string::npos) << r.Target;
    for (const std::string &target : seen) {
        EXPECT_EQ(target.find("private"), std::string::npos);
        EXPECT_EQ(target.find("cover.jpg"), std::string::npos);
        EXPECT_EQ(target.find("catalogue.pdf"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Site.Scanner.ScratchFile()));
}

TEST_F(SiteScanLoopback, SecondScanOfTheChangedSite) {
    Site.Queueing = true;
    ScanToTheEnd();
    const AnsiString origin = Server.Origin();
    Site.Db.Pages(0).SetWeight(9);
    Site.Db.Pages(0).SetCustomKeywords("sea, shop");
    Site.Db.AddOrUpdatePage(u"Made by hand", AnsiToWide(origin + "/hand-made.html"), "typed text", u"", u"", u"", u"",
                            1, 1);
    Site.Db.AddOrUpdatePage(u"Elsewhere", u"http://elsewhere.example/page.html", "", u"", u"", u"", u"", 1, 1);
    // The owner now keeps two pages out of the search; the scan cannot reach them any more.
    Site.Db.AddIgnoredFile(origin + "/latin.html");
    Site.Db.AddIgnoredFile(origin + "/russian.html");
    Server.Folders.push_back(DataDir / "site-changed");
    Site.Answer = [&](const AnsiString &Url) { return Url == origin + "/latin.html"; };

    ScanToTheEnd();
    // Asked last first: latin.html (yes, removed), then russian.html (no, kept, questions end).
    EXPECT_EQ(Site.Asked, (std::vector<AnsiString>{origin + "/latin.html", origin + "/russian.html"}));
    ExpectGolden("site_rescan.golden", Dump());
}

TEST_F(SiteScanLoopback, StopEndsTheScanAtOnce) {
    Server.StallPath = "/about/";
    ASSERT_EQ(Site.Scan(Server.Origin()), TScanStart::Started);
    // Stop in the middle of a transfer: the server has begun to answer and holds the rest back.
    ASSERT_TRUE(PumpUntil([&] { return Site.Fetched.size() == 2 && Server.Stalling; }, 10000));
    ASSERT_EQ(Site.Fetched.back(), Server.Origin() + "/about/");
    // The next page's request goes out before the stalled one is answered: let it reach the server,
    // so that only requests made after the stop would count.
    for (int seen = -1; seen != Server.Requests;) {
        seen = Server.Requests;
        PumpFor(150);
    }
    auto before = std::chrono::steady_clock::now();
    Site.Scanner.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    int requests = Server.Requests;
    PumpFor(300);
    EXPECT_EQ(Site.Scanner.State(), TScanState::Stopped);
    EXPECT_EQ(Site.Fetched.size(), 2u);
    EXPECT_EQ(Server.Requests, requests);
    EXPECT_EQ(Site.Db.PageCount(), 1);
    EXPECT_EQ(Site.Finished, 0);
    EXPECT_FALSE(fs::exists(Site.Scanner.ScratchFile()));

    // The next scan is not disturbed by the stopped one.
    Server.StallPath.clear();
    ScanToTheEnd();
    ExpectGolden("site_scan.golden", Dump());
}

// A report that has come back from the worker but not yet reached the scan belongs to the scan that
// asked for it: a new scan started just before it arrives must not take it for its own first page.
TEST_F(SiteScanLoopback, AReportOfAStoppedScanNeverReachesTheNextOne) {
    Site.Queueing = true;
    int reports = 0;
    Site.Downloads.BeforeReport = [&] {
        if (++reports == 3) {
            ASSERT_EQ(Site.Scan(Server.Origin()), TScanStart::Started);
        }
    };
    ASSERT_EQ(Site.Scan(Server.Origin()), TScanStart::Started);
    ASSERT_TRUE(PumpUntil([&] { return Site.Finished > 0; }, 30000));
    EXPECT_GT(reports, 3);
    EXPECT_EQ(Site.Aborts, 1);
    ExpectGolden("site_scan.golden", Dump());
}

// The reader thread changes where pages are read, not what the scan makes of them: the fixture site
// (failed pages, redirects inside and off the site, a page under several addresses, BASE elements)
// gives the same fetch order and the same database file, byte for byte, as reading on the UI thread.
TEST_F(SiteScanLoopback, PagesReadOffTheUiThreadGiveTheSameDatabaseBytes) {
    Site.Queueing = true;
    ScanToTheEnd();
    TReadOnUiThreadSite plain;
    plain.Db.AddIgnoredFolder(Server.Origin() + "/private/");
    plain.Db.AddIgnoredFile(Server.Origin() + "/IGNORED.html");
    ASSERT_EQ(plain.Scan(Server.Origin()), TScanStart::Started);
    ASSERT_TRUE(PumpUntil([&] { return plain.Finished > 0; }, 30000));

    EXPECT_EQ(Site.Fetched, plain.Fetched);
    EXPECT_EQ(Site.Scanner.DoneList(), plain.Scanner.DoneList());
    const fs::path withReader = Site.Folder.Path() / "reader.db", onUi = Site.Folder.Path() / "ui.db";
    Site.Db.SaveToFile(withReader.string(), Site.Site);
    plain.Db.SaveToFile(onUi.string(), plain.Site);
    EXPECT_GT(fs::file_size(onUi), 1000u);
    EXPECT_EQ(ReadFile(withReader), ReadFile(onUi));
}

// Pages read ahead wait for the UI thread in a batch. A stop in the middle of one stores none of the
// pages behind it, and leaves every address either fetched or still queued, once; the next scan then
// stores each page once.
TEST_F(SiteScanLoopback, AStopInTheMiddleOfABatchLosesAndRepeatsNothing) {
    const AnsiString origin = Server.Origin();
    std::string home = "<title>Home</title>";
    std::vector<AnsiString> all{origin + "/"};
    // The pages behind home are answered once home is seen stored alone: on a busy machine the UI
    // thread could otherwise store several of them in the same turn as home.
    auto answer = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(i) + ".html";
        home += "<a href=" + name + ">" + name + "</a>";
        all.push_back(origin + "/" + name);
        Server.Server.On("/" + name, [name, answer](const TSeenRequest &, TConnection &C) {
            for (int wait = 0; wait < 500 && !*answer; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return C.Respond(200, "<title>" + name + "</title><p>text of " + name);
        });
    }
    Server.Server.On("/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, home); });
    Site.Queueing = true;
    ASSERT_EQ(Site.Scan(origin), TScanStart::Started);
    ASSERT_TRUE(PumpUntil([&] { return Site.Db.PageCount() == 1; }));
    // The downloads queued behind the home page arrive and are read while the UI thread looks away.
    const std::size_t requests = Server.Server.Requests().size();
    *answer = true;
    for (int i = 0; i < 200 && Server.Server.Requests().size() < requests + 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int reports = 0;
    Site.Downloads.BeforeReport = [&] {
        if (++reports == 3)
            Site.Scanner.Stop();
    };
    // A loaded machine may take a while to read the batch; no report may follow the stop.
    ASSERT_TRUE(PumpUntil([&] { return reports >= 3; }));
    PumpFor(100);
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(Site.Scanner.State(), TScanState::Stopped);
    EXPECT_EQ(Site.PageUrls(), (std::vector<AnsiString>{all[0], all[1], all[2]}));
    EXPECT_EQ(Site.AccountedUrls(), all);

    Site.Downloads.BeforeReport = nullptr;
    ScanToTheEnd();
    EXPECT_EQ(Site.PageUrls(), all);
}

// The download behind a stuck one is asked for before the stuck one ends. A stop then stores
// neither, leaves each address fetched or queued once, and the next scan stores every page once.
TEST_F(SiteScanLoopback, AStopWhileTheNextDownloadIsAlreadyAskedForStoresNeither) {
    const AnsiString origin = Server.Origin();
    const std::string home = "<title>Home</title><a href=stuck.html>s</a><a href=b.html>b</a><a href=c.html>c</a>";
    std::atomic<bool> stuck{true};
    std::atomic<int> askedForB{0};
    Server.Server.On("/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, home); });
    // Held past the wait for b below: b can only be asked for while the stuck page is read.
    Server.Server.On("/stuck.html", [&](const TSeenRequest &, TConnection &C) {
        if (!stuck)
            return C.Respond(200, "<title>Stuck</title>");
        C.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<title>Stuck</title>");
        C.WaitForStop(20000);
        return false;
    });
    Server.Server.On("/b.html", [&](const TSeenRequest &, TConnection &C) {
        ++askedForB;
        return C.Respond(200, "<title>B</title>");
    });
    Server.Server.On("/c.html", [](const TSeenRequest &, TConnection &C) { return C.Respond(200, "<title>C</title>"); });
    Site.Http.Timeouts()->ReceiveTimeout = 10000;
    Site.Queueing = true;
    ASSERT_EQ(Site.Scan(origin), TScanStart::Started);
    ASSERT_TRUE(PumpUntil([&] { return askedForB > 0; }));
    Site.Scanner.Stop();
    PumpFor(100);
    EXPECT_EQ(Site.Scanner.State(), TScanState::Stopped);
    EXPECT_EQ(Site.PageUrls(), (std::vector<AnsiString>{origin + "/"}));
    const std::vector<AnsiString> all{origin + "/", origin + "/stuck.html", origin + "/b.html", origin + "/c.html"};
    EXPECT_EQ(Site.AccountedUrls(), all);

    stuck = false;
    ScanToTheEnd();
    EXPECT_EQ(Site.PageUrls(), all);
}

// The worker wakes the reader once for several pages while more downloads are queued: a page whose
// next download is slow still reaches the scan long before that download ends.
TEST_F(SiteScanLoopback, APageReachesTheScanWhileTheDownloadBehindItIsSlow) {
    const AnsiString origin = Server.Origin();
    const std::string home = "<title>Home</title><a href=a.html>a</a><a href=slow.html>s</a>";
    std::atomic<bool> slowAnswered{false};
    Server.Server.On("/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, home); });
    Server.Server.On("/a.html", [](const TSeenRequest &, TConnection &C) { return C.Respond(200, "<title>A</title>"); });
    Server.Server.On("/slow.html", [&](const TSeenRequest &, TConnection &C) {
        C.WaitForStop(1500);
        slowAnswered = true;
        return C.Respond(200, "<title>Slow</title>");
    });
    Site.Queueing = true;
    ASSERT_EQ(Site.Scan(origin), TScanStart::Started);
    ASSERT_TRUE(PumpUntil([&] { return Site.Db.PageCount() == 2; }, 1200));
    EXPECT_FALSE(slowAnswered);
    ASSERT_TRUE(PumpUntil([&] { return Site.Finished > 0; }, 10000));
    EXPECT_EQ(Site.PageUrls(), (std::vector<AnsiString>{origin + "/", origin + "/a.html", origin + "/slow.html"}));
}

// The threads of this process with the given name.
int ThreadsNamed(const std::string &Name) {
    int count = 0;
    for (const auto &task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == Name)
            ++count;
    }
    return count;
}

// While no scan runs, no thread is left reading: the reading ends once idle, and the next scan of
// the same window starts it again and reads every page as before.
TEST_F(SiteScanLoopback, TheReaderEndsBetweenScansAndTheNextScanReadsAgain) {
    Site.Queueing = true;
    ScanToTheEnd();
    const std::string first = Dump();
    EXPECT_TRUE(PumpUntil([] { return ThreadsNamed("page reader") == 0; }, 5000));
    ScanToTheEnd();
    EXPECT_EQ(Dump(), first);
}

// A report that runs the UI queue (the window's turn for paints, a question) comes back before the
// pages behind it reach the scan: they come in order, each once.
TEST_F(SiteScanLoopback, RunningTheUiQueueDuringAReportKeepsThePagesInOrder) {
    Site.Queueing = true;
    int reports = 0;
    Site.Downloads.BeforeReport = [&] {
        ++reports;
        Display.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Display.ProcessMessages();
    };
    ScanToTheEnd();
    EXPECT_GT(reports, 10);
    ExpectGolden("site_scan.golden", Dump());
}

} // namespace

TEST_F(SiteScanLoopback, ABodyOverThePageLimitIsSkippedAndTheScanGoesOn) {
    const std::string page = "<title>Home</title><a href=big.html>b</a><a href=after.html>a</a>";
    Server.Server.On("/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, page); });
    Server.Server.On("/big.html", [](const TSeenRequest &, TConnection &C) {
        std::string body = "<title>Big</title>";
        body.resize(static_cast<std::size_t>(scan::MaxPageBytes) + 1, 'x');
        return C.Respond(200, body);
    });
    Server.Server.On("/after.html", [](const TSeenRequest &, TConnection &C) {
        return C.Respond(200, "<title>After</title><p>the page after");
    });
    ScanToTheEnd();
    const AnsiString origin = Server.Origin();
    EXPECT_EQ(Site.Fetched, (std::vector<AnsiString>{origin + "/", origin + "/big.html", origin + "/after.html"}));
    EXPECT_EQ(Site.PageUrls(), (std::vector<AnsiString>{origin + "/", origin + "/after.html"}));
    ASSERT_NE(Site.Page(origin + "/after.html"), nullptr);
    EXPECT_EQ(Site.Page(origin + "/after.html")->Content(), "the page after ");
    EXPECT_EQ(Site.Scanner.State(), TScanState::Finished);
}

// A picture served by a script address goes through the reader thread unread and is not stored.
TEST_F(SiteScanLoopback, APictureFromAScriptAddressIsNotStored) {
    const std::string page = "<title>Home</title><a href=captcha.php>c</a><a href=after.html>a</a>";
    Server.Server.On("/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, page); });
    Server.Server.On("/captcha.php", [](const TSeenRequest &, TConnection &C) {
        return C.Respond(200, std::string("\x89PNG\r\n\x1a\n<a href=hidden.html>", 28),
                         "Content-Type: image/png\r\n");
    });
    Server.Server.On("/after.html", [](const TSeenRequest &, TConnection &C) {
        return C.Respond(200, "<title>After</title><p>the page after", "Content-Type: text/html\r\n");
    });
    Site.Queueing = true;
    ScanToTheEnd();
    const AnsiString origin = Server.Origin();
    EXPECT_EQ(Site.Fetched, (std::vector<AnsiString>{origin + "/", origin + "/captcha.php", origin + "/after.html"}));
    EXPECT_EQ(Site.PageUrls(), (std::vector<AnsiString>{origin + "/", origin + "/after.html"}));
    EXPECT_EQ(Site.Scanner.State(), TScanState::Finished);
}

namespace {

// A page that keeps trickling in is given up at the page deadline and the scan goes on.
TEST_F(SiteScanLoopback, APageStillArrivingAtTheDeadlineIsSkipped) {
    const std::string page = "<title>Home</title><a href=slow.html>s</a><a href=after.html>a</a>";
    Server.Server.On("/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, page); });
    Server.Server.On("/slow.html", [](const TSeenRequest &, TConnection &C) {
        C.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000000\r\n\r\n");
        for (int i = 0; i < 500 && C.Send(std::string(2000, 'x')); ++i)
            C.WaitForStop(20);
        return false;
    });
    Server.Server.On("/after.html", [](const TSeenRequest &, TConnection &C) {
        return C.Respond(200, "<title>After</title><p>the page after");
    });
    Site.Downloads.SetPageDeadline(1);
    const auto start = std::chrono::steady_clock::now();
    ScanToTheEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const AnsiString origin = Server.Origin();
    EXPECT_EQ(Site.PageUrls(), (std::vector<AnsiString>{origin + "/", origin + "/after.html"}));
    EXPECT_EQ(Site.Scanner.State(), TScanState::Finished);
}

} // namespace
