#include "platform/display/x_read_hold.h"

// Xlib's internal header, for its hook on reading events.
#include <X11/Xlibint.h>

namespace xreadhold {
namespace {

using TWireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

// The kinds whose order the program keeps: what the user does and what the window is. Others (client
// messages, properties, selections, mappings) stay with Xlib: its own input-method code and SDL's
// waits look for some of them, and a wait must find them in the queue.
constexpr int Kinds[] = {KeyPress,    KeyRelease, ButtonPress,  ButtonRelease, MotionNotify,    EnterNotify,
                         LeaveNotify, FocusIn,    FocusOut,     KeymapNotify,  Expose,          ConfigureNotify,
                         ReparentNotify};

// The one connection events are taken from (the display's), and from whom; only the thread that
// reads it (SDL's, the UI thread) installs, removes and is called.
struct TTaker {
    Display *Connection = nullptr;
    TTake Take = nullptr;
    void *Context = nullptr;
    TWireToEvent Before[LASTEvent] = {};
} Taker;

Bool Read(Display *X, XEvent *Event, xEvent *Wire) {
    const Bool queued = Taker.Before[Wire->u.u.type & 0x7f](X, Event, Wire);
    return queued && X == Taker.Connection && Taker.Take(Taker.Context, *Event) ? False : queued;
}

} // namespace

void TakeAsRead(Display *Connection, TTake Take, void *Context) {
    if (Taker.Connection && Taker.Connection != Connection)
        StopTaking(Taker.Connection);
    Taker.Take = Take;
    Taker.Context = Context;
    if (Taker.Connection == Connection)
        return;
    Taker.Connection = Connection;
    for (int kind : Kinds)
        Taker.Before[kind] = XESetWireToEvent(Connection, kind, &Read);
}

void StopTaking(Display *Connection) {
    if (Taker.Connection != Connection)
        return;
    for (int kind : Kinds)
        XESetWireToEvent(Connection, kind, Taker.Before[kind]);
    Taker = {};
}

} // namespace xreadhold
