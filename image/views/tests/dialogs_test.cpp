// The image dialogs: the filter from the format registry, the information texts, the preview of a
// selected file (and of a broken one), and the dialogs scripted on the headless display.
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/pcx_codec.h"
#include "image/views/dialogs/dialog_texts.h"
#include "image/views/dialogs/image_dialogs.h"
#include "image/views/thumbs/thumb_view.h"
#include "image/views/view/image_view.h"
#include "platform/core/files.h"
#include "platform/core/streams.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/list_view.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
const AnsiString Data = TEST_DATA_DIR;

int Count(const AnsiString &Text, const AnsiString &Part) {
    int n = 0;
    for (size_t at = Text.find(Part); at != AnsiString::npos; at = Text.find(Part, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(ImageDialogTexts, OpenFilterFollowsTheRegistry) {
    AnsiString f = BuildImageFilter(false, msEnglish);
    ASSERT_EQ(f.rfind("All graphics|*.tif;*.tiff;", 0), 0u) << f;
    AnsiString all = f.substr(0, f.find('|', 13));
    EXPECT_TRUE(all.ends_with(";*.mrw;*.avi")) << all;
    EXPECT_EQ(Count(all, "*.mrw"), 2) << "the registry lists MRW twice";
    EXPECT_EQ(Count(f, "*.ps"), 0) << "no reader, no entry";
    EXPECT_EQ(Count(f, "*.pdf"), 0);
    EXPECT_EQ(Count(all, "*.wmf;*.emf;"), 1) << "metafiles are read";
    EXPECT_NE(f.find("|Windows Metafile (WMF)|*.wmf|Enhanced Windows Metafile (EMF)|*.emf|"), AnsiString::npos);
    EXPECT_NE(f.find("|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|"), AnsiString::npos);
    EXPECT_LT(f.find("|TIFF Bitmap"), f.find("|CompuServe Bitmap"));
    EXPECT_LT(f.find("|Wireless Bitmap"), f.find("|JPEG2000 ("));
    EXPECT_TRUE(f.ends_with("|Video for Windows (AVI)|*.avi"));
}

TEST(ImageDialogTexts, SaveFilterHasTheWritableRowsOnly) {
    AnsiString f = BuildImageFilter(true, msEnglish);
    EXPECT_EQ(f.rfind("TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)|", 0), 0u) << f;
    EXPECT_EQ(Count(f, "All graphics"), 0);
    EXPECT_EQ(Count(f, "*.cur"), 0);
    EXPECT_EQ(Count(f, "*.wmf"), 0);
    EXPECT_EQ(Count(f, "*.nef"), 0);
    EXPECT_NE(f.find("|PostScript Level 2 (PS;EPS)|*.ps;*.eps"), AnsiString::npos);
}

TEST(ImageDialogTexts, FilterEntriesAndNames) {
    const AnsiString open = BuildImageFilter(false, msEnglish);
    const AnsiString save = BuildImageFilter(true, msEnglish);
    struct {
        const AnsiString &Filter;
        const char *Name;
        int Index;
    } indexes[] = {
        {open, "photo.jpg", 1}, {open, "x.unknown", 1}, {open, "noext", 1}, {save, "a.tif", 1}, {save, ".tiff", 1},
    };
    for (auto c : indexes)
        EXPECT_EQ(FilterIndexFromFileName(c.Filter, c.Name), c.Index) << c.Name;
    // In the save filter an extension finds the entry whose patterns hold it.
    EXPECT_EQ(FilterPattern(save, FilterIndexFromFileName(save, "picture.PNG")), "*.png");
    EXPECT_EQ(FilterPattern(save, FilterIndexFromFileName(save, "a.jpeg")), "*.jpg;*.jpeg;*.jpe");
    EXPECT_EQ(FilterPattern(save, 999), "");
    EXPECT_EQ(FirstPatternExtension("*.jpg;*.jpeg"), ".jpg");
    EXPECT_EQ(FirstPatternExtension("*.png"), ".png");
    EXPECT_EQ(FirstPatternExtension("*"), "");
    for (auto [in, out] : {std::pair{"/home/me/pics/", "/home/me/pics"}, {"/", "/"}, {"/home", "/home"}, {"", ""}})
        EXPECT_EQ(TrimInitialDir(in), out);
}

TEST(ImageDialogTexts, InformationLinesUse64BitSums) {
    EXPECT_EQ(PictureSizeText(640, 480, 1), "640 x 480 pixel");
    EXPECT_EQ(PictureSizeText(64, 48, 3), "64 x 48 pixel , 3 frames");
    EXPECT_EQ(ResolutionText(72, 96), "72 x 96 dpi");
    struct {
        int S, B;
        const char *Text;
    } colours[] = {{3, 8, "16777216 Colors (24 bit)"}, {1, 8, "256 Colors (8 bit)"},
                   {1, 1, "2 Colors (1 bit)"},         {4, 8, "16777216 Colors (32 bit)"},
                   {3, 16, "2^48 Colors (48 bit)"},    {4, 16, "2^64 Colors (64 bit)"}};
    for (auto c : colours)
        EXPECT_EQ(ColourCountText(c.S, c.B, msEnglish), c.Text);
    struct {
        int64_t File;
        int W, H, S, B, Frames;
        const char *Text;
    } sizes[] = {
        {35000, 640, 480, 3, 8, 1, "File: 34 Kb   Mem: 900 Kb"},
        // 1-bit rows of 16 bytes: 1600 bytes, shown in Kb from 1024 on.
        {1023, 100, 100, 1, 1, 1, "File: 1023 bytes   Mem: 1 Kb"},
        {100, 10, 10, 1, 1, 1, "File: 100 bytes   Mem: 40 bytes"},
        {1024, 10, 1, 3, 8, 1, "File: 1 Kb   Mem: 32 bytes"},
        // 1000 frames of 10000 x 10000 at 24 bits: 300 GB, far past 32 bits.
        {int64_t(5) << 32, 10000, 10000, 3, 8, 1000, "File: 20971520 Kb   Mem: 292968750 Kb"},
    };
    for (auto c : sizes)
        EXPECT_EQ(FileMemoryText(c.File, c.W, c.H, c.S, c.B, c.Frames, msEnglish), c.Text);
}

class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 640, 400);
        Form->Show();
        Panels = new TPxPreviewPanels(Form);
        Panels->Language = msEnglish;
        Panels->Place(Form, TRect(0, 0, 400, 300), TRect(0, 0, 600, 360), true, true);
        Display.ProcessMessages();
    }
    void TearDown() override {
        Panels->Unplace();
        delete Form;
    }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
    TPxPreviewPanels *Panels = nullptr;
};

TEST_F(PreviewTest, SelectedFilesShowTheirPictureAndInformation) {
    Panels->SelectionChange(Data + "/photo.jpg");
    EXPECT_EQ(Panels->View->GetImageBitmap()->Width(), 64);
    EXPECT_EQ(Panels->PicLabel1->Caption(), "64 x 48 pixel");
    EXPECT_EQ(Panels->PicLabel2->Caption(), "16777216 Colors (24 bit)");
    EXPECT_EQ(Panels->InfoLabel1->Caption(), "JPEG Bitmap (JPG) YCbCr");
    EXPECT_EQ(Panels->InfoLabel2->Caption(), "File: 833 bytes   Mem: 9 Kb");
    EXPECT_TRUE(Panels->PreviewButton->Enabled());
    EXPECT_TRUE(Panels->View->AutoFit) << "\"Fit\" is the first choice";

    // The chosen zoom applies to the single view.
    Panels->ZoomCombo->SetItemIndex(8); // 200%
    Panels->ApplyZoomChoice();
    EXPECT_EQ(Panels->View->Zoom(), 200);
    EXPECT_FALSE(Panels->View->AutoFit);

    Panels->SelectionChange(Data + "/alpha.png");
    EXPECT_EQ(Panels->PicLabel1->Caption(), "40 x 30 pixel");
    EXPECT_TRUE(Panels->View->HasAlphaChannel());
}

TEST_F(PreviewTest, AnEmbeddedThumbnailStandsInForTheFullPicture) {
    // The file's 40 x 30 green EXIF thumbnail is shown; the labels give the picture's own size.
    Panels->SelectionChange(Data + "/exifthumb.jpg");
    ASSERT_FALSE(Panels->View->IsEmpty());
    EXPECT_EQ(Panels->View->GetImageBitmap()->Width(), 40);
    const TRGB c = Panels->View->GetImageBitmap()->GetPixelRGB(20, 15);
    EXPECT_GT(c.g, 200);
    EXPECT_LT(c.r, 60);
    EXPECT_EQ(Panels->PicLabel1->Caption(), "320 x 240 pixel");
    // A JPEG without one is decoded as before.
    Panels->SelectionChange(Data + "/photo.jpg");
    EXPECT_EQ(Panels->View->GetImageBitmap()->Width(), 64);
}

TEST_F(PreviewTest, BrokenMissingAndFolderSelectionsClearThePreviewSilently) {
    const int forms = Screen->FormCount();
    for (AnsiString name : {Data + "/broken.jpg", Data + "/missing.png", Data, AnsiString()}) {
        Panels->SelectionChange(Data + "/photo.jpg");
        ASSERT_FALSE(Panels->View->IsEmpty());
        Panels->SelectionChange(name);
        EXPECT_TRUE(Panels->View->IsEmpty()) << name;
        EXPECT_EQ(Panels->InfoLabel1->Caption(), "") << name;
        EXPECT_EQ(Panels->PicLabel1->Caption(), "") << name;
        EXPECT_FALSE(Panels->PreviewButton->Enabled()) << name;
        EXPECT_FALSE(Panels->ZoomCombo->Enabled()) << name;
        EXPECT_EQ(Screen->FormCount(), forms) << "no error box for " << name;
    }
}

TEST_F(PreviewTest, WithThePreviewOffOnlyTheParametersAreRead) {
    Panels->PreviewCheck->SetChecked(false);
    Panels->SelectionChange(Data + "/photo.jpg");
    EXPECT_TRUE(Panels->View->IsEmpty());
    EXPECT_EQ(Panels->PicLabel1->Caption(), "64 x 48 pixel");
    EXPECT_EQ(Panels->InfoLabel1->Caption(), "JPEG Bitmap (JPG) YCbCr");
    Panels->PreviewCheck->SetChecked(true);
    EXPECT_FALSE(Panels->View->IsEmpty()) << "ticking it again loads the picture";
}

class DialogTest : public PreviewTest {};

TEST_F(DialogTest, OpenDialogPreviewsTheSelectionAndReturnsTheFile) {
    TOpenPxImageDialog dialog(Form);
    dialog.SetMsgLanguage(msEnglish);
    dialog.SetInitialDir(Data + "/");
    EXPECT_EQ(dialog.InitialDir(), Data);
    int selections = 0;
    dialog.OnSelectionChange = [&](TObject *) { ++selections; };
    AnsiString shot = AnsiString(TEST_BINARY_DIR) + "/open_image_dialog.png";
    Display.Enqueue([&] {
        TForm *f = dialog.Form();
        ASSERT_NE(f, nullptr);
        auto *list = dynamic_cast<TListView *>(f->FindComponent("FileList"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->Items()->Count(); ++i)
            if (list->Items()->Item(i)->Caption() == "photo.jpg")
                list->SetSelected(list->Items()->Item(i));
    });
    Display.Enqueue([&] {
        TPxPreviewPanels *p = dialog.Panels();
        EXPECT_EQ(p->PicturePanel->Parent(), dialog.Form());
        EXPECT_EQ(p->InfoLabel1->Caption(), "JPEG Bitmap (JPG) YCbCr");
        EXPECT_EQ(p->View->GetImageBitmap()->Width(), 64);
        Display.SaveSnapshot(dialog.Form()->Handle(), shot);
        Display.ClickControl(dialog.Form(), "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), Data + "/photo.jpg");
    EXPECT_GT(selections, 0) << "the caller's handler still fires";
    EXPECT_EQ(dialog.Panels()->PicturePanel->Parent(), nullptr);
    EXPECT_TRUE(FileExists(shot));

    // Opened again, it shows the chosen picture's folder with the name alone, not the initial folder
    // with a full path in the name box; cancelled, it keeps the picture chosen.
    dialog.SetInitialDir(AnsiString(TEST_BINARY_DIR));
    AnsiString folder, name;
    Display.Enqueue([&] {
        TForm *f = dialog.Form();
        folder = dynamic_cast<TEdit *>(f->FindComponent("FolderEdit"))->Text();
        name = dynamic_cast<TEdit *>(f->FindComponent("FileNameEdit"))->Text();
        Display.ClickControl(f, "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(fs::path(folder).lexically_normal(), fs::path(Data).lexically_normal());
    EXPECT_EQ(name, "photo.jpg");
    EXPECT_EQ(dialog.FileName(), Data + "/photo.jpg");
    EXPECT_EQ(dialog.InitialDir(), AnsiString(TEST_BINARY_DIR)) << "the caller's initial folder stays";
}

TEST_F(DialogTest, SaveDialogFollowsTheChosenTypeAndRestoresParametersOnCancel) {
    TSavePxImageDialog dialog(Form);
    dialog.SetMsgLanguage(msEnglish);
    dialog.AutoSetFilter = true;
    TPxImageIO io(nullptr);
    dialog.SetAttachedPxImageIO(nullptr);
    EXPECT_EQ(dialog.AttachedPxImageIO(), nullptr);
    dialog.SetAttachedPxImageIO(&io);
    io.Params().JPEGQuality = 33;
    dialog.SetInitialDir(AnsiString(TEST_BINARY_DIR));
    dialog.SetFileName("x.jpg");
    AnsiString shot = AnsiString(TEST_BINARY_DIR) + "/save_image_dialog.png";
    Display.Enqueue([&] {
        TForm *f = dialog.Form();
        auto *edit = dynamic_cast<TEdit *>(f->FindComponent("FileNameEdit"));
        auto *types = dynamic_cast<TComboBox *>(f->FindComponent("FilterCombo"));
        // Windows Bitmap: the typed ending follows, and BMP has a parameters page.
        int bmp = -1;
        for (int i = 0; i < types->Items()->Count(); ++i)
            if (types->Items()->Strings(i).rfind("Windows Bitmap", 0) == 0)
                bmp = i;
        ASSERT_GE(bmp, 0);
        types->SetItemIndex(bmp);
        types->OnChange(types);
        EXPECT_EQ(edit->Text(), "x.bmp");
        EXPECT_TRUE(dialog.Panels()->AdvancedButton->Enabled());
        EXPECT_EQ(io.Params().FileType, ioBMP);
        // Icons have no parameters page, and neither has a typed ".wmf".
        for (int i = 0; i < types->Items()->Count(); ++i)
            if (types->Items()->Strings(i).rfind("Windows Icon", 0) == 0)
                types->SetItemIndex(i);
        types->OnChange(types);
        edit->SetText("x.wmf");
        dialog.UpdateAdvancedButton();
        EXPECT_FALSE(dialog.Panels()->AdvancedButton->Enabled());
        io.Params().JPEGQuality = 90;
        Display.SaveSnapshot(f->Handle(), shot);
        Display.ClickControl(f, "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(io.Params().JPEGQuality, 33) << "cancel puts the parameters back";
    EXPECT_EQ(dialog.FileName(), "x.jpg") << "cancel keeps the name";
    EXPECT_TRUE(FileExists(shot));

    // A name without extension gets the chosen entry's.
    Display.Enqueue([&] {
        TForm *f = dialog.Form();
        dynamic_cast<TEdit *>(f->FindComponent("FileNameEdit"))->SetText("plain");
        Display.ClickControl(f, "OKButton");
    });
    dialog.SetFileName("");
    dialog.SetFilterIndex(FilterIndexFromFileName(dialog.Filter(), "a.png"));
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(fs::path(dialog.FileName()).filename().string(), "plain.png");

    // The options take the preview switch and the parameters button away, each on its own.
    for (TPxSaveDlgOpts options : {TPxSaveDlgOpts{sdShowAdvanced}, TPxSaveDlgOpts{sdShowPreview}}) {
        dialog.ExOptions = options;
        bool preview = false, advanced = false;
        Display.Enqueue([&] {
            preview = dialog.Panels()->PreviewCheck->Visible();
            advanced = dialog.Panels()->AdvancedButton->Visible();
            Display.ClickControl(dialog.Form(), "CancelButton");
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(preview, options.Contains(sdShowPreview));
        EXPECT_EQ(advanced, options.Contains(sdShowAdvanced));
    }
}

TEST_F(DialogTest, SaveDialogTakesEveryImageComponentAsItsParameterSource) {
    TSavePxImageDialog dialog(Form);
    TComponent other(nullptr);
    dialog.SetAttachedPxImageIO(&other);
    EXPECT_EQ(dialog.AttachedPxImageIO(), nullptr) << "not an image component";
    TPxImageView *view = new TPxImageView(Form);
    TPxImageMView *mview = new TPxImageMView(Form);
    for (TComponent *c : {static_cast<TComponent *>(view), static_cast<TComponent *>(mview)}) {
        dialog.SetAttachedPxImageIO(c);
        EXPECT_EQ(dialog.AttachedPxImageIO(), c);
    }
    // A multi-image source without images has nothing to save: no window at all.
    bool shown = false;
    Display.Enqueue([&] {
        if (!dialog.Form())
            return;
        shown = true;
        Display.ClickControl(dialog.Form(), "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    Display.ProcessMessages();
    EXPECT_FALSE(shown);
    // A view's I/O component's parameters are restored on cancel; freeing the view detaches it.
    dialog.SetAttachedPxImageIO(view);
    view->GetIO()->Params().JPEGQuality = 41;
    Display.Enqueue([&] {
        view->GetIO()->Params().JPEGQuality = 90;
        Display.ClickControl(dialog.Form(), "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(view->GetIO()->Params().JPEGQuality, 41);
    delete view;
    EXPECT_EQ(dialog.AttachedPxImageIO(), nullptr);
    dialog.SetAttachedPxImageIO(mview);
    delete mview;
    EXPECT_EQ(dialog.AttachedPxImageIO(), nullptr);
}

// The preview button opens the selection in a window of its own, the picture in the middle of
// it; Esc closes it.
TEST_F(PreviewTest, ThePreviewWindowShowsTheSelectedPicture) {
    Panels->SelectionChange(Data + "/photo.jpg");
    ASSERT_TRUE(Panels->PreviewButton->Enabled());
    const TRGB middle = Panels->View->GetImageBitmap()->GetPixelRGB(32, 24);
    bool opened = false;
    Display.Enqueue([&] {
        auto *f = dynamic_cast<TForm *>(Screen->ActiveForm());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Name(), "PreviewForm");
        EXPECT_EQ(f->Caption(), Data + "/photo.jpg");
        opened = true;
        Display.ProcessMessages();
        auto *view = dynamic_cast<TControl *>(f->FindComponent("PxImageView"));
        ASSERT_NE(view, nullptr);
        const TSurface shot = Display.Snapshot(f->Handle());
        const TPoint centre = f->ScreenToClient(view->ClientToScreen({view->Width() / 2, view->Height() / 2}));
        const uint32_t seen = shot.Pixel(centre.x, centre.y);
        // A gradient: a pixel or two either way changes it a little, the chessboard a lot.
        auto near = [](int A, int B) { return std::abs(A - B) <= 24; };
        EXPECT_TRUE(near(int((seen >> 16) & 0xFF), middle.r) && near(int((seen >> 8) & 0xFF), middle.g) &&
                    near(int(seen & 0xFF), middle.b))
            << std::hex << "the window shows " << seen << " where the picture's middle is " << int(middle.r) << ","
            << int(middle.g) << "," << int(middle.b);
        Display.SaveSnapshot(f->Handle(), TEST_BINARY_DIR "/preview_window.png");
        Display.PressKey(VK_ESCAPE);
    });
    Display.ClickControl(Panels->PreviewButton);
    Display.ProcessMessages();
    EXPECT_TRUE(opened);
    EXPECT_NE(Screen->ActiveForm() ? Screen->ActiveForm()->Name() : AnsiString(), "PreviewForm");
}

TEST_F(PreviewTest, TwoFrameGIFsAndVideosPreviewFrameByFrame) {
    const struct {
        const char *Name;
        int Frames;
        const char *Size;
    } cases[] = {{"anim2.gif", 2, "48 x 32 pixel , 2 frames"},
                 {"mjpeg.avi", 5, "64 x 48 pixel , 5 frames"},
                 {"msvideo1.avi", 5, "64 x 48 pixel , 5 frames"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Panels->SelectionChange(Data + "/" + c.Name);
        EXPECT_TRUE(Panels->MView->Visible());
        EXPECT_FALSE(Panels->View->Visible());
        EXPECT_EQ(Panels->MView->GetImageCount(), c.Frames);
        EXPECT_EQ(Panels->PicLabel1->Caption(), c.Size);
        EXPECT_TRUE(Panels->PlayButton->Enabled());
        Display.SaveSnapshot(Form->Handle(), AnsiString(TEST_BINARY_DIR) + "/preview_" + c.Name + ".png");
    }
    // The counters the single preview uses count every frame.
    EXPECT_EQ(GetGIFFrameCount(Data + "/anim2.gif"), 2);
    EXPECT_EQ(GetGIFFrameCount(Data + "/photo.gif"), 1);
    EXPECT_EQ(GetGIFFrameCount(Data + "/missing.gif"), 0);
    EXPECT_THROW(GetTIFFPageCount(Data + "/missing.tif"), Exception);
}

TEST_F(PreviewTest, AFaxPageSetShowsAllItsPagesOnlyWhenAsked) {
    // Two pages of a DCX file, the second written in front of the first.
    const auto dir = std::filesystem::temp_directory_path() / "dcx_preview_test";
    std::filesystem::create_directories(dir);
    const AnsiString file = (dir / "pages.dcx").string();
    {
        TPxImageIO io;
        io.PxBitmap()->Allocate(40, 30, px24RGB);
        io.PxBitmap()->Fill(0);
        TFileStream out(file, fmCreate);
        TProgressRecord progress;
        std::atomic<bool> aborting{false};
        progress.Aborting = &aborting;
        InsertDCXPage(out, *io.PxBitmap(), io.Params(), progress);
        io.PxBitmap()->Allocate(20, 10, px24RGB);
        io.PxBitmap()->Fill(0);
        InsertDCXPage(out, *io.PxBitmap(), io.Params(), progress);
        ASSERT_FALSE(aborting);
    }
    Panels->SelectionChange(file);
    EXPECT_TRUE(Panels->View->Visible()) << "the first page alone";
    EXPECT_FALSE(Panels->MView->Visible());
    EXPECT_EQ(Panels->View->GetImageBitmap()->Width(), 20);
    Panels->ShowAllFrames = true;
    Panels->SelectionChange(file);
    EXPECT_TRUE(Panels->MView->Visible()) << "every page in the frames view";
    EXPECT_EQ(Panels->MView->GetImageCount(), 2);
    Panels->SelectionChange("");
    std::filesystem::remove_all(dir);
}

TEST_F(PreviewTest, TheBorderStyleSetsTheViewsBackgroundAndBorder) {
    const struct {
        TPxDBorderStyle Style;
        TPxBackgroundStyle Background;
        bool Border;
    } cases[] = {{pxpsCropped, pxbsCropped, false}, {pxpsCropShadow, pxbsCropShadow, false}, {pxpsDefault, pxbsSolid, true}};
    for (const auto &c : cases) {
        Panels->SetPreviewBorderStyle(c.Style);
        EXPECT_EQ(Panels->View->BackgroundStyle(), c.Background) << int(c.Style);
        EXPECT_EQ(Panels->View->SingleBorder(), c.Border) << int(c.Style);
    }
}

TEST_F(PreviewTest, AMetafilePreviewsAsAPicture) {
    Panels->SelectionChange(Data + "/shapes.wmf");
    EXPECT_TRUE(Panels->View->Visible());
    TPxBitmap *shown = Panels->View->GetImageBitmap();
    ASSERT_EQ(shown->Width(), 200);
    EXPECT_EQ(shown->Height(), 100);
    EXPECT_EQ(PackRGB(shown->GetPixelRGB(50, 25)), 0xFF0000u);
    EXPECT_EQ(PackRGB(shown->GetPixelRGB(190, 60)), 0x00FF00u);
    EXPECT_EQ(Panels->PicLabel1->Caption(), "200 x 100 pixel");
    Display.SaveSnapshot(Form->Handle(), AnsiString(TEST_BINARY_DIR) + "/preview_shapes.wmf.png");
}

TEST_F(PreviewTest, PanelsTakenAwayWithTheirHostAreBuiltAgain) {
    // A host window freed with the panels still on it (what an error inside the modal run does).
    auto *host = new TForm(nullptr);
    host->Show();
    Panels->Place(host, TRect(0, 0, 400, 300), TRect(0, 0, 600, 360), true, true);
    delete host;
    EXPECT_EQ(Panels->View, nullptr);
    Panels->Place(Form, TRect(0, 0, 400, 300), TRect(0, 0, 600, 360), true, true);
    ASSERT_NE(Panels->View, nullptr);
    Panels->SelectionChange(Data + "/photo.jpg");
    EXPECT_EQ(Panels->View->GetImageBitmap()->Width(), 64);
    EXPECT_EQ(Panels->PicLabel1->Caption(), "64 x 48 pixel");
}

TEST_F(PreviewTest, SeveralFramesShowInTheFramesViewAndPlay) {
    const AnsiString animation = AnsiString(TEST_CORPORA_DIR) + "/images/gif-suite/animation-speed.gif";
    Panels->SelectionChange(animation);
    EXPECT_TRUE(Panels->MView->Visible());
    EXPECT_FALSE(Panels->View->Visible());
    EXPECT_EQ(Panels->MView->GetImageCount(), 4);
    EXPECT_EQ(Panels->FrameCount(), 4);
    EXPECT_EQ(Panels->PicLabel1->Caption(), "2 x 2 pixel , 4 frames");
    // The first frame's own colour table: two colours, not the 24 bits of the composed picture.
    EXPECT_EQ(Panels->PicLabel2->Caption(), "2 Colors (1 bit)");
    EXPECT_TRUE(Panels->PlayButton->Enabled());
    EXPECT_FALSE(Panels->ZoomCombo->Enabled());
    EXPECT_EQ(Panels->MView->SelectedImage(), 0);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/preview_frames.png");

    // Play, clicked as a user does: one frame fills the view and the frames follow their delays
    // by the clock.
    Display.ClickControl(Panels->PlayButton);
    Display.ProcessMessages();
    EXPECT_TRUE(Panels->PlayButton->Down());
    EXPECT_TRUE(Panels->MView->Playing());
    EXPECT_FALSE(Panels->PreviewButton->Enabled());
    EXPECT_GT(Panels->MView->ThumbWidth(), 100);
    const int first = Panels->MView->ShownFrame();
    Display.AdvanceTime(260);
    EXPECT_NE(Panels->MView->ShownFrame(), first);
    Display.ClickControl(Panels->PlayButton);
    Display.ProcessMessages();
    EXPECT_FALSE(Panels->PlayButton->Down());
    EXPECT_FALSE(Panels->MView->Playing());
    EXPECT_EQ(Panels->MView->ThumbWidth(), 100);
    EXPECT_TRUE(Panels->PreviewButton->Enabled());

    // A one-frame file goes back to the single view; clearing empties the frames.
    Panels->SelectionChange(Data + "/photo.gif");
    EXPECT_TRUE(Panels->View->Visible());
    EXPECT_FALSE(Panels->MView->Visible());
    EXPECT_EQ(Panels->MView->GetImageCount(), 0);
    EXPECT_FALSE(Panels->PlayButton->Enabled());
    EXPECT_TRUE(Panels->ZoomCombo->Enabled());

    // Always animate: a GIF starts playing when previewed.
    Panels->AlwaysAnimate = true;
    Panels->SelectionChange(animation);
    EXPECT_TRUE(Panels->PlayButton->Down());
    EXPECT_TRUE(Panels->MView->Playing());
    Panels->SelectionChange("");
    EXPECT_FALSE(Panels->MView->Playing());
    EXPECT_EQ(Panels->MView->GetImageCount(), 0);
}
