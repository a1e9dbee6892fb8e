// Selection, mouse and keyboard of the thumbnail view.
#include "image/views/thumbs/thumb_view.h"

#include "image/views/effects/transition_effects.h"
#include "platform/ui/messages.h"

#include <algorithm>

int TPxImageMView::ImageAtPos(int X, int Y) const {
    return FGrid.ImageAtPos(X, Y, FViewX, FViewY, FCells, ClientWidth());
}

bool TPxImageMView::IsSelected(int Index) const {
    return std::find(FMultiSelected.begin(), FMultiSelected.end(), Index) != FMultiSelected.end();
}

void TPxImageMView::SelectItem(int Index) {
    FClickChanged = false;
    if (FPlaying || !Valid(Index))
        return;
    if (Valid(FSelected))
        DropCache(*FItems[size_t(FSelected)]);
    ReturnSelectedBitmap();
    if (FEnableMultiSelect) {
        if (!FExtend) {
            FMultiSelected.clear();
        } else if (auto at = std::find(FMultiSelected.begin(), FMultiSelected.end(), Index);
                   at != FMultiSelected.end()) {
            // Ctrl or Shift on a listed item takes it out of the list.
            FMultiSelected.erase(at);
            DropCache(*FItems[size_t(Index)]);
            FClickChanged = true;
            if (!FKeepSelection) {
                FSelected = -1;
                return;
            }
        }
        FMultiSelected.push_back(Index);
    }
    FSelected = Index;
    DropCache(*FItems[size_t(Index)]);
    NotifyAttached();
    FClickChanged = true;
}

void TPxImageMView::Deselect() {
    if (Valid(FSelected))
        DropCache(*FItems[size_t(FSelected)]);
    ReturnSelectedBitmap();
    FSelected = -1;
    if (FEnableMultiSelect)
        FMultiSelected.clear();
}

void TPxImageMView::SetSelectedImage(int Index) {
    if (FPlaying || !Valid(Index) || (Index == FSelected && !FExtend))
        return;
    const bool listed = IsSelected(Index);
    SelectItem(Index);
    UpdateView();
    if (!listed)
        ImageSelected();
}

void TPxImageMView::SelectAtPos(int X, int Y, TShiftState Shift) {
    FExtend = Shift.Contains(ssShift) || Shift.Contains(ssCtrl);
    const int index = ImageAtPos(X, Y);
    if (index >= 0) {
        const int s = FSelected;
        if (Shift.Contains(ssShift) && s >= 0 && (index != s || (FExtend && FEnableMultiSelect))) {
            if (MultiSelectionOptions.Contains(pxmoRegion)) {
                const TPxThumbCell &a = FCells[size_t(s)], &b = FCells[size_t(index)];
                const int r0 = std::min(a.Row, b.Row), r1 = std::max(a.Row, b.Row);
                const int c0 = std::min(a.Column, b.Column), c1 = std::max(a.Column, b.Column);
                for (int i = 0; i < GetImageCount(); ++i) {
                    const TPxThumbCell &c = FCells[size_t(i)];
                    if (c.Row >= r0 && c.Row <= r1 && c.Column >= c0 && c.Column <= c1 && i != s && i != index &&
                        !IsSelected(i))
                        SelectItem(i);
                }
            } else {
                const int step = s < index ? 1 : -1;
                for (int i = s + step; i != index; i += step)
                    if (!IsSelected(i))
                        SelectItem(i);
            }
        }
        SelectItem(index);
        if (VisibleSelection)
            UpdateView();
        NotifyAttached();
    }
    FExtend = false;
}

bool TPxImageMView::CellFullyVisible(int Index) const {
    const TPxThumbCell &c = FCells[size_t(Index)];
    const int l = c.Left - FViewX, t = c.Top - FViewY;
    return l >= 0 && t >= 0 && l + ThumbWidth() <= ClientWidth() && t + ThumbHeight() <= ClientHeight();
}

void TPxImageMView::ScrollRowIntoView(int Index, bool Down) {
    if (!Valid(Index) || CellFullyVisible(Index))
        return;
    const TPxThumbCell &c = FCells[size_t(Index)];
    if (Down) {
        SetViewY(c.Top + ThumbHeight() + VertBorder() - ClientHeight());
        if (!CellFullyVisible(Index))
            SetViewX(c.Left + ThumbWidth() + HorizBorder() - ClientWidth());
    } else {
        SetViewY(c.Top - VertBorder());
        if (!CellFullyVisible(Index))
            SetViewX(c.Left - HorizBorder());
    }
}

void TPxImageMView::MoveSelection(TPxMoveKind Kind) {
    const int count = GetImageCount();
    if (count == 0)
        return;
    const int columns = std::max(FGrid.Columns(ClientWidth()), 1);
    const int page = columns * std::max((ClientHeight() - VertBorder()) / (VertBorder() + ThumbHeight()), 1);
    const int s = FSelected;
    const bool oneRow = GridWidth() == 0;
    switch (Kind) {
    case pxmPrevious:
        if (s >= 0) {
            SetSelectedImage(s - 1);
            if (FSelected == s - 1 && !CellFullyVisible(FSelected)) {
                const TPxThumbCell &c = FCells[size_t(FSelected)];
                SetViewXY(c.Left - HorizBorder(), c.Top - VertBorder());
            }
        }
        break;
    case pxmNext:
        SetSelectedImage(s + 1);
        if (FSelected == s + 1 && !CellFullyVisible(FSelected)) {
            const TPxThumbCell &c = FCells[size_t(FSelected)];
            SetViewXY(c.Left + ThumbWidth() + HorizBorder() - ClientWidth(),
                      c.Top + ThumbHeight() + VertBorder() - ClientHeight());
        }
        break;
    case pxmRowUp:
        if (s >= 0) {
            SetSelectedImage(oneRow ? s - 1 : std::max(s - columns, 0));
            ScrollRowIntoView(FSelected, false);
        }
        break;
    case pxmRowDown:
        SetSelectedImage(oneRow ? s + 1 : std::min(s + columns, count - 1));
        ScrollRowIntoView(FSelected, true);
        break;
    case pxmFirst:
        SetSelectedImage(0);
        if (!CellFullyVisible(0))
            SetViewXY(0, 0);
        break;
    case pxmLast:
        SetSelectedImage(count - 1);
        ScrollRowIntoView(FSelected, true);
        break;
    case pxmPageDown:
        SetSelectedImage(s + page);
        ScrollRowIntoView(FSelected, true);
        break;
    case pxmPageUp:
        if (s >= 0) {
            SetSelectedImage(s - page);
            ScrollRowIntoView(FSelected, false);
        }
        break;
    }
}

void TPxImageMView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPxView::MouseDown(Button, Shift, X, Y);
    // The second press of a double click changes nothing.
    if (Shift.Contains(ssDouble))
        return;
    if (CanFocus() && HandleAllocated())
        SetFocus();
    FDownPoint = {X, Y};
    FDownOrigin = {FViewX, FViewY};
    FDownIndex = FDragIndex = ImageAtPos(X, Y);
    FDragged = FClickChanged = false;
    FButtonDown = true;
    if (Button == mbLeft && MouseInteract.Contains(mmiSelect) && !MultiSelectionOptions.Contains(pxmoSelectOnMouseUp) &&
        !IsSelected(FDownIndex)) {
        SelectAtPos(X, Y, Shift);
        ImageSelected();
    }
}

void TPxImageMView::MouseMove(TShiftState Shift, int X, int Y) {
    TPxView::MouseMove(Shift, X, Y);
    if (!FButtonDown)
        return;
    if (MouseInteract.Contains(mmiSelect) && FEnableMultiSelect) {
        const int index = ImageAtPos(X, Y);
        if (index >= 0 && index != FDragIndex) {
            FDragIndex = index;
            const bool listed = IsSelected(index);
            Deselect();
            FKeepSelection = true;
            SelectItem(FDownIndex >= 0 ? FDownIndex : 0);
            TShiftState shift;
            shift.Include(ssShift);
            SelectAtPos(X, Y, shift);
            FKeepSelection = false;
            FDragged = true;
            if (!listed)
                ImageSelected();
        }
    }
    if (MouseInteract.Contains(mmiScroll))
        SetViewXY(FDownOrigin.x + FDownPoint.x - X, FDownOrigin.y + FDownPoint.y - Y);
}

void TPxImageMView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPxView::MouseUp(Button, Shift, X, Y);
    if (!FButtonDown)
        return;
    FButtonDown = false;
    if (FPlaying || Button != mbLeft)
        return;
    if (MultiSelectionOptions.Contains(pxmoSelectOnMouseUp)) {
        if (MouseInteract.Contains(mmiSelect) && !FDragged) {
            SelectAtPos(X, Y, Shift);
            ImageSelected();
        }
    } else if (MouseInteract.Contains(mmiSelect) && !FClickChanged) {
        SelectAtPos(X, Y, Shift);
    }
    if (MouseInteract.Contains(mmiScroll))
        SetViewXY(FDownOrigin.x + FDownPoint.x - X, FDownOrigin.y + FDownPoint.y - Y);
}

void TPxImageMView::KeyDown(unsigned short &Key, TShiftState Shift) {
    TPxView::KeyDown(Key, Shift);
    if (FPlaying || !KeyInteract.Contains(mkiMoveSelected))
        return;
    TPxMoveKind kind;
    switch (Key) {
    case VK_LEFT:
        kind = pxmPrevious;
        break;
    case VK_RIGHT:
        kind = pxmNext;
        break;
    case VK_UP:
        kind = pxmRowUp;
        break;
    case VK_DOWN:
        kind = pxmRowDown;
        break;
    case VK_HOME:
        kind = pxmFirst;
        break;
    case VK_END:
        kind = pxmLast;
        break;
    case VK_NEXT:
        kind = pxmPageDown;
        break;
    case VK_PRIOR:
        kind = pxmPageUp;
        break;
    default:
        return;
    }
    const bool extend = FEnableMultiSelect && (Shift.Contains(ssShift) || Shift.Contains(ssCtrl));
    FExtend = FKeepSelection = extend;
    MoveSelection(kind);
    FExtend = FKeepSelection = false;
    UpdateView();
}

void TPxImageMView::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY: {
        const unsigned code = unsigned(Message.WParam);
        Message.Result = code >= VK_PRIOR && code <= VK_DOWN ? 1 : 0;
        return;
    }
    case WM_MOUSEWHEEL: {
        const int step = ThumbHeight() + VertBorder();
        SetViewY(FViewY + (GET_WHEEL_DELTA_WPARAM(Message.WParam) > 0 ? -step : step));
        Message.Result = 1;
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        ScrollMessage(Message.Msg == WM_HSCROLL, LOWORD(LPARAM(Message.WParam)), HIWORD(LPARAM(Message.WParam)));
        return;
    case PXM_THUMBLOADED:
        TakeLoaded();
        return;
    case WM_TIMER:
        if (Message.WParam == 1) {
            PlayStep();
            return;
        }
        TPxView::WndProc(Message);
        return;
    case WM_ERASEBKGND:
        // The back buffer covers the whole client.
        Message.Result = 0;
        return;
    case WM_SIZE:
        // A transition drawn for the old size would be left half over the new layout.
        FTransition->Stop();
        TPxView::WndProc(Message);
        UpdateView();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TPxView::WndProc(Message);
        Invalidate();
        return;
    default:
        TPxView::WndProc(Message);
    }
}
