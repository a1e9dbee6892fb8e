// The suite's folder chooser: TSxSelectFolderDialog runs the folder window, a shell tree with
// optional "Create Folder" and "Delete" buttons, OK and Cancel, and a status line with the chosen
// folder's path shortened from the left to fit.
#pragma once

#include "controls/shell/shell_locator.h"
#include "platform/core/set.h"
#include "platform/ui/forms.h"

class TButton;
class TLabel;
class TCanvas;
class TSxShellTree;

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

// A path made to fit Width in the canvas's font by dropping folders from the left ("/.../b/c"),
// at the end the name alone.
AnsiString ShortenPathText(const AnsiString &Path, TCanvas *Canvas, int Width);

class TSxSelectFolderForm : public TForm {
  public:
    explicit TSxSelectFolderForm(TComponent *AOwner);
    void SetOptions(TSxSelectFolderDialogOptions Value);
    void SetStatusText(const AnsiString &Value);
    AnsiString StatusText() const;
    TSxShellTree *ShellTree() const { return FShellTree; }

  protected:
    void Resize() override;

  private:
    void ShellTreeChange();
    void CreateBtnClick();
    void DeleteBtnClick();
    TSxSelectFolderDialogOptions FOptions;
    TButton *FBtnNewFolder = nullptr;
    TButton *FBtnDeleteFolder = nullptr;
    TSxShellTree *FShellTree = nullptr;
    TButton *FOkBtn = nullptr;
    TButton *FCancelBtn = nullptr;
    TLabel *FStatus = nullptr;
};

class TSxSelectFolderDialog : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TSxSelectFolderDialog(TComponent *AOwner);

    bool Execute();
    AnsiString Title() const { return FTitle; }
    void SetTitle(const AnsiString &Value) { FTitle = Value; }
    TSxSelectFolderDialogOptions Options() const { return FOptions; }
    void SetOptions(TSxSelectFolderDialogOptions Value) { FOptions = Value; }
    const AnsiString &StatusText() const { return FStatusText; }
    void SetStatusText(const AnsiString &Value) { FStatusText = Value; }
    // The chosen folder; preselected when the window opens. A cancelled run keeps it.
    TSxShellLocator &SelectedFolder() { return FSelectedFolder; }
    AnsiString SelectedPathName() const { return FSelectedFolder.PathName(); }

  private:
    AnsiString FTitle;
    TSxSelectFolderDialogOptions FOptions{sfdoContextMenus, sfdoCreateFolderIcon, sfdoDeleteFolderIcon, sfdoShowHidden};
    AnsiString FStatusText;
    TSxShellLocator FSelectedFolder;
};
