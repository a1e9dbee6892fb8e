// The program's start: the classes the windows' forms name, the working folders, the windows that
// live for the whole run, and the message loop.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/surface.h"

#include <atomic>
#include <thread>

// The picture the desktop shows for the program's windows.
TSurface ProgramIcon();
// Makes every class the program's form files name known to form reading.
void RegisterProgramClasses();
// Steps after the display is open: the program's folders (see DefaultProgramFolderRoots), the main
// window, the message loop.
// Returns the process's exit code; a folder that cannot be made is reported on stderr (1).
int RunProgram(const AnsiString &ExeFolder);

// Ctrl+C in the terminal, SIGTERM and SIGHUP end the program as closing it does, but without the
// question about unsaved changes: nobody may be there to answer it. The windows go, the
// single-instance lock and the scratch files with them. A second signal ends the process at once.
// Made first thing in main: the signals are blocked in every thread and taken by one watcher.
class TEndSignals {
  public:
    TEndSignals();
    ~TEndSignals();
    TEndSignals(const TEndSignals &) = delete;
    TEndSignals &operator=(const TEndSignals &) = delete;

    // The signal that ended the program (0: none).
    int Received() const { return FReceived; }

  private:
    void Watch();

    std::atomic<int> FReceived{0};
    std::atomic<bool> FStopping{false};
    std::thread FWatcher;
};
