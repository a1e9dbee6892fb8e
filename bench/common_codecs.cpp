// Decoding speed of the common codecs on large photo-like pictures, each case beside ImageMagick
// (`convert-im6.q16 <file> null:`, its process start included) on the same file in the same run.
// Counter "x_peer": our time / the peer's time (1.0 = as fast, below 1 = faster).
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include "photo.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string Dir = "/tmp/bench_common_codecs";

// The files of one size, written once: GIF (256 colours), BMP (24 bits), TGA (24 bits, run-length).
std::string File(int W, int H, const char *Ext) {
    static std::map<std::string, bool> made;
    const std::string base = Dir + "/" + std::to_string(W) + "x" + std::to_string(H);
    if (!made[base]) {
        made[base] = true;
        std::system(("mkdir -p " + Dir).c_str());
        TPxImageIO io;
        Photo(*io.PxBitmap(), W, H);
        io.SaveToFile(base + ".bmp");
        io.Params().TGACompressed = true;
        io.SaveToFile(base + ".tga");
        io.Params().BitsPerSample = 8;
        io.SaveToFile(base + ".gif");
    }
    return base + Ext;
}

double Peer(const std::string &File) {
    std::vector<std::string> args = {"convert-im6.q16", File, "null:"};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Decode(benchmark::State &state, const char *Ext) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const std::string file = File(W, H, Ext);
    TPxImageIO io;
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        io.LoadFromFile(file);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        if (io.Aborting || io.PxBitmap()->Width() != W)
            state.SkipWithError("load failed");
        ours += t;
        state.SetIterationTime(t);
        peer += Peer(file);
    }
    state.counters["x_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["peer_ms"] = peer * 1000 / double(state.iterations());
}

void BM_GIFDecode(benchmark::State &state) { Decode(state, ".gif"); }
void BM_BMPDecode(benchmark::State &state) { Decode(state, ".bmp"); }
void BM_TGADecode(benchmark::State &state) { Decode(state, ".tga"); }

} // namespace

#define SIZES ->Args({640, 480})->Args({2000, 1500})->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_GIFDecode) SIZES;
BENCHMARK(BM_BMPDecode) SIZES;
BENCHMARK(BM_TGADecode) SIZES;
BENCHMARK_MAIN();
