#include "image/views/dialogs/save_params_dialog.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/palette_dialog.h"
#include "image/core/proc/image_proc.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/tiff_lzw.h"
#include "image/views/view/image_view.h"
#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/register_std_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <algorithm>
#include <cmath>
#include <mutex>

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

struct TDepth {
    int Samples, Bits;
};
// What the colour lists' entries stand for.
constexpr TDepth PNGColours[] = {{1, 1}, {1, 8}, {3, 8}};
constexpr TDepth TIFFColours[] = {{1, 1}, {1, 4}, {1, 8}, {1, 16}, {3, 8}};
constexpr TDepth BMPColours[] = {{1, 1}, {1, 4}, {1, 8}, {3, 5}, {3, 8}, {3, 8}};
constexpr TDepth PCXColours[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}};

// The colours entry of a depth on the TIFF lists, -1 for none.
int TIFFColoursEntry(int Samples, int Bits) {
    if (Samples == 1)
        return Bits == 1 ? 0 : Bits <= 4 ? 1 : Bits <= 8 ? 2 : Bits == 16 ? 3 : -1;
    return Samples == 3 && Bits == 8 ? 4 : -1;
}

// 1, 4 and 8-bit grey or palette, then colour.
int IndexedColoursEntry(int Samples, int Bits, int ColourEntry) {
    if (Samples >= 3)
        return ColourEntry;
    return Bits == 1 ? 0 : Bits <= 4 ? 1 : 2;
}

bool HasTIFFLZW() { return TIFFEncodeProc != nullptr; }

TColor SwatchColour(TRGB c) { return TColor(c.r | c.g << 8 | c.b << 16); }
TRGB ColourRGB(TColor c) {
    c = ColorToRGB(c);
    return MakeRGB(uint8_t(GetRValue(c)), uint8_t(GetGValue(c)), uint8_t(GetBValue(c)));
}

// The dialog words this window shows, by their number in the word table.
enum TWord : int {
    wPreview = 0,
    wOriginal = 1,
    wResult = 2,
    wOK = 3,
    wCancel = 4,
    wLockPreview = 5,
    wTitle = 37,
    wQuality = 38,
    wDCTMethod = 39,
    wSmoothing = 40,
    wOptimalHuffman = 42,
    wOriginalSize = 43,
    wCompressedSize = 44,
    wProgressive = 46,
    wCompression = 47,
    wImageIndex = 48,
    wPhotometric = 49,
    wName = 51,
    wDescription = 52,
    wPageName = 53,
    wPageNumber = 54,
    wOf = 55,
    wHorizontalInch = 56,
    wVerticalInch = 57,
    wColours = 58,
    wTransparent = 59,
    wTransparentColour = 60,
    wInterlaced = 61,
    wBackground = 62,
    wHorizontal = 63,
    wVertical = 64,
    wDelay = 65,
    wFilter = 66,
    wApply = 120,
    wRate = 123,
    wLockPreviewHint = 128
};

// The caption of each control of the form's text, as word + suffix in the window's language.
struct TCaption {
    const char *Control;
    TWord Word;
    const char *Suffix;
};
constexpr TCaption Captions[] = {
    {"Button1", wOK, ""},
    {"Button2", wCancel, ""},
    {"Button3", wPreview, ""},
    {"Button4", wApply, ""},
    {"chkLockPreview", wLockPreview, ""},
    {"Label1", wOriginal, ":"},
    {"Label2", wResult, ":"},
    {"QualityLabelJPEG1", wQuality, ":"},
    {"DCTMethodLabel", wDCTMethod, ":"},
    {"SmoothingLabel", wSmoothing, ":"},
    {"PhotometricLabelJPEG1", wPhotometric, ":"},
    {"CheckBox2", wOptimalHuffman, ""},
    {"CheckBox3", wProgressive, ""},
    {"QualityLabelJPEG2", wQuality, ":"},
    {"ColoursLabelPNG1", wColours, ":"},
    {"FilterLabel", wFilter, ":"},
    {"CompressionLabelPNG1", wCompression, ":"},
    {"BackgroundLabelPNG1", wBackground, ":"},
    {"CheckBox6", wInterlaced, ""},
    {"CompressionLabelTIFF1", wCompression, ":"},
    {"ImageIndexLabelTIFF1", wImageIndex, ":"},
    {"PhotometricLabelTIFF1", wPhotometric, ":"},
    {"ColoursLabelTIFF1", wColours, ":"},
    {"NameLabelTIFF1", wName, ":"},
    {"DescriptionLabelTIFF1", wDescription, ":"},
    {"PageNameLabel", wPageName, ":"},
    {"PageNumberLabel", wPageNumber, ":"},
    {"OfLabel", wOf, ""},
    {"HorizontalInchLabel", wHorizontalInch, ":"},
    {"VerticalInchLabel", wVerticalInch, ":"},
    {"CompressionLabelTIFF2", wCompression, ":"},
    {"ColoursLabelTIFF2", wColours, ":"},
    {"ColoursLabelGIF1", wColours, ":"},
    {"ImageIndexLabelGIF1", wImageIndex, ":"},
    {"CheckBox4", wTransparent, ":"},
    {"TransparentColourLabel", wTransparentColour, ":"},
    {"CheckBox5", wInterlaced, ":"},
    {"BackgroundLabelGIF1", wBackground, ":"},
    {"HorizontalLabel", wHorizontal, ":"},
    {"VerticalLabel", wVertical, ":"},
    {"DelayLabel", wDelay, ":"},
    {"ColoursLabelGIF2", wColours, ":"},
    {"CompressionLabelBMP1", wCompression, ":"},
    {"ColoursLabelBMP1", wColours, ":"},
    {"CompressionLabelPCX1", wCompression, ":"},
    {"ColoursLabelPCX1", wColours, ":"},
    {"ColoursLabelTGA1", wColours, ":"},
    {"BackgroundLabelTGA1", wBackground, ":"},
    {"CheckBox1", wCompression, ":"},
    {"NameLabelTGA1", wName, ":"},
    {"DescriptionLabelTGA1", wDescription, ":"},
    {"RateLabel", wRate, ":"},
    {"PhotometricLabelJ20001", wPhotometric, ":"},
};

// The pages by the suffix of their names; each has the labels OriginalLabel<suffix>,
// CompressedLabel<suffix>, OriginalSize<suffix> and CompressedSize<suffix>.
constexpr const char *PageSuffixes[] = {"JPEG1", "JPEG2", "PNG1", "TIFF1", "TIFF2", "GIF1",
                                        "GIF2",  "BMP1",  "PCX1", "TGA1",  "J20001"};

// Controls the simplified form hides.
constexpr const char *FullOnly[] = {"BackgroundLabelPNG1",
                                    "Panel1",
                                    "ComboBox11",
                                    "ComboBox12",
                                    "CheckBox6",
                                    "BackgroundLabelTGA1",
                                    "NameLabelTGA1",
                                    "DescriptionLabelTGA1",
                                    "Panel5",
                                    "Edit13",
                                    "Edit14",
                                    "PhotometricLabelJ20001",
                                    "ComboBox15"};

// Each control that edits one working value as it stands: a list's index, a box's tick, an edit's
// number (0..High, a non-number reads as 0) or text. The controls with rules of their own (quality,
// rate, smoothing, the TIFF lists, the GIF colours, the PCX compression) are wired by hand.
using TWork = TfIOPreviews::TWork;
struct TField {
    const char *Control;
    int TWork::*Number = nullptr;
    bool TWork::*Flag = nullptr;
    AnsiString TWork::*Text = nullptr;
    int High = 0;
};
const TField Fields[] = {
    {"ComboBox1", &TWork::DCTMethod},
    {"ComboBox13", &TWork::ColorSpace},
    {"CheckBox2", nullptr, &TWork::OptimalHuffman},
    {"CheckBox3", nullptr, &TWork::Progressive},
    {"ComboBox10", &TWork::PNGColors},
    {"ComboBox11", &TWork::PNGFilter},
    {"ComboBox12", &TWork::PNGCompression},
    {"CheckBox6", nullptr, &TWork::PNGInterlaced},
    {"Edit1", &TWork::TIFFImageIndex, nullptr, nullptr, 1000},
    {"Edit2", &TWork::TIFFXPosition, nullptr, nullptr, 1000000},
    {"Edit3", &TWork::TIFFYPosition, nullptr, nullptr, 1000000},
    {"Edit4", nullptr, nullptr, &TWork::TIFFDocumentName},
    {"Edit5", nullptr, nullptr, &TWork::TIFFImageDescription},
    {"Edit6", nullptr, nullptr, &TWork::TIFFPageName},
    {"Edit7", &TWork::TIFFPageNumber, nullptr, nullptr, 65535},
    {"Edit8", &TWork::TIFFPageCount, nullptr, nullptr, 65535},
    {"Edit9", &TWork::GIFImageIndex, nullptr, nullptr, 1000},
    {"CheckBox4", nullptr, &TWork::GIFTransparent},
    {"CheckBox5", nullptr, &TWork::GIFInterlaced},
    {"Edit10", &TWork::GIFXPosition, nullptr, nullptr, 65535},
    {"Edit11", &TWork::GIFYPosition, nullptr, nullptr, 65535},
    {"Edit12", &TWork::GIFDelay, nullptr, nullptr, 65535},
    {"ComboBox6", &TWork::BMPCompression},
    {"ComboBox7", &TWork::BMPColors},
    {"ComboBox9", &TWork::PCXColors},
    {"ComboBox14", &TWork::TGAColors},
    {"CheckBox1", nullptr, &TWork::TGACompressed},
    {"Edit13", nullptr, nullptr, &TWork::TGAName},
    {"Edit14", nullptr, nullptr, &TWork::TGADescription},
    {"ComboBox15", &TWork::J2KColorSpace},
};

} // namespace

const TMetaClass TfIOPreviews::StaticClass("TfIOPreviews", &TForm::StaticClass, &TfIOPreviews::Publish,
                                           &ComponentFactory<TfIOPreviews>);

void TfIOPreviews::Publish(TPropertyTable &Table) {
    TPublisher<TfIOPreviews> p(Table);
    using T = TfIOPreviews;
    p.Field("Button1", &T::Button1);
    p.Field("Button2", &T::Button2);
    p.Field("Button3", &T::Button3);
    p.Field("Button4", &T::Button4);
    p.Field("Panel2", &T::Panel2);
    p.Field("Label1", &T::Label1);
    p.Field("Label2", &T::Label2);
    p.Field("PxImage1", &T::PxImage1);
    p.Field("PxImage2", &T::PxImage2);
    p.Field("ProgressBar1", &T::ProgressBar1);
    p.Field("PageControl1", &T::PageControl1);
    p.Field("chkLockPreview", &T::chkLockPreview);
    p.Field("TabSheetJPEG1", &T::TabSheetJPEG1);
    p.Field("Edit22", &T::Edit22);
    p.Field("Edit23", &T::Edit23);
    p.Field("TrackBar13", &T::TrackBar13);
    p.Field("UpDown11", &T::UpDown11);
    p.Field("ComboBox1", &T::ComboBox1);
    p.Field("ComboBox13", &T::ComboBox13);
    p.Field("CheckBox2", &T::CheckBox2);
    p.Field("CheckBox3", &T::CheckBox3);
    p.Field("TabSheetJPEG2", &T::TabSheetJPEG2);
    p.Field("Edit16", &T::Edit16);
    p.Field("TrackBar2", &T::TrackBar2);
    p.Field("TabSheetTIFF1", &T::TabSheetTIFF1);
    p.Field("ComboBox2", &T::ComboBox2);
    p.Field("ComboBox3", &T::ComboBox3);
    p.Field("ComboBox4", &T::ComboBox4);
    p.Field("Edit1", &T::Edit1);
    p.Field("Edit2", &T::Edit2);
    p.Field("Edit3", &T::Edit3);
    p.Field("Edit4", &T::Edit4);
    p.Field("Edit5", &T::Edit5);
    p.Field("Edit6", &T::Edit6);
    p.Field("Edit7", &T::Edit7);
    p.Field("Edit8", &T::Edit8);
    p.Field("UpDown1", &T::UpDown1);
    p.Field("TabSheetTIFF2", &T::TabSheetTIFF2);
    p.Field("ComboBox16", &T::ComboBox16);
    p.Field("ComboBox17", &T::ComboBox17);
    p.Field("TabSheetGIF1", &T::TabSheetGIF1);
    p.Field("ComboBox5", &T::ComboBox5);
    p.Field("Edit9", &T::Edit9);
    p.Field("Edit10", &T::Edit10);
    p.Field("Edit11", &T::Edit11);
    p.Field("Edit12", &T::Edit12);
    p.Field("UpDown2", &T::UpDown2);
    p.Field("CheckBox4", &T::CheckBox4);
    p.Field("CheckBox5", &T::CheckBox5);
    p.Field("Panel3", &T::Panel3);
    p.Field("Panel4", &T::Panel4);
    p.Field("TabSheetGIF2", &T::TabSheetGIF2);
    p.Field("ComboBox18", &T::ComboBox18);
    p.Field("TabSheetBMP1", &T::TabSheetBMP1);
    p.Field("ComboBox6", &T::ComboBox6);
    p.Field("ComboBox7", &T::ComboBox7);
    p.Field("TabSheetPCX1", &T::TabSheetPCX1);
    p.Field("ComboBox8", &T::ComboBox8);
    p.Field("ComboBox9", &T::ComboBox9);
    p.Field("TabSheetPNG1", &T::TabSheetPNG1);
    p.Field("ComboBox10", &T::ComboBox10);
    p.Field("ComboBox11", &T::ComboBox11);
    p.Field("ComboBox12", &T::ComboBox12);
    p.Field("CheckBox6", &T::CheckBox6);
    p.Field("Panel1", &T::Panel1);
    p.Field("TabSheetTGA1", &T::TabSheetTGA1);
    p.Field("ComboBox14", &T::ComboBox14);
    p.Field("CheckBox1", &T::CheckBox1);
    p.Field("Panel5", &T::Panel5);
    p.Field("Edit13", &T::Edit13);
    p.Field("Edit14", &T::Edit14);
    p.Field("TabSheetJ20001", &T::TabSheetJ20001);
    p.Field("Edit15", &T::Edit15);
    p.Field("TrackBar1", &T::TrackBar1);
    p.Field("ComboBox15", &T::ComboBox15);
}

TfIOPreviews::TfIOPreviews(TComponent *AOwner) : TForm(AOwner) {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStandardControls();
        RegisterClass(&TPxImageView::StaticClass);
    });
    // The layout is the form's text; what follows is behaviour.
    InitializeForm();
    Button1->OnClick = [this](TObject *) {
        WriteBack();
        SetModalResult(mrOk);
    };
    Button3->OnClick = [this](TObject *) { DoPreview(); };
    Button4->OnClick = [this](TObject *) { ApplyClick(); };
    for (TPxImageView *view : {PxImage1, PxImage2}) {
        view->SetBackground(clWhite);
        view->SetBackgroundStyle(pxbsChessboard);
        view->SetEnableAlphaChannel(true);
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
    for (TPanel *swatch : {Panel1, Panel3, Panel4, Panel5})
        swatch->OnClick = [this, swatch](TObject *) { SwatchClick(swatch); };
    for (const char *suffix : PageSuffixes) {
        const AnsiString s = suffix;
        TSizes sizes{Named<TLabel>("OriginalSize" + s), Named<TLabel>("CompressedSize" + s),
                     Named<TLabel>("OriginalLabel" + s), Named<TLabel>("CompressedLabel" + s)};
        FSizes[Named<TTabSheet>("TabSheet" + s)] = sizes;
        FCaptions.push_back({sizes.OriginalCaption, {wOriginalSize, ":"}});
        FCaptions.push_back({sizes.CompressedCaption, {wCompressedSize, ":"}});
    }
    for (const TCaption &c : Captions)
        FCaptions.push_back({Named<TControl>(c.Control), {c.Word, c.Suffix}});
    for (const char *name : FullOnly)
        FFullOnly.push_back(Named<TControl>(name));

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
    WireFormatPages();
    PxImage2->GetProc()->AutoUndo = false;
    SetLanguage(msEnglish);
}

TfIOPreviews::~TfIOPreviews() = default;

template <class C> C *TfIOPreviews::Named(const AnsiString &Name) const {
    auto *c = dynamic_cast<C *>(FindComponent(Name));
    if (!c)
        throw EComponentError("The parameters window's form has no " + Name);
    return c;
}

void TfIOPreviews::WireFormatPages() {
    // A pick or a tick goes into its working value and counts as a change of the result; typing
    // enables Apply but leaves the result alone.
    for (const TField &f : Fields) {
        TComponent *control = FindComponent(f.Control);
        if (auto *list = dynamic_cast<TComboBox *>(control)) {
            list->OnChange = [this, list, &f](TObject *) {
                if (!FEvents || list->ItemIndex() < 0)
                    return;
                Work.*f.Number = list->ItemIndex();
                ControlChanged(true, true);
            };
        } else if (auto *box = dynamic_cast<TCheckBox *>(control)) {
            box->OnClick = [this, box, &f](TObject *) {
                if (!FEvents)
                    return;
                Work.*f.Flag = box->Checked();
                if (box == CheckBox4)
                    ShowSwatches();
                ControlChanged(true, true);
            };
        } else if (auto *edit = dynamic_cast<TEdit *>(control)) {
            edit->OnChange = [this, edit, &f](TObject *) {
                if (!FEvents)
                    return;
                if (f.Number)
                    Work.*f.Number = EditNumber(edit->Text(), 0, 0, f.High);
                else
                    Work.*f.Text = edit->Text();
                ControlChanged(false, true);
            };
        } else {
            throw EComponentError(AnsiString("The parameters window's form has no ") + f.Control);
        }
    }

    ComboBox2->OnChange = [this](TObject *) {
        if (!FEvents || ComboBox2->ItemIndex() < 0)
            return;
        Work.TIFFCompression = TIFFIndexToCompression(ComboBox2->ItemIndex(), HasTIFFLZW());
        ControlChanged(true, true);
    };
    // Photometric and colours keep each other sensible.
    ComboBox3->OnChange = [this](TObject *) {
        if (!FEvents || ComboBox3->ItemIndex() < 0)
            return;
        const int ph = Work.TIFFPhotometric = ComboBox3->ItemIndex();
        int entry = ComboBox4->ItemIndex();
        if (ph <= 1 && entry > 0)
            entry = 2;
        else if (ph == 2 || ph >= 5)
            entry = 4;
        else if (ph == 3)
            entry = 2;
        TIFFColoursChosen(entry);
    };
    ComboBox4->OnChange = [this](TObject *) {
        if (!FEvents || ComboBox4->ItemIndex() < 0)
            return;
        const int entry = ComboBox4->ItemIndex();
        int &ph = Work.TIFFPhotometric;
        if (entry == 0)
            ph = std::min(ph, 1);
        else if (entry == 1)
            ph = 3;
        else if (entry == 2)
            ph = ph == 2 ? 3 : std::min(ph, 3);
        TIFFColoursChosen(entry);
    };
    ComboBox16->OnChange = [this](TObject *) { SimplifiedTIFFChanged(true); };
    ComboBox17->OnChange = [this](TObject *) { SimplifiedTIFFChanged(false); };

    for (TComboBox *c : {ComboBox5, ComboBox18})
        c->OnChange = [this, c](TObject *) {
            if (!FEvents || c->ItemIndex() < 0)
                return;
            Work.GIFBits = c->ItemIndex() + 1;
            ControlChanged(true, true);
        };

    ComboBox8->OnChange = [this](TObject *) {
        if (!FEvents || ComboBox8->ItemIndex() < 0)
            return;
        Work.PCXCompressed = ComboBox8->ItemIndex() == 1;
        ControlChanged(true, true);
    };

    // The rate shows in thousandths; like quality, only a real change enables Apply.
    Edit15->OnChange = [this](TObject *) {
        if (!FEvents)
            return;
        const int r = EditNumber(Edit15->Text(), 1000, 0, 1000);
        const bool changed = r != int(std::lround(Work.J2KRate * 1000));
        Work.J2KRate = r / 1000.0;
        FEvents = false;
        TrackBar1->SetPosition(r);
        FEvents = true;
        ControlChanged(changed, changed);
    };
    TrackBar1->OnChange = [this](TObject *) {
        if (!FEvents)
            return;
        const bool changed = TrackBar1->Position() != int(std::lround(Work.J2KRate * 1000));
        Work.J2KRate = TrackBar1->Position() / 1000.0;
        FEvents = false;
        Edit15->SetText(IntToStr(TrackBar1->Position()));
        FEvents = true;
        ControlChanged(changed, changed);
    };

    PageControl1->OnChanging = [this](TObject *, bool &) { FEvents = false; };
    PageControl1->OnChange = [this](TObject *) {
        FEvents = true;
        LoadParams();
        ShowParams();
        if (chkLockPreview->Checked())
            DoPreview();
        Button4->SetEnabled(false);
    };
}

void TfIOPreviews::TIFFColoursChosen(int Entry) {
    FEvents = false;
    ComboBox3->SetItemIndex(Work.TIFFPhotometric);
    ComboBox4->SetItemIndex(Entry);
    FEvents = true;
    // CMYK is four 8-bit samples whatever the list says.
    if (Work.TIFFPhotometric == 5) {
        Work.TIFFSamples = 4;
        Work.TIFFBits = 8;
    } else if (Entry >= 0) {
        Work.TIFFSamples = TIFFColours[Entry].Samples;
        Work.TIFFBits = TIFFColours[Entry].Bits;
    }
    ControlChanged(true, true);
}

void TfIOPreviews::SimplifiedTIFFChanged(bool CompressionChosen) {
    TComboBox *list = CompressionChosen ? ComboBox16 : ComboBox17;
    if (!FEvents || list->ItemIndex() < 0)
        return;
    int &code = Work.TIFFCompression;
    if (CompressionChosen) {
        code = TIFFIndexToCompression(ComboBox16->ItemIndex(), HasTIFFLZW());
        // Fax codings are black and white; JPEG is colour.
        if (code >= 1 && code <= 4) {
            Work.TIFFSamples = Work.TIFFBits = 1;
            Work.TIFFPhotometric = 1;
        } else if (code == 7) {
            Work.TIFFSamples = 3;
            Work.TIFFBits = 8;
            Work.TIFFPhotometric = 6;
        }
    } else {
        const TDepth d = TIFFColours[ComboBox17->ItemIndex()];
        Work.TIFFSamples = d.Samples;
        Work.TIFFBits = d.Bits;
        if ((d.Bits > 1 && code >= 1 && code <= 4) || (code == 7 && !(d.Samples == 3 && d.Bits == 8)))
            code = 0;
        if (d.Samples == 1 && d.Bits == 16)
            Work.TIFFPhotometric = 1;
    }
    FEvents = false;
    ComboBox16->SetItemIndex(TIFFCompressionToIndex(code, HasTIFFLZW()));
    ComboBox17->SetItemIndex(TIFFColoursEntry(Work.TIFFSamples, Work.TIFFBits));
    FEvents = true;
    ControlChanged(true, true);
}

void TfIOPreviews::ShowSwatches() {
    Panel3->SetColor(SwatchColour(Work.GIFTranspColor));
    Panel4->SetColor(SwatchColour(Work.GIFBackground));
    Panel1->SetColor(SwatchColour(Work.PNGBackground));
    Panel5->SetColor(SwatchColour(Work.TGABackground));
    Panel3->SetEnabled(Work.GIFTransparent);
}

void TfIOPreviews::SwatchClick(TPanel *Swatch) {
    TRGB *value = Swatch == Panel3   ? &Work.GIFTranspColor
                  : Swatch == Panel4 ? &Work.GIFBackground
                  : Swatch == Panel1 ? &Work.PNGBackground
                                     : &Work.TGABackground;
    TColor chosen = clNone;
    if (Swatch == Panel3 || Swatch == Panel4) {
        // GIF colours come from the reduced result's palette.
        std::vector<TRGB> &palette = PxImage2->GetIO()->Params().ColorMap;
        if (palette.empty())
            DoPreview();
        TPxImagePaletteDialog dialog(this);
        dialog.CancelButton->SetCaption("&" + GetDialogWord(wCancel, FLanguage));
        dialog.SetPalette(palette.data(), std::min<int>(int(palette.size()), 1 << Work.GIFBits));
        if (dialog.Execute())
            chosen = dialog.SelectedColor;
    } else {
        TColorDialog dialog(this);
        dialog.SetColor(SwatchColour(*value));
        if (dialog.Execute())
            chosen = dialog.Color();
    }
    if (chosen == clNone)
        return;
    *value = ColourRGB(chosen);
    ShowSwatches();
    ControlChanged(false, true);
}

void TfIOPreviews::SetLanguage(TMsgLanguage Language) {
    FLanguage = Language;
    SetCaption(GetDialogWord(wTitle, Language));
    chkLockPreview->SetHint(GetDialogWord(wLockPreviewHint, Language));
    for (auto &[control, word] : FCaptions)
        control->SetCaption(GetDialogWord(word.first, Language) + word.second);
}

bool TfIOPreviews::SetPages(unsigned Pages) {
    FPages = Pages;
    if ((FPages & ppCurrent) && FParams) {
        int code = FParams->FileType;
        // JPEG 2000 has both codes on one page.
        if (const FormatRecord *r = FindFormatByType(code == ioJP2 ? ioJ2K : code))
            FPages |= r->DialogPages;
    }
    return (FPages & ~unsigned(ppCurrent)) != 0;
}

void TfIOPreviews::SetPreviewImage(TPxBitmap *Image) {
    if (!Image)
        return;
    PxImage1->GetImageBitmap()->Assign(Image);
    PxImage1->Update();
}

TTabSheet *TfIOPreviews::ActivePage() const { return PageControl1->ActivePage(); }

TfIOPreviews::TKind TfIOPreviews::Kind(const TTabSheet *Page) const {
    if (Page == TabSheetTIFF1 || Page == TabSheetTIFF2)
        return kTIFF;
    if (Page == TabSheetGIF1 || Page == TabSheetGIF2)
        return kGIF;
    if (Page == TabSheetBMP1)
        return kBMP;
    if (Page == TabSheetPCX1)
        return kPCX;
    if (Page == TabSheetPNG1)
        return kPNG;
    if (Page == TabSheetTGA1)
        return kTGA;
    if (Page == TabSheetJ20001)
        return kJ2K;
    return kJPEG;
}

TLabel *TfIOPreviews::OriginalSize() const {
    auto i = FSizes.find(ActivePage());
    return i == FSizes.end() ? nullptr : i->second.Original;
}

TLabel *TfIOPreviews::CompressedSize() const {
    auto i = FSizes.find(ActivePage());
    return i == FSizes.end() ? nullptr : i->second.Compressed;
}

void TfIOPreviews::Activate() {
    FEvents = true;
    chkLockPreview->SetChecked(LockPreviewDefault);
    Button3->SetEnabled(!chkLockPreview->Checked());
    const bool all = FPages & ppAll;
    const struct {
        TTabSheet *Full, *Reduced;
        unsigned Bit;
    } pages[] = {{TabSheetJPEG1, TabSheetJPEG2, ppJPEG}, {TabSheetTIFF1, TabSheetTIFF2, ppTIFF},
                 {TabSheetGIF1, TabSheetGIF2, ppGIF},    {TabSheetBMP1, TabSheetBMP1, ppBMP},
                 {TabSheetPCX1, TabSheetPCX1, ppPCX},    {TabSheetPNG1, TabSheetPNG1, ppPNG},
                 {TabSheetTGA1, TabSheetTGA1, ppTGA},    {TabSheetJ20001, TabSheetJ20001, ppJ2K}};
    for (auto p : pages) {
        p.Full->SetTabVisible(false);
        p.Reduced->SetTabVisible(false);
    }
    const int code = FParams ? FParams->FileType : 0;
    const FormatRecord *format = FindFormatByType(code == ioJP2 ? ioJ2K : code);
    const unsigned formatBit = format ? format->DialogPages : 0;
    TTabSheet *active = nullptr, *first = nullptr;
    for (auto p : pages) {
        TTabSheet *page = Simplified ? p.Reduced : p.Full;
        if (!all && !(FPages & p.Bit))
            continue;
        page->SetTabVisible(true);
        first = first ? first : page;
        if (formatBit & p.Bit)
            active = page;
    }
    if (Simplified) {
        TSimplifiedLayout l = SimplifiedLayout(PixelsPerInch());
        PageControl1->SetHeight(l.PagesHeight);
        chkLockPreview->SetTop(l.LockTop);
        SetClientHeight(l.FormHeight);
        for (TControl *c : FFullOnly)
            c->SetVisible(false);
        for (TTabSheet *t : {TabSheetBMP1, TabSheetPCX1, TabSheetPNG1, TabSheetTGA1, TabSheetJ20001}) {
            const TSizes &s = FSizes[t];
            for (TControl *c : {s.OriginalCaption, s.CompressedCaption})
                c->SetTop(61);
            for (TControl *c : {s.Original, s.Compressed})
                c->SetTop(77);
        }
    }
    // The compression lists follow the installed LZW encoder.
    for (TComboBox *c : {ComboBox2, ComboBox16}) {
        c->Items()->Clear();
        FillCombo(c, {"UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX"});
        if (HasTIFFLZW())
            c->Items()->Add("LZW");
        FillCombo(c, {"JPEG", "PACKBITS"});
    }
    if (active || first)
        PageControl1->SetActivePage(active ? active : first);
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
    const int rgbColours = p.SamplesPerPixel >= 3 ? 2 : (p.BitsPerSample == 1 ? 0 : 1);
    Work.PNGColors = rgbColours;
    Work.PNGInterlaced = p.PNGInterlaced;
    Work.PNGFilter = std::min<int>(p.PNGFilter, 2);
    Work.PNGCompression = std::clamp(p.PNGCompression, 0, 9);
    Work.PNGBackground = p.PNGBackground;

    Work.TIFFCompression = p.TIFFCompression;
    Work.TIFFImageIndex = p.TIFFImageIndex;
    Work.TIFFPhotometric = p.TIFFPhotometric;
    Work.TIFFXPosition = p.TIFFXPosition;
    Work.TIFFYPosition = p.TIFFYPosition;
    Work.TIFFDocumentName = p.TIFFDocumentName;
    Work.TIFFImageDescription = p.TIFFImageDescription;
    Work.TIFFPageName = p.TIFFPageName;
    Work.TIFFPageNumber = p.TIFFPageNumber;
    Work.TIFFPageCount = p.TIFFPageCount;
    Work.TIFFSamples = p.SamplesPerPixel;
    Work.TIFFBits = p.BitsPerSample;

    Work.GIFImageIndex = p.GIFImageIndex;
    Work.GIFXPosition = p.GIFXPosition;
    Work.GIFYPosition = p.GIFYPosition;
    Work.GIFDelay = p.GIFDelayTime;
    Work.GIFTransparent = p.GIFTransparent;
    Work.GIFTranspColor = p.GIFTranspColor;
    Work.GIFInterlaced = p.GIFInterlaced;
    Work.GIFBackground = p.GIFBackground;
    Work.GIFBits = std::clamp(p.BitsPerSample, 1, 8);

    Work.BMPCompression = p.BMPCompressed ? 1 : 0;
    Work.BMPColors = IndexedColoursEntry(p.SamplesPerPixel, p.BitsPerSample, p.BitsPerSample == 5 ? 3 : 4);
    Work.PCXCompressed = p.PCXCompressed;
    Work.PCXColors = IndexedColoursEntry(p.SamplesPerPixel, p.BitsPerSample, 3);

    Work.TGAColors = rgbColours;
    Work.TGABackground = p.TGABackground;
    Work.TGACompressed = p.TGACompressed;
    Work.TGAName = p.TGAAuthor;
    Work.TGADescription = p.TGAImageID;

    Work.J2KRate = std::clamp(p.J2000Rate, 0.0, 1.0);
    Work.J2KColorSpace = std::min<int>(p.J2000ColorSpace, 2);
}

void TfIOPreviews::ShowParams() {
    const bool events = FEvents;
    FEvents = false;
    const AnsiString size = UncompressedSize(PxImage1->GetImageBitmap());
    for (auto &[page, s] : FSizes)
        s.Original->SetCaption(size);
    for (const TField &f : Fields) {
        TComponent *control = FindComponent(f.Control);
        if (auto *list = dynamic_cast<TComboBox *>(control))
            list->SetItemIndex(Work.*f.Number);
        else if (auto *box = dynamic_cast<TCheckBox *>(control))
            box->SetChecked(Work.*f.Flag);
        else if (auto *edit = dynamic_cast<TEdit *>(control))
            edit->SetText(f.Number ? IntToStr(Work.*f.Number) : Work.*f.Text);
    }
    Edit22->SetText(IntToStr(Work.Quality));
    Edit16->SetText(IntToStr(Work.Quality));
    TrackBar13->SetPosition(Work.Quality);
    TrackBar2->SetPosition(Work.Quality);
    Edit23->SetText(IntToStr(Work.Smoothing));
    UpDown11->SetPosition(Work.Smoothing);

    // TIFF: the colours entry follows the depth, then the photometric interpretation overrides it.
    const int compression = TIFFCompressionToIndex(Work.TIFFCompression, HasTIFFLZW());
    ComboBox2->SetItemIndex(compression);
    const int ph = Work.TIFFPhotometric;
    int entry = TIFFColoursEntry(Work.TIFFSamples, Work.TIFFBits);
    if (ph >= 5 && ph <= 7)
        entry = 4;
    else if ((ph < 0 || ph > 1) && entry == 0)
        entry = 4;
    else if (ph == 0 || ph == 1)
        entry = Work.TIFFBits == 1 ? 0 : 2;
    ComboBox3->SetItemIndex(ph);
    ComboBox4->SetItemIndex(entry);
    if (ActivePage() == TabSheetTIFF2) {
        // The simplified page lets the compression decide the depth first.
        if (Work.TIFFCompression >= 1 && Work.TIFFCompression <= 4)
            Work.TIFFSamples = Work.TIFFBits = 1;
        else if (Work.TIFFCompression == 7) {
            Work.TIFFSamples = 3;
            Work.TIFFBits = 8;
        }
    }
    ComboBox16->SetItemIndex(compression);
    ComboBox17->SetItemIndex(TIFFColoursEntry(Work.TIFFSamples, Work.TIFFBits));

    ComboBox5->SetItemIndex(Work.GIFBits - 1);
    ComboBox18->SetItemIndex(Work.GIFBits - 1);

    ComboBox8->SetItemIndex(Work.PCXCompressed ? 1 : 0);

    const int rate = int(std::lround(Work.J2KRate * 1000));
    Edit15->SetText(IntToStr(rate));
    TrackBar1->SetPosition(rate);
    ShowSwatches();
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

void TfIOPreviews::ReduceResult(int Samples, int Bits) {
    std::vector<TRGB> &palette = PxImage2->GetIO()->Params().ColorMap;
    const int depth = Samples * Bits;
    if (depth > 8) {
        palette.clear();
        return;
    }
    const int n = 1 << depth;
    palette.assign(size_t(n), TRGB{});
    PxImage2->GetProc()->ConvertToPalette(n, palette.data(), ConvertMethod);
    PxImage2->GetIO()->Params().ColorMapCount = n;
}

namespace {
// Puts a depth into the record the encoder reads.
void SetDepth(TIOParamsVals &p, TDepth d) {
    p.SamplesPerPixel = d.Samples;
    p.BitsPerSample = d.Bits;
}
} // namespace

void TfIOPreviews::DoPreview() {
    if (!FReady)
        return;
    TPxImageIO *source = PxImage1->GetIO();
    TIOParamsVals &p = source->Params();
    TLabel *compressed = CompressedSize();
    const TKind kind = Kind(ActivePage());
    TMemoryStream stream;
    auto encode = [&](void (TPxImageIO::*Save)(TStream &), const char *Name) {
        (source->*Save)(stream);
        if (source->Aborting)
            throw EInvalidOperation(AnsiString(Name) + " encoder failed");
        compressed->SetCaption(IntToStr(stream.Size()) + " bytes");
    };
    // The other formats show the source reduced to the colours the file will have.
    auto copySource = [&] {
        PxImage2->GetImageBitmap()->Assign(PxImage1->GetImageBitmap());
        PxImage2->GetIO()->Params().ColorMap.clear();
    };
    TDepth depth{3, 8};
    try {
        switch (kind) {
        case kJPEG:
            p.JPEGQuality = Work.Quality;
            p.JPEGColorSpace = uint8_t(Work.ColorSpace);
            p.JPEGDCTMethod = uint8_t(Work.DCTMethod);
            p.JPEGOptimalHuffman = Work.OptimalHuffman;
            p.JPEGSmoothing = Work.Smoothing;
            p.JPEGProgressive = Work.Progressive;
            encode(&TPxImageIO::SaveToStreamJPEG, "JPEG");
            stream.SetPosition(0);
            PxImage2->GetIO()->LoadFromStreamJPEG(stream);
            break;
        case kJ2K:
            p.J2000Rate = Work.J2KRate;
            p.J2000ColorSpace = uint8_t(Work.J2KColorSpace);
            SetDepth(p, {3, 8});
            encode(&TPxImageIO::SaveToStreamJ2K, "JPEG 2000");
            stream.SetPosition(0);
            PxImage2->GetIO()->LoadFromStreamJ2K(stream);
            break;
        case kTIFF:
            // The caller's own LZW coders, if any, encode the preview too.
            if (FParams) {
                p.TIFFLZWEncoder = FParams->TIFFLZWEncoder;
                p.TIFFLZWDecoder = FParams->TIFFLZWDecoder;
            }
            p.TIFFCompression = Work.TIFFCompression;
            p.TIFFPhotometric = Work.TIFFPhotometric;
            depth = {Work.TIFFSamples, Work.TIFFBits};
            SetDepth(p, depth);
            encode(&TPxImageIO::SaveToStreamTIFF, "TIFF");
            copySource();
            if (Work.TIFFPhotometric <= 1 && depth.Samples == 1 && depth.Bits == 8) {
                PxImage2->GetProc()->ConvertToGray();
            } else if (Work.TIFFPhotometric < 5)
                ReduceResult(depth.Samples, depth.Bits);
            break;
        case kGIF:
            p.BitsPerSample = Work.GIFBits;
            p.SamplesPerPixel = 1;
            p.GIFInterlaced = Work.GIFInterlaced;
            encode(&TPxImageIO::SaveToStreamGIF, "GIF");
            copySource();
            ReduceResult(1, Work.GIFBits);
            break;
        case kBMP:
        case kPCX: {
            const bool bmp = kind == kBMP;
            depth = bmp ? BMPColours[std::clamp(Work.BMPColors, 0, 5)] : PCXColours[std::clamp(Work.PCXColors, 0, 3)];
            SetDepth(p, depth);
            if (bmp) {
                p.BMPCompressed = Work.BMPCompression == 1;
                encode(&TPxImageIO::SaveToStreamBMP, "BMP");
            } else {
                p.PCXCompressed = Work.PCXCompressed;
                encode(&TPxImageIO::SaveToStreamPCX, "PCX");
            }
            copySource();
            if (depth.Samples * depth.Bits <= 8)
                PxImage2->GetProc()->ConvertTo(1 << (depth.Samples * depth.Bits), ConvertMethod);
            break;
        }
        case kPNG:
        case kTGA:
            depth = PNGColours[std::clamp(kind == kPNG ? Work.PNGColors : Work.TGAColors, 0, 2)];
            SetDepth(p, depth);
            if (kind == kPNG) {
                p.PNGInterlaced = Work.PNGInterlaced;
                p.PNGFilter = uint8_t(Work.PNGFilter);
                p.PNGCompression = Work.PNGCompression;
                encode(&TPxImageIO::SaveToStreamPNG, "PNG");
            } else {
                p.TGACompressed = Work.TGACompressed;
                encode(&TPxImageIO::SaveToStreamTGA, "TGA");
            }
            copySource();
            ReduceResult(depth.Samples, depth.Bits);
            break;
        }
    } catch (const std::exception &) {
        // A setting the encoder refuses shows no size; the window stays usable.
        compressed->SetCaption("---");
    }
    PxImage2->Update();
    ProgressBar1->SetPosition(0);
    PxImage2->SetZoom(PxImage1->Zoom());
    PxImage2->SetViewXY(PxImage1->ViewX(), PxImage1->ViewY());
}

void TfIOPreviews::WriteBack() {
    if (!FParams)
        return;
    TIOParamsVals &p = *FParams;
    switch (Kind(ActivePage())) {
    case kJPEG:
        p.JPEGQuality = Work.Quality;
        p.JPEGColorSpace = uint8_t(Work.ColorSpace);
        p.JPEGDCTMethod = uint8_t(Work.DCTMethod);
        p.JPEGOptimalHuffman = Work.OptimalHuffman;
        p.JPEGSmoothing = Work.Smoothing;
        p.JPEGProgressive = Work.Progressive;
        p.FileType = ioJPEG;
        break;
    case kTIFF:
        p.TIFFCompression = Work.TIFFCompression;
        p.TIFFImageIndex = Work.TIFFImageIndex;
        p.TIFFPhotometric = Work.TIFFPhotometric;
        p.TIFFXPosition = Work.TIFFXPosition;
        p.TIFFYPosition = Work.TIFFYPosition;
        p.TIFFDocumentName = Work.TIFFDocumentName;
        p.TIFFImageDescription = Work.TIFFImageDescription;
        p.TIFFPageName = Work.TIFFPageName;
        p.TIFFPageNumber = Work.TIFFPageNumber;
        p.TIFFPageCount = Work.TIFFPageCount;
        SetDepth(p, {Work.TIFFSamples, Work.TIFFBits});
        p.FileType = ioTIFF;
        break;
    case kGIF:
        p.GIFImageIndex = Work.GIFImageIndex;
        p.GIFXPosition = Work.GIFXPosition;
        p.GIFYPosition = Work.GIFYPosition;
        p.GIFDelayTime = Work.GIFDelay;
        p.GIFTransparent = Work.GIFTransparent;
        p.GIFTranspColor = Work.GIFTranspColor;
        p.GIFInterlaced = Work.GIFInterlaced;
        p.GIFBackground = Work.GIFBackground;
        SetDepth(p, {1, Work.GIFBits});
        p.FileType = ioGIF;
        break;
    case kBMP:
        p.BMPCompressed = Work.BMPCompression == 1;
        SetDepth(p, BMPColours[std::clamp(Work.BMPColors, 0, 5)]);
        p.FileType = ioBMP;
        break;
    case kPCX:
        p.PCXCompressed = Work.PCXCompressed;
        SetDepth(p, PCXColours[std::clamp(Work.PCXColors, 0, 3)]);
        p.FileType = ioPCX;
        break;
    case kPNG:
        SetDepth(p, PNGColours[std::clamp(Work.PNGColors, 0, 2)]);
        p.PNGBackground = Work.PNGBackground;
        p.PNGInterlaced = Work.PNGInterlaced;
        p.PNGFilter = uint8_t(Work.PNGFilter);
        p.PNGCompression = Work.PNGCompression;
        p.FileType = ioPNG;
        break;
    case kTGA:
        SetDepth(p, PNGColours[std::clamp(Work.TGAColors, 0, 2)]);
        p.TGABackground = Work.TGABackground;
        p.TGACompressed = Work.TGACompressed;
        p.TGAAuthor = Work.TGAName;
        p.TGAImageID = Work.TGADescription;
        p.FileType = ioTGA;
        break;
    case kJ2K:
        SetDepth(p, {Work.J2KColorSpace == 0 ? 1 : 3, 8});
        p.J2000ColorSpace = uint8_t(Work.J2KColorSpace);
        p.J2000Rate = Work.J2KRate;
        p.FileType = ioJ2K;
        break;
    }
}

void TfIOPreviews::ApplyClick() {
    WriteBack();
    Button4->SetEnabled(false);
}

std::unique_ptr<IPxPreviewsDialog> MakeIOPreviews(TObject *Owner) {
    (void)Owner; // the window is modal and freed by its caller
    return std::make_unique<TfIOPreviews>(nullptr);
}
