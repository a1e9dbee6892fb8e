// The main window's tool-bar pictures, drawn by the program itself: one per command, in the order of
// the tool buttons' image indexes. app/icons/*.png are these pictures as drawn at 48 x 48 (written by
// the app tests into the build folder as tool_icon_N.png and committed from there).
#pragma once

#include "platform/graphics/colors.h"

class TCanvas;

enum class TToolIcon { New, Open, SaveAs, BuildSearch, HtmlSettings, Advertising, Preview, Upload, Advanced };
constexpr int ToolIconCount = 9;
// Drawn where the picture is see-through.
constexpr TColor ToolIconMask = TColor(0xFF00FF);

// Draws one picture into a Size x Size square at the canvas's origin, over the mask colour.
void DrawToolIcon(TCanvas *Canvas, TToolIcon Icon, int Size);
