// The window framework's speed on the headless display: a full repaint of an 800x600 form holding
// 50 controls (half windowed controls drawing a frame and a caption, half graphic controls), and the
// time from starting the program to its first painted frame (this binary run again as a child,
// which reports through a pipe once its first frame is presented).
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

class TBenchBox : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;

  protected:
    void Paint() override {
        TCanvas *c = Canvas();
        c->Brush()->SetColor(clWindow);
        c->FillRect(ClientRect());
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(ClientRect());
        c->Brush()->SetStyle(bsClear);
        c->TextOut(4, 4, Caption());
    }
};

class TBenchLabel : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;

  protected:
    void Paint() override {
        TCanvas *c = Canvas();
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(ClientRect());
        c->Brush()->SetStyle(bsClear);
        c->TextOut(0, 0, Caption());
    }
};

TForm *BuildForm() {
    auto *form = new TForm(Application);
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(0, 0, 800, 600);
    form->SetCaption("Benchmark");
    for (int i = 0; i < 50; ++i) {
        int col = i % 5, row = i / 5;
        TControl *c = (i % 2) ? static_cast<TControl *>(new TBenchLabel(form)) : new TBenchBox(form);
        c->SetBounds(10 + col * 155, 10 + row * 55, 145, 45);
        c->SetCaption("Control " + std::to_string(i));
        c->SetParent(form);
    }
    return form;
}

void FullRepaint(benchmark::State &State) {
    THeadlessDisplay display;
    TForm *form = BuildForm();
    form->Show();
    display.ProcessMessages();
    HWND h = form->Handle();
    for (auto _ : State) {
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        UpdateWindow(h);
    }
    delete form;
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void StartToFirstFrame(benchmark::State &State) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        State.SkipWithError("no /proc/self/exe");
        return;
    }
    self[n] = 0;
    for (auto _ : State) {
        int fds[2];
        if (pipe(fds) != 0) {
            State.SkipWithError("pipe failed");
            return;
        }
        std::string fdArg = std::to_string(fds[1]);
        char *argv[] = {self, const_cast<char *>("--first-frame"), fdArg.data(), nullptr};
        auto start = std::chrono::steady_clock::now();
        pid_t pid;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char byte = 0;
        ssize_t got = rc == 0 ? read(fds[0], &byte, 1) : -1;
        auto elapsed = std::chrono::steady_clock::now() - start;
        close(fds[0]);
        if (rc == 0)
            waitpid(pid, nullptr, 0);
        if (got != 1) {
            State.SkipWithError("child reported no frame");
            return;
        }
        State.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The child: builds the form, shows it and reports as soon as a frame was presented.
int FirstFrame(int Fd) {
    THeadlessDisplay display;
    Application->Initialize();
    TForm *form = BuildForm();
    form->Show();
    while (display.PresentCount() == 0)
        Application->HandleMessage();
    char byte = 1;
    return write(Fd, &byte, 1) == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--first-frame") == 0)
        return FirstFrame(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
