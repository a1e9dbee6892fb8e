// TfIOPreviews, the "Parameters preview" window: the save parameters of one format on a page, the
// source picture beside the result of saving it with them, and the original and compressed sizes.
// The window edits working values; the parameter record changes only on OK or Apply.
//
// Pages are built for the formats whose parameters the I/O component carries here (JPEG, in full
// and simplified form, and PNG); a page set naming only other formats leaves SetPages false, so the
// caller shows nothing. The TIFF compression list's code mapping is kept beside, for its page.
#pragma once

#include "image/core/view_services.h"
#include "image/core/words/dialog_words.h"
#include "platform/ui/forms.h"

#include <cstdint>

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
    // PNG.
    TTabSheet *TabSheetPNG1;
    TComboBox *ComboBox10, *ComboBox11, *ComboBox12;
    TCheckBox *CheckBox6;
    // The size labels of the active page ("---" until known).
    TLabel *OriginalSize() const;
    TLabel *CompressedSize() const;

    // The working values.
    struct TWork {
        int Quality = 80, ColorSpace = 2, DCTMethod = 0, Smoothing = 0;
        bool OptimalHuffman = false, Progressive = false;
        int PNGColors = 2, PNGFilter = 0, PNGCompression = 5;
        bool PNGInterlaced = false;
    } Work;

  private:
    TIOParamsVals *FParams = nullptr;
    unsigned FPages = 0;
    bool FEvents = false, FReady = false;
    struct TSizes {
        TLabel *Original, *Compressed;
    };
    TSizes FJPEG1Sizes{}, FJPEG2Sizes{}, FPNGSizes{};
    TMsgLanguage FLanguage = msEnglish;
    std::vector<std::pair<TLabel *, std::pair<int, const char *>>> FCaptions;

    TSizes AddSizes(TTabSheet *Page, int Top);
    TLabel *AddLabel(TWinControl *Parent, int Word, const char *Suffix, int Left, int Top);
    void ControlChanged(bool AffectsResult, bool EnablesApply);
    void QualityTyped(TEdit *Edit, TTrackBar *Bar);
};

// Makes the window for the I/O components' DoPreviews (registered with the views).
std::unique_ptr<IPxPreviewsDialog> MakeIOPreviews(TObject *Owner);
