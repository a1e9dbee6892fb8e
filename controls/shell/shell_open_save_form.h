// The suite's open/save window: a places bar, a folder combo with the way up, a folder tree that
// can be shown beside the shell list, the file-name box and the file types. The user picks or types one or several
// names; the accept button checks them against the options (a typed folder is opened, a pattern filters the list, a
// default extension is added, existing and missing files are asked about or refused) and leaves the accepted full paths
// in FileNames.
#pragma once

#include "controls/shell/open_save_rules.h"
#include "controls/shell/shell_list.h"
#include "controls/sx_dialogs.h"
#include "platform/ui/forms.h"

class TSxComboBox;
class TSxShellCombo;
class TSxShellTree;
class TSxSplitter;
class TSxToolButton;
class TImageList;
class TPanel;
class TEdit;
class TButton;
class TCheckBox;
class TLabel;
class TMenuItem;
class TPopupMenu;

class TSxShellOpenSaveForm : public TForm {
  public:
    explicit TSxShellOpenSaveForm(TComponent *AOwner);
    ~TSxShellOpenSaveForm() override;

    TSxOpenSaveOptions Options() const { return FOptions; }
    void SetOptions(TSxOpenSaveOptions Value);
    void SetFilter(const AnsiString &Value);
    // 1-based; 0 when there are no types.
    int FilterIndex() const;
    void SetFilterIndex(int Value);
    // Also points the list at the folder at once.
    void SetInitialDir(const AnsiString &Value);
    void SetDefaultExt(const AnsiString &Value) { FDefaultExt = Value; }
    // Before the window was shown: the typed text; afterwards the first accepted name.
    AnsiString FileName() const;
    void SetFileName(const AnsiString &Value);
    const std::vector<AnsiString> &FileNames() const { return FAccepted; }
    // The accept button's caption ("&Open", "&Save").
    void SetAcceptCaption(const AnsiString &Value);
    // The text in the file-name box.
    AnsiString FileNameText() const;
    // That text as a path in the listed folder ("" when the box is empty).
    AnsiString TypedPath() const;

    // The splitter between tree and list.
    int SplitterPos() const;
    void SetSplitterPos(int Value);
    // Shows the folder tree beside the list (only with osoAllowTree when asked by the user).
    void ShowTree(bool On);
    bool TreeShown() const;

    TSxShellList *ShellList() const { return FShellList; }
    TSxShellTree *ShellTree() const { return FShellTree; }
    TSxShellCombo *ShellCombo() const { return FShellCombo; }
    TSxComboBox *FileTypesCbx() const { return FFileTypesCbx; }

    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormClose;
    TNotifyEvent OnTypeChanged;
    TNotifyEvent OnFolderChanged;
    TNotifyEvent OnSelectionChanged;
    // Asked once the typed names passed the checks (FileNames holds them); false keeps the window open.
    std::function<void(TObject *Sender, bool &CanClose)> OnFileOk;
    // The Help button's request, passed on; unanswered requests are not handled.
    TSxHelpEvent OnHelp;

  protected:
    void DoShow() override;
    void DoHide() override;
    bool CloseQuery() override;
    void Resize() override;

  private:
    void BuildControls();
    void BuildPlaces();
    void Layout();
    void FormKeyDown(unsigned short &Key, TShiftState Shift);
    void JumpTo(int SpecialFolder);
    void ViewBtnClick(TViewStyle Style);
    void CreateNewFolderBtnClick();
    void MakeListPopup();
    void HelpBtnClick();
    void TypeChanged();
    void SelectionToName();
    void FolderChanged();
    bool ValidateFileNames(const AnsiString &Text);
    bool NavigateIfFolder(const AnsiString &Path);
    bool Message(const AnsiString &Text, TShellMessageKind Kind);

    TSxOpenSaveOptions FOptions;
    std::vector<TFilterItem> FTypes;
    AnsiString FInitialDir, FDefaultExt;
    AnsiString FWildcard; // a pattern the user typed, filtering the list
    std::vector<AnsiString> FAccepted;
    bool FShown = false;
    bool FNameFromList = false;
    bool FSettingName = false;

    std::unique_ptr<TImageList> FGlyphs;
    TPanel *FPnlJumps = nullptr;
    TLabel *FLookInTxt = nullptr;
    TSxShellCombo *FShellCombo = nullptr;
    TSxToolButton *FUpOneLevelBtn = nullptr;
    TSxToolButton *FShowDesktopBtn = nullptr;
    TSxToolButton *FCreateNewFolderBtn = nullptr;
    TSxToolButton *FShowTreeBtn = nullptr;
    TSxToolButton *FListBtn = nullptr;
    TSxToolButton *FDetailsBtn = nullptr;
    TPopupMenu *FLvPopup = nullptr;
    std::vector<std::pair<TMenuItem *, TViewStyle>> FViewItems;
    TSxSplitter *FSplitter = nullptr;
    TSxShellTree *FShellTree = nullptr;
    TSxShellList *FShellList = nullptr;
    TLabel *FFileNameTxt = nullptr;
    TLabel *FFilesOfTypeTxt = nullptr;
    TEdit *FFileNameEdt = nullptr;
    TSxComboBox *FFileTypesCbx = nullptr;
    TButton *FOpenBtn = nullptr;
    TButton *FCancelBtn = nullptr;
    TCheckBox *FReadOnlyChk = nullptr;
    TButton *FHelpBtn = nullptr;
};
