// Time per frame of the styled controls on the headless display. The main window is the program's
// own, started as the program starts it (scratch program folder, private registry file); its full
// repaint is timed at its default size and larger, and a hot-state change repaints one tool button.
// The peer is the standard controls: one form of 60 buttons, check boxes, panels and labels, built
// once from the styled classes and once from the standard classes they extend.
#include "app/common/program_folders.h"
#include "app/startup.h"
#include "app/windows/main_window.h"
#include "controls/sx_buttons.h"
#include "controls/sx_panels.h"
#include "controls/sx_toolbar.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/window_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The program's main window, shown; torn down with the benchmark.
class TMainWindowRun {
  public:
    TMainWindowRun() {
        namespace fs = std::filesystem;
        Root = fs::temp_directory_path() / ("bench_controls_" + std::to_string(::getpid()));
        fs::create_directories(Root / "program");
        ::setenv("FARROWDEX_REGISTRY_FILE", (Root / "registry.reg").c_str(), 1);
        RegisterProgramClasses();
        Application->Initialize();
        Application->SetTitle("bench-controls-" + std::to_string(::getpid()));
        PrepareProgramFolders((Root / "program").string() + "/");
        Application->CreateForm(Main);
        Main->Show();
        Display.ProcessMessages();
        // Only the main window: the start-up information window would sit on top.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (Screen->Forms(i) != Main)
                Screen->Forms(i)->Close();
        Display.ProcessMessages();
    }
    ~TMainWindowRun() {
        Application->DestroyComponents();
        Application->SetMainForm(nullptr);
        std::filesystem::remove_all(Root);
    }
    THeadlessDisplay Display;
    TwMain *Main = nullptr;
    std::filesystem::path Root;
};

void Repaint(HWND h) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    UpdateWindow(h);
}

void MainWindowFullRepaint(benchmark::State &State) {
    TMainWindowRun run;
    run.Main->SetBounds(0, 0, int(State.range(0)), int(State.range(1)));
    run.Display.ProcessMessages();
    for (auto _ : State)
        Repaint(run.Main->Handle());
    State.SetLabel(std::to_string(run.Main->Width()) + "x" + std::to_string(run.Main->Height()));
}
BENCHMARK(MainWindowFullRepaint)
    ->Args({722, 600})
    ->Args({1024, 768})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One frame per iteration: the mouse enters (or leaves) the Build Search button, which repaints.
void ToolButtonHotChange(benchmark::State &State) {
    TMainWindowRun run;
    TControl *button = run.Main->SxToolbar3->Controls(3);
    bool hot = false;
    for (auto _ : State) {
        hot = !hot;
        button->Perform(hot ? CM_MOUSEENTER : CM_MOUSELEAVE);
        UpdateWindow(run.Main->Handle());
    }
}
BENCHMARK(ToolButtonHotChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same 60 controls from the styled classes (Styled = 1) or the standard ones (0).
void ControlsFormRepaint(benchmark::State &State) {
    THeadlessDisplay display;
    Application->Initialize();
    const bool styled = State.range(0) == 1;
    auto *form = new TForm(Application);
    form->SetBounds(0, 0, 800, 600);
    for (int i = 0; i < 60; ++i) {
        TControl *c = nullptr;
        switch (i % 4) {
        case 0:
            c = styled ? static_cast<TControl *>(new TSxButton(form)) : new TButton(form);
            break;
        case 1:
            c = styled ? static_cast<TControl *>(new TSxCheckBox(form)) : new TCheckBox(form);
            break;
        case 2:
            c = styled ? static_cast<TControl *>(new TSxPanel(form)) : new TPanel(form);
            break;
        default:
            c = styled ? static_cast<TControl *>(new TSxLabel(form)) : new TLabel(form);
            break;
        }
        c->SetBounds(10 + (i % 6) * 130, 10 + (i / 6) * 55, 120, 40);
        c->SetCaption("Control " + std::to_string(i));
        c->SetParent(form);
    }
    form->Show();
    display.ProcessMessages();
    for (auto _ : State)
        Repaint(form->Handle());
    State.SetLabel(styled ? "styled" : "standard");
    delete form;
}
BENCHMARK(ControlsFormRepaint)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
