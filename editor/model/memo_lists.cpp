#include "editor/model/memo_lists.h"

void TMemoBookMarkList::AddBookmark(int Char, int Line, int Number) {
    TMemoBookmark b{Char, Line, Number};
    auto it = std::lower_bound(FItems.begin(), FItems.end(), b);
    if (it != FItems.end() && *it == b)
        return;
    FItems.insert(it, b);
}

bool TMemoBookMarkList::RemoveBookmark(int Number, int &Line) {
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[static_cast<size_t>(i)].Number == Number) {
            Line = FItems[static_cast<size_t>(i)].Line;
            FItems.erase(FItems.begin() + i);
            return true;
        }
    return false;
}

const TMemoBookmark *TMemoBookMarkList::FindBookmark(int Number) const {
    for (const auto &b : FItems)
        if (b.Number == Number)
            return &b;
    return nullptr;
}

int TMemoBookMarkList::FirstOnLine(int Line) const {
    auto it = std::lower_bound(FItems.begin(), FItems.end(), TMemoBookmark{INT_MIN, Line, INT_MIN});
    return static_cast<int>(it - FItems.begin());
}

int TMemoBookMarkList::BookmarkAtLine(int Line) const {
    int i = FirstOnLine(Line);
    return i < Count() && FItems[static_cast<size_t>(i)].Line == Line ? FItems[static_cast<size_t>(i)].Number : 0;
}

int TMemoBookMarkList::BookmarkInRange(int Line, int From, int To) const {
    for (int i = FirstOnLine(Line); i < Count() && FItems[static_cast<size_t>(i)].Line == Line; ++i) {
        const auto &b = FItems[static_cast<size_t>(i)];
        if (b.Char >= From && b.Char < To)
            return b.Number;
    }
    return 0;
}

std::vector<TMemoBookmark> TMemoBookMarkList::BookmarksInRange(int Line, int From, int To) const {
    std::vector<TMemoBookmark> r;
    for (int i = FirstOnLine(Line); i < Count() && FItems[static_cast<size_t>(i)].Line == Line; ++i) {
        const auto &b = FItems[static_cast<size_t>(i)];
        if (b.Char >= From && b.Char < To)
            r.push_back(b);
    }
    return r;
}

void TMemoBookMarkList::ShiftChars(int Line, int From, int Delta) {
    for (auto &b : FItems)
        if (b.Line == Line && ((Delta > 0 && b.Char >= From) || (Delta < 0 && b.Char > From)))
            b.Char += Delta;
    Resort();
}

void TMemoBookMarkList::ShiftLines(int Line, int From, int Delta) {
    for (auto &b : FItems)
        if (b.Line > Line || (b.Line == Line && b.Char >= From))
            b.Line += Delta;
    Resort();
}

void TVisibleLinesList::SetHidden(int Line, bool Shown) {
    auto it = std::lower_bound(FItems.begin(), FItems.end(), Line);
    bool present = it != FItems.end() && *it == Line;
    if (Shown && present)
        FItems.erase(it);
    else if (!Shown && !present)
        FItems.insert(it, Line);
}

int TVisibleLinesList::CountHiddenBefore(int Value, bool ByVisibleIndex, bool Strict) const {
    // Both keys are non-decreasing along the list (h strictly increases, h - j never decreases),
    // so the last entry at or below Value is found by binary search; for visible indexes that is
    // the last entry of a run of consecutive hidden lines.
    int lo = 0, hi = Count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int key = ByVisibleIndex ? FItems[static_cast<size_t>(mid)] - mid : FItems[static_cast<size_t>(mid)];
        bool below = Strict ? key < Value : key <= Value;
        if (below)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

int TVisibleLinesList::LineToVisible(int Line) const {
    if (FItems.empty())
        return Line;
    int k = CountHiddenBefore(Line, false);
    return k >= 0 ? Line - k - 1 : Line;
}

int TVisibleLinesList::VisibleToLine(int Index) const {
    int k = CountHiddenBefore(Index, true);
    return k >= 0 ? Index + k + 1 : Index;
}

void TVisibleLinesList::ShiftLines(int Line, int Delta) {
    int first = CountHiddenBefore(Line, false);
    if (first < 0)
        first = 0;
    for (int i = first; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)] > Line)
            FItems[static_cast<size_t>(i)] += Delta;
    if (Delta < 0)
        FItems.erase(std::unique(FItems.begin(), FItems.end()), FItems.end());
}
