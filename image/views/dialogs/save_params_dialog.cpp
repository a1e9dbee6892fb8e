#include "image/views/dialogs/save_params_dialog.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/views/view/image_view.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <algorithm>

// --- pure pieces -------------------------------------------------------------------------------------

int TIFFCompressionToIndex(int Code, bool HasLZW) {
    switch (Code) {
    case 1:
    case 2:
    case 3:
    case 4:
        return Code;
    case 5:
        return HasLZW ? 5 : 6;
    case 7:
        return HasLZW ? 6 : 5;
    case 8:
        return HasLZW ? 7 : 6;
    default:
        return 0;
    }
}

int TIFFIndexToCompression(int Index, bool HasLZW) {
    switch (Index) {
    case 1:
    case 2:
    case 3:
    case 4:
        return Index;
    case 5:
        return HasLZW ? 5 : 7;
    case 6:
        return HasLZW ? 7 : 8;
    case 7:
        return HasLZW ? 8 : 0;
    default:
        return 0;
    }
}

int EditNumber(const AnsiString &Text, int Default, int Low, int High) {
    int v = 0;
    if (!TryStrToInt(Trim(Text), v))
        v = Default;
    return std::clamp(v, Low, High);
}

// The factors in the form's text (3.1458333, 1.2708333 and 3.75 inches) are 302, 122 and 360 pixels
// at 96 per inch, rounded to seven places; working from the pixels keeps 302 and 122 at 96.
TSimplifiedLayout SimplifiedLayout(int Ppi) { return {Ppi * 302 / 96, Ppi * 122 / 96, Ppi * 360 / 96}; }

// --- the window ----------------------------------------------------------------------------------------

namespace {

template <class T> T *Put(TComponent *Owner, TWinControl *Parent, const char *Name, int L, int T_, int W, int H) {
    auto *c = new T(Owner);
    c->SetName(Name);
    c->SetBounds(L, T_, W, H);
    c->SetParent(Parent);
    return c;
}

void FillCombo(TComboBox *Combo, std::initializer_list<const char *> Items) {
    for (const char *i : Items)
        Combo->Items()->Add(i);
}

// The size a picture takes uncompressed at 1 or 24 bits per pixel.
AnsiString UncompressedSize(TPxBitmap *Image) {
    if (!Image)
        return "---";
    const int64_t b = Image->PixelFormat() == px1g ? 1 : 24;
    return IntToStr(int64_t(Image->Height()) * ((b * Image->Width() + 31) / 32 * 4)) + " bytes";
}

constexpr struct { int Samples, Bits; } PNGColours[] = {{1, 1}, {1, 8}, {3, 8}};

} // namespace

const TMetaClass TfIOPreviews::StaticClass("TfIOPreviews", &TForm::StaticClass);

TfIOPreviews::TfIOPreviews(TComponent *AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption("Parameters preview");
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(527);
    SetClientHeight(425);

    Button1 = Put<TButton>(this, this, "Button1", 432, 15, 87, 23);
    Button1->SetCaption("OK");
    Button1->SetDefault(true);
    Button1->OnClick = [this](TObject *) {
        WriteBack();
        SetModalResult(mrOk);
    };
    Button2 = Put<TButton>(this, this, "Button2", 432, 43, 87, 23);
    Button2->SetCaption("Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    Button3 = Put<TButton>(this, this, "Button3", 432, 76, 87, 23);
    Button3->SetCaption("&Preview");
    Button3->OnClick = [this](TObject *) { DoPreview(); };
    Button4 = Put<TButton>(this, this, "Button4", 432, 106, 87, 23);
    Button4->SetCaption("&Apply");
    Button4->SetEnabled(false);
    Button4->OnClick = [this](TObject *) { ApplyClick(); };

    Panel2 = Put<TPanel>(this, this, "Panel2", 4, 0, 425, 168);
    Panel2->SetCaption("");
    Panel2->SetBevelOuter(bvNone);
    Label1 = AddLabel(Panel2, 1, ":", 5, 1);
    Label2 = AddLabel(Panel2, 2, ":", 227, 1);
    for (auto [view, name, left] : {std::tuple{&PxImage1, "PxImage1", 6}, {&PxImage2, "PxImage2", 227}}) {
        *view = Put<TPxImageView>(this, Panel2, name, left, 17, 191, 135);
        (*view)->SetBackground(clWhite);
        (*view)->SetBackgroundStyle(pxbsChessboard);
        (*view)->SetEnableAlphaChannel(true);
    }
    PxImage1->SetViewCursor(1782);
    PxImage2->SetViewCursor(1780);
    PxImage1->SetMouseInteract(TPxMouseInteract{miZoom, miScroll});
    // The result follows the source's zoom and origin.
    PxImage1->OnViewChange = [this](TObject *, int) {
        PxImage2->LockUpdate();
        PxImage2->SetZoom(PxImage1->Zoom());
        PxImage2->SetViewXY(PxImage1->ViewX(), PxImage1->ViewY());
        PxImage2->UnlockUpdate();
    };
    ProgressBar1 = Put<TProgressBar>(this, Panel2, "ProgressBar1", 6, 157, 412, 10);

    PageControl1 = Put<TPageControl>(this, this, "PageControl1", 8, 172, 417, 217);
    auto page = [this](const char *Name, const char *Caption) {
        auto *sheet = new TTabSheet(this);
        sheet->SetName(Name);
        sheet->SetCaption(Caption);
        sheet->SetPageControl(PageControl1);
        return sheet;
    };
    TabSheetJPEG1 = page("TabSheetJPEG1", "JPEG");
    AddLabel(TabSheetJPEG1, 38, ":", 8, 8);
    Edit22 = Put<TEdit>(this, TabSheetJPEG1, "Edit22", 100, 6, 40, 21);
    TrackBar13 = Put<TTrackBar>(this, TabSheetJPEG1, "TrackBar13", 150, 4, 250, 26);
    AddLabel(TabSheetJPEG1, 39, ":", 8, 40);
    ComboBox1 = Put<TComboBox>(this, TabSheetJPEG1, "ComboBox1", 120, 38, 90, 21);
    FillCombo(ComboBox1, {"ISLOW", "IFAST", "FLOAT"});
    AddLabel(TabSheetJPEG1, 40, ":", 8, 66);
    Edit23 = Put<TEdit>(this, TabSheetJPEG1, "Edit23", 120, 64, 40, 21);
    UpDown11 = Put<TUpDown>(this, TabSheetJPEG1, "UpDown11", 160, 64, 16, 21);
    UpDown11->SetMin(0);
    UpDown11->SetMax(100);
    AddLabel(TabSheetJPEG1, 49, ":", 8, 92);
    ComboBox13 = Put<TComboBox>(this, TabSheetJPEG1, "ComboBox13", 120, 90, 90, 21);
    FillCombo(ComboBox13, {"RGB", "GrayScale", "YCbCr", "CMYK", "YCbCrK"});
    CheckBox2 = Put<TCheckBox>(this, TabSheetJPEG1, "CheckBox2", 230, 40, 150, 17);
    CheckBox3 = Put<TCheckBox>(this, TabSheetJPEG1, "CheckBox3", 230, 64, 150, 17);
    FJPEG1Sizes = AddSizes(TabSheetJPEG1, 120);

    TabSheetJPEG2 = page("TabSheetJPEG2", "JPEG");
    AddLabel(TabSheetJPEG2, 38, ":", 8, 8);
    Edit16 = Put<TEdit>(this, TabSheetJPEG2, "Edit16", 100, 6, 40, 21);
    TrackBar2 = Put<TTrackBar>(this, TabSheetJPEG2, "TrackBar2", 150, 4, 250, 26);
    FJPEG2Sizes = AddSizes(TabSheetJPEG2, 40);

    TabSheetPNG1 = page("TabSheetPNG1", "PNG");
    AddLabel(TabSheetPNG1, 58, ":", 8, 8);
    ComboBox10 = Put<TComboBox>(this, TabSheetPNG1, "ComboBox10", 100, 6, 90, 21);
    FillCombo(ComboBox10, {"B/W", "256", "16M"});
    AddLabel(TabSheetPNG1, 66, ":", 8, 40);
    ComboBox11 = Put<TComboBox>(this, TabSheetPNG1, "ComboBox11", 100, 38, 90, 21);
    FillCombo(ComboBox11, {"None", "Sub", "Paeth"});
    AddLabel(TabSheetPNG1, 47, ":", 210, 40);
    ComboBox12 = Put<TComboBox>(this, TabSheetPNG1, "ComboBox12", 300, 38, 90, 21);
    FillCombo(ComboBox12, {"None", "1", "2", "3", "4", "5", "6", "7", "8", "Max"});
    CheckBox6 = Put<TCheckBox>(this, TabSheetPNG1, "CheckBox6", 8, 70, 150, 17);
    FPNGSizes = AddSizes(TabSheetPNG1, 100);

    for (TComboBox *c : {ComboBox1, ComboBox13, ComboBox10, ComboBox11, ComboBox12})
        c->SetStyle(csDropDownList);
    for (TTrackBar *t : {TrackBar13, TrackBar2}) {
        t->SetMin(0);
        t->SetMax(100);
        t->SetFrequency(5);
    }

    chkLockPreview = Put<TCheckBox>(this, this, "chkLockPreview", 12, 398, 365, 17);
    chkLockPreview->OnClick = [this](TObject *) {
        Button3->SetEnabled(!chkLockPreview->Checked());
        if (chkLockPreview->Checked())
            DoPreview();
    };

    // Editing: quality edits drive their track bars; the rest read their page into the working values.
    Edit22->OnChange = [this](TObject *) { QualityTyped(Edit22, TrackBar13); };
    Edit16->OnChange = [this](TObject *) { QualityTyped(Edit16, TrackBar2); };
    for (TTrackBar *t : {TrackBar13, TrackBar2})
        t->OnChange = [this, t](TObject *) {
            if (!FEvents)
                return;
            bool changed = t->Position() != Work.Quality;
            Work.Quality = t->Position();
            FEvents = false;
            (t == TrackBar13 ? Edit22 : Edit16)->SetText(IntToStr(Work.Quality));
            FEvents = true;
            ControlChanged(changed, changed);
        };
    Edit23->OnChange = [this](TObject *) {
        if (!FEvents)
            return;
        Work.Smoothing = EditNumber(Edit23->Text(), 0, 0, 100);
        ControlChanged(true, true);
    };
    auto combo = [this](TComboBox *C, int &Value) {
        C->OnChange = [this, C, &Value](TObject *) {
            if (!FEvents || C->ItemIndex() < 0)
                return;
            Value = C->ItemIndex();
            ControlChanged(true, true);
        };
    };
    combo(ComboBox1, Work.DCTMethod);
    combo(ComboBox13, Work.ColorSpace);
    combo(ComboBox10, Work.PNGColors);
    combo(ComboBox11, Work.PNGFilter);
    combo(ComboBox12, Work.PNGCompression);
    auto check = [this](TCheckBox *C, bool &Value) {
        C->OnClick = [this, C, &Value](TObject *) {
            if (!FEvents)
                return;
            Value = C->Checked();
            ControlChanged(true, true);
        };
    };
    check(CheckBox2, Work.OptimalHuffman);
    check(CheckBox3, Work.Progressive);
    check(CheckBox6, Work.PNGInterlaced);
    SetLanguage(msEnglish);
}

TfIOPreviews::~TfIOPreviews() = default;

TLabel *TfIOPreviews::AddLabel(TWinControl *Parent, int Word, const char *Suffix, int Left, int Top) {
    auto *l = new TLabel(this);
    l->SetBounds(Left, Top, 90, 13);
    l->SetParent(Parent);
    FCaptions.push_back({l, {Word, Suffix}});
    return l;
}

TfIOPreviews::TSizes TfIOPreviews::AddSizes(TTabSheet *Page, int Top) {
    AddLabel(Page, 43, ":", 8, Top);
    AddLabel(Page, 44, ":", 200, Top);
    TSizes s;
    s.Original = Put<TLabel>(this, Page, "", 8, Top + 16, 150, 13);
    s.Compressed = Put<TLabel>(this, Page, "", 200, Top + 16, 150, 13);
    s.Original->SetCaption("---");
    s.Compressed->SetCaption("---");
    return s;
}

void TfIOPreviews::SetLanguage(TMsgLanguage Language) {
    FLanguage = Language;
    SetCaption(GetDialogWord(37, Language));
    Button1->SetCaption(GetDialogWord(3, Language));
    Button2->SetCaption(GetDialogWord(4, Language));
    Button3->SetCaption(GetDialogWord(0, Language));
    Button4->SetCaption(GetDialogWord(120, Language));
    chkLockPreview->SetCaption(GetDialogWord(5, Language));
    chkLockPreview->SetHint(GetDialogWord(128, Language));
    CheckBox2->SetCaption(GetDialogWord(42, Language));
    CheckBox3->SetCaption(GetDialogWord(46, Language));
    CheckBox6->SetCaption(GetDialogWord(61, Language));
    for (auto &[label, word] : FCaptions)
        label->SetCaption(GetDialogWord(word.first, Language) + word.second);
}

bool TfIOPreviews::SetPages(unsigned Pages) {
    FPages = Pages;
    if ((FPages & ppCurrent) && FParams) {
        int code = FParams->FileType;
        // JPEG 2000 has both codes on one page.
        if (const FormatRecord *r = FindFormatByType(code == ioJP2 ? ioJ2K : code))
            FPages |= r->DialogPages;
    }
    // Only pages built here count.
    return FPages != ppCurrent && (FPages & (ppAll | ppJPEG | ppPNG)) != 0;
}

void TfIOPreviews::SetPreviewImage(TPxBitmap *Image) {
    if (!Image)
        return;
    PxImage1->GetImageBitmap()->Assign(Image);
    PxImage1->Update();
}

TTabSheet *TfIOPreviews::ActivePage() const { return PageControl1->ActivePage(); }

TLabel *TfIOPreviews::OriginalSize() const {
    TTabSheet *p = ActivePage();
    return p == TabSheetPNG1 ? FPNGSizes.Original : p == TabSheetJPEG2 ? FJPEG2Sizes.Original : FJPEG1Sizes.Original;
}

TLabel *TfIOPreviews::CompressedSize() const {
    TTabSheet *p = ActivePage();
    return p == TabSheetPNG1    ? FPNGSizes.Compressed
           : p == TabSheetJPEG2 ? FJPEG2Sizes.Compressed
                                : FJPEG1Sizes.Compressed;
}

void TfIOPreviews::Activate() {
    FEvents = true;
    chkLockPreview->SetChecked(LockPreviewDefault);
    Button3->SetEnabled(!chkLockPreview->Checked());
    const bool all = FPages & ppAll;
    TabSheetJPEG1->SetTabVisible(!Simplified && (all || (FPages & ppJPEG)));
    TabSheetJPEG2->SetTabVisible(Simplified && (all || (FPages & ppJPEG)));
    TabSheetPNG1->SetTabVisible(all || (FPages & ppPNG));
    if (Simplified) {
        TSimplifiedLayout l = SimplifiedLayout(PixelsPerInch());
        PageControl1->SetHeight(l.PagesHeight);
        chkLockPreview->SetTop(l.LockTop);
        SetClientHeight(l.FormHeight);
        // The simplified PNG page keeps its colours and sizes only.
        for (TControl *c : std::initializer_list<TControl *>{ComboBox11, ComboBox12, CheckBox6})
            c->SetVisible(false);
    }
    const int code = FParams ? FParams->FileType : 0;
    TTabSheet *active = code == ioPNG ? TabSheetPNG1 : (Simplified ? TabSheetJPEG2 : TabSheetJPEG1);
    if (!active->TabVisible())
        for (TTabSheet *t : {TabSheetJPEG1, TabSheetJPEG2, TabSheetPNG1})
            if (t->TabVisible()) {
                active = t;
                break;
            }
    PageControl1->SetActivePage(active);
    PxImage1->SetChessboardStyle(12, bsSolid);
    PxImage2->SetChessboardStyle(12, bsSolid);
    LoadParams();
    ShowParams();
    PxImage1->AutoFit = true;
    PxImage1->Update();
    FReady = true;
    DoPreview();
    Button4->SetEnabled(false);
}

void TfIOPreviews::SetOptions(bool LockPreview, bool ApplyButton, bool Reduced, TFont *UseFont) {
    LockPreviewDefault = LockPreview;
    Button4->SetVisible(ApplyButton);
    Simplified = Reduced;
    if (UseFont)
        Font()->Assign(UseFont);
}

int TfIOPreviews::ShowModal() {
    Activate();
    return TForm::ShowModal();
}

void TfIOPreviews::LoadParams() {
    if (!FParams)
        return;
    const TIOParamsVals &p = *FParams;
    Work.Quality = std::clamp(p.JPEGQuality, 0, 100);
    Work.ColorSpace = p.JPEGColorSpace;
    Work.DCTMethod = p.JPEGDCTMethod;
    Work.OptimalHuffman = p.JPEGOptimalHuffman;
    Work.Smoothing = p.JPEGSmoothing;
    Work.Progressive = p.JPEGProgressive;
    Work.PNGColors = p.SamplesPerPixel >= 3 ? 2 : (p.BitsPerSample == 1 ? 0 : 1);
    Work.PNGInterlaced = p.PNGInterlaced;
    Work.PNGFilter = std::min<int>(p.PNGFilter, 2);
    Work.PNGCompression = std::clamp(p.PNGCompression, 0, 9);
}

void TfIOPreviews::ShowParams() {
    const bool events = FEvents;
    FEvents = false;
    const AnsiString size = UncompressedSize(PxImage1->GetImageBitmap());
    for (TSizes s : {FJPEG1Sizes, FJPEG2Sizes, FPNGSizes})
        s.Original->SetCaption(size);
    Edit22->SetText(IntToStr(Work.Quality));
    Edit16->SetText(IntToStr(Work.Quality));
    TrackBar13->SetPosition(Work.Quality);
    TrackBar2->SetPosition(Work.Quality);
    ComboBox1->SetItemIndex(Work.DCTMethod);
    ComboBox13->SetItemIndex(Work.ColorSpace);
    Edit23->SetText(IntToStr(Work.Smoothing));
    UpDown11->SetPosition(Work.Smoothing);
    CheckBox2->SetChecked(Work.OptimalHuffman);
    CheckBox3->SetChecked(Work.Progressive);
    ComboBox10->SetItemIndex(Work.PNGColors);
    ComboBox11->SetItemIndex(Work.PNGFilter);
    ComboBox12->SetItemIndex(Work.PNGCompression);
    CheckBox6->SetChecked(Work.PNGInterlaced);
    FEvents = events;
}

void TfIOPreviews::QualityTyped(TEdit *Edit, TTrackBar *Bar) {
    if (!FEvents)
        return;
    // Anything but a number reads as 50; the value stays inside the track bar's range.
    const int q = EditNumber(Edit->Text(), 50, 0, 100);
    const bool changed = q != Work.Quality;
    Work.Quality = q;
    FEvents = false;
    Bar->SetPosition(q);
    FEvents = true;
    ControlChanged(changed, changed);
}

void TfIOPreviews::ControlChanged(bool AffectsResult, bool EnablesApply) {
    if (EnablesApply)
        Button4->SetEnabled(true);
    if (AffectsResult && chkLockPreview->Checked())
        DoPreview();
}

void TfIOPreviews::DoPreview() {
    if (!FReady)
        return;
    TPxImageIO *source = PxImage1->GetIO();
    TIOParamsVals &p = source->Params();
    TLabel *compressed = CompressedSize();
    TMemoryStream stream;
    try {
        if (ActivePage() == TabSheetPNG1) {
            p.SamplesPerPixel = PNGColours[Work.PNGColors].Samples;
            p.BitsPerSample = PNGColours[Work.PNGColors].Bits;
            p.PNGInterlaced = Work.PNGInterlaced;
            p.PNGFilter = uint8_t(Work.PNGFilter);
            p.PNGCompression = Work.PNGCompression;
            source->SaveToStreamPNG(stream);
            if (source->Aborting)
                throw EInvalidOperation("PNG encoder failed");
            compressed->SetCaption(IntToStr(stream.Size()) + " bytes");
            TPxBitmap *result = PxImage2->GetImageBitmap();
            result->Assign(PxImage1->GetImageBitmap());
            if (Work.PNGColors == 0)
                result->ConvertTo(px1g);
            else if (Work.PNGColors == 1)
                result->ConvertTo(px8p);
            PxImage2->Update();
        } else {
            p.JPEGQuality = Work.Quality;
            p.JPEGColorSpace = uint8_t(Work.ColorSpace);
            p.JPEGDCTMethod = uint8_t(Work.DCTMethod);
            p.JPEGOptimalHuffman = Work.OptimalHuffman;
            p.JPEGSmoothing = Work.Smoothing;
            p.JPEGProgressive = Work.Progressive;
            source->SaveToStreamJPEG(stream);
            if (source->Aborting)
                throw EInvalidOperation("JPEG encoder failed");
            compressed->SetCaption(IntToStr(stream.Size()) + " bytes");
            stream.SetPosition(0);
            PxImage2->GetIO()->LoadFromStreamJPEG(stream);
            PxImage2->Update();
        }
    } catch (const std::exception &) {
        // A setting the encoder refuses shows no size; the window stays usable.
        compressed->SetCaption("---");
    }
    ProgressBar1->SetPosition(0);
    PxImage2->SetZoom(PxImage1->Zoom());
    PxImage2->SetViewXY(PxImage1->ViewX(), PxImage1->ViewY());
}

void TfIOPreviews::WriteBack() {
    if (!FParams)
        return;
    TIOParamsVals &p = *FParams;
    if (ActivePage() == TabSheetPNG1) {
        p.SamplesPerPixel = PNGColours[Work.PNGColors].Samples;
        p.BitsPerSample = PNGColours[Work.PNGColors].Bits;
        p.PNGInterlaced = Work.PNGInterlaced;
        p.PNGFilter = uint8_t(Work.PNGFilter);
        p.PNGCompression = Work.PNGCompression;
        p.FileType = ioPNG;
        return;
    }
    p.JPEGQuality = Work.Quality;
    p.JPEGColorSpace = uint8_t(Work.ColorSpace);
    p.JPEGDCTMethod = uint8_t(Work.DCTMethod);
    p.JPEGOptimalHuffman = Work.OptimalHuffman;
    p.JPEGSmoothing = Work.Smoothing;
    p.JPEGProgressive = Work.Progressive;
    p.FileType = ioJPEG;
}

void TfIOPreviews::ApplyClick() {
    WriteBack();
    Button4->SetEnabled(false);
}

std::unique_ptr<IPxPreviewsDialog> MakeIOPreviews(TObject *Owner) {
    (void)Owner; // the window is modal and freed by its caller
    return std::make_unique<TfIOPreviews>(nullptr);
}
