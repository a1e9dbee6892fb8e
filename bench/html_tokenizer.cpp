// Tokenizer throughput on real pages: the HTML documentation that Debian packages install under
// /usr/share/doc, read in sorted order up to a few megabytes. Our tokenizer runs as the site
// scanner runs it (text, A, META and DL to the caller; links and title plugins attached); gumbo
// parses the very same bytes in the same run for comparison.
#include "webread/html/html_plugins.h"
#include "webread/html/html_tables.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t CorpusBytes = 8 * 1024 * 1024;

const std::vector<std::string> &Pages() {
    static const std::vector<std::string> pages = [] {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && (it->path().extension() == ".html" || it->path().extension() == ".htm"))
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        std::size_t total = 0;
        for (const auto &f : files) {
            if (total >= CorpusBytes)
                break;
            std::ifstream in(f, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            total += ss.str().size();
            out.push_back(ss.str());
        }
        return out;
    }();
    return pages;
}

std::int64_t TotalBytes() {
    std::int64_t total = 0;
    for (const auto &p : Pages())
        total += static_cast<std::int64_t>(p.size());
    return total;
}

void OurTokenizer(benchmark::State &state) {
    BuildTagIdTable();
    BuildAttribIdTable();
    BuildEntityNameTable();
    if (Pages().empty()) {
        state.SkipWithError("no HTML pages under /usr/share/doc");
        return;
    }
    TWrHtmlParser parser;
    parser.SetFilterText(fiShow);
    TWrTagFilters set;
    set.SetStartTagFilters({TAG_A, TAG_META}, fiShow);
    set.SetTagFilterBoth(TAG_DL, fiShow);
    parser.SetHtmlTagFilterSet(&set);
    TWrHtmlLinksPlugin links(nullptr);
    TWrHtmlTitlePlugin title(nullptr);
    links.SetLink_A_href(true);
    links.SetLink_FRAME_src(true);
    links.SetLink_IFRAME_longdesc(true);
    links.SetLink_IFRAME_src(true);
    std::size_t linkCount = 0, pieceCount = 0;
    links.OnLink = [&](TWrHtmlLinksPlugin *, std::uint32_t, std::uint32_t, WideString &, bool &, bool &) {
        ++linkCount;
    };
    links.SetHtmlParser(&parser);
    title.SetHtmlParser(&parser);
    for (auto _ : state) {
        for (const auto &page : Pages()) {
            title.Reset();
            parser.AttachSourceText(page);
            while (parser.AdvanceToNextPiece())
                ++pieceCount;
            benchmark::DoNotOptimize(title.Title().size());
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
    state.counters["pages"] = static_cast<double>(Pages().size());
    state.counters["links/iter"] = static_cast<double>(linkCount) / static_cast<double>(state.iterations());
    state.counters["pieces/iter"] = static_cast<double>(pieceCount) / static_cast<double>(state.iterations());
}
BENCHMARK(OurTokenizer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Gumbo(benchmark::State &state) {
    if (Pages().empty()) {
        state.SkipWithError("no HTML pages under /usr/share/doc");
        return;
    }
    for (auto _ : state) {
        for (const auto &page : Pages()) {
            GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
            benchmark::DoNotOptimize(output->root);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(Gumbo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
