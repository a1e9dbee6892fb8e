// Events of a connection taken as Xlib reads them, before they join its queue. A library that reads
// the connection and handles what it read at once (SDL's pump handles every event it finds, also
// those that came in while it waited on a reply of the server) can otherwise handle a later event
// ahead of earlier ones the program keeps aside for a moment.
#pragma once

union _XEvent;
struct _XDisplay;

namespace xreadhold {

// Take is asked about each event of the kinds input, focus, crossing, exposure, resize and reparenting
// that Xlib reads from Connection from now on, and may change it; an event it takes (true) does not
// join Xlib's queue. Context is handed back to Take. One connection at a time: a call for another
// stops taking from the first.
using TTake = bool (*)(void *Context, _XEvent &Event);
void TakeAsRead(_XDisplay *Connection, TTake Take, void *Context);
// Events are left to Xlib's queue again.
void StopTaking(_XDisplay *Connection);

} // namespace xreadhold
