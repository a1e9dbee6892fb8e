// Caret movement and the selection model.
#include "editor/model/memo_source.h"

#include <algorithm>

int TCustomMemoSource::ClampLineDelta(int Delta) const {
    if (HasOption(soBeyondFileEnd))
        return Delta;
    int count = GetLineCount();
    if (CaretLine() + Delta >= count)
        Delta = count - CaretLine() - (count > 0 ? 1 : 0);
    return Delta;
}

void TCustomMemoSource::MoveCaret(int LineDelta, int CharDelta) {
    if (CaretMoveHook)
        CaretMoveHook(this, LineDelta, CharDelta);
    if (LineDelta < -CaretLine())
        LineDelta = -CaretLine();
    if (CharDelta < -CaretChar())
        CharDelta = -CaretChar();
    LineDelta = ClampLineDelta(LineDelta);
    if (HasOption(soLimitEOL)) {
        int len = DisplayLength(CaretLine() + LineDelta);
        if (len < CaretChar() + CharDelta)
            CharDelta = len - CaretChar();
    }
    if (HasOption(soCursorAlwaysOnTabs))
        SnapToTab(CaretLine() + LineDelta, CaretChar(), CharDelta);
    if (LineDelta == 0 && CharDelta == 0 && !FGotoBookmarkFlag)
        return;
    BeginUpdate(2);
    if (LineDelta != 0)
        TrimCaretLine(true);
    if (FAllowUndo)
        if (auto *r = NewUndoRecord(uoCaretMove)) {
            r->First = LineDelta;
            r->Second = CharDelta;
        }
    FCaret->SetPos(CaretChar() + CharDelta, CaretLine() + LineDelta);
    if (FManualPosition && !IsLineVisible(CaretLine()))
        RevealLine(CaretLine());
    EndUpdate();
}

void TCustomMemoSource::SetCaretPos(int Char, int Line) {
    bool saved = FManualPosition;
    FManualPosition = true;
    try {
        MoveCaret(Line - CaretLine(), Char - CaretChar());
    } catch (...) {
        FManualPosition = saved;
        throw;
    }
    FManualPosition = saved;
}

void TCustomMemoSource::CharLeft() {
    if (HasOption(soCursorOnTabs) || HasOption(soCursorAlwaysOnTabs))
        TabLeft();
    else
        MoveCaret(0, -1);
}

void TCustomMemoSource::TabLeft() {
    int d;
    if (TabSpanAt(CaretChar(), CaretLine(), d, false))
        MoveCaret(0, -d);
    else
        MoveCaret(0, -1);
}

void TCustomMemoSource::TabRight() {
    int d;
    if (TabSpanAt(CaretChar(), CaretLine(), d, true))
        MoveCaret(0, d);
    else
        MoveCaret(0, 1);
}

void TCustomMemoSource::CharRight() {
    int d;
    if ((HasOption(soCursorOnTabs) || HasOption(soCursorAlwaysOnTabs)) &&
        TabSpanAt(CaretChar(), CaretLine(), d, true)) {
        MoveCaret(0, d);
        return;
    }
    if (HasOption(soLimitEOL) && CaretChar() >= DisplayLength(CaretLine())) {
        if (FSelType != stBlockSel && CaretLine() + 1 < GetLineCount()) {
            BeginUpdate(2);
            MoveCaret(1, -CaretChar());
            EndUpdate();
        }
        return;
    }
    MoveCaret(0, 1);
}

void TCustomMemoSource::LineStart() { MoveCaret(0, -CaretChar()); }

void TCustomMemoSource::LineEnd() {
    EdString s = FStore.Get(CaretLine());
    int end = FKeepTrailingBlanks ? static_cast<int>(s.size()) : static_cast<int>(TrimTrailingBlanks(s).size());
    MoveCaret(0, end - CaretChar());
}

void TCustomMemoSource::FileStart() { SetCaretPosKind(0, 0); }

void TCustomMemoSource::SetCaretPosKind(int Char, int Line) { MoveCaret(Line - CaretLine(), Char - CaretChar()); }

void TCustomMemoSource::FileEnd() {
    BeginUpdate(2);
    SetCaretPosKind(0, std::max(GetLineCount() - 1, 0));
    LineEnd();
    EndUpdate();
}

void TCustomMemoSource::WordRight() {
    BeginUpdate(2);
    EdString s = FStore.Get(CaretLine());
    int len = static_cast<int>(s.size());
    int c = CaretChar();
    if (c >= len) {
        if (CaretLine() + 1 < GetLineCount())
            MoveCaret(1, -CaretChar());
    } else {
        while (c < len && !IsDelimiter(s[static_cast<size_t>(c)]))
            ++c;
        while (c < len && IsDelimiter(s[static_cast<size_t>(c)]))
            ++c;
        MoveCaret(0, c - CaretChar());
    }
    EndUpdate();
}

void TCustomMemoSource::WordLeft() {
    BeginUpdate(2);
    EdString s = FStore.Get(CaretLine());
    int c = std::min(CaretChar(), static_cast<int>(s.size()));
    while (c > 0 && IsDelimiter(s[static_cast<size_t>(c) - 1]))
        --c;
    if (c == 0) {
        if (CaretLine() > 0) {
            MoveCaret(-1, 0);
            LineEnd();
        } else
            MoveCaret(0, -CaretChar());
    } else {
        while (c > 0 && !IsDelimiter(s[static_cast<size_t>(c) - 1]))
            --c;
        MoveCaret(0, c - CaretChar());
    }
    EndUpdate();
}

// ---------------------------------------------------------------- selection

TMemoRect TCustomMemoSource::GetSelectionRect() const {
    return {FTopLeft->CharPos, FTopLeft->LinePos, FBottomRight->CharPos, FBottomRight->LinePos};
}

bool TCustomMemoSource::IsSelectionEmpty(TSelectionType Type) const {
    const TEdPosition &a = *FTopLeft, &b = *FBottomRight;
    if (Type == stStreamSel)
        return b.LinePos < a.LinePos || (b.LinePos == a.LinePos && a.CharPos >= b.CharPos);
    if (Type == stBlockSel)
        return b.LinePos < a.LinePos || b.CharPos < a.CharPos;
    return true;
}

void TCustomMemoSource::SetSelectionRect(const TMemoRect &R) {
    BeginUpdate(17);
    FTopLeft->SetPos(R.Left, R.Top);
    FBottomRight->SetPos(R.Right, R.Bottom);
    EndUpdate();
}

void TCustomMemoSource::SetSelection(TSelectionType Type, int L, int T, int R, int B) {
    BeginUpdate(31);
    FTopLeft->SetPos(L, T);
    FBottomRight->SetPos(R, B);
    AdjustSelectionType(Type);
    FSelType = Type;
    EndUpdate();
}

void TCustomMemoSource::AdjustSelectionType(TSelectionType &Type) {
    if (Type != stNotSelected) {
        switch (FBlockOption) {
        case bkNone:
            Type = stNotSelected;
            break;
        case bkStreamSel:
            Type = stStreamSel;
            break;
        case bkBlockSel:
            Type = stBlockSel;
            break;
        case bkBoth:
            break;
        }
    }
    if (OnGetSelectionType)
        OnGetSelectionType(this, Type);
}

void TCustomMemoSource::SetSelectionType(TSelectionType Type) {
    AdjustSelectionType(Type);
    BeginUpdate(13);
    FSelType = Type;
    EndUpdate();
}

void TCustomMemoSource::SetBlockOption(TBlockOption Value) {
    if (Value == FBlockOption)
        return;
    FBlockOption = Value;
    if (HasSelection())
        SetSelectionType(FSelType);
}

bool TCustomMemoSource::IsAtSelectionCorner(int Char, int Line) const {
    if (!HasSelection())
        return false;
    if (FSelType == stStreamSel)
        return (Char == FTopLeft->CharPos && Line == FTopLeft->LinePos) ||
               (Char == FBottomRight->CharPos && Line == FBottomRight->LinePos);
    return (Line == FTopLeft->LinePos || Line == FBottomRight->LinePos) &&
           (Char == FTopLeft->CharPos || Char == FBottomRight->CharPos);
}

void TCustomMemoSource::SelectionRangeOnLine(int Line, int &From, int &To) const {
    From = To = 0;
    if (!HasSelection() || Line < FTopLeft->LinePos || Line > FBottomRight->LinePos)
        return;
    const int L = FTopLeft->CharPos, R = FBottomRight->CharPos;
    if (FSelType == stBlockSel) {
        From = L;
        To = R + 1;
        return;
    }
    const bool top = Line == FTopLeft->LinePos, bottom = Line == FBottomRight->LinePos;
    From = top ? L : 0;
    To = bottom ? R : INT_MAX;
}

bool TCustomMemoSource::IsInSelection(int Char, int Line) const {
    int from, to;
    SelectionRangeOnLine(Line, from, to);
    return from <= Char && Char < to;
}

void TCustomMemoSource::ExtendSelection(TSelectionType Type, void (TCustomMemoSource::*Movement)()) {
    AdjustSelectionType(Type);
    BeginUpdate(16);
    const int c0 = CaretChar(), l0 = CaretLine();
    int L = FTopLeft->CharPos, T = FTopLeft->LinePos, R = FBottomRight->CharPos, B = FBottomRight->LinePos;
    auto run = [&] {
        if (Movement)
            (this->*Movement)();
    };
    if (HasSelection() && IsAtSelectionCorner(c0, l0)) {
        run();
        const int c1 = CaretChar(), l1 = CaretLine();
        if (Type == stBlockSel) {
            if (L == R) {
                if (L < c1)
                    R = c1;
                else
                    L = c1;
            } else if (c0 > L)
                R = c1;
            else
                L = c1;
            if (T == B) {
                if (T < l1)
                    B = l1;
                else
                    T = l1;
            } else if (l0 > T)
                B = l1;
            else
                T = l1;
            if (R < L)
                std::swap(L, R);
            if (B < T)
                std::swap(T, B);
        } else {
            if (c0 == L && l0 == T) {
                L = c1;
                T = l1;
            } else {
                R = c1;
                B = l1;
            }
            if (T > B || (T == B && L > R)) {
                std::swap(L, R);
                std::swap(T, B);
            }
        }
    } else {
        L = R = c0;
        T = B = l0;
        run();
        const int c1 = CaretChar(), l1 = CaretLine();
        if (l1 == l0) {
            if (c0 < c1)
                R = c1;
            else
                L = c1;
        } else if (l1 < l0) {
            L = c1;
            T = l1;
        } else {
            R = c1;
            B = l1;
        }
    }
    FTopLeft->SetPos(L, T);
    FBottomRight->SetPos(R, B);
    FSelType = Type;
    EndUpdate();
}

void TCustomMemoSource::MarkBlockBegin() {
    BeginUpdate(11);
    FTopLeft->SetPos(CaretChar(), CaretLine());
    if (!HasSelection())
        FSelType = stStreamSel;
    EndUpdate();
}

void TCustomMemoSource::MarkBlockEnd() {
    BeginUpdate(12);
    FBottomRight->SetPos(CaretChar(), CaretLine());
    if (!HasSelection())
        FSelType = stStreamSel;
    EndUpdate();
}

void TCustomMemoSource::SelectAll() {
    if (FBlockOption == bkNone)
        return;
    ++SkipClearSelection;
    BeginUpdate(18);
    FSelType = stNotSelected;
    FileStart();
    MarkBlockBegin();
    FileEnd();
    MarkBlockEnd();
    EndUpdate();
    --SkipClearSelection;
}

void TCustomMemoSource::SelectCurrentLine() {
    BeginUpdate(19);
    FTopLeft->SetPos(0, CaretLine());
    FBottomRight->SetPos(0, CaretLine() + 1);
    FSelType = stStreamSel;
    EndUpdate();
}

void TCustomMemoSource::GotoSelectionStart() {
    if (HasSelection())
        SetCaretPos(FTopLeft->CharPos, FTopLeft->LinePos);
}

void TCustomMemoSource::GotoSelectionEnd() {
    if (HasSelection())
        SetCaretPos(FBottomRight->CharPos, FBottomRight->LinePos);
}

void TCustomMemoSource::GetWordBounds(int Char, int Line, int Mode, int &Start, int &End) const {
    Start = End = 0;
    EdString s = FStore.Get(Line);
    const int len = static_cast<int>(s.size());
    if (len == 0)
        return;
    auto delim = [&](int p) { return IsDelimiter(s[static_cast<size_t>(p) - 1]); }; // 1-based
    int p = std::min(Char + 1, len);
    int q = p;
    while (q >= 1 && delim(q))
        --q;
    if (q >= 1) {
        while (q > 1 && !delim(q - 1))
            --q;
        p = q;
    }
    while (p <= len && delim(p))
        ++p;
    if (p > len)
        return;
    int e = p;
    while (e + 1 <= len && !delim(e + 1))
        ++e;
    if (Mode == 1 && e + 1 <= len && s[static_cast<size_t>(e)] == U' ')
        ++e;
    else if (Mode == 2)
        while (e + 1 <= len && delim(e + 1))
            ++e;
    Start = p;
    End = e;
}

EdString TCustomMemoSource::GetWordAt(int Char, int Line) const {
    int s, e;
    GetWordBounds(Char, Line, 0, s, e);
    if (s == 0)
        return {};
    return FStore.Get(Line).substr(static_cast<size_t>(s) - 1, static_cast<size_t>(e - s + 1));
}

void TCustomMemoSource::SelectWordAtCaret() {
    BeginUpdate(30);
    FSelType = stNotSelected;
    int s, e;
    GetWordBounds(CaretChar(), CaretLine(), 0, s, e);
    if (s != 0) {
        MoveCaret(0, e - CaretChar());
        FTopLeft->SetPos(s - 1, CaretLine());
        FBottomRight->SetPos(e, CaretLine());
        FSelType = stStreamSel;
    }
    EndUpdate();
}

void TCustomMemoSource::SelectToWordEnd() {
    BeginUpdate(30);
    FSelType = stNotSelected;
    const int c = CaretChar(), l = CaretLine();
    int s, e;
    GetWordBounds(c, l, 1, s, e);
    if (s != 0) {
        if (s > c + 1) {
            FTopLeft->SetPos(c, l);
            FBottomRight->SetPos(s - 1, l);
            FSelType = stStreamSel;
        } else {
            if (e < c + 1)
                GetWordBounds(c, l, 2, s, e);
            if (e >= c + 1) {
                MoveCaret(0, e - c);
                FTopLeft->SetPos(c, l);
                FBottomRight->SetPos(e, l);
                FSelType = stStreamSel;
            }
        }
    }
    EndUpdate();
}

TMemoPoint TCustomMemoSource::ToSelectionRelative(TMemoPoint P) const {
    TMemoPoint r{P.Char, P.Line - FTopLeft->LinePos};
    if (FSelType == stBlockSel || r.Line == 0)
        r.Char -= FTopLeft->CharPos;
    return r;
}

TMemoPoint TCustomMemoSource::FromSelectionRelative(TMemoPoint P) const {
    TMemoPoint r{P.Char, P.Line + FTopLeft->LinePos};
    if (FSelType == stBlockSel || P.Line == 0)
        r.Char += FTopLeft->CharPos;
    return r;
}

EdString TCustomMemoSource::SelectedText() const {
    EdString r;
    int n = FSelection->Count();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            r += U"\r\n";
        r += FSelection->Line(i);
    }
    return r;
}
