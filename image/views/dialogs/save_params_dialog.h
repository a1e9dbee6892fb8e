// TfIOPreviews, the "Parameters preview" window: the save parameters of one format on a page, the
// source picture beside the result of saving it with them, and the original and compressed sizes.
// The window edits working values; the parameter record changes only on OK or Apply.
//
// JPEG, TIFF and GIF have a full and a simplified page; BMP, PCX, PNG, TGA and JPEG 2000 one page
// each, trimmed in the simplified form. A page set naming no page leaves SetPages false, so the
// caller shows nothing.
#pragma once

#include "image/core/util/pixel_helpers.h"
#include "image/core/view_services.h"
#include "image/core/words/dialog_words.h"
#include "platform/ui/forms.h"

#include <cstdint>
#include <map>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TTabSheet;
class TTrackBar;
class TUpDown;
class TPxImageView;
class TPxBitmap;

// Page bits of a parameter page set (the format registry's DialogPages).
enum : unsigned {
    ppAll = 1,
    ppCurrent = 2,
    ppJPEG = 4,
    ppTIFF = 8,
    ppGIF = 16,
    ppBMP = 32,
    ppPCX = 64,
    ppPNG = 128,
    ppTGA = 256,
    ppJ2K = 512
};

// The TIFF compression list ("UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX", ["LZW",]
// "JPEG", "PACKBITS"): list index of a compression code and back, with or without the LZW encoder.
int TIFFCompressionToIndex(int Code, bool HasLZW);
int TIFFIndexToCompression(int Index, bool HasLZW);
// A numeric edit's text: its number, else Default; clamped to Low..High.
int EditNumber(const AnsiString &Text, int Default, int Low, int High);

// The simplified form's layout at Ppi pixels per inch: the check box's top, the page control's
// height and the form's height.
struct TSimplifiedLayout {
    int LockTop, PagesHeight, FormHeight;
};
TSimplifiedLayout SimplifiedLayout(int Ppi);

class TfIOPreviews : public TForm, public IPxPreviewsDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TfIOPreviews(TComponent *AOwner);
    ~TfIOPreviews() override;

    // --- IPxPreviewsDialog ---
    void SetLanguage(TMsgLanguage Language) override;
    bool SetPages(unsigned Pages) override;
    void SetParams(TIOParamsVals *Params) override { FParams = Params; }
    void SetPreviewImage(TPxBitmap *Image) override;
    void SetOptions(bool LockPreview, bool ApplyButton, bool Simplified, TFont *Font) override;
    int ShowModal() override;

    bool Simplified = false;
    bool LockPreviewDefault = true;
    // The dithering switch of the result's colour reductions.
    uint8_t ConvertMethod = 1;
    // Prepares the pages as the window's opening does (ShowModal runs it first).
    void Activate();
    void LoadParams();
    void ShowParams();
    void DoPreview();
    // OK's write-back of the active page into the record.
    void WriteBack();
    void ApplyClick();
    unsigned Pages() const { return FPages; }
    TTabSheet *ActivePage() const;

    TButton *Button1, *Button2, *Button3, *Button4;
    TPanel *Panel2;
    TLabel *Label1, *Label2;
    TPxImageView *PxImage1, *PxImage2;
    TProgressBar *ProgressBar1;
    TPageControl *PageControl1;
    TCheckBox *chkLockPreview;
    // JPEG, full.
    TTabSheet *TabSheetJPEG1;
    TEdit *Edit22, *Edit23;
    TTrackBar *TrackBar13;
    TUpDown *UpDown11;
    TComboBox *ComboBox1, *ComboBox13;
    TCheckBox *CheckBox2, *CheckBox3;
    // JPEG, simplified.
    TTabSheet *TabSheetJPEG2;
    TEdit *Edit16;
    TTrackBar *TrackBar2;
    // TIFF, full.
    TTabSheet *TabSheetTIFF1;
    TComboBox *ComboBox2, *ComboBox3, *ComboBox4;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    TUpDown *UpDown1;
    // TIFF, simplified.
    TTabSheet *TabSheetTIFF2;
    TComboBox *ComboBox16, *ComboBox17;
    // GIF, full.
    TTabSheet *TabSheetGIF1;
    TComboBox *ComboBox5;
    TEdit *Edit9, *Edit10, *Edit11, *Edit12;
    TUpDown *UpDown2;
    TCheckBox *CheckBox4, *CheckBox5;
    TPanel *Panel3, *Panel4;
    // GIF, simplified.
    TTabSheet *TabSheetGIF2;
    TComboBox *ComboBox18;
    // BMP.
    TTabSheet *TabSheetBMP1;
    TComboBox *ComboBox6, *ComboBox7;
    // PCX.
    TTabSheet *TabSheetPCX1;
    TComboBox *ComboBox8, *ComboBox9;
    // PNG.
    TTabSheet *TabSheetPNG1;
    TComboBox *ComboBox10, *ComboBox11, *ComboBox12;
    TCheckBox *CheckBox6;
    TPanel *Panel1;
    // TGA.
    TTabSheet *TabSheetTGA1;
    TComboBox *ComboBox14;
    TCheckBox *CheckBox1;
    TPanel *Panel5;
    TEdit *Edit13, *Edit14;
    // JPEG 2000.
    TTabSheet *TabSheetJ20001;
    TEdit *Edit15;
    TTrackBar *TrackBar1;
    TComboBox *ComboBox15;
    // The size labels of the active page ("---" until known).
    TLabel *OriginalSize() const;
    TLabel *CompressedSize() const;

    // The working values.
    struct TWork {
        int Quality = 80, ColorSpace = 2, DCTMethod = 0, Smoothing = 0;
        bool OptimalHuffman = false, Progressive = false;
        int PNGColors = 2, PNGFilter = 0, PNGCompression = 5;
        bool PNGInterlaced = false;
        TRGB PNGBackground{0, 0, 0};
        int TIFFCompression = 0, TIFFImageIndex = 0, TIFFPhotometric = 2, TIFFXPosition = 0, TIFFYPosition = 0;
        int TIFFPageNumber = 0, TIFFPageCount = 0, TIFFSamples = 3, TIFFBits = 8;
        AnsiString TIFFDocumentName, TIFFImageDescription, TIFFPageName;
        int GIFImageIndex = 0, GIFXPosition = 0, GIFYPosition = 0, GIFDelay = 0, GIFBits = 8;
        bool GIFTransparent = false, GIFInterlaced = false;
        TRGB GIFTranspColor{0, 0, 0}, GIFBackground{0, 0, 0};
        int BMPCompression = 0, BMPColors = 4;
        bool PCXCompressed = true;
        int PCXColors = 3;
        int TGAColors = 2;
        TRGB TGABackground{0, 0, 0};
        bool TGACompressed = true;
        AnsiString TGAName, TGADescription;
        double J2KRate = 1.0;
        int J2KColorSpace = 1;
    } Work;

    // The colour swatches' clicks: a palette of the result for GIF, the colour dialog otherwise.
    void SwatchClick(TPanel *Swatch);

  private:
    TIOParamsVals *FParams = nullptr;
    unsigned FPages = 0;
    bool FEvents = false, FReady = false;
    struct TSizes {
        TLabel *Original, *Compressed, *OriginalCaption, *CompressedCaption;
    };
    std::map<const TTabSheet *, TSizes> FSizes;
    // Controls the simplified form hides.
    std::vector<TControl *> FFullOnly;
    enum TKind { kJPEG, kTIFF, kGIF, kBMP, kPCX, kPNG, kTGA, kJ2K };
    TKind Kind(const TTabSheet *Page) const;
    TMsgLanguage FLanguage = msEnglish;
    std::vector<std::pair<TControl *, std::pair<int, const char *>>> FCaptions;

    // The form's component of that name and class; a form without it raises EComponentError.
    template <class C> C *Named(const AnsiString &Name) const;
    void ControlChanged(bool AffectsResult, bool EnablesApply);
    void QualityTyped(TEdit *Edit, TTrackBar *Bar);
    void WireFormatPages();
    void TIFFColoursChosen(int Entry);
    void SimplifiedTIFFChanged(bool CompressionChosen);
    void ReduceResult(int Samples, int Bits);
    void ShowSwatches();
};

// Makes the window for the I/O components' DoPreviews (registered with the views).
std::unique_ptr<IPxPreviewsDialog> MakeIOPreviews(TObject *Owner);
