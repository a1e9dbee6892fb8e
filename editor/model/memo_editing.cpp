// The four editing primitives, tab columns, trailing blanks and the longest line.
#include "editor/model/memo_source.h"

#include "editor/parser/simple_parser.h"

#include <algorithm>

namespace {
bool HasTab(EdStringView s) { return s.find(U'\t') != EdStringView::npos; }
int LengthWithoutTrailingBlanks(EdStringView s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] <= 32)
        --n;
    return static_cast<int>(n);
}
} // namespace

// ---------------------------------------------------------------- tab stops and columns

void TCustomMemoSource::SetTabStops(const AnsiString &Value) {
    if (Value.empty())
        return;
    std::vector<int> stops;
    size_t pos = 0;
    while (pos <= Value.size()) {
        size_t comma = Value.find(',', pos);
        AnsiString item = Value.substr(pos, comma == AnsiString::npos ? AnsiString::npos : comma - pos);
        size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
        item = a == AnsiString::npos ? AnsiString() : item.substr(a, b - a + 1);
        if (!item.empty()) {
            char *end = nullptr;
            long v = std::strtol(item.c_str(), &end, 10);
            if (!end || *end != '\0')
                throw EConvertError("'" + item + "' is not a valid integer value");
            if (v <= 0 || (!stops.empty() && v <= stops.back()) || v > 100000)
                throw Exception("Invalid Tab Rack");
            stops.push_back(static_cast<int>(v));
        }
        if (comma == AnsiString::npos)
            break;
        pos = comma + 1;
    }
    if (stops.empty())
        stops.push_back(8);
    FTabStops = std::move(stops);
    FTabStopsText = Value;
    if (HasOption(soUseTabCharacter) && GetLineCount() > 0) {
        BeginUpdate(57);
        for (int i = 0; i < GetLineCount(); ++i)
            FStore.Peek(i)->Flags &= static_cast<std::uint8_t>(~lfParsed);
        MarkEdited(0, INT_MAX);
        EndUpdate();
    }
}

int TCustomMemoSource::TabStopStep() const {
    size_t n = FTabStops.size();
    if (n == 0)
        return 8;
    if (n == 1)
        return FTabStops[0];
    return FTabStops[n - 1] - FTabStops[n - 2];
}

int TCustomMemoSource::TabStopPos(int N) const {
    int count = static_cast<int>(FTabStops.size());
    if (N < count)
        return FTabStops[static_cast<size_t>(N)];
    int last = count ? FTabStops.back() : 0;
    return last + (N - count + 1) * TabStopStep();
}

// Width of a tab that starts at display column Col.
static int TabWidthAt(const TCustomMemoSource &s, int Col, int &StopIndex) {
    while (s.TabStopPos(StopIndex) <= Col)
        ++StopIndex;
    return s.TabStopPos(StopIndex) - Col;
}

// Distance of Column from the start of the tab expansion it lies strictly inside, else 0.
static int TabOffsetInside(const TCustomMemoSource &s, EdStringView Stored, int Column) {
    if (!s.StoresTabs())
        return 0;
    int d = 0, k = 0;
    for (EdChar c : Stored) {
        if (d >= Column)
            break;
        if (c == U'\t') {
            int w = TabWidthAt(s, d, k);
            if (Column > d && Column < d + w)
                return Column - d;
            d += w;
        } else
            d += 1;
    }
    return 0;
}

void TCustomMemoSource::ExpandLineTabs(EdString &Text) const {
    if (!HasTab(Text))
        return;
    EdString r;
    r.reserve(Text.size() + 16);
    int k = 0;
    for (EdChar c : Text) {
        if (c == U'\t')
            r.append(static_cast<size_t>(TabWidthAt(*this, static_cast<int>(r.size()), k)), U' ');
        else
            r += c;
    }
    Text.swap(r);
}

int TCustomMemoSource::RawIndex(EdStringView Stored, int Column) const {
    if (!HasTab(Stored))
        return Column;
    int d = 0, k = 0;
    for (int i = 0; i < static_cast<int>(Stored.size()); ++i) {
        if (Column == d)
            return i;
        if (Stored[static_cast<size_t>(i)] == U'\t') {
            int w = TabWidthAt(*this, d, k);
            if (Column > d && Column < d + w)
                return i + 1;
            d += w;
        } else
            d += 1;
    }
    return static_cast<int>(Stored.size()) + (Column - d);
}

int TCustomMemoSource::DisplayWidthOfPrefix(EdStringView Stored, int StoredLen) const {
    TDisplayWalk w;
    AdvanceDisplay(Stored, StoredLen, w);
    return w.Column;
}

void TCustomMemoSource::AdvanceDisplay(EdStringView Stored, int StoredLen, TDisplayWalk &W) const {
    for (int i = W.Index; i < StoredLen; ++i) {
        if (i < static_cast<int>(Stored.size()) && Stored[static_cast<size_t>(i)] == U'\t')
            W.Column += TabWidthAt(*this, W.Column, W.Stop);
        else
            W.Column += 1;
    }
    W.Index = std::max(W.Index, StoredLen);
}

bool TCustomMemoSource::TabSpanAt(int Column, int Line, int &Distance, bool Forward) const {
    const EdString &stored = FStore.GetRawLine(Line);
    int d = 0, k = 0;
    for (EdChar c : stored) {
        if (d > Column)
            break;
        if (c == U'\t') {
            int w = TabWidthAt(*this, d, k);
            if (Forward && d <= Column && Column < d + w) {
                Distance = d + w - Column;
                return true;
            }
            if (!Forward && d < Column && Column <= d + w) {
                Distance = Column - d;
                return true;
            }
            d += w;
        } else
            d += 1;
    }
    Distance = 1;
    return false;
}

void TCustomMemoSource::SnapToTab(int Line, int Column, int &Delta) const {
    int t = Column + Delta;
    const EdString &stored = FStore.GetRawLine(Line);
    int d = 0, k = 0;
    for (EdChar c : stored) {
        if (d >= t)
            break;
        if (c == U'\t') {
            int w = TabWidthAt(*this, d, k);
            if (d < t && t < d + w) {
                int target = (t - d < d + w - t) ? d : d + w;
                Delta = target - Column;
                return;
            }
            d += w;
        } else
            d += 1;
    }
}

EdString TCustomMemoSource::GetLineWithSymbols(int Line, bool Show, EdChar TabMarker, EdChar SpaceMarker) const {
    if (!Show || (TabMarker == 0 && SpaceMarker == 0))
        return FStore.Get(Line);
    const EdString &stored = FStore.GetRawLine(Line);
    EdString r;
    int k = 0;
    for (EdChar c : stored) {
        if (c == U'\t') {
            int w = TabWidthAt(*this, static_cast<int>(r.size()), k);
            EdString fill(static_cast<size_t>(w), U' ');
            if (TabMarker != 0)
                fill[static_cast<size_t>(std::max(w / 2 - 1, 0))] = TabMarker;
            r += fill;
        } else if (c == U' ' && SpaceMarker != 0)
            r += SpaceMarker;
        else
            r += c;
    }
    return r;
}

int TCustomMemoSource::InsertAtColumn(EdStringView Text, const std::string *Style, int Pos, std::string &StoredStyle,
                                      EdString &Stored, int *StoredAt) {
    const int col = Pos - 1;
    int storedPos = static_cast<int>(Stored.size());
    int spaces = 0;
    {
        int d = 0, k = 0;
        for (int i = 0; i < static_cast<int>(Stored.size()); ++i) {
            if (d >= col) {
                storedPos = i;
                break;
            }
            if (Stored[static_cast<size_t>(i)] == U'\t') {
                int w = TabWidthAt(*this, d, k);
                if (col > d && col < d + w) {
                    storedPos = i;
                    spaces = col - d;
                    break;
                }
                d += w;
            } else
                d += 1;
            if (i + 1 == static_cast<int>(Stored.size()))
                storedPos = static_cast<int>(Stored.size());
        }
    }
    if (StoredAt)
        *StoredAt = storedPos;
    EdString ins(static_cast<size_t>(spaces), U' ');
    ins += Text;
    Stored.insert(static_cast<size_t>(storedPos), ins);
    if (Style) {
        std::string st;
        if (spaces > 0)
            st.assign(static_cast<size_t>(spaces), Style->empty() ? '\0' : (*Style)[0]);
        st += *Style;
        if (static_cast<int>(StoredStyle.size()) < storedPos)
            StoredStyle.resize(static_cast<size_t>(storedPos), '\0');
        StoredStyle.insert(static_cast<size_t>(storedPos), st);
    }
    return static_cast<int>(ins.size());
}

void TCustomMemoSource::FitStyleLength(int Line) {
    if (auto *item = FStore.Item(Line))
        if (ParserStoresStyles() || !item->Style.empty())
            FitLength(item->Style, item->Text.size());
}

// ---------------------------------------------------------------- InsertText

bool TCustomMemoSource::InsertText(EdStringView Text) { return InsertTextWithStyle(Text, std::string()) > 0 || false; }

int TCustomMemoSource::InsertTextWithStyle(EdStringView TextIn, const std::string &GivenStyle) {
    if (TextIn.empty())
        return 0;
    EdString text(TextIn);
    if (!HasOption(soUseTabCharacter) && HasTab(text))
        text = ExpandTabs(text, FSpacesInTab);
    while (CaretLine() >= GetLineCount()) {
        if (GetReadOnly())
            return 0;
        FStore.Add(EdString());
    }
    if (IsCaretLineReadOnly())
        return 0;
    BeginUpdate(5);
    const int c = CaretChar(), l = CaretLine();
    TStringItem *item = FStore.Item(l);
    const bool styles = ParserStoresStyles();
    const std::uint8_t caretStyle = styles ? StyleAtCaret() : 0;
    // The line is edited in place: copying it for every insertion made long lines quadratic.
    EdString &stored = item->Text;
    std::string &storedStyle = item->Style;
    const int oldDisplay = DisplayLength(l);
    int pad = 0;
    if (oldDisplay < c) {
        pad = c - oldDisplay;
        stored.append(static_cast<size_t>(pad), U' ');
        if (styles)
            storedStyle.append(static_cast<size_t>(pad), static_cast<char>(caretStyle));
    }
    // Lengths are measured untrimmed: inserted blanks and tabs at the line end are text too.
    const int oldLen = std::max(oldDisplay, c);
    std::string insStyle;
    if (styles) {
        insStyle = GivenStyle.empty() ? std::string(text.size(), static_cast<char>(caretStyle)) : GivenStyle;
        FitLength(insStyle, text.size());
    }
    int at = 0;
    const int inserted = InsertAtColumn(text, styles ? &insStyle : nullptr, c + 1, storedStyle, stored, &at);
    item->Flags &= static_cast<std::uint8_t>(~lfParsed);
    FitStyleLength(l);
    const int growth = DisplayLength(l) - oldLen;
    // With tab characters stored, the caret moves by the display width of what was inserted.
    FInsertedLen = HasTab(text) ? DisplayWidthOfPrefix(stored, at + inserted) - c : static_cast<int>(text.size());
    const int textLen = static_cast<int>(text.size());
    // Padding added before the caret column is recorded with the text, so that undo restores the
    // line exactly.
    const int before = inserted - textLen + pad;
    if (FAllowUndo) {
        if (before == 0) {
            if (auto *r = NewUndoRecord(uoInsert))
                r->First = inserted;
        } else {
            BeginUndoBlock();
            if (auto *r = NewUndoRecord(uoCaretMove))
                r->Second = -before;
            if (auto *r = NewUndoRecord(uoInsert))
                r->First = inserted + pad;
            if (auto *r = NewUndoRecord(uoCaretMove))
                r->Second = before;
            EndUndoBlock();
        }
    }
    FBookmarks.ShiftChars(l, c, growth);
    AdjustPositions(1, growth);
    bool endChanged = ReparseLine(l);
    if (FTrackLongest) {
        if (endChanged)
            UpdateLongestLine();
        else if (GetLineExtent(l) > FLongestLength) {
            FLongestLength = GetLineExtent(l);
            FLongestIndex = l;
        }
    }
    EndUpdate();
    return std::max(FInsertedLen, 1);
}

// ---------------------------------------------------------------- DeleteChars

void TCustomMemoSource::DeleteChars(int Count) {
    if (Count <= 0 || CaretLine() >= GetLineCount() || IsCaretLineReadOnly() ||
        CaretChar() >= DisplayLength(CaretLine()))
        return;
    BeginUpdate(6);
    const int l = CaretLine();
    int dist = TabOffsetInside(*this, FStore.GetRawLine(l), CaretChar());
    if (dist > 0) {
        // The part of the tab before the caret becomes spaces first.
        BeginUndoBlock();
        MoveCaret(0, -dist);
        InsertText(Spaces(dist));
        MoveCaret(0, dist);
        EndUndoBlock();
    }
    TStringItem *item = FStore.Item(l);
    const int c = CaretChar();
    const int i = RawIndex(item->Text, c);
    EdString stored = item->Text;
    const int n = static_cast<int>(std::min<int64_t>(Count, static_cast<int64_t>(stored.size()) - i));
    if (n <= 0) {
        EndUpdate();
        return;
    }
    const int endDisplay = DisplayWidthOfPrefix(stored, i + n);
    EdString deleted = stored.substr(static_cast<size_t>(i), static_cast<size_t>(n));
    std::string deletedStyle;
    if (ParserStoresStyles() && static_cast<int>(item->Style.size()) > i) {
        deletedStyle = item->Style.substr(static_cast<size_t>(i), static_cast<size_t>(n));
        item->Style.erase(static_cast<size_t>(i), static_cast<size_t>(n));
    }
    stored.erase(static_cast<size_t>(i), static_cast<size_t>(n));
    FStore.Put(l, std::move(stored));
    FitStyleLength(l);
    if (auto *r = NewUndoRecord(uoDelete)) {
        r->Text = std::move(deleted);
        r->Style = std::move(deletedStyle);
    }
    DropLoneEmptyLine();
    const int w = endDisplay - c;
    AdjustPositions(4, w);
    FBookmarks.ShiftChars(l, c + w - 1, -w);
    bool endChanged = ReparseLine(l);
    if (FTrackLongest && (endChanged || l == FLongestIndex))
        UpdateLongestLine();
    MarkEdited(l, l);
    EndUpdate();
}

void TCustomMemoSource::DropLoneEmptyLine() {
    if (GetLineCount() == 1 && FStore.GetRawLine(0).empty()) {
        FStore.Delete(0);
        MarkEdited(0, INT_MAX);
    }
}

// ---------------------------------------------------------------- BreakLine

void TCustomMemoSource::BreakLine() {
    if (GetLineCount() == 0 && !GetReadOnly())
        FStore.Add(EdString());
    if (CaretLine() >= GetLineCount() || IsCaretLineReadOnly())
        return;
    BeginUpdate(4);
    const int c = CaretChar(), l = CaretLine();
    if (GetRangeState(l) == 0)
        SetRangeState(l, 1);
    TStringItem *item = FStore.Item(l);
    const bool wasMember = (item->Flags & (lfRangeMember | lfExpandedStart | lfCollapsedStart)) != 0;
    const bool wasEmpty = item->Text.empty();
    FStore.Insert(l + 1, EdString());
    TStringItem *next = FStore.Item(l + 1);
    item = FStore.Item(l);
    if (wasMember) {
        next->Flags |= lfRangeMember;
    }
    const int i = RawIndex(item->Text, c);
    if (c == 0)
        next->LineData = item->LineData ? std::make_unique<AnsiString>(*item->LineData) : nullptr;
    // The new line ends where the old one did; the break typed here is the document's.
    next->LineBreak = item->LineBreak;
    item->LineBreak = lbFollow;
    bool moved = false;
    if (static_cast<int>(item->Text.size()) > i) {
        next->Text = item->Text.substr(static_cast<size_t>(i));
        EdString head = item->Text.substr(0, static_cast<size_t>(i));
        FStore.Put(l, std::move(head));
        moved = true;
    }
    if (ParserStoresStyles() && !item->Style.empty()) {
        if (!FReplaying && !FInImport) {
            DefaultAttribute = static_cast<std::uint8_t>(
                item->Style[static_cast<size_t>(std::min<int>(i, static_cast<int>(item->Style.size()) - 1))]);
            DefaultAttributeFromBreak = true;
        }
        if (moved && static_cast<int>(item->Style.size()) > i)
            next->Style = item->Style.substr(static_cast<size_t>(i));
        FitLength(item->Style, item->Text.size());
        FitLength(next->Style, next->Text.size());
    }
    FBookmarks.ShiftLines(l, c, 1);
    FBookmarks.ShiftChars(l + 1, c - 1, -c);
    FHidden.ShiftLines(l, 1);
    ReparseLine(l);
    if (c == 0 || wasEmpty)
        MoveLineAttributes(l, l + 1);
    if (FTrackLongest) {
        if (l == FLongestIndex)
            UpdateLongestLine();
        else if (FLongestIndex > l)
            ++FLongestIndex;
    }
    NewUndoRecord(uoLineBreak);
    AdjustPositions(2, 0);
    MarkEdited(l, INT_MAX);
    if (!FReplaying)
        TrimCaretLine(true);
    EndUpdate();
}

// ---------------------------------------------------------------- JoinWithNextLine

void TCustomMemoSource::JoinWithNextLine() {
    const int l = CaretLine();
    if (l + 1 >= GetLineCount() || GetLineCount() <= 1 || IsCaretLineReadOnly() || IsNextLineReadOnly())
        return;
    TStringItem *item = FStore.Item(l);
    int i = RawIndex(item->Text, CaretChar());
    if (i < static_cast<int>(item->Text.size()))
        return;
    BeginUpdate(3);
    if (GetRangeState(l) == 0)
        SetRangeState(l, 1);
    if (GetRangeState(l + 1) == 0)
        SetRangeState(l + 1, 1);
    item = FStore.Item(l);
    const int len = static_cast<int>(item->Text.size());
    // Replaying the inverse of a line break never pads: a break beyond the line end moved no text,
    // and any padding of a join was recorded as an insertion of its own.
    const int pad = FReplaying ? 0 : i - len;
    if (pad > 0) {
        // The padding is recorded as an insertion, so that undo gives the line back unpadded.
        BeginUndoBlock();
        if (auto *r = NewUndoRecord(uoCaretMove))
            r->Second = -pad;
        if (auto *r = NewUndoRecord(uoInsert))
            r->First = pad;
        if (auto *r = NewUndoRecord(uoCaretMove))
            r->Second = pad;
        EndUndoBlock();
    }
    TStringItem *next = FStore.Item(l + 1);
    EdString joined = item->Text;
    joined.append(static_cast<size_t>(std::max(pad, 0)), U' ');
    joined += next->Text;
    if (ParserStoresStyles()) {
        if (item->Text.empty())
            item->Style.clear();
        char fill = item->Style.empty() ? '\0' : item->Style.back();
        item->Style.append(static_cast<size_t>(std::max(pad, 0)), fill);
        item->Style += next->Style;
    }
    if (i == 0)
        item->LineData = std::move(next->LineData);
    const TLineBreak ownBreak = item->LineBreak;
    item->LineBreak = next->LineBreak;
    MergeLineAttributes(l + 1, l);
    const int nextStoredShift = len + std::max(pad, 0);
    FStore.Put(l, std::move(joined));
    FitStyleLength(l);
    FStore.Delete(l + 1);
    DropLoneEmptyLine();
    FBookmarks.ShiftChars(l + 1, 0, DisplayWidthOfPrefix(FStore.GetRawLine(l), nextStoredShift));
    FBookmarks.ShiftLines(l, INT_MAX, -1);
    FHidden.ShiftLines(l, -1);
    if (auto *r = NewUndoRecord(uoJoin))
        r->Break = ownBreak;
    AdjustPositions(3, 0);
    MarkEdited(l, INT_MAX);
    ReparseLine(l);
    if (FTrackLongest) {
        int ext = GetLineExtent(l);
        if (ext >= FLongestLength) {
            FLongestLength = ext;
            FLongestIndex = l;
        } else if (FLongestIndex > l)
            --FLongestIndex;
    }
    EndUpdate();
}

// ---------------------------------------------------------------- trailing blanks

void TCustomMemoSource::TrimCaretLine(bool ByDeletion) {
    (void)ByDeletion; // trims are always recorded deletions: a silent rewrite would break undo
    const int l = CaretLine();
    // Imported text is data: a tab or blank that ends an imported line stays.
    if (FKeepTrailingBlanks || FReplaying || FInImport || l >= GetLineCount() || IsCaretLineReadOnly() ||
        (FStore.Item(l)->Flags & lfLoadedBlanks))
        return;
    const EdString &raw = FStore.GetRawLine(l);
    int keep = LengthWithoutTrailingBlanks(raw);
    int n = static_cast<int>(raw.size()) - keep;
    if (n <= 0)
        return;
    BeginUpdate(6);
    const int col = CaretChar();
    const int startCol = DisplayWidthOfPrefix(raw, keep);
    MoveCaret(0, startCol - col);
    DeleteChars(n);
    MoveCaret(0, col - CaretChar());
    EndUpdate();
}

bool TCustomMemoSource::OverwriteSelection() {
    if (FUpdateCount > 0 && FUpdateCount != 1)
        return false;
    if (!HasOption(soOverwriteBlocks) || HasOption(soPersistentBlocks) || !HasSelection())
        return false;
    if (IsSelectionEmpty(FSelType))
        return false;
    DeleteSelection();
    return true;
}

std::uint8_t TCustomMemoSource::StyleAtCaret() const {
    if (CaretLine() >= GetLineCount())
        return 0;
    if (DefaultAttribute >= 0)
        return static_cast<std::uint8_t>(DefaultAttribute);
    return StyleTypedAt(CaretChar(), CaretLine());
}

std::uint8_t TCustomMemoSource::StyleTypedAt(int Char, int Line) const {
    if (Line < 0 || Line >= GetLineCount())
        return 0;
    const std::string &st = FStore.Item(Line)->Style;
    if (st.empty())
        return 0;
    int i = RawIndex(FStore.GetRawLine(Line), Char);
    int k = i == 0 ? 0 : std::min(i - 1, static_cast<int>(st.size()) - 1);
    while (k >= 0 && static_cast<std::uint8_t>(st[static_cast<size_t>(k)]) == 12)
        --k;
    return k < 0 ? 0 : static_cast<std::uint8_t>(st[static_cast<size_t>(k)]);
}

void TCustomMemoSource::MergeLineAttributes(int From, int To) {
    auto *f = FStore.Item(From);
    auto *t = FStore.Item(To);
    if (!f || !t)
        return;
    t->Markers |= f->Markers;
    if (t->LineState == 0)
        t->LineState = f->LineState;
    if (!t->Obj)
        t->Obj = f->Obj;
}

void TCustomMemoSource::MoveLineAttributes(int From, int To) {
    MergeLineAttributes(From, To);
    if (auto *f = FStore.Item(From)) {
        f->Markers = 0;
        f->LineState = 0;
        f->Obj = nullptr;
    }
}

// ---------------------------------------------------------------- longest line

void TCustomMemoSource::TrackLongestLine(bool Flag) {
    if (Flag)
        FTrackLongest = true;
    UpdateLongestLine();
}

int TCustomMemoSource::GetLineExtent(int Line) {
    auto *item = FStore.Peek(Line);
    if (!item)
        return 0;
    if (LineMeasureHook) {
        if (!(item->Flags & lfParsed))
            ParseUpTo(Line, true);
        if (item->MeasuredWidth != 0)
            return item->MeasuredWidth;
    }
    return DisplayLength(Line);
}

void TCustomMemoSource::UpdateLongestLine() {
    if (FInBlockOperation) {
        FDeferredLongest = true;
        return;
    }
    FLongestLength = 0;
    FLongestIndex = -1;
    if (!FTrackLongest)
        return;
    if (LineMeasureHook)
        ParseLines(0, GetLineCount() - 1, true);
    for (int i = 0; i < GetLineCount(); ++i) {
        int e = GetLineExtent(i);
        if (e >= FLongestLength) {
            FLongestLength = e;
            FLongestIndex = i;
        }
    }
}
