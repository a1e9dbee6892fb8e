// Undo, redo and the modified state. Every elementary change is a value record; undoing replays
// the inverse primitives, which record their own inverses into the other list (redo).
#include "editor/model/memo_source.h"

#include "editor/parser/simple_parser.h"

TUndoRecord *TCustomMemoSource::NewUndoRecord(TUndoOperation Op) {
    if (!FAllowUndo)
        return nullptr;
    TrimUndo();
    TUndoList &target = FUndoing ? FRedoList : FUndoList;
    TUndoRecord r;
    r.Operation = Op;
    r.FirstOfGroup = FFirstRecord;
    r.Kind = static_cast<std::uint8_t>(FChangeKind & 0xFF);
    r.InBlock = FUndoBlock > 0;
    FFirstRecord = false;
    target.Add(std::move(r));
    return &target.Last();
}

void TCustomMemoSource::EndUndoBlock() {
    if (FUndoBlock <= 0)
        return;
    if (--FUndoBlock == 0 && FAllowUndo)
        NewUndoRecord(uoCaretMove); // ends the block; not in it itself
}

void TCustomMemoSource::TrimUndo() {
    if (FUndoing || !FAllowUndo || FUndoLimit == 0 || FUndoLimit >= FUndoList.Count() - 100)
        return;
    int n = FUndoList.Count() - FUndoLimit - 1;
    while (n > 0 && FUndoList.GetRecord(n).InBlock)
        --n;
    if (n <= 0)
        return;
    bool droppedText = false;
    for (int i = 0; i <= n; ++i)
        droppedText = droppedText || FUndoList.GetRecord(i).ChangesText();
    FUndoList.DeleteFirst(n + 1);
    if (FSaveModifiedIndex >= 0) {
        FSaveModifiedIndex -= n + 1;
        if (FSaveModifiedIndex < 0) {
            FSaveModifiedIndex = -1;
            FSaveModified = droppedText;
        }
    }
}

void TCustomMemoSource::UndoRecord(const TUndoRecord &R) {
    switch (R.Operation) {
    case uoCaretMove:
        MoveCaret(-R.First, -R.Second);
        break;
    case uoInsert:
        DeleteChars(R.First);
        break;
    case uoLineBreak:
        JoinWithNextLine();
        break;
    case uoJoin: {
        // The break splits the line again; the first half gets back the break it had in the file.
        const int l = CaretLine(), count = GetLineCount();
        BreakLine();
        if (GetLineCount() > count)
            if (TStringItem *item = FStore.Item(l))
                item->LineBreak = R.Break;
        break;
    }
    case uoDelete:
        if (ParserStoresStyles() && !R.Style.empty())
            InsertTextWithStyle(R.Text, R.Style);
        else
            InsertText(R.Text);
        break;
    case uoStyleChange:
        if (ParserStoresStyles() && !R.Style.empty() && R.First < GetLineCount()) {
            TStringItem *item = FStore.Item(R.First);
            ReplaceStyleRange(R.Style, item->Style, R.Second, R.First);
            item->Flags &= static_cast<std::uint8_t>(~lfParsed);
            bool saved = FInColorUpdate;
            FInColorUpdate = true;
            ReparseLine(R.First);
            FInColorUpdate = saved;
        }
        break;
    }
}

void TCustomMemoSource::Undo() {
    TUndoList &pop = FUndoing ? FRedoList : FUndoList;
    if (pop.Count() == 0 || GetReadOnly())
        return;
    FUndoing = !FUndoing;
    FManualPosition = true;
    ++FReplaying;
    const int k = pop.Last().Kind;
    BeginUpdate(k);
    FState << msUndo;
    try {
        // The records this undo makes form one group in the other list, so that one redo gives
        // back exactly what one undo took.
        FFirstRecord = true;
        while (pop.Count() > 0) {
            TUndoRecord r = pop.Last();
            if (r.Kind != k && !r.InBlock)
                break;
            UndoRecord(r);
            if (&pop == &FUndoList && pop.Count() == FSaveModifiedIndex + 1) {
                FSaveModifiedIndex = -1;
                FSaveModified = true;
            }
            pop.PopBack();
            // A group ends at its first record; an undo block that starts there ends there too,
            // unless the block goes on into the group before (a block spanning updates).
            bool blockGoesOn = r.InBlock && pop.Count() > 0 && pop.Last().InBlock;
            if (r.FirstOfGroup && !blockGoesOn && !HasOption(soGroupUndo))
                break;
        }
    } catch (...) {
        FManualPosition = false;
        --FReplaying;
        FSelType = stNotSelected;
        EndUpdate();
        FUndoing = !FUndoing;
        throw;
    }
    FManualPosition = false;
    --FReplaying;
    FSelType = stNotSelected;
    EndUpdate();
    FUndoing = !FUndoing;
    if (FModified && !FUndoing)
        SetModified(ComputeModified());
}

void TCustomMemoSource::Redo() {
    FUndoing = !FUndoing;
    try {
        Undo();
    } catch (...) {
        FUndoing = !FUndoing;
        throw;
    }
    FUndoing = !FUndoing;
    if (FModified)
        SetModified(ComputeModified());
}

void TCustomMemoSource::ClearUndo() {
    FUndoList.Clear();
    FRedoList.Clear();
}

void TCustomMemoSource::ClearRedo() { (FUndoing ? FUndoList : FRedoList).Clear(); }

int TCustomMemoSource::LastModifyingRecord(int Limit) const {
    for (int i = std::min(Limit, FUndoList.Count() - 1); i >= 0; --i)
        if (FUndoList.GetRecord(i).ChangesText())
            return i;
    return -1;
}

bool TCustomMemoSource::ComputeModified() const {
    if (FSaveModified)
        return true;
    for (int i = FSaveModifiedIndex + 1; i < FUndoList.Count(); ++i)
        if (FUndoList.GetRecord(i).ChangesText())
            return true;
    return false;
}

void TCustomMemoSource::SetModified(bool Value) {
    if (Value == FModified)
        return;
    BeginUpdate(49);
    FModified = Value;
    if (!Value)
        FSaveModifiedIndex = LastModifyingRecord(INT_MAX);
    EndUpdate();
}

void TCustomMemoSource::SetSaveModified(bool Value) {
    FSaveModified = Value;
    if (FModified == Value && !Value)
        FSaveModifiedIndex = LastModifyingRecord(INT_MAX);
    SetModified(Value);
}

void TCustomMemoSource::SetAllowUndo(bool Value) {
    FAllowUndo = Value;
    if (!Value)
        ClearUndo();
}

void TCustomMemoSource::SetUndoLimit(int Value) {
    FUndoLimit = std::max(0, Value);
    TrimUndo();
}

void TCustomMemoSource::AddStyleUndo(const std::string &OldStyle, int Line, int FirstChar) {
    if (auto *r = NewUndoRecord(uoStyleChange)) {
        r->First = Line;
        r->Second = FirstChar;
        r->Style = OldStyle;
    }
}

void TCustomMemoSource::ReplaceStyleRange(const std::string &NewStyle, std::string &Style, int FirstChar, int Line) {
    size_t at = static_cast<size_t>(std::max(FirstChar, 1) - 1);
    if (Style.size() < at + NewStyle.size())
        Style.resize(at + NewStyle.size(), '\0');
    if (Style.compare(at, NewStyle.size(), NewStyle) == 0)
        return;
    std::string old = Style.substr(at, NewStyle.size());
    Style.replace(at, NewStyle.size(), NewStyle);
    AddStyleUndo(old, Line, FirstChar);
}
