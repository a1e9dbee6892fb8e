// TwMain, the main window: the tool bar and menus with the program's commands, the design surface
// (a scroll box holding the open document) and the "Settings" tab whose editor panels edit the
// document and its selected widget. It makes and replaces the document, asks to save changes,
// and routes each editor's change into the document; the document fills the editors back through
// the FflashEditorHost interface.
#pragma once

#include "app/document/flash_movie.h"
#include "platform/ui/forms.h"

class TAction;
class TActionList;
class TComboBox;
class TImage;
class TImageList;
class TLabel;
class TMainMenu;
class TMenuItem;
class TPAppSettings;
class TPopupMenu;
class TScrollBox;
class TSingleInstance;
class TSxBitBtn;
class TSxCheckBox;
class TSxColorEdit;
class TSxComboBox;
class TSxEdit;
class TSxFontComboBox;
class TSxPageControl;
class TSxPanel;
class TSxSpinEdit;
class TSxTabSheet;
class TSxToolbar;
class TSxToolButton;
class TSxOpenDialog;
class TSxSaveDialog;
class TSpeedButton;
class TOpenPxImageDialog;
namespace document {
template <class W> struct TSettingTable;
}
class TSavePxImageDialog;
class TPxImageIO;

class TwMain : public TForm, public FflashEditorHost {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TwMain(TComponent *AOwner);
    ~TwMain() override;

    // --- the form's components ------------------------------------------------------------------
    TSxToolbar *SxToolbar3 = nullptr;
    TSxToolButton *btnAdBrite = nullptr;
    TSxToolButton *btnAdvanced = nullptr;
    TScrollBox *moviePanel = nullptr;
    TSxPageControl *SxPageControl2 = nullptr;
    TSxTabSheet *TabSheet2 = nullptr;
    TSxPanel *mainPanel = nullptr;
    TSxPanel *tfPanel = nullptr;
    TSxPanel *buttonPanel = nullptr;
    TSxSpinEdit *SxSpinEdit4 = nullptr;
    TSxSpinEdit *SxSpinEdit5 = nullptr;
    TComboBox *ComboBox2 = nullptr;
    TSxPanel *Panel5 = nullptr;
    TSxPanel *Panel6 = nullptr;
    TSxPanel *imgPanel = nullptr;
    TSxColorEdit *SxColorEdit10 = nullptr;
    TSxColorEdit *SxColorEdit11 = nullptr;
    TSxColorEdit *SxColorEdit12 = nullptr;
    TSxCheckBox *SxCheckBox2 = nullptr;
    TSxCheckBox *SxCheckBox3 = nullptr;
    TSxColorEdit *SxColorEdit8 = nullptr;
    TSxBitBtn *BitBtn1 = nullptr;
    TSxFontComboBox *SxFontComboBox2 = nullptr;
    TSxColorEdit *SxColorEdit4 = nullptr;
    TSxComboBox *SxComboBox4j = nullptr;
    TSxColorEdit *SxColorEdit5 = nullptr;
    TSxEdit *SxEdit1 = nullptr;
    TSxFontComboBox *SxFontComboBox3 = nullptr;
    TSxColorEdit *SxColorEdit6 = nullptr;
    TSxComboBox *SxComboBox5 = nullptr;
    TSxComboBox *SxComboBox6 = nullptr;
    TSxBitBtn *BitBtn2 = nullptr;
    TSxBitBtn *BitBtn3 = nullptr;
    TSpeedButton *SpeedButton2 = nullptr;
    TSpeedButton *SpeedButton3 = nullptr;
    TImage *Image2 = nullptr;
    TImage *Image3 = nullptr;
    TImage *Image4 = nullptr;
    TImage *Image5 = nullptr;
    TActionList *ActionList1 = nullptr;
    TAction *actionNew = nullptr;
    TAction *actionOpen = nullptr;
    TAction *actionSaveAs = nullptr;
    TAction *actionPublish = nullptr;
    TAction *actionPreview = nullptr;
    TAction *actionSpider = nullptr;
    TAction *actionHTMLSettings = nullptr;
    TAction *actionHelp = nullptr;
    TAction *actionOnlineHelp = nullptr;
    TAction *actionContactUs = nullptr;
    TAction *actionAbout = nullptr;
    TAction *actionExit = nullptr;
    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *ShowTipsOnStartup = nullptr;
    TPopupMenu *AdvancedMenu = nullptr;
    TSxOpenDialog *openXMLdialog = nullptr;
    TSxSaveDialog *saveXMLdialog = nullptr;
    TImageList *ToolImages = nullptr;
    // The image and sound pickers (made when the window is created).
    TOpenPxImageDialog *OpenImage2 = nullptr;
    TOpenPxImageDialog *openimage = nullptr;
    TSavePxImageDialog *SaveImageDialog = nullptr;
    TPxImageIO *PxImageIO1 = nullptr;
    TSxOpenDialog *snddialog = nullptr;
    TPAppSettings *PAppSettings1 = nullptr;
    TSingleInstance *SingleInstance1 = nullptr;

    // --- operations -----------------------------------------------------------------------------
    // New document; with a sender (the user chose New) the scan window follows.
    void NewDocument(TObject *Sender);
    void OpenProject();
    // Opens the project at Path as Open does after its dialog.
    void OpenProjectFile(const AnsiString &Path);
    // The save question: false for Cancel, and for Yes when the save did not happen.
    bool AskSaveChanges();
    // The caption: the project's name with "*" while it has unsaved changes, then the program's
    // title; the title alone for an untitled document without changes. Kept up to date at idle.
    AnsiString TitleText() const;
    void UpdateTitle();

    // Stand-ins for the file dialogs (true with a path, false: cancelled); unset, the dialogs run.
    std::function<bool(AnsiString &Path)> OnChooseProjectFile;
    std::function<bool(const AnsiString &InitialFolder, const AnsiString &FileName, AnsiString &Chosen)>
        OnChooseSaveFile;

    // --- FflashEditorHost -------------------------------------------------------------------------
    void LoadDocumentEditors(FflashMovie &Document) override;
    void LoadTextFieldEditors(FflashTextField &Field) override;
    void LoadButtonEditors(FflashButton &Button) override;
    void ShowWidgetPanel(TWidgetPanel Panel) override;
    void RunSiteScan() override;
    void ShowFilesToUpload() override;
    void RenewScanWindow() override;
    void ShowPreview(const AnsiString &PageFile, int Width, int Height) override;

    // --- published handlers ------------------------------------------------------------------------
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormResize(TObject *Sender);
    void actionNewExecute(TObject *Sender);
    void actionOpenExecute(TObject *Sender);
    void actionSaveAsExecute(TObject *Sender);
    void actionPublishExecute(TObject *Sender);
    void actionPreviewExecute(TObject *Sender);
    void actionSpiderExecute(TObject *Sender);
    void actionHTMLSettingsExecute(TObject *Sender);
    void actionHelpExecute(TObject *Sender);
    void actionOnlineHelpExecute(TObject *Sender);
    void actionContactUsExecute(TObject *Sender);
    void actionAboutExecute(TObject *Sender);
    void actionExitExecute(TObject *Sender);
    void AdBriteClick(TObject *Sender);
    void GetCodeClick(TObject *Sender);
    void ShowTipsOnStartupClick(TObject *Sender);
    void WidthChange(TObject *Sender);
    void HeightChange(TObject *Sender);
    void StyleChange(TObject *Sender);
    void SolidColorChange(TObject *Sender);
    void GradientColor1Change(TObject *Sender);
    void GradientColor2Change(TObject *Sender);
    void ShowBorderClick(TObject *Sender);
    void DashedClick(TObject *Sender);
    void BorderColorChange(TObject *Sender);
    void BackgroundImageClick(TObject *Sender);
    void TextFieldFontChange(TObject *Sender);
    void TextFieldFontColorChange(TObject *Sender);
    void TextFieldStyleChange(TObject *Sender);
    void TextFieldBackColorChange(TObject *Sender);
    void ButtonLabelChange(TObject *Sender);
    void ButtonFontChange(TObject *Sender);
    void ButtonFontColorChange(TObject *Sender);
    void ButtonFontSizeChange(TObject *Sender);
    void ButtonStyleChange(TObject *Sender);
    void ButtonImageClick(TObject *Sender);
    void ButtonSoundClick(TObject *Sender);
    void ClearImageClick(TObject *Sender);
    void ClearSoundClick(TObject *Sender);

  private:
    // The document when an editor change may act on it (not while editors are being filled).
    FflashMovie *EditableDocument() const;
    template <class W> W *SelectedAs() const;
    bool ChooseProjectFile(AnsiString &Path);
    bool ChooseSaveFile(const AnsiString &InitialFolder, const AnsiString &FileName, AnsiString &Chosen);
    void ShowFillPanel(const FflashMovie &Document);
    // Fills the editors of a settings table from Object; takes one editor's value into Object.
    template <class W> void LoadSettingEditors(const document::TSettingTable<W> &Table, const W &Object);
    template <class W>
    void TakeSettingEditor(const document::TSettingTable<W> &Table, W &Object, const TComponent *Editor);
    void MakeToolImages();
    void MakePickers();
    // Runs Dialog and gives the picture to use: the picked file when it serves as it is, else the
    // converted copy the user names ("" when that is cancelled). False when nothing was picked.
    bool PickImage(TOpenPxImageDialog *Dialog, AnsiString &Result);
    void CloseCurrentDocument();
    bool FStartWindowsShown = false;
};

extern TwMain *wMain;

// The title of the program's windows.
inline constexpr const char *ProgramTitle = "Quillvane Flash Farrowdex 4.0";
// Applies a style combo's index to a widget: the weight first, then the style; -1 changes nothing.
void ApplyStyleIndex(FflashLabelBase &Widget, int Index);
