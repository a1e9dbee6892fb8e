#include "controls/shell/shell_drag.h"

#include "controls/shell/shell_list.h"
#include "controls/shell/shell_menu.h"
#include "controls/shell/shell_tree.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <cstdlib>

namespace shelldrag {
namespace {
constexpr int Threshold = 4; // pixels the mouse moves before a press becomes a drag
TShellDrag *Active = nullptr;

AnsiString ParentOf(const AnsiString &Path) {
    const size_t slash = Path.rfind('/');
    return slash == 0 ? AnsiString("/") : Path.substr(0, slash == AnsiString::npos ? 0 : slash);
}
} // namespace
} // namespace shelldrag

using namespace shelldrag;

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

TShellDrag::TShellDrag(TWinControl *Source) : FSource(Source) {}

TShellDrag::~TShellDrag() {
    if (Active == this)
        Active = nullptr;
}

TShellDrag *TShellDrag::Current() { return Active; }

void TShellDrag::Arm(TPoint Pos, TMouseButton Button) {
    End();
    FState = TState::Armed;
    FStart = Pos;
    FButton = Button;
}

AnsiString TShellDrag::TargetFolder(TPoint Screen, TControl **Target) const {
    TControl *target = FindDragTarget(Screen, false);
    *Target = target;
    if (auto *list = dynamic_cast<TSxCustomShellList *>(target))
        return list->DropFolderAt(list->ScreenToClient(Screen), list == FSource);
    if (auto *tree = dynamic_cast<TSxShellTree *>(target))
        return tree->DropFolderAt(tree->ScreenToClient(Screen));
    return AnsiString();
}

bool TShellDrag::Move(TPoint Pos, const std::function<std::vector<AnsiString>()> &Paths) {
    if (FState == TState::Armed && (std::abs(Pos.x - FStart.x) > Threshold || std::abs(Pos.y - FStart.y) > Threshold)) {
        FPaths = Paths();
        FState = FPaths.empty() ? TState::None : TState::Dragging;
        if (FState == TState::Dragging)
            Active = this;
    }
    if (FState != TState::Dragging)
        return false;
    const TPoint screen = FSource->ClientToScreen(Pos);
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
        Transfer(going, folder, target, DropMoves(Shift), Warn);
        return;
    }
    // The right button asks what to do; the menu outlives neither this drag nor its view.
    stdctrls::CloseMenus();
    if (!FDropMenu)
        FDropMenu = std::make_unique<TPopupMenu>(nullptr);
    FDropMenu->Items()->Clear();
    TControlGuard targetAlive(target);
    auto transfer = [this, going, folder, target, targetAlive, Warn](bool Move) {
        Transfer(going, folder, targetAlive ? target : nullptr, Move, Warn);
    };
    AddShellMenuItem(FDropMenu.get(), "&Copy Here", "", true, [transfer] { transfer(false); });
    AddShellMenuItem(FDropMenu.get(), "&Move Here", "", true, [transfer] { transfer(true); });
    AddShellMenuLine(FDropMenu.get());
    AddShellMenuItem(FDropMenu.get(), "Cancel", "", true, [] {});
    FDropMenu->SetPopupComponent(FSource);
    FDropMenu->Popup(screen.x, screen.y);
}

void TShellDrag::Transfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, TControl *Target, bool Move,
                          const TShellWarn &Warn) {
    TControlGuard alive(FSource);
    TControlGuard targetAlive(Target);
    TransferItems(Paths, Folder, Move, Warn);
    // Both views, and the trees that show either folder, show the result.
    std::vector<TSxShellTree *> trees;
    for (TControl *view : {static_cast<TControl *>(alive ? FSource : nullptr), targetAlive ? Target : nullptr}) {
        if (auto *list = dynamic_cast<TSxCustomShellList *>(view)) {
            list->RefreshList();
            trees.push_back(list->LinkedTree());
        } else if (auto *tree = dynamic_cast<TSxShellTree *>(view)) {
            trees.push_back(tree);
        }
    }
    for (TSxShellTree *tree : trees)
        if (tree) {
            tree->RefreshFolder(Folder);
            for (const AnsiString &path : Paths)
                tree->RefreshFolder(ParentOf(path));
        }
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
