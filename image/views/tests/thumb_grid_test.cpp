// The thumbnail grid: cells, extents, hit tests and the selection after a deletion, for several
// cell sizes, borders and grid widths.
#include "image/views/thumbs/thumb_grid.h"

#include <gtest/gtest.h>

TEST(ThumbGrid, LayoutForGridWidths) {
    TPxThumbGrid g;
    std::vector<TPxThumbCell> cells;
    TSize extent;
    // One row: lefts 4, 108, 212, 316, 420 at top 4; extent 524 x 108.
    g.Layout(5, 300, cells, extent);
    std::vector<int> lefts;
    for (const TPxThumbCell &c : cells) {
        lefts.push_back(c.Left);
        EXPECT_EQ(c.Top, 4);
    }
    EXPECT_EQ(lefts, (std::vector<int>{4, 108, 212, 316, 420}));
    EXPECT_EQ(extent.cx, 524);
    EXPECT_EQ(extent.cy, 108);

    struct {
        int GridWidth, ClientWidth, ThumbW, ThumbH, Border, Count;
        int Columns, ExtentW, ExtentH;
    } cases[] = {
        {-1, 300, 100, 100, 4, 5, 2, 212, 316}, // (300 - 4) div 104 = 2 columns, 3 rows
        {-1, 100, 100, 100, 4, 3, 0, 316, 108}, // nothing fits: one row
        {3, 50, 100, 109, 4, 7, 3, 316, 343},   // three columns whatever the client
        {-1, 500, 50, 40, 0, 12, 10, 500, 80},  // no borders
        {0, 500, 100, 100, 4, 0, 0, 104, 104},  // empty list
    };
    for (auto c : cases) {
        g.SetGridWidth(c.GridWidth);
        g.SetThumbWidth(c.ThumbW);
        g.SetThumbHeight(c.ThumbH);
        g.SetHorizBorder(c.Border);
        g.SetVertBorder(c.Border);
        EXPECT_EQ(g.Columns(c.ClientWidth), c.Columns) << c.GridWidth << " in " << c.ClientWidth;
        g.Layout(c.Count, c.ClientWidth, cells, extent);
        EXPECT_EQ(extent.cx, c.ExtentW) << c.GridWidth << " in " << c.ClientWidth;
        EXPECT_EQ(extent.cy, c.ExtentH) << c.GridWidth << " in " << c.ClientWidth;
    }

    // One at a time: every cell at (0, 0).
    g = TPxThumbGrid();
    g.Single = true;
    g.Layout(4, 300, cells, extent);
    for (const TPxThumbCell &c : cells)
        EXPECT_EQ(std::pair(c.Left, c.Top), std::pair(0, 0));
    EXPECT_EQ(extent.cx, 104);
    EXPECT_EQ(extent.cy, 104);
}

TEST(ThumbGrid, SizesAreClampedSoNothingDividesByZero) {
    TPxThumbGrid g;
    g.SetThumbWidth(0);
    g.SetHorizBorder(-7);
    g.SetThumbHeight(-1);
    g.SetVertBorder(-1);
    g.SetGridWidth(-5);
    EXPECT_EQ(g.ThumbWidth(), 1);
    EXPECT_EQ(g.ThumbHeight(), 1);
    EXPECT_EQ(g.HorizBorder(), 0);
    EXPECT_EQ(g.GridWidth(), -1);
    std::vector<TPxThumbCell> cells;
    TSize extent;
    g.Layout(3, 10, cells, extent);
    EXPECT_EQ(g.ImageAtPos(0, 0, 0, 0, cells, 10), 0);
    EXPECT_EQ(g.ImageAtPos(2, 0, 0, 0, cells, 10), 2);
}

TEST(ThumbGrid, HitTestEdgesAndTheOrigin) {
    TPxThumbGrid g;
    g.SetGridWidth(2);
    std::vector<TPxThumbCell> cells;
    TSize extent;
    g.Layout(4, 300, cells, extent);
    // Item 0's cell: left 4, top 4, 100 x 100.
    struct {
        int X, Y, ViewX, ViewY, Index;
    } cases[] = {
        {4, 4, 0, 0, 0},     {103, 50, 0, 0, 0},  {104, 50, 0, 0, -1}, // the right edge misses
        {50, 103, 0, 0, 0},  {50, 104, 0, 0, -1},                      // 104 already counts as the next row's border
        {108, 4, 0, 0, 1},   {50, 110, 0, 0, 2},  {150, 150, 0, 0, 3}, {2, 2, 0, 0, -1},
        {50, 50, 104, 0, 1}, {50, 50, 0, 104, 2}, {250, 50, 0, 0, -1}, {50, 250, 0, 0, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(g.ImageAtPos(c.X, c.Y, c.ViewX, c.ViewY, cells, 300), c.Index)
            << c.X << "," << c.Y << " from " << c.ViewX << "," << c.ViewY;
}

TEST(ThumbGrid, SelectionAfterDelete) {
    struct {
        int Selected, Removed, NewCount, Then;
    } cases[] = {
        {4, 4, 4, 3},  // the selected last item went: the new last one
        {2, 0, 4, 1},  // one before the selection went: the same picture
        {2, 3, 4, 2},  // one after it went
        {2, 2, 4, 2},  // the selected one went, not the last: its successor takes the place
        {0, 0, 0, -1}, // the only item went
        {-1, 1, 3, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(SelectionAfterDelete(c.Selected, c.Removed, c.NewCount), c.Then)
            << c.Selected << " after removing " << c.Removed;
}
