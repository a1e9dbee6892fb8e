// TIFF decoding speed, in two parts. Strips: libtiff writes each test file (one strip: an 8-bit photo-like grey picture
// in LZW, a bilevel page of text-like marks in Group 4) at several sizes; then our decoders work on the
// raw strip and libtiff's TIFFReadEncodedStrip on the same file, in the same run. Each setup checks
// that both give the same pixels. Whole pages: libtiff writes an RGB photo-like page in LZW with the
// horizontal predictor in strips of 16 rows and a text-like bilevel page in Group 4; our reader loads
// the file into a bitmap as the image component does, libtiff reads all its strips decoded (what
// "tiffcp -c none" decodes), both checked against the pixels written.
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/fax_coding.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "image/formats/tiff_codec.h"
#include "image/formats/tiff_lzw.h"
#include "platform/core/streams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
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

// The strip decoder, as the TIFF reader drives it.
std::vector<uint8_t> OursG4(const TFile &F) {
    const int rb = (F.Width + 7) / 8;
    std::vector<uint8_t> out(size_t(rb) * size_t(F.Height));
    TFaxDecoder2D decoder(F.Raw.data(), int64_t(F.Raw.size()), fmGroup4, foMsbFirst, F.Width);
    for (int y = 0; y < F.Height; ++y)
        decoder.DecodeRow(out.data() + size_t(y) * rb);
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

// --- whole pages ---

struct TPageFile {
    std::string Name;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels; // as stored: RGB, or bilevel rows with 1 = black
};

const TPageFile &MakePageFile(bool Fax, int W, int H) {
    static std::map<std::string, TPageFile> files;
    const std::string key = std::string(Fax ? "g4_" : "lzw_") + std::to_string(W) + "x" + std::to_string(H);
    TPageFile &f = files[key];
    if (!f.Name.empty())
        return f;
    f.Name = "/tmp/bench_tiff_page_" + key + ".tif";
    f.Width = W, f.Height = H;
    const int rowBytes = Fax ? (W + 7) / 8 : W * 3;
    f.Pixels.assign(size_t(rowBytes) * size_t(H), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (Fax) {
                const int cx = x % 18, seed = (x / 18) * 31 + (y / 40) * 17;
                const bool ink = y % 40 < 24 && x > 100 && x < W - 100 && cx < 12 && seed % 7 != 0 &&
                                 ((cx + y + seed) % 5 < 2 || cx < 2 || y % 40 < 2);
                if (ink)
                    f.Pixels[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            } else {
                uint8_t *p = &f.Pixels[size_t(y) * rowBytes + size_t(x) * 3];
                p[0] = uint8_t(128 + 100 * std::sin(x * 0.011));
                p[1] = uint8_t(128 + 100 * std::cos(y * 0.017));
                p[2] = uint8_t((x * 3 + y * 5) % 7 + 120);
            }
        }
    TIFF *t = TIFFOpen(f.Name.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, W);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, Fax ? 1 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, Fax ? 1 : 3);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, Fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, Fax ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    if (!Fax)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    const int rows = Fax ? H : 16;
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
    for (int s = 0; s * rows < H; ++s) {
        const int n = std::min(rows, H - s * rows);
        TIFFWriteEncodedStrip(t, uint32_t(s), f.Pixels.data() + size_t(s) * rows * rowBytes, tmsize_t(n) * rowBytes);
    }
    TIFFClose(t);
    return f;
}

// Our reader: the file into a bitmap, as the image component loads it.
void OursPage(const TPageFile &F, TPxBitmap &Bitmap) {
    TFileStream file(F.Name, fmOpenRead);
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    TIOParamsVals params;
    int pages = 0;
    ReadTIFFStream(&Bitmap, file, pages, false, false, true, false, progress, &params);
    if (aborting)
        throw std::runtime_error("our reader refused " + F.Name);
}

// libtiff: every strip decoded into one buffer.
std::vector<uint8_t> TheirsPage(const TPageFile &F) {
    TIFF *t = TIFFOpen(F.Name.c_str(), "r");
    const tmsize_t strip = TIFFStripSize(t);
    const uint32_t strips = TIFFNumberOfStrips(t);
    std::vector<uint8_t> out(size_t(strip) * strips);
    tmsize_t at = 0;
    for (uint32_t s = 0; s < strips; ++s)
        at += TIFFReadEncodedStrip(t, s, out.data() + at, strip);
    out.resize(size_t(at));
    TIFFClose(t);
    return out;
}

void CheckPage(const TPageFile &F, bool Fax) {
    TPxBitmap b;
    OursPage(F, b);
    const std::vector<uint8_t> theirs = TheirsPage(F);
    if (theirs != F.Pixels)
        throw std::runtime_error("libtiff disagrees on " + F.Name);
    for (int y = 0; y < F.Height; ++y) {
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < F.Width; ++x) {
            bool same;
            if (Fax) {
                const bool black = (F.Pixels[size_t(y) * ((F.Width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
                same = ((row[x / 8] >> (7 - x % 8)) & 1) != black; // px1g: 1 = white
            } else {
                const uint8_t *p = &F.Pixels[(size_t(y) * F.Width + size_t(x)) * 3];
                same = row[3 * x] == p[2] && row[3 * x + 1] == p[1] && row[3 * x + 2] == p[0];
            }
            if (!same)
                throw std::runtime_error("our reader disagrees on " + F.Name);
        }
    }
}

void RunPage(benchmark::State &State, bool Fax, bool UseOurs) {
    const int side = int(State.range(0));
    const TPageFile &f = MakePageFile(Fax, side, Fax ? side * 3 / 2 : side);
    CheckPage(f, Fax);
    TPxBitmap b;
    for (auto _ : State) {
        if (UseOurs) {
            OursPage(f, b);
            benchmark::DoNotOptimize(b.ScanLine(0));
        } else {
            benchmark::DoNotOptimize(TheirsPage(f));
        }
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * f.Width * f.Height);
}

void BM_LZWPage_Ours(benchmark::State &S) { RunPage(S, false, true); }
void BM_LZWPage_Libtiff(benchmark::State &S) { RunPage(S, false, false); }
void BM_G4Page_Ours(benchmark::State &S) { RunPage(S, true, true); }
void BM_G4Page_Libtiff(benchmark::State &S) { RunPage(S, true, false); }

BENCHMARK(BM_LZWPage_Ours)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZWPage_Libtiff)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4Page_Ours)->Arg(1728)->Arg(4800)->Arg(9600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4Page_Libtiff)->Arg(1728)->Arg(4800)->Arg(9600)->Unit(benchmark::kMillisecond);

} // namespace
#else
static void BM_NoLibtiff(benchmark::State &S) {
    for (auto _ : S)
        S.SkipWithError("libtiff-dev is not installed (scripts/install-deps --bench)");
}
BENCHMARK(BM_NoLibtiff);
#endif

BENCHMARK_MAIN();
