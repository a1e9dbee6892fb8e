// View drawing pieces on a bitmap's canvas: the frame's end points, the shadow strips' ramp and
// their stepped lower ends, and the settings objects' defaults.
#include "image/core/view_drawing.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

namespace {
int GreyAt(TCanvas *c, int x, int y) { return int(c->Pixels(x, y) & 0xFF); }
} // namespace

TEST(PxViewDrawing, FrameLeavesOutLineEnds) {
    TBitmap b(12, 12, pf24bit);
    TCanvas *c = b.Canvas();
    c->Brush()->SetColor(clBlack);
    c->FillRect(TRect{0, 0, 12, 12});
    Draw3DFrame(c, 0, 0, 10, 10, clWhite, clGray);
    EXPECT_EQ(clWhite, c->Pixels(0, 1));
    EXPECT_EQ(clWhite, c->Pixels(9, 0));
    EXPECT_EQ(clGray, c->Pixels(0, 10)); // white first, grey last
    EXPECT_EQ(clGray, c->Pixels(9, 10));
    EXPECT_EQ(clGray, c->Pixels(10, 1));
    EXPECT_EQ(clBlack, c->Pixels(10, 0)); // end point of both
}

TEST(PxViewDrawing, RightShadowStripRampAndStepsAndSettings) {
    TBitmap b(40, 60, pf24bit);
    TCanvas *c = b.Canvas();
    c->Brush()->SetColor(clBlue);
    c->FillRect(TRect{0, 0, 40, 60});
    c->Brush()->SetColor(clWhite);
    DrawShadowRightEdge(c, 10, 0, 14, 49, 2); // w = 5, h = 50
    const int greys[5] = {93, 114, 139, 170, 208};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(greys[i], GreyAt(c, 10 + i, 20)) << i;
        // Column i ends at row y2 - w + i + 2 (the line's end point excluded).
        EXPECT_EQ(greys[i], GreyAt(c, 10 + i, 49 - 5 + i + 2)) << i;
    }
    EXPECT_EQ(int(clWhite), int(c->Pixels(10, 49 - 5 + 3))); // past column 0's end: the brush
    // The top rows fade from the strip's ramp to white.
    EXPECT_EQ(255, GreyAt(c, 10, 0));
    DrawShadowRightEdge(c, 30, 0, 34, 49, 1); // other kinds draw nothing
    EXPECT_EQ(int(clBlue), int(c->Pixels(30, 20)));

    const TPxScrollBarParams sb;
    EXPECT_EQ(-1, sb.LineStep);
    EXPECT_TRUE(sb.Tracking);
    const TPxMouseWheelParams mw;
    EXPECT_EQ(2, mw.Action);
    EXPECT_EQ(8, mw.Value);
}
