// Editor control speed on the headless display at 1280x1024, at 10,000 and 100,000 lines. The peer
// in the same run is the least any painter must do for the same screen: fill it and draw the same
// visible lines with one text call each on an off-screen canvas.
#include "editor/control/ed_memo.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

std::string MakeText(int lines) {
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "kappa"};
    std::mt19937 rng(7);
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 102);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        const size_t len = 40 + rng() % 160; // some lines longer than the window
        while (line.size() < len) {
            line += words[rng() % 8];
            line += rng() % 9 == 0 ? '\t' : ' ';
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

struct Screen1280 {
    THeadlessDisplay Display{1400, 1100};
    TForm *Form;
    TEdMemo *Memo;
    explicit Screen1280(int Lines, bool Proportional = false) {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 1300, 1060);
        Memo = new TEdMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBounds(0, 0, 1280, 1024);
        Memo->SetOptions({moDrawGutter, moDrawMargin, moLineNumbers});
        if (Proportional) { // every line measured in a proportional font
            Memo->Font()->SetName("DejaVu Sans");
            Memo->SetUseMonoFont(false);
        }
        Memo->LineHighlight()->SetVisible(true);
        Memo->SetText(MakeText(Lines));
        Form->Show();
        Memo->SetFocus();
        Display.ProcessMessages();
    }
    ~Screen1280() { delete Form; }
};

void BM_FullRepaint(benchmark::State &state, bool Proportional) {
    Screen1280 s(static_cast<int>(state.range(0)), Proportional);
    s.Memo->Source()->SetCaretPos(0, static_cast<int>(state.range(0)) / 2);
    s.Memo->Source()->SetSelection(stStreamSel, 5, static_cast<int>(state.range(0)) / 2, 20,
                                   static_cast<int>(state.range(0)) / 2 + 10);
    s.Display.ProcessMessages();
    for (auto _ : state) {
        s.Memo->Invalidate();
        s.Display.ProcessMessages();
    }
}

void BM_PageScroll(benchmark::State &state, bool Proportional) {
    Screen1280 s(static_cast<int>(state.range(0)), Proportional);
    int k = 0;
    for (auto _ : state) {
        // Down to the end, then back up, so that every page is a real move.
        if (s.Memo->Source()->CaretLine() >= s.Memo->Source()->GetLineCount() - 100)
            k = 1;
        else if (s.Memo->Source()->CaretLine() < 100)
            k = 0;
        s.Display.PressKey(k == 0 ? VK_NEXT : VK_PRIOR);
        s.Display.ProcessMessages();
    }
}

void BM_TypedCharacter(benchmark::State &state, bool Proportional) {
    Screen1280 s(static_cast<int>(state.range(0)), Proportional);
    s.Memo->Source()->SetCaretPos(10, static_cast<int>(state.range(0)) / 2);
    s.Memo->Source()->SetAllowUndo(false); // the history would grow without bound over the iterations
    s.Display.ProcessMessages();
    for (auto _ : state) {
        s.Display.Type("x");
        s.Display.ProcessMessages();
    }
}

void BM_WrapAtNewWidth(benchmark::State &state, bool Proportional) {
    Screen1280 s(static_cast<int>(state.range(0)), Proportional);
    s.Memo->SetWordWrap(true);
    int width = 1280;
    for (auto _ : state) {
        width = width == 1280 ? 1000 : 1280;
        s.Memo->SetBounds(0, 0, width, 1024);
        benchmark::DoNotOptimize(s.Memo->RowCount());
    }
    state.counters["rows"] = s.Memo->RowCount();
}

void BM_PeerPlainPaint(benchmark::State &state) {
    Screen1280 s(static_cast<int>(state.range(0)));
    TBitmap bmp;
    bmp.SetSize(1280, 1024);
    TCanvas *c = bmp.Canvas();
    c->SetFont(s.Memo->Font());
    const int top = static_cast<int>(state.range(0)) / 2, rows = 1024 / s.Memo->LineHeight() + 1;
    std::vector<AnsiString> lines;
    for (int i = 0; i < rows; ++i)
        lines.push_back(s.Memo->Lines()->Get(top + i));
    for (auto _ : state) {
        c->Brush()->SetColor(clWindow);
        c->FillRect({0, 0, 1280, 1024});
        c->Brush()->SetStyle(bsClear);
        for (int i = 0; i < rows; ++i)
            c->TextOut(60, i * s.Memo->LineHeight(), lines[static_cast<size_t>(i)]);
        c->Brush()->SetStyle(bsSolid);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_FullRepaint, , false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPlainPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageScroll, , false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypedCharacter, , false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapAtNewWidth, , false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The same with UseMonoFont off.
BENCHMARK_CAPTURE(BM_FullRepaint, proportional, true)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageScroll, proportional, true)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypedCharacter, proportional, true)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WrapAtNewWidth, proportional, true)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
