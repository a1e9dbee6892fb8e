// Where a tab strip stands in one layout pass: what the layout was given and gave back, the first tab
// shown, the scroll shift and the strip's depth. Shared by the control, its strip and its mouse code.
#pragma once

#include "controls/sx_tab_control.h"
#include "controls/sx_tab_layout.h"

struct TSxCustomTabControl::TGeometry {
    TSxTabLayoutInput In;
    TSxTabLayout Out;
    int First = 0; // the first tab shown
    int Shift = 0; // how far the strip is scrolled
    int Depth = 0; // the strip's depth from the control's edge to the card
    bool Side = false;
};
