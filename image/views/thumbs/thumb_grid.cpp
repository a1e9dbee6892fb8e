#include "image/views/thumbs/thumb_grid.h"

#include <algorithm>

void TPxThumbGrid::SetThumbWidth(int Value) { FThumbWidth = std::max(Value, 1); }
void TPxThumbGrid::SetThumbHeight(int Value) { FThumbHeight = std::max(Value, 1); }
void TPxThumbGrid::SetHorizBorder(int Value) { FHorizBorder = std::max(Value, 0); }
void TPxThumbGrid::SetVertBorder(int Value) { FVertBorder = std::max(Value, 0); }
void TPxThumbGrid::SetGridWidth(int Value) { FGridWidth = std::max(Value, -1); }

int TPxThumbGrid::Columns(int ClientWidth) const {
    if (FGridWidth > 0)
        return FGridWidth;
    if (FGridWidth == 0)
        return 0;
    return std::max(ClientWidth - FHorizBorder, 0) / (FHorizBorder + FThumbWidth);
}

void TPxThumbGrid::Layout(int Count, int ClientWidth, std::vector<TPxThumbCell> &Cells, TSize &Extent) const {
    const int columns = Columns(ClientWidth);
    Cells.assign(size_t(std::max(Count, 0)), {});
    int c = 0, r = 0, right = 0, bottom = 0;
    for (TPxThumbCell &cell : Cells) {
        cell.Left = c * (FThumbWidth + FHorizBorder) + (Single ? 0 : FHorizBorder);
        cell.Top = r * (FThumbHeight + FVertBorder) + (Single ? 0 : FVertBorder);
        cell.Row = r;
        cell.Column = c;
        if (Single) {
            cell = {};
        } else if (++c == columns) {
            c = 0;
            ++r;
        }
        right = std::max(right, cell.Left);
        bottom = std::max(bottom, cell.Top);
    }
    Extent = {right + FThumbWidth + FHorizBorder, bottom + FThumbHeight + FVertBorder};
}

int TPxThumbGrid::ImageAtPos(int X, int Y, int ViewX, int ViewY, const std::vector<TPxThumbCell> &Cells,
                             int ClientWidth) const {
    const int gx = X + ViewX, gy = Y + ViewY;
    if (gx < 0 || gy < 0)
        return -1;
    const int column = gx / (FHorizBorder + FThumbWidth), row = gy / (FVertBorder + FThumbHeight);
    const int index = column + row * Columns(ClientWidth);
    if (index < 0 || size_t(index) >= Cells.size())
        return -1;
    const int left = Cells[size_t(index)].Left - ViewX, top = Cells[size_t(index)].Top - ViewY;
    return X >= left && X <= left + FThumbWidth - 1 && Y >= top && Y <= top + FThumbHeight ? index : -1;
}

int SelectionAfterDelete(int Selected, int Removed, int NewCount) {
    if (Selected < 0)
        return -1;
    if (Removed != Selected || Removed < NewCount)
        return Removed < Selected ? Selected - 1 : Selected;
    return NewCount - 1;
}
