// Drag-and-drop of a framed edit or tree by itself: with DragMode dmAutomatic (and DragKind dkDrag)
// a left press starts a drag of the control instead of selecting (a tree selects on the press and
// starts the drag once the pointer has moved, as a tree's own drag does); the control under the
// pointer that accepts (its OnDragOver) shows the source's DragCursor and takes the drop on the
// release; Escape gives the drag up. The edits and trees are also drop targets for such drags.
#pragma once

#include "platform/core/properties.h"
#include "platform/ui/control_drag.h"

extern const TEnumInfo DragModeInfo;

class TSxAutoDrag : public TDragClient {
  public:
    // AfterMove: the press stays the control's and the drag begins once the pointer has moved.
    TSxAutoDrag(TControl *Self, bool AfterMove) : TDragClient(Self), FAfterMove(AfterMove) {}

  protected:
    // Asked first by the control's window procedure; true when the message belonged to the drag.
    bool AutoDragMessage(TMessage &Message);

  private:
    bool FAfterMove;
};

namespace sxcontrols {
// DragMode, DragCursor and the drag events, as a form names them.
template <class T> void PublishAutoDrag(TPublisher<T> &p) {
    p.Enumeration(
         "DragMode", DragModeInfo, [](T *Self) { return Self->DragMode; },
         [](T *Self, TDragMode Value) { Self->DragMode = Value; })
        .Default(dmManual);
    p.Integer(
         "DragCursor", [](T *Self) { return Self->DragCursor; },
         [](T *Self, TCursor Value) { Self->DragCursor = Value; })
        .Idents(CursorIdentMap())
        .Default(crDrag);
    p.Event("OnDragDrop", &T::OnDragDrop);
    p.Event("OnDragOver", &T::OnDragOver);
    p.Event("OnStartDrag", &T::OnStartDrag);
    p.Event("OnEndDrag", &T::OnEndDrag);
}
} // namespace sxcontrols
