// Saving and reading the page database at the size of a large site: 10,000 and 20,000 pages of 5 KB
// visible text each (about 50 and 100 MB of file). "peak_MB" is the process's peak resident memory;
// run one size per process (--benchmark_filter=BM_SavePageDatabase/20000) for the figure of that size. Save is BuildXml
// plus the UTF-8 write under a temporary name; read is LoadFromFile into a fresh database. Both should stay under a
// second. The text mixes plain words with the characters that need escaping, line breaks and non-Latin letters, as real
// pages do.
#include "app/document/page_database.h"
#include "webread/unicode/unicode_reader.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr int kPages = 10000; // the size of the reading benchmark
constexpr std::size_t kTextSize = 5000;

WideString PageText(std::uint32_t seed) {
    static const char16_t *const words[] = {
        u"search",     u"site",  u"page",     u"widget", u"results", u"Fish & Chips", u"<b>",  u"it's",
        u"\"quoted\"", u"Grüße", u"страница", u"日本語", u"price",   u"contact",      u"\r\n", u"about",
    };
    WideString text;
    text.reserve(kTextSize + 32);
    while (text.size() < kTextSize) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % (sizeof words / sizeof *words)];
        text += u' ';
    }
    text.resize(kTextSize);
    return text;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Fill(SpiderDocument &Db, int Pages = kPages) {
    for (int i = 0; i < Pages; ++i) {
        const WideString n = Utf8ToWide(std::to_string(i));
        Db.AddOrUpdatePage(u"Page " + n + u" of the site", u"http://www.example.test/section/page" + n + u".html",
                           WideToUtf8(PageText(static_cast<std::uint32_t>(i))), u"keywords, for, page " + n,
                           u"Description of page " + n, u"Mar 04, 2024", u"", 0, 1);
    }
}

std::string TempPath() { return (std::filesystem::temp_directory_path() / "bench_page_database.txt").string(); }

void BM_SavePageDatabase(benchmark::State &state) {
    SpiderDocument db(nullptr);
    Fill(db, static_cast<int>(state.range(0)));
    const std::string path = TempPath();
    for (auto _ : state)
        db.SaveToFile(path, "http://www.example.test/");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = PeakMegabytes();
    std::remove(path.c_str());
}

// The same file through the wide text and the general UTF-8 file writer, as a caller that takes
// BuildXml would write it.
void BM_SavePageDatabaseThroughWideText(benchmark::State &state) {
    SpiderDocument db(nullptr);
    Fill(db);
    const std::string path = TempPath();
    for (auto _ : state)
        WriteUtf8File(path, db.BuildXml("http://www.example.test/"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

void BM_LoadPageDatabase(benchmark::State &state) {
    const std::string path = TempPath();
    {
        SpiderDocument db(nullptr);
        Fill(db);
        db.SaveToFile(path, "http://www.example.test/");
    }
    for (auto _ : state) {
        SpiderDocument db(nullptr);
        db.LoadFromFile(path);
        if (db.PageCount() != kPages)
            throw std::runtime_error("page database read back incomplete");
        benchmark::DoNotOptimize(db.PageCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}

BENCHMARK(BM_SavePageDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(10000)->Arg(20000);
BENCHMARK(BM_SavePageDatabaseThroughWideText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPageDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
