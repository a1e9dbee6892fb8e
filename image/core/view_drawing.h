// Drawing pieces of the image views: a two-colour frame and the two strips of the soft-shadow
// background; the views' scroll-bar and mouse-wheel settings.
#pragma once

#include "platform/core/object.h"
#include "platform/graphics/colors.h"

#include <cstdint>

class TCanvas;

// Light colour on the left and top lines, shadow colour on the bottom and right ones (each line
// leaves out its end point).
void Draw3DFrame(TCanvas *Canvas, int Left, int Top, int Right, int Bottom, TColor Light, TColor Shadow);
// The soft shadow's right strip (x1..x2 wide) and bottom strip (y1..y2 thick); kind 2 is the one
// the views use, other kinds draw nothing.
void DrawShadowRightEdge(TCanvas *Canvas, int X1, int Y1, int X2, int Y2, int Kind);
void DrawShadowBottomEdge(TCanvas *Canvas, int X1, int Y1, int X2, int Y2, int Kind);

class TPxScrollBarParams : public TObject {
  public:
    int32_t LineStep = -1; // -1: one picture pixel at the current zoom
    int32_t PageStep = -1; // -1: the client extent
    bool Tracking = true;
};

class TPxMouseWheelParams : public TObject {
  public:
    bool InvertDirection = false;
    uint8_t Action = 2;    // 0 nothing, 1 scroll, 2 zoom
    uint8_t Variation = 1; // 0 absolute amount, 1 percentage
    int32_t Value = 8;
    uint8_t ZoomPosition = 0; // 0 keeps the client centre, else the pointer's point
};
