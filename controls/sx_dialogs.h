// The suite's open and save dialogs. Execute shows the window the shell layer installs (the suite's
// open/save window, see RegisterShellControls); until one is installed, the platform's file dialog.
#pragma once

#include "platform/ui/stdctrls/common_dialogs.h"

#include <functional>

// Runs one open (Save false) or save dialog in a window; true when the user accepted a name.
using TSxFileDialogWindow = std::function<bool(TOpenDialog *Dialog, bool Save)>;
void SetSxFileDialogWindow(TSxFileDialogWindow Window);

class TSxOpenDialog : public TOpenDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TOpenDialog::TOpenDialog;
    bool Execute() override;
};

class TSxSaveDialog : public TSaveDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TSaveDialog::TSaveDialog;
    bool Execute() override;
};
