// Bookmarks, folding flags and hidden lines.
#include "editor/model/memo_source.h"

void TCustomMemoSource::ToggleBookmark(int N) {
    if (N == 0)
        return;
    const TMemoBookmark *b = FBookmarks.FindBookmark(N);
    if (b && b->Line == CaretLine())
        ClearBookmark(N);
    else
        SetBookmark(N);
}

void TCustomMemoSource::SetBookmark(int N) {
    if (N == 0)
        return;
    BeginUpdate(45);
    ClearBookmark(N);
    FBookmarks.AddBookmark(CaretChar(), CaretLine(), N);
    InvalidateLine(CaretLine());
    EndUpdate();
}

void TCustomMemoSource::ClearBookmark(int N) {
    if (N == 0)
        return;
    int line;
    if (!FBookmarks.RemoveBookmark(N, line))
        return;
    BeginUpdate(46);
    InvalidateLine(line);
    EndUpdate();
}

void TCustomMemoSource::GotoBookmark(int N) {
    const TMemoBookmark *b = FBookmarks.FindBookmark(N);
    if (!b)
        return;
    FGotoBookmarkFlag = true;
    try {
        SetCaretPos(b->Char, b->Line);
    } catch (...) {
        FGotoBookmarkFlag = false;
        throw;
    }
    FGotoBookmarkFlag = false;
}

bool TCustomMemoSource::GetBookmark(int N, int &Char, int &Line) const {
    const TMemoBookmark *b = FBookmarks.FindBookmark(N);
    Char = b ? b->Char : -1;
    Line = b ? b->Line : -1;
    return b != nullptr;
}

int TCustomMemoSource::BookmarkAtLine(int Line) const {
    if (Line < 0 || Line >= GetLineCount())
        return 0;
    return FBookmarks.BookmarkAtLine(Line);
}

bool TCustomMemoSource::SetLineFlag(int Line, std::uint8_t Bit, bool Value) {
    TStringItem *item = FStore.Item(Line);
    if (!item)
        return false;
    std::uint8_t flags = Value ? (item->Flags | Bit) : (item->Flags & static_cast<std::uint8_t>(~Bit));
    if (flags == item->Flags)
        return false;
    BeginUpdate(73);
    item->Flags = flags;
    FState << msBlockChanged;
    MarkChanged(Line, INT_MAX);
    EndUpdate();
    return true;
}

void TCustomMemoSource::SetLineHidden(int Line, bool Shown) {
    TStringItem *item = FStore.Item(Line);
    if (!item)
        return;
    BeginUpdate(73);
    bool changed = SetLineFlag(Line, lfRangeMember, !Shown);
    auto *above = FStore.Item(Line - 1);
    bool cannotShow = Line == 0 || !IsLineVisible(Line - 1) || (above && (above->Flags & lfCollapsedStart));
    if (changed && (Shown || cannotShow)) {
        FHidden.SetHidden(Line, Shown);
        FState << msBlockChanged << msCountChanged;
        MarkChanged(Line, INT_MAX);
    }
    EndUpdate();
}

int TCustomMemoSource::GetRangeState(int Line) const {
    TStringItem *item = FStore.Item(Line);
    if (!item)
        return 2;
    if (item->Flags & lfExpandedStart)
        return 1;
    if (item->Flags & lfCollapsedStart)
        return 0;
    return 2;
}

void TCustomMemoSource::SetRangeState(int Line, int State) {
    TStringItem *item = FStore.Item(Line);
    if (!item)
        return;
    BeginUpdate(73);
    item->Flags &= static_cast<std::uint8_t>(~(lfExpandedStart | lfCollapsedStart));
    if (State == 0)
        item->Flags |= lfCollapsedStart;
    else if (State == 1)
        item->Flags |= lfExpandedStart;
    // Apply the range state to the members below.
    const bool expanded = State == 1;
    for (int i = Line + 1; i < GetLineCount(); ++i) {
        TStringItem *m = FStore.Peek(i);
        if (!(m->Flags & lfRangeMember))
            break;
        FHidden.SetHidden(i, expanded);
        if (expanded && (m->Flags & lfCollapsedStart)) {
            m->Flags &= static_cast<std::uint8_t>(~lfCollapsedStart);
            m->Flags |= lfExpandedStart;
        }
    }
    FState << msBlockChanged << msCountChanged;
    MarkChanged(Line, INT_MAX);
    EndUpdate();
}

void TCustomMemoSource::RevealLine(int Line) {
    for (int i = Line - 1; i >= 0; --i)
        if (GetRangeState(i) == 0) {
            SetRangeState(i, 1);
            return;
        }
}
