// How errors of the X protocol are met in this process. Xlib's own handler ends the process on any
// error, taking unsaved work with it. One handler, installed once, passes over every error of the
// connections named here (whose requests are about other programs' windows, which may go away at any
// moment) and, once the display asks, on every connection an error about a window or drawable that is
// gone: another program (a window manager, a tool) may destroy one of ours while requests are on their
// way to it. Every other error goes where it went before.
#pragma once

#include <functional>

struct _XDisplay;

namespace xerrors {

// From now on, errors about windows and drawables that are gone are passed over on every connection.
void PassOverVanishedWindows();
// Every error of Connection is passed over until StopPassingOverErrorsOf.
void PassOverErrorsOf(_XDisplay *Connection);
void StopPassingOverErrorsOf(_XDisplay *Connection);
// Action runs once when a connection to the X server breaks (the server ended, the network went), on
// the thread that found it, before Xlib ends the process: the last moment to keep what would be
// lost. It must not use the display.
void WhenConnectionLost(std::function<void()> Action);

} // namespace xerrors
