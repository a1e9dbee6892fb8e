// Program entry: the desktop display first (there is nothing to show without one), then the
// program's start.
#include "app/common/folders.h"
#include "app/startup.h"
#include "platform/display/sdl_display.h"

#include <cstdio>
#include <cstdlib>

int main() {
    TEndSignals endSignals;
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "Quillvane Flash Farrowdex: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is "
                             "set).\n");
        return 2;
    }
    AnsiString why;
    std::unique_ptr<TDisplay> display = OpenDesktopDisplay(why);
    if (!display) {
        std::fprintf(stderr, "Quillvane Flash Farrowdex: the display cannot be opened: %s\n", why.c_str());
        return 2;
    }
    int code = RunProgram(AppFolder());
    return endSignals.Received() ? 128 + endSignals.Received() : code;
}
