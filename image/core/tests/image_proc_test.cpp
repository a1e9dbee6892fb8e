// The processing component: undo restores the exact pixels (from temporary files), the stacks'
// limit and captions, resize sizes, operations on a view's image limited to its selection, and on an
// image control's bitmap.
#include "image/core/mask/px_mask.h"
#include "image/core/proc/colour_reduce.h"
#include "image/core/proc/image_proc.h"
#include "platform/core/streams.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/panels.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace testimg;

namespace {

class TFakeImageView : public IPxImageView {
  public:
    ~TFakeImageView() override { FLinks.Notify(this, true); }
    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override {
        return FLinks.Attach(std::move(Callback), Component);
    }
    void DetachComponent(TPxLinkHandle Handle) override { FLinks.Detach(Handle); }
    void NotifyAttached() override { FLinks.Notify(this, false); }
    TBitmap *GetLegacyBitmap() override { return nullptr; }
    TPxBitmap *GetImageBitmap() override { return &Image; }
    void SetDpiX(int) override {}
    void SetDpiY(int) override {}
    int DpiX() const override { return 96; }
    int DpiY() const override { return 96; }
    void ImageChange() override { ++Changes; }
    void Update() override { ++Updates; }
    void PostUpdate() override {}
    TColor Background() const override { return FBackground; }
    void SetBackground(TColor Value) override { FBackground = Value; }
    TPxImageProc *GetProc() override { return nullptr; }
    void Blank() override {}
    void SaveSelectionToStream(TMemoryStream *Stream) override { Stream->Write(&SelectionTag, 1); }
    void LoadSelectionFromStream(TStream *Stream) override { Stream->Read(&SelectionTag, 1); }
    TPxMask *SelectionMask() override { return &Mask; }
    bool SelectionActive() const override { return !Mask.IsEmpty(); }
    const TPoint *GetSelectionPoints() const override { return nullptr; }
    int GetSelectionPointCount() const override { return 0; }

    TPxBitmap Image;
    TPxMask Mask;
    uint8_t SelectionTag = 0;
    int Changes = 0, Updates = 0;
    int Links() const { return FLinks.Count(); }

  private:
    TPxViewLinks FLinks;
    TColor FBackground = 0;
};

} // namespace

TEST(PxImageProc, UndoRestoresTheExactPixelsEveryTime) {
    TStorageScope storage(int64_t(1) << 40);
    TPxImageProc proc(nullptr);
    LoadPPM("cat.ppm", *proc.Bitmap());
    const std::vector<uint8_t> original = Rows(*proc.Bitmap());
    proc.ConvertTo(16, 0);
    ASSERT_NE(original, Rows(*proc.Bitmap()));
    EXPECT_EQ("ConvertTo 16", proc.UndoCaption(0));
    // The copy lives in a temporary file, deleted with the entry.
    EXPECT_EQ(1, int(std::distance(std::filesystem::directory_iterator(storage.Folder),
                                   std::filesystem::directory_iterator())));
    proc.Undo();
    EXPECT_EQ(original, Rows(*proc.Bitmap()));
    proc.ConvertToGray(); // replaces the only entry (limit 1) with the restored picture
    proc.Resample(30, 20, rfLanczos3);
    EXPECT_EQ(30, proc.Bitmap()->Width());
    EXPECT_EQ("Resample 30,20", proc.UndoCaption(0));
    proc.Undo();
    proc.Undo(); // the entry is not consumed
    const std::vector<uint8_t> grey = Rows(*proc.Bitmap());
    EXPECT_EQ(160, proc.Bitmap()->Width());
    TPxBitmap check;
    LoadPPM("cat.ppm", check);
    ConvertToGray24(check, 0, 0, 160, 120, nullptr, nullptr);
    EXPECT_EQ(Rows(check), grey);
    proc.ClearUndo();
    EXPECT_EQ(0, int(std::distance(std::filesystem::directory_iterator(storage.Folder),
                                   std::filesystem::directory_iterator())));
}

TEST(PxImageProc, StacksKeepTheLimitAndTheirCaptions) {
    TPxImageProc proc(nullptr);
    proc.Bitmap()->Allocate(2, 2, px8g);
    proc.SetUndoLimit(3);
    for (int i = 0; i < 4; ++i) {
        proc.Bitmap()->Fill(i);
        proc.SaveUndoCaptioned("step " + std::to_string(i), 1);
    }
    ASSERT_EQ(3, proc.UndoCount());
    EXPECT_EQ("step 1", proc.UndoCaption(0));
    proc.UndoStep(2); // the oldest kept: filled with 1
    EXPECT_EQ(1, proc.Bitmap()->GetByte(0, 0));
    proc.UndoStep(3); // past the list: nothing
    EXPECT_EQ(1, proc.Bitmap()->GetByte(0, 0));
    proc.SetUndoLimit(1); // kept until the next save
    EXPECT_EQ(3, proc.UndoCount());
    proc.SaveUndoCaptioned("last", 1);
    ASSERT_EQ(1, proc.UndoCount());
    EXPECT_EQ("last", proc.UndoCaption(0));
    // A picture one pixel high saves nothing and leaves the captions alone.
    proc.Bitmap()->Allocate(5, 1, px24RGB);
    proc.SaveUndoCaptioned("thin", 1);
    EXPECT_EQ("last", proc.UndoCaption(0));
    // Redo has its own list.
    proc.Bitmap()->Allocate(2, 2, px8g);
    proc.SaveRedo(1);
    proc.SaveRedo(2); // no view: nothing
    EXPECT_EQ(1, proc.RedoCount());
    proc.DropLastRedo();
    EXPECT_EQ(0, proc.RedoCount());
}

TEST(PxImageProc, ResizeSizes) {
    struct Case {
        int W, H, WantW, WantH;
    } cases[] = {{-1, 0, 1, 20}, {-5, 10, 5, 10}, {-1, 30, 60, 30}, {10, -1, 10, 5}, {0, 0, 40, 20}};
    for (const Case &c : cases) {
        TPxImageProc proc(nullptr);
        proc.Bitmap()->Allocate(40, 20, px24RGB);
        proc.Bitmap()->Fill(0);
        TPxBitmap t;
        proc.ResampleTo(t, c.W, c.H, rfTriangle);
        EXPECT_EQ(c.WantW, t.Width()) << c.W << ',' << c.H;
        EXPECT_EQ(c.WantH, t.Height()) << c.W << ',' << c.H;
    }
    TPxImageProc proc(nullptr);
    proc.Bitmap()->Allocate(40, 20, px24RGB);
    proc.Resample(-5, -7, rfTriangle); // nothing resized, the undo entry is kept
    EXPECT_EQ(40, proc.Bitmap()->Width());
    EXPECT_EQ(1, proc.UndoCount());
}

TEST(PxImageProc, ColourOperationsOnPaletteAndOutOfRangeCounts) {
    TPxImageProc proc(nullptr);
    LoadPPM("small.ppm", *proc.Bitmap());
    const auto before = Rows(*proc.Bitmap());
    proc.ConvertTo(2000, 0);
    EXPECT_EQ(before, Rows(*proc.Bitmap()));
    EXPECT_EQ(1, proc.UndoCount());
    TRGB palette[2] = {MakeRGB(9, 9, 9), MakeRGB(9, 9, 9)};
    proc.ConvertToPalette(2, palette, 1);
    EXPECT_EQ(px1g, proc.Bitmap()->PixelFormat());
    EXPECT_TRUE(palette[0] == MakeRGB(0, 0, 0));
    EXPECT_TRUE(palette[1] == MakeRGB(255, 255, 255));
    proc.ConvertTo(16, 0); // not 24-bit any more: nothing, no new entry
    EXPECT_EQ("ConvertToPalette", proc.UndoCaption(0));
}

TEST(PxImageProc, ViewImageChangesOnlyInsideTheSelection) {
    TFakeImageView view;
    view.Image.Allocate(6, 4, px24RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            static_cast<TRGB *>(view.Image.ScanLine(y))[x] = MakeRGB(200, 100, 0);
    view.Mask.AllocateMask(6, 4, 1);
    view.Mask.SetPixel(2, 1, 255);
    view.Mask.SetPixel(4, 2, 255);
    {
        TPxImageProc proc(nullptr);
        proc.SetAttachedPxImage(&view);
        EXPECT_EQ(1, view.Links());
        EXPECT_EQ(&view.Image, proc.Bitmap());
        proc.ConvertToGray();
        EXPECT_TRUE(view.Image.GetPixelRGB(2, 1) == MakeRGB(113, 113, 113));
        EXPECT_TRUE(view.Image.GetPixelRGB(4, 2) == MakeRGB(113, 113, 113));
        EXPECT_TRUE(view.Image.GetPixelRGB(3, 1) == MakeRGB(200, 100, 0)); // in the box, not selected
        EXPECT_TRUE(view.Image.GetPixelRGB(0, 0) == MakeRGB(200, 100, 0));
        EXPECT_EQ(1, view.Updates);
        EXPECT_EQ(1, view.Changes);
        // The selection itself can be saved and restored.
        view.SelectionTag = 7;
        proc.SaveUndo(2);
        view.SelectionTag = 1;
        proc.Undo();
        EXPECT_EQ(7, view.SelectionTag);
        proc.SetBackground(clRed);
        EXPECT_EQ(clRed, view.Background());
    }
    EXPECT_EQ(0, view.Links()); // the processor detached itself
}

TEST(PxImageProc, WorksOnAnImageControlsBitmap) {
    THeadlessDisplay display;
    auto image = std::make_unique<TImage>(nullptr);
    TBitmap *shown = image->Picture()->Bitmap();
    shown->SetPixelFormat(pf24bit);
    shown->SetSize(4, 3);
    shown->Canvas()->Brush()->SetColor(TColor(0x0064C8)); // red 200, green 100, blue 0
    shown->Canvas()->FillRect(TRect{0, 0, 4, 3});
    int changes = 0;
    image->Picture()->OnChange = [&](TObject *) { ++changes; };

    TFakeImageView view;
    view.Image.Allocate(2, 2, px24RGB);
    TPxImageProc proc(nullptr);
    proc.SetAttachedPxImage(&view);
    proc.SetAttachedTImage(image.get());
    EXPECT_EQ(nullptr, proc.AttachedPxImage());
    EXPECT_EQ(0, view.Links());
    EXPECT_EQ(2, view.Image.Width()); // the view's own image is not taken over

    proc.ConvertToGray();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(TColor(0x717171), shown->Canvas()->Pixels(1, 1));
    proc.Undo();
    EXPECT_EQ(TColor(0x0064C8), shown->Canvas()->Pixels(3, 2));

    // Resized by its owner, the control's bitmap is what the next operation works on.
    shown->SetSize(6, 5);
    ASSERT_TRUE(proc.CanProcess());
    EXPECT_EQ(6, proc.Bitmap()->Width());
    EXPECT_EQ(5, proc.Bitmap()->Height());

    // Attaching a view lets the control go.
    proc.SetAttachedPxImage(&view);
    EXPECT_EQ(nullptr, proc.AttachedTImage());
    EXPECT_EQ(&view.Image, proc.Bitmap());
    proc.SetAttachedTImage(image.get());

    // The control goes away first: the processor forgets it and keeps working on nothing.
    image.reset();
    EXPECT_EQ(nullptr, proc.AttachedTImage());
    EXPECT_TRUE(proc.Bitmap()->IsEmpty());
    proc.ConvertToGray();
}

TEST(PxImageProc, PreviewSettingsKeepACopyOfTheFont) {
    TPxImageProc proc(nullptr);
    EXPECT_EQ(msSystem, proc.MsgLanguage);
    EXPECT_TRUE(proc.PreviewsParams.Empty());
    auto font = std::make_unique<TFont>();
    font->SetName("DejaVu Sans");
    font->SetHeight(-17);
    proc.SetPreviewFont(font.get());
    font.reset(); // the caller's font may go; the processor keeps its own copy
    EXPECT_EQ("DejaVu Sans", proc.PreviewFont()->Name());
    EXPECT_EQ(-17, proc.PreviewFont()->Height());
}
