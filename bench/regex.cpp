// Regular-expression speed: our engine, std::regex and PCRE2's interpreter count every match of
// three patterns in the same megabyte of real HTML (the Debian documentation installed on this
// machine, concatenated in path order). Each run checks that all engines found the same number.
#include "support/regex_engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <vector>

#ifdef HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

constexpr size_t kInputSize = 1 << 20;

const std::string &Html() {
    static const std::string text = [] {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!ec && it->is_regular_file(ec) && it->path().extension() == ".html")
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        std::string all;
        for (const auto &f : files) {
            std::ifstream in(f, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (all.size() >= kInputSize)
                break;
        }
        if (all.size() < kInputSize)
            throw std::runtime_error("less than 1 MiB of HTML under /usr/share/doc");
        all.resize(kInputSize);
        return all;
    }();
    return text;
}

struct Pattern {
    const char *name;
    const char *ours;
    const char *ecma; // the same pattern for std::regex and PCRE2
};
const Pattern kPatterns[] = {
    {"literal", "href", "href"},
    {"class", "[A-Z][a-z]+", "[A-Z][a-z]+"},
    {"groups", "<(a|img|link|script)\\s+(href|src)=\"([^\"]*)\"", "<(a|img|link|script)\\s+(href|src)=\"([^\"]*)\""},
};

long long CountOurs(TRegexEngine &re, const std::string &text) {
    long long n = 0;
    if (re.Exec(text))
        do
            ++n;
        while (re.ExecNext());
    return n;
}

long long CountStd(const std::regex &re, const std::string &text) {
    return std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
}

#ifdef HAVE_PCRE2
long long CountPcre(pcre2_code *code, pcre2_match_data *md, const std::string &text) {
    long long n = 0;
    PCRE2_SIZE offset = 0;
    auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    while (offset <= text.size() && pcre2_match(code, subject, text.size(), offset, 0, md, nullptr) >= 0) {
        PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
        ++n;
        offset = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    return n;
}
#endif

long long Expected(const Pattern &p) {
    static std::vector<long long> counts;
    const size_t index = &p - kPatterns;
    if (counts.empty()) {
        for (const Pattern &q : kPatterns)
            counts.push_back(CountStd(std::regex(q.ecma), Html()));
    }
    return counts[index];
}

void Check(benchmark::State &state, const Pattern &p, long long found) {
    if (found != Expected(p))
        state.SkipWithError(("match count " + std::to_string(found) + " differs from std::regex's " +
                             std::to_string(Expected(p)))
                                .c_str());
    state.counters["matches"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kInputSize);
}

void BM_Ours(benchmark::State &state, const Pattern *p) {
    const std::string &text = Html();
    TRegexEngine re;
    re.SetExpression(p->ours);
    long long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = CountOurs(re, text));
    Check(state, *p, found);
}

void BM_StdRegex(benchmark::State &state, const Pattern *p) {
    const std::string &text = Html();
    const std::regex re(p->ecma);
    long long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = CountStd(re, text));
    Check(state, *p, found);
}

#ifdef HAVE_PCRE2
void BM_Pcre2(benchmark::State &state, const Pattern *p) {
    const std::string &text = Html();
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p->ecma), PCRE2_ZERO_TERMINATED, 0, &error, &errorOffset, nullptr);
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    long long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = CountPcre(code, md, text));
    Check(state, *p, found);
    pcre2_match_data_free(md);
    pcre2_code_free(code);
}
#endif

int Register() {
    for (const Pattern &p : kPatterns) {
        benchmark::RegisterBenchmark((std::string("Regex/") + p.name + "/ours").c_str(), BM_Ours, &p);
        benchmark::RegisterBenchmark((std::string("Regex/") + p.name + "/std_regex").c_str(), BM_StdRegex, &p);
#ifdef HAVE_PCRE2
        benchmark::RegisterBenchmark((std::string("Regex/") + p.name + "/pcre2_interpreter").c_str(), BM_Pcre2, &p);
#endif
    }
    return 0;
}
const int kRegistered = Register();

} // namespace

BENCHMARK_MAIN();
