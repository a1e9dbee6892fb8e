// A text of N characters in one line (words and markup, as a results page's header may hold)
// pasted into a word-wrapped memo of the size the header editor has: the time from the paste to
// the memo painted; then the time one typed character takes, with the repaint, in a memo holding
// that text. "fold -s" wrapping the same text at blanks to 80 columns stands beside it as the
// desktop's own line breaking. Last, one character typed into a one-line edit holding the text.
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/register_std_controls.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string LongLine(size_t Chars) {
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "<b>bold</b>", "&amp;", "épée", "word"};
    std::string s;
    unsigned seed = 1;
    while (s.size() < Chars) {
        seed = seed * 1103515245u + 12345u;
        s += words[(seed >> 16) % 8];
        s += ' ';
    }
    return s;
}

struct TMemoBench {
    THeadlessDisplay Display;
    TForm *Form;
    TMemo *Memo;
    TMemoBench() {
        RegisterStandardControls();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 520, 360);
        Memo = new TMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBounds(8, 8, 490, 320);
        Memo->SetScrollBars(ssVertical);
        Memo->SetWordWrap(true);
        Form->Show();
        Memo->SetFocus();
        Display.ProcessMessages();
    }
    ~TMemoBench() { delete Form; }
};

double Since(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void BM_MemoPaste(benchmark::State &State) {
    const std::string text = LongLine(size_t(State.range(0)));
    TMemoBench b;
    for (auto _ : State) {
        b.Memo->SetText("");
        b.Display.SetClipboardText(text);
        b.Display.ProcessMessages();
        const auto start = std::chrono::steady_clock::now();
        b.Display.PressKey('V', {ssCtrl});
        b.Display.ProcessMessages();
        State.SetIterationTime(Since(start));
        if (b.Memo->Text().size() != text.size())
            State.SkipWithError("the text was not pasted whole");
    }
}

// One character typed into Edit, which holds the text with the caret at Caret, and painted.
void TypeOne(benchmark::State &State, TMemoBench &B, TCustomEdit *Edit, int Caret) {
    Edit->SetText(LongLine(size_t(State.range(0))));
    Edit->SetFocus();
    Edit->SetSelStart(Caret);
    B.Display.ProcessMessages();
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        B.Display.Type("x");
        B.Display.ProcessMessages();
        State.SetIterationTime(Since(start));
    }
}

void BM_MemoTypeOne(benchmark::State &State) {
    TMemoBench b;
    TypeOne(State, b, b.Memo, int(State.range(0) / 2));
}

// The same in a one-line edit (a text pasted into an address box), the caret near its start.
void BM_EditTypeOne(benchmark::State &State) {
    TMemoBench b;
    auto *edit = new TEdit(b.Form);
    edit->SetParent(b.Form);
    edit->SetBounds(8, 8, 490, 24);
    TypeOne(State, b, edit, 10);
}

void BM_FoldPeer(benchmark::State &State) {
    const fs::path file = fs::temp_directory_path() / ("bench-memo-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << LongLine(size_t(State.range(0)));
    const std::string command = "fold -s -w 80 '" + file.string() + "' > /dev/null";
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            State.SkipWithError("fold failed");
        State.SetIterationTime(Since(start));
    }
    fs::remove(file);
}

} // namespace

void Sizes(benchmark::internal::Benchmark *B) {
    B->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Arg(25000)
        ->Arg(100000)
        ->Arg(400000)
        ->Arg(1600000);
}

BENCHMARK(BM_MemoPaste)->Apply(Sizes);
BENCHMARK(BM_MemoTypeOne)->Apply(Sizes);
BENCHMARK(BM_EditTypeOne)->Apply(Sizes);
BENCHMARK(BM_FoldPeer)->Apply(Sizes);

BENCHMARK_MAIN();
