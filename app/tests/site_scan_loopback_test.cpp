// The scan over real HTTP: the fixture site in tests/data/site served on loopback, downloaded by the
// HTTP client component on its worker thread while the test pumps the UI queue. The page database
// must end exactly as the golden dumps say; a second scan of the changed site updates pages and
// offers the unreached ones for removal; Stop ends a scan at once.
#include "app/scan_download.h"
#include "scan_test_site.h"

#include "platform/net/tests/loopback_server.h"
#include "webread/http/tests/ui_pump.h"
#include "webread/http/win_http.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

using namespace scantest;
using nettest::TConnection;
using nettest::TLoopbackServer;
using nettest::TSeenRequest;

namespace {

const fs::path DataDir = TEST_DATA_DIR;

std::string ReadFile(const fs::path &Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ReplaceAll(std::string Text, const std::string &From, const std::string &To) {
    for (std::size_t at = 0; (at = Text.find(From, at)) != std::string::npos; at += To.size())
        Text.replace(at, From.size(), To);
    return Text;
}

// Serves the fixture folders, the later ones over the earlier ones. A folder's "_headers" gives
// extra header lines per path ("Status: 301 <address>" makes a redirect), its "_deleted" the paths
// it takes away. "{ORIGIN}" in a page is the server's own address, "{OTHER}" the same server under
// another host name (a redirect there leaves the site).
class TFixtureServer {
  public:
    TLoopbackServer Server;
    std::vector<fs::path> Folders{DataDir / "site"};
    std::atomic<int> Requests{0};
    // A request for this path is held until the server stops.
    std::string StallPath;

    TFixtureServer() {
        Server.Default(
            [this](const TSeenRequest &Request, TConnection &Connection) { return Serve(Request, Connection); });
    }
    std::string Origin() const { return Server.Origin(); }
    std::string Other() const { return "http://localhost:" + std::to_string(Server.Port()); }
    std::string Fill(const std::string &Text) const {
        return ReplaceAll(ReplaceAll(Text, "{ORIGIN}", Origin()), "{OTHER}", Other());
    }

  private:
    bool Serve(const TSeenRequest &Request, TConnection &Connection) {
        ++Requests;
        std::string path = Request.Target.substr(0, Request.Target.find('?'));
        if (!StallPath.empty() && path == StallPath) {
            Connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<p>partial");
            Connection.WaitForStop(10000);
            return false;
        }
        std::string extra;
        fs::path file;
        for (const fs::path &folder : Folders) {
            if (ReadFile(folder / "_deleted").find(path + "\n") != std::string::npos)
                file.clear();
            fs::path candidate = folder / path.substr(1);
            if (path.ends_with('/'))
                candidate /= "index.html";
            if (fs::is_regular_file(candidate))
                file = candidate;
            std::istringstream headers(ReadFile(folder / "_headers"));
            for (std::string line; std::getline(headers, line);)
                if (line.starts_with(path + " "))
                    extra += Fill(line.substr(path.size() + 1)) + "\r\n";
        }
        if (extra.starts_with("Status: ")) {
            std::string status = extra.substr(8, 3);
            std::string location = extra.substr(12, extra.find("\r\n") - 12);
            return Connection.Respond(std::stoi(status), "", "Location: " + location + "\r\n");
        }
        if (file.empty())
            return Connection.Respond(404, "<title>Not found</title>");
        if (extra.empty())
            extra = "Content-Type: text/html\r\n";
        return Connection.Respond(200, Fill(ReadFile(file)), extra);
    }
};

// The memory site's bookkeeping, with real downloads.
class TLoopbackSite : public TMemorySite {
  public:
    TWinHTTP Http{nullptr};
    TScanDownloads Downloads{Http};

    TLoopbackSite() {
        Http.Timeouts()->ConnectTimeout = 2000;
        Http.Timeouts()->ReceiveTimeout = 2000;
        Downloads.SetScanner(&Scanner);
    }
    void StartDownload(const AnsiString &Url, const AnsiString &OutputFile) override {
        Fetched.push_back(Url);
        Downloads.Start(Url, OutputFile);
    }
    void AbortDownload() override {
        ++Aborts;
        Downloads.Abort();
    }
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

    // Pages in database order, one block each, with the server's address written as {ORIGIN}.
    std::string Dump() {
        std::string out;
        for (int i = 0; i < Site.Db.PageCount(); ++i) {
            const SpideredPage &p = Site.Db.Pages(i);
            out += Utf8(p.Url()) + "\n";
            out += "  title: " + Utf8(p.Title()) + "\n";
            out += "  keys: " + Utf8(p.MetaKeywords()) + "\n";
            out += "  desc: " + Utf8(p.MetaDescription()) + "\n";
            out += "  text: " + Utf8(p.Content()) + "\n";
            out += "  user: " + Utf8(p.UserKeywords()) + "\n";
            out += "  weight: " + std::to_string(p.Weight()) + (p.ManuallyAdded() ? ", by hand" : "") + "\n";
        }
        return ReplaceAll(out, Server.Origin(), "{ORIGIN}");
    }

    // Compares with a golden dump; UPDATE_GOLDEN=1 in the environment writes it instead.
    void ExpectGolden(const std::string &Name, const std::string &Actual) {
        fs::path golden = DataDir / Name;
        if (std::getenv("UPDATE_GOLDEN")) {
            std::ofstream(golden, std::ios::binary) << Actual;
            return;
        }
        EXPECT_EQ(Actual, ReadFile(golden)) << "golden file " << golden;
    }
};

TEST_F(SiteScanLoopback, FixtureSiteGivesTheGoldenDatabase) {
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
    for (const std::string &target : seen) {
        EXPECT_EQ(target.find("private"), std::string::npos);
        EXPECT_EQ(target.find("cover.jpg"), std::string::npos);
        EXPECT_EQ(target.find("catalogue.pdf"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Site.Scanner.ScratchFile()));
}

TEST_F(SiteScanLoopback, SecondScanOfTheChangedSite) {
    ScanToTheEnd();
    const AnsiString origin = Server.Origin();
    Site.Db.Pages(0).SetWeight(9);
    Site.Db.Pages(0).SetCustomKeywords("sea, shop");
    Site.Db.AddOrUpdatePage(u"Made by hand", AnsiToWide(origin + "/hand-made.html"), u"typed text", u"", u"", u"", u"",
                            1, 1);
    Site.Db.AddOrUpdatePage(u"Elsewhere", u"http://elsewhere.example/page.html", u"", u"", u"", u"", u"", 1, 1);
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
    ASSERT_TRUE(PumpUntil([&] { return Site.Fetched.size() == 2; }, 10000));
    ASSERT_EQ(Site.Fetched.back(), Server.Origin() + "/about/");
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

} // namespace
