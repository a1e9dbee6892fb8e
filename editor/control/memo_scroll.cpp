// The control's scroll bars: the window's standard bars show TopRow and LeftColumn, and their
// requests scroll the view.
#include "editor/control/ed_memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

void TCustomEdMemo::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars)
        return;
    FScrollBars = Value;
    if (HandleAllocated())
        RecreateWnd();
    UpdateScrollBars();
}

void TCustomEdMemo::SetHideScrollBars(bool Value) {
    if (Value == FHideScrollBars)
        return;
    FHideScrollBars = Value;
    if (Value)
        FSource->TrackLongestLine(true);
    UpdateScrollBars();
}

void TCustomEdMemo::SetHorzMaxPos(int Value) {
    if (Value < 40 || Value > 9999 || Value == FHorzMaxPos)
        return;
    FHorzMaxPos = Value;
    UpdateScrollBars();
}

int TCustomEdMemo::ScrollRowCount() const {
    int last = std::max(0, RowCount() - 1);
    if (FOptions.Contains(moDrawSpecialSymbols) && !FSpecialSymbols->EOFString().empty())
        ++last; // the row of the end-of-text mark
    return last;
}

void TCustomEdMemo::UpdateScrollRanges() {
    if (!HandleAllocated() || FInScrollUpdate)
        return;
    // Showing or hiding a bar resizes the client area, which comes back here.
    FInScrollUpdate = true;
    const bool horz = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vert = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const int oldColumns = VisibleColumns();
    if (vert) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | (FHideScrollBars ? 0 : SIF_DISABLENOSCROLL);
        si.nMin = 0;
        si.nPage = static_cast<UINT>(LastVisibleRow() + 1);
        si.nMax = ScrollRowCount();
        SetScrollInfo(Handle(), SB_VERT, si, true);
    }
    if (horz) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | (FHideScrollBars ? 0 : SIF_DISABLENOSCROLL);
        si.nMin = 0;
        si.nPage = static_cast<UINT>(std::max(VisibleColumns() + 1, 1));
        if (!FHideScrollBars)
            si.nMax = FHorzMaxPos;
        else if (FWordWrap)
            si.nMax = 0; // wrapped rows never need it
        else
            si.nMax = FSource->LongestLineLength();
        SetScrollInfo(Handle(), SB_HORZ, si, true);
    }
    FInScrollUpdate = false;
    if (FWordWrap && VisibleColumns() != oldColumns) {
        const int old = FWrapCount;
        UpdateWrapCount();
        if (old != FWrapCount)
            RewrapLines(0, INT_MAX);
    }
}

void TCustomEdMemo::UpdateScrollPositions() {
    if (!HandleAllocated())
        return;
    const bool horz = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vert = FScrollBars == ssVertical || FScrollBars == ssBoth;
    if (vert && GetScrollPos(Handle(), SB_VERT) != FTopRow)
        SetScrollPos(Handle(), SB_VERT, FTopRow, true);
    if (horz && GetScrollPos(Handle(), SB_HORZ) != FLeftColumn)
        SetScrollPos(Handle(), SB_HORZ, FLeftColumn, true);
}

void TCustomEdMemo::ScrollMessage(int Bar, int Code) {
    if (Visible() && CanFocus() && TabStop() && !ComponentState().Contains(csDesigning) && !Focused())
        SetFocus();
    SCROLLINFO si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(Handle(), Bar, si);
    const bool track = Code == SB_THUMBPOSITION || (Code == SB_THUMBTRACK && FOptions.Contains(moThumbTracking));
    if (Bar == SB_VERT) {
        const int page = std::max(1, ClientHeight() / std::max(1, FLineHeight));
        switch (Code) {
        case SB_LINEUP:
            ScrollRows(-1);
            break;
        case SB_LINEDOWN:
            ScrollRows(1);
            break;
        case SB_PAGEUP:
            ScrollRows(-page);
            break;
        case SB_PAGEDOWN:
            ScrollRows(page);
            break;
        case SB_TOP:
            FSource->FileStart();
            break;
        case SB_BOTTOM:
            FSource->FileEnd();
            break;
        default:
            if (track)
                SetTopRow(static_cast<int>(si.nTrackPos));
        }
    } else {
        const int page = std::max(1, (ClientWidth() - TextLeft()) / std::max(1, FCharWidth));
        switch (Code) {
        case SB_LINELEFT:
            SetLeftColumn(FLeftColumn - 1);
            break;
        case SB_LINERIGHT:
            SetLeftColumn(FLeftColumn + 1);
            break;
        case SB_PAGELEFT:
            SetLeftColumn(FLeftColumn - page);
            break;
        case SB_PAGERIGHT:
            SetLeftColumn(FLeftColumn + page);
            break;
        case SB_LEFT:
            SetLeftColumn(0);
            break;
        case SB_RIGHT:
            SetLeftColumn(FHorzMaxPos);
            break;
        default:
            if (track)
                SetLeftColumn(static_cast<int>(si.nTrackPos));
        }
    }
    UpdateScrollPositions();
}
