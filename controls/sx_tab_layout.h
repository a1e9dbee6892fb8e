// Where the tabs of a tab strip go: one row that scrolls, or as many rows as the tabs need, each
// further row set in by RowIndent and overlapping the one before by RowOverlap. Lengths are along
// the strip, positions in strip coordinates (row 0 lies next to the card).
#pragma once

#include "platform/graphics/types.h"

#include <vector>

struct TSxTabLayoutInput {
    std::vector<int> Lengths; // each visible tab's length along the strip
    int FixedDimension = 20;  // the depth of one row
    int Slant = 0;            // how far consecutive tabs overlap, plus one
    int StripLength = 300;
    int Margin = 0;
    int RowIndent = 5;
    int RowOverlap = 5;
    bool MultiLine = false;
    bool AlignTabs = false;    // in several rows, stretch each row to the full length
    bool RoundCorners = false; // round-cornered tabs reach 4 pixels further
    int CloseButtonSize = 0;   // 0 without a close button
    int ScrollButtonSize = 16;
};

struct TSxTabLayout {
    std::vector<TRect> Rects; // strip coordinates, before scrolling
    std::vector<int> Rows;
    int RowCount = 1;
    int StripDepth = 0;
    bool ScrollingNeeded = false;
};

TSxTabLayout LayoutTabs(const TSxTabLayoutInput &In);
// Brings the row of tab Index next to the card; the other rows rotate outwards, each set in by
// RowIndent per row as before.
void BringRowForward(TSxTabLayout &Layout, int Index, int RowIndent);
// Whether tab Index is wholly in view when the strip shows from tab First on.
bool TabInView(const TSxTabLayoutInput &In, const TSxTabLayout &Layout, int First, int Index);
// The first shown tab that keeps Index in view, starting from First.
int ScrollToShow(const TSxTabLayoutInput &In, const TSxTabLayout &Layout, int First, int Index);
