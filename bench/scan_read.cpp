// The site scan's cost per page without the network: the generated 2,000-page site is answered from
// memory at once, each page written into the scratch file as a download would, then reported. What
// is left is taking the page, reading it (tokenizer, links, title, META tags, text) and storing it in
// the page database. Reports pages per second of the whole scan.
//
// With SCAN_READ_SAVE set to a file name, the database of the last scan is written there, so that
// two builds can be checked for identical results.
#include "app/document/page_database.h"
#include "app/scan/site_scanner.h"
#include "bench/generated_site.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

const AnsiString SiteUrl = "http://site.test/";

// A host that answers each download at once from the generated pages.
class TMemoryHost : public TSiteScanHost {
  public:
    SpiderDocument Db{nullptr};
    AnsiString Site;
    bool Finished = false;
    int Failed = 0;
    TSiteScanner Scanner;

    TMemoryHost(const AnsiString &Scratch, const std::unordered_map<AnsiString, std::string> &Pages)
        : Scanner(*this, Scratch), FPages(Pages) {}
    SpiderDocument *Database() override { return &Db; }
    AnsiString SiteUrl() override { return Site; }
    void SetSiteUrl(const AnsiString &Url) override { Site = Url; }
    bool ExtensionListed(const AnsiString &Extension) override { return Extension == ".html"; }
    void StartDownload(const AnsiString &Url, const AnsiString &) override {
        auto it = FPages.find(Url);
        if (it == FPages.end()) {
            ++Failed;
            Scanner.FetchFailed();
            return;
        }
        Scanner.PageFetched({Url, "text/html", it->second});
    }
    void AbortDownload() override {}
    void ShowCurrentUrl(const AnsiString &) override {}
    bool AskDiscardPages(const AnsiString &, const AnsiString &) override { return true; }
    bool AskRemoveUnreachedPage(const AnsiString &) override { return false; }
    void ScanFinished() override { Finished = true; }

  private:
    const std::unordered_map<AnsiString, std::string> &FPages;
};

void BM_ScanRead(benchmark::State &State) {
    std::unordered_map<AnsiString, std::string> pages;
    std::vector<std::string> generated = generated_site::Pages();
    for (int i = 0; i < generated_site::PageCount; ++i)
        pages[SiteUrl + generated_site::PageName(i)] = generated[i];
    pages[SiteUrl] = generated[0];
    generated_site::TScratchFolder scratch("scan_read_bench");
    const AnsiString scratchFile = (scratch.Path() / "temp.html").string();

    int stored = 0;
    for (auto _ : State) {
        TMemoryHost host(scratchFile, pages);
        AnsiString address = SiteUrl;
        host.Scanner.Start(address);
        if (!host.Finished || host.Failed) {
            State.SkipWithError("the scan did not finish or a page failed");
            return;
        }
        stored = host.Db.PageCount();
        if (stored != generated_site::PageCount) { // every page; the site's address and its index.html are one
            State.SkipWithError("the scan missed pages");
            return;
        }
        if (const char *save = std::getenv("SCAN_READ_SAVE")) {
            State.PauseTiming();
            host.Db.SaveToFile(save, host.Site);
            State.ResumeTiming();
        }
    }
    State.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(stored) * State.iterations(), benchmark::Counter::kIsRate);
    State.counters["us_per_page"] = benchmark::Counter(static_cast<double>(stored) * State.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ScanRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
