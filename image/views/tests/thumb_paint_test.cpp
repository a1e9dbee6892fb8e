// Drawing of the thumbnail view, probed pixel by pixel off screen.
#include "thumb_fixture.h"

namespace {
constexpr uint32_t Green = 0x00FF00, Red = 0xFF0000, Blue = 0x0000FF, White = 0xFFFFFF;
uint32_t Rgb(TColor C) {
    TColorRef c = ColorToRGB(C);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
} // namespace

class ThumbPaintTest : public ThumbTest {
  protected:
    void SetUp() override {
        ThumbTest::SetUp();
        View->SetBackground(TColor(0xFF0000)); // blue
        View->ThumbnailsBackground = clWhite;
        View->Style = pxmsFlat;
    }
};

TEST_F(ThumbPaintTest, PicturesAreFittedAndCentredInTheirCells) {
    struct {
        int W, H;
        int Top, Bottom; // first and last picture rows inside the 100 x 100 cell
        int Left, Right;
    } cases[] = {
        {400, 200, 25, 74, 0, 99}, // shrunk to 100 x 50
        {20, 10, 25, 74, 0, 99},   // enlarged to 100 x 50
        {50, 100, 0, 99, 25, 74},  // tall: 50 x 100
    };
    for (auto c : cases) {
        View->Clear();
        Fill(300, 200, 1, c.W, c.H, Green);
        const int x = 4, y = 4; // the cell's corner
        EXPECT_EQ(Rendered(x + 50, y + c.Top), Green) << c.W << "x" << c.H;
        EXPECT_EQ(Rendered(x + 50, y + c.Bottom), Green);
        EXPECT_EQ(Rendered(x + c.Left, y + 50), Green);
        EXPECT_EQ(Rendered(x + c.Right, y + 50), Green);
        if (c.Top > 0) {
            EXPECT_EQ(Rendered(x + 50, y + c.Top - 1), White) << "cell filled around the picture";
            EXPECT_EQ(Rendered(x + 50, y + c.Bottom + 1), White);
        }
        if (c.Left > 0) {
            EXPECT_EQ(Rendered(x + c.Left - 1, y + 50), White);
        }
        EXPECT_EQ(Rendered(2, 2), Blue) << "the view's background outside the cells";
    }
}

TEST_F(ThumbPaintTest, ThreeDimensionalFrameAroundThePicture) {
    View->Style = pxmsACD;
    Fill(300, 200, 1, 400, 200, Green);
    EXPECT_EQ(Rendered(4 + 50, 4 + 25), 0x808080u) << "grey top edge";
    EXPECT_EQ(Rendered(4, 4 + 50), 0x808080u) << "grey left edge";
    EXPECT_EQ(Rendered(4 + 50, 4 + 74), White) << "white bottom edge";
    EXPECT_EQ(Rendered(4 + 50, 4 + 50), Green);
}

TEST_F(ThumbPaintTest, SelectionFrameFollowsFocusAndStyle) {
    Fill(400, 200, 2, 100, 100, Green);
    View->SetSelectedImage(1);
    View->SelectionWidth = 3;
    const int x = 108; // left of cell 1
    // Without the focus the frame is one pixel whatever the width says.
    ASSERT_FALSE(View->Focused());
    EXPECT_EQ(Rendered(x - 1, 50), Red);
    EXPECT_EQ(Rendered(x - 2, 50), Blue);
    EXPECT_EQ(Rendered(4 - 1, 50), Blue) << "the unselected cell has no frame";
    View->SetFocus();
    Display.ProcessMessages();
    ASSERT_TRUE(View->Focused());
    EXPECT_EQ(Rendered(x - 3, 50), Red);
    EXPECT_EQ(Rendered(x - 4, 50), Blue);
    EXPECT_EQ(Rendered(x + 100 + 2, 50), Red) << "right side";
    EXPECT_EQ(Rendered(x + 50, 4 + 100 + 2), Red) << "bottom side";
    // The highlight style draws no frame and fills the cell with the highlight colour.
    View->SelectionStyle = pxssACD;
    View->Clear();
    Fill(400, 200, 2, 100, 50, Green);
    View->SetSelectedImage(1);
    EXPECT_EQ(Rendered(x - 1, 50), Blue);
    EXPECT_EQ(Rendered(x + 50, 4 + 5), Rgb(clHighlight));
    EXPECT_EQ(Rendered(4 + 50, 4 + 5), White) << "the other cell keeps its background";
    // Hidden selection: no frame at all.
    View->SelectionStyle = pxssAround;
    View->VisibleSelection = false;
    View->Update();
    EXPECT_EQ(Rendered(x - 1, 50), Blue);
}

TEST_F(ThumbPaintTest, BordersAndInternalBorders) {
    View->SetHorizBorder(10);
    View->SetVertBorder(10);
    Fill(400, 200, 1, 100, 50, Green);
    View->SetThumbnailsBorderWidth(2);
    View->ThumbnailsBorderColor = clBlack;
    View->ThumbnailsInternalBorder = true;
    View->ThumbnailsInternalBorderColor = TColor(0x0000FF); // red
    View->Update();
    EXPECT_EQ(Rendered(10 - 1, 40), 0u);
    EXPECT_EQ(Rendered(10 - 2, 40), 0u);
    EXPECT_EQ(Rendered(10 - 3, 40), Blue);
    EXPECT_EQ(Rendered(10 + 50, 10 + 25), Red) << "top line of the picture's rectangle";
    EXPECT_EQ(Rendered(10 + 50, 10 + 26), Green);
}

TEST_F(ThumbPaintTest, GapsLeaveRoomAboveAndBelowThePicture) {
    View->SetUpperGap(20);
    View->SetBottomGap(20);
    Fill(300, 200, 1, 100, 100, Green);
    // 60 pixels of height: the picture is 60 x 60, centred across, 20 below the cell top.
    EXPECT_EQ(Rendered(4 + 50, 4 + 19), White);
    EXPECT_EQ(Rendered(4 + 50, 4 + 20), Green);
    EXPECT_EQ(Rendered(4 + 50, 4 + 79), Green);
    EXPECT_EQ(Rendered(4 + 50, 4 + 80), White);
    EXPECT_EQ(Rendered(4 + 20, 4 + 50), Green);
    EXPECT_EQ(Rendered(4 + 19, 4 + 50), White);
}

TEST_F(ThumbPaintTest, LockDefersLayoutUntilUnlocked) {
    Fill(300, 200, 2, 100, 100, Green);
    View->LockUpdate();
    View->InsertImage(2);
    EXPECT_EQ(View->Extent().cx, 212) << "no layout while locked";
    EXPECT_EQ(View->UnlockUpdateEx(), 0);
    EXPECT_EQ(View->Extent().cx, 212) << "the plain unlock does not update";
    View->LockUpdate();
    EXPECT_EQ(View->UnlockUpdate(), 0);
    EXPECT_EQ(View->Extent().cx, 316);
    EXPECT_EQ(View->UnlockUpdate(), 0) << "never below zero";
}

TEST_F(ThumbPaintTest, ScrolledViewDrawsFromTheOrigin) {
    View->SetGridWidth(1);
    Fill(120, 120, 50, 200, 200, Green);
    View->SetViewY(100000);
    EXPECT_EQ(Rendered(4 + 50, 120 - 4 - 50), Green);
    EXPECT_EQ(Rendered(4 + 50, 120 - 2), Blue);
}

TEST_F(ThumbPaintTest, CaptionsDrawInTheirOwnFontAndBackground) {
    Fill(300, 200, 1, 100, 100, Green);
    View->SetImageBottomText(0, "x");
    const int x = 4 + 2, bottom = 4 + 99;
    // The band's height in rows of the given colour, counted up from the cell's last row.
    auto band = [&](uint32_t Colour) {
        int rows = 0;
        while (rows < 100 && Rendered(x, bottom - rows) == Colour)
            ++rows;
        return rows;
    };
    EXPECT_EQ(View->ImageCaptionBackground(0, 1), View->Background()) << "the view's background at insertion";
    EXPECT_GT(band(Blue), 5);
    View->SetImageCaptionBackground(0, 1, TColor(0x0000FF)); // red
    const int small = band(Red);
    EXPECT_GT(small, 5) << "the bottom caption's band takes its own background";
    TFont *font = View->ImageCaptionFont(0, 1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Size(), View->Font()->Size()) << "a copy of the view's font";
    font->SetSize(font->Size() * 3);
    EXPECT_GT(band(Red), small + 5) << "a larger caption font makes a taller band";
    EXPECT_EQ(View->ImageCaptionFont(0, 3), nullptr);
    EXPECT_EQ(View->ImageCaptionFont(5, 0), nullptr);
}
