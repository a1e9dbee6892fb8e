// The fixture site in tests/data/site served over HTTP on loopback, for the scan's tests.
#pragma once

#include "app/document/page_database.h"
#include "platform/core/sysutils.h"
#include "platform/testing/loopback_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scantest {

namespace fs = std::filesystem;
using testsupport::TConnection;
using testsupport::TLoopbackServer;
using testsupport::TSeenRequest;

inline const fs::path DataDir = TEST_DATA_DIR;

inline std::string ReadFile(const fs::path &Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ReplaceAll(std::string Text, const std::string &From, const std::string &To) {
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
    // A request for this path is held until the server stops; Stalling tells that it has come.
    std::string StallPath;
    std::atomic<bool> Stalling{false};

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
            Stalling = true;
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

// Pages in database order, one block each, with Origin written as {ORIGIN}.
inline std::string DumpPages(const SpiderDocument &Db, const std::string &Origin) {
    std::string out;
    for (int i = 0; i < Db.PageCount(); ++i) {
        const SpideredPage &p = Db.Pages(i);
        out += WideToUtf8(p.Url()) + "\n";
        out += "  title: " + WideToUtf8(p.Title()) + "\n";
        out += "  keys: " + WideToUtf8(p.MetaKeywords()) + "\n";
        out += "  desc: " + WideToUtf8(p.MetaDescription()) + "\n";
        out += "  text: " + AnsiString(p.Content()) + "\n";
        out += "  user: " + WideToUtf8(p.UserKeywords()) + "\n";
        out += "  weight: " + std::to_string(p.Weight()) + (p.ManuallyAdded() ? ", by hand" : "") + "\n";
    }
    return ReplaceAll(out, Origin, "{ORIGIN}");
}

// Compares with a golden dump in tests/data; UPDATE_GOLDEN=1 in the environment writes it instead.
inline void ExpectGolden(const std::string &Name, const std::string &Actual) {
    fs::path golden = DataDir / Name;
    if (std::getenv("UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << Actual;
        return;
    }
    EXPECT_EQ(Actual, ReadFile(golden)) << "golden file " << golden;
}

} // namespace scantest
