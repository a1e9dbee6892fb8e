#include "platform/display/testing/queued_reports.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace xtest {

bool QueueSizeReports(XWindowId Client, int X, int Y, const std::vector<std::pair<int, int>> &Sizes) {
    // The display's connection is SDL's: found through the window SDL made for Client.
    ::Display *connection = nullptr;
    for (Uint32 id = 1; id < 256 && !connection; ++id) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window *w = SDL_GetWindowFromID(id);
        if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == Client)
            connection = info.info.x11.display;
    }
    if (!connection)
        return false;
    // Each goes to the front: the last first.
    for (auto it = Sizes.rbegin(); it != Sizes.rend(); ++it) {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.send_event = True;
        e.xconfigure.display = connection;
        e.xconfigure.event = e.xconfigure.window = Client;
        e.xconfigure.x = X;
        e.xconfigure.y = Y;
        e.xconfigure.width = it->first;
        e.xconfigure.height = it->second;
        XPutBackEvent(connection, &e);
    }
    return true;
}

void PumpDisplay() { SDL_PumpEvents(); }

} // namespace xtest
