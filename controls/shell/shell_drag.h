// Dragging file-system items from a shell view (the list's selection, a tree's folder) into a
// folder of a shell view: pressed on an item, started once the mouse has moved a few pixels,
// dropped where the button is let go. A drop copies; Shift (without Ctrl) moves, by rename within
// one file system only; a drag with the right button asks with a menu instead. The cursor tells
// whether the folder under it takes the items, and a view held near its top or
// bottom edge scrolls. Escape or the other button ends it without a drop.
#pragma once

#include "controls/shell/shell_file_ops.h"
#include "platform/ui/controls.h"

#include <memory>
#include <vector>

class TPopupMenu;
class TTimer;

class TShellDrag {
  public:
    explicit TShellDrag(TWinControl *Source);
    ~TShellDrag();
    // A press (client point) that may start a drag.
    void Arm(TPoint Pos, TMouseButton Button = mbLeft);
    // The mouse moved with the button down; Paths gives the items when the drag starts. True while
    // a drag is under way.
    bool Move(TPoint Pos, const std::function<std::vector<AnsiString>()> &Paths);
    // The button was let go: the items go into the folder under the point. Warn tells what was
    // refused or failed.
    void Drop(TPoint Pos, TShiftState Shift, const TShellWarn &Warn);
    // Whether a drop with these keys moves rather than copies: only Shift asks for it, Ctrl copies.
    static bool DropMoves(TShiftState Shift) { return Shift.Contains(ssShift) && !Shift.Contains(ssCtrl); }
    void Cancel();
    bool Armed() const { return FState == TState::Armed; }
    bool Dragging() const { return FState == TState::Dragging; }
    // The button the drag was started with.
    TMouseButton Button() const { return FButton; }
    // The menu a drop with the right button opened ("Copy Here", "Move Here", "Cancel"); null
    // before the first.
    TPopupMenu *DropMenu() const { return FDropMenu.get(); }
    // The drag under way in the program, if any.
    static TShellDrag *Current();
    // How near an edge the mouse scrolls a view, and how often.
    static constexpr int ScrollZone = 20;
    static constexpr unsigned ScrollInterval = 100;

  private:
    // The folder a drop at a screen point goes into, and the view that shows it.
    AnsiString TargetFolder(TPoint Screen, TControl **Target) const;
    void End();
    // Copies or moves the items into Folder, then refreshes the views that show either side.
    void Transfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, TControl *Target, bool Move,
                  const TShellWarn &Warn);
    // Shows the item or node under a screen point of a view as the drop target (none when Fits is
    // false), and clears what another view showed.
    void Highlight(TControl *View, TPoint Screen, bool Fits);
    // Scrolls the view under a screen point one line when the point is near its top or bottom
    // edge; false when it is not.
    bool ScrollAt(TPoint Screen);
    std::unique_ptr<TTimer> FScrollTimer;
    std::unique_ptr<TPopupMenu> FDropMenu;
    TMouseButton FButton = mbLeft;
    TWinControl *FSource;
    TControl *FHighlighted = nullptr;
    TControlGuard FHighlightedAlive{nullptr};
    enum class TState { None, Armed, Dragging } FState = TState::None;
    TPoint FStart{};
    std::vector<AnsiString> FPaths;
};
