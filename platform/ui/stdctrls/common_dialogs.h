// The common dialogs, made of our own controls: open and save file dialogs, a folder chooser, a
// colour dialog and a font dialog. Each Execute shows a modal form whose controls have fixed names,
// so that a script answers it as a user would (the open form is Form() while Execute runs):
//   file dialogs   FolderEdit, UpButton, FileList, FileNameEdit, FilterCombo, OKButton, CancelButton
//   folder chooser FolderTree, FolderEdit, OKButton, CancelButton
//   colour dialog  ColorGrid, RedEdit, GreenEdit, BlueEdit, OKButton, CancelButton
//   font dialog    NameList, StyleList, SizeEdit, SizeList, UnderlineCheck, StrikeOutCheck, Sample,
//                  OKButton, CancelButton
#pragma once

#include "platform/ui/forms.h"

#include <memory>

class TFont;

class TCommonDialog : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCommonDialog(TComponent *AOwner);
    ~TCommonDialog() override;

    // Shows the dialog; true when the user accepted it.
    virtual bool Execute() = 0;
    AnsiString Title() const { return FTitle; }
    void SetTitle(const AnsiString &Value) { FTitle = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    // The dialog's form while Execute runs, else nullptr.
    TForm *Form() const { return FForm; }
    // An Execute that shows a window of a higher layer names that window here while it runs (nullptr
    // when it ends), so Form() and the active-dialog lookup find it as they find the dialog's own.
    void SetRunningForm(TForm *Form);

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

  protected:
    // Runs Form modally (freeing it afterwards); true for mrOk.
    bool Run(TForm *Form);

  private:
    AnsiString FTitle;
    int FHelpContext = 0;
    TForm *FForm = nullptr;
    TForm *FOuterActive = nullptr;
};

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TCommonDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TOpenDialog(TComponent *AOwner);
    ~TOpenDialog() override;

    bool Execute() override;

    AnsiString FileName() const { return FFileName; }
    void SetFileName(const AnsiString &Value) { FFileName = Value; }
    // Every chosen file (full paths); one unless ofAllowMultiSelect.
    TStrings *Files() const { return FFiles.get(); }
    // "Description|mask;mask|Description|mask" pairs.
    AnsiString Filter() const { return FFilter; }
    void SetFilter(const AnsiString &Value) { FFilter = Value; }
    // 1 for the first pair.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    AnsiString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const AnsiString &Value) { FInitialDir = Value; }
    // Added (without the dot) to a name typed without an extension.
    AnsiString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const AnsiString &Value) { FDefaultExt = Value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }

    using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;
    TCloseQueryEvent OnCanClose;
    TNotifyEvent OnFolderChange;
    TNotifyEvent OnTypeChange;
    TNotifyEvent OnSelectionChange;

  protected:
    virtual bool IsSaveDialog() const { return false; }

  private:
    AnsiString FFileName;
    std::unique_ptr<TStringList> FFiles;
    AnsiString FFilter;
    int FFilterIndex = 1;
    AnsiString FInitialDir;
    AnsiString FDefaultExt;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TOpenDialog::TOpenDialog;

  protected:
    bool IsSaveDialog() const override { return true; }
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TColorDialog(TComponent *AOwner);
    ~TColorDialog() override;

    bool Execute() override;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // "ColorA=RRGGBB" lines, kept for the caller.
    TStrings *CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(const TStrings *Value);
    TColorDialogOptions Options() const { return FOptions; }
    void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

  private:
    TColor FColor = clBlack;
    std::unique_ptr<TStringList> FCustomColors;
    TColorDialogOptions FOptions;
};

enum TFontDialogOption {
    fdAnsiOnly,
    fdTrueTypeOnly,
    fdEffects,
    fdFixedPitchOnly,
    fdForceFontExist,
    fdNoFaceSel,
    fdNoOEMFonts,
    fdNoSimulations,
    fdNoSizeSel,
    fdNoStyleSel,
    fdNoVectorFonts,
    fdShowHelp,
    fdWysiwyg,
    fdLimitSize,
    fdScalableOnly,
    fdApplyButton
};
using TFontDialogOptions = TSet<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TFontDialog(TComponent *AOwner);
    ~TFontDialog() override;

    bool Execute() override;
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value);
    TFontDialogOptions Options() const { return FOptions; }
    void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
    int MinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(int Value) { FMinFontSize = Value; }
    int MaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(int Value) { FMaxFontSize = Value; }

  private:
    std::unique_ptr<TFont> FFont;
    TFontDialogOptions FOptions{fdEffects};
    int FMinFontSize = 0;
    int FMaxFontSize = 0;
};

// The folder chooser: a tree of the folders below Root ("/" when empty) with Directory chosen at the
// start; true (and Directory set) when the user accepted.
bool SelectDirectory(const AnsiString &Caption, const AnsiString &Root, AnsiString &Directory);

// Filter text to pairs: ("HTML files", "*.htm;*.html")...
namespace stdctrls {
struct TFilterPair {
    AnsiString Description;
    AnsiString Masks;
};
std::vector<TFilterPair> ParseFilter(const AnsiString &Filter);
// True when Name matches one of the ";"-separated masks (case-insensitive, as users expect).
bool MatchesFilterMasks(const AnsiString &Name, const AnsiString &Masks);
// The dialog form being run by a common dialog (for scripts that do not hold the dialog).
TForm *ActiveCommonDialogForm();
} // namespace stdctrls

extern const TEnumInfo OpenOptionInfo;
