#include "controls/sx_dialogs.h"

const TMetaClass TSxOpenDialog::StaticClass("TSxOpenDialog", &TOpenDialog::StaticClass, nullptr,
                                            &ComponentFactory<TSxOpenDialog>);
const TMetaClass TSxSaveDialog::StaticClass("TSxSaveDialog", &TSaveDialog::StaticClass, nullptr,
                                            &ComponentFactory<TSxSaveDialog>);

namespace sxcontrols {
namespace {
TSxFileDialogWindow &FileDialogWindow() {
    static TSxFileDialogWindow window;
    return window;
}
} // namespace
} // namespace sxcontrols

void SetSxFileDialogWindow(TSxFileDialogWindow Window) { sxcontrols::FileDialogWindow() = std::move(Window); }

bool TSxOpenDialog::Execute() {
    if (const TSxFileDialogWindow &window = sxcontrols::FileDialogWindow())
        return window(this, false);
    return TOpenDialog::Execute();
}

bool TSxSaveDialog::Execute() {
    if (const TSxFileDialogWindow &window = sxcontrols::FileDialogWindow())
        return window(this, true);
    return TSaveDialog::Execute();
}
