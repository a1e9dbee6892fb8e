// Image buffer speed. Each case works on a 24-bit picture (4000 x 3000, and a quarter of that) and
// reports its time per picture beside memcpy of the picture's bytes measured in the same run
// (counter "x_memcpy": 1.0 = as fast as memcpy, 2.0 = twice the time). Row access on a file-held
// picture reports the allocations made per row (counter "allocs_per_row").
#include "image/core/bitmap/px_bitmap.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<int64_t> Allocations{0};

int64_t PictureBytes(int W, int H) { return int64_t((W * 3 + 3) / 4 * 4) * H; }

void Photo(TPxBitmap &b, int W, int H) {
    b.SetMemoryThreshold(int64_t(1) << 40);
    b.Allocate(W, H, px24RGB);
    for (int y = 0; y < H; ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < W * 3; ++x)
            row[x] = uint8_t((x * 7 + y * 3) ^ (x >> 5));
    }
}

// Times Op on a fresh photo per iteration; a memcpy of the photo's bytes between two touched blocks
// is timed right beside each run (outside the measured time), so that the ratio holds however
// busy the machine is.
template <typename F> void Run(benchmark::State &state, F &&Op) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const size_t n = size_t(PictureBytes(W, H));
    std::vector<uint8_t> from(n, 1), to(n, 2);
    double opTime = 0, memcpyTime = 0;
    TPxBitmap b;
    for (auto _ : state) {
        state.PauseTiming();
        Photo(b, W, H);
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), n);
        benchmark::ClobberMemory();
        memcpyTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        Op(b);
        benchmark::ClobberMemory();
        opTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n));
    state.counters["x_memcpy"] = opTime / memcpyTime;
}

void BM_Memcpy(benchmark::State &state) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const size_t n = size_t(PictureBytes(W, H));
    std::vector<uint8_t> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n));
}

void BM_Copy(benchmark::State &state) {
    TPxBitmap target;
    target.SetMemoryThreshold(int64_t(1) << 40);
    Run(state, [&](TPxBitmap &b) { target.Assign(&b); });
}

void BM_To32BitCMYK(benchmark::State &state) {
    Run(state, [](TPxBitmap &b) { b.SetPixelFormat(pxCMYK); });
}

void BM_To32BitFloatGrey(benchmark::State &state) {
    Run(state, [](TPxBitmap &b) { b.SetPixelFormat(px32f); });
}

void BM_To8BitGrey(benchmark::State &state) {
    Run(state, [](TPxBitmap &b) { b.SetPixelFormat(px8g); });
}

void BM_To1BitDither(benchmark::State &state) {
    Run(state, [](TPxBitmap &b) {
        b.BWConversionMethod = 0;
        b.SetPixelFormat(px1g);
    });
}

void BM_To1BitThreshold(benchmark::State &state) {
    Run(state, [](TPxBitmap &b) { b.SetPixelFormat(px1g); });
}

// Reads every row of a file-held picture; counts the allocations made while doing so.
void BM_FileRows(benchmark::State &state) {
    const int W = int(state.range(0)), H = int(state.range(1));
    TPxBitmap b;
    b.SetMemoryThreshold(0);
    b.Allocate(W, H, px24RGB);
    if (b.Location() != pxFile)
        state.SkipWithError("no temporary file");
    int64_t allocs = 0, rows = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        const int64_t before = Allocations.load();
        for (int y = 0; y < H; ++y)
            sum += static_cast<const uint8_t *>(b.ScanLine(y))[y % W];
        allocs += Allocations.load() - before;
        rows += H;
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * PictureBytes(W, H));
    state.counters["allocs_per_row"] = double(allocs) / double(rows);
}

#define SIZES ->Args({4000, 3000})->Args({2000, 1500})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Memcpy) SIZES;
BENCHMARK(BM_Copy) SIZES;
BENCHMARK(BM_To32BitCMYK) SIZES;
BENCHMARK(BM_To32BitFloatGrey) SIZES;
BENCHMARK(BM_To8BitGrey) SIZES;
BENCHMARK(BM_To1BitDither) SIZES;
BENCHMARK(BM_To1BitThreshold) SIZES;
BENCHMARK(BM_FileRows) SIZES;

} // namespace

// Counts every allocation of the process (the row-access case reads the count).
// GCC pairs the inlined malloc of the replaced operator new with these frees and warns of a
// mismatch; both sides are ours and match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(size_t Size) {
    ++Allocations;
    if (void *p = std::malloc(Size == 0 ? 1 : Size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](size_t Size) { return operator new(Size); }
void operator delete(void *P) noexcept { std::free(P); }
void operator delete[](void *P) noexcept { std::free(P); }
void operator delete(void *P, size_t) noexcept { std::free(P); }
void operator delete[](void *P, size_t) noexcept { std::free(P); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
