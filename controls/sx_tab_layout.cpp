#include "controls/sx_tab_layout.h"

#include <algorithm>

namespace {

int AvailableLength(const TSxTabLayoutInput &In, int Rows) {
    int l = In.StripLength - 2 * In.Margin;
    if (In.MultiLine)
        return l - (Rows - 1) * In.RowIndent;
    if (In.CloseButtonSize > 0)
        l -= In.CloseButtonSize + 2;
    return l - (2 * In.ScrollButtonSize + 2);
}

// Greedy placement with Rows rows assumed: each tab's row and start; the number of rows used.
int Place(const TSxTabLayoutInput &In, const std::vector<int> &Lengths, int Rows, std::vector<int> &Row,
          std::vector<int> &Start) {
    const int available = AvailableLength(In, Rows);
    int row = 0;
    int rowStart = In.Margin;
    int pos = rowStart;
    for (size_t i = 0; i < Lengths.size(); ++i) {
        if (In.MultiLine && pos != rowStart && pos + Lengths[i] >= available) {
            ++row;
            rowStart = In.Margin + row * In.RowIndent;
            pos = rowStart;
        }
        Row[i] = row;
        Start[i] = pos;
        pos += Lengths[i] - In.Slant + 1;
    }
    return row + 1;
}

// Each row stretched to the whole length: the spare room shared out between its tabs, the first
// ones taking a pixel more when it does not divide evenly.
void AlignRows(const TSxTabLayoutInput &In, TSxTabLayout &Out) {
    for (int row = 0; row < Out.RowCount; ++row) {
        std::vector<size_t> tabs;
        for (size_t i = 0; i < Out.Rows.size(); ++i)
            if (Out.Rows[i] == row)
                tabs.push_back(i);
        if (tabs.empty())
            continue;
        const int used = Out.Rects[tabs.back()].Right - Out.Rects[tabs.front()].Left;
        const int spare =
            In.StripLength - 2 * In.Margin - (Out.RowCount - 1) * In.RowIndent - used + (In.RoundCorners ? 4 : 0);
        if (spare < 1)
            continue;
        const int n = int(tabs.size());
        int moved = 0;
        for (int k = 0; k < n; ++k) {
            TRect &r = Out.Rects[tabs[size_t(k)]];
            const int grow = spare / n + (k < spare % n ? 1 : 0);
            r.Left += moved;
            moved += grow;
            r.Right += moved;
        }
    }
}

} // namespace

TSxTabLayout LayoutTabs(const TSxTabLayoutInput &In) {
    TSxTabLayout out;
    const size_t n = In.Lengths.size();
    std::vector<int> lengths = In.Lengths, row(n), start(n);
    int rows = 1;
    for (;;) {
        const int available = std::max(1, AvailableLength(In, rows));
        for (size_t i = 0; i < n; ++i)
            lengths[i] = std::min(In.Lengths[i], available);
        const int used = Place(In, lengths, rows, row, start);
        if (!In.MultiLine || used <= rows || rows >= int(n)) {
            rows = In.MultiLine ? std::max(used, 1) : 1;
            break;
        }
        ++rows;
    }
    out.RowCount = rows;
    const int step = In.FixedDimension - In.RowOverlap;
    out.StripDepth = In.FixedDimension + step * (rows - 1);
    out.Rows = row;
    out.Rects.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int top = out.StripDepth - In.FixedDimension - row[i] * step;
        out.Rects[i] = {start[i], top, start[i] + lengths[i], top + In.FixedDimension};
    }
    if (In.MultiLine && In.AlignTabs)
        AlignRows(In, out);
    out.ScrollingNeeded =
        !In.MultiLine && n > 0 && out.Rects.back().Right > In.StripLength - 2 * In.Margin - In.CloseButtonSize;
    return out;
}

void BringRowForward(TSxTabLayout &Layout, int Index, int RowIndent) {
    if (Index < 0 || Index >= int(Layout.Rows.size()) || Layout.RowCount < 2)
        return;
    const int m = Layout.RowCount - 1, r = Layout.Rows[size_t(Index)];
    // The tops the rows had, by row number.
    std::vector<TRect> rowRect(size_t(Layout.RowCount));
    for (size_t i = 0; i < Layout.Rows.size(); ++i)
        rowRect[size_t(Layout.Rows[i])] = Layout.Rects[i];
    for (size_t i = 0; i < Layout.Rows.size(); ++i) {
        const int moved = (Layout.Rows[i] + m - r + 1) % (m + 1);
        OffsetRect(Layout.Rects[i], (moved - Layout.Rows[i]) * RowIndent, 0);
        Layout.Rows[i] = moved;
        Layout.Rects[i].Top = rowRect[size_t(moved)].Top;
        Layout.Rects[i].Bottom = rowRect[size_t(moved)].Bottom;
    }
}

bool TabInView(const TSxTabLayoutInput &In, const TSxTabLayout &Layout, int First, int Index) {
    if (Index < 0 || Index >= int(Layout.Rects.size()))
        return false;
    if (!Layout.ScrollingNeeded)
        return true;
    if (Index < First)
        return false;
    const int shift = Layout.Rects[size_t(First)].Left - In.Margin;
    const int end = In.StripLength - 2 * In.ScrollButtonSize - 2 * In.Margin - In.CloseButtonSize;
    return Layout.Rects[size_t(Index)].Right - shift <= end;
}

int ScrollToShow(const TSxTabLayoutInput &In, const TSxTabLayout &Layout, int First, int Index) {
    if (!Layout.ScrollingNeeded || Index < 0)
        return 0;
    if (Index < First)
        return Index;
    while (First < Index && !TabInView(In, Layout, First, Index))
        ++First;
    return First;
}
