// A copy or move of files runs on a worker thread; this thread waits a moment, then shows a window
// with the transfer's progress and a Cancel button until the worker is done, so a large copy (a
// video, a folder of pictures, a slow disk) neither freezes the program's windows nor has to run to
// its end.
#include "controls/shell/shell_transfer_window.h"

#include "controls/shell/named_control.h"
#include "controls/shell/shell_text.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/timer.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <thread>

namespace {

// A transfer done within this time shows no window.
constexpr auto QuietWait = std::chrono::milliseconds(400);
constexpr int BarUnits = 1000;

} // namespace

TSxTransferWindow::TSxTransferWindow(TComponent *AOwner, TTransferProgress &Progress, const std::atomic<bool> &Finished,
                                     bool Move)
    : TForm(AOwner), FProgress(Progress), FFinished(Finished), FMove(Move) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(Move ? "Moving" : "Copying");
    constexpr int Margin = 12, Width = 360;
    FText = MakeNamedControl<TLabel>(this, "TransferText");
    FText->SetShowAccelChar(false);
    FText->SetBounds(Margin, Margin, Width - 2 * Margin, 18);
    FBar = MakeNamedControl<TProgressBar>(this, "TransferBar");
    FBar->SetMax(BarUnits);
    FBar->SetBounds(Margin, Margin + 26, Width - 2 * Margin, 18);
    FCancelBtn = MakeNamedControl<TButton>(this, "CancelBtn");
    FCancelBtn->SetCaption("Cancel");
    FCancelBtn->SetCancel(true);
    FCancelBtn->SetBounds(Width - Margin - 75, Margin + 56, 75, 23);
    FCancelBtn->OnClick = [this](TObject *) { Cancel(); };
    SetClientWidth(Width);
    SetClientHeight(Margin + 56 + 23 + Margin);
    // Closing the window asks the transfer to stop; the window goes once it has.
    OnCloseQuery = [this](TObject *, bool &CanClose) {
        CanClose = FFinished;
        if (!CanClose)
            Cancel();
    };
    FTimer = new TTimer(this);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer([this](TObject *) { Tick(); });
    Tick();
}

void TSxTransferWindow::Tick() {
    if (FFinished) {
        FTimer->SetEnabled(false);
        SetModalResult(mrOk);
        return;
    }
    if (!FProgress.Cancel)
        FText->SetCaption(FormatStrPos(FMove ? "Moving '%1'..." : "Copying '%1'...", {FProgress.Current()}));
    const std::int64_t total = FProgress.Total, done = FProgress.Done;
    FBar->SetPosition(total > 0 ? int(std::min<std::int64_t>(done, total) * BarUnits / total) : 0);
}

void TSxTransferWindow::Cancel() {
    FProgress.Cancel = true;
    FCancelBtn->SetEnabled(false);
    FText->SetCaption("Cancelling...");
}

int RunTransfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, bool Move, const TShellWarn &Warn) {
    TTransferProgress progress;
    std::vector<AnsiString> warnings;
    std::mutex lock;
    std::condition_variable done;
    std::atomic<bool> finished{false};
    int arrived = 0;
    std::thread worker([&] {
        try {
            arrived = TransferItems(
                Paths, Folder, Move, [&](const AnsiString &Text) { warnings.push_back(Text); }, &progress);
        } catch (const std::exception &e) {
            warnings.push_back(e.what());
        }
        {
            std::lock_guard guard(lock);
            finished = true;
        }
        done.notify_all();
    });
    {
        std::unique_lock guard(lock);
        done.wait_for(guard, QuietWait, [&] { return finished.load(); });
    }
    if (!finished) {
        auto window = std::make_unique<TSxTransferWindow>(nullptr, progress, finished, Move);
        window->ShowModal();
        // The window went before the transfer ended only when the program is ending.
        if (!finished)
            progress.Cancel = true;
    }
    worker.join();
    for (const AnsiString &text : warnings)
        Warn(text);
    return arrived;
}
