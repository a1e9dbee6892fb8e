// The two modal windows for the search results page: TwinSearchPageSettings edits the page's
// colours, fonts, header and footer, the lines of each result, the language and the results per
// page, and saves the project at once; TwinAdbrite edits the advertising block and its place.
// Both read the document when they open and write it back on their confirming button.
#pragma once

#include "platform/ui/forms.h"

class FflashMovie;
class TLabel;
class TSxBitBtn;
class TSxButton;
class TSxCheckBox;
class TSxColorEdit;
class TSxComboBox;
class TSxFontComboBox;
class TSxMemo;
class TSxPageControl;
class TSxPanel;
class TSxRadioButton;
class TTrackBar;

class TwinSearchPageSettings : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TSxPageControl *SxPageControl1 = nullptr;
    TSxComboBox *fontsize = nullptr;
    TSxFontComboBox *fontface = nullptr;
    TSxComboBox *fontstyle = nullptr;
    TSxColorEdit *cBK = nullptr;
    TSxColorEdit *cText = nullptr;
    TSxColorEdit *cLink = nullptr;
    TSxColorEdit *cVlink = nullptr;
    TSxColorEdit *SxColorEdit1 = nullptr;
    TSxPanel *bkpanel = nullptr;
    TLabel *lblPlain = nullptr;
    TLabel *lblLink = nullptr;
    TLabel *lblVisited = nullptr;
    TSxComboBox *SxComboBox1 = nullptr;
    TSxFontComboBox *SxFontComboBox1 = nullptr;
    TSxComboBox *SxComboBox3 = nullptr;
    TSxColorEdit *SxColorEdit3 = nullptr;
    TSxCheckBox *SxCheckBox2 = nullptr;
    TSxComboBox *SxComboBox6 = nullptr;
    TSxFontComboBox *SxFontComboBox3 = nullptr;
    TSxComboBox *SxComboBox7 = nullptr;
    TSxColorEdit *SxColorEdit4 = nullptr;
    TSxCheckBox *SxCheckBox1 = nullptr;
    TSxComboBox *SxComboBox4 = nullptr;
    TSxFontComboBox *SxFontComboBox2 = nullptr;
    TSxComboBox *SxComboBox5 = nullptr;
    TSxColorEdit *SxColorEdit2 = nullptr;
    TSxCheckBox *SxCheckBox3 = nullptr;
    TSxComboBox *SxComboBox2 = nullptr;
    TTrackBar *TrackBar2 = nullptr;
    TLabel *Label7 = nullptr;
    TSxMemo *header = nullptr;
    TSxMemo *footer = nullptr;
    TSxButton *SxButton1 = nullptr;
    TSxBitBtn *SxBitBtn1 = nullptr;

    void LoadFromDocument(const FflashMovie &Document);
    // Writes every control into the document in the window's order; a size combo without a
    // choice raises EConvertError there (the values before it are in the document already).
    void WriteToDocument(FflashMovie &Document);
    void UpdateSample();

    void SampleChange(TObject *Sender);
    void TrackBar2Change(TObject *Sender);
    void SaveClick(TObject *Sender);
    void CancelClick(TObject *Sender);

  private:
    TSxComboBox *FUnsizedCombo = nullptr;
};

class TwinAdbrite : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TSxMemo *Memo1 = nullptr;
    TSxRadioButton *rbHorizontal = nullptr;
    TSxRadioButton *rbVertical = nullptr;
    TSxRadioButton *rbTop = nullptr;
    TSxRadioButton *rbBottom = nullptr;
    TSxRadioButton *rbLeft = nullptr;
    TSxRadioButton *rbRight = nullptr;
    TSxButton *btnOk = nullptr;
    TSxButton *btnCancel = nullptr;
    TSxButton *btnSignup = nullptr;

    void LoadFromDocument(const FflashMovie &Document);
    // "top", "bottom", "left" or "right" for the checked pair; empty when none is complete.
    AnsiString CheckedPosition() const;
    void DirectionClick(TObject *Sender);
    void OkClick(TObject *Sender);
    void CancelClick(TObject *Sender);
    void SignupClick(TObject *Sender);
};

// The address behind "Signup!".
inline constexpr const char *AdvertisingSignupAddress = "https://www.quillvane.com/track.php?id=67";

// Each opens its window modally for the current document; nothing without a document.
void ShowSearchPageSettings();
void ShowAdvertising();
