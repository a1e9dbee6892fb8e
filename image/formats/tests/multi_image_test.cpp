// Multi-image loading into a thumbnail view: animated GIF frames composed as the animation shows them,
// AVI frames with their delay, records kept aligned with the view's items, loading time linear in the
// number of frames.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/view_services.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/io_params.h"
#include "image/formats/multi_image.h"
#include "image/formats/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>

using namespace fmt_test;

namespace {

// A thumbnail view that only keeps its items and announces each change as a real view does.
class FakeMView : public StubView<IPxImageMView> {
  public:
    struct Item {
        std::unique_ptr<TPxBitmap> Bitmap;
        int Delay = 0;
        TColor Background = 0;
        std::string File;
    };
    std::vector<Item> Items;
    int Selected = -1;
    int Reserved = -1;

    TPxBitmap *GetImageBitmap() override {
        return Selected >= 0 && Selected < int(Items.size()) ? Items[size_t(Selected)].Bitmap.get() : nullptr;
    }
    int GetImageCount() const override { return int(Items.size()); }
    int SelectedImage() const override { return Selected; }
    void InsertImage(int Index) override {
        Items.insert(Items.begin() + std::min(Index, int(Items.size())), Item{});
        Announce(icInsert, Index, 0);
    }
    void DeleteImage(int Index) override {
        Items.erase(Items.begin() + Index);
        Announce(icDelete, Index, 0);
    }
    void Move(int Index, int Target) {
        Item it = std::move(Items[size_t(Index)]);
        Items.erase(Items.begin() + Index);
        Items.insert(Items.begin() + std::min(Target, int(Items.size())), std::move(it));
        Announce(icMove, Index, Target);
    }
    TPxItemChange GetLastChangeKind() const override { return FKind; }
    int GetLastChangeIndex() const override { return FIndex; }
    int GetLastChangeTarget() const override { return FTarget; }
    void SetImageBitmap(int Index, TPxBitmap *Bitmap) override {
        if (!Bitmap)
            return;
        auto copy = std::make_unique<TPxBitmap>();
        copy->Assign(Bitmap);
        Items[size_t(Index)].Bitmap = std::move(copy);
    }
    void SetImageDelay(int Index, int Ms) override { Items[size_t(Index)].Delay = Ms; }
    void SetImageBackground(int Index, TColor C) override { Items[size_t(Index)].Background = C; }
    void SetImageFromFile(int Index, const std::string &File) override { Items[size_t(Index)].File = File; }
    void ReserveImageSpace(int, int, int, int Count) override { Reserved = Count; }
    void SetSelectedImage(int Index) override { Selected = Index; }
    TPxImageMIO *GetMIO() override { return nullptr; }
    int ImageCacheSize() const override { return 0; }
    void SetImageCacheSize(int) override {}

  private:
    TPxItemChange FKind = icNone;
    int FIndex = 0, FTarget = 0;
    void Announce(TPxItemChange Kind, int Index, int Target) {
        FKind = Kind;
        FIndex = Index;
        FTarget = Target;
        Links.Notify(this, false);
    }
};

struct Rgba {
    int R, G, B, A;
};
Rgba PixelOf(TPxBitmap &B, int X, int Y) {
    const auto *row = static_cast<const uint8_t *>(B.ScanLine(Y));
    const int a = B.HasAlphaChannel() ? static_cast<const uint8_t *>(B.AlphaChannel()->ScanLine(Y))[X] : 255;
    return {row[3 * X + 2], row[3 * X + 1], row[3 * X], a};
}

std::string Tool(const std::string &Command) {
    int rc = -1;
    RunTool(Command, &rc);
    EXPECT_EQ(rc, 0) << Command;
    return {};
}

// Every record's positions equal its index.
void ExpectAligned(TPxImageMIO &Mio, FakeMView &View) {
    ASSERT_EQ(Mio.GetParamsCount(), View.GetImageCount());
    for (int i = 0; i < Mio.GetParamsCount(); ++i) {
        EXPECT_EQ(Mio.GetParams(i)->GIFImageIndex, i);
        EXPECT_EQ(Mio.GetParams(i)->TIFFImageIndex, i);
    }
}

} // namespace

TEST(MultiImage, AnimatedGIFFramesAreComposedAndInsertedAtTheSelection) {
    ScratchDir dir;
    const std::string gif = dir / "anim.gif";
    // Red 10x10 background frame; a blue 4x4 frame at (2,2) restored to background; a green 2x2 at (0,0).
    Tool("convert -dispose None -delay 0 -size 10x10 xc:red -dispose Background -delay 7 -page +2+2 -size 4x4 "
         "xc:blue -dispose None -delay 0 -page +0+0 -size 2x2 xc:lime -loop 0 " +
         gif);
    FakeMView view;
    view.InsertImage(0);
    view.InsertImage(1);
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    ASSERT_EQ(mio.GetParamsCount(), 2);
    view.Selected = 1;
    int finished = 0;
    mio.OnFinishWork = [&](TObject *) { ++finished; };
    mio.LoadFromFile(gif);
    ASSERT_FALSE(mio.Aborting);
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(view.GetImageCount(), 5);
    ExpectAligned(mio, view);
    // Frames at 1, 2, 3; the item that was selected moves behind them.
    for (int i : {1, 2, 3})
        ASSERT_TRUE(view.Items[size_t(i)].Bitmap) << i;
    EXPECT_FALSE(view.Items[4].Bitmap);
    TPxBitmap &second = *view.Items[2].Bitmap, &third = *view.Items[3].Bitmap;
    const Rgba blue = PixelOf(second, 3, 3), redUnder = PixelOf(second, 8, 8);
    EXPECT_EQ(blue.B, 255);
    EXPECT_EQ(blue.A, 255);
    EXPECT_EQ(redUnder.R, 255);
    // Before the third frame the second frame's rectangle was cleared to transparent background.
    EXPECT_EQ(PixelOf(third, 3, 3).A, 0);
    EXPECT_EQ(PixelOf(third, 5, 5).A, 0);
    EXPECT_EQ(PixelOf(third, 8, 8).R, 255);
    EXPECT_EQ(PixelOf(third, 8, 8).A, 255);
    EXPECT_EQ(PixelOf(third, 0, 0).G, 255);
    EXPECT_EQ(PixelOf(third, 6, 6).R, 255); // outside the cleared rectangle
    // Delays: the first frame's 0 becomes 100 ms, a later 0 repeats the previous frame's.
    EXPECT_EQ(view.Items[1].Delay, 100);
    EXPECT_EQ(view.Items[2].Delay, 70);
    EXPECT_EQ(view.Items[3].Delay, 70);
    EXPECT_EQ(mio.GetParams(2)->FileType, ioGIF);
    EXPECT_EQ(mio.GetParams(2)->GIFDelayTime, 7);
}

// Each frame's record says what that frame of the file is, as a read of the frame alone does: its place
// and size, its own colour table and depth, its graphic control values, and the file's comments.
TEST(MultiImage, EachGIFFramesRecordDescribesThatFrame) {
    ScratchDir dir;
    const std::string gif = dir / "kinds.gif";
    // Interlaced frames: a 12x10 one of three colours; a 3x2 one of two at (5,4), transparent where white; a
    // 1x1 one of one colour. Each frame carries the comment.
    Tool("convert -comment \"made for the test\" -interlace GIF -dispose None -delay 3 -size 12x10 xc:red "
         "-fill blue -draw \"rectangle 0,0 5,9\" -fill lime -draw \"point 11,9\" -dispose Background -delay 9 "
         "\\( -size 3x2 xc:white -fill black -draw \"point 0,0\" -transparent white -set page +5+4 \\) "
         "-dispose None -delay 0 \\( -size 1x1 xc:lime -set page +0+0 \\) -loop 0 " +
         gif);
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    mio.LoadFromFile(gif);
    ASSERT_FALSE(mio.Aborting);
    ASSERT_EQ(view.GetImageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TIOParamsVals alone;
        alone.GIFImageIndex = i;
        TPxBitmap unused;
        int frames = 0;
        std::atomic<bool> aborting{false};
        TProgressRecord progress;
        progress.Aborting = &aborting;
        TFileStream file(gif, fmOpenRead);
        ReadGIFStream(file, unused, frames, true, true, progress, alone);
        ASSERT_FALSE(aborting);
        const TIOParamsVals &p = *mio.GetParams(i);
        EXPECT_EQ(p.SamplesPerPixel, 1);
        EXPECT_EQ(p.BitsPerSample, alone.BitsPerSample);
        EXPECT_EQ(p.ColorMapCount, 1 << p.BitsPerSample);
        ASSERT_EQ(p.ColorMap.size(), alone.ColorMap.size());
        for (size_t c = 0; c < p.ColorMap.size(); ++c)
            EXPECT_EQ(PackRGB(p.ColorMap[c]), PackRGB(alone.ColorMap[c])) << c;
        EXPECT_EQ(p.Width, alone.Width);
        EXPECT_EQ(p.Height, alone.Height);
        EXPECT_EQ(p.GIFXPosition, alone.GIFXPosition);
        EXPECT_EQ(p.GIFYPosition, alone.GIFYPosition);
        EXPECT_EQ(p.GIFDelayTime, alone.GIFDelayTime);
        EXPECT_EQ(p.GIFAction, alone.GIFAction);
        EXPECT_EQ(p.GIFTransparent, alone.GIFTransparent);
        EXPECT_EQ(PackRGB(p.GIFTranspColor), PackRGB(alone.GIFTranspColor));
        EXPECT_EQ(p.GIFInterlaced, alone.GIFInterlaced);
        EXPECT_EQ(p.GIFWinWidth, 12);
        EXPECT_EQ(p.GIFImageCount, 3);
        EXPECT_EQ(p.GIFVersion, "GIF89a");
        EXPECT_EQ(p.GIFComments, alone.GIFComments);
        EXPECT_EQ(p.GIFComments, std::vector<AnsiString>(3, "made for the test"));
        EXPECT_EQ(p.FileType, ioGIF);
    }
    // What the file holds, not only what the lone read says.
    const TIOParamsVals &first = *mio.GetParams(0), &second = *mio.GetParams(1), &third = *mio.GetParams(2);
    EXPECT_EQ(first.BitsPerSample, 2);
    EXPECT_EQ(first.Width, 12);
    EXPECT_EQ(first.GIFDelayTime, 3);
    EXPECT_EQ(second.Width, 3);
    EXPECT_EQ(second.Height, 2);
    EXPECT_EQ(second.GIFXPosition, 5);
    EXPECT_EQ(second.GIFYPosition, 4);
    EXPECT_TRUE(second.GIFTransparent);
    EXPECT_EQ(second.GIFAction, 2);
    EXPECT_TRUE(second.GIFInterlaced);
    EXPECT_FALSE(first.GIFTransparent);
    EXPECT_EQ(third.Width, 1);
    EXPECT_EQ(third.GIFDelayTime, 0);
    // The items still hold the composed frames at the screen's size.
    EXPECT_EQ(view.Items[1].Bitmap->Width(), 12);
}

TEST(MultiImage, RestoreToPreviousBringsBackWhatTheFrameCovered) {
    ScratchDir dir;
    const std::string gif = dir / "previous.gif";
    // Red 10x10; a blue 4x4 at (2,2) to be restored to previous; a green 2x2 at (0,0).
    Tool("convert -dispose None -size 10x10 xc:red -dispose Previous -page +2+2 -size 4x4 xc:blue "
         "-dispose None -page +0+0 -size 2x2 xc:lime -loop 0 " +
         gif);
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    mio.LoadFromFile(gif);
    ASSERT_EQ(view.GetImageCount(), 3);
    TPxBitmap &second = *view.Items[1].Bitmap, &third = *view.Items[2].Bitmap;
    EXPECT_EQ(PixelOf(second, 3, 3).B, 255);
    // The blue square is gone again: the red it covered shows, opaque.
    const Rgba restored = PixelOf(third, 3, 3);
    EXPECT_EQ(restored.R, 255);
    EXPECT_EQ(restored.B, 0);
    EXPECT_EQ(restored.A, 255);
    EXPECT_EQ(PixelOf(third, 0, 0).G, 255);
}

TEST(MultiImage, AVIFramesBecomeItemsWithTheirDelay) {
    ScratchDir dir;
    const std::string avi = dir / "clip.avi";
    Tool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=24x16:rate=25 -frames:v 5 -c:v mjpeg " + avi);
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    mio.LoadFromFile(avi);
    ASSERT_FALSE(mio.Aborting);
    ASSERT_EQ(view.GetImageCount(), 5);
    ExpectAligned(mio, view);
    EXPECT_EQ(view.Reserved, 4);
    for (const auto &item : view.Items) {
        EXPECT_EQ(item.Delay, 40);
        ASSERT_TRUE(item.Bitmap);
        EXPECT_EQ(item.Bitmap->Width(), 24);
    }
    EXPECT_EQ(mio.GetParams(4)->FileName, avi);
    EXPECT_EQ(mio.GetParams(4)->GIFDelayTime, 40);
    EXPECT_EQ(mio.GetParams(4)->Width, 24);

    // A stop asked for by the first progress report keeps the frame already loaded.
    FakeMView other;
    TPxImageMIO stopping;
    stopping.SetAttachedMView(&other);
    stopping.OnProgress = [&](TObject *, int) { stopping.Aborting = true; };
    stopping.LoadFromFile(avi);
    EXPECT_EQ(other.GetImageCount(), 1);
}

TEST(MultiImage, AVIPaletteChangesReachTheFramesAfterThem) {
    ScratchDir dir;
    const std::string avi = dir / "palette.avi";
    WriteBytes(avi, PaletteChangeAVI());
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    mio.LoadFromFile(avi);
    ASSERT_EQ(view.GetImageCount(), 2);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(view.Items[size_t(i)].Bitmap);
    const Rgba first = PixelOf(*view.Items[0].Bitmap, 0, 0), second = PixelOf(*view.Items[1].Bitmap, 0, 0);
    EXPECT_EQ(first.B, 255);
    EXPECT_EQ(first.G, 0);
    EXPECT_EQ(second.G, 255);
    EXPECT_EQ(second.B, 0);
    EXPECT_EQ(PixelOf(*view.Items[1].Bitmap, 1, 0).R, 255);
}

TEST(MultiImage, RecordsFollowTheViewAndOtherFilesGoToTheView) {
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    for (int i = 0; i < 4; ++i)
        view.InsertImage(i);
    mio.GetParams(0)->JPEGQuality = 11;
    mio.GetParams(3)->JPEGQuality = 33;
    view.Move(0, 2);
    EXPECT_EQ(mio.GetParams(2)->JPEGQuality, 11);
    mio.MoveParams(2, 99); // past the end: to the end
    EXPECT_EQ(mio.GetParams(3)->JPEGQuality, 11);
    mio.MoveParams(1, 1); // equal: nothing
    view.DeleteImage(3);
    EXPECT_EQ(mio.GetParamsCount(), 3);
    EXPECT_EQ(mio.GetParams(2)->JPEGQuality, 33);
    EXPECT_EQ(mio.GetParams(3), nullptr);
    // A new record takes the format settings of the one it is inserted before.
    view.InsertImage(2);
    EXPECT_EQ(mio.GetParams(2)->JPEGQuality, 33);
    ExpectAligned(mio, view);

    // A file of a single-image format: one item the view loads itself.
    mio.LoadFromFile("/pictures/photo.png");
    EXPECT_EQ(view.Items.back().File, "/pictures/photo.png");
    // An empty name does nothing but abort.
    const int before = view.GetImageCount();
    mio.LoadFromFile("   ");
    EXPECT_TRUE(mio.Aborting);
    EXPECT_EQ(view.GetImageCount(), before);
    // Pages of a format without a codec here abort, with the finish event.
    int finished = 0;
    mio.OnFinishWork = [&](TObject *) { ++finished; };
    mio.LoadFromFile("/pictures/pages.tif");
    EXPECT_TRUE(mio.Aborting);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view.GetImageCount(), before);

    // Acquired images go in at AcquireIndex, one after the other.
    TPxBitmap scan;
    scan.Allocate(5, 4, px24RGB);
    mio.AcquireIndex = 1;
    TIOParamsVals *params = nullptr;
    mio.ReceiveBitmap(&scan, params);
    mio.ReceiveBitmap(&scan, params);
    EXPECT_EQ(params, mio.GetParams(2));
    EXPECT_EQ(view.Items[1].Bitmap->Width(), 5);
    EXPECT_EQ(view.Items[2].Delay, 100);
    EXPECT_EQ(mio.AcquireIndex, 3);
}

// How the loading time grows with the frames is measured in bench/ (bench_gif); here only that a long
// animation arrives whole.
TEST(MultiImage, LoadsEveryFrameOfALongAnimation) {
    ScratchDir dir;
    const std::string gif = dir / "f120.gif";
    Tool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25 -frames:v 120 " + gif);
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    mio.LoadFromFile(gif);
    ASSERT_FALSE(mio.Aborting);
    ASSERT_EQ(view.GetImageCount(), 120);
    EXPECT_EQ(view.Items[119].Bitmap->Width(), 160);
    EXPECT_EQ(view.Items[119].Bitmap->Height(), 120);
}

namespace {
// A parameters dialog that changes the record it edits and answers OK.
class FakePreviews : public IPxPreviewsDialog {
  public:
    TIOParamsVals *Edited = nullptr;
    void SetLanguage(TMsgLanguage) override {}
    bool SetPages(unsigned Pages) override { return Pages != 0; }
    void SetParams(TIOParamsVals *Params) override { Edited = Params; }
    void SetPreviewImage(TPxBitmap *) override {}
    // Where the settings it was given are written (the dialog is freed after its run).
    struct TSeen {
        bool Lock = false, Apply = false, Reduced = false;
    } *Seen = nullptr;
    void SetOptions(bool LockPreview, bool ApplyButton, bool Simplified, TFont *) override {
        if (Seen)
            *Seen = {LockPreview, ApplyButton, Simplified};
    }
    int ShowModal() override {
        Edited->JPEGQuality = 42;
        return 1;
    }
};
} // namespace

TEST(MultiImage, ParametersDialogEditsOneRecordOrAll) {
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    TPxBitmap picture;
    picture.Allocate(4, 4, px24RGB);
    for (int i = 0; i < 3; ++i) {
        view.InsertImage(i);
        view.SetImageBitmap(i, &picture);
    }
    const auto saved = PreviewsDialogFactory;
    FakePreviews::TSeen seen{true, false, true};
    PreviewsDialogFactory = [&](TObject *) {
        auto d = std::make_unique<FakePreviews>();
        d->Seen = &seen;
        return d;
    };
    mio.PreviewsParams = 1u << ioppApplyButton;
    mio.SimplifiedParamsDialogs = false;
    EXPECT_TRUE(mio.DoPreviews(1, 4));
    EXPECT_TRUE(seen.Apply);
    EXPECT_FALSE(seen.Lock);
    EXPECT_FALSE(seen.Reduced);
    EXPECT_EQ(view.Selected, 0); // nothing was selected: the first image is
    EXPECT_EQ(mio.GetParams(1)->JPEGQuality, 42);
    EXPECT_NE(mio.GetParams(2)->JPEGQuality, 42);
    EXPECT_TRUE(mio.DoPreviews(-1, 4));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mio.GetParams(i)->JPEGQuality, 42) << i;
    // No page left to show: no dialog, no OK.
    mio.GetParams(1)->JPEGQuality = 5;
    EXPECT_FALSE(mio.DoPreviews(1, 0));
    EXPECT_EQ(mio.GetParams(1)->JPEGQuality, 5);
    PreviewsDialogFactory = saved;
}

TEST(MultiImage, PagesOfTIFFIconAndDCXFilesBecomeItems) {
    ScratchDir dir;
    const std::string red = dir / "red.png", blue = dir / "blue.png", green = dir / "green.png";
    Tool("convert-im6.q16 -size 20x10 xc:red " + red);
    Tool("convert-im6.q16 -size 16x16 xc:blue " + blue);
    Tool("convert-im6.q16 -size 32x32 xc:lime " + green);
    struct Case {
        std::string File;
        int Type;
    };
    const Case cases[] = {
        {dir / "pages.tif", ioTIFF},
        {dir / "icons.ico", ioICO},
        {dir / "pages.dcx", ioDCX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        // LZW: the TIFF reader takes the codings of its format, not the tool's default deflate.
        Tool("convert-im6.q16 " + red + " " + blue + " " + green + (c.Type == ioTIFF ? " -compress lzw " : " ") +
             c.File);
        FakeMView view;
        TPxImageMIO mio;
        mio.SetAttachedMView(&view);
        mio.LoadFromFile(c.File);
        ASSERT_FALSE(mio.Aborting);
        ASSERT_EQ(view.GetImageCount(), 3);
        ExpectAligned(mio, view);
        // The icon writer may order its images by size; every colour arrives once whatever the order.
        std::vector<int> seen;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(view.Items[size_t(i)].Bitmap);
            const Rgba px = PixelOf(*view.Items[size_t(i)].Bitmap, 1, 1);
            seen.push_back(px.R > 200 ? 0 : px.B > 200 ? 1 : px.G > 200 ? 2 : -1);
            EXPECT_EQ(mio.GetParams(i)->FileType, c.Type);
            EXPECT_EQ(mio.GetParams(i)->FileName, c.File);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    }
    // The other names of TIFF files, in any letter case, take the same road.
    {
        const std::string fax = dir / "scan.FAX";
        Tool("cp " + std::string(dir / "pages.tif") + " " + fax);
        FakeMView view;
        TPxImageMIO mio;
        mio.SetAttachedMView(&view);
        mio.LoadFromFile(fax);
        ASSERT_EQ(view.GetImageCount(), 3);
        EXPECT_EQ(mio.GetParams(2)->FileType, ioTIFF);
    }
    // A file that is not what its name says adds nothing.
    const std::string fake = dir / "fake.tif";
    Tool("cp " + red + " " + fake);
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    mio.LoadFromFile(fake);
    EXPECT_TRUE(mio.Aborting);
    EXPECT_EQ(view.GetImageCount(), 0);
}

TEST(MultiImage, VideosOurReaderDoesNotDecodeFallBackToTheMediaPlayer) {
    ScratchDir dir;
    const std::string avi = dir / "mpeg4.avi", mkv = dir / "clip.mkv";
    Tool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=10 -frames:v 6 -c:v mpeg4 -g 3 " +
         avi);
    Tool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=20 -frames:v 4 -c:v ffv1 " + mkv);
    const struct {
        std::string File;
        int Frames, Delay;
        bool ThroughAVI;
    } cases[] = {{avi, 6, 100, true}, {mkv, 4, 50, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        FakeMView view;
        TPxImageMIO mio;
        mio.SetAttachedMView(&view);
        int finished = 0;
        mio.OnFinishWork = [&](TObject *) { ++finished; };
        if (c.ThroughAVI)
            mio.LoadFromFile(c.File);
        else
            mio.LoadFromFileMedia(c.File);
        ASSERT_FALSE(mio.Aborting);
        EXPECT_EQ(finished, 1);
        ASSERT_EQ(view.GetImageCount(), c.Frames);
        ExpectAligned(mio, view);
        EXPECT_EQ(view.Reserved, c.Frames - 1);
        for (int i = 0; i < c.Frames; ++i) {
            const auto &item = view.Items[size_t(i)];
            EXPECT_EQ(item.Delay, c.Delay);
            ASSERT_TRUE(item.Bitmap);
            ASSERT_EQ(item.Bitmap->Width(), 32);
            EXPECT_EQ(mio.GetParams(i)->FileName, c.File);
            EXPECT_EQ(mio.GetParams(i)->FileType, 0);
        }
        // The test pattern moves: the first and the last frame differ.
        bool differ = false;
        for (int y = 0; y < 24 && !differ; ++y)
            differ = std::memcmp(view.Items[0].Bitmap->ScanLine(y),
                                 view.Items[size_t(c.Frames - 1)].Bitmap->ScanLine(y), 96) != 0;
        EXPECT_TRUE(differ);
    }
    // What no player reads ends with Aborting and one finish.
    WriteBytes(dir / "noise.mkv", std::vector<uint8_t>(500, 7));
    FakeMView view;
    TPxImageMIO mio;
    mio.SetAttachedMView(&view);
    int finished = 0;
    mio.OnFinishWork = [&](TObject *) { ++finished; };
    mio.LoadFromFileMedia(dir / "noise.mkv");
    EXPECT_TRUE(mio.Aborting);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view.GetImageCount(), 0);
}
