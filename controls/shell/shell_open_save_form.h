// The suite's open/save window: a folder combo with the way up, a shell list, the file-name box and
// the file types. The user picks or types one or several names; the accept button checks them
// against the options (a typed folder is opened, a pattern filters the list, a default extension
// is added, existing and missing files are asked about or refused) and leaves the accepted full
// paths in FileNames.
#pragma once

#include "controls/shell/open_save_rules.h"
#include "controls/shell/shell_list.h"
#include "platform/ui/forms.h"

class TSxComboBox;
class TSxCustomImageComboBox;
class TEdit;
class TButton;
class TCheckBox;
class TLabel;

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
    void SetInitialDir(const AnsiString &Value) { FInitialDir = Value; }
    void SetDefaultExt(const AnsiString &Value) { FDefaultExt = Value; }
    // Before the window was shown: the typed text; afterwards the first accepted name.
    AnsiString FileName() const;
    void SetFileName(const AnsiString &Value);
    const std::vector<AnsiString> &FileNames() const { return FAccepted; }
    // The accept button's caption ("&Open", "&Save").
    void SetAcceptCaption(const AnsiString &Value);
    // The text in the file-name box.
    AnsiString FileNameText() const;

    TSxShellList *ShellList() const { return FShellList; }
    TSxCustomImageComboBox *ShellCombo() const { return FShellCombo; }
    TSxComboBox *FileTypesCbx() const { return FFileTypesCbx; }

    TNotifyEvent OnTypeChanged;
    TNotifyEvent OnFolderChanged;
    TNotifyEvent OnSelectionChanged;

  protected:
    void DoShow() override;
    void DoHide() override;
    bool CloseQuery() override;

  private:
    void BuildControls();
    void Layout();
    void TypeChanged();
    void SelectionToName();
    void FolderChanged();
    void FillShellCombo();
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

    TLabel *FLookInTxt = nullptr;
    TSxCustomImageComboBox *FShellCombo = nullptr;
    TButton *FUpOneLevelBtn = nullptr;
    TButton *FCreateNewFolderBtn = nullptr;
    TButton *FListBtn = nullptr;
    TButton *FDetailsBtn = nullptr;
    TSxShellList *FShellList = nullptr;
    TLabel *FFileNameTxt = nullptr;
    TLabel *FFilesOfTypeTxt = nullptr;
    TEdit *FFileNameEdt = nullptr;
    TSxComboBox *FFileTypesCbx = nullptr;
    TButton *FOpenBtn = nullptr;
    TButton *FCancelBtn = nullptr;
    TCheckBox *FReadOnlyChk = nullptr;
    std::vector<TItemIdList> FComboFolders; // the folder of each combo item
};
