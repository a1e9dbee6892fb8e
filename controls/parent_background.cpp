// The parent paints through its own erase and paint messages, with the device context as the
// message's parameter, exactly as for its own window; only the origin and the clip differ.
#include "controls/parent_background.h"

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"

void PaintParentBackgroundDC(TControl *Control, HDC DC, bool InvalidateParent) {
    if (!Control || !DC)
        return;
    TWinControl *parent = Control->Parent();
    if (!parent)
        return;
    const bool designing = Control->ComponentState().Contains(csDesigning);
    const int saved = SaveDC(DC);
    {
        const TPoint origin = DC->Origin();
        DC->SetOrigin({origin.x - Control->Left(), origin.y - Control->Top()});
        DC->IntersectClipRect({0, 0, parent->ClientWidth(), parent->ClientHeight()});
        try {
            parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
            parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        } catch (...) {
            // The designer keeps going with a half-painted background; at run time the error is the
            // caller's, after the device context is put back.
            if (!designing) {
                RestoreDC(DC, saved);
                throw;
            }
        }
    }
    RestoreDC(DC, saved);
    if (InvalidateParent && !designing && !dynamic_cast<TCustomControl *>(parent) &&
        !dynamic_cast<TCustomForm *>(parent))
        parent->Invalidate();
}

void PaintParentBackground(TControl *Control, TCanvas *Canvas, bool InvalidateParent) {
    PaintParentBackgroundDC(Control, Canvas ? Canvas->Handle() : nullptr, InvalidateParent);
}
