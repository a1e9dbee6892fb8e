// Text model speed: loading, typing at the end, undo, and a literal search, each at several sizes.
// Peers in the same run: splitting the same text into a vector of code-point lines (the least any
// line model must do), and memmem over the UTF-8 bytes for the search.
#include "editor/model/memo_source.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

// Lines of about 100 characters; Mixed puts Cyrillic and CJK words between the ASCII ones.
std::string MakeText(int lines, bool mixed) {
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "kappa"};
    static const char *const other[] = {"текст", "строка", "文本", "编辑"};
    std::mt19937 rng(7);
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 102);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        while (line.size() < 96) {
            line += (mixed && rng() % 4 == 0) ? other[rng() % 4] : words[rng() % 8];
            line += ' ';
        }
        line.back() = '.';
        text += line;
        text += "\r\n";
    }
    text += "needle\r\n";
    return text;
}

const std::string &Text(int lines, bool mixed) {
    static std::string cache[2][3];
    int k = lines == 10000 ? 0 : lines == 100000 ? 1 : 2;
    std::string &s = cache[mixed][k];
    if (s.empty())
        s = MakeText(lines, mixed);
    return s;
}

void BM_Load(benchmark::State &state) {
    const std::string &text = Text(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        TMemoSource s(nullptr);
        s.SetTextUtf8(text);
        benchmark::DoNotOptimize(s.GetLineCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_PeerSplitLines(benchmark::State &state) {
    const std::string &text = Text(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        std::vector<EdString> lines;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t e = text.find("\r\n", pos);
            lines.push_back(Utf8ToEd(std::string_view(text).substr(pos, e - pos)));
            pos = e + 2;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

struct Loaded {
    TMemoSource S{nullptr};
    explicit Loaded(int lines) {
        S.SetTextUtf8(Text(lines, false));
        S.SetCaretPos(0, S.GetLineCount() - 1);
        S.LineEnd();
    }
};

void TypeOne(TMemoSource &s) {
    s.BeginUpdate(5);
    s.InsertText(U"x");
    s.MoveCaret(0, 1);
    s.EndUpdate();
}

void BM_TypeAtEnd(benchmark::State &state) {
    Loaded l(static_cast<int>(state.range(0)));
    int typed = 0;
    for (auto _ : state) {
        TypeOne(l.S);
        if (++typed == 64) { // keep the line short: take the run back out of the timing
            state.PauseTiming();
            l.S.Undo();
            typed = 0;
            state.ResumeTiming();
        }
    }
}

void BM_UndoTyping(benchmark::State &state) {
    Loaded l(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TypeOne(l.S);
        state.ResumeTiming();
        l.S.Undo();
    }
}

void BM_FindWord(benchmark::State &state) {
    const int lines = static_cast<int>(state.range(0));
    Loaded l(lines);
    TSearchOptions &o = GetSearchOptions();
    o.TextToFind = U"needle";
    o.CaseSensitive = true;
    o.WholeWordsOnly = o.RegularExpr = false;
    o.Direction = sdForward;
    o.Scope = ssGlobal;
    o.Origin = soEntireScope;
    int found = 0;
    for (auto _ : state) {
        l.S.DoFind(); // from the top: the word is on the last line
        found += l.S.FoundRect().Top;
    }
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text(lines, false).size()));
}

void BM_PeerMemmem(benchmark::State &state) {
    const std::string &text = Text(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        const void *p = memmem(text.data(), text.size(), "needle", 6);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_Load)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSplitLines)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtEnd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoTyping)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerMemmem)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
