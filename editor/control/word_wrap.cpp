#include "editor/control/word_wrap.h"

#include <algorithm>

int TWordWrapList::LowerBoundLine(int Line) const {
    auto it =
        std::lower_bound(FItems.begin(), FItems.end(), Line, [](const TWrapEntry &E, int L) { return E.WrapLine < L; });
    return static_cast<int>(it - FItems.begin());
}

void TWordWrapList::ReplaceLines(int First, int Last, const std::vector<TWrapEntry> &Entries,
                                 const std::vector<TRowSize> *Sizes) {
    const int a = LowerBoundLine(First);
    const int b = Last == INT32_MAX ? Count() : LowerBoundLine(Last + 1);
    const size_t before = FItems.size();
    FItems.erase(FItems.begin() + a, FItems.begin() + b);
    FItems.insert(FItems.begin() + a, Entries.begin(), Entries.end());
    if (!Sizes && (FSizes.empty() || (a == 0 && static_cast<size_t>(b) == before))) {
        FSizes.clear(); // no measured row is left
        return;
    }
    FSizes.resize(before); // sizes start out as zeros for the entries made on the grid
    FSizes.erase(FSizes.begin() + a, FSizes.begin() + b);
    if (Sizes)
        FSizes.insert(FSizes.begin() + a, Sizes->begin(), Sizes->end());
    else
        FSizes.insert(FSizes.begin() + a, Entries.size(), TRowSize{});
}

void TWordWrapList::TruncateFrom(int Line) {
    FItems.resize(static_cast<size_t>(LowerBoundLine(Line)));
    if (!FSizes.empty())
        FSizes.resize(FItems.size());
}

void TWordWrapList::ShiftLines(int Line, int Delta) {
    for (size_t i = static_cast<size_t>(LowerBoundLine(Line)); i < FItems.size(); ++i)
        FItems[i].WrapLine += Delta;
}

int TWordWrapList::FindByPos(int Char, int Line) const {
    auto it = std::upper_bound(
        FItems.begin(), FItems.end(), TWrapEntry{Char, Line}, [](const TWrapEntry &K, const TWrapEntry &E) {
            return K.WrapLine < E.WrapLine || (K.WrapLine == E.WrapLine && K.WrapChar < E.WrapChar);
        });
    return static_cast<int>(it - FItems.begin()) - 1;
}

int TWordWrapList::FindByRow(int Row) const {
    // The row of entry i grows strictly with i, so a binary search over indices works.
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (RowOfEntry(mid) <= Row)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

int TWordWrapList::CountBreaks(int Line, int Char, int Last) const {
    if (Last < Line)
        return 0;
    const int a = FindByPos(Char, Line) + 1;
    const int b = Last == INT32_MAX ? Count() : LowerBoundLine(Last + 1);
    return std::max(0, b - a);
}

namespace {
template <class TLimit>
std::vector<int> Pieces(EdStringView Text, const TLimit &LimitAt, const std::function<bool(EdChar)> &IsDelimiter) {
    std::vector<int> starts;
    const int len = static_cast<int>(Text.size());
    int start = 0;
    for (;;) {
        const int limit = std::max(1, LimitAt(start));
        if (len - start <= limit + 1)
            break;
        int end = start + limit; // last character of the piece when it breaks hard
        for (int k = start + limit; k >= start; --k)
            if (IsDelimiter(Text[static_cast<size_t>(k)])) {
                end = k;
                break;
            }
        start = end + 1;
        starts.push_back(start);
    }
    return starts;
}
} // namespace

std::vector<int> WrapLinePieces(EdStringView Text, int Limit, const std::function<bool(EdChar)> &IsDelimiter) {
    return Pieces(
        Text, [Limit](int) { return Limit; }, IsDelimiter);
}

std::vector<int> WrapLinePieces(EdStringView Text, const std::function<int(int Start)> &LimitAt,
                                const std::function<bool(EdChar)> &IsDelimiter) {
    return Pieces(Text, LimitAt, IsDelimiter);
}
