// Processing speed on photo-sized pictures. Resampling 4000 x 3000 to 1024 x 768 and 640 x 480 to
// 1920 x 1440 per filter reports "x_magick": our time over ImageMagick's resize time with the same
// filter, single-threaded (MAGICK_THREAD_LIMIT=1; its time to read the picture, measured alone, is
// taken off). Quantizing 12 megapixels to 256 colours (palette and the index of every pixel)
// reports "x_pngquant" against pngquant's whole run (which also decodes and encodes a PNG).
// Rendering 4000 x 3000 into a 1000 x 750 view reports its time (goal: under 10 ms).
#include "image/core/proc/quantizer.h"
#include "image/core/proc/render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string Scratch = "/tmp/bench_image_proc";

// A photo of W x H: the test photo enlarged, with a little deterministic grain.
TPxBitmap &Photo(int W, int H) {
    static std::map<std::pair<int, int>, std::unique_ptr<TPxBitmap>> cache;
    auto &slot = cache[{W, H}];
    if (slot)
        return *slot;
    TPxBitmap small;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/coffee.ppm", std::ios::binary);
    std::string magic;
    int w, h, maxval;
    in >> magic >> w >> h >> maxval;
    in.get();
    small.Allocate(w, h, px24RGB);
    std::vector<char> rgb(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        in.read(rgb.data(), std::streamsize(rgb.size()));
        auto *row = static_cast<TRGB *>(small.ScanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] =
                MakeRGB(uint8_t(rgb[size_t(3 * x)]), uint8_t(rgb[size_t(3 * x + 1)]), uint8_t(rgb[size_t(3 * x + 2)]));
    }
    slot = std::make_unique<TPxBitmap>();
    slot->SetMemoryThreshold(int64_t(1) << 40);
    slot->Allocate(W, H, px24RGB);
    Resample24bit(small, *slot, rfBicubic, nullptr, nullptr);
    uint32_t seed = 12345;
    for (int y = 0; y < H; ++y) {
        auto *p = static_cast<uint8_t *>(slot->ScanLine(y));
        for (int x = 0; x < W * 3; ++x) {
            seed = seed * 1664525 + 1013904223;
            p[x] = uint8_t(std::clamp(int(p[x]) + int(seed >> 29) - 4, 0, 255));
        }
    }
    return *slot;
}

// Writes the photo as a PPM (and a PNG) for the peers; returns the PPM path.
std::string PhotoFile(int W, int H) {
    const std::string path = Scratch + "/photo_" + std::to_string(W) + "x" + std::to_string(H) + ".ppm";
    if (std::ifstream(path).good())
        return path;
    std::system(("mkdir -p " + Scratch).c_str());
    TPxBitmap &b = Photo(W, H);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << W << ' ' << H << "\n255\n";
    std::vector<char> rgb(size_t(W) * 3);
    for (int y = 0; y < H; ++y) {
        const auto *row = static_cast<const TRGB *>(b.ScanLine(y));
        for (int x = 0; x < W; ++x) {
            rgb[size_t(3 * x)] = char(row[x].r);
            rgb[size_t(3 * x + 1)] = char(row[x].g);
            rgb[size_t(3 * x + 2)] = char(row[x].b);
        }
        out.write(rgb.data(), std::streamsize(rgb.size()));
    }
    return path;
}

bool Have(const char *Tool) {
    return std::system(("command -v " + std::string(Tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Best of three wall times of a shell command, in seconds; negative when it fails.
double TimeCommand(const std::string &Command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system((Command + " >/dev/null 2>&1").c_str()) != 0)
            return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// ImageMagick's resize time alone: the run with the resize less the run that only reads.
double MagickResize(const std::string &File, const char *Filter, int W, int H) {
    if (!Have("convert-im6.q16"))
        return -1;
    const std::string im = "MAGICK_THREAD_LIMIT=1 convert-im6.q16 " + File;
    const double all =
        TimeCommand(im + " -filter " + Filter + " -resize " + std::to_string(W) + "x" + std::to_string(H) + "! null:");
    const double read = TimeCommand(im + " null:");
    return all < 0 || read < 0 ? -1 : std::max(all - read, 1e-6);
}

struct TFilterCase {
    TResampleFilter Filter;
    const char *Magick;
};
const TFilterCase Filters[] = {{rfTriangle, "Triangle"}, {rfHermite, "Hermite"},  {rfBell, "Quadratic"},
                               {rfBSpline, "Cubic"},     {rfLanczos3, "Lanczos"}, {rfMitchell, "Mitchell"},
                               {rfNearest, "Box"},       {rfLinear, "Triangle"},  {rfFastLinear, "Triangle"},
                               {rfBilinear, "Triangle"}, {rfBicubic, "Catrom"}};

void BM_Resample(benchmark::State &state) {
    const TFilterCase &f = Filters[state.range(0)];
    const int sw = int(state.range(1)), sh = int(state.range(2)), dw = int(state.range(3)), dh = int(state.range(4));
    TPxBitmap &src = Photo(sw, sh);
    TPxBitmap dst;
    dst.Allocate(dw, dh, px24RGB);
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Resample24bit(src, dst, f.Filter, nullptr, nullptr);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ours /= double(state.iterations());
    state.SetLabel(f.Magick);
    const double magick = MagickResize(PhotoFile(sw, sh), f.Magick, dw, dh);
    if (magick > 0) {
        state.counters["magick_ms"] = magick * 1000;
        state.counters["x_magick"] = ours / magick;
    }
}

void BM_Quantize256(benchmark::State &state) {
    TPxBitmap &src = Photo(4000, 3000);
    std::vector<TRGB> palette(256);
    std::vector<uint8_t> index(size_t(4000) * 3000);
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TPxQuantizer q(src, palette.data(), 256);
        size_t k = 0;
        for (int y = 0; y < 3000; ++y) {
            const auto *row = static_cast<const TRGB *>(src.ScanLine(y));
            for (int x = 0; x < 4000; ++x)
                index[k++] = uint8_t(q.RGBToIndex(PackRGB(row[x])));
        }
        benchmark::DoNotOptimize(index.data());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ours /= double(state.iterations());
    if (Have("pngquant") && Have("convert-im6.q16")) {
        const std::string png = Scratch + "/photo.png";
        std::system(("convert-im6.q16 " + PhotoFile(4000, 3000) + " " + png).c_str());
        const double pq = TimeCommand("pngquant --force --output " + Scratch + "/out.png 256 " + png);
        if (pq > 0) {
            state.counters["pngquant_ms"] = pq * 1000;
            state.counters["x_pngquant"] = ours / pq;
        }
    }
}

void BM_RenderToView(benchmark::State &state) {
    TPxBitmap &src = Photo(4000, 3000);
    TPxBitmap view;
    view.Allocate(1000, 750, px24RGB);
    for (auto _ : state) {
        DrawToTPxBitmap(src, view, nullptr, 0, 0, 1000, 750, 0, 0, 4000, 3000, true, true, 255, rfNone, 0);
        benchmark::ClobberMemory();
    }
}

void ResampleArgs(benchmark::internal::Benchmark *b) {
    for (int i = 0; i < int(std::size(Filters)); ++i) {
        b->Args({i, 4000, 3000, 1024, 768});
        b->Args({i, 640, 480, 1920, 1440});
    }
}

BENCHMARK(BM_Resample)->Apply(ResampleArgs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Quantize256)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderToView)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
