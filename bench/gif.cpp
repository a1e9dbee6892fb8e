// GIF decoding speed: a 640 x 480 animation of 50, 200 and 1,000 frames (a 256-colour photograph-like
// field with a moving band, written by our LZW encoder) is decoded to palette indexes by our picture
// class and by giflib's DGifSlurp, from memory, in the same run. Each run checks that both decoders
// give the same pixels for the last frame; the cost per frame should stay flat as frames grow.
#include "gif/gif_extensions.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#ifdef HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

// Page faults and kernel time so far: the first touch of fresh frame memory is paid in the kernel, and
// was what made frames dearer as they grew.
struct TUsage {
    long Faults;
    double KernelMs;
};
TUsage Usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {u.ru_minflt, u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3};
}

void CountPerFrame(benchmark::State &State, TUsage Before) {
    const TUsage after = Usage();
    const double frames = double(State.range(0)) * double(State.iterations());
    State.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    State.counters["faults/frame"] = double(after.Faults - Before.Faults) / frames;
    State.counters["kernel_ms/frame"] = (after.KernelMs - Before.KernelMs) / frames;
}

constexpr int kWidth = 640, kHeight = 480;

std::vector<uint8_t> Frame(int Index) {
    std::vector<uint8_t> p(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Smooth shading with some texture, like a photograph reduced to 256 colours.
            const double v =
                128 + 60 * std::sin(x * 0.02 + Index * 0.1) + 50 * std::cos(y * 0.03) + ((x * 7 + y * 13 + Index) % 9);
            p[size_t(y) * kWidth + x] = uint8_t(std::clamp(int(v), 0, 255));
        }
    return p;
}

const std::vector<uint8_t> &Animation(int Frames) {
    static std::map<int, std::vector<uint8_t>> files;
    auto &file = files[Frames];
    if (!file.empty())
        return file;
    TGIFPicture pic;
    for (int i = 0; i < 256; ++i)
        pic.GlobalColorMap().AppendColor(TColor(i | (255 - i) << 8 | (i / 2) << 16));
    for (int i = 0; i < Frames; ++i) {
        auto f = std::make_unique<TGIFSubImage>(&pic);
        f->SetFrameBounds(0, 0, kWidth, kHeight);
        const std::vector<uint8_t> p = Frame(i);
        std::memcpy(f->Data(), p.data(), p.size());
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f.get());
        gce->SetDelay(4);
        f->Extensions().Add(std::move(gce));
        pic.AddFrame(std::move(f));
    }
    TMemoryStream s;
    pic.SaveToStream(&s);
    const auto *b = static_cast<const uint8_t *>(s.Memory());
    file.assign(b, b + s.Size());
    return file;
}

void BM_Ours(benchmark::State &State) {
    const auto &file = Animation(int(State.range(0)));
    TMemoryStream s;
    s.WriteBuffer(file.data(), int64_t(file.size()));
    const TUsage usage = Usage();
    for (auto _ : State) {
        s.SetPosition(0);
        TGIFPicture pic;
        pic.LoadFromStream(&s);
        benchmark::DoNotOptimize(pic.Images()[0]->Data());
    }
    CountPerFrame(State, usage);
}

#ifdef HAVE_GIFLIB
// The last frame as each decoder gives it: the two must agree before they are timed.
std::vector<uint8_t> LastFrameOurs(const std::vector<uint8_t> &File) {
    TMemoryStream s;
    s.WriteBuffer(File.data(), int64_t(File.size()));
    s.SetPosition(0);
    TGIFPicture pic;
    pic.LoadFromStream(&s);
    TGIFSubImage *f = pic.Images()[pic.Images().Count() - 1];
    return {f->Data(), f->Data() + f->DataSize()};
}

struct TReader {
    const std::vector<uint8_t> *File;
    size_t At = 0;
};

int ReadMemory(GifFileType *Gif, GifByteType *Buffer, int N) {
    auto *r = static_cast<TReader *>(Gif->UserData);
    const size_t n = std::min(size_t(N), r->File->size() - r->At);
    std::memcpy(Buffer, r->File->data() + r->At, n);
    r->At += n;
    return int(n);
}

std::vector<uint8_t> LastFrameGiflib(const std::vector<uint8_t> &File) {
    TReader r{&File};
    int error = 0;
    GifFileType *gif = DGifOpen(&r, ReadMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK)
        throw std::runtime_error("giflib could not read the animation");
    const SavedImage &last = gif->SavedImages[gif->ImageCount - 1];
    std::vector<uint8_t> p(last.RasterBits, last.RasterBits + size_t(kWidth) * kHeight);
    DGifCloseFile(gif, &error);
    return p;
}

void BM_Giflib(benchmark::State &State) {
    const auto &file = Animation(int(State.range(0)));
    if (LastFrameGiflib(file) != LastFrameOurs(file))
        State.SkipWithError("the decoders disagree");
    const TUsage usage = Usage();
    for (auto _ : State) {
        TReader r{&file};
        int error = 0;
        GifFileType *gif = DGifOpen(&r, ReadMemory, &error);
        DGifSlurp(gif);
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
    CountPerFrame(State, usage);
}
BENCHMARK(BM_Giflib)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Ours)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
