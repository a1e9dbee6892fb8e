// Time of the styled controls that fill or drop down on the user's request, on the headless display:
// - the font combo filled from this machine's fontconfig families (all, outline only, fixed pitch
//   only), beside the standard combo box given the screen's plain family list;
// - the colour picker dropped down under a colour edit and closed again (grid only, with the rows,
//   with the system colours), beside the standard colour dialog opened and cancelled;
// - one repaint of a tree view page with 100, 1,000 and 10,000 nodes, the framed tree beside the
//   standard one.
#include "controls/register_styled_controls.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_tree_view.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/window_manager.h"

#include <benchmark/benchmark.h>

namespace {

struct TFormRun {
    TFormRun() {
        RegisterStyledControls();
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 600, 500);
        Form->Show();
        Display.ProcessMessages();
    }
    ~TFormRun() { delete Form; }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
};

void FontComboFill(benchmark::State &State) {
    TFormRun run;
    const auto type = TSxFontType(State.range(0));
    int count = 0;
    for (auto _ : State) {
        auto *combo = new TSxFontComboBox(run.Form);
        combo->SetFontType(type); // ftAll fills in the constructor already
        count = combo->Items()->Count();
        delete combo;
    }
    State.SetLabel(std::to_string(count) + " families");
}
BENCHMARK(FontComboFill)->Arg(ftAll)->Arg(ftTrueType)->Arg(ftFixedPitch)->Unit(benchmark::kMillisecond);

void StandardComboFill(benchmark::State &State) {
    TFormRun run;
    int count = 0;
    for (auto _ : State) {
        auto *combo = new TComboBox(run.Form);
        combo->Items()->Assign(Screen->Fonts());
        count = combo->Items()->Count();
        delete combo;
    }
    State.SetLabel(std::to_string(count) + " families");
}
BENCHMARK(StandardComboFill)->Unit(benchmark::kMillisecond);

// Drops down and closes with Escape once the picker shows.
void ColorPickerDropDown(benchmark::State &State) {
    TFormRun run;
    auto *edit = new TSxColorEdit(run.Form);
    edit->SetParent(run.Form);
    edit->SetBounds(20, 20, 120, 21);
    edit->SetShowNoColor(State.range(0) >= 1);
    edit->SetShowDefaultColor(State.range(0) >= 1);
    edit->SetShowCustomColor(State.range(0) >= 1);
    edit->SetShowSystemColors(State.range(0) >= 2);
    edit->SetSelectedColor(clRed);
    run.Display.ProcessMessages();
    for (auto _ : State) {
        run.Display.Enqueue([&] { run.Display.PressKey(VK_ESCAPE); });
        edit->DropDown();
    }
    State.SetLabel(State.range(0) == 0 ? "grid" : State.range(0) == 1 ? "grid and rows" : "with system colours");
}
BENCHMARK(ColorPickerDropDown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void StandardColorDialog(benchmark::State &State) {
    TFormRun run;
    TColorDialog dialog(nullptr);
    for (auto _ : State) {
        run.Display.Enqueue([&] { run.Display.ClickControl(dialog.Form(), "CancelButton"); });
        dialog.Execute();
    }
}
BENCHMARK(StandardColorDialog)->Unit(benchmark::kMillisecond);

template <class Tree> void TreeRepaint(benchmark::State &State) {
    TFormRun run;
    auto *tree = new Tree(run.Form);
    tree->SetParent(run.Form);
    tree->SetBounds(10, 10, 560, 440);
    const int pages = int(State.range(0)) / 4;
    tree->Items()->BeginUpdate();
    for (int i = 0; i < pages; ++i) {
        TTreeNode *page = tree->Items()->Add(nullptr, "https://example.org/page" + std::to_string(i) + ".html");
        for (const char *line : {"Title: A page", "Description: words", "Keywords: more words"})
            tree->Items()->AddChild(page, line);
        page->SetExpanded(true);
    }
    tree->Items()->EndUpdate();
    tree->SetSelected(tree->Items()->Root(0));
    run.Display.ProcessMessages();
    for (auto _ : State) {
        InvalidateRect(tree->Handle(), nullptr, true);
        UpdateWindow(tree->Handle());
    }
    State.SetLabel(std::to_string(tree->Items()->Count()) + " nodes");
}
BENCHMARK(TreeRepaint<TSxTreeView>)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeRepaint<TTreeView>)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
