// Registers the shell layer's classes for form reading and makes the suite's file dialogs show
// the suite's open/save window.
#pragma once

class TOpenDialog;

void RegisterShellControls();
// The suite's open/save window for one run of an open (Save false) or save dialog.
bool RunShellFileDialog(TOpenDialog *Dialog, bool Save);
