// Dragging one control onto another inside the program. A control that takes part mixes in
// TDragClient. The source starts a drag (on a left press when its DragMode is dmAutomatic, or by
// BeginDrag); its mouse handlers feed the pointer's moves and the release, which ask the client
// control under the pointer whether it accepts and drop on it. The source hears OnStartDrag first
// and OnEndDrag last, with the target (nullptr when nothing took the drop).
#pragma once

#include "platform/ui/controls.h"

#include <functional>

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// X and Y are in the client coordinates of the control the event is fired on.
using TDragOverEvent =
    std::function<void(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept)>;
using TDragDropEvent = std::function<void(TObject *Sender, TObject *Source, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject *Sender)>;
using TEndDragEvent = std::function<void(TObject *Sender, TObject *Target, int X, int Y)>;

class TDragClient {
  public:
    explicit TDragClient(TControl *Self) : FSelf(Self) {}
    virtual ~TDragClient();
    TDragClient(const TDragClient &) = delete;
    TDragClient &operator=(const TDragClient &) = delete;

    TDragMode DragMode = dmManual;
    // Shown while the control under the pointer accepts (crNoDrop elsewhere).
    TCursor DragCursor = crDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    TControl *DragControl() const { return FSelf; }
    // Starts a drag from this control (the mouse must be captured by it, as during a press). With
    // Immediate false the drag begins only once the pointer moved more than Threshold pixels.
    void BeginDrag(bool Immediate, int Threshold = 5);
    bool Dragging() const;
    // Ends the drag without a drop.
    void CancelDrag();

  protected:
    // The source's side, called from its mouse handlers; true while they belong to the drag.
    bool DragMouseDown(TMouseButton Button);
    bool DragMouseMove(TPoint Screen);
    bool DragMouseUp(TPoint Screen);

  private:
    friend class TDragSession;
    // Whether a drop from Source at this client point would be taken (OnDragOver decides; without
    // it, nothing is accepted).
    bool DragOver(TObject *Source, int X, int Y, TDragState State);

    TControl *FSelf;
};
