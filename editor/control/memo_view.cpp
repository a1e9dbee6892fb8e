// Where the text sits on the screen: the gutter and text columns, rows of wrapped lines, the
// conversions between text positions, screen rows and pixels, the scroll position, and the caret
// that follows them (focus, resize).
#include "editor/control/ed_memo.h"

#include "editor/dialogs/search_dialogs.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <climits>

// ---- geometry ---------------------------------------------------------------------------------

int TCustomEdMemo::LineNumberDigits() const {
    int n = FSource->GetLineCount();
    if (!FOptions.Contains(moLimitLineNumbers)) {
        // Room for the numbers of rows below the text that the window shows as well.
        const int below = ScreenToTextPos({0, FTopRow + LastVisibleRow() + 1}).Line;
        n = std::max(below + 1, n);
    }
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    // A handler that writes numbers its own way sizes the column.
    if (OnGetLineNumber) {
        AnsiString none;
        OnGetLineNumber(const_cast<TCustomEdMemo *>(this), none, digits);
    }
    return digits;
}


bool TCustomEdMemo::DoDrawGutter(const TRect &Rect, TDrawState DrawState) {
    bool ownerDraw = false;
    if (OnDrawGutter)
        OnDrawGutter(this, Canvas(), Rect, DrawState, ownerDraw);
    return ownerDraw;
}

int TCustomEdMemo::LineNumbersWidth() const {
    return FOptions.Contains(moLineNumbers) ? FCharWidth * (LineNumberDigits() + 1) : 0;
}

int TCustomEdMemo::EffectiveGutterWidth() const {
    if (!FOptions.Contains(moDrawGutter))
        return 0;
    if (FOptions.Contains(moLineNumbers) && FOptions.Contains(moLineNumbersOnGutter))
        return std::max(LineNumbersWidth() + 2 + 2, FGutterWidth);
    return FGutterWidth;
}

int TCustomEdMemo::TextLeft() const {
    int left = EffectiveGutterWidth();
    const bool numbersOnGutter = FOptions.Contains(moLineNumbersOnGutter) && EffectiveGutterWidth() > 0;
    if (FOptions.Contains(moLineNumbers) && !numbersOnGutter)
        left += LineNumbersWidth();
    if (FOptions.Contains(moLeftIndent))
        left += FLeftIndent;
    return left + OutlineWidth();
}

int TCustomEdMemo::RowsInHeight(int Height) const {
    if (FUseMonoFont)
        return std::max(0, Height / FLineHeight - 1);
    int top = 0;
    return std::max(0, RowAtPixelY(Height, top) - FTopRow - 1);
}

int TCustomEdMemo::VisibleColumns() const { return std::max(1, (ClientWidth() - TextLeft()) / FCharWidth); }

void TCustomEdMemo::UpdateWrapCount() {
    FWrapCount = FOptions.Contains(moBreakWordAtMargin) ? std::max(1, FMarginPos - 1) : std::max(1, VisibleColumns());
}

void TCustomEdMemo::RewrapLines(int First, int Last) {
    if (!FWordWrap || FSource->GetLineCount() == 0) {
        FWrap.Clear();
        FLineInfo.Clear();
        return;
    }
    UpdateWrapCount();
    FLeftColumn = std::min(FLeftColumn, MaxLeftColumn());
    const int count = FSource->GetLineCount();
    Last = std::min(Last, count - 1);
    if (First > Last)
        return;
    std::vector<TWrapEntry> entries, lastRows;
    std::vector<TRowSize> sizes, lastSizes;
    auto delim = [this](EdChar c) { return FSource->IsDelimiter(c); };
    if (FUseMonoFont) {
        for (int line = First; line <= Last; ++line) {
            if (FSource->DisplayLength(line) <= FWrapCount)
                continue;
            const EdString text = FSource->DisplayLine(line);
            for (int start : WrapLinePieces(text, FWrapCount, delim))
                entries.push_back({start, line});
        }
    } else {
        // A row takes what fits into the wrap width, less one character so that a hard break
        // (the delimiter-less piece is one longer) still fits.
        FWrapRoom = WrapWidth() - TextLeft();
        const int room = std::max(1, FWrapRoom);
        TLineLayout l;
        for (int line = First; line <= Last; ++line) {
            if (FSource->DisplayLength(line) == 0 || LineWidthPx(line) <= room)
                continue;
            LayoutLine(line, l);
            auto limitAt = [&](int Start) {
                const auto stop = std::upper_bound(l.X.begin() + Start, l.X.end(), l.X[size_t(Start)] + room);
                return static_cast<int>(stop - l.X.begin()) - 1 - Start - 1;
            };
            int from = 0;
            auto addRow = [&](std::vector<TWrapEntry> &To, std::vector<TRowSize> &ToSizes, int Char, int End) {
                TRowSize r{l.X[size_t(End)] - l.X[size_t(from)], 0, 0};
                l.PieceSize(from, End, r.Height, r.Ascent);
                To.push_back({Char, line});
                ToSizes.push_back(r);
                from = End;
            };
            for (int start : WrapLinePieces(l.Text, limitAt, delim))
                addRow(entries, sizes, start, start);
            if (from > 0)
                addRow(lastRows, lastSizes, 0, l.Length());
        }
    }
    const int last = Last == count - 1 ? INT32_MAX : Last;
    FWrap.ReplaceLines(First, last, entries, FUseMonoFont ? nullptr : &sizes);
    FLineInfo.ReplaceLines(First, last, lastRows, FUseMonoFont ? nullptr : &lastSizes);
}

int TCustomEdMemo::RowCount() const {
    if (FWordWrap)
        return FSource->GetLineCount() + FWrap.Count();
    if (CollapsingActive())
        return FSource->LineToVisible(FSource->GetLineCount());
    return FSource->GetLineCount();
}

int TCustomEdMemo::VisibleToRow(int Line) const { return CollapsingActive() ? FSource->LineToVisible(Line) : Line; }

TScreenPos TCustomEdMemo::TextToScreenPos(TMemoPoint P) const {
    if (!FWordWrap)
        return {P.Char, VisibleToRow(P.Line)};
    const int i = FWrap.FindByPos(P.Char, P.Line);
    TScreenPos s{P.Char, P.Line + i + 1};
    if (i >= 0 && FWrap.Item(i).WrapLine == P.Line)
        s.Column = P.Char - FWrap.Item(i).WrapChar;
    if (FUseMonoFont) {
        // A caret far beyond the end of its line's last row shows on the rows below.
        if (s.Column > FWrapCount + 1) {
            s.Row += s.Column / FWrapCount;
            s.Column = 0;
        }
        return s;
    }
    // Proportional: on a line's last row the caret may stand in the blank room up to the wrap
    // width; past that it shows at the start of the next row.
    const int next = i + 1;
    if ((next < FWrap.Count() && FWrap.Item(next).WrapLine == P.Line) || P.Line >= FSource->GetLineCount())
        return s;
    const int start = P.Char - s.Column;
    const int len = FSource->DisplayLength(P.Line);
    if (P.Char <= len)
        return s;
    const int room = WrapWidth() - TextLeft() - TextXOfPos({len, P.Line}, start);
    const int capacity = std::max(0, len - start) + std::max(0, room) / SpaceWidth(1, {len, P.Line});
    if (s.Column > capacity) {
        ++s.Row;
        s.Column = 0;
    }
    return s;
}

int TCustomEdMemo::RowToLine(int Row, int &RowStart) const {
    RowStart = 0;
    if (!FWordWrap)
        return CollapsingActive() ? FSource->VisibleToLine(Row) : Row;
    const int i = FWrap.FindByRow(Row);
    if (i < 0)
        return Row;
    const TWrapEntry &e = FWrap.Item(i);
    if (FWrap.RowOfEntry(i) == Row) {
        RowStart = e.WrapChar;
        return e.WrapLine;
    }
    return Row - i - 1;
}

TMemoPoint TCustomEdMemo::ScreenToTextPos(TScreenPos S) const {
    int start = 0;
    const int line = RowToLine(S.Row, start);
    return {S.Column + start, line};
}

int TCustomEdMemo::RowLength(int Row) const {
    int start = 0;
    const int line = RowToLine(Row, start);
    if (line < 0 || line >= FSource->GetLineCount())
        return 0;
    int end = FSource->DisplayLength(line);
    if (FWordWrap) {
        const int i = FWrap.FindByPos(start, line) + 1;
        if (i < FWrap.Count() && FWrap.Item(i).WrapLine == line)
            end = FWrap.Item(i).WrapChar;
    }
    return std::max(0, end - start);
}

TPoint TCustomEdMemo::TextPosToPixel(TMemoPoint P) const {
    const TScreenPos s = TextToScreenPos(P);
    if (FUseMonoFont)
        return {TextLeft() + (s.Column - FLeftColumn) * FCharWidth, (s.Row - FTopRow) * FLineHeight};
    return {TextLeft() - FLeftColumn * FCharWidth + TextXOfPos(P, P.Char - s.Column), RowTopY(s.Row)};
}

TMemoPoint TCustomEdMemo::PosAtPixel(int X, int Y, bool Clamp) const {
    int rowTop = 0;
    int row = FUseMonoFont ? (Y >= 0 ? Y / FLineHeight : (Y - FLineHeight + 1) / FLineHeight) + FTopRow
                           : RowAtPixelY(Y, rowTop);
    const bool beyondEnd = FSource->HasOption(soBeyondFileEnd);
    if (Clamp && !beyondEnd)
        row = std::min(row, std::max(0, RowCount() - 1));
    row = std::max(0, row);
    int wrapWidth = ClientWidth();
    if (FWordWrap && FOptions.Contains(moBreakWordAtMargin))
        wrapWidth = TextLeft() + FMarginPos * FCharWidth;
    const bool beyond = X >= wrapWidth;
    if (FWordWrap)
        X = std::min(X, wrapWidth);
    if (!FUseMonoFont)
        return PosAtRowX(row, X - TextLeft() + FLeftColumn * FCharWidth, beyond);
    const int x = X - TextLeft();
    int col = (x >= 0 ? x / FCharWidth : (x - FCharWidth + 1) / FCharWidth) + FLeftColumn;
    const int inCell = ((x % FCharWidth) + FCharWidth) % FCharWidth;
    const bool nextHalf = !beyond && FCharWidth < 2 * inCell;
    if (nextHalf)
        ++col;
    col = std::max(0, col);
    int start = 0;
    const int line = RowToLine(row, start);
    if (FWordWrap && line < FSource->GetLineCount()) {
        // Right of a wrapped row's end: the row's last character, not the next row's first.
        const int len = RowLength(row);
        int i = FWrap.FindByPos(start, line) + 1;
        const bool lastRow = !(i < FWrap.Count() && FWrap.Item(i).WrapLine == line);
        if (!lastRow && col >= len)
            col = std::max(0, len - 1);
    }
    return {col + start, line};
}

void TCustomEdMemo::SetTopRow(int Value) {
    const int maxTop = std::max(0, RowCount() - 1);
    Value = std::clamp(Value, 0, maxTop);
    if (Value == FTopRow)
        return;
    FTopRow = Value;
    Invalidate();
    PlaceCaret();
    UpdateScrollPositions();
}

int TCustomEdMemo::MaxLeftColumn() const {
    return FWordWrap ? std::max(0, FWrapCount + 1 - VisibleColumns()) : INT_MAX;
}

void TCustomEdMemo::SetLeftColumn(int Value) {
    Value = std::clamp(Value, 0, MaxLeftColumn());
    if (Value == FLeftColumn)
        return;
    FLeftColumn = Value;
    Invalidate();
    PlaceCaret();
    UpdateScrollPositions();
}

void TCustomEdMemo::MakePosVisible(TMemoPoint P) {
    const TScreenPos s = TextToScreenPos(P);
    if (!FUseMonoFont) {
        // Rows differ in height: the top row is moved until the position's row fits (a few passes
        // at most, each measuring with the new top row).
        int top = FTopRow, left = FLeftColumn;
        if (s.Row < top)
            top = s.Row;
        const int savedTop = FTopRow;
        for (int pass = 0; pass < 10 && s.Row > top; ++pass) {
            FTopRow = top;
            const int n = LastVisibleRow();
            if (s.Row <= top + n)
                break;
            top = s.Row - n;
        }
        FTopRow = savedTop;
        const int x = TextLeft() - FLeftColumn * FCharWidth + TextXOfPos(P, P.Char - s.Column);
        if (x < TextLeft())
            left -= (TextLeft() + FCharWidth - x - 1) / FCharWidth;
        else if (x + 2 > ClientWidth())
            left += (x + 2 - ClientWidth()) / FCharWidth + 1;
        left = std::max(0, std::min(left, MaxLeftColumn()));
        if (top != FTopRow || left != FLeftColumn) {
            FTopRow = std::max(0, top);
            FLeftColumn = left;
            Invalidate();
            UpdateScrollPositions();
        }
        PlaceCaret();
        return;
    }
    const int rows = LastVisibleRow() + 1; // rows wholly in view
    int top = FTopRow;
    if (s.Row < top)
        top = s.Row;
    else if (s.Row >= top + rows)
        top = s.Row - rows + 1;
    int left = FLeftColumn;
    const int cols = VisibleColumns();
    if (s.Column < left)
        left = s.Column;
    else if (s.Column >= left + cols)
        left = s.Column - cols + 1;
    left = std::min(left, MaxLeftColumn());
    if (top != FTopRow || left != FLeftColumn) {
        FTopRow = std::max(0, top);
        FLeftColumn = std::max(0, left);
        Invalidate();
        UpdateScrollPositions();
    }
    PlaceCaret();
}

void TCustomEdMemo::MakeRectVisible(const TMemoRect &R, bool TopLeftFirst) {
    // The rectangle's bottom is the line after the found text's last one.
    const TMemoPoint topLeft{R.Left, R.Top}, bottomRight{R.Right, std::max(R.Top, R.Bottom - 1)};
    MakePosVisible(TopLeftFirst ? topLeft : bottomRight);
    TFrmSearRepl *form = SearchReplaceForm();
    if (!form || !form->Visible() || ActiveMemoSource() != FSource || !HandleAllocated())
        return;
    TPoint a = TextPosToPixel(topLeft), b = TextPosToPixel(bottomRight);
    b.y += FLineHeight;
    a = ClientToScreen(a);
    b = ClientToScreen(b);
    form->AvoidRect({a.x, a.y, b.x, b.y});
}

void TCustomEdMemo::PlaceCaret() {
    if (!FCaretCreated || !HandleAllocated())
        return;
    if (!FUseMonoFont) {
        // The caret takes the size of the font it stands in.
        TSize size;
        int ascent = 0;
        ComputeCaretSize(size, ascent);
        if (size.cx != FCaretSize.cx || size.cy != FCaretSize.cy) {
            DestroyCaret();
            FCaretCreated = CreateCaret(Handle(), size.cx, size.cy);
            FCaretSize = size;
            if (!FCaretCreated)
                return;
            ShowCaret(Handle());
        }
        FCaretAscent = ascent;
    }
    TPoint p = CaretPixel();
    if (p.x < TextLeft() || p.y < 0)
        p = {-FCharWidth - 10, -10};
    else if (!FUseMonoFont)
        p.y += RowBaseline(TextToScreenPos(FSource->CaretPoint()).Row) - FCaretAscent; // on the row's baseline
    SetCaretPos(p.x, p.y);
}

void TCustomEdMemo::DoEnter() {
    TEdCustomControl::DoEnter();
    // The focused control follows the caret, and the modeless search window searches its text.
    BecomeActiveMemo();
    SetActiveMemoSource(FSource);
    MakeCaret();
    if (FHideSelection && FSource->HasSelection())
        Invalidate(); // the selection shows again
}

void TCustomEdMemo::MakeCaret() {
    if (!HandleAllocated() || FHideCaret)
        return;
    ComputeCaretSize(FCaretSize, FCaretAscent);
    FCaretCreated = CreateCaret(Handle(), FCaretSize.cx, FCaretSize.cy);
    PlaceCaret();
    ShowCaret(Handle());
}

void TCustomEdMemo::DoExit() {
    if (FHideSelection && FSource->HasSelection())
        Invalidate();
    CloseCompletionList();
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
    }
    TEdCustomControl::DoExit();
}

void TCustomEdMemo::Resize() {
    TEdCustomControl::Resize();
    if (FBackground && FBackground->CanDraw())
        FBackground->Render();
    if (FGutterBackground && FGutterBackground->CanDraw())
        FGutterBackground->Render();
    if (FWordWrap && !FOptions.Contains(moBreakWordAtMargin)) {
        const int old = FWrapCount;
        UpdateWrapCount();
        // Proportional rows fit pixels, not whole columns.
        if (old != FWrapCount || (!FUseMonoFont && WrapWidth() - TextLeft() != FWrapRoom))
            RewrapLines(0, INT_MAX);
    }
    UpdateScrollBars();
    Invalidate();
}
