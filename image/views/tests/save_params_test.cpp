// The save-parameters window: the TIFF compression list's mapping, numeric edits, the simplified
// layout, the page set, and every format's page against the real encoders.
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/tiff_lzw.h"
#include "image/views/dialogs/image_dialogs.h"
#include "image/views/dialogs/save_params_dialog.h"
#include "image/views/view/image_view.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/display/headless_display.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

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

namespace {
// Chooses a list entry as the user does.
void Pick(TComboBox *List, int Index) {
    List->SetItemIndex(Index);
    List->OnChange(List);
}

int DistinctColours(TPxBitmap *Bitmap) {
    std::set<uint32_t> seen;
    for (int y = 0; y < Bitmap->Height(); ++y)
        for (int x = 0; x < Bitmap->Width(); ++x) {
            const TRGB c = Bitmap->GetPixelRGB(x, y);
            seen.insert(uint32_t(c.r) << 16 | c.g << 8 | c.b);
        }
    return int(seen.size());
}
} // namespace

// Each page: what the user sets, the encoder settings that must give the shown size, and the
// record after OK.
TEST_F(SaveParamsWindow, EveryPageShowsTheEncodedSizeAndWritesItsFields) {
    using Save = void (TPxImageIO::*)(TStream &);
    struct Case {
        const char *Name;
        int FileType;
        TTabSheet *TfIOPreviews::*Page;
        std::function<void(TfIOPreviews &)> Edit;
        std::function<void(TIOParamsVals &)> Encoder;
        Save Encode;
        std::function<void(const TIOParamsVals &)> Check;
    };
    const int packBits = TIFFCompressionToIndex(8, TIFFEncodeProc != nullptr);
    const Case cases[] = {
        {"TIFF", ioTIFF, &TfIOPreviews::TabSheetTIFF1,
         [&](TfIOPreviews &w) {
             Pick(w.ComboBox2, packBits);
             Pick(w.ComboBox4, 2); // 256 colours: the RGB interpretation becomes a palette
             w.Edit4->SetText("Scan");
             w.Edit7->SetText("2");
             w.Edit8->SetText("5");
         },
         [](TIOParamsVals &p) {
             p.TIFFCompression = 8;
             p.TIFFPhotometric = 3;
             p.SamplesPerPixel = 1;
             p.BitsPerSample = 8;
         },
         &TPxImageIO::SaveToStreamTIFF,
         [](const TIOParamsVals &p) {
             EXPECT_EQ(p.TIFFCompression, 8);
             EXPECT_EQ(p.TIFFPhotometric, 3);
             EXPECT_EQ(p.SamplesPerPixel, 1);
             EXPECT_EQ(p.BitsPerSample, 8);
             EXPECT_EQ(p.TIFFDocumentName, "Scan");
             EXPECT_EQ(p.TIFFPageNumber, 2);
             EXPECT_EQ(p.TIFFPageCount, 5);
         }},
        {"GIF", ioGIF, &TfIOPreviews::TabSheetGIF1,
         [](TfIOPreviews &w) {
             Pick(w.ComboBox5, 3); // 16 colours
             w.CheckBox5->SetChecked(true);
             w.Edit12->SetText("25");
             w.Edit9->SetText("x");
         },
         [](TIOParamsVals &p) {
             p.BitsPerSample = 4;
             p.SamplesPerPixel = 1;
             p.GIFInterlaced = true;
         },
         &TPxImageIO::SaveToStreamGIF,
         [](const TIOParamsVals &p) {
             EXPECT_EQ(p.BitsPerSample, 4);
             EXPECT_EQ(p.SamplesPerPixel, 1);
             EXPECT_TRUE(p.GIFInterlaced);
             EXPECT_EQ(p.GIFDelayTime, 25);
             EXPECT_EQ(p.GIFImageIndex, 0) << "a non-number reads as 0";
         }},
        {"BMP", ioBMP, &TfIOPreviews::TabSheetBMP1,
         [](TfIOPreviews &w) {
             Pick(w.ComboBox6, 1);
             Pick(w.ComboBox7, 2);
         },
         [](TIOParamsVals &p) {
             p.BMPCompressed = true;
             p.SamplesPerPixel = 1;
             p.BitsPerSample = 8;
         },
         &TPxImageIO::SaveToStreamBMP,
         [](const TIOParamsVals &p) {
             EXPECT_TRUE(p.BMPCompressed);
             EXPECT_EQ(p.SamplesPerPixel, 1);
             EXPECT_EQ(p.BitsPerSample, 8);
         }},
        {"PCX", ioPCX, &TfIOPreviews::TabSheetPCX1,
         [](TfIOPreviews &w) {
             Pick(w.ComboBox8, 0);
             Pick(w.ComboBox9, 1);
         },
         [](TIOParamsVals &p) {
             p.PCXCompressed = false;
             p.SamplesPerPixel = 1;
             p.BitsPerSample = 4;
         },
         &TPxImageIO::SaveToStreamPCX,
         [](const TIOParamsVals &p) {
             EXPECT_FALSE(p.PCXCompressed);
             EXPECT_EQ(p.BitsPerSample, 4);
         }},
        {"TGA", ioTGA, &TfIOPreviews::TabSheetTGA1,
         [](TfIOPreviews &w) {
             Pick(w.ComboBox14, 1);
             w.CheckBox1->SetChecked(false);
             w.Edit13->SetText("Ann");
             w.Edit14->SetText("Harbour at dusk");
         },
         [](TIOParamsVals &p) {
             p.TGACompressed = false;
             p.SamplesPerPixel = 1;
             p.BitsPerSample = 8;
         },
         &TPxImageIO::SaveToStreamTGA,
         [](const TIOParamsVals &p) {
             EXPECT_FALSE(p.TGACompressed);
             EXPECT_EQ(p.BitsPerSample, 8);
             EXPECT_EQ(p.SamplesPerPixel, 1);
             EXPECT_EQ(p.TGAAuthor, "Ann");
             EXPECT_EQ(p.TGAImageID, "Harbour at dusk");
         }},
        {"JPEG 2000", ioJ2K, &TfIOPreviews::TabSheetJ20001,
         [](TfIOPreviews &w) {
             w.Edit15->SetText("250");
             EXPECT_EQ(w.TrackBar1->Position(), 250);
             Pick(w.ComboBox15, 0);
         },
         [](TIOParamsVals &p) {
             p.J2000Rate = 0.25;
             p.J2000ColorSpace = 0;
         },
         &TPxImageIO::SaveToStreamJ2K,
         [](const TIOParamsVals &p) {
             EXPECT_DOUBLE_EQ(p.J2000Rate, 0.25);
             EXPECT_EQ(p.J2000ColorSpace, 0);
             EXPECT_EQ(p.SamplesPerPixel, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto record = std::make_unique<TIOParamsVals>();
        TIOParamsVals &Params = *record;
        Params.FileType = c.FileType;
        Window = std::make_unique<TfIOPreviews>(nullptr);
        Window->SetParams(&Params);
        Window->SetPreviewImage(&Picture);
        ASSERT_TRUE(Window->SetPages(ppCurrent));
        Window->Activate();
        ASSERT_EQ(Window->ActivePage(), (*Window).*c.Page);
        c.Edit(*Window);
        EXPECT_TRUE(Window->Button4->Enabled());
        EXPECT_EQ(Params.FileType, c.FileType);

        TPxImageIO io(nullptr);
        io.PxBitmap()->Assign(&Picture);
        c.Encoder(io.Params());
        TMemoryStream s;
        (io.*c.Encode)(s);
        ASSERT_GT(s.Size(), 0);
        EXPECT_EQ(Window->CompressedSize()->Caption(), IntToStr(s.Size()) + " bytes");

        Params.FileType = ioWMF; // OK sets the format again
        Window->WriteBack();
        EXPECT_EQ(Params.FileType, c.FileType);
        c.Check(Params);
    }
}

TEST_F(SaveParamsWindow, ResultsAreReducedToTheChosenColours) {
    Params.FileType = ioGIF;
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    ASSERT_EQ(Window->ActivePage(), Window->TabSheetGIF1);
    Pick(Window->ComboBox5, 2); // 8 colours
    EXPECT_LE(DistinctColours(Window->PxImage2->GetImageBitmap()), 8);
    EXPECT_EQ(Window->PxImage2->GetIO()->Params().ColorMap.size(), 8u) << "the palette the swatches offer";
    Pick(Window->ComboBox5, 7);
    EXPECT_EQ(Window->PxImage2->GetIO()->Params().ColorMap.size(), 256u);

    // Grey TIFF: photometric black-is-zero at 256 levels gives a grey result.
    TIOParamsVals grey;
    grey.FileType = ioTIFF;
    grey.TIFFPhotometric = 1;
    grey.SamplesPerPixel = 1;
    grey.BitsPerSample = 8;
    Window = std::make_unique<TfIOPreviews>(nullptr);
    Window->SetParams(&grey);
    Window->SetPreviewImage(&Picture);
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    EXPECT_EQ(Window->ComboBox4->ItemIndex(), 2);
    TPxBitmap *result = Window->PxImage2->GetImageBitmap();
    const TRGB c = result->GetPixelRGB(40, 20);
    EXPECT_EQ(c.r, c.g);
    EXPECT_EQ(c.g, c.b);
    EXPECT_NE(c.r, 0);
    EXPECT_NE(Window->CompressedSize()->Caption(), "---");
}

TEST_F(SaveParamsWindow, TiffPhotometricAndColoursFollowEachOther) {
    Params.FileType = ioTIFF;
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    ASSERT_EQ(Window->ActivePage(), Window->TabSheetTIFF1);
    EXPECT_EQ(Window->ComboBox4->ItemIndex(), 4) << "RGB at 24 bits";
    struct {
        TComboBox *TfIOPreviews::*List;
        int Pick, Photometric, Colours, Samples, Bits;
    } steps[] = {
        {&TfIOPreviews::ComboBox4, 0, 1, 0, 1, 1}, // B/W limits the photometric to grey
        {&TfIOPreviews::ComboBox3, 0, 0, 0, 1, 1}, // white-is-zero keeps B/W
        {&TfIOPreviews::ComboBox4, 1, 3, 1, 1, 4}, // 16 colours: a palette
        {&TfIOPreviews::ComboBox3, 1, 1, 2, 1, 8}, // grey above B/W: 256 levels
        {&TfIOPreviews::ComboBox3, 5, 5, 4, 4, 8}, // CMYK: four samples
        {&TfIOPreviews::ComboBox3, 6, 6, 4, 3, 8}, // YCbCr: 16M
        {&TfIOPreviews::ComboBox4, 2, 3, 2, 1, 8}, // 256 from 6 limits to the palette
    };
    for (auto s : steps) {
        Pick((*Window).*s.List, s.Pick);
        EXPECT_EQ(Window->ComboBox3->ItemIndex(), s.Photometric);
        EXPECT_EQ(Window->ComboBox4->ItemIndex(), s.Colours);
        EXPECT_EQ(Window->Work.TIFFSamples, s.Samples);
        EXPECT_EQ(Window->Work.TIFFBits, s.Bits);
    }
    Window->Show();
    Display.ProcessMessages();
    Window->Edit4->SetText("Invoice 2291");
    Pick(Window->ComboBox4, 2);
    Display.ProcessMessages();
    Display.SaveSnapshot(Window->Handle(), TEST_BINARY_DIR "/save_parameters_tiff.png");
}

TEST_F(SaveParamsWindow, SimplifiedTiffPageKeepsCompressionAndColoursCompatible) {
    Params.FileType = ioTIFF;
    Window->SetOptions(true, true, true, nullptr);
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    ASSERT_EQ(Window->ActivePage(), Window->TabSheetTIFF2);
    const bool lzw = TIFFEncodeProc != nullptr;
    Pick(Window->ComboBox16, 4); // G4FAX
    EXPECT_EQ(Window->ComboBox17->ItemIndex(), 0) << "fax is black and white";
    EXPECT_NE(Window->CompressedSize()->Caption(), "---");
    Pick(Window->ComboBox17, 2); // 256
    EXPECT_EQ(Window->ComboBox16->ItemIndex(), 0) << "fax coding cannot hold grey";
    Pick(Window->ComboBox16, TIFFCompressionToIndex(7, lzw)); // JPEG
    EXPECT_EQ(Window->ComboBox17->ItemIndex(), 4);
    Pick(Window->ComboBox17, 3); // 65536: 16-bit grey
    EXPECT_EQ(Window->Work.TIFFCompression, 0);
    EXPECT_EQ(Window->Work.TIFFPhotometric, 1);
    Window->WriteBack();
    EXPECT_EQ(Params.BitsPerSample, 16);
    EXPECT_EQ(Params.FileType, ioTIFF);
}

TEST_F(SaveParamsWindow, TiffListWithoutTheLZWEncoder) {
    const TTIFFEncodeProc installed = TIFFEncodeProc;
    TIFFEncodeProc = nullptr;
    Params.FileType = ioTIFF;
    Params.TIFFCompression = 5;
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    EXPECT_EQ(Window->ComboBox2->Items()->Count(), 7);
    EXPECT_EQ(Window->ComboBox2->Text(), "PACKBITS");
    TIFFEncodeProc = installed;
}

TEST_F(SaveParamsWindow, AllPagesAndTheReducedForm) {
    Params.FileType = ioPCX;
    ASSERT_TRUE(Window->SetPages(ppAll));
    Window->SetOptions(true, false, true, nullptr);
    Window->Activate();
    EXPECT_EQ(Window->ActivePage(), Window->TabSheetPCX1);
    for (TTabSheet *t : {Window->TabSheetJPEG2, Window->TabSheetTIFF2, Window->TabSheetGIF2, Window->TabSheetBMP1,
                         Window->TabSheetPCX1, Window->TabSheetPNG1, Window->TabSheetTGA1, Window->TabSheetJ20001})
        EXPECT_TRUE(t->TabVisible()) << t->Name();
    for (TTabSheet *t : {Window->TabSheetJPEG1, Window->TabSheetTIFF1, Window->TabSheetGIF1})
        EXPECT_FALSE(t->TabVisible()) << t->Name();
    EXPECT_FALSE(Window->Edit13->Visible());
    EXPECT_FALSE(Window->ComboBox15->Visible());
    EXPECT_EQ(Window->OriginalSize()->Top(), 77);
    // Moving to another page loads it from the record and previews it.
    Window->PageControl1->SetActivePage(Window->TabSheetGIF2);
    Window->PageControl1->OnChange(Window->PageControl1);
    EXPECT_NE(Window->CompressedSize()->Caption(), "---");
    EXPECT_FALSE(Window->Button4->Enabled());
}

TEST_F(SaveParamsWindow, SwatchesChooseFromTheColourDialogOrTheResultsPalette) {
    Params.FileType = ioPNG;
    ASSERT_TRUE(Window->SetPages(ppCurrent));
    Window->Activate();
    Display.Enqueue([&] {
        TCustomForm *dialog = Screen->ActiveForm();
        ASSERT_NE(dialog, nullptr);
        for (auto [name, value] : {std::pair{"RedEdit", "255"}, {"GreenEdit", "128"}, {"BlueEdit", "0"}})
            static_cast<TEdit *>(dialog->FindComponent(name))->SetText(value);
        Display.ClickControl(dialog, "OKButton");
    });
    Window->Panel1->OnClick(Window->Panel1);
    EXPECT_EQ(Window->Work.PNGBackground, MakeRGB(255, 128, 0));
    EXPECT_EQ(Window->Panel1->Color(), TColor(0x0080FF));
    Window->WriteBack();
    EXPECT_EQ(Params.PNGBackground, MakeRGB(255, 128, 0));

    // GIF: a cell of the reduced result's palette.
    Window->PageControl1->SetActivePage(Window->TabSheetGIF1);
    Window->PageControl1->OnChange(Window->PageControl1);
    Pick(Window->ComboBox5, 1); // 4 colours
    const std::vector<TRGB> palette = Window->PxImage2->GetIO()->Params().ColorMap;
    ASSERT_EQ(palette.size(), 4u);
    Display.Enqueue([&] {
        TCustomForm *dialog = Screen->ActiveForm();
        ASSERT_NE(dialog, nullptr);
        Display.ProcessMessages();
        Display.MouseMove(THeadlessDisplay::ClientToScreenPoint(dialog->Handle(), {16 * 2 + 5, 5}));
        Display.Click(THeadlessDisplay::ClientToScreenPoint(dialog->Handle(), {16 * 2 + 5, 5}));
    });
    Window->Panel4->OnClick(Window->Panel4);
    EXPECT_EQ(Window->Work.GIFBackground, palette[2]);
    Window->WriteBack();
    EXPECT_EQ(Params.GIFBackground, palette[2]);
    EXPECT_EQ(Params.FileType, ioGIF);
}

TEST_F(SaveParamsWindow, EveryCaptionOfTheFormComesFromTheChosenLanguage) {
    Window->SetLanguage(msItalian);
    // A label of the form's text that no caption entry names stays empty; "---" and the delay unit
    // are the form's own.
    for (int i = 0; i < Window->ComponentCount(); ++i) {
        auto *control = dynamic_cast<TControl *>(Window->Components(i));
        if (dynamic_cast<TLabel *>(control) || dynamic_cast<TButtonControl *>(control)) {
            EXPECT_NE(control->Caption(), "") << control->Name();
        }
    }
    const struct {
        TControl *Control;
        int Word;
        const char *Suffix;
    } samples[] = {{Window->Button2, 4, ""},
                   {Window->Label2, 2, ":"},
                   {Window->CheckBox4, 59, ":"},
                   {Window->CheckBox6, 61, ""},
                   {Window->CheckBox1, 47, ":"}};
    for (auto s : samples)
        EXPECT_EQ(s.Control->Caption(), GetDialogWord(s.Word, msItalian) + s.Suffix) << s.Control->Name();
    for (const char *name : {"OfLabel", "RateLabel", "CompressedLabelJ20001", "PageNumberLabel"})
        EXPECT_NE(static_cast<TControl *>(Window->FindComponent(name))->Caption(),
                  static_cast<TControl *>(TfIOPreviews(nullptr).FindComponent(name))->Caption())
            << name << " keeps its English caption";
    EXPECT_EQ(Window->Caption(), GetDialogWord(37, msItalian));
}
