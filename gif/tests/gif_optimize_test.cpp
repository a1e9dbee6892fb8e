// Importing bitmaps into frames, and the optimisations: sorting tables by use, trimming transparent
// borders, merging pixels that repeat the frame beneath, clean-up. An optimised animation must show
// exactly the same frames (ImageMagick coalesces both files) from a smaller file.
#include "gif_fixture.h"
#include "platform/graphics/icon.h"

namespace {

TEST(GifSortColors, TableOrderedByUseAndUnusedDropped) {
    TGIFPicture pic;
    TGIFColorMap &m = pic.GlobalColorMap();
    m.AppendColor(clRed);   // used 5 times
    m.AppendColor(clGreen); // unused
    m.AppendColor(clBlue);  // used 9 times
    TBytes pixels(14, 2);
    std::fill_n(pixels.begin(), 5, 0);
    TGIFSubImage *f = AddPixels(pic, 0, 0, 14, 1, pixels);
    EXPECT_TRUE(m.SortAndCompact());
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.ColorAt(0), clBlue);
    EXPECT_EQ(m.ColorAt(1), clRed);
    EXPECT_EQ(f->PixelAt(0, 0), 1);
    EXPECT_EQ(f->PixelAt(13, 0), 0);

    // Already in decreasing use: nothing moves and an unused colour stays.
    TGIFPicture kept;
    kept.GlobalColorMap().AppendColor(clRed);
    kept.GlobalColorMap().AppendColor(clBlue);
    AddPixels(kept, 0, 0, 2, 1, {0, 0});
    kept.GlobalColorMap().SortAndCompact();
    EXPECT_EQ(kept.GlobalColorMap().Count(), 2);
}

TEST(GifTrim, TransparentBorderIsCutAway) {
    TGIFPicture pic;
    SetGlobalColors(pic, 4);
    TBytes pixels(100, 3);
    pixels[4 * 10 + 3] = 1;
    TGIFSubImage *f = AddPixels(pic, 5, 6, 10, 10, pixels, 0, 0, 3);
    f->TrimTransparentBorder();
    EXPECT_EQ(f->BoundsRect(), (TRect{8, 10, 9, 11}));
    EXPECT_EQ(f->PixelAt(0, 0), 1);
}

TEST(GifOptimize, EmptiedFrameGivesItsDelayAway) {
    TGIFPicture pic;
    SetGlobalColors(pic, 4);
    AddPixels(pic, 0, 0, 4, 4, TBytes(16, 1), 10, 0, 3);
    AddPixels(pic, 0, 0, 4, 4, TBytes(16, 3), 20, 0, 3); // wholly transparent
    pic.ApplyOptimizations({opTrimFrames}, rdNone, 8, dtNearest);
    ASSERT_EQ(pic.Images().Count(), 1);
    EXPECT_EQ(pic.Images()[0]->Delay(), 30);
}

TEST(GifMerge, RepeatedPixelsBecomeTransparent) {
    TGIFPicture pic;
    SetGlobalColors(pic, 4);
    AddPixels(pic, 0, 0, 4, 4, TBytes(16, 1), 10);
    TGIFSubImage *second = AddPixels(pic, 0, 0, 4, 4, TBytes(16, 1), 10);
    second->MergeWithPrevious(pic.Images()[0]);
    ASSERT_TRUE(second->Transparent());
    const int t = second->TransparentIndex();
    EXPECT_TRUE(std::all_of(second->Data(), second->Data() + 16, [t](uint8_t p) { return p == t; }));

    TGIFPicture full; // no room for a transparent colour: nothing changes
    SetGlobalColors(full, 256);
    AddPixels(full, 0, 0, 2, 2, TBytes(4, 1));
    TGIFSubImage *same = AddPixels(full, 0, 0, 2, 2, TBytes(4, 1));
    same->MergeWithPrevious(full.Images()[0]);
    EXPECT_FALSE(same->Transparent());
    EXPECT_EQ(same->PixelAt(0, 0), 1);
}

TEST(GifCleanup, NeedlessDisposalAndBlocksGo) {
    struct {
        int NextSize;
        int Disposal;
    } cases[] = {{8, 0}, {2, 2}}; // a covering next frame makes disposal 2 needless; a smaller one not
    for (const auto &c : cases) {
        TGIFPicture pic;
        SetGlobalColors(pic, 4);
        AddPixels(pic, 2, 2, 4, 4, TBytes(16, 1), 10, 2);
        AddPixels(pic, 0, 0, c.NextSize, c.NextSize, TBytes(size_t(c.NextSize * c.NextSize), 2), 10);
        pic.ApplyOptimizations({opCleanup}, rdNone, 8, dtNearest);
        EXPECT_EQ(pic.Images()[0]->GraphicControlExtension()->Disposal(), c.Disposal) << c.NextSize;
    }
    TGIFPicture single;
    SetGlobalColors(single, 2);
    TGIFSubImage *f = AddPixels(single, 0, 0, 1, 1, {1}, 0);
    f->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(f));
    auto comment = std::make_unique<TGIFCommentExtension>(f);
    comment->Comment = {"hello"};
    f->Extensions().Add(std::move(comment));
    single.ApplyOptimizations({opCleanup}, rdNone, 8, dtNearest);
    EXPECT_EQ(single.Images()[0]->Extensions().Count(), 0);
    EXPECT_THROW(single.ApplyOptimizations({opReduceColors}, rdCustomPalette, 8, dtNearest), GIFException);
}

// A 48 x 32 animation: a grey field with a small square moving across, every frame full size.
void BuildMovingSquare(TGIFPicture &Pic) {
    SetGlobalColors(Pic, 8);
    for (int i = 0; i < 6; ++i) {
        TBytes p(48 * 32, 2);
        for (int y = 10; y < 18; ++y)
            for (int x = 4 + i * 6; x < 12 + i * 6; ++x)
                p[size_t(y * 48 + x)] = 5;
        TGIFSubImage *f = AddPixels(Pic, 0, 0, 48, 32, p, 8, 1);
        if (i == 0)
            f->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(f));
    }
}

TEST(GifOptimize, SameFramesFromASmallerFile) {
    if (!HaveTool("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    TGIFPicture pic;
    BuildMovingSquare(pic);
    const TBytes before = SaveBytes(pic);
    pic.ApplyOptimizations({opTrimFrames, opMergeFrames, opCleanup, opSortColorTables}, rdNone, 8, dtNearest);
    const TBytes after = SaveBytes(pic);
    EXPECT_LT(after.size(), before.size() * 3 / 4);
    EXPECT_GT(pic.Images()[1]->Width(), 0);
    EXPECT_LT(pic.Images()[1]->Width(), 48); // cropped to what changed
    auto coalesce = [](const std::string &Name, const TBytes &File) {
        WriteFile(ScratchFile(Name + ".gif"), File);
        EXPECT_EQ(RunTool("/usr/bin/convert " + ScratchFile(Name + ".gif") +
                          " -coalesce rgba:" + ScratchFile(Name + ".rgba")),
                  0);
        return ReadFileBytes(ScratchFile(Name + ".rgba"));
    };
    const TBytes a = coalesce("before", before), b = coalesce("after", after);
    EXPECT_EQ(a.size(), size_t(48 * 32 * 4 * 6));
    EXPECT_TRUE(a == b) << "the optimised file shows other frames";
}

// --- importing bitmaps ----------------------------------------------------------------------------

TEST(GifImport, TrueColourBitmapKeepsItsColoursExactly) {
    TGIFPicture pic;
    pic.SetReductionMethod(rdNone);
    TBitmap b(16, 16, pf24bit);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b.Canvas()->SetPixels(x, y, TColor(RGB(uint8_t(x * 16), uint8_t(y * 16), 77)));
    pic.Assign(&b);
    ASSERT_EQ(pic.Images().Count(), 1);
    TGIFSubImage *f = pic.Images()[0];
    EXPECT_EQ(f->ColorMap().Count(), 256);
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 3)
            EXPECT_EQ(f->ColorMap().ColorAt(f->PixelAt(x, y)), TColor(RGB(uint8_t(x * 16), uint8_t(y * 16), 77)));
    b.SetHeight(17);
    for (int x = 0; x < 16; ++x) // one more row: 15 known colours and a 257th
        b.Canvas()->SetPixels(x, 16, x ? TColor(RGB(uint8_t(x * 16), 0, 77)) : TColor(RGB(1, 1, 1)));
    TGIFPicture over;
    LoadBytes(over, SaveBytes(pic));
    over.SetReductionMethod(rdNone);
    try {
        over.Assign(&b);
        ADD_FAILURE() << "no error";
    } catch (const GIFException &E) {
        EXPECT_EQ(E.Message(), "Color table overflow");
    }
    EXPECT_EQ(SaveBytes(over), SaveBytes(pic)); // the failed import left the picture as it was
}

TEST(GifImport, TransparentBitmapGetsATransparentColour) {
    TBitmap b(4, 4, pf24bit);
    b.Canvas()->Brush()->SetColor(clLime);
    b.Canvas()->FillRect({0, 0, 4, 4});
    b.Canvas()->SetPixels(1, 1, clRed);
    b.SetTransparentColor(clLime);
    b.SetTransparent(true);
    TGIFPicture pic;
    pic.SetReductionMethod(rdNone);
    pic.Assign(&b);
    TGIFSubImage *f = pic.Images()[0];
    ASSERT_TRUE(f->Transparent());
    EXPECT_EQ(f->PixelAt(0, 0), f->TransparentIndex());
    EXPECT_NE(f->PixelAt(1, 1), f->TransparentIndex());
    EXPECT_EQ(f->ColorMap().ColorAt(f->PixelAt(1, 1)), clRed);
}

TEST(GifImport, IconMaskBecomesTheTransparentColour) {
    TBitmap image(3, 2, pf32bit);
    TIcon icon;
    icon.Assign(&image);
    ASSERT_FALSE(icon.Empty());
    TSurfaceView v = icon.Image()->SurfaceView();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            v.Row(y)[x] = 0x00000000u; // clear
    v.Row(1)[2] = 0xFFFF0000u;         // one opaque red pixel
    TGIFPicture pic;
    pic.SetReductionMethod(rdNone);
    pic.Assign(&icon);
    TGIFSubImage *f = pic.Images()[0];
    ASSERT_TRUE(f->Transparent());
    EXPECT_EQ(f->PixelAt(0, 0), f->TransparentIndex());
    EXPECT_EQ(f->ColorMap().ColorAt(f->PixelAt(2, 1)), clRed);
}

TEST(GifImport, PalettedBitmapIsTakenIndexForIndex) {
    TBitmap b(9, 2, pf4bit);
    for (int x = 0; x < 9; ++x)
        b.Canvas()->SetPixels(x, 1, x % 2 ? clWhite : clBlack);
    TGIFPicture pic;
    pic.Assign(&b);
    TGIFSubImage *f = pic.Images()[0];
    EXPECT_EQ(f->ColorMap().Count(), 16);
    EXPECT_EQ(f->ColorMap().ColorAt(f->PixelAt(1, 1)), clWhite);
    EXPECT_EQ(f->ColorMap().ColorAt(f->PixelAt(2, 1)), clBlack);
}

} // namespace
