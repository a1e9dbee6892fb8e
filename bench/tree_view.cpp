// Filling the tree view as a scan fills the page tree: one top-level node per page with seven detail
// lines below it, at 10,000 and 100,000 pages. The time per page must not grow with the tree (a
// tree that walked its rows on every insert took the square of the page count). Four ways: an
// unsorted tree node by node; a sorted tree (through OnCompare, as the scan window's) with the
// pages added in batches of 200 between BeginUpdate and EndUpdate, shown from the top or scrolled
// to the end (each paint then starts below every row before it); a sorted tree node by node.
// Clearing times emptying the batch-filled sorted tree with a page selected and a label showing the
// selected page, as closing a document or starting a new scan does in the scan window.
#include "platform/ui/stdctrls/tree_view.h"
#include "platform/core/sysutils.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/std_label.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <string>

namespace {

constexpr int LinesPerPage = 7;
constexpr int BatchPages = 200;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

enum TFill { Unsorted, SortedBatches, SortedBatchesAtEnd, SortedOneByOne, ClearSorted };

void Fill(benchmark::State &State, TFill How) {
    const int pages = static_cast<int>(State.range(0));
    THeadlessDisplay display;
    // Addresses in the order a scan finds them: not sorted.
    std::vector<std::string> urls;
    std::mt19937 random(7);
    for (int i = 0; i < pages; ++i)
        urls.push_back("http://site.test/page" + std::to_string(random() % 1000000) + ".html");
    for (auto _ : State) {
        auto *form = new TForm(Application);
        form->SetBounds(0, 0, 600, 400);
        auto *tree = new TTreeView(form);
        tree->SetParent(form);
        tree->SetBounds(0, 0, 580, 380);
        tree->SetMultiSelect(How == ClearSorted); // as the scan window's
        if (How != Unsorted) {
            tree->SetSortType(stText);
            // As the scan window compares its pages: the addresses in place, not copied.
            tree->OnCompare = [](TObject *, TTreeNode *A, TTreeNode *B, int, int &Compare) {
                Compare = A->Parent() || B->Parent() ? 0 : CompareText(*A->TextInPlace(), *B->TextInPlace());
            };
        }
        form->Show();
        display.ProcessMessages();
        auto start = std::chrono::steady_clock::now();
        TTreeNodes *items = tree->Items();
        double longestBatch = 0, longestBatchCpu = 0; // the longest the window is held up by closing a batch
        for (int i = 0; i < pages; ++i) {
            const bool batched = How == SortedBatches || How == SortedBatchesAtEnd || How == ClearSorted;
            if (batched && i % BatchPages == 0)
                items->BeginUpdate();
            TTreeNode *node = items->AddObject(nullptr, urls[static_cast<std::size_t>(i)], nullptr);
            for (int l = 0; l < LinesPerPage; ++l)
                items->AddChild(node, "Line " + std::to_string(l) + ": some text of the page");
            if (batched && (i % BatchPages == BatchPages - 1 || i == pages - 1)) {
                // The owner follows the end of the list: each paint shows its last rows (scrolling
                // there is the owner's doing, not counted).
                if (How == SortedBatchesAtEnd) {
                    const auto scrollStart = std::chrono::steady_clock::now();
                    tree->SetTopItem(items->Root(items->RootCount() - 1));
                    start += std::chrono::steady_clock::now() - scrollStart;
                }
                const auto batchStart = std::chrono::steady_clock::now();
                const double batchCpu = ThreadSeconds();
                items->EndUpdate();
                display.ProcessMessages(); // the tree is painted once per batch
                longestBatch = std::max(
                    longestBatch, std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStart).count());
                // The processor's share tells work from time the thread was not running.
                longestBatchCpu = std::max(longestBatchCpu, ThreadSeconds() - batchCpu);
            }
        }
        display.ProcessMessages();
        if (How == ClearSorted) {
            tree->SetSelected(items->Root(items->RootCount() / 2));
            // The scan window shows the selected page's address in a label.
            auto *label = new TLabel(form);
            label->SetParent(form);
            tree->OnChange = [label](TObject *, TTreeNode *Node) { label->SetCaption(Node ? Node->Text() : ""); };
            start = std::chrono::steady_clock::now();
            items->Clear();
            display.ProcessMessages();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(seconds);
        State.counters["us_per_page"] = seconds * 1e6 / pages;
        if (How == SortedBatches || How == SortedBatchesAtEnd) {
            State.counters["longest_batch_ms"] = longestBatch * 1e3;
            State.counters["longest_batch_cpu_ms"] = longestBatchCpu * 1e3;
        }
        delete form;
    }
}

void BM_TreeUnsorted(benchmark::State &State) { Fill(State, Unsorted); }
void BM_TreeSortedBatches(benchmark::State &State) { Fill(State, SortedBatches); }
void BM_TreeSortedBatchesAtEnd(benchmark::State &State) { Fill(State, SortedBatchesAtEnd); }
void BM_TreeSortedOneByOne(benchmark::State &State) { Fill(State, SortedOneByOne); }
void BM_TreeClearSorted(benchmark::State &State) { Fill(State, ClearSorted); }

} // namespace

BENCHMARK(BM_TreeUnsorted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(10000)->Arg(100000);
BENCHMARK(BM_TreeSortedBatches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(10000)->Arg(100000);
BENCHMARK(BM_TreeSortedBatchesAtEnd)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Arg(10000)
    ->Arg(100000);
BENCHMARK(BM_TreeSortedOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Arg(10000)
    ->Arg(100000);

BENCHMARK(BM_TreeClearSorted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000);

BENCHMARK_MAIN();
