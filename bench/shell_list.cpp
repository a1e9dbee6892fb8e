// A folder of N files (names as a site's pages have them, sizes of a few kilobytes) shown in the
// shell list's report view: the time from pointing the list at the folder to the list being
// painted, sorted by name, and the same again sorted by size; then in the list view the file
// windows show, sorted by name. "ls -l" on the same folder, with its
// output thrown away, stands beside it as the desktop's own listing.
#include "controls/register_styled_controls.h"
#include "controls/shell/shell_list.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path MakeFolder(int Files) {
    const fs::path dir = fs::temp_directory_path() / ("bench-shell-list-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(Files));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < Files; ++i)
        std::ofstream(dir / ("page" + std::to_string((i * 7919) % Files) + ".html")) << std::string(size_t(i % 5000), 'x');
    return dir;
}

void List(benchmark::State &State, int SortColumn, TViewStyle Style = vsReport) {
    const int files = static_cast<int>(State.range(0));
    const fs::path dir = MakeFolder(files);
    THeadlessDisplay display;
    RegisterStyledControls();
    for (auto _ : State) {
        auto *form = new TForm(Application);
        form->SetBounds(0, 0, 700, 500);
        auto *list = new TSxShellList(form);
        list->SetParent(form);
        list->SetBounds(0, 0, 680, 480);
        list->SetViewStyle(Style);
        TSxShellListOptions options = list->Options();
        options.Exclude(sloDynamicRefresh);
        list->SetOptions(options);
        form->Show();
        display.ProcessMessages();
        const auto start = std::chrono::steady_clock::now();
        list->SetShellSortColumn(SortColumn);
        list->Folder().SetPathName(dir.string());
        display.ProcessMessages();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (list->Items()->Count() != files)
            State.SkipWithError("the list did not show every file");
        State.SetIterationTime(seconds);
        delete form;
    }
    fs::remove_all(dir);
}

void BM_ShellListByName(benchmark::State &State) { List(State, 1); }
void BM_ShellListBySize(benchmark::State &State) { List(State, 2); }
// The file windows' own view: captions in columns, each as wide as the widest name.
void BM_ShellListAsList(benchmark::State &State) { List(State, 1, vsList); }

void BM_LsLong(benchmark::State &State) {
    const int files = static_cast<int>(State.range(0));
    const fs::path dir = MakeFolder(files);
    const std::string command = "ls -l '" + dir.string() + "' > /dev/null";
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            State.SkipWithError("ls failed");
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    fs::remove_all(dir);
}

} // namespace

// Each case at 1,000, 10,000 and 20,000 files, three times.
void Sizes(benchmark::internal::Benchmark *B) {
    B->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Arg(1000)->Arg(10000)->Arg(20000);
}

BENCHMARK(BM_ShellListByName)->Apply(Sizes);
BENCHMARK(BM_ShellListBySize)->Apply(Sizes);
BENCHMARK(BM_ShellListAsList)->Apply(Sizes);
BENCHMARK(BM_LsLong)->Apply(Sizes);

BENCHMARK_MAIN();
