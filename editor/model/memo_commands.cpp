// The editing commands the key maps and menus bind: deletions, Tab and Enter with indentation,
// block indentation and case conversion, bracket matching, block copy and move, the clipboard.
// Each runs inside one update, so it forms one undo group of its own kind.
#include "editor/model/memo_source.h"

#include "editor/parser/simple_parser.h"
#include "platform/ui/stdctrls/std_common.h"

#include <algorithm>
#include <strings.h>

namespace {
bool OverwriteFlag = false;
bool LastCopyWasBlock = false;
AnsiString LastCopiedText; // what this program last put on the clipboard

struct Update {
    TCustomMemoSource *S;
    Update(TCustomMemoSource *s, int kind) : S(s) { S->BeginUpdate(kind); }
    ~Update() { S->EndUpdate(); }
};

} // namespace

bool TCustomMemoSource::IsOverwriteMode() { return OverwriteFlag; }

bool TCustomMemoSource::IsSyntaxParserClass() const {
    return FParser && strcasecmp(FParser->ClassName().c_str(), "TSyntaxParser") == 0;
}

void TCustomMemoSource::SetOverwriteMode(bool Value) {
    if (Value == OverwriteFlag)
        return;
    Update u(this, 41);
    OverwriteFlag = Value;
    FState << msInsState;
}

void TCustomMemoSource::ToggleOverwriteMode() { SetOverwriteMode(!OverwriteFlag); }

int TCustomMemoSource::Indentation(int Line) const {
    EdString s = FStore.Get(Line);
    return FirstNonBlank(s) - 1;
}

// ---------------------------------------------------------------- deletions

void TCustomMemoSource::Backspace() {
    Update u(this, 8);
    if (OverwriteSelection())
        return;
    const int c = CaretChar(), l = CaretLine();
    if (c == 0) {
        if (l > 0 && l < GetLineCount()) {
            MoveCaret(-1, 0);
            LineEnd();
            JoinWithNextLine();
        } else if (l > 0)
            MoveCaret(-1, 0);
        return;
    }
    if (l >= GetLineCount() || c > DisplayLength(l)) {
        CharLeft();
        return;
    }
    EdString line = FStore.Get(l);
    if (HasOption(soBackUnindents) && FirstNonBlank(line) - 1 == c) {
        int u = 0;
        int k = l - 1;
        for (; k > 0; --k) {
            EdString above = FStore.Get(k);
            if (!TrimTrailingBlanks(above).empty() && Indentation(k) <= c)
                break;
        }
        if (k < 0)
            k = 0;
        EdString ref = FStore.Get(k);
        if (!ref.empty()) {
            int p = std::min(c, static_cast<int>(ref.size()));
            while (p > 0 && ref[static_cast<size_t>(p) - 1] == U' ')
                --p;
            while (p > 0 && ref[static_cast<size_t>(p) - 1] != U' ')
                --p;
            u = std::max(p, 0);
        }
        if (u >= c)
            u = 0;
        MoveCaret(0, u - c);
        DeleteChars(c - u);
        return;
    }
    TabLeft();
    DeleteChars(1);
}

void TCustomMemoSource::DeleteForward() {
    if (OverwriteSelection())
        return;
    if (CaretChar() < DisplayLength(CaretLine()))
        DeleteChars(1);
    else
        JoinWithNextLine();
}

void TCustomMemoSource::DeleteCurrentLine() {
    Update u(this, 9);
    LineStart();
    DeleteChars(INT_MAX);
    JoinWithNextLine();
}

void TCustomMemoSource::DeleteToLineStart() {
    Update u(this, 10);
    int c = CaretChar();
    if (c == 0 || CaretLine() >= GetLineCount())
        return;
    int stored = StoredIndex(CaretLine(), c);
    MoveCaret(0, -c);
    DeleteChars(std::min(stored, static_cast<int>(FStore.GetRawLine(CaretLine()).size())));
}

void TCustomMemoSource::RunKeepingSelection(int Kind, bool Restore, const std::function<void()> &Movement,
                                            const std::function<void()> &Action) {
    TSelectionType type = FSelType;
    TEdPosition *tl = SaveCaret();
    *tl = *FTopLeft;
    tl->Track = ptCopy;
    TEdPosition *br = SaveCaret();
    *br = *FBottomRight;
    br->Track = ptCopy;
    {
        Update u(this, Kind);
        TEdPosition *caret = Restore ? SaveCaret() : nullptr;
        if (Movement)
            Movement();
        if (Action)
            Action();
        if (caret)
            RestoreCaret(caret);
        FSelType = type;
        FTopLeft->SetPos(tl->CharPos, tl->LinePos);
        FBottomRight->SetPos(br->CharPos, br->LinePos);
    }
    DropPosition(tl);
    DropPosition(br);
}

void TCustomMemoSource::DeleteWordRight() {
    RunKeepingSelection(
        33, false, [this] { SelectWordRight(); }, [this] { DeleteSelection(); });
}

void TCustomMemoSource::DeleteWordLeft() {
    RunKeepingSelection(
        34, false, [this] { SelectWordLeft(); }, [this] { DeleteSelection(); });
}

void TCustomMemoSource::DeleteToWordEnd() {
    EdString s = FStore.Get(CaretLine());
    if (CaretChar() < static_cast<int>(TrimTrailingBlanks(s).size()))
        RunKeepingSelection(
            33, false, [this] { SelectToWordEnd(); }, [this] { DeleteSelection(); });
    else {
        Update u(this, 33);
        JoinWithNextLine();
    }
}

void TCustomMemoSource::DeleteSelection() {
    if (!HasSelection())
        return;
    Update u(this, 22);
    FInBlockOperation = true;
    int L = FTopLeft->CharPos, T = FTopLeft->LinePos, R = FBottomRight->CharPos, B = FBottomRight->LinePos;
    const TSelectionType type = FSelType;
    if (B >= GetLineCount()) { // a selection reaching below the text ends at its last line
        B = GetLineCount() - 1;
        R = type == stBlockSel ? R : DisplayLength(B);
    }
    if (T > B) {
        FSelType = stNotSelected;
        FInBlockOperation = false;
        return;
    }
    if (type == stStreamSel && B > T) {
        SetCaretPos(std::min(R, DisplayLength(B)), B);
        TEdPosition *copy = SaveCaret();
        copy->SetPos(L, T);
        if (B < GetLineCount())
            DeleteToLineStart();
        for (int line = B - 1; line > T; --line) {
            SetCaretPos(0, line);
            DeleteCurrentLine();
        }
        SetCaretPos(L, T);
        DeleteToLineEnd();
        DeleteForward();
        FSelType = stNotSelected;
        RestoreCaret(copy);
    } else {
        TEdPosition *copy = SaveCaret();
        copy->SetPos(L, T);
        for (int line = T; line <= B && line < GetLineCount(); ++line) {
            int from = L;
            const EdString &raw = FStore.GetRawLine(line);
            int a = RawIndex(raw, from), b = RawIndex(raw, type == stBlockSel ? R + 1 : R);
            if (a > 0 && a <= static_cast<int>(raw.size()) && raw[static_cast<size_t>(a) - 1] == U'\t' &&
                DisplayWidthOfPrefix(raw, a - 1) < from && DisplayWidthOfPrefix(raw, a) > from) {
                --a; // a start inside a tab expansion moves to the expansion's start
                from = DisplayWidthOfPrefix(raw, a);
            }
            if (b <= a)
                continue;
            SetCaretPos(from, line);
            DeleteChars(b - a);
        }
        FSelType = stNotSelected;
        RestoreCaret(copy);
    }
    FInBlockOperation = false;
    if (FDeferredLongest) {
        FDeferredLongest = false;
        UpdateLongestLine();
    }
}

void TCustomMemoSource::ClearText() {
    Update u(this, 58);
    SelectAll();
    DeleteSelection();
    SetCaretPos(0, 0);
}

// ---------------------------------------------------------------- Enter and Tab

void TCustomMemoSource::NewLine() {
    Update u(this, 40);
    if (OverwriteFlag) {
        int b = 0;
        if (HasOption(soAutoIndent)) {
            int ind = Indentation(CaretLine());
            b = CaretChar() <= ind ? CaretChar() : Indentation(CaretLine() + 1);
        }
        LineDown();
        int indent = b;
        if (CaretMoveHook) {
            int a = b, c = b;
            FIndentRequest = true;
            CaretMoveHook(this, a, c);
            FIndentRequest = false;
            indent = c;
        }
        MoveCaret(0, indent - CaretChar());
        return;
    }
    OverwriteSelection();
    const int c = CaretChar(), l = CaretLine();
    const EdString line = FStore.Get(l);
    const EdString stored = FStore.GetRawLine(l);
    BreakLine();
    int a = 0;
    if (HasOption(soAutoIndent)) {
        const int ind = FirstNonBlank(line) - 1;
        if (TrimTrailingBlanks(line).empty() || (c == 0 && (line.empty() || line[0] != U' '))) {
            for (int k = l; k >= 0; --k) {
                EdString s = FStore.Get(k);
                if (!TrimTrailingBlanks(s).empty()) {
                    a = FirstNonBlank(s) - 1;
                    break;
                }
            }
        } else if (c <= ind)
            a = c;
        else
            a = ind;
    }
    SetCaretPos(0, l + 1);
    if (HasOption(soAutoIndent) && a > 0) {
        EdString fill;
        if (!HasOption(soUseTabCharacter))
            fill = Spaces(a);
        else if (HasOption(soUsePrevIndent)) {
            int upto = RawIndex(stored, a);
            for (int i = 0; i < upto && i < static_cast<int>(stored.size()); ++i)
                fill += stored[static_cast<size_t>(i)] == U'\t' ? U'\t' : U' ';
            int shown = DisplayWidthOfPrefix(fill, static_cast<int>(fill.size()));
            if (shown < a)
                fill += Spaces(a - shown);
        } else if (HasOption(soOptimalFill)) {
            int last = 0;
            for (int k = 0; TabStopPos(k) <= a; ++k) {
                fill += U'\t';
                last = TabStopPos(k);
            }
            fill += Spaces(a - last);
        } else
            fill = Spaces(a);
        InsertText(fill);
        MoveCaret(0, a - CaretChar());
    }
}

int TCustomMemoSource::SmartTabTarget(int K, int B, int L) {
    int target = TabStopPos(K);
    if (!HasOption(soSmartTab) || L <= 0)
        return target;
    for (int k = L - 1; k >= 0; --k) {
        EdString s = FStore.Get(k);
        if (static_cast<int>(s.size()) <= B)
            continue;
        int lead = 0;
        while (lead < static_cast<int>(s.size()) &&
               (s[static_cast<size_t>(lead)] == U' ' || s[static_cast<size_t>(lead)] == U'\t'))
            ++lead;
        if (lead > B)
            return lead;
        // The next word start after column B on that line.
        int c = B;
        while (c < static_cast<int>(s.size()) && !IsDelimiter(s[static_cast<size_t>(c)]))
            ++c;
        while (c < static_cast<int>(s.size()) && IsDelimiter(s[static_cast<size_t>(c)]))
            ++c;
        if (c < static_cast<int>(s.size()))
            return c;
        return target;
    }
    return target;
}

void TCustomMemoSource::TabKey() {
    Update u(this, 52);
    BeginUndoBlock();
    int n = 0;
    if (HasSelection()) {
        n = FBottomRight->LinePos - FTopLeft->LinePos + 1;
        if (n <= 1) {
            DeleteSelection();
            n = 0;
        }
    }
    const int b = CaretChar(), l = CaretLine();
    int k = 0;
    while (TabStopPos(k) <= b)
        ++k;
    const int d = SmartTabTarget(k, b, l);
    EdString tab = HasOption(soUseTabCharacter) ? EdString(1, U'\t') : Spaces(d - b);
    if (n >= 2) {
        FTabString = tab;
        IndentSelection();
        FTabString.clear();
    } else if (OverwriteFlag)
        MoveCaret(0, d - b);
    else if (InsertText(tab)) {
        if (HasOption(soUseTabCharacter))
            TabRight();
        else
            MoveCaret(0, d - b);
    }
    EndUndoBlock();
}

void TCustomMemoSource::ShiftTabKey() {
    int a = CaretChar(), line = CaretLine(), n = 0;
    if (HasSelection()) {
        a = FTopLeft->CharPos;
        line = FTopLeft->LinePos;
        n = FBottomRight->LinePos - FTopLeft->LinePos + 1;
    }
    int k = 0;
    while (TabStopPos(k) < a)
        ++k;
    if (n >= 2) {
        FTabString = Spaces(SmartTabTarget(k, a, line) - a);
        UnindentSelection();
        FTabString.clear();
    } else
        MoveCaret(0, (k > 0 ? TabStopPos(k - 1) : 0) - CaretChar());
}

// ---------------------------------------------------------------- block transformations

void TCustomMemoSource::TransformSelection(int Kind, bool Restore, const std::function<void(EdString &)> &Fn) {
    if (!HasSelection())
        return;
    Update u(this, Kind);
    TEdPosition *caret = SaveCaret();
    const bool block = FSelType == stBlockSel;
    const int L = FTopLeft->CharPos, T = FTopLeft->LinePos;
    std::vector<EdString> lines;
    std::vector<std::string> styles;
    const bool keepStyles = ParserStoresStyles();
    for (int i = 0; i < FSelection->Count(); ++i) {
        lines.push_back(FSelection->Line(i));
        if (keepStyles)
            styles.push_back(FSelection->LineStyle(i));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t before = lines[i].size();
        Fn(lines[i]);
        if (keepStyles && lines[i].size() != before)
            FitLength(styles[i], lines[i].size());
    }
    DeleteSelection();
    SetCaretPos(L, T);
    InsertLines(lines, block, keepStyles ? &styles : nullptr);
    if (Restore)
        RestoreCaret(caret);
    else
        DropPosition(caret);
}

void TCustomMemoSource::IndentSelection() {
    EdString ins = FTabString.empty() ? Spaces(FBlockIndent) : FTabString;
    TransformSelection(65, true, [&](EdString &s) {
        if (!s.empty())
            s = ins + s;
    });
}

void TCustomMemoSource::UnindentSelection() {
    int n = FTabString.empty() ? FBlockIndent : static_cast<int>(FTabString.size());
    TransformSelection(66, true, [&](EdString &s) {
        int k = 0;
        while (k < n && k < static_cast<int>(s.size()) &&
               (s[static_cast<size_t>(k)] == U' ' || s[static_cast<size_t>(k)] == U'\t'))
            ++k;
        s.erase(0, static_cast<size_t>(k));
    });
}

void TCustomMemoSource::UpperCaseSelection() {
    TransformSelection(25, true, [](EdString &s) { s = EdUpperCase(s); });
}

void TCustomMemoSource::LowerCaseSelection() {
    TransformSelection(26, true, [](EdString &s) { s = EdLowerCase(s); });
}

void TCustomMemoSource::ToggleCaseSelection() {
    TransformSelection(27, true, [](EdString &s) {
        for (auto &c : s)
            c = EdUpCase(c) != c ? EdUpCase(c) : EdLowCase(c);
    });
}

void TCustomMemoSource::CapitalizeSelection() {
    TransformSelection(64, true, [this](EdString &s) {
        s = EdLowerCase(s);
        for (size_t i = 0; i < s.size(); ++i)
            if (!IsDelimiter(s[i]) && (i == 0 || IsDelimiter(s[i - 1])))
                s[i] = EdUpCase(s[i]);
    });
}

void TCustomMemoSource::QuoteSelection() {
    TransformSelection(67, true, [](EdString &s) { s = U">" + s; });
}

void TCustomMemoSource::UpperCaseWord() {
    RunKeepingSelection(
        36, true, [this] { SelectWordAtCaret(); }, [this] { UpperCaseSelection(); });
}

void TCustomMemoSource::LowerCaseWord() {
    RunKeepingSelection(
        35, true, [this] { SelectWordAtCaret(); }, [this] { LowerCaseSelection(); });
}

void TCustomMemoSource::CapitalizeWord() {
    RunKeepingSelection(
        62, true, [this] { SelectWordAtCaret(); }, [this] { CapitalizeSelection(); });
}

// ---------------------------------------------------------------- inserting lines

void TCustomMemoSource::InsertLines(const std::vector<EdString> &Lines, bool AsBlock,
                                    const std::vector<std::string> *Styles) {
    if (Lines.empty())
        return;
    Update u(this, 21);
    const bool wasBlockOp = FInBlockOperation;
    FInBlockOperation = true;
    const int c0 = CaretChar(), l0 = CaretLine();
    auto insert = [&](size_t i) {
        if (Styles && i < Styles->size() && ParserStoresStyles())
            InsertTextWithStyle(Lines[i], (*Styles)[i]);
        else if (!Lines[i].empty())
            InsertText(Lines[i]);
        return Lines[i].empty() ? 0 : FInsertedLen;
    };
    const int count = static_cast<int>(Lines.size());
    if (count == 1) {
        int w = insert(0);
        FTopLeft->SetPos(c0, l0);
        FBottomRight->SetPos(c0 + w, l0);
        FSelType = stStreamSel;
        if (AsBlock)
            MoveCaret(1, 0);
        else
            MoveCaret(0, w);
    } else if (AsBlock) {
        int firstWidth = 0;
        for (int i = 0; i < count; ++i) {
            int w = insert(static_cast<size_t>(i));
            if (i == 0)
                firstWidth = w;
            if (i + 1 < count) {
                if (CaretLine() + 1 >= GetLineCount()) {
                    LineEnd();
                    BreakLine();
                }
                SetCaretPos(c0, CaretLine() + 1);
            }
        }
        FTopLeft->SetPos(c0, l0);
        FBottomRight->SetPos(c0 + std::max(firstWidth, 1) - 1, l0 + count - 1);
        FSelType = stBlockSel;
    } else {
        BreakLine();
        insert(0);
        SetCaretPos(0, l0 + 1);
        int w = insert(static_cast<size_t>(count - 1));
        for (int i = 1; i < count - 1; ++i) {
            SetCaretPos(0, l0 + i);
            BreakLine();
            insert(static_cast<size_t>(i));
        }
        FTopLeft->SetPos(c0, l0);
        FBottomRight->SetPos(w, l0 + count - 1);
        FSelType = stStreamSel;
        SetCaretPos(w, l0 + count - 1);
    }
    FInBlockOperation = wasBlockOp;
    if (!wasBlockOp && FDeferredLongest) {
        FDeferredLongest = false;
        UpdateLongestLine();
    }
}

void TCustomMemoSource::InsertLinesConverted(std::vector<EdString> Lines, bool AsBlock) {
    if (!HasOption(soUseTabCharacter))
        for (auto &s : Lines)
            if (s.find(U'\t') != EdString::npos)
                s = ExpandTabs(s, FSpacesInTab);
    InsertLines(Lines, AsBlock);
}

void TCustomMemoSource::InsertTextKeepSelection(EdStringView Text) {
    Update u(this, 39);
    TSelectionType type = FSelType;
    TEdPosition tl = *FTopLeft, br = *FBottomRight;
    InsertLinesConverted(SplitTextLines(Text), false);
    FSelType = type;
    FTopLeft->SetPos(tl.CharPos, tl.LinePos);
    FBottomRight->SetPos(br.CharPos, br.LinePos);
}

void TCustomMemoSource::InsertGuid() { InsertTextKeepSelection(Utf8ToEd("['" + NewGuidString() + "']")); }

void TCustomMemoSource::CopyBlockToCaret() {
    if (!HasSelection())
        return;
    Update u(this, 69);
    std::vector<EdString> lines;
    for (int i = 0; i < FSelection->Count(); ++i)
        lines.push_back(FSelection->Line(i));
    bool block = FSelType == stBlockSel;
    FSelType = stNotSelected;
    InsertLines(lines, block);
}

bool TCustomMemoSource::TransferSelection(bool Move) {
    if (!HasSelection() || IsInSelection(CaretChar(), CaretLine()))
        return false;
    Update u(this, 23);
    std::vector<EdString> lines;
    for (int i = 0; i < FSelection->Count(); ++i)
        lines.push_back(FSelection->Line(i));
    const bool block = FSelType == stBlockSel;
    TEdPosition *caret = SaveCaret();
    if (Move)
        DeleteSelection();
    SetCaretPos(caret->CharPos, caret->LinePos);
    DropPosition(caret);
    FSelType = stNotSelected;
    InsertLines(lines, block);
    return true;
}

// ---------------------------------------------------------------- clipboard

void TCustomMemoSource::CopyToClipboard() {
    if (HasSelection()) {
        bool raw = FStore.RawRead;
        FStore.RawRead = true;
        EdString text;
        for (int i = 0; i < FSelection->Count(); ++i) {
            text += FSelection->Line(i);
            text += U"\r\n";
        }
        FStore.RawRead = raw;
        TrimTrailingCRLF(text);
        LastCopiedText = EdToUtf8(text);
        SetClipboardText(LastCopiedText);
        LastCopyWasBlock = FSelType == stBlockSel;
    } else if (HasOption(soForceCutCopy))
        SetClipboardText(AnsiString());
}

void TCustomMemoSource::CutToClipboard() {
    if (!HasSelection()) {
        SetClipboardText(AnsiString()); // with or without soForceCutCopy the clipboard ends empty
        return;
    }
    Update u(this, 20);
    CopyToClipboard();
    DeleteSelection();
}

void TCustomMemoSource::PasteFromClipboard() {
    Update u(this, 21);
    OverwriteSelection();
    AnsiString clip = ClipboardText();
    if (clip != LastCopiedText)
        LastCopyWasBlock = false; // another program put text there
    if (clip.empty())
        return;
    std::vector<EdString> lines = ClipboardToLines();
    if (OnPasteFromClipboard)
        OnPasteFromClipboard(this, lines);
    InsertLinesConverted(lines, LastCopyWasBlock);
    if (!HasOption(soPersistentBlocks))
        FSelType = stNotSelected;
}

// ---------------------------------------------------------------- brackets

std::uint8_t TCustomMemoSource::StyleAt(int Line, int Column) {
    std::string st = GetDisplayStyle(Line);
    return Column < static_cast<int>(st.size()) ? static_cast<std::uint8_t>(st[static_cast<size_t>(Column)]) : 0;
}

EdChar TCustomMemoSource::BracketAtCaret(TMemoPoint &At) {
    At = CaretPoint();
    if (FSelType != stNotSelected && FTopLeft->LinePos == FBottomRight->LinePos &&
        FBottomRight->CharPos - FTopLeft->CharPos == 1)
        At = {FTopLeft->CharPos, FTopLeft->LinePos};
    EdString s = FStore.Get(At.Line);
    if (At.Char >= static_cast<int>(s.size()))
        return 0;
    bool anyStyle = IsSyntaxParserClass();
    std::uint8_t st = StyleAt(At.Line, At.Char);
    if (!anyStyle && (st == 1 || st == 2))
        return 0;
    return s[static_cast<size_t>(At.Char)];
}

bool TCustomMemoSource::FindBracket(TMemoPoint From, EdChar Open, EdChar Close, bool Forward, TMemoPoint &Found) {
    bool anyStyle = IsSyntaxParserClass();
    int depth = 1;
    int line = From.Line;
    int col = From.Char + (Forward ? 1 : -1);
    while (line >= 0 && line < GetLineCount()) {
        EdString s = FStore.Get(line);
        if (!Forward && col >= static_cast<int>(s.size()))
            col = static_cast<int>(s.size()) - 1;
        while (Forward ? col < static_cast<int>(s.size()) : col >= 0) {
            EdChar c = s[static_cast<size_t>(col)];
            if ((c == Open || c == Close) && (anyStyle || (StyleAt(line, col) != 1 && StyleAt(line, col) != 2))) {
                depth += c == Open ? 1 : -1;
                if (depth == 0) {
                    Found = {col, line};
                    return true;
                }
            }
            col += Forward ? 1 : -1;
        }
        line += Forward ? 1 : -1;
        col = Forward ? 0 : INT_MAX;
    }
    return false;
}

void TCustomMemoSource::MatchBracketForward() {
    TMemoPoint at, found;
    EdChar c = BracketAtCaret(at);
    static const EdStringView opens = U"(<[{", closes = U")>]}";
    size_t k = opens.find(c);
    if (c == 0 || k == EdStringView::npos)
        return;
    if (FindBracket(at, c, closes[k], true, found)) {
        Update u(this, 2);
        SetCaretPos(found.Char, found.Line);
    }
}

void TCustomMemoSource::MatchBracketBackward() {
    TMemoPoint at, found;
    EdChar c = BracketAtCaret(at);
    static const EdStringView opens = U"(<[{", closes = U")>]}";
    size_t k = closes.find(c);
    if (c == 0 || k == EdStringView::npos)
        return;
    if (FindBracket(at, c, opens[k], false, found)) {
        Update u(this, 2);
        SetCaretPos(found.Char, found.Line);
    }
}

void TCustomMemoSource::MatchBracket() {
    TMemoPoint at;
    EdChar c = BracketAtCaret(at);
    if (EdStringView(U"(<[{").find(c) != EdStringView::npos && c != 0)
        MatchBracketForward();
    else if (EdStringView(U")>]}").find(c) != EdStringView::npos && c != 0)
        MatchBracketBackward();
}
