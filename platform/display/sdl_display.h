// The desktop display: each top-level window is a real window on the desktop (SDL2 on X11 or
// Wayland). Input, resizing, exposure, activation, the text clipboard and cursors map onto the
// window manager. SDL stays inside sdl_display.cpp.
#pragma once

#include "platform/ui/display.h"

#include <memory>

class TSdlDisplay;

// Opens the desktop display and makes it current; nullptr (and the reason in Why) when there is no
// display to open.
std::unique_ptr<TDisplay> OpenDesktopDisplay(AnsiString &Why);
