// Wrapped-row boundaries of an editor control. Each break entry says where a row after the first
// row of a line starts (WrapChar, 0-based character) on WrapLine; entries are sorted by line then
// character, so the visual row of entry i is WrapLine + i + 1 and a line has one row more than
// it has entries.
#pragma once

#include "editor/foundation/ed_text.h"

#include <functional>
#include <vector>

struct TWrapEntry {
    int WrapChar = 0;
    int WrapLine = 0;
};

// The size of the row that ends at a break, when rows are measured (proportional fonts). Kept
// beside the entries rather than in them, so that the grid's long lists stay small.
struct TRowSize {
    int Width = 0;
    int Height = 0;
    int Ascent = 0;
};

class TWordWrapList {
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TWrapEntry &Item(int I) const { return FItems[static_cast<size_t>(I)]; }
    // The measured size of entry I's row; null while no row is measured.
    const TRowSize *Size(int I) const { return FSizes.empty() ? nullptr : &FSizes[static_cast<size_t>(I)]; }
    void Clear() {
        FItems.clear();
        FSizes.clear();
    }
    // Drops the entries of lines First..Last and inserts Entries (all on those lines, sorted),
    // with their row sizes when given.
    void ReplaceLines(int First, int Last, const std::vector<TWrapEntry> &Entries,
                      const std::vector<TRowSize> *Sizes = nullptr);
    // Drops the entries of lines from Line onwards.
    void TruncateFrom(int Line);
    // Shifts the entries of lines from Line onwards by Delta lines.
    void ShiftLines(int Line, int Delta);

    // Index of the last entry at or before (Char, Line), -1 when none.
    int FindByPos(int Char, int Line) const;
    // Index of the last entry whose row is at or before Row, -1 when none.
    int FindByRow(int Row) const;
    int RowOfEntry(int I) const { return Item(I).WrapLine + I + 1; }
    // Entries on lines after Line, plus those on Line with WrapChar > Char, up to line Last.
    int CountBreaks(int Line, int Char, int Last) const;

  private:
    int LowerBoundLine(int Line) const;
    std::vector<TWrapEntry> FItems;
    std::vector<TRowSize> FSizes; // empty, or one per entry
};

// Cuts one line into rows of at most Limit + 1 characters: a row ends after the last delimiter
// within Start..Start+Limit (inclusive), else hard at Start + Limit. Returns the row start
// characters after the first row (0-based).
std::vector<int> WrapLinePieces(EdStringView Text, int Limit, const std::function<bool(EdChar)> &IsDelimiter);
// The same with a limit per row: LimitAt(start) for the row that starts at Start (proportional
// fonts fit a different number of characters on each row).
std::vector<int> WrapLinePieces(EdStringView Text, const std::function<int(int Start)> &LimitAt,
                                const std::function<bool(EdChar)> &IsDelimiter);
