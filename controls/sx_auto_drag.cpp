#include "controls/sx_auto_drag.h"

#include "platform/ui/messages.h"

const TEnumInfo DragModeInfo("TDragMode", {"dmManual", "dmAutomatic"});

bool TSxAutoDrag::AutoDragMessage(TMessage &Message) {
    TControl *self = DragControl();
    const TPoint screen = self->ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    auto release = [self] {
        if (GetCaptureControl() == self)
            SetCaptureControl(nullptr);
    };
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (self->DragKind() != dkDrag || self->ComponentState().Contains(csDesigning) || DragMode != dmAutomatic)
            return false;
        if (FAfterMove) {
            BeginDrag(false);
            return false; // the press goes on to the control
        }
        DragMouseDown(mbLeft);
        // The press is the drag's alone; the focus comes along so that Escape reaches the control.
        if (auto *w = dynamic_cast<TWinControl *>(self); w && w->CanFocus())
            w->SetFocus();
        SetCaptureControl(self);
        return true;
    case WM_MOUSEMOVE:
        return DragMouseMove(screen);
    case WM_LBUTTONUP:
        // A press that never became a drag is a click, and the control has its release.
        if (!DragMouseUp(screen))
            return false;
        release();
        return true;
    case WM_KEYDOWN:
        if (Message.WParam != VK_ESCAPE || !Dragging())
            return false;
        CancelDrag();
        release();
        return true;
    default:
        return false;
    }
}
