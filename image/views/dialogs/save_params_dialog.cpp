#include "image/views/dialogs/save_params_dialog.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/palette_dialog.h"
#include "image/core/proc/image_proc.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/tiff_lzw.h"
#include "image/views/view/image_view.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <algorithm>
#include <cmath>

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
    auto page = [this](const char *Name, const char *Caption) { return NewPage(Name, Caption); };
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
    AddSizes(TabSheetJPEG1, 120);

    TabSheetJPEG2 = page("TabSheetJPEG2", "JPEG");
    AddLabel(TabSheetJPEG2, 38, ":", 8, 8);
    Edit16 = Put<TEdit>(this, TabSheetJPEG2, "Edit16", 100, 6, 40, 21);
    TrackBar2 = Put<TTrackBar>(this, TabSheetJPEG2, "TrackBar2", 150, 4, 250, 26);
    AddSizes(TabSheetJPEG2, 40);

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
    FFullOnly.push_back(AddLabel(TabSheetPNG1, 62, ":", 210, 8));
    Panel1 = AddSwatch(TabSheetPNG1, "Panel1", 300, 6);
    FFullOnly.insert(FFullOnly.end(), {Panel1, ComboBox11, ComboBox12, CheckBox6});
    AddSizes(TabSheetPNG1, 100);
    BuildFormatPages();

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
    WireFormatPages();
    PxImage2->GetProc()->AutoUndo = false;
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
    TSizes s;
    s.OriginalCaption = AddLabel(Page, 43, ":", 8, Top);
    s.CompressedCaption = AddLabel(Page, 44, ":", 200, Top);
    s.Original = Put<TLabel>(this, Page, "", 8, Top + 16, 150, 13);
    s.Compressed = Put<TLabel>(this, Page, "", 200, Top + 16, 150, 13);
    s.Original->SetCaption("---");
    s.Compressed->SetCaption("---");
    FSizes[Page] = s;
    return s;
}

TPanel *TfIOPreviews::AddSwatch(TTabSheet *Page, const char *Name, int Left, int Top) {
    auto *p = Put<TPanel>(this, Page, Name, Left, Top, 40, 21);
    p->SetCaption("");
    p->SetParentColor(false);
    p->OnClick = [this, p](TObject *) { SwatchClick(p); };
    return p;
}

TTabSheet *TfIOPreviews::NewPage(const char *Name, const char *Caption) {
    auto *sheet = new TTabSheet(this);
    sheet->SetName(Name);
    sheet->SetCaption(Caption);
    sheet->SetPageControl(PageControl1);
    return sheet;
}

void TfIOPreviews::BuildFormatPages() {
    auto combo = [this](TTabSheet *Page, const char *Name, int L, int T, std::initializer_list<const char *> Items) {
        auto *c = Put<TComboBox>(this, Page, Name, L, T, 110, 21);
        c->SetStyle(csDropDownList);
        FillCombo(c, Items);
        return c;
    };
    auto edit = [this](TTabSheet *Page, const char *Name, int L, int T, int W) {
        return Put<TEdit>(this, Page, Name, L, T, W, 21);
    };
    auto updown = [this](TTabSheet *Page, const char *Name, TEdit *Edit) {
        auto *u = Put<TUpDown>(this, Page, Name, Edit->Left() + Edit->Width(), Edit->Top(), 16, 21);
        u->SetMin(0);
        u->SetMax(1000);
        u->SetAssociate(Edit);
        return u;
    };
    auto swatch = [this](TTabSheet *Page, const char *Name, int L, int T) { return AddSwatch(Page, Name, L, T); };
    const std::initializer_list<const char *> gifColours = {"B/W", "4", "8", "16", "32", "64", "128", "256"};

    TabSheetTIFF1 = NewPage("TabSheetTIFF1", "TIFF");
    AddLabel(TabSheetTIFF1, 47, ":", 8, 8);
    ComboBox2 = combo(TabSheetTIFF1, "ComboBox2", 100, 4, {});
    AddLabel(TabSheetTIFF1, 48, ":", 220, 8);
    Edit1 = edit(TabSheetTIFF1, "Edit1", 310, 4, 40);
    UpDown1 = updown(TabSheetTIFF1, "UpDown1", Edit1);
    AddLabel(TabSheetTIFF1, 49, ":", 8, 32);
    ComboBox3 =
        combo(TabSheetTIFF1, "ComboBox3", 100, 28,
              {"WHITEISZERO/Gray", "BLACKISZERO/Gray", "RGB", "RGBPALETTE", "TRANSPMASK", "CMYK", "YCBCR", "CIELAB"});
    AddLabel(TabSheetTIFF1, 58, ":", 220, 32);
    ComboBox4 = combo(TabSheetTIFF1, "ComboBox4", 310, 28, {"B/W", "16", "256", "65536", "16M"});
    ComboBox4->SetWidth(90);
    AddLabel(TabSheetTIFF1, 51, ":", 8, 58);
    Edit4 = edit(TabSheetTIFF1, "Edit4", 100, 54, 110);
    AddLabel(TabSheetTIFF1, 52, ":", 220, 58);
    Edit5 = edit(TabSheetTIFF1, "Edit5", 310, 54, 90);
    AddLabel(TabSheetTIFF1, 53, ":", 8, 82);
    Edit6 = edit(TabSheetTIFF1, "Edit6", 100, 78, 110);
    AddLabel(TabSheetTIFF1, 54, ":", 220, 82);
    Edit7 = edit(TabSheetTIFF1, "Edit7", 310, 78, 30);
    AddLabel(TabSheetTIFF1, 55, "", 344, 82)->SetWidth(20);
    Edit8 = edit(TabSheetTIFF1, "Edit8", 370, 78, 30);
    AddLabel(TabSheetTIFF1, 56, ":", 8, 106)->SetWidth(115);
    Edit2 = edit(TabSheetTIFF1, "Edit2", 125, 102, 40);
    AddLabel(TabSheetTIFF1, 57, ":", 220, 106)->SetWidth(115);
    Edit3 = edit(TabSheetTIFF1, "Edit3", 340, 102, 40);
    AddSizes(TabSheetTIFF1, 134);

    TabSheetTIFF2 = NewPage("TabSheetTIFF2", "TIFF");
    AddLabel(TabSheetTIFF2, 47, ":", 8, 8);
    ComboBox16 = combo(TabSheetTIFF2, "ComboBox16", 100, 4, {});
    AddLabel(TabSheetTIFF2, 58, ":", 220, 8);
    ComboBox17 = combo(TabSheetTIFF2, "ComboBox17", 310, 4, {"2", "16", "256", "65536", "16777216"});
    ComboBox17->SetWidth(90);
    AddSizes(TabSheetTIFF2, 61);

    TabSheetGIF1 = NewPage("TabSheetGIF1", "GIF");
    AddLabel(TabSheetGIF1, 58, ":", 8, 8);
    ComboBox5 = combo(TabSheetGIF1, "ComboBox5", 100, 4, gifColours);
    AddLabel(TabSheetGIF1, 48, ":", 220, 8);
    Edit9 = edit(TabSheetGIF1, "Edit9", 310, 4, 40);
    UpDown2 = updown(TabSheetGIF1, "UpDown2", Edit9);
    CheckBox4 = Put<TCheckBox>(this, TabSheetGIF1, "CheckBox4", 8, 32, 120, 17);
    AddLabel(TabSheetGIF1, 60, ":", 220, 34);
    Panel3 = swatch(TabSheetGIF1, "Panel3", 310, 30);
    CheckBox5 = Put<TCheckBox>(this, TabSheetGIF1, "CheckBox5", 8, 58, 120, 17);
    AddLabel(TabSheetGIF1, 62, ":", 220, 60);
    Panel4 = swatch(TabSheetGIF1, "Panel4", 310, 56);
    AddLabel(TabSheetGIF1, 63, ":", 8, 88);
    Edit10 = edit(TabSheetGIF1, "Edit10", 100, 84, 40);
    AddLabel(TabSheetGIF1, 64, ":", 150, 88)->SetWidth(70);
    Edit11 = edit(TabSheetGIF1, "Edit11", 222, 84, 40);
    AddLabel(TabSheetGIF1, 65, ":", 272, 88)->SetWidth(50);
    Edit12 = edit(TabSheetGIF1, "Edit12", 324, 84, 30);
    Put<TLabel>(this, TabSheetGIF1, "", 358, 88, 45, 13)->SetCaption("1/100 s");
    AddSizes(TabSheetGIF1, 122);

    TabSheetGIF2 = NewPage("TabSheetGIF2", "GIF");
    AddLabel(TabSheetGIF2, 58, ":", 8, 8);
    ComboBox18 = combo(TabSheetGIF2, "ComboBox18", 100, 4, gifColours);
    AddSizes(TabSheetGIF2, 61);

    TabSheetBMP1 = NewPage("TabSheetBMP1", "BMP");
    AddLabel(TabSheetBMP1, 47, ":", 8, 8);
    ComboBox6 = combo(TabSheetBMP1, "ComboBox6", 100, 4, {"UNCOMPRESSED", "RLE"});
    AddLabel(TabSheetBMP1, 58, ":", 8, 34);
    ComboBox7 = combo(TabSheetBMP1, "ComboBox7", 100, 30, {"B/W", "16", "256", "65536", "16M", "16M (32bit)"});
    AddSizes(TabSheetBMP1, 100);

    TabSheetPCX1 = NewPage("TabSheetPCX1", "PCX");
    AddLabel(TabSheetPCX1, 47, ":", 8, 8);
    ComboBox8 = combo(TabSheetPCX1, "ComboBox8", 100, 4, {"UNCOMPRESSED", "RLE"});
    AddLabel(TabSheetPCX1, 58, ":", 8, 34);
    ComboBox9 = combo(TabSheetPCX1, "ComboBox9", 100, 30, {"B/W", "16", "256", "16M"});
    AddSizes(TabSheetPCX1, 100);

    TabSheetTGA1 = NewPage("TabSheetTGA1", "TGA");
    AddLabel(TabSheetTGA1, 58, ":", 8, 8);
    ComboBox14 = combo(TabSheetTGA1, "ComboBox14", 100, 4, {"B/W", "256", "16M"});
    FFullOnly.push_back(AddLabel(TabSheetTGA1, 62, ":", 220, 8));
    Panel5 = swatch(TabSheetTGA1, "Panel5", 310, 4);
    CheckBox1 = Put<TCheckBox>(this, TabSheetTGA1, "CheckBox1", 8, 34, 150, 17);
    FFullOnly.push_back(AddLabel(TabSheetTGA1, 51, ":", 8, 62));
    Edit13 = edit(TabSheetTGA1, "Edit13", 100, 58, 200);
    FFullOnly.push_back(AddLabel(TabSheetTGA1, 52, ":", 8, 86));
    Edit14 = edit(TabSheetTGA1, "Edit14", 100, 82, 200);
    FFullOnly.insert(FFullOnly.end(), {Panel5, Edit13, Edit14});
    AddSizes(TabSheetTGA1, 120);

    TabSheetJ20001 = NewPage("TabSheetJ20001", "JPEG2000");
    AddLabel(TabSheetJ20001, 123, ":", 8, 8);
    Edit15 = edit(TabSheetJ20001, "Edit15", 100, 6, 40);
    TrackBar1 = Put<TTrackBar>(this, TabSheetJ20001, "TrackBar1", 150, 4, 250, 26);
    TrackBar1->SetMin(0);
    TrackBar1->SetMax(1000);
    TrackBar1->SetFrequency(20);
    FFullOnly.push_back(AddLabel(TabSheetJ20001, 49, ":", 8, 40));
    ComboBox15 = combo(TabSheetJ20001, "ComboBox15", 100, 36, {"GrayScale", "RGB", "YCbCr"});
    FFullOnly.push_back(ComboBox15);
    AddSizes(TabSheetJ20001, 100);
}

void TfIOPreviews::WireFormatPages() {
    // A pick or a tick goes into its working value and counts as a change of the result.
    auto combo = [this](TComboBox *C, int &Value) {
        C->OnChange = [this, C, &Value](TObject *) {
            if (!FEvents || C->ItemIndex() < 0)
                return;
            Value = C->ItemIndex();
            ControlChanged(true, true);
        };
    };
    auto check = [this](TCheckBox *C, bool &Value) {
        C->OnClick = [this, C, &Value](TObject *) {
            if (!FEvents)
                return;
            Value = C->Checked();
            if (C == CheckBox4)
                ShowSwatches();
            ControlChanged(true, true);
        };
    };
    // Numbers read a non-number as 0; texts and positions leave the result alone.
    auto typed = [this](TEdit *E, std::function<void(const AnsiString &)> Read) {
        E->OnChange = [this, E, Read](TObject *) {
            if (!FEvents)
                return;
            Read(E->Text());
            ControlChanged(false, true);
        };
    };
    auto number = [typed](TEdit *E, int &Value, int High) {
        typed(E, [&Value, High](const AnsiString &T) { Value = EditNumber(T, 0, 0, High); });
    };
    auto text = [typed](TEdit *E, AnsiString &Value) { typed(E, [&Value](const AnsiString &T) { Value = T; }); };
    combo(ComboBox1, Work.DCTMethod);
    combo(ComboBox13, Work.ColorSpace);
    combo(ComboBox10, Work.PNGColors);
    combo(ComboBox11, Work.PNGFilter);
    combo(ComboBox12, Work.PNGCompression);
    check(CheckBox2, Work.OptimalHuffman);
    check(CheckBox3, Work.Progressive);
    check(CheckBox6, Work.PNGInterlaced);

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
    number(Edit1, Work.TIFFImageIndex, 1000);
    number(Edit2, Work.TIFFXPosition, 1000000);
    number(Edit3, Work.TIFFYPosition, 1000000);
    text(Edit4, Work.TIFFDocumentName);
    text(Edit5, Work.TIFFImageDescription);
    text(Edit6, Work.TIFFPageName);
    number(Edit7, Work.TIFFPageNumber, 65535);
    number(Edit8, Work.TIFFPageCount, 65535);
    ComboBox16->OnChange = [this](TObject *) { SimplifiedTIFFChanged(true); };
    ComboBox17->OnChange = [this](TObject *) { SimplifiedTIFFChanged(false); };

    for (TComboBox *c : {ComboBox5, ComboBox18})
        c->OnChange = [this, c](TObject *) {
            if (!FEvents || c->ItemIndex() < 0)
                return;
            Work.GIFBits = c->ItemIndex() + 1;
            ControlChanged(true, true);
        };
    number(Edit9, Work.GIFImageIndex, 1000);
    check(CheckBox4, Work.GIFTransparent);
    check(CheckBox5, Work.GIFInterlaced);
    number(Edit10, Work.GIFXPosition, 65535);
    number(Edit11, Work.GIFYPosition, 65535);
    number(Edit12, Work.GIFDelay, 65535);

    combo(ComboBox6, Work.BMPCompression);
    combo(ComboBox7, Work.BMPColors);
    ComboBox8->OnChange = [this](TObject *) {
        if (!FEvents || ComboBox8->ItemIndex() < 0)
            return;
        Work.PCXCompressed = ComboBox8->ItemIndex() == 1;
        ControlChanged(true, true);
    };
    combo(ComboBox9, Work.PCXColors);
    combo(ComboBox14, Work.TGAColors);
    check(CheckBox1, Work.TGACompressed);
    text(Edit13, Work.TGAName);
    text(Edit14, Work.TGADescription);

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
    combo(ComboBox15, Work.J2KColorSpace);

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
        dialog.CancelButton->SetCaption("&" + GetDialogWord(4, FLanguage));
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
    CheckBox4->SetCaption(GetDialogWord(59, Language) + ":");
    CheckBox5->SetCaption(GetDialogWord(61, Language) + ":");
    CheckBox1->SetCaption(GetDialogWord(47, Language) + ":");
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
    Edit1->SetText(IntToStr(Work.TIFFImageIndex));
    Edit2->SetText(IntToStr(Work.TIFFXPosition));
    Edit3->SetText(IntToStr(Work.TIFFYPosition));
    Edit4->SetText(Work.TIFFDocumentName);
    Edit5->SetText(Work.TIFFImageDescription);
    Edit6->SetText(Work.TIFFPageName);
    Edit7->SetText(IntToStr(Work.TIFFPageNumber));
    Edit8->SetText(IntToStr(Work.TIFFPageCount));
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
    Edit9->SetText(IntToStr(Work.GIFImageIndex));
    CheckBox4->SetChecked(Work.GIFTransparent);
    CheckBox5->SetChecked(Work.GIFInterlaced);
    Edit10->SetText(IntToStr(Work.GIFXPosition));
    Edit11->SetText(IntToStr(Work.GIFYPosition));
    Edit12->SetText(IntToStr(Work.GIFDelay));

    ComboBox6->SetItemIndex(Work.BMPCompression);
    ComboBox7->SetItemIndex(Work.BMPColors);
    ComboBox8->SetItemIndex(Work.PCXCompressed ? 1 : 0);
    ComboBox9->SetItemIndex(Work.PCXColors);
    ComboBox14->SetItemIndex(Work.TGAColors);
    CheckBox1->SetChecked(Work.TGACompressed);
    Edit13->SetText(Work.TGAName);
    Edit14->SetText(Work.TGADescription);

    const int rate = int(std::lround(Work.J2KRate * 1000));
    Edit15->SetText(IntToStr(rate));
    TrackBar1->SetPosition(rate);
    ComboBox15->SetItemIndex(Work.J2KColorSpace);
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
