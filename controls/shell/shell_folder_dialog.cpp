#include "controls/shell/shell_folder_dialog.h"

#include "controls/shell/named_control.h"
#include "controls/shell/shell_text.h"
#include "controls/shell/shell_trash.h"
#include "controls/shell/shell_tree.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/std_label.h"

#include <memory>

namespace folderdialog {
namespace {
constexpr int Margin = 8;
constexpr int ButtonPanelHeight = 29, StatusHeight = 19;

// Drops the first folder of a folder part: "/a/b/" -> "/.../b/", "/.../b/" -> "/.../", "/.../" -> "".
AnsiString ShortenDirText(const AnsiString &Dir) {
    AnsiString rest = Dir;
    const bool rooted = !rest.empty() && rest[0] == '/';
    if (rooted)
        rest.erase(0, 1);
    if (rest.rfind(".../", 0) == 0)
        rest.erase(0, 4);
    const size_t slash = rest.find('/');
    if (slash == AnsiString::npos || rest.empty())
        return AnsiString();
    rest = ".../" + rest.substr(slash + 1);
    if (rest == ".../")
        return rooted ? AnsiString("/.../") : rest;
    return rooted ? "/" + rest : rest;
}
} // namespace
} // namespace folderdialog

using namespace folderdialog;

AnsiString ShortenPathText(const AnsiString &Path, TCanvas *Canvas, int Width) {
    const size_t slash = Path.rfind('/');
    AnsiString dir = slash == AnsiString::npos ? AnsiString() : Path.substr(0, slash + 1);
    const AnsiString name = slash == AnsiString::npos ? Path : Path.substr(slash + 1);
    AnsiString result = Path;
    while (!dir.empty() && Canvas->TextWidth(result) > Width) {
        const AnsiString shorter = ShortenDirText(dir);
        dir = shorter == dir ? AnsiString() : shorter;
        result = dir + name;
    }
    return result;
}

// --- the window -----------------------------------------------------------------------------------

TSxSelectFolderForm::TSxSelectFolderForm(TComponent *AOwner) : TForm(AOwner) {
    SetCaption("Browse for Folder");
    SetPosition(poScreenCenter);
    SetClientWidth(358);
    SetClientHeight(325);
    FBtnNewFolder = MakeNamedControl<TButton>(this, "BtnNewFolder");
    FBtnNewFolder->SetCaption("Create Folder");
    FBtnNewFolder->OnClick = [this](TObject *) { CreateBtnClick(); };
    FBtnDeleteFolder = MakeNamedControl<TButton>(this, "BtnDeleteFolder");
    FBtnDeleteFolder->SetCaption("Delete");
    FBtnDeleteFolder->OnClick = [this](TObject *) { DeleteBtnClick(); };
    FShellTree = MakeNamedControl<TSxShellTree>(this, "ShellTree");
    FShellTree->OnChange = [this](TObject *, TTreeNode *) { ShellTreeChange(); };
    FOkBtn = MakeNamedControl<TButton>(this, "OkBtn");
    FOkBtn->SetCaption("OK");
    FOkBtn->SetDefault(true);
    FOkBtn->SetModalResult(mrOk);
    FCancelBtn = MakeNamedControl<TButton>(this, "CancelBtn");
    FCancelBtn->SetCaption("Cancel");
    FCancelBtn->SetCancel(true);
    FCancelBtn->SetModalResult(mrCancel);
    FStatus = MakeNamedControl<TLabel>(this, "SxStatusBar1");
    FStatus->SetAutoSize(false);
    SetOptions(FOptions);
}

void TSxSelectFolderForm::SetOptions(TSxSelectFolderDialogOptions Value) {
    FOptions = Value;
    const bool buttons = Value.Contains(sfdoCreateDeleteButtons);
    FBtnNewFolder->SetVisible(buttons);
    FBtnDeleteFolder->SetVisible(buttons);
    FShellTree->SetShowHidden(Value.Contains(sfdoShowHidden));
    FShellTree->SetReadOnly(true);
    Resize();
}

void TSxSelectFolderForm::SetStatusText(const AnsiString &Value) { FStatus->SetCaption(Value); }
AnsiString TSxSelectFolderForm::StatusText() const { return FStatus->Caption(); }

void TSxSelectFolderForm::Resize() {
    TForm::Resize();
    if (!FShellTree)
        return;
    const int w = ClientWidth(), h = ClientHeight();
    FBtnNewFolder->SetBounds(Margin, 4, 101, 24);
    FBtnDeleteFolder->SetBounds(117, 4, 68, 24);
    const int top = FBtnNewFolder->Visible() ? 4 + 24 + 4 : Margin;
    const int panelTop = h - StatusHeight - ButtonPanelHeight;
    FShellTree->SetBounds(Margin, top, w - 2 * Margin, panelTop - 4 - top);
    FCancelBtn->SetBounds(w - Margin - 75, panelTop + 2, 75, 23);
    FOkBtn->SetBounds(FCancelBtn->Left() - Margin - 75, panelTop + 2, 75, 23);
    FStatus->SetBounds(2, h - StatusHeight + 2, w - 4, StatusHeight - 4);
    ShellTreeChange();
}

void TSxSelectFolderForm::ShellTreeChange() {
    TTreeNode *node = FShellTree->Selected();
    const TItemIdList *list = FShellTree->NodeIdList(node);
    if (!list)
        return;
    const AnsiString path = IdListToPath(list);
    Canvas()->SetFont(Font());
    FStatus->SetCaption(ShortenPathText(path, Canvas(), FStatus->Width() - 20));
    FBtnNewFolder->SetEnabled(!path.empty());
    FBtnDeleteFolder->SetEnabled(!path.empty() && node != FShellTree->Items()->Item(0));
}

void TSxSelectFolderForm::CreateBtnClick() {
    const TItemIdList folder = FShellTree->SelectedFolder();
    const AnsiString path = IdListToPath(&folder);
    if (path.empty())
        return;
    const TNewFolderResult made =
        CreateNewFolder(path, [](const AnsiString &Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); });
    if (!made.Created)
        return;
    FShellTree->FillTree();
    if (const auto created = PathToIdList(IncludeTrailingChar(path, '/') + made.Name))
        FShellTree->SetSelectedFolder(*created);
}

void TSxSelectFolderForm::DeleteBtnClick() {
    const TItemIdList folder = FShellTree->SelectedFolder();
    const AnsiString path = IdListToPath(&folder);
    if (path.empty() || FShellTree->Selected() == FShellTree->Items()->Item(0))
        return;
    const AnsiString name = GetIdListDisplayName(&folder);
    if (MessageDlg(FormatStrPos("Do you want to move the folder '%1' and all it holds to the trash?", {name}),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
        return;
    if (const AnsiString fault = MoveToTrash(path); !fault.empty()) {
        MessageDlg(FormatStrPos("'%1' was not deleted: %2", {name, fault}), mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    TSxIdListArray chain(&folder);
    const TItemIdList parent = *chain.GetAncestor(1);
    FShellTree->FillTree();
    FShellTree->SetSelectedFolder(parent);
}

// --- the dialog -----------------------------------------------------------------------------------

const TMetaClass TSxSelectFolderDialog::StaticClass("TSxSelectFolderDialog", &TComponent::StaticClass, nullptr,
                                                    &ComponentFactory<TSxSelectFolderDialog>);

TSxSelectFolderDialog::TSxSelectFolderDialog(TComponent *AOwner) : TComponent(AOwner) {}

bool TSxSelectFolderDialog::Execute() {
    auto form = std::make_unique<TSxSelectFolderForm>(nullptr);
    form->SetOptions(FOptions);
    form->SetStatusText(FStatusText);
    form->SetCaption(FTitle.empty() ? AnsiString("Browse for Folder") : FTitle);
    form->ShellTree()->SetSelectedFolder(FSelectedFolder.IdList());
    if (form->ShowModal() != mrOk)
        return false;
    FSelectedFolder.SetIdList(form->ShellTree()->SelectedFolder());
    return true;
}
