// Regular-expression speed: our engine, std::regex and PCRE2's interpreter count every match of
// one pattern of each kind (literal, literal without regard to case, class, alternation, groups,
// multi-line anchor, no literal at all, back-references) in the same real HTML (the Debian
// documentation installed on this machine, concatenated in path order), 1 MiB and 16 MiB of it.
// Each run checks that every engine found the same number. std::regex runs on the small text only:
// it takes minutes on the large one.
#include "support/regex_engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>
#include <vector>

#ifdef HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

constexpr size_t kSmall = 1 << 20;
constexpr size_t kLarge = 16 << 20;

const std::string &AllHtml() {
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
            if (all.size() >= kLarge)
                break;
        }
        if (all.size() < kLarge)
            throw std::runtime_error("less than 16 MiB of HTML under /usr/share/doc");
        all.resize(kLarge);
        return all;
    }();
    return text;
}

// The first size bytes of the text.
const std::string &Html(size_t size) {
    static const std::string small = AllHtml().substr(0, kSmall);
    return size == kSmall ? small : AllHtml();
}

struct Pattern {
    const char *name;
    const char *ours;
    const char *ecma; // the same pattern for std::regex and PCRE2, with the flags below
    bool caseless = false;
    bool multiline = false;
};
const Pattern kPatterns[] = {
    {"literal", "href", "href"},
    {"literal_ci", "(?i)href", "href", true},
    {"class", "[A-Z][a-z]+", "[A-Z][a-z]+"},
    {"alternation", "table|span|div", "table|span|div"},
    {"groups", "<(a|img|link|script)\\s+(href|src)=\"([^\"]*)\"", "<(a|img|link|script)\\s+(href|src)=\"([^\"]*)\""},
    {"multiline", "(?m)^<[a-z]+", "^<[a-z]+", false, true},
    {"multiline_word", "(?m)^\\w+", "^\\w+", false, true},
    {"no_literal", "[0-9]+[a-z]+", "[0-9]+[a-z]+"},
    {"no_literal_words", "[a-z]+[0-9]+", "[a-z]+[0-9]+"},
    {"backref", "(\\w)\\1", "(\\w)\\1"},
    {"backref_word", "\\b(\\w+)\\s+\\1\\b", "\\b(\\w+)\\s+\\1\\b"},
    {"backref_tag", "<(\\w+)>[^<]*</\\1>", "<(\\w+)>[^<]*</\\1>"},
};

std::regex StdRegex(const Pattern &p) {
    auto flags = std::regex::ECMAScript;
    if (p.caseless)
        flags |= std::regex::icase;
    if (p.multiline)
        flags |= std::regex::multiline;
    return std::regex(p.ecma, flags);
}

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

#ifdef HAVE_PCRE2
pcre2_code *PcreCompile(const Pattern &p) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const uint32_t options = (p.caseless ? PCRE2_CASELESS : 0) | (p.multiline ? PCRE2_MULTILINE : 0);
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.ecma), PCRE2_ZERO_TERMINATED, options, &error, &errorOffset,
                         nullptr);
}
#endif

// The count every engine must find: std::regex's on the small text, PCRE2's on the large one.
long long Expected(const Pattern &p, size_t size) {
    static std::map<std::pair<const Pattern *, size_t>, long long> counts;
    auto [it, added] = counts.try_emplace({&p, size}, 0);
    if (added) {
#ifdef HAVE_PCRE2
        if (size != kSmall) {
            pcre2_code *code = PcreCompile(p);
            pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
            it->second = CountPcre(code, md, Html(size));
            pcre2_match_data_free(md);
            pcre2_code_free(code);
            return it->second;
        }
#endif
        it->second = CountStd(StdRegex(p), Html(kSmall));
    }
    return it->second;
}

void Check(benchmark::State &state, const Pattern &p, size_t size, long long found) {
    const long long expected = Expected(p, size);
    if (found != expected)
        state.SkipWithError(
            ("match count " + std::to_string(found) + " differs from the reference's " + std::to_string(expected))
                .c_str());
    state.counters["matches"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_Ours(benchmark::State &state, const Pattern *p) {
    const size_t size = state.range(0);
    const std::string &text = Html(size);
    TRegexEngine re;
    re.SetExpression(p->ours);
    long long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = CountOurs(re, text));
    Check(state, *p, size, found);
}

void BM_StdRegex(benchmark::State &state, const Pattern *p) {
    const size_t size = state.range(0);
    const std::string &text = Html(size);
    const std::regex re = StdRegex(*p);
    long long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = CountStd(re, text));
    Check(state, *p, size, found);
}

#ifdef HAVE_PCRE2
void BM_Pcre2(benchmark::State &state, const Pattern *p) {
    const size_t size = state.range(0);
    const std::string &text = Html(size);
    pcre2_code *code = PcreCompile(*p);
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    long long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = CountPcre(code, md, text));
    Check(state, *p, size, found);
    pcre2_match_data_free(md);
    pcre2_code_free(code);
}
#endif

int Register() {
    // Side by side per kind and size, so that a run on a busy machine compares like with like.
    for (const Pattern &p : kPatterns) {
        for (size_t size : {kSmall, kLarge}) {
            const std::string base = std::string("Regex/") + p.name + "/";
            benchmark::RegisterBenchmark((base + "ours").c_str(), BM_Ours, &p)->Arg(static_cast<int64_t>(size));
#ifdef HAVE_PCRE2
            benchmark::RegisterBenchmark((base + "pcre2_interpreter").c_str(), BM_Pcre2, &p)
                ->Arg(static_cast<int64_t>(size));
#endif
            if (size == kSmall)
                benchmark::RegisterBenchmark((base + "std_regex").c_str(), BM_StdRegex, &p)
                    ->Arg(static_cast<int64_t>(size));
        }
    }
    return 0;
}
const int kRegistered = Register();

} // namespace

BENCHMARK_MAIN();
