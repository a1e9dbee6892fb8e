// The two sorted lists a memo source keeps beside its lines: the ten numbered bookmarks and the
// line numbers folded away inside collapsed ranges. The editing primitives shift both.
#pragma once

#include <algorithm>
#include <climits>
#include <vector>

struct TMemoBookmark {
    int Char = 0;
    int Line = 0;
    int Number = 0; // 1..10
    auto operator<=>(const TMemoBookmark &) const = default;
};

class TMemoBookMarkList {
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TMemoBookmark &Item(int I) const { return FItems[static_cast<size_t>(I)]; }
    // Adds unless an equal record exists.
    void AddBookmark(int Char, int Line, int Number);
    bool RemoveBookmark(int Number, int &Line);
    const TMemoBookmark *FindBookmark(int Number) const;
    int BookmarkAtLine(int Line) const;
    int BookmarkInRange(int Line, int From, int To) const;
    std::vector<TMemoBookmark> BookmarksInRange(int Line, int From, int To) const;
    void ShiftChars(int Line, int From, int Delta);
    void ShiftLines(int Line, int From, int Delta);
    void Clear() { FItems.clear(); }

  private:
    void Resort() { std::stable_sort(FItems.begin(), FItems.end()); }
    int FirstOnLine(int Line) const;
    std::vector<TMemoBookmark> FItems; // ordered by line, character, number
};

class TVisibleLinesList {
  public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Item(int I) const { return FItems[static_cast<size_t>(I)]; }
    bool Contains(int Line) const { return std::binary_search(FItems.begin(), FItems.end(), Line); }
    // Shown removes the line, otherwise it is added.
    void SetHidden(int Line, bool Shown);
    // Index of the last hidden entry <= Value (< when Strict); by visible index entry h at index j
    // counts as h - j. -1 when none.
    int CountHiddenBefore(int Value, bool ByVisibleIndex, bool Strict = false) const;
    int LineToVisible(int Line) const;
    int VisibleToLine(int Index) const;
    // After a line is inserted (+1) or removed (-1) below Line.
    void ShiftLines(int Line, int Delta);
    void Clear() { FItems.clear(); }

  private:
    std::vector<int> FItems; // ascending, no duplicates
};
