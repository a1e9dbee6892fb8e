#include "platform/display/testing/queued_reports.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace xtest {
namespace {

// The display's connection is SDL's: found through the window SDL made for Client.
::Display *ConnectionOf(XWindowId Client) {
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window *w = SDL_GetWindowFromID(id);
        if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == Client)
            return info.info.x11.display;
    }
    return nullptr;
}

XEvent KeyEvent(::Display *Connection, XWindowId Client, unsigned long KeySym, int Type) {
    XEvent e{};
    e.xkey.type = Type;
    e.xkey.send_event = True;
    e.xkey.display = Connection;
    e.xkey.window = Client;
    e.xkey.root = DefaultRootWindow(Connection);
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(Connection, KeySym);
    return e;
}

} // namespace

bool QueueSizeReports(XWindowId Client, int X, int Y, const std::vector<std::pair<int, int>> &Sizes) {
    ::Display *connection = ConnectionOf(Client);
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

bool QueueKeyPress(XWindowId Client, unsigned long KeySym) {
    ::Display *connection = ConnectionOf(Client);
    if (!connection)
        return false;
    XEvent e = KeyEvent(connection, Client, KeySym, KeyPress);
    XPutBackEvent(connection, &e);
    return true;
}

void PumpDisplay() { SDL_PumpEvents(); }

TWhenSdlTakesASize::TWhenSdlTakesASize(XWindowId Client, TAct Act) : FClient(Client), FAct(std::move(Act)) {
    SDL_AddEventWatch(&Watch, this);
}

TWhenSdlTakesASize::~TWhenSdlTakesASize() { SDL_DelEventWatch(&Watch, this); }

int TWhenSdlTakesASize::Watch(void *Self, SDL_Event *E) {
    auto &self = *static_cast<TWhenSdlTakesASize *>(Self);
    if (self.FDone || E->type != SDL_SYSWMEVENT || !E->syswm.msg || E->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent &x = E->syswm.msg->msg.x11.event;
    if (x.type != ConfigureNotify || x.xconfigure.window != self.FClient)
        return 0;
    XSync(x.xconfigure.display, False);
    self.FDone = self.FAct(x.xconfigure.width, x.xconfigure.height);
    return 0;
}

void SendKeyFromOutside(XWindowId Client, unsigned long KeySym) {
    // Sent and waited for on a connection of its own.
    ::Display *other = XOpenDisplay(nullptr);
    if (!other)
        return;
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e = KeyEvent(other, Client, KeySym, type);
        XSendEvent(other, Client, True, KeyPressMask | KeyReleaseMask, &e);
    }
    XSync(other, False);
    XCloseDisplay(other);
}

} // namespace xtest
