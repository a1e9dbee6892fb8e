// The suite's open and save windows as the program uses them for project files: the platform's
// file dialogs under the suite's class names, so that the forms that name them load.
#pragma once

#include "platform/ui/stdctrls/common_dialogs.h"

class TSxOpenDialog : public TOpenDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TOpenDialog::TOpenDialog;
};

class TSxSaveDialog : public TSaveDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TSaveDialog::TSaveDialog;
};
