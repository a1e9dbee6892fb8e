// Canvas speed. Fill and copy of a 1920x1080 32-bit surface are reported in bytes per second beside
// plain memcpy of the same amount, so the two can be compared in one run; text draws 10,000 short
// runs in a 9-point font per iteration.
#include "platform/graphics/canvas.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int W = 1920, H = 1080;
constexpr int64_t Bytes = int64_t(W) * H * 4;

void BM_Memcpy(benchmark::State &state) {
    TSurface a(W, H), b(W, H);
    for (auto _ : state) {
        std::memcpy(b.Pixels(), a.Pixels(), size_t(Bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Bytes);
}
BENCHMARK(BM_Memcpy);

void BM_FillRect(benchmark::State &state) {
    TSurface s(W, H);
    TCanvas c(s.View());
    int i = 0;
    for (auto _ : state) {
        c.Brush()->SetColor(TColor(i++ & 0xFFFFFF));
        c.FillRect({0, 0, W, H});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Bytes);
}
BENCHMARK(BM_FillRect);

void BM_BitBlt(benchmark::State &state) {
    TSurface a(W, H), b(W, H);
    TCanvas src(a.View()), dst(b.View());
    for (auto _ : state) {
        BitBlt(&dst, 0, 0, W, H, &src, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Bytes);
}
BENCHMARK(BM_BitBlt);

void BM_TextRuns(benchmark::State &state) {
    TSurface s(800, 600, 0xFFFFFFFFu);
    TCanvas c(s.View());
    c.Font()->SetName("Tahoma");
    c.Font()->SetSize(9);
    c.Brush()->SetStyle(bsClear);
    c.TextOut(0, 0, "warm up the glyph cache 0123456789");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            c.TextOut((i * 37) % 700, (i * 13) % 580, "Search 42");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextRuns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
