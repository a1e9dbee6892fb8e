// A 24-bit bitmap whose rows are written through ScanLine and through the canvas in turn, as a
// painter that blits pictures between canvas calls does: each side sees every write of the other,
// and rows nobody touched keep what they had.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

namespace {
void PutRed(TBitmap &B, int Row, int X) {
    auto *p = static_cast<uint8_t *>(B.ScanLine(Row)) + 3 * X;
    p[0] = 0, p[1] = 0, p[2] = 0xFF; // BGR
}
uint32_t RowPixel(TBitmap &B, int Row, int X) {
    const auto *p = static_cast<const uint8_t *>(B.ScanLine(Row)) + 3 * X;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
} // namespace

TEST(BitmapRows, ScanLineAndCanvasWritesInterleaveRowByRow) {
    TBitmap b(8, 6, pf24bit);
    TCanvas *c = b.Canvas();
    c->Brush()->SetColor(clBlue);
    c->FillRect({0, 0, 8, 6});
    PutRed(b, 2, 0);
    // The canvas sees the row written through ScanLine, and its own rows are untouched.
    EXPECT_EQ(c->Pixels(0, 2), clRed);
    EXPECT_EQ(c->Pixels(1, 2), clBlue);
    EXPECT_EQ(c->Pixels(0, 3), clBlue);

    // A canvas write over rows 4 and 5, then rows read and written through ScanLine on both sides of it.
    c->Brush()->SetColor(clLime);
    c->FillRect({0, 4, 8, 6});
    EXPECT_EQ(RowPixel(b, 4, 3), 0x00FF00u);
    EXPECT_EQ(RowPixel(b, 2, 0), 0xFF0000u) << "the earlier ScanLine write survived the canvas round";
    EXPECT_EQ(RowPixel(b, 1, 0), 0x0000FFu);
    PutRed(b, 5, 7);
    PutRed(b, 0, 0);
    c->SetPixels(3, 3, clYellow);
    EXPECT_EQ(c->Pixels(7, 5), clRed);
    EXPECT_EQ(c->Pixels(6, 5), clLime);
    EXPECT_EQ(c->Pixels(0, 0), clRed);

    // A copy takes every row from whichever side is newer.
    TBitmap copy;
    copy.Assign(&b);
    const struct {
        int X, Y;
        TColor Colour;
    } expected[] = {{0, 0, clRed}, {1, 0, clBlue}, {0, 2, clRed}, {3, 3, clYellow}, {2, 3, clBlue},
                    {3, 4, clLime}, {7, 5, clRed}, {6, 5, clLime}};
    for (const auto &e : expected)
        EXPECT_EQ(copy.Canvas()->Pixels(e.X, e.Y), e.Colour) << e.X << "," << e.Y;
}

TEST(BitmapRows, PaletteBitmapStillMatchesColoursAfterACanvasWrite) {
    TBitmap b(4, 3, pf8bit);
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect({0, 0, 4, 3});
    b.Canvas()->SetPixels(2, 1, clWhite);
    const auto *row = static_cast<const uint8_t *>(b.ScanLine(1));
    EXPECT_NE(row[2], row[1]);
    EXPECT_EQ(b.Canvas()->Pixels(2, 1), clWhite);
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), clBlack);
}
