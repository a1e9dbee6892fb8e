#include "controls/shell/shell_drag.h"

#include "controls/shell/shell_clipboard_blocks.h"
#include "controls/shell/shell_list.h"
#include "controls/shell/shell_menu.h"
#include "controls/shell/shell_tree.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sxshell {
namespace {
constexpr int Threshold = 4; // pixels the mouse moves before a press becomes a drag
TShellDrag *Active = nullptr;

AnsiString ParentOf(const AnsiString &Path) {
    const size_t slash = Path.rfind('/');
    return slash == 0 ? AnsiString("/") : Path.substr(0, slash == AnsiString::npos ? 0 : slash);
}

bool ReadOnlyFileSystem(const AnsiString &Path) {
    struct statvfs fs {};
    return ::statvfs(Path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

void WarnBox(const AnsiString &Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

// Every shell view's drag; drags from other programs are handled by the one under the pointer.
std::vector<TShellDrag *> &Drags() {
    static std::vector<TShellDrag *> drags;
    return drags;
}

TShellDrag *DragAt(TPoint Screen) {
    TControl *view = FindDragTarget(Screen, false);
    for (TShellDrag *drag : Drags())
        if (view && drag->Source() == view)
            return drag;
    return nullptr;
}

// Drags from other programs reach the shell views through here.
class TShellViewsDropTarget final : public TForeignDropTarget {
  public:
    TDropAction DragOver(TPoint Screen, TDropAction Proposed) override {
        TShellDrag *drag = DragAt(Screen);
        if (FOver && FOver != drag)
            FOver->ForeignLeave();
        FOver = drag;
        return drag ? drag->ForeignOver(Screen, Proposed) : TDropAction::None;
    }
    void DragLeave() override {
        if (FOver)
            FOver->ForeignLeave();
        FOver = nullptr;
    }
    void Drop(TPoint Screen, TDropAction Action, const std::vector<AnsiString> &Paths,
              std::function<void(TDropAction)> Done) override {
        DragLeave();
        if (TShellDrag *drag = DragAt(Screen))
            drag->ForeignDrop(Screen, Action, Paths, std::move(Done));
        else
            Done(TDropAction::None);
    }
    void Forget(TShellDrag *Drag) {
        if (FOver == Drag)
            FOver = nullptr;
    }

  private:
    TShellDrag *FOver = nullptr;
};
TShellViewsDropTarget ViewsTarget;

// Shows what a drop did in the views: the lists and trees given, and the trees that show the
// folders.
void RefreshViews(const std::vector<TControl *> &Views, const std::vector<AnsiString> &Folders) {
    std::vector<TSxShellTree *> trees;
    for (TControl *view : Views) {
        if (auto *list = dynamic_cast<TSxCustomShellList *>(view)) {
            list->RefreshList();
            trees.push_back(list->LinkedTree());
        } else if (auto *tree = dynamic_cast<TSxShellTree *>(view)) {
            trees.push_back(tree);
        }
    }
    for (TSxShellTree *tree : trees)
        if (tree)
            for (const AnsiString &folder : Folders)
                tree->RefreshFolder(folder);
}
} // namespace
} // namespace sxshell

using namespace sxshell;

int ItemAllowedEffects(const AnsiString &Path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(Path.c_str(), ec)))
        return ShellEffectCopy | ShellEffectMove | ShellEffectLink;
    int effects = ShellEffectLink;
    if (::access(Path.c_str(), R_OK) == 0)
        effects |= ShellEffectCopy;
    const AnsiString folder = ParentOf(Path);
    if (Path != "/" && ::access(folder.c_str(), W_OK | X_OK) == 0 && !ReadOnlyFileSystem(folder))
        effects |= ShellEffectMove;
    return effects;
}

bool TShellDrag::ScrollAt(TPoint Screen) {
    TControl *view = FindDragTarget(Screen, false);
    if (!dynamic_cast<TSxCustomShellList *>(view) && !dynamic_cast<TSxShellTree *>(view))
        return false;
    auto *w = static_cast<TWinControl *>(view);
    const TPoint p = w->ScreenToClient(Screen);
    const int code = p.y < ScrollZone ? SB_LINEUP : p.y >= w->ClientHeight() - ScrollZone ? SB_LINEDOWN : -1;
    if (code < 0)
        return false;
    w->Perform(WM_VSCROLL, WPARAM(code), 0);
    return true;
}

TShellDrag::TShellDrag(TWinControl *Source) : FSource(Source) {
    Drags().push_back(this);
    if (!ForeignDropTarget())
        SetForeignDropTarget(&ViewsTarget);
}

TShellDrag::~TShellDrag() {
    // A view that goes during a drag outside takes the drag back from the other program.
    if (FOutside)
        if (TDisplay *display = CurrentDisplay())
            display->LeaveOutside();
    if (Active == this)
        Active = nullptr;
    ViewsTarget.Forget(this);
    std::erase(Drags(), this);
    if (Drags().empty() && ForeignDropTarget() == &ViewsTarget)
        SetForeignDropTarget(nullptr);
}

TShellDrag *TShellDrag::Current() { return Active; }

void TShellDrag::Arm(TPoint Pos, TMouseButton Button, int Allowed) {
    End();
    FAllowed = Allowed;
    FState = TState::Armed;
    FStart = Pos;
    FButton = Button;
    // The right button does not hold the mouse by itself; a drag onto another view needs it.
    if (Button == mbRight)
        Capture();
}

void TShellDrag::Capture() {
    if (!GetCaptureControl()) {
        SetCaptureControl(FSource);
        FCaptured = true;
    }
}

AnsiString TShellDrag::TargetFolder(TPoint Screen, TControl **Target, bool Foreign) const {
    TControl *target = FindDragTarget(Screen, false);
    *Target = target;
    if (auto *list = dynamic_cast<TSxCustomShellList *>(target))
        return list->DropFolderAt(list->ScreenToClient(Screen), list == FSource && !Foreign);
    if (auto *tree = dynamic_cast<TSxShellTree *>(target))
        return tree->DropFolderAt(tree->ScreenToClient(Screen));
    return AnsiString();
}

bool TShellDrag::Move(TPoint Pos, TShiftState Shift, const std::function<std::vector<AnsiString>()> &Paths) {
    if (FState == TState::Armed && (std::abs(Pos.x - FStart.x) > Threshold || std::abs(Pos.y - FStart.y) > Threshold)) {
        FPaths = Paths();
        FState = FPaths.empty() ? TState::None : TState::Dragging;
        if (FState == TState::Dragging) {
            Active = this;
            // The mouse stays with the view, also beyond the program's windows.
            Capture();
        }
    }
    if (FState != TState::Dragging)
        return false;
    const TPoint screen = FSource->ClientToScreen(Pos);
    TDisplay *display = CurrentDisplay();
    if (display && display->OutsideAt(screen)) {
        // Outside the program's windows: the program under the pointer decides.
        if (!FOutside) {
            Highlight(nullptr, {}, false);
            FOutside = true;
            FOutsideStint = std::make_shared<TShellDrag *>(this);
            FOutgoing = Outgoing();
        }
        const TDropAction action = FButton == mbRight ? TDropAction::Ask
                                   : DropMoves(Shift) ? TDropAction::Move
                                                      : TDropAction::Copy;
        const bool takes = display->DragOutside(screen, FOutgoing, action) != TDropAction::None;
        Screen->SetCursor(takes ? crDrag : crNoDrop);
        return true;
    }
    if (FOutside) {
        // Back in the program.
        FOutside = false;
        FOutsideStint.reset();
        if (display)
            display->LeaveOutside();
    }
    TControl *target = nullptr;
    const AnsiString folder = TargetFolder(screen, &target);
    if (auto *tree = dynamic_cast<TSxShellTree *>(target))
        tree->DragHover(tree->ScreenToClient(screen));
    // The cursor says yes when something would arrive and nothing would be refused.
    bool moves = false, refused = folder.empty();
    for (size_t i = 0; !refused && i < FPaths.size(); ++i)
        if (ParentOf(FPaths[i]) != folder) {
            moves = true;
            refused = !TransferFault(FPaths[i], folder).empty();
        }
    const bool fits = moves && !refused;
    // Near an edge: one line now, then one every interval while the mouse stays there.
    if (!FScrollTimer || !FScrollTimer->Enabled()) {
        if (ScrollAt(screen)) {
            if (!FScrollTimer) {
                FScrollTimer = std::make_unique<TTimer>(nullptr);
                FScrollTimer->SetInterval(ScrollInterval);
                FScrollTimer->SetOnTimer([this](TObject *) {
                    TPoint cursor{};
                    if (!Dragging() || !GetCursorPos(cursor) || !ScrollAt(cursor))
                        FScrollTimer->SetEnabled(false);
                });
            }
            FScrollTimer->SetEnabled(true);
        }
    }
    Highlight(target, screen, fits);
    Screen->SetCursor(fits ? crDrag : crNoDrop);
    return true;
}

void TShellDrag::Drop(TPoint Pos, TShiftState Shift, const TShellWarn &Warn) {
    if (FState != TState::Dragging) {
        End();
        return;
    }
    if (FOutside) {
        FOutside = false;
        End();
        if (TDisplay *display = CurrentDisplay())
            display->DropOutside();
        return;
    }
    const std::vector<AnsiString> paths = std::move(FPaths);
    End();
    const TPoint screen = FSource->ClientToScreen(Pos);
    TControl *target = nullptr;
    const AnsiString folder = TargetFolder(screen, &target);
    // Items let go over the folder they are in stay where they are.
    std::vector<AnsiString> going;
    for (const AnsiString &path : paths)
        if (ParentOf(path) != folder)
            going.push_back(path);
    if (folder.empty() || going.empty())
        return;
    if (FButton != mbRight) {
        const bool move = DropMoves(Shift);
        if (FAllowed & (move ? ShellEffectMove : ShellEffectCopy))
            Transfer(going, folder, target, move, Warn);
        return;
    }
    AskAndTransfer(going, folder, target, screen, Warn, nullptr);
}

void TShellDrag::AskAndTransfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, TControl *Target,
                                TPoint Screen, const TShellWarn &Warn, std::function<void(TDropAction)> Done) {
    // The right button asks what to do; the menu outlives neither this drag nor its view.
    stdctrls::CloseMenus();
    if (!FDropMenu)
        FDropMenu = std::make_unique<TPopupMenu>(nullptr);
    FDropMenu->Items()->Clear();
    TControlGuard targetAlive(Target);
    // Done is told once: by the item chosen, else (the menu closed by Escape or a click elsewhere)
    // with nothing done, so another program waiting for the answer is not left hanging.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, Done](TDropAction Action) {
        if (*answered)
            return;
        *answered = true;
        if (Done)
            Done(Action);
    };
    auto transfer = [this, Paths, Folder, Target, targetAlive, Warn, answer](bool Move) {
        answer(Transfer(Paths, Folder, targetAlive ? Target : nullptr, Move, Warn));
    };
    AddShellMenuItem(FDropMenu.get(), "&Copy Here", "", "", FAllowed & ShellEffectCopy, [transfer] { transfer(false); });
    AddShellMenuItem(FDropMenu.get(), "&Move Here", "", "", FAllowed & ShellEffectMove, [transfer] { transfer(true); });
    AddShellMenuLine(FDropMenu.get());
    AddShellMenuItem(FDropMenu.get(), "Cancel", "", "", true, [answer] { answer(TDropAction::None); });
    // A chosen item's click follows the closing: the check waits until it has run.
    FDropMenu->OnClosed = [answer] { TThreadDispatcher::Post([answer] { answer(TDropAction::None); }); };
    FDropMenu->SetPopupComponent(FSource);
    FDropMenu->Popup(Screen.x, Screen.y);
}

TDropAction TShellDrag::Transfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, TControl *Target,
                                 bool Move, const TShellWarn &Warn) {
    TControlGuard alive(FSource);
    TControlGuard targetAlive(Target);
    const int arrived = RunTransfer(Paths, Folder, Move, Warn);
    // Both views, and the trees that show either folder, show the result.
    std::vector<AnsiString> folders{Folder};
    for (const AnsiString &path : Paths)
        folders.push_back(ParentOf(path));
    RefreshViews({alive ? FSource : nullptr, targetAlive ? Target : nullptr}, folders);
    if (arrived == 0)
        return TDropAction::None;
    // A move across file systems copies and keeps the original.
    const bool moved = Move && std::none_of(Paths.begin(), Paths.end(), [](const AnsiString &P) {
                           std::error_code ec;
                           return std::filesystem::exists(std::filesystem::symlink_status(P, ec));
                       });
    return moved ? TDropAction::Move : TDropAction::Copy;
}

TOutgoingDrag TShellDrag::Outgoing() const {
    TOutgoingDrag drag;
    drag.Paths = FPaths;
    if (std::optional<TItemIdList> parent = FPaths.empty() ? std::nullopt : PathToIdList(ParentOf(FPaths[0]))) {
        std::vector<TItemIdList> children;
        for (const AnsiString &path : FPaths) {
            std::error_code ec;
            const bool folder = std::filesystem::is_directory(path, ec);
            children.push_back(MakeIdItem(folder ? sikFolder : sikFile, path.substr(path.rfind('/') + 1)));
        }
        drag.IdListBlock = BuildIdListArray(&*parent, children);
    }
    // What the other program did shows in the view the items came from. Told None while still
    // out there, the drag was given up (Escape with the keyboard held for it).
    TControlGuard alive(FSource);
    drag.Finished = [alive, source = FSource, paths = FPaths,
                     stint = std::weak_ptr<TShellDrag *>(FOutsideStint)](TDropAction Performed) {
        if (Performed != TDropAction::None && alive)
            RefreshViews({source}, {ParentOf(paths[0])});
        else if (std::shared_ptr<TShellDrag *> drag = stint.lock())
            (*drag)->Cancel();
    };
    return drag;
}

TDropAction TShellDrag::ForeignOver(TPoint Screen, TDropAction Proposed) {
    TControl *target = nullptr;
    const AnsiString folder = TargetFolder(Screen, &target, true);
    if (auto *tree = dynamic_cast<TSxShellTree *>(target))
        tree->DragHover(tree->ScreenToClient(Screen));
    // What is dragged is known only at the drop; a folder we may write to takes it.
    const bool fits = !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
    ScrollAt(Screen);
    Highlight(target, Screen, fits);
    return fits ? Proposed : TDropAction::None;
}

void TShellDrag::ForeignLeave() { Highlight(nullptr, {}, false); }

void TShellDrag::ForeignDrop(TPoint Screen, TDropAction Action, const std::vector<AnsiString> &Paths,
                             std::function<void(TDropAction)> Done) {
    ForeignLeave();
    TControl *target = nullptr;
    const AnsiString folder = TargetFolder(Screen, &target, true);
    // Items let go over the folder they are in stay where they are.
    std::vector<AnsiString> going;
    for (const AnsiString &path : Paths)
        if (ParentOf(path) != folder)
            going.push_back(path);
    if (folder.empty() || going.empty() || Action == TDropAction::None) {
        Done(TDropAction::None);
        return;
    }
    if (Action == TDropAction::Ask) {
        AskAndTransfer(going, folder, target, Screen, WarnBox, std::move(Done));
        return;
    }
    Done(Transfer(going, folder, target, Action == TDropAction::Move, WarnBox));
}

void TShellDrag::Highlight(TControl *View, TPoint Screen, bool Fits) {
    auto *list = dynamic_cast<TSxCustomShellList *>(View);
    auto *tree = dynamic_cast<TSxShellTree *>(View);
    if (FHighlighted && FHighlighted != View && FHighlightedAlive) {
        if (auto *before = dynamic_cast<TSxCustomShellList *>(FHighlighted))
            before->SetDropItem(nullptr);
        else if (auto *beforeTree = dynamic_cast<TSxShellTree *>(FHighlighted))
            beforeTree->SetDropTarget(nullptr);
    }
    FHighlighted = list || tree ? View : nullptr;
    FHighlightedAlive = TControlGuard(FHighlighted);
    if (list) {
        const TPoint p = list->ScreenToClient(Screen);
        list->SetDropItem(Fits ? list->GetItemAt(p.x, p.y) : nullptr);
    } else if (tree) {
        const TPoint p = tree->ScreenToClient(Screen);
        tree->SetDropTarget(Fits ? tree->GetNodeAt(p.x, p.y) : nullptr);
    }
}

void TShellDrag::Cancel() { End(); }

void TShellDrag::End() {
    FOutsideStint.reset();
    if (FOutside) {
        FOutside = false;
        if (TDisplay *display = CurrentDisplay())
            display->LeaveOutside();
    }
    FOutgoing = {};
    if (FCaptured) {
        FCaptured = false;
        if (GetCaptureControl() == FSource)
            SetCaptureControl(nullptr);
    }
    if (FState == TState::Dragging) {
        Screen->SetCursor(crDefault);
        Highlight(nullptr, {}, false);
    }
    if (FScrollTimer)
        FScrollTimer->SetEnabled(false);
    FState = TState::None;
    FPaths.clear();
    if (Active == this)
        Active = nullptr;
}
