// Frames of the image view on the headless display: a W x H picture zoomed to fit a 1000 x 750
// client (nearest and smoothed), and one scroll step at 100 % (the origin moves one pixel and the
// back buffer is rendered again). The goal is under 5 ms a frame. "core_draw" renders the same
// visible area with the image core's general drawing routine, for reference.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/render.h"
#include "image/views/view/image_view.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"

#include <benchmark/benchmark.h>

namespace {

struct TScene {
    THeadlessDisplay Display;
    TForm *Form;
    TPxImageView *View;
    TBitmap Target;
    TScene(int W, int H) {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 1100, 850);
        View = new TPxImageView(Form);
        View->SetSingleBorder(false);
        View->SetScrollBars(ssNone);
        View->SetParent(Form);
        View->SetBounds(0, 0, 1000, 750);
        TPxBitmap *b = View->GetImageBitmap();
        b->SetMemoryThreshold(int64_t(1) << 40);
        b->Allocate(W, H, px24RGB);
        for (int y = 0; y < H; ++y) {
            auto *row = static_cast<TRGB *>(b->ScanLine(y));
            for (int x = 0; x < W; ++x)
                row[x] = MakeRGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
        }
        View->Update();
    }
    ~TScene() { delete Form; }
};

void FitFrame(benchmark::State &State, TResampleFilter Filter) {
    TScene s(int(State.range(0)), int(State.range(1)));
    s.View->SetZoomFilter(Filter);
    s.View->AutoFit = true;
    s.View->Update();
    for (auto _ : State) {
        s.View->DrawTo(&s.Target);
        benchmark::DoNotOptimize(s.Target.SurfaceView().Pixels);
    }
    State.counters["zoom"] = s.View->Zoom();
}

void BM_FitNearest(benchmark::State &State) { FitFrame(State, rfNone); }
void BM_FitSmoothed(benchmark::State &State) { FitFrame(State, rfFastLinear); }

void BM_ScrollStep(benchmark::State &State) {
    TScene s(int(State.range(0)), int(State.range(1)));
    int x = 0;
    for (auto _ : State) {
        x = x >= 100 ? 0 : x + 1;
        s.View->SetViewXY(x, 0);
        s.View->DrawTo(&s.Target);
        benchmark::DoNotOptimize(s.Target.SurfaceView().Pixels);
    }
}

void BM_CoreDraw(benchmark::State &State) {
    TScene s(int(State.range(0)), int(State.range(1)));
    TPxBitmap dest;
    dest.SetMemoryThreshold(int64_t(1) << 40);
    dest.Allocate(1000, 750, px24RGB);
    TPxBitmap &src = *s.View->GetImageBitmap();
    for (auto _ : State)
        DrawToTPxBitmap(src, dest, nullptr, 0, 0, 1000, 750, 0, 0, src.Width(), src.Height(), false, true, 255,
                        rfNone, 0);
}

void Sizes(benchmark::internal::Benchmark *B) {
    B->Args({2000, 1500})->Args({4000, 3000})->Args({8000, 6000})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FitNearest)->Apply(Sizes);
BENCHMARK(BM_FitSmoothed)->Apply(Sizes);
BENCHMARK(BM_ScrollStep)->Apply(Sizes);
BENCHMARK(BM_CoreDraw)->Apply(Sizes);
BENCHMARK_MAIN();
