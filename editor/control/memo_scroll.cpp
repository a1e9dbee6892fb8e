// The control's scroll bars: the window's standard bars show TopRow and LeftColumn, and their
// requests scroll the view.
#include "editor/control/background.h"
#include "editor/control/ed_memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

bool TCustomEdMemo::HorzBarInPixels() const {
    return FHideScrollBars && FWordWrap && std::int64_t(FWrapCount) * FCharWidth > ClientWidth() - TextLeft();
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
        si.fMask = SIF_RANGE | SIF_PAGE | (FHideScrollBars ? 0u : UINT(SIF_DISABLENOSCROLL));
        si.nMin = 0;
        si.nPage = static_cast<UINT>(LastVisibleRow() + 1);
        si.nMax = ScrollRowCount();
        SetScrollInfo(Handle(), SB_VERT, si, true);
    }
    if (horz) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | (FHideScrollBars ? 0u : UINT(SIF_DISABLENOSCROLL));
        si.nMin = 0;
        si.nPage = static_cast<UINT>(std::max(VisibleColumns() + 1, 1));
        if (!FHideScrollBars) {
            si.nMax = FHorzMaxPos;
        } else if (HorzBarInPixels()) {
            si.nPage = static_cast<UINT>(ClientWidth());
            si.nMax = TextLeft() + (FWrapCount + 1) * FCharWidth;
        } else if (FWordWrap) {
            si.nMax = 0; // the rows fit the window
        } else {
            si.nMax = FUseMonoFont ? FSource->LongestLineLength() // pixels when measured
                                   : (FSource->LongestLineLength() + FCharWidth - 1) / FCharWidth;
        }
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
    if (vert)
        SetScrollPosIfChanged(Handle(), SB_VERT, FTopRow);
    if (horz)
        SetScrollPosIfChanged(Handle(), SB_HORZ, HorzBarInPixels() ? FLeftColumn * FCharWidth : FLeftColumn);
}

void TCustomEdMemo::ScrollMessage(int Bar, int Code) {
    if (Visible() && CanFocus() && TabStop() && !ComponentState().Contains(csDesigning) && !Focused())
        SetFocus();
    const int trackPos = GetScrollTrackPos(Handle(), Bar);
    const bool track = Code == SB_THUMBPOSITION || (Code == SB_THUMBTRACK && FOptions.Contains(moThumbTracking));
    if (Bar == SB_VERT) {
        const int page = FUseMonoFont ? std::max(1, ClientHeight() / std::max(1, FLineHeight)) : LastVisibleRow() + 1;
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
                ScrollRows(trackPos - FTopRow);
        }
        DoVerticalScroll(Code);
    } else {
        const int page = std::max(1, (ClientWidth() - TextLeft()) / std::max(1, FCharWidth));
        switch (Code) {
        case SB_LINELEFT:
            ScrollColumns(-1);
            break;
        case SB_LINERIGHT:
            ScrollColumns(1);
            break;
        case SB_PAGELEFT:
            ScrollColumns(-page);
            break;
        case SB_PAGERIGHT:
            ScrollColumns(page);
            break;
        case SB_LEFT:
            ScrollColumns(-FLeftColumn);
            break;
        case SB_RIGHT:
            ScrollColumns((FWordWrap ? MaxLeftColumn() : FHorzMaxPos) - FLeftColumn);
            break;
        default:
            // A pixel thumb lands on the nearest whole column.
            if (track && HorzBarInPixels())
                ScrollColumns((trackPos + FCharWidth / 2) / FCharWidth - FLeftColumn);
            else if (track)
                ScrollColumns(trackPos - FLeftColumn);
        }
    }
    UpdateScrollPositions();
}

void TCustomEdMemo::DoVerticalScroll(int Code) {
    if (!FOptions.Contains(moShowScrollHint) || (Code != SB_THUMBTRACK && Code != SB_ENDSCROLL))
        return;
    int row = FTopRow;
    if (!FOptions.Contains(moThumbTracking))
        row = GetScrollTrackPos(Handle(), SB_VERT);
    int start = 0;
    const int line = std::max(0, RowToLine(row, start));
    AnsiString hint = "Line " + std::to_string(line + 1);
    bool show = true;
    const bool end = Code == SB_ENDSCROLL;
    if (OnVerticalScroll)
        OnVerticalScroll(this, line, end, show, hint);
    if (end || !show || hint.empty()) {
        if (FScrollHint)
            FScrollHint->Hide();
        return;
    }
    if (!FScrollHint)
        FScrollHint = std::make_unique<TEdHintWindow>();
    // Right-aligned with the client area, at the mouse's height within it.
    const TSize size = FScrollHint->CalcHintSize(hint);
    const TPoint origin = ClientOrigin();
    TPoint mouse;
    GetCursorPos(mouse);
    const int y = std::clamp(mouse.y, origin.y, origin.y + std::max(0, ClientHeight() - size.cy));
    const int right = origin.x + ClientWidth();
    FScrollHint->ActivateHint({right - size.cx, y, right, y + size.cy}, hint);
}
