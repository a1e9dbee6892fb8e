// The colour a snapshot of a top-level window shows at a point of the screen.
#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"
#include "platform/ui/window_manager.h"

inline TColorRef SnapshotPixel(const TSurface &Shot, HWND Top, TPoint Screen) {
    TRect w;
    GetWindowRect(Top, w);
    return PixelToRGB(Shot.Pixel(Screen.x - w.Left, Screen.y - w.Top));
}
