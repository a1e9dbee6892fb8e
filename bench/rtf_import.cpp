// RTF import speed: our reader turning a styled document into text pieces, against `unrtf --text`
// on the same file in the same run. The file is written by our RTF writer: paragraphs of runs in
// several fonts, sizes, colours and styles, with Latin, Cyrillic, Greek and CJK text (the last
// three as \uN escapes), repeated to the size asked for.
#include "editor/rtf/rtf_reader.h"
#include "editor/rtf/rtf_writer.h"
#include "platform/core/streams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <fcntl.h>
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

} // namespace

BENCHMARK(BM_ReaderImport)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UnrtfText)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto &[MB, F] : Files)
        std::remove(F.Path.c_str());
    return 0;
}
