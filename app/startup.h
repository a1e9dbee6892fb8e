// The program's start: the classes the windows' forms name, the working folders, the windows that
// live for the whole run, and the message loop.
#pragma once

#include "platform/core/strings.h"

// Makes every class the program's form files name known to form reading.
void RegisterProgramClasses();
// Steps after the display is open: the program's folders (see DefaultProgramFolderRoots), the main
// window, the message loop.
// Returns the process's exit code; a folder that cannot be made is reported on stderr (1).
int RunProgram(const AnsiString &ExeFolder);
