// Painting what a control's parent shows beneath it, for see-through styled controls.
#pragma once

#include "platform/graphics/canvas.h"

class TControl;

// Asks the parent to erase and paint itself into DC, shifted so that the part under the control
// lands on it; nothing without a parent. With InvalidateParent, a parent that is neither a custom
// control nor a form is invalidated afterwards (outside design time).
void PaintParentBackgroundDC(TControl *Control, HDC DC, bool InvalidateParent);
void PaintParentBackground(TControl *Control, TCanvas *Canvas, bool InvalidateParent);
