// The picture class as the rest of the program meets it: the picture registry, the clipboard,
// assignment, the palette, and drawing a frame scaled, tiled and through its transparency.
#include "gif_fixture.h"
#include "platform/system/clipboard_formats.h"

namespace {

TBytes TwoByTwo() {
    TGIFPicture pic;
    SetGlobalColors(pic, 4);
    AddPixels(pic, 0, 0, 2, 2, {0, 1, 2, 3});
    return SaveBytes(pic);
}

TEST(GifPicture, RegistryLoadsGifFilesAsGifPictures) {
    const std::string path = ScratchFile("registry.gif");
    WriteFile(path, TwoByTwo());
    RegisterGIFPicture();
    RegisterGIFPicture(); // counted: one unregister leaves it registered
    UnregisterGIFPicture();
    TPicture picture;
    picture.LoadFromFile(path);
    auto *gif = dynamic_cast<TGIFPicture *>(picture.Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_NE(GraphicFilter().find("*.gif"), AnsiString::npos);
    UnregisterGIFPicture();
    EXPECT_THROW(picture.LoadFromFile(path), EInvalidGraphic);
}

TEST(GifPicture, ClipboardCarriesTheFileAndABitmap) {
    RegisterGIFPicture();
    EmptyClipboard();
    TGIFPicture empty;
    EXPECT_THROW(empty.LoadFromClipboardFormat(GIFClipboardFormat, nullptr), GIFException);

    TGIFPicture pic;
    LoadBytes(pic, TwoByTwo());
    unsigned format = 0;
    std::vector<uint8_t> bitmap;
    pic.SaveToClipboardFormat(format, bitmap);
    EXPECT_EQ(format, CF_BITMAP);
    EXPECT_FALSE(bitmap.empty());
    TGIFPicture back;
    back.LoadFromClipboardFormat(GIFClipboardFormat, nullptr);
    EXPECT_EQ(SaveBytes(back), SaveBytes(pic));
    TGIFPicture fromBitmap;
    fromBitmap.SetReductionMethod(rdNone);
    fromBitmap.LoadFromClipboardFormat(CF_BITMAP, &bitmap);
    EXPECT_EQ(fromBitmap.Images()[0]->ColorMap().ColorAt(fromBitmap.Images()[0]->PixelAt(1, 1)),
              pic.GlobalColorMap().ColorAt(3));
    const std::vector<uint8_t> huge(size_t(gif::MaxClipboardBytes) + 1);
    EXPECT_THROW(back.LoadFromClipboardFormat(GIFClipboardFormat, &huge), GIFException);
    EXPECT_THROW(back.LoadFromClipboardFormat(12345, &bitmap), GIFException);
    UnregisterGIFPicture();
}

TEST(GifPicture, AssignCopiesFramesButKeepsOwnSettings) {
    TGIFPicture src;
    LoadBytes(src, TwoByTwo());
    src.SetSpeedPercent(50);
    src.SetEncoderKind(ekRunLength);
    src.SetReductionDepth(4);
    src.SetBackColor(clRed);
    src.OnWarn = [](TObject *, int, const AnsiString &) {};
    TGIFPicture dst;
    dst.OnWarn = [](TObject *, int, const AnsiString &) {};
    dst.Assign(&src);
    EXPECT_EQ(SaveBytes(dst), SaveBytes(src));
    EXPECT_EQ(dst.SpeedPercent(), 100);
    EXPECT_EQ(dst.EncoderKind(), ekLZW);
    EXPECT_EQ(dst.ReductionDepth(), 8);
    EXPECT_EQ(dst.BackColor(), clRed);
    EXPECT_FALSE(dst.OnWarn);
    TBitmap b;
    b.Assign(&dst);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), src.GlobalColorMap().ColorAt(3));
}

TEST(GifPicture, PaletteNeedsAColourTable) {
    TGIFPicture pic;
    AddPixels(pic, 0, 0, 1, 1, {0});
    try {
        pic.GetPalette();
        FAIL() << "no error";
    } catch (const GIFException &E) {
        EXPECT_EQ(E.Message(), "No global or local color table defined");
    }
    SetGlobalColors(pic, 3);
    EXPECT_EQ(pic.GetPalette().size(), 3u);
}

class GifDrawTest : public ::testing::Test {
  protected:
    TBitmap Target{200, 200, pf32bit};
    void SetUp() override {
        Target.Canvas()->Brush()->SetColor(clYellow);
        Target.Canvas()->FillRect({0, 0, 200, 200});
    }
};

TEST_F(GifDrawTest, FrameIsScaledToItsPlaceOnTheScreen) {
    TGIFPicture pic;
    SetGlobalColors(pic, 2);
    TGIFSubImage *f = AddPixels(pic, 10, 10, 10, 10, TBytes(100, 1));
    pic.Header().SetWidth(100);
    pic.Header().SetHeight(100);
    EXPECT_EQ(f->ScaleToTarget({0, 0, 200, 200}), (TRect{20, 20, 40, 40}));
    pic.Draw(Target.Canvas(), {0, 0, 200, 200});
    EXPECT_EQ(Target.Canvas()->Pixels(19, 19), clYellow);
    EXPECT_EQ(Target.Canvas()->Pixels(20, 20), pic.GlobalColorMap().ColorAt(1));
    EXPECT_EQ(Target.Canvas()->Pixels(39, 39), pic.GlobalColorMap().ColorAt(1));
    EXPECT_EQ(Target.Canvas()->Pixels(40, 40), clYellow);
}

TEST_F(GifDrawTest, TilesRepeatAtScreenSizeInsideTheRectangle) {
    TGIFPicture pic;
    SetGlobalColors(pic, 2);
    AddPixels(pic, 0, 0, 10, 10, TBytes(100, 1));
    pic.Header().SetWidth(20);
    pic.Header().SetHeight(20);
    pic.SetPaintOptions(pic.PaintOptions() + TGIFPaintOptions{poTile});
    pic.Draw(Target.Canvas(), {0, 0, 50, 30});
    const TColor c = pic.GlobalColorMap().ColorAt(1);
    for (int x : {0, 20, 40})
        for (int y : {0, 20})
            EXPECT_EQ(Target.Canvas()->Pixels(x + 1, y + 1), c) << x << "," << y;
    EXPECT_EQ(Target.Canvas()->Pixels(15, 5), clYellow);
    EXPECT_EQ(Target.Canvas()->Pixels(45, 25), c);
    EXPECT_EQ(Target.Canvas()->Pixels(45, 35), clYellow); // the tile is cut at the rectangle
}

TEST_F(GifDrawTest, TransparentPixelsShowWhatIsBeneath) {
    TGIFPicture pic;
    SetGlobalColors(pic, 3);
    AddPixels(pic, 0, 0, 2, 1, {1, 2}, 0, 0, 2);
    for (int size : {2, 40}) { // unstretched through the mask, and stretched
        SetUp();
        pic.Draw(Target.Canvas(), {0, 0, size, size / 2});
        EXPECT_EQ(Target.Canvas()->Pixels(0, 0), pic.GlobalColorMap().ColorAt(1)) << size;
        EXPECT_EQ(Target.Canvas()->Pixels(size - 1, 0), clYellow) << size;
    }
    pic.SetPaintOptions(pic.PaintOptions() - TGIFPaintOptions{poTransparent});
    SetUp();
    pic.Draw(Target.Canvas(), {0, 0, 2, 1});
    EXPECT_EQ(Target.Canvas()->Pixels(1, 0), pic.GlobalColorMap().ColorAt(2));
}

TEST_F(GifDrawTest, DitheredRenderingUsesTheCubeAndKeepsTheMask) {
    TGIFPicture pic;
    SetGlobalColors(pic, 3);
    AddPixels(pic, 0, 0, 2, 1, {1, 2}, 0, 0, 2);
    pic.SetPaintOptions(pic.PaintOptions() - TGIFPaintOptions{poDitherAuto});
    ASSERT_TRUE(pic.DoDither());
    pic.Draw(Target.Canvas(), {0, 0, 2, 1});
    const TColorRef c = TColorRef(Target.Canvas()->Pixels(0, 0));
    for (uint8_t v : {GetRValue(c), GetGValue(c), GetBValue(c)})
        EXPECT_EQ(v % 51, 0); // a colour of the 6 x 6 x 6 cube
    EXPECT_EQ(Target.Canvas()->Pixels(1, 0), clYellow);
}

TEST_F(GifDrawTest, IndexesPastTheTableDrawBlack) {
    TGIFPicture pic;
    SetGlobalColors(pic, 2);
    AddPixels(pic, 0, 0, 2, 1, {1, 200});
    pic.Draw(Target.Canvas(), {0, 0, 2, 1});
    EXPECT_EQ(Target.Canvas()->Pixels(1, 0), clBlack);
}

} // namespace

namespace {

TEST(GifPicture, LoadReportsProgressAndAFailedLoadEndsAtZero) {
    struct TStep {
        TProgressStage Stage;
        int Percent;
        std::string Text;
    };
    std::vector<TStep> steps;
    TGIFPicture pic;
    pic.OnProgress = [&](TObject *, TProgressStage S, int P, bool, const AnsiString &T) { steps.push_back({S, P, T}); };
    LoadBytes(pic, TwoByTwo());
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front().Stage, psStarting);
    EXPECT_EQ(steps.front().Text, "Loading...");
    EXPECT_EQ(steps[1].Stage, psRunning);
    EXPECT_EQ(steps.back().Stage, psEnding);
    EXPECT_EQ(steps.back().Percent, 100);
    steps.clear();
    TBytes cut = TwoByTwo();
    cut.resize(15);
    EXPECT_THROW(LoadBytes(pic, cut), GIFException);
    EXPECT_EQ(steps.back().Stage, psEnding);
    EXPECT_EQ(steps.back().Percent, 0);
}

} // namespace
