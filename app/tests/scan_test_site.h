// A site in memory for the scan's tests: a host that answers each download from a table of pages
// at once (or holds it until the test lets it go), and records what the scan asked of it. A queueing
// host takes downloads while others still wait for their answers, and answers them in order.
#pragma once

#include "app/document/page_database.h"
#include "app/scan/site_scanner.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace scantest {

namespace fs = std::filesystem;

using TempFolder = testsupport::TScratchFolder;

inline std::string Utf8(const WideString &Text) { return WideToUtf8(Text); }

struct TServedPage {
    TServedPage() = default;
    TServedPage(std::string ABody, std::string AContentType = "text/html", std::string AFinalUrl = {},
                bool AFail = false)
        : Body(std::move(ABody)), ContentType(std::move(AContentType)), FinalUrl(std::move(AFinalUrl)), Fail(AFail) {}
    std::string Body;
    std::string ContentType = "text/html";
    std::string FinalUrl; // set for a redirected page
    bool Fail = false;
};

class TMemorySite : public TSiteScanHost {
  public:
    TempFolder Folder;
    SpiderDocument Db{nullptr};
    AnsiString Site;
    std::vector<AnsiString> Extensions{".htm",  ".html", ".shtm", ".shtml", ".txt", ".php",
                                       ".php4", ".php5", ".asp",  ".cfm",   ".aspx"};
    std::map<AnsiString, TServedPage> Pages;
    // Hold each download until Release() instead of answering it at once.
    bool Deferred = false;
    // Take downloads while others wait (deferred: answered by Release() in order).
    bool Queueing = false;
    // Hand each page read already, as a reader thread does, rather than its bytes.
    bool ReadAhead = false;
    TPageReader Reader;

    std::vector<AnsiString> Fetched;
    // How many pages the database held as each download started.
    std::vector<int> StoredAtStart;
    std::vector<AnsiString> Asked;
    std::function<bool(const AnsiString &)> Answer = [](const AnsiString &) { return true; };
    int Aborts = 0;
    int Finished = 0;
    AnsiString Label = "Scanned Files:";
    bool Pending = false;
    // The downloads started and not yet answered, oldest first, and the most there ever were.
    std::deque<AnsiString> InFlight;
    std::size_t MostInFlight = 0;

    TSiteScanner Scanner{*this, (Folder.Path() / "temp.html").string()};

    SpiderDocument *Database() override { return &Db; }
    AnsiString SiteUrl() override { return Site; }
    void SetSiteUrl(const AnsiString &Url) override { Site = Url; }
    bool ExtensionListed(const AnsiString &Extension) override {
        for (const AnsiString &e : Extensions)
            if (SameText(e, Extension))
                return true;
        return false;
    }
    void StartDownload(const AnsiString &Url, const AnsiString &) override {
        Fetched.push_back(Url);
        StoredAtStart.push_back(Db.PageCount());
        InFlight.push_back(Url);
        MostInFlight = std::max(MostInFlight, InFlight.size());
        Pending = true;
        if (!Deferred)
            Release();
    }
    bool QueuesDownloads() override { return Queueing; }
    void AbortDownload() override {
        ++Aborts;
        Pending = false;
        InFlight.clear();
    }
    void ShowCurrentUrl(const AnsiString &Url) override { Label = Url; }
    std::vector<AnsiString> DiscardAsked;
    bool DiscardAnswer = true;
    bool AskDiscardPages(const AnsiString &OldSite, const AnsiString &NewSite) override {
        DiscardAsked.push_back(OldSite + " -> " + NewSite);
        return DiscardAnswer;
    }
    bool AskRemoveUnreachedPage(const AnsiString &Url) override {
        Asked.push_back(Url);
        return Answer(Url);
    }
    void ScanFinished() override {
        ++Finished;
        Label.clear();
    }

    // Answers the oldest download in progress from the table (an unknown address fails); after a
    // stop, the one started last.
    void Release() {
        AnsiString url = Fetched.back();
        if (!InFlight.empty()) {
            url = InFlight.front();
            InFlight.pop_front();
        }
        Pending = !InFlight.empty();
        auto it = Pages.find(url);
        if (it == Pages.end() || it->second.Fail) {
            Scanner.FetchFailed();
            return;
        }
        TFetchedPage page{it->second.FinalUrl.empty() ? url : it->second.FinalUrl, it->second.ContentType,
                          it->second.Body};
        if (ReadAhead) {
            page.Read = Reader.Read(*page.Body, page.ContentType, AnsiToWide(page.FinalUrl));
            page.Body.reset();
        }
        Scanner.PageFetched(std::move(page));
    }

    void ReleaseAll() {
        while (Pending)
            Release();
    }

    // Starts a scan of Address and returns what Start said.
    TScanStart Scan(AnsiString Address) { return Scanner.Start(Address); }

    // Every address the scanner has fetched or still has to fetch, in that order.
    std::vector<AnsiString> AccountedUrls() {
        std::vector<AnsiString> urls = Scanner.DoneList();
        for (const AnsiString &url : Scanner.ToDoList())
            urls.push_back(url);
        return urls;
    }
    std::vector<AnsiString> PageUrls() {
        std::vector<AnsiString> urls;
        for (int i = 0; i < Db.PageCount(); ++i)
            urls.push_back(WideToUtf8(Db.Pages(i).Url()));
        return urls;
    }
    const SpideredPage *Page(const AnsiString &Url) {
        for (int i = 0; i < Db.PageCount(); ++i)
            if (WideToUtf8(Db.Pages(i).Url()) == Url)
                return &Db.Pages(i);
        return nullptr;
    }
};

} // namespace scantest
