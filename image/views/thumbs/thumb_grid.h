// The grid of the thumbnail view: where each cell lies, how large the whole grid is, which cell a
// client point hits, and which item stays selected after a deletion. Sizes are clamped on the way
// in (cells at least 1 pixel, borders and gaps never negative), so no division here meets a zero.
#pragma once

#include "platform/graphics/types.h"

#include <vector>

struct TPxThumbCell {
    int Left = 0, Top = 0, Row = 0, Column = 0;
};

class TPxThumbGrid {
  public:
    int ThumbWidth() const { return FThumbWidth; }
    int ThumbHeight() const { return FThumbHeight; }
    int HorizBorder() const { return FHorizBorder; }
    int VertBorder() const { return FVertBorder; }
    // -1 as many columns as fit, 0 one row, n columns.
    int GridWidth() const { return FGridWidth; }
    void SetThumbWidth(int Value);
    void SetThumbHeight(int Value);
    void SetHorizBorder(int Value);
    void SetVertBorder(int Value);
    void SetGridWidth(int Value);
    // All cells at (0, 0): one item at a time.
    bool Single = false;

    // Columns for a client this wide; 0 means one row.
    int Columns(int ClientWidth) const;
    // The cells of Count items in grid pixels, and the grid's extent.
    void Layout(int Count, int ClientWidth, std::vector<TPxThumbCell> &Cells, TSize &Extent) const;
    // The item under client point (X, Y) with the view's origin at (ViewX, ViewY), or -1. The row
    // and column come from dividing by the cell pitch, then the point must lie in the cell (its
    // right edge, left + ThumbWidth, excluded).
    int ImageAtPos(int X, int Y, int ViewX, int ViewY, const std::vector<TPxThumbCell> &Cells, int ClientWidth) const;

  private:
    int FThumbWidth = 100, FThumbHeight = 100, FHorizBorder = 4, FVertBorder = 4, FGridWidth = 0;
};

// The item selected after item Removed went: the same picture when the removal was elsewhere, the
// new last item when the selected last item went; -1 stays -1.
int SelectionAfterDelete(int Selected, int Removed, int NewCount);
