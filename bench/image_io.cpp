// Image I/O speed on photo-like pictures, each case beside its peer on the same file in the same run
// (counter "x_peer": our time / the peer's time, 1.0 = as fast):
// - parameters of a 24-megapixel JPEG, baseline and progressive (no peer; the goal is under 1 ms);
// - decoding a JPEG against `djpeg -outfile /dev/null` and encoding at quality 80 against
//   `cjpeg -quality 80` of the same picture as PPM (the tools' process start is part of their time);
// - decoding a PNG against libpng's simplified reader into RGB, into a buffer made once before the
//   clock starts ("peer") and into one of its own made at each call ("peer2").
#include "image/formats/image_io.h"
#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "platform/core/streams.h"

#include "photo.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string Dir = "/tmp/bench_image_io";

// The test files, made once per size: JPEG baseline and progressive (quality 90), PPM, PNG.
std::string File(int W, int H, const char *kind) {
    static std::map<std::string, bool> made;
    const std::string base = Dir + "/" + std::to_string(W) + "x" + std::to_string(H);
    if (!made[base]) {
        made[base] = true;
        std::system(("mkdir -p " + Dir).c_str());
        TPxImageIO io;
        Photo(*io.PxBitmap(), W, H);
        io.Params().JPEGQuality = 90;
        io.SaveToFile(base + ".jpg");
        io.Params().JPEGProgressive = true;
        io.SaveToFile(base + "_p.jpg");
        io.Params().PNGCompression = 6;
        io.Params().PNGFilter = 9; // the library's adaptive filters, as real files have
        io.SaveToFile(base + ".png");
        std::ofstream ppm(base + ".ppm", std::ios::binary);
        ppm << "P6\n" << W << " " << H << "\n255\n";
        std::vector<char> row(size_t(W) * 3);
        for (int y = 0; y < H; ++y) {
            const auto *src = static_cast<const uint8_t *>(io.PxBitmap()->ScanLine(y));
            for (int x = 0; x < W; ++x)
                row[3 * x] = char(src[3 * x + 2]), row[3 * x + 1] = char(src[3 * x + 1]),
                        row[3 * x + 2] = char(src[3 * x]);
            ppm.write(row.data(), std::streamsize(row.size()));
        }
    }
    return base + kind;
}

std::vector<uint8_t> Bytes(const std::string &Path) {
    std::ifstream f(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

double RunTool(std::vector<std::string> Args) {
    std::vector<char *> argv;
    for (auto &a : Args)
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

// Times Ours per iteration and Peer right beside it; reports the ratio.
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Page faults are counted on each side: fresh memory costs a fault per page on first touch, which on
// some machines is as dear as decoding the page's pixels. A second way of running the peer, when
// given, is timed after it and reported as "peer2_ms" and "x_peer2".
//
// Ours runs first in every iteration. The first iteration of a process is the first picture its
// contender reads, and only the one that runs first pays for being first (code and libraries paged
// in, the processor woken from rest); with BENCH_IMAGE_PEER_FIRST set the peers run first instead,
// so that a first picture of each side comes from a process of its own.
template <class O, class P>
void Compare(benchmark::State &state, O &&Ours, P &&Peer, const std::function<double()> &Peer2 = {}) {
    static const bool peerFirst = std::getenv("BENCH_IMAGE_PEER_FIRST") != nullptr;
    double ours = 0, peer = 0, peer2 = 0;
    long oursFaults = 0, peerFaults = 0;
    for (auto _ : state) {
        const auto runPeers = [&] {
            const long f0 = MinorFaults();
            peer += Peer();
            peerFaults += MinorFaults() - f0;
            if (Peer2)
                peer2 += Peer2();
        };
        if (peerFirst)
            runPeers();
        const long f0 = MinorFaults();
        auto t0 = Clock::now();
        Ours();
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        ours += t;
        oursFaults += MinorFaults() - f0;
        if (!peerFirst)
            runPeers();
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    if (Peer2) {
        state.counters["x_peer2"] = peer2 > 0 ? ours / peer2 : 0;
        state.counters["peer2_ms"] = peer2 * 1000 / n;
    }
    state.counters["x_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["peer_ms"] = peer * 1000 / n;
    state.counters["faults"] = double(oursFaults) / n;
    state.counters["peer_faults"] = double(peerFaults) / n;
}

void BM_JPEGParams(benchmark::State &state) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const auto bytes = Bytes(File(W, H, state.range(2) ? "_p.jpg" : ".jpg"));
    TPxImageIO io;
    for (auto _ : state) {
        TMemoryStream m;
        m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
        m.SetPosition(0);
        const auto t0 = Clock::now();
        io.ReadParamsFromStreamOfType(m, ioJPEG);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (io.Params().Width != W)
            state.SkipWithError("wrong size");
    }
}

void BM_JPEGDecode(benchmark::State &state) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const std::string file = File(W, H, ".jpg");
    TPxImageIO io;
    Compare(
        state, [&] { io.LoadFromFileJPEG(file); },
        [&] {
            return RunTool({"djpeg", "-outfile", "/dev/null", file});
        });
}

void BM_JPEGEncodeQ80(benchmark::State &state) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const std::string ppm = File(W, H, ".ppm");
    TPxImageIO io;
    io.LoadFromFileJPEG(File(W, H, ".jpg"));
    io.Params().JPEGQuality = 80;
    io.Params().JPEGProgressive = false;
    io.Params().JPEGMarkers.Clear();
    Compare(
        state,
        [&] {
            TMemoryStream m;
            m.SetSize(int64_t(W) * H / 2);
            m.SetPosition(0);
            io.SaveToStreamJPEG(m);
        },
        [&] {
            return RunTool({"cjpeg", "-quality", "80", "-outfile", "/dev/null", ppm});
        });
}

void BM_PNGDecode(benchmark::State &state) {
    const int W = int(state.range(0)), H = int(state.range(1));
    const std::string file = File(W, H, ".png");
    const auto bytes = Bytes(file);
    TPxImageIO io;
    const size_t outBytes = size_t(W) * H * 3;
    std::vector<uint8_t> out(outBytes);
    const auto libpng = [&](uint8_t *Into) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        image.format = PNG_FORMAT_RGB;
        png_image_finish_read(&image, nullptr, Into, 0, nullptr);
        png_image_free(&image);
    };
    Compare(
        state,
        [&] {
            TPxMemStream m(bytes.data(), int64_t(bytes.size()));
            io.LoadFromStreamPNG(m);
        },
        // Into a buffer made before the clock starts, used again at every call.
        [&] {
            const auto t0 = Clock::now();
            libpng(out.data());
            return std::chrono::duration<double>(Clock::now() - t0).count();
        },
        // Into a buffer of its own, as a program reading a new picture gets one from the heap: ours
        // makes its picture too.
        [&] {
            const auto t0 = Clock::now();
            std::unique_ptr<uint8_t[]> own(new uint8_t[outBytes]);
            libpng(own.get());
            benchmark::DoNotOptimize(own[outBytes - 1]);
            own.reset();
            return std::chrono::duration<double>(Clock::now() - t0).count();
        });
}

} // namespace

BENCHMARK(BM_JPEGParams)
    ->Args({6000, 4000, 0})
    ->Args({6000, 4000, 1})
    ->Args({3000, 2000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JPEGDecode)->Args({2000, 1500})->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGEncodeQ80)->Args({2000, 1500})->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGDecode)
    ->Args({1000, 1000})
    ->Args({2000, 1500})
    ->Args({4000, 3000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
