// RTF import speed: our reader turning a styled document into text pieces, and the editor's text
// model importing it (what paste and drop do), against `unrtf --text` on the same file in the same
// run; and loading a text file of the same size into the model. The RTF is written by our RTF
// writer: paragraphs of runs in several fonts, sizes, colours and styles, with Latin, Cyrillic,
// Greek and CJK text (the last three as \uN escapes), repeated to the size asked for. Memory is
// the peak resident growth of a child process doing one import, over the file's size.
#include "editor/model/memo_source.h"
#include "editor/rtf/memo_rtf.h"
#include "editor/rtf/rtf_reader.h"
#include "editor/rtf/rtf_writer.h"
#include "platform/core/streams.h"
#include "platform/graphics/graphics_objects.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::string MakeRtf(std::size_t Bytes) {
    const char *Texts[] = {"The quick brown fox jumps over the lazy dog. ", "Съешь же ещё этих мягких французских булок. ",
                           "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. ", "我能吞下玻璃而不伤身体。 ",
                           "Braces {x} and back\\slash\ttab. "};
    const TColor Colors[] = {clRed, clBlue, clGreen, clBlack};
    TStringStream Out;
    TEdRTFExporter W(&Out);
    W.BeginDocument("bench");
    std::size_t Approx = 0;
    for (int I = 0; Approx < Bytes; ++I) {
        W.BeginFontCharset(I % 2 ? "DejaVu Sans" : "Liberation Mono", 0);
        W.BeginFontSize(9 + I % 5);
        W.BeginColor(Colors[I % 4]);
        if (I % 3 == 0)
            W.BeginBold();
        const AnsiString T = W.EscapeText(Texts[I % 5]);
        W.WriteString(T);
        if (I % 3 == 0)
            W.EndBold();
        W.EndColor();
        W.EndFontSize();
        W.EndFont();
        if (I % 4 == 3)
            W.WriteLineBreak();
        Approx += T.size() * 2 + 40;
    }
    W.EndDocument();
    return Out.DataString();
}

struct File {
    std::string Path, Data;
};

std::map<std::size_t, File> Files;

const File &RtfFile(std::size_t MB) {
    auto &F = Files[MB];
    if (F.Path.empty()) {
        F.Data = MakeRtf(MB << 20);
        F.Path = (std::filesystem::temp_directory_path() / ("bench_rtf_" + std::to_string(::getpid()) + "_" +
                                                            std::to_string(MB) + ".rtf"))
                     .string();
        std::ofstream(F.Path, std::ios::binary) << F.Data;
    }
    return F;
}

void BM_ReaderImport(benchmark::State &State) {
    const File &F = RtfFile(static_cast<std::size_t>(State.range(0)));
    std::size_t Text = 0;
    for (auto _ : State) {
        std::ifstream In(F.Path, std::ios::binary);
        std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        TEdRtfImporter Imp;
        Text = 0;
        Imp.OnImportText = [&Text](TEdImporter *, const AnsiString &S, TFont *, TColor) { Text += S.size(); };
        Imp.Import(Data);
        benchmark::DoNotOptimize(Text);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * F.Data.size()));
    State.counters["text_bytes"] = static_cast<double>(Text);
}

void BM_UnrtfText(benchmark::State &State) {
    const File &F = RtfFile(static_cast<std::size_t>(State.range(0)));
    if (access("/usr/bin/unrtf", X_OK) != 0) {
        State.SkipWithError("unrtf is not installed (scripts/install-deps --bench)");
        return;
    }
    for (auto _ : State) {
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
        char *Argv[] = {const_cast<char *>("unrtf"), const_cast<char *>("--text"), const_cast<char *>(F.Path.c_str()),
                        nullptr};
        pid_t Pid = 0;
        if (posix_spawn(&Pid, "/usr/bin/unrtf", &Actions, nullptr, Argv, environ) != 0) {
            State.SkipWithError("cannot start unrtf");
            break;
        }
        int Status = 0;
        waitpid(Pid, &Status, 0);
        posix_spawn_file_actions_destroy(&Actions);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * F.Data.size()));
}

long StatusKb(const char *Field) {
    long Kb = -1;
    if (FILE *Status = std::fopen("/proc/self/status", "r")) {
        char Line[256];
        const std::size_t N = std::strlen(Field);
        while (std::fgets(Line, sizeof Line, Status))
            if (std::strncmp(Line, Field, N) == 0)
                Kb = std::atol(Line + N);
        std::fclose(Status);
    }
    return Kb;
}

// Peak resident growth, in bytes, of a child that runs Work once: the child gives back what the
// parent's heap holds free and resets its high-water mark first.
template <class TWork> double PeakGrowth(TWork Work) {
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return -1;
    const pid_t Pid = fork();
    if (Pid == 0) {
        malloc_trim(0);
        if (FILE *Clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", Clear);
            std::fclose(Clear);
        }
        const long Base = StatusKb("VmRSS:");
        Work();
        const double Growth = double(StatusKb("VmHWM:") - Base) * 1024;
        if (write(Pipe[1], &Growth, sizeof Growth) != sizeof Growth)
            _exit(1);
        _exit(0);
    }
    close(Pipe[1]);
    double Growth = -1;
    if (read(Pipe[0], &Growth, sizeof Growth) != sizeof Growth)
        Growth = -1;
    close(Pipe[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return Growth;
}

void ModelImport(TStringStream &In) {
    TMemoSource Source(nullptr);
    TFont Font;
    TMemoRtfImport Opt;
    Opt.MemoFont = &Font;
    ImportFromStream(Source, &In, Opt);
    benchmark::DoNotOptimize(Source.GetLineCount());
}

// The data to import is the caller's (a clipboard block, a dropped file read in): the memory
// counted is what the import adds.
void BM_ModelImport(benchmark::State &State) {
    const File &F = RtfFile(static_cast<std::size_t>(State.range(0)));
    TStringStream In(F.Data);
    for (auto _ : State)
        ModelImport(In);
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * F.Data.size()));
    State.counters["peak_x_size"] = PeakGrowth([&In] { ModelImport(In); }) / double(F.Data.size());
}

// A text file of the same size: lines of mixed scripts, some with CR LF.
std::string TextFile(std::size_t MB) {
    static std::map<std::size_t, std::string> Texts;
    auto &T = Texts[MB];
    const char *Lines[] = {"The quick brown fox jumps over the lazy dog.", "Съешь же ещё этих мягких французских булок.",
                           "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.", "我能吞下玻璃而不伤身体。"};
    for (int I = 0; T.size() < (MB << 20); ++I)
        T += std::string(Lines[I % 4]) + (I % 5 ? "\n" : "\r\n");
    return T;
}

void TextLoad(TStringStream &In) {
    TMemoSource Source(nullptr);
    In.SetPosition(0);
    Source.LoadFromStream(&In);
    benchmark::DoNotOptimize(Source.GetLineCount());
}

void BM_TextLoad(benchmark::State &State) {
    TStringStream In(TextFile(static_cast<std::size_t>(State.range(0))));
    for (auto _ : State)
        TextLoad(In);
    const double Size = double(In.DataString().size());
    State.SetBytesProcessed(static_cast<int64_t>(double(State.iterations()) * Size));
    State.counters["peak_x_size"] = PeakGrowth([&In] { TextLoad(In); }) / Size;
}

} // namespace

BENCHMARK(BM_ReaderImport)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ModelImport)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnrtfText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextLoad)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto &[MB, F] : Files)
        std::remove(F.Path.c_str());
    return 0;
}
