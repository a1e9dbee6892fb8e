#include "platform/display/x_read_hold.h"

#include <map>

// Xlib's internal header, for its hook on reading events; it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace xreadhold {
namespace {

using TWireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

// The kinds whose order the program keeps: what the user does and what the window is. Others (client
// messages, properties, selections, mappings) stay with Xlib: its own input-method code and SDL's
// waits look for some of them, and a wait must find them in the queue.
constexpr int Kinds[] = {KeyPress, KeyRelease,   ButtonPress, ButtonRelease, MotionNotify, EnterNotify,
                         LeaveNotify, FocusIn,  FocusOut,    KeymapNotify,  Expose,       ConfigureNotify};

struct TTaker {
    TTake Take = nullptr;
    void *Context = nullptr;
    TWireToEvent Before[LASTEvent] = {};
};
// Only the thread that reads the connection (SDL's, the UI thread) installs, removes and is called.
std::map<Display *, TTaker> &Takers() {
    static std::map<Display *, TTaker> takers;
    return takers;
}

Bool Read(Display *X, XEvent *Event, xEvent *Wire) {
    auto it = Takers().find(X);
    if (it == Takers().end())
        return False;
    const int kind = Wire->u.u.type & 0x7f;
    const Bool queued = it->second.Before[kind](X, Event, Wire);
    return queued && it->second.Take(it->second.Context, *Event) ? False : queued;
}

} // namespace

void TakeAsRead(Display *Connection, TTake Take, void *Context) {
    auto [it, fresh] = Takers().try_emplace(Connection);
    it->second.Take = Take;
    it->second.Context = Context;
    if (!fresh)
        return;
    for (int kind : Kinds)
        it->second.Before[kind] = XESetWireToEvent(Connection, kind, &Read);
}

void StopTaking(Display *Connection) {
    auto it = Takers().find(Connection);
    if (it == Takers().end())
        return;
    for (int kind : Kinds)
        XESetWireToEvent(Connection, kind, it->second.Before[kind]);
    Takers().erase(it);
}

} // namespace xreadhold
