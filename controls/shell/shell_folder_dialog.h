// The suite's folder chooser: TSxSelectFolderDialog runs the folder window, a shell tree with
// optional "Create Folder" and "Delete" buttons, OK and Cancel, and a status line with the chosen
// folder's path shortened from the left to fit.
#pragma once

#include "controls/shell/shell_locator.h"
#include "controls/shell/shell_tree.h"
#include "controls/sx_dialogs.h"
#include "platform/core/set.h"
#include "platform/ui/forms.h"

#include <memory>

class TButton;
class TCanvas;
class TImageList;
class TSxShellTree;
class TSxStatusBar;
class TSxToolButton;

enum TSxSelectFolderDialogOption {
    sfdoCreateDeleteButtons,
    sfdoContextMenus,
    sfdoReadOnly,
    sfdoIncludeNonFolders,
    sfdoOleDrag,
    sfdoOleDrop,
    sfdoCreateFolderIcon,
    sfdoDeleteFolderIcon,
    sfdoVirtualFolders,
    sfdoShowHidden,
};
using TSxSelectFolderDialogOptions = TSet<TSxSelectFolderDialogOption>;
extern const TEnumInfo SelectFolderDialogOptionInfo;

// A path made to fit Width in the canvas's font by dropping folders from the left ("/.../b/c"),
// at the end the name alone.
AnsiString ShortenPathText(const AnsiString &Path, TCanvas *Canvas, int Width);

// A new folder was selected in the window: its absolute id list.
using TSxFolderBrowseSelChangeEvent = std::function<void(TObject *Sender, const TItemIdList &NewSel)>;

class TSxSelectFolderForm : public TForm {
  public:
    explicit TSxSelectFolderForm(TComponent *AOwner);
    ~TSxSelectFolderForm() override;
    TSxSelectFolderDialogOptions Options() const { return FOptions; }
    void SetOptions(TSxSelectFolderDialogOptions Value);
    void SetStatusText(const AnsiString &Value);
    AnsiString StatusText() const;
    TSxShellTree *ShellTree() const { return FShellTree; }

    TSxFolderBrowseSelChangeEvent OnSelChange;
    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormClose;

  protected:
    void Resize() override;
    void DoShow() override;
    void DoHide() override;

  private:
    void ShellTreeChange();
    void CreateBtnClick();
    void DeleteBtnClick();
    TSxSelectFolderDialogOptions FOptions;
    std::unique_ptr<TImageList> FImageList1;
    TSxToolButton *FBtnNewFolder = nullptr;
    TSxToolButton *FBtnDeleteFolder = nullptr;
    TSxShellTree *FShellTree = nullptr;
    TButton *FOkBtn = nullptr;
    TButton *FCancelBtn = nullptr;
    TSxStatusBar *FStatus = nullptr;
};

class TSxSelectFolderDialog : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxSelectFolderDialog(TComponent *AOwner);

    // Runs the window; true when the user chose OK. A second Execute while one runs raises
    // "TSxSelectFolderDialog already executing".
    bool Execute();
    bool Executing() const { return FExecuting; }
    AnsiString Title() const { return FTitle; }
    void SetTitle(const AnsiString &Value) { FTitle = Value; }
    TSxSelectFolderDialogOptions Options() const { return FOptions; }
    void SetOptions(TSxSelectFolderDialogOptions Value) { FOptions = Value; }
    const AnsiString &StatusText() const { return FStatusText; }
    void SetStatusText(const AnsiString &Value) { FStatusText = Value; }
    // The chosen folder; preselected when the window opens. A cancelled run keeps it.
    TSxShellLocator &SelectedFolder() { return FSelectedFolder; }
    AnsiString SelectedPathName() const { return FSelectedFolder.PathName(); }
    // The root of the window's folder tree (the desktop when empty).
    TSxShellLocator &BaseFolder() { return FBaseFolder; }
    void SetBaseFolder(const TSxShellLocator &Value) { FBaseFolder.Assign(Value); }
    // The window's size and state, given to it and taken back after every run.
    TSxShellDialogFormState &FormState() { return FFormState; }
    // The window while a run is under way.
    TSxSelectFolderForm *Window() const { return FWindow; }

    // After the window is made and prepared, before it shows.
    TNotifyEvent OnInitialized;
    // Handed to the window (Sender: the window).
    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormClose;
    TSxFolderBrowseSelChangeEvent OnSelChange;
    // Handed to the window's folder tree: which folders it shows.
    TSxShTreeAddItemEvent OnAddItem;

  private:
    void PrepareDialogForm(TSxSelectFolderForm *Form);
    void CollectDialogResults(TSxSelectFolderForm *Form);
    AnsiString FTitle;
    TSxShellDialogFormState FFormState;
    TSxSelectFolderForm *FWindow = nullptr;
    bool FExecuting = false;
    TSxSelectFolderDialogOptions FOptions{sfdoContextMenus, sfdoCreateFolderIcon, sfdoDeleteFolderIcon, sfdoShowHidden};
    AnsiString FStatusText;
    TSxShellLocator FSelectedFolder;
    TSxShellLocator FBaseFolder;
};
