// The tab strip under the mouse: the scroller, the close button, the hot tab and tab dragging.
#include "controls/sx_tab_control.h"

#include "controls/sx_common.h"
#include "controls/sx_tab_geometry.h"
#include "platform/ui/forms.h"

#include <algorithm>

// --- mouse: scroller, close button, hot tab and dragging ----------------------------------------------

namespace sxcontrols {
namespace {
constexpr std::uintptr_t HotTimerId = 1;
constexpr UINT HotTimerInterval = 60; // how soon a hot tab goes cold after the mouse has left it
} // namespace
} // namespace sxcontrols

void TSxCustomTabControl::ShowTabHint(int Index) {
    const AnsiString tabHint = Index >= 0 && Index < TabCount() ? TabHint(ListIndexOf(Index)) : "";
    if (tabHint.empty() && !FHintSwapped)
        return;
    if (Application)
        Application->CancelHint();
    if (tabHint.empty()) {
        SetHint(FOwnHint);
        FHintSwapped = false;
        return;
    }
    if (!FHintSwapped)
        FOwnHint = Hint();
    FHintSwapped = true;
    SetHint(tabHint);
}

void TSxCustomTabControl::SetHotTab(int Index) {
    if (FHotTab == Index)
        return;
    FHotTab = Index;
    if (FTabHints)
        ShowTabHint(Index);
    if (Index >= 0 && !FHotTimer && HandleAllocated())
        FHotTimer = SetTimer(Handle(), sxcontrols::HotTimerId, sxcontrols::HotTimerInterval) != 0;
    if (Index < 0 && FHotTimer) {
        KillTimer(Handle(), sxcontrols::HotTimerId);
        FHotTimer = false;
    }
    if (FHotTrack)
        Invalidate();
}

void TSxCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const int tab = Button == mbLeft ? IndexOfTabAt(X, Y) : -1;
    if (tab >= 0 && TabAcceptable(tab) && (Enabled() || ComponentState().Contains(csDesigning))) {
        TControlGuard guard(this);
        if (CanFocus() && !Focused())
            SetFocus();
        if (!guard)
            return;
        const int index = ListIndexOf(tab);
        SetTabIndex(index);
        if (guard && FTabIndex == index)
            FireTabClick();
        if (!guard)
            return;
        if (FAllowTabDragging && IndexOfTabAt(X, Y) == SelectedTab())
            FDragFrom = SelectedTab();
    }
    // A disabled tab is not chosen by a click; the press itself still reaches OnMouseDown.
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSxCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomTabControl::MouseMove(Shift, X, Y);
    const int tab = PtInRect(ClientRect(), {X, Y}) ? IndexOfTabAt(X, Y) : -1;
    if (FDragFrom >= 0 && Shift.Contains(ssLeft)) {
        FTabDragging = true;
        // Only another tab can take the dragged one's place.
        const int target = tab == SelectedTab() ? -1 : tab;
        if (target != FDragTarget) {
            FDragTarget = target;
            Invalidate();
        }
    }
    if (FHotTrack || FTabHints)
        SetHotTab(tab);
}

void TSxCustomTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomTabControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const int target = FTabDragging ? FDragTarget : -1;
    EndTabDrag();
    if (target >= 0) {
        MoveActiveTab(ListIndexOf(target));
        const TGeometry g = Geometry();
        FFirstShown = ScrollToShow(g.In, g.Out, FFirstShown, SelectedTab());
        InvalidateLayout();
    }
}

void TSxCustomTabControl::EndTabDrag() {
    const bool shown = FDragTarget >= 0;
    FDragFrom = FDragTarget = -1;
    FTabDragging = false;
    if (shown)
        Invalidate();
}

void TSxCustomTabControl::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (Key == VK_ESCAPE && FTabDragging) {
        EndTabDrag();
        Key = 0;
        return;
    }
    const int n = TabCount();
    if (n > 0 && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        const int back = FTabSequence == tsReverse ? 1 : -1;
        int found = -2;
        switch (Key) {
        case VK_HOME:
            found = NextAcceptableTab(0, 1, false);
            break;
        case VK_END:
            found = NextAcceptableTab(n - 1, -1, false);
            break;
        case VK_LEFT:
        case VK_UP:
            found = NextAcceptableTab(SelectedTab(), back, true);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            found = NextAcceptableTab(SelectedTab(), -back, true);
            break;
        }
        if (found != -2) {
            Key = 0;
            // The change was asked for while searching: no second OnChanging.
            if (found >= 0 && found != SelectedTab()) {
                TControlGuard guard(this);
                SelectWithoutCheck(ListIndexOf(found));
                if (guard)
                    FireTabClick();
            }
            return;
        }
    }
    TCustomControl::KeyDown(Key, Shift);
}

bool TSxCustomTabControl::TabAcceptable(int Index) const {
    if (Index < 0 || Index >= TabCount())
        return false;
    const TSxTabData *tab = ShownTab(Index);
    return tab->Visible && (tab->Enabled || ComponentState().Contains(csDesigning));
}

void TSxCustomTabControl::TabsChanged() {
    KeepCurrentTabAcceptable();
    TCustomTabControl::TabsChanged();
    if (HandleAllocated())
        PlaceButtons();
}

void TSxCustomTabControl::KeepCurrentTabAcceptable() {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    if (TabCount() == 0) {
        FTabIndex = -1;
        return;
    }
    if (FTabIndex < 0 || FTabIndex >= FTabs->Count()) {
        FTabIndex = -1;
        return;
    }
    auto acceptable = [&](int I) {
        const TSxTabData *tab = FTabs->Items(I);
        return tab->Visible && (tab->Enabled || ComponentState().Contains(csDesigning));
    };
    if (acceptable(FTabIndex))
        return;
    int next = -1;
    for (int i = FTabIndex + 1; i < FTabs->Count() && next < 0; ++i)
        if (acceptable(i))
            next = i;
    for (int i = FTabIndex - 1; i >= 0 && next < 0; --i)
        if (acceptable(i))
            next = i;
    SelectWithoutCheck(next);
}

int TSxCustomTabControl::NextAcceptableTab(int Start, int Step, bool FromCurrent) {
    const int n = TabCount(), current = SelectedTab();
    // Without a current tab the arrows start from either end.
    int i = FromCurrent && Start < 0 ? (Step > 0 ? -1 : n) : Start;
    for (int k = 0; k < n; ++k) {
        if (FromCurrent || k > 0)
            i = ((i + Step) % n + n) % n;
        if (i == current)
            return -1;
        if (TabAcceptable(i) && CanChangeTo(ListIndexOf(i)))
            return i;
    }
    return -1;
}

void TSxCustomTabControl::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_TIMER:
        if (Message.WParam == sxcontrols::HotTimerId) {
            // The mouse may have left without a move over the control: check where it is now.
            TPoint p;
            GetCursorPos(p);
            p = ScreenToClient(p);
            if (!PtInRect(ClientRect(), p) || IndexOfTabAt(p.x, p.y) < 0)
                SetHotTab(-1);
            return;
        }
        break;
    case CM_DIALOGCHAR:
        // The first enabled tab with the accelerator takes it; a disabled one never does.
        if (CanFocus())
            for (int i = 0; i < TabCount(); ++i)
                if (TabAcceptable(i) && stdctrls::IsAccelerator(char32_t(Message.WParam), TabCaption(i))) {
                    Message.Result = 1;
                    TControlGuard guard(this);
                    SetFocus();
                    if (!guard || !Focused())
                        return;
                    const int index = ListIndexOf(i);
                    SetTabIndex(index);
                    if (guard && FTabIndex == index)
                        FireTabClick();
                    return;
                }
        // Past the plain tab control, which would take a disabled tab's accelerator.
        TCustomControl::WndProc(Message);
        return;
    case CM_COLORCHANGED:
        // With coloured tabs each tab keeps its own colour; only the children hear of the change.
        if (FUseColoredTabs) {
            NotifyControls(CM_PARENTCOLORCHANGED);
            return;
        }
        InvalidateLayout();
        break;
    case CM_PARENTCOLORCHANGED:
        FollowParentColor();
        break;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case CM_MOUSELEAVE:
        SetHotTab(-1);
        if (FDragTarget >= 0) {
            FDragTarget = -1;
            Invalidate();
        }
        break;
    case WM_DESTROY:
        if (FHotTimer)
            KillTimer(Handle(), sxcontrols::HotTimerId);
        FHotTimer = false;
        break;
    }
    TCustomTabControl::WndProc(Message);
}

TColor TSxCustomTabControl::HotBarColor() const {
    if (FHotTrackColorType == htctActual)
        return FHotTrackColor;
    // The complement: a third of the way round the hue circle, full saturation.
    const int hue = HueOf(FHotTrackColor);
    return Hsl240ToRgb(hue < 120 ? hue + 120 : hue - 120, 240, 140);
}
