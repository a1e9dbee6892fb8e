// The background's layers: which one paints, where a fitted picture goes, and the layer switches.
#include "controls/sx_background.h"
#include "form_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"

namespace {

class BackgroundTest : public StyledFormTest {
  protected:
    TSxBackground *Background(int W, int H) {
        auto *b = Make<TSxBackground>();
        b->SetBounds(10, 10, W, H);
        b->SetGradientColorStop(clBlue);
        b->SetGradientColorStart(clBlue);
        return b;
    }
    // A solid red picture.
    static std::unique_ptr<TPicture> Red(int W, int H) {
        TBitmap bmp(W, H, pfDevice);
        FillRect(bmp.Canvas(), {0, 0, W, H}, clRed);
        auto picture = std::make_unique<TPicture>();
        picture->Assign(&bmp);
        return picture;
    }
};

TEST_F(BackgroundTest, GrowsToItsMinimumSizeWhenPainted) {
    auto *b = Background(3, 3);
    Display.ProcessMessages();
    EXPECT_EQ(b->Width(), 5);
    EXPECT_EQ(b->Height(), 5);
}

TEST_F(BackgroundTest, FittedPictureKeepsItsAspectAtTheTopLeft) {
    struct Case {
        int W, H;
        TPoint InPicture, OutOfPicture;
    } cases[] = {
        {200, 200, {199, 99}, {100, 101}}, // drawn 200 x 100
        {200, 50, {99, 49}, {101, 25}},    // drawn 100 x 50
    };
    for (const Case &c : cases) {
        auto *b = Background(c.W, c.H);
        auto red = Red(100, 50);
        b->SetImage(red.get());
        b->SetShowImage(true);
        b->SetImageStyle(isFill);
        EXPECT_EQ(PixelOf(b, c.InPicture.x, c.InPicture.y), ColorToRGB(clRed)) << c.W << "x" << c.H;
        EXPECT_EQ(PixelOf(b, c.OutOfPicture.x, c.OutOfPicture.y), ColorToRGB(clBlue))
            << "the gradient around it, " << c.W << "x" << c.H;
        delete b;
    }
}

TEST_F(BackgroundTest, CentredAndClippedPicturesLeaveTheGradientAroundThem) {
    struct Case {
        TImageStyle Style;
        TPoint InPicture, OutOfPicture;
    } cases[] = {
        {isCenter, {15, 15}, {2, 2}},  // drawn at (15, 15)-(25, 25)
        {isClip, {0, 0}, {15, 15}},    // drawn at the top-left, as large as it is
        {isClip, {9, 9}, {10, 10}},
    };
    auto *b = Background(40, 40);
    auto red = Red(10, 10);
    b->SetImage(red.get());
    b->SetShowImage(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Style);
        b->SetImageStyle(c.Style);
        EXPECT_EQ(PixelOf(b, c.InPicture.x, c.InPicture.y), ColorToRGB(clRed));
        EXPECT_EQ(PixelOf(b, c.OutOfPicture.x, c.OutOfPicture.y), ColorToRGB(clBlue));
    }
    // A picture larger than the background is cut at its edges, not shrunk.
    TBitmap large(100, 100, pfDevice);
    FillRect(large.Canvas(), {0, 0, 100, 100}, clRed);
    FillRect(large.Canvas(), {30, 30, 40, 40}, clLime);
    TPicture picture;
    picture.Assign(&large);
    b->SetImage(&picture);
    EXPECT_EQ(PixelOf(b, 35, 35), ColorToRGB(clLime));
    EXPECT_EQ(PixelOf(b, 14, 14), ColorToRGB(clRed));
}

TEST_F(BackgroundTest, CoveringImageStylesAndInactiveLeaveNoGradient) {
    auto *b = Background(40, 40);
    b->SetColor(clWhite);
    auto red = Red(10, 10);
    b->SetImage(red.get());
    b->SetShowImage(true);
    b->SetImageStyle(isCenter);
    EXPECT_EQ(PixelOf(b, 2, 2), ColorToRGB(clBlue));
    EXPECT_EQ(PixelOf(b, 20, 20), ColorToRGB(clRed));
    b->SetImageStyle(isTiled);
    EXPECT_EQ(PixelOf(b, 2, 2), ColorToRGB(clRed));
    EXPECT_EQ(PixelOf(b, 35, 35), ColorToRGB(clRed)) << "the tile is replicated over the whole area";
    b->SetImageStyle(isStretch);
    EXPECT_EQ(PixelOf(b, 39, 0), ColorToRGB(clRed));
    b->SetShowImage(false);
    b->SetActive(false);
    EXPECT_EQ(PixelOf(b, 20, 20), ColorToRGB(clWhite)) << "inactive: no gradient layer";
}

TEST_F(BackgroundTest, TextureAndGradientExcludeEachOther) {
    auto *b = Background(40, 40);
    b->SetShowTexture(true);
    EXPECT_FALSE(b->ShowGradient());
    b->SetShowGradient(true);
    EXPECT_FALSE(b->ShowTexture());
    b->SetShowGradient(false);
    EXPECT_TRUE(b->ShowTexture()) << "no image: the texture takes over";
    b->SetShowImage(true);
    b->SetShowGradient(false);
    EXPECT_FALSE(b->ShowTexture()) << "with an image both may be off";
    auto tile = Red(7, 7);
    b->SetShowImage(false);
    b->SetTexture(tile.get());
    b->SetShowTexture(true);
    EXPECT_EQ(PixelOf(b, 39, 39), ColorToRGB(clRed));
    b->SetFrameStyle(fsFlat);
    b->SetFrameColor(clLime);
    EXPECT_EQ(PixelOf(b, 0, 20), ColorToRGB(clLime));
    EXPECT_EQ(PixelOf(b, 1, 20), ColorToRGB(clRed));
}

} // namespace

namespace {
// The smooth factor widens the gradient's colour bands; a change shows at the next paint.
TEST_F(BackgroundTest, SmoothFactorWidensTheGradientsBands) {
    auto *b = Background(20, 256);
    b->SetGradientColorStop(clBlack);
    b->SetGradientColorStart(clWhite);
    b->SetGradientDirection(gdHorizontalEnd); // horizontal bands, from the top down
    auto bands = [&] {
        Display.ProcessMessages();
        TSurface s = Display.Snapshot(Form->Handle());
        TRect window;
        GetWindowRect(Form->Handle(), window);
        const TPoint at = Form->ClientToScreen({b->Left() + 10, b->Top()});
        int n = 1;
        for (int y = 1; y < 256; ++y)
            n += s.Pixel(at.x - window.Left, at.y - window.Top + y) !=
                 s.Pixel(at.x - window.Left, at.y - window.Top + y - 1);
        return n;
    };
    EXPECT_EQ(b->GradientSmoothFactor(), 1);
    const int fine = bands();
    b->SetGradientSmoothFactor(16);
    const int coarse = bands();
    EXPECT_GE(fine, 128) << "one step per band";
    EXPECT_LE(coarse, fine / 8) << "sixteen steps share a band";
    EXPECT_GE(coarse, 8);
}
} // namespace
