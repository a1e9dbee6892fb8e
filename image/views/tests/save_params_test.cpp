// The save-parameters window: the TIFF compression list's mapping, numeric edits, the simplified
// layout, the page set, and the JPEG and PNG pages against the real encoders.
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/views/dialogs/image_dialogs.h"
#include "image/views/dialogs/save_params_dialog.h"
#include "image/views/view/image_view.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/display/headless_display.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <gtest/gtest.h>

TEST(SaveParams, TIFFCompressionListFollowsTheLZWEncoder) {
    struct {
        int Code, WithLZW, WithoutLZW;
    } cases[] = {{1, 1, 1}, {4, 4, 4}, {5, 5, 6}, {7, 6, 5}, {8, 7, 6}, {0, 0, 0}, {6, 0, 0}, {99, 0, 0}};
    for (auto c : cases) {
        EXPECT_EQ(TIFFCompressionToIndex(c.Code, true), c.WithLZW) << c.Code;
        EXPECT_EQ(TIFFCompressionToIndex(c.Code, false), c.WithoutLZW) << c.Code;
    }
    // Every list entry maps back to the code it came from (LZW is not in the list without encoder).
    for (int index = 0; index <= 7; ++index)
        EXPECT_EQ(TIFFCompressionToIndex(TIFFIndexToCompression(index, true), true), index) << index;
    for (int index = 0; index <= 6; ++index)
        EXPECT_EQ(TIFFCompressionToIndex(TIFFIndexToCompression(index, false), false), index) << index;
    EXPECT_EQ(TIFFIndexToCompression(7, false), 0);
}

TEST(SaveParams, NumericEditsAndTheSimplifiedLayout) {
    EXPECT_EQ(EditNumber("abc", 50, 0, 100), 50);
    EXPECT_EQ(EditNumber(" 75 ", 50, 0, 100), 75);
    EXPECT_EQ(EditNumber("500", 50, 0, 100), 100);
    EXPECT_EQ(EditNumber("-3", 0, 0, 1000), 0);
    TSimplifiedLayout l = SimplifiedLayout(96);
    EXPECT_EQ(l.LockTop, 302);
    EXPECT_EQ(l.PagesHeight, 122);
    EXPECT_EQ(l.FormHeight, 360);
    l = SimplifiedLayout(120);
    EXPECT_EQ(l.LockTop, 377);
    EXPECT_EQ(l.FormHeight, 450);
}

class SaveParamsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Picture.Allocate(48, 32, px24RGB);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                static_cast<TRGB *>(Picture.ScanLine(y))[x] = MakeRGB(uint8_t(x * 5), uint8_t(y * 8), 90);
        Params.FileType = ioJPEG;
        Params.JPEGQuality = 60;
        Window = std::make_unique<TfIOPreviews>(nullptr);
        Window->SetParams(&Params);
        Window->SetPreviewImage(&Picture);
    }
    // The length of the picture encoded as JPEG at Quality with the default settings.
    int64_t EncodedLength(int Quality) {
        TPxImageIO io(nullptr);
        io.PxBitmap()->Assign(&Picture);
        io.Params().JPEGQuality = Quality;
        TMemoryStream s;
        io.SaveToStreamJPEG(s);
        return s.Size();
    }
    THeadlessDisplay Display;
    TPxBitmap Picture;
    TIOParamsVals Params;
    std::unique_ptr<TfIOPreviews> Window;
};

TEST_F(SaveParamsWindow, PageSets) {
    EXPECT_TRUE(Window->SetPages(ppCurrent));
    EXPECT_EQ(Window->Pages(), unsigned(ppCurrent | ppJPEG));
    Params.FileType = ioWMF;
    EXPECT_FALSE(Window->SetPages(ppCurrent)) << "a format without a page leaves nothing to show";
    EXPECT_TRUE(Window->SetPages(ppPNG));
    EXPECT_TRUE(Window->SetPages(ppAll));
}

TEST_F(SaveParamsWindow, JpegPageShowsTheRealSizeAndWritesOnlyOnApplyOrOk) {
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    EXPECT_EQ(Window->ActivePage(), Window->TabSheetJPEG1);
    EXPECT_EQ(Window->Edit22->Text(), "60");
    EXPECT_EQ(Window->TrackBar13->Position(), 60);
    EXPECT_EQ(Window->OriginalSize()->Caption(), "4608 bytes");
    EXPECT_EQ(Window->CompressedSize()->Caption(), IntToStr(EncodedLength(60)) + " bytes");
    EXPECT_FALSE(Window->Button4->Enabled());

    // Not a number: quality 50, the result encoded again at once (the preview is locked on).
    Window->Edit22->SetText("abc");
    EXPECT_EQ(Window->Work.Quality, 50);
    EXPECT_EQ(Window->TrackBar13->Position(), 50);
    EXPECT_EQ(Window->CompressedSize()->Caption(), IntToStr(EncodedLength(50)) + " bytes");
    EXPECT_TRUE(Window->Button4->Enabled());
    EXPECT_EQ(Params.JPEGQuality, 60) << "nothing is written before Apply";
    EXPECT_EQ(Window->PxImage2->GetImageBitmap()->Width(), 48) << "the result is the decoded encoding";

    Window->ApplyClick();
    EXPECT_EQ(Params.JPEGQuality, 50);
    EXPECT_FALSE(Window->Button4->Enabled());
    // Later changes are dropped unless OK writes them.
    Window->Edit22->SetText("90");
    EXPECT_EQ(Params.JPEGQuality, 50);
    Window->WriteBack();
    EXPECT_EQ(Params.JPEGQuality, 90);
}

TEST_F(SaveParamsWindow, PngPageReducesTheResultToTheChosenColours) {
    Params.FileType = ioPNG;
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    ASSERT_EQ(Window->ActivePage(), Window->TabSheetPNG1);
    EXPECT_EQ(Window->PxImage2->GetImageBitmap()->PixelFormat(), px24RGB);
    Window->ComboBox10->SetItemIndex(0);
    Window->ComboBox10->OnChange(Window->ComboBox10);
    EXPECT_EQ(Window->PxImage2->GetImageBitmap()->PixelFormat(), px1g);
    EXPECT_NE(Window->CompressedSize()->Caption(), "---");
    Window->WriteBack();
    EXPECT_EQ(Params.SamplesPerPixel, 1);
    EXPECT_EQ(Params.BitsPerSample, 1);
}

TEST_F(SaveParamsWindow, TheSaveDialogsAdvancedButtonOpensIt) {
    Application->Initialize();
    TForm host(nullptr);
    TSavePxImageDialog dialog(&host);
    TPxImageIO io(nullptr);
    io.PxBitmap()->Assign(&Picture);
    io.Params().JPEGQuality = 70;
    io.SimplifiedParamsDialogs = false; // the full JPEG page
    dialog.SetAttachedPxImageIO(&io);
    dialog.SetFileName("shot.jpg");
    dialog.SetInitialDir(TEST_BINARY_DIR);
    Display.Enqueue([&] {
        ASSERT_TRUE(dialog.Panels()->AdvancedButton->Enabled());
        dialog.AdvancedClick();
    });
    Display.Enqueue([&] {
        auto *w = dynamic_cast<TfIOPreviews *>(Screen->ActiveForm());
        ASSERT_NE(w, nullptr);
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/save_parameters_dialog.png");
        w->Edit22->SetText("35");
        Display.ClickControl(w->Button1);
    });
    Display.Enqueue([&] {
        EXPECT_EQ(io.Params().JPEGQuality, 35);
        Display.ClickControl(dialog.Form(), "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(io.Params().JPEGQuality, 35) << "confirmed: the parameters stay";
}

TEST_F(SaveParamsWindow, TheComponentShowsItForItsPages) {
    Application->Initialize();
    PreviewsDialogFactory = MakeIOPreviews; // as the views register it
    TPxImageIO io(nullptr);
    io.PxBitmap()->Assign(&Picture);
    io.PxBitmap()->ConvertTo(px8g);
    io.Params().FileType = ioJPEG;

    // A handler may answer for the dialog.
    io.OnDoPreviews = [](TObject *, unsigned Pages, bool &Handled, bool &Result) {
        Handled = Pages == ppPNG;
        Result = true;
    };
    EXPECT_TRUE(io.DoPreviews(ppPNG));
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), px8g) << "a handled call leaves the picture alone";

    // A format without a page: nothing is shown.
    io.Params().FileType = ioWMF;
    int shown = 0;
    io.OnIOPreview = [&](TObject *, IPxPreviewsDialog *) { ++shown; };
    EXPECT_FALSE(io.DoPreviews(ppCurrent));
    EXPECT_EQ(shown, 0);

    // OK keeps what was typed; Cancel gives false. The component's settings reach the dialog: the
    // reduced layout by default, Apply and the locked preview only when asked for.
    io.Params().FileType = ioJPEG;
    io.Params().JPEGQuality = 70;
    io.PreviewsParams = 1u << ioppApplyButton;
    io.PreviewFont()->SetSize(13);
    for (const bool ok : {true, false}) {
        Display.Enqueue([&] {
            auto *w = dynamic_cast<TfIOPreviews *>(Screen->ActiveForm());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->ActivePage(), w->TabSheetJPEG2);
            EXPECT_TRUE(w->Button4->Visible());
            EXPECT_FALSE(w->chkLockPreview->Checked());
            EXPECT_EQ(w->Font()->Size(), 13);
            w->Edit16->SetText(ok ? "40" : "20");
            Display.ClickControl(ok ? static_cast<TControl *>(w->Button1) : static_cast<TControl *>(w->Button2));
        });
        EXPECT_EQ(io.DoPreviews(ppCurrent), ok);
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(io.Params().JPEGQuality, 40);
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), px24RGB) << "the dialog works on 24-bit colour";
}
