// Caret commands the key maps bind: moves by row, column, page and window, the selections
// that extend with them, scrolling without the caret, centring, and going to a line.
#include "editor/control/ed_memo.h"

#include "editor/dialogs/print_dialogs.h"
#include "editor/dialogs/search_dialogs.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <climits>

// ---- caret commands ---------------------------------------------------------------------------

void TCustomEdMemo::CaretMoveFilter(TObject *, int &LineDelta, int &CharDelta) {
    // Enter in overwrite mode asks where the new line's text starts: on a wrapped line, at the start
    // of the row the caret landed on.
    if (FSource->GetHookIndent() && FWordWrap) {
        int rowStart = 0;
        RowToLine(TextToScreenPos(FSource->CaretPoint()).Row, rowStart);
        if (rowStart != 0)
            CharDelta = rowStart;
        return;
    }
    // A vertical move keeps the pixel column the caret had when the vertical moves began.
    if (LineDelta == 0 || CharDelta != 0 || FWordWrap || CollapsingActive())
        return;
    const TMemoPoint c = FSource->CaretPoint();
    if (!FUseMonoFont) {
        // Proportional rows: the pixel column (in text-area pixels) is what is kept.
        if (FKeepCaretX < 0)
            FKeepCaretX = TextXOfPos(c, 0);
        int line = std::max(0, c.Line + LineDelta);
        if (!FSource->HasOption(soBeyondFileEnd))
            line = std::min(line, std::max(0, FSource->GetLineCount() - 1));
        CharDelta = PosAtRowX(line, FKeepCaretX, false).Char - c.Char;
        return;
    }
    // On the grid the column a short line cut comes back only when asked for.
    if (!FSource->HasOption(soRetainColumn))
        return;
    if (FKeepCaretX < 0)
        FKeepCaretX = c.Char;
    CharDelta = FKeepCaretX - c.Char;
}

void TCustomEdMemo::SelectFromAnchor(TMemoPoint A, TMemoPoint B) {
    if (A == B) {
        FSource->ClearSelection();
        return;
    }
    if (B.Line < A.Line || (B.Line == A.Line && B.Char < A.Char))
        std::swap(A, B);
    FSource->SetSelection(stStreamSel, A.Char, A.Line, B.Char, B.Line);
}

void TCustomEdMemo::ExtendBy(TSelectionType Type, void (TCustomEdMemo::*Movement)()) {
    // The anchor is the selection corner away from the caret, or the caret itself.
    TMemoPoint anchor = FSource->CaretPoint();
    if (FSource->HasSelection() && FSource->SelectionType() == Type) {
        const TMemoRect r = FSource->GetSelectionRect();
        const TMemoPoint tl{r.Left, r.Top}, br{r.Right, r.Bottom};
        if (Type == stBlockSel) {
            // A block's corners: the one opposite the caret in both directions.
            anchor = {anchor.Char == r.Left ? r.Right : r.Left, anchor.Line == r.Top ? r.Bottom : r.Top};
        } else if (anchor == tl)
            anchor = br;
        else if (anchor == br)
            anchor = tl;
    }
    FSource->BeginUpdate(16);
    (this->*Movement)();
    const TMemoPoint caret = FSource->CaretPoint();
    if (Type == stBlockSel)
        FSource->SetSelection(stBlockSel, std::min(anchor.Char, caret.Char), std::min(anchor.Line, caret.Line),
                              std::max(anchor.Char, caret.Char), std::max(anchor.Line, caret.Line));
    else
        SelectFromAnchor(anchor, caret);
    FSource->EndUpdate();
}

void TCustomEdMemo::CaretToWindowTop() {
    int start = 0;
    const int line = RowToLine(FTopRow, start);
    const TMemoPoint c = FSource->CaretPoint();
    FSource->MoveCaret(line - c.Line, 0);
}

void TCustomEdMemo::CaretToWindowBottom() {
    int start = 0;
    int line = RowToLine(FTopRow + LastVisibleRow(), start);
    if (!FSource->HasOption(soBeyondFileEnd))
        line = std::min(line, std::max(0, FSource->GetLineCount() - 1));
    FSource->MoveCaret(line - FSource->CaretLine(), 0);
}

void TCustomEdMemo::CaretToFirstVisibleColumn() {
    if (FWordWrap)
        return;
    if (FUseMonoFont)
        FSource->SetCaretChar(FLeftColumn);
    else
        FSource->SetCaretChar(
            PosAtRowX(TextToScreenPos(FSource->CaretPoint()).Row, FLeftColumn * FCharWidth, false).Char);
}

void TCustomEdMemo::CaretToLineEnd() {
    if (!FWordWrap)
        FSource->LineEnd();
    else {
        const TMemoPoint c = FSource->CaretPoint();
        const TScreenPos s = TextToScreenPos(c);
        int start = 0;
        RowToLine(s.Row, start);
        const int len = FSource->DisplayLength(c.Line);
        int e = start + RowLength(s.Row);
        if (e != len)
            e = std::min(e - 1, len);
        FSource->MoveCaret(0, e - c.Char);
    }
    FSource->ClearSelection();
}

void TCustomEdMemo::CaretToLineStart() {
    if (FHideCaret) {
        // Without a caret Home is a view command: back to the first column.
        FSource->BeginUpdate(2);
        try {
            CaretToRowStart();
            SetLeftColumn(0);
        } catch (...) {
            FSource->EndUpdate();
            throw;
        }
        FSource->EndUpdate();
        Invalidate();
        return;
    }
    CaretToRowStart();
}

void TCustomEdMemo::CaretToRowStart() {
    if (FWordWrap) {
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        FSource->SetCaretPoint(ScreenToTextPos({0, s.Row}));
    } else
        FSource->LineStart();
    FSource->ClearSelection();
}

void TCustomEdMemo::SelectToLineEnd() { ExtendStreamBy(&TCustomEdMemo::CaretToLineEnd); }
void TCustomEdMemo::SelectToLineStart() { ExtendStreamBy(&TCustomEdMemo::CaretToLineStart); }
void TCustomEdMemo::SelectToWindowTop() { ExtendStreamBy(&TCustomEdMemo::CaretToWindowTop); }
void TCustomEdMemo::SelectToWindowBottom() { ExtendStreamBy(&TCustomEdMemo::CaretToWindowBottom); }

int TCustomEdMemo::KeptCaretX() {
    if (FKeepCaretX < 0) {
        const TMemoPoint c = FSource->CaretPoint();
        FKeepCaretX = TextXOfPos(c, c.Char - TextToScreenPos(c).Column);
    }
    return FKeepCaretX;
}

void TCustomEdMemo::CaretUp() {
    if (FHideCaret) {
        ScrollLineUp();
        return;
    }
    FSource->ClearSelection();
    FInVerticalMove = true;
    if (FWordWrap) {
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        if (s.Row > 0)
            FSource->SetCaretPoint(FUseMonoFont ? ScreenToTextPos({std::min(s.Column, RowLength(s.Row - 1)), s.Row - 1})
                                                : PosAtRowX(s.Row - 1, KeptCaretX(), false));
    } else if (CollapsingActive()) {
        const int row = VisibleToRow(FSource->CaretLine());
        if (row > 0)
            FSource->SetCaretLine(FSource->VisibleToLine(row - 1));
    } else
        FSource->LineUp();
    FInVerticalMove = false;
}

void TCustomEdMemo::CaretDown() {
    if (FHideCaret) {
        ScrollLineDown();
        return;
    }
    FSource->ClearSelection();
    FInVerticalMove = true;
    if (FWordWrap) {
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        if (s.Row + 1 < RowCount())
            FSource->SetCaretPoint(FUseMonoFont ? ScreenToTextPos({std::min(s.Column, RowLength(s.Row + 1)), s.Row + 1})
                                                : PosAtRowX(s.Row + 1, KeptCaretX(), false));
    } else if (CollapsingActive()) {
        const int row = VisibleToRow(FSource->CaretLine());
        if (row + 1 < RowCount())
            FSource->SetCaretLine(FSource->VisibleToLine(row + 1));
    } else
        FSource->LineDown();
    FInVerticalMove = false;
}

void TCustomEdMemo::CaretLeft() {
    if (FHideCaret) {
        ScrollColumns(-1);
        return;
    }
    FSource->ClearSelection();
    CaretLeftWrap();
}

void TCustomEdMemo::CaretLeftWrap() {
    if (FSource->CaretChar() == 0 && FOptions.Contains(moNotePadCursorStyle) && FSource->CaretLine() > 0) {
        // As in a plain notepad: Left at a line's start goes to the end of the line above.
        FSource->BeginUpdate(2);
        try {
            FSource->LineUp();
            FSource->LineEnd();
        } catch (...) {
            FSource->EndUpdate();
            throw;
        }
        FSource->EndUpdate();
    } else
        FSource->CharLeft();
}

void TCustomEdMemo::CaretRight() {
    if (FHideCaret) {
        ScrollColumns(1);
        return;
    }
    FSource->ClearSelection();
    FSource->CharRight();
}

void TCustomEdMemo::SelectUp() { ExtendStreamBy(&TCustomEdMemo::CaretUp); }
void TCustomEdMemo::SelectDown() { ExtendStreamBy(&TCustomEdMemo::CaretDown); }
void TCustomEdMemo::SelectLeft() { ExtendStreamBy(&TCustomEdMemo::CaretLeftWrap); }

void TCustomEdMemo::PageMove(int Direction, bool ClearSelection) {
    if (!FUseMonoFont) {
        // Rows differ in height: a page is the window's height in pixels. The row at the bottom
        // edge (one window above) frames the new top row.
        int top = 0;
        const int r = RowAtPixelY(Direction * ClientHeight(), top);
        const int oldTop = FTopRow;
        SetTopRow(std::clamp(Direction > 0 ? r - 1 : r + 1, 0, std::max(0, RowCount() - 1)));
        if (ClearSelection)
            FSource->ClearSelection();
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        const int target = std::clamp(s.Row + (FTopRow != oldTop ? FTopRow - oldTop : Direction * LastVisibleRow()), 0,
                                      std::max(0, RowCount() - 1));
        FInVerticalMove = true; // the pixel column stays for the next page
        FSource->SetCaretPoint(PosAtRowX(target, KeptCaretX(), false));
        FInVerticalMove = false;
        return;
    }
    const int rows = std::max(1, LastVisibleRow());
    const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
    const int oldTop = FTopRow;
    FTopRow = std::clamp(FTopRow + Direction * rows, 0, std::max(0, RowCount() - 1));
    const int target = std::clamp(s.Row + (FTopRow - oldTop == 0 ? Direction * rows : FTopRow - oldTop), 0,
                                  std::max(0, RowCount() - 1));
    if (ClearSelection)
        FSource->ClearSelection();
    FSource->SetCaretPoint(ScreenToTextPos({s.Column, target}));
    Invalidate();
    PlaceCaret();
}

void TCustomEdMemo::CaretPageUp() { PageMove(-1); }
void TCustomEdMemo::CaretPageDown() { PageMove(1); }
void TCustomEdMemo::PageUpKeepingBlock() { PageMove(-1, false); }
void TCustomEdMemo::PageDownKeepingBlock() { PageMove(1, false); }
void TCustomEdMemo::SelectPageUp() { ExtendStreamBy(&TCustomEdMemo::CaretPageUp); }
void TCustomEdMemo::SelectPageDown() { ExtendStreamBy(&TCustomEdMemo::CaretPageDown); }

void TCustomEdMemo::BlockSelectPageUp() { ExtendBy(stBlockSel, &TCustomEdMemo::PageUpKeepingBlock); }
void TCustomEdMemo::BlockSelectPageDown() { ExtendBy(stBlockSel, &TCustomEdMemo::PageDownKeepingBlock); }
void TCustomEdMemo::BlockSelectToWindowTop() { ExtendBy(stBlockSel, &TCustomEdMemo::CaretToWindowTop); }
void TCustomEdMemo::BlockSelectToWindowBottom() { ExtendBy(stBlockSel, &TCustomEdMemo::CaretToWindowBottom); }

void TCustomEdMemo::ScrollRows(int Delta) {
    const int old = FTopRow;
    SetTopRow(FTopRow + Delta);
    if (FTopRow != old && OnMemoScroll)
        OnMemoScroll(this, ssVertical, FTopRow - old);
}

void TCustomEdMemo::ScrollColumns(int Delta) {
    const int old = FLeftColumn;
    SetLeftColumn(FLeftColumn + Delta);
    if (FLeftColumn != old && OnMemoScroll)
        OnMemoScroll(this, ssHorizontal, FLeftColumn - old);
}

bool TCustomEdMemo::IsRowOfPosVisible(TMemoPoint P) const {
    const int row = TextToScreenPos(P).Row;
    return row >= FTopRow && row <= FTopRow + LastVisibleRow();
}

void TCustomEdMemo::ShowCaretCentered() {
    if (IsRowOfPosVisible(FSource->CaretPoint()))
        MakeCaretVisible();
    else
        CenterCaretLine();
}

void TCustomEdMemo::CenterCaretLine() {
    const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
    SetTopRow(s.Row - RowsInHeight(ClientHeight()) / 2);
}

void TCustomEdMemo::ToggleCaseSensitive() {
    TSearchOptions &o = GetSearchOptions();
    o.CaseSensitive = !o.CaseSensitive;
}

void TCustomEdMemo::ToggleRegularExpr() {
    TSearchOptions &o = GetSearchOptions();
    o.RegularExpr = !o.RegularExpr;
}

void TCustomEdMemo::GoToLineDialog() {
    int line = FSource->CaretLine() + 1;
    bool ok = false;
    if (OnGoToLineQuery)
        ok = OnGoToLineQuery(line);
    else
        ok = InputNumber("Go to line Number", "&Enter new line number:", 0, line, [this](TCustomForm *Form) {
            if (OnCreateDialog)
                OnCreateDialog(this, Form);
        });
    if (ok)
        GoToLine(line - 1);
}

TMemoPrintForm *TCustomEdMemo::CreatePrintForm() {
    auto *form = CreateForm<TMemoPrintForm>(Application);
    if (OnCreateDialog)
        OnCreateDialog(this, form);
    return form;
}

TMemoPrintProgress *TCustomEdMemo::CreatePrintProgress() {
    auto *form = CreateForm<TMemoPrintProgress>(Application);
    if (OnCreateDialog)
        OnCreateDialog(this, form);
    return form;
}

void TCustomEdMemo::EscapeKey() {
    // Ends a mouse selection or drag in progress; what else Esc means is the text model's.
    StopMouseSelection();
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    FSource->DoEscape();
}

void TCustomEdMemo::GoToLine(int Line) {
    FSource->BeginUpdate(2);
    try {
        FSource->ClearSelection();
        FSource->SetCaretPos(0, std::clamp(Line, 0, std::max(0, FSource->GetLineCount() - 1)));
        CenterCaretLine();
    } catch (...) {
        FSource->EndUpdate();
        throw;
    }
    FSource->EndUpdate();
}
