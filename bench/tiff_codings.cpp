// TIFF strip decoding speed. libtiff writes each test file (one strip: an 8-bit photo-like grey picture
// in LZW, a bilevel page of text-like marks in Group 4) at several sizes; then our decoders work on the
// raw strip and libtiff's TIFFReadEncodedStrip on the same file, in the same run. Each setup checks
// that both give the same pixels.
#include "image/formats/fax_coding.h"
#include "image/formats/tiff_lzw.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef HAVE_LIBTIFF
#include <tiffio.h>

namespace {

struct TFile {
    std::string Name;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Raw;    // the coded strip
    std::vector<uint8_t> Pixels; // what it decodes to (bilevel: 1 = black)
};

std::vector<uint8_t> GreyPicture(int W, int H) {
    std::vector<uint8_t> p(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p[size_t(y) * W + x] = uint8_t(std::clamp(
                int(128 + 60 * std::sin(x * 0.013) + 50 * std::cos(y * 0.021) + (x * 7 + y * 13) % 5), 0, 255));
    return p;
}

// Lines of "characters": small blocks with gaps, like a typed page, 1 = black.
std::vector<uint8_t> TextPage(int W, int H) {
    const int rb = (W + 7) / 8;
    std::vector<uint8_t> p(size_t(rb) * size_t(H), 0);
    for (int y = 0; y < H; ++y) {
        if (y % 40 >= 24)
            continue;
        for (int x = 100; x < W - 100; ++x) {
            int cx = x % 18, seed = (x / 18) * 31 + (y / 40) * 17;
            bool ink = cx < 12 && ((seed % 7) != 0) && ((cx + y + seed) % 5 < 2 || cx < 2 || y % 40 < 2);
            if (ink)
                p[size_t(y) * rb + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return p;
}

const TFile &MakeFile(bool Fax, int W, int H) {
    static std::map<std::string, TFile> files;
    std::string key = std::string(Fax ? "g4_" : "lzw_") + std::to_string(W) + "x" + std::to_string(H);
    TFile &f = files[key];
    if (!f.Name.empty())
        return f;
    f.Name = "/tmp/bench_tiff_" + key + ".tif";
    f.Width = W;
    f.Height = H;
    f.Pixels = Fax ? TextPage(W, H) : GreyPicture(W, H);
    TIFF *t = TIFFOpen(f.Name.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, W);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, Fax ? 1 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, H);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, Fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, Fax ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    TIFFWriteEncodedStrip(t, 0, f.Pixels.data(), tmsize_t(f.Pixels.size()));
    TIFFClose(t);
    t = TIFFOpen(f.Name.c_str(), "r");
    f.Raw.resize(size_t(TIFFRawStripSize(t, 0)));
    TIFFReadRawStrip(t, 0, f.Raw.data(), tmsize_t(f.Raw.size()));
    TIFFClose(t);
    return f;
}

std::vector<uint8_t> OursLZW(const TFile &F) {
    std::vector<uint8_t> out(size_t(F.Width) * size_t(F.Height));
    TTIFFLZWDecoderState state;
    for (int y = 0; y < F.Height; ++y) {
        const uint8_t *row = TIFFLZWDecompress(F.Raw.data(), int64_t(F.Raw.size()), F.Width, state);
        if (!row)
            throw std::runtime_error("LZW refused");
        std::memcpy(out.data() + size_t(y) * F.Width, row, size_t(F.Width));
    }
    TIFFLZWDecompress(nullptr, 0, 0, state);
    return out;
}

std::vector<uint8_t> OursG4(const TFile &F) {
    const int rb = (F.Width + 7) / 8;
    std::vector<uint8_t> out(size_t(rb) * size_t(F.Height)), ref(size_t(rb), 0xFF);
    int64_t pos = 0;
    for (int y = 0; y < F.Height; ++y)
        pos = CCITTDecodeRow2D(out.data() + size_t(y) * rb, F.Raw.data(), int64_t(F.Raw.size()), fmGroup4, foMsbFirst,
                               pos, ref.data(), F.Width);
    for (auto &b : out)
        b = uint8_t(~b);
    return out;
}

std::vector<uint8_t> Theirs(const TFile &F) {
    TIFF *t = TIFFOpen(F.Name.c_str(), "r");
    std::vector<uint8_t> out(size_t(TIFFStripSize(t)));
    TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size()));
    TIFFClose(t);
    return out;
}

void Check(const TFile &F, bool Fax) {
    if ((Fax ? OursG4(F) : OursLZW(F)) != Theirs(F) || Theirs(F) != F.Pixels)
        throw std::runtime_error("decoders disagree on " + F.Name);
}

void Run(benchmark::State &State, bool Fax, bool Ours) {
    const int side = int(State.range(0));
    const TFile &f = MakeFile(Fax, Fax ? side : side, Fax ? side * 3 / 2 : side);
    Check(f, Fax);
    for (auto _ : State)
        benchmark::DoNotOptimize(Ours ? (Fax ? OursG4(f) : OursLZW(f)) : Theirs(f));
    State.SetItemsProcessed(int64_t(State.iterations()) * f.Width * f.Height);
    State.counters["coded_KiB"] = double(f.Raw.size()) / 1024;
}

void BM_LZW_Ours(benchmark::State &S) { Run(S, false, true); }
void BM_LZW_Libtiff(benchmark::State &S) { Run(S, false, false); }
void BM_G4_Ours(benchmark::State &S) { Run(S, true, true); }
void BM_G4_Libtiff(benchmark::State &S) { Run(S, true, false); }

BENCHMARK(BM_LZW_Ours)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZW_Libtiff)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4_Ours)->Arg(1728)->Arg(4800)->Arg(9600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4_Libtiff)->Arg(1728)->Arg(4800)->Arg(9600)->Unit(benchmark::kMillisecond);

} // namespace
#else
static void BM_NoLibtiff(benchmark::State &S) {
    for (auto _ : S)
        S.SkipWithError("libtiff-dev is not installed (scripts/install-deps --bench)");
}
BENCHMARK(BM_NoLibtiff);
#endif

BENCHMARK_MAIN();
