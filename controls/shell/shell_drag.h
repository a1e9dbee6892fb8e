// Dragging file-system items from a shell view (the list's selection, a tree's folder) into a
// folder of a shell view: pressed on an item, started once the mouse has moved a few pixels,
// dropped where the button is let go. A drop copies; Shift (without Ctrl) moves, by rename within
// one file system only; a drag with the right button asks with a menu instead. The cursor tells
// whether the folder under it takes the items, and a view held near its top or
// bottom edge scrolls. Escape or the other button ends it without a drop. A drag that leaves the
// program's windows is offered to the program under the pointer as a list of files; files dragged
// in from other programs go into the folder under the pointer by the same rules.
#pragma once

#include "controls/shell/shell_file_ops.h"
#include "platform/ui/controls.h"
#include "platform/ui/external_drag.h"

#include <memory>
#include <vector>

class TPopupMenu;
class TTimer;

// What a drag may do with an item, as the views offer it.
constexpr int ShellEffectCopy = 1, ShellEffectMove = 2, ShellEffectLink = 4;
// The effects an item's folder allows: copy when it can be read, move when its folder can be
// written (not for the root of the file system), link for any existing item; all three when the item is gone.
int ItemAllowedEffects(const AnsiString &Path);

class TShellDrag {
  public:
    explicit TShellDrag(TWinControl *Source);
    ~TShellDrag();
    // A press (client point) that may start a drag. The drag holds the mouse for its view from
    // then (right button) or from its start (left) until it ends.
    // Allowed: the ShellEffect bits the items allow; a drop that asks for another does nothing.
    void Arm(TPoint Pos, TMouseButton Button = mbLeft, int Allowed = ShellEffectCopy | ShellEffectMove | ShellEffectLink);
    // The mouse moved with the button down (Shift: the keys held with it); Paths gives the items
    // when the drag starts. True while a drag is under way.
    bool Move(TPoint Pos, TShiftState Shift, const std::function<std::vector<AnsiString>()> &Paths);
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

    // A drag from another program over this drag's view, and its drop: see TForeignDropTarget.
    TDropAction ForeignOver(TPoint Screen, TDropAction Proposed);
    void ForeignLeave();
    void ForeignDrop(TPoint Screen, TDropAction Action, const std::vector<AnsiString> &Paths,
                     std::function<void(TDropAction)> Done);
    // The view the drag belongs to.
    TWinControl *Source() const { return FSource; }

  private:
    // The folder a drop at a screen point goes into, and the view that shows it. Foreign: the
    // items come from another program, so empty space of the source view is a folder too.
    AnsiString TargetFolder(TPoint Screen, TControl **Target, bool Foreign = false) const;
    void End();
    // Takes the mouse for the view unless a control holds it already.
    void Capture();
    // Copies or moves the items into Folder, then refreshes the views that show either side.
    // Returns what was done (None: nothing arrived; Copy also for a move that had to copy).
    TDropAction Transfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, TControl *Target, bool Move,
                         const TShellWarn &Warn);
    // Opens the drop menu at a screen point; Done (when set) hears what the choice did.
    void AskAndTransfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, TControl *Target, TPoint Screen,
                        const TShellWarn &Warn, std::function<void(TDropAction)> Done);
    // What the drag offers to other programs.
    TOutgoingDrag Outgoing() const;
    // Shows the item or node under a screen point of a view as the drop target (none when Fits is
    // false), and clears what another view showed.
    void Highlight(TControl *View, TPoint Screen, bool Fits);
    // Scrolls the view under a screen point one line when the point is near its top or bottom
    // edge; false when it is not.
    bool ScrollAt(TPoint Screen);
    std::unique_ptr<TTimer> FScrollTimer;
    std::unique_ptr<TPopupMenu> FDropMenu;
    TMouseButton FButton = mbLeft;
    int FAllowed = ShellEffectCopy | ShellEffectMove | ShellEffectLink;
    TWinControl *FSource;
    TControl *FHighlighted = nullptr;
    TControlGuard FHighlightedAlive{nullptr};
    enum class TState { None, Armed, Dragging } FState = TState::None;
    TPoint FStart{};
    std::vector<AnsiString> FPaths;
    // The drag is outside the program's windows, offered as FOutgoing; FOutsideStint lives as long
    // as that lasts, so that only a drag given up out there ends this drag.
    bool FOutside = false;
    std::shared_ptr<TShellDrag *> FOutsideStint;
    // The drag took the mouse for its view.
    bool FCaptured = false;
    TOutgoingDrag FOutgoing;
};
