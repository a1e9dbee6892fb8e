// The window that shows a long copy or move of files (see RunTransfer in shell_file_ops.h).
#pragma once

#include "controls/shell/shell_file_ops.h"
#include "platform/ui/forms.h"

class TButton;
class TLabel;
class TProgressBar;
class TTimer;

class TSxTransferWindow : public TForm {
  public:
    // Shows Progress until Finished; Cancel (the button, Escape or closing the window) asks the
    // transfer to stop, and the window stays until it has.
    TSxTransferWindow(TComponent *AOwner, TTransferProgress &Progress, const std::atomic<bool> &Finished, bool Move);

  private:
    void Tick();
    void Cancel();
    TTransferProgress &FProgress;
    const std::atomic<bool> &FFinished;
    bool FMove;
    TLabel *FText = nullptr;
    TProgressBar *FBar = nullptr;
    TButton *FCancelBtn = nullptr;
    TTimer *FTimer = nullptr;
};
