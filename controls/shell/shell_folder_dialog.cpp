#include "controls/shell/shell_folder_dialog.h"

#include "controls/shell/named_control.h"
#include "controls/shell/option_map.h"
#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_text.h"
#include "controls/shell/shell_trash.h"
#include "controls/shell/shell_tree.h"
#include "controls/sx_status_bar.h"
#include "controls/sx_toolbar.h"
#include "platform/core/scope_guard.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/image_list.h"

#include <memory>

namespace sxshell {
namespace {
constexpr int Margin = 8;
constexpr int ButtonPanelHeight = 29, StatusHeight = 19, ToolHeight = 24;
enum { giCreate, giCreateDisabled, giDelete, giDeleteDisabled, giCount };

// The buttons' four plain glyphs: a folder with a plus, a cross, each also greyed.
std::unique_ptr<TImageList> MakeButtonGlyphs() {
    return MakePlainGlyphs(giCount, [](TCanvas *c) {
        for (int i = 0; i < giCount; ++i) {
            const bool disabled = i == giCreateDisabled || i == giDeleteDisabled;
            const int x = 16 * i;
            c->Pen()->SetColor(disabled ? clGray : TColor(0x404040));
            if (i == giCreate || i == giCreateDisabled) {
                c->Brush()->SetColor(disabled ? clSilver : TColor(0x40C8F0));
                c->Rectangle(TRect{x + 1, 5, x + 12, 14});
                c->Pen()->SetColor(disabled ? clGray : TColor(0x008000));
                c->MoveTo(x + 12, 1);
                c->LineTo(x + 12, 8);
                c->MoveTo(x + 9, 4);
                c->LineTo(x + 16, 4);
            } else {
                c->Pen()->SetColor(disabled ? clGray : clRed);
                c->Pen()->SetWidth(2);
                c->MoveTo(x + 3, 3);
                c->LineTo(x + 13, 13);
                c->MoveTo(x + 13, 3);
                c->LineTo(x + 3, 13);
                c->Pen()->SetWidth(1);
            }
        }
    });
}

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
} // namespace sxshell

using namespace sxshell;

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

TSxSelectFolderForm::TSxSelectFolderForm(TComponent *AOwner) : TForm(AOwner), FImageList1(MakeButtonGlyphs()) {
    SetPosition(poScreenCenter);
    SetClientWidth(358);
    SetClientHeight(325);
    auto tool = [this](const char *Name, const AnsiString &Caption, int Left, int Width, int Disabled) {
        TSxToolButton *b = MakeNamedControl<TSxToolButton>(this, Name);
        b->SetCaption(Caption);
        b->SetShowCaption(true);
        b->SetImages(FImageList1.get());
        b->SetDisabledIndex(Disabled);
        b->SetShowHint(true);
        b->SetBounds(Left, 4, Width, ToolHeight);
        return b;
    };
    FBtnNewFolder = tool("BtnNewFolder", "Create Folder", Margin, 101, giCreateDisabled);
    FBtnNewFolder->OnClick = [this](TObject *) { CreateBtnClick(); };
    FBtnDeleteFolder = tool("BtnDeleteFolder", "Delete", 117, 68, giDeleteDisabled);
    FBtnDeleteFolder->OnClick = [this](TObject *) { DeleteBtnClick(); };
    FShellTree = MakeNamedControl<TSxShellTree>(this, "ShellTree");
    FShellTree->SetShowRoot(true);
    FShellTree->OnChange = [this](TObject *, TTreeNode *) { ShellTreeChange(); };
    FOkBtn = MakeNamedControl<TButton>(this, "OkBtn");
    FOkBtn->SetCaption("OK");
    FOkBtn->SetDefault(true);
    FOkBtn->SetModalResult(mrOk);
    FCancelBtn = MakeNamedControl<TButton>(this, "CancelBtn");
    FCancelBtn->SetCaption("Cancel");
    FCancelBtn->SetCancel(true);
    FCancelBtn->SetModalResult(mrCancel);
    FStatus = MakeNamedControl<TSxStatusBar>(this, "SxStatusBar1");
    FStatus->SetSimpleStatus(true);
    SetOptions(FOptions);
}

TSxSelectFolderForm::~TSxSelectFolderForm() = default;

void TSxSelectFolderForm::SetOptions(TSxSelectFolderDialogOptions Value) {
    FOptions = Value;
    const bool buttons = Value.Contains(sfdoCreateDeleteButtons);
    FBtnNewFolder->SetVisible(buttons);
    FBtnDeleteFolder->SetVisible(buttons);
    FBtnNewFolder->SetImageIndex(Value.Contains(sfdoCreateFolderIcon) ? giCreate : -1);
    FBtnDeleteFolder->SetImageIndex(Value.Contains(sfdoDeleteFolderIcon) ? giDelete : -1);
    // Buttons without both pictures stand raised, so that a caption alone still reads as a button.
    const bool flat = Value.Contains(sfdoCreateFolderIcon) && Value.Contains(sfdoDeleteFolderIcon);
    FBtnNewFolder->SetFlat(flat);
    FBtnDeleteFolder->SetFlat(flat);
    FShellTree->SetOptions(FollowOptions<TSxSelectFolderDialogOption, TSxShellTreeOption>(
        FShellTree->Options(), Value,
        {{sfdoOleDrag, stoOleDrag},
         {sfdoOleDrop, stoOleDrop},
         {sfdoIncludeNonFolders, stoIncludeNonFolders},
         {sfdoVirtualFolders, stoVirtualFolders},
         {sfdoContextMenus, stoContextMenus},
         {sfdoShowHidden, stoShowHidden}}));
    // Renaming in place renames on disk; a read-only window renames, deletes and creates nothing.
    FShellTree->SetReadOnly(Value.Contains(sfdoReadOnly));
    Resize();
}

void TSxSelectFolderForm::DoShow() {
    TForm::DoShow();
    if (Caption().empty())
        SetCaption("Browse for Folder");
    if (OnFormShow)
        OnFormShow(this);
}

void TSxSelectFolderForm::DoHide() {
    TForm::DoHide();
    if (OnFormClose)
        OnFormClose(this);
}

void TSxSelectFolderForm::SetStatusText(const AnsiString &Value) { FStatus->SetSimpleCaption(Value); }
AnsiString TSxSelectFolderForm::StatusText() const { return FStatus->SimpleCaption(); }

void TSxSelectFolderForm::Resize() {
    TForm::Resize();
    if (!FShellTree)
        return;
    const int w = ClientWidth(), h = ClientHeight();
    const int top = FBtnNewFolder->Visible() ? 4 + ToolHeight + 4 : Margin;
    const int panelTop = h - StatusHeight - ButtonPanelHeight;
    FShellTree->SetBounds(Margin, top, w - 2 * Margin, panelTop - 4 - top);
    FCancelBtn->SetBounds(w - Margin - 75, panelTop + 2, 75, 23);
    FOkBtn->SetBounds(FCancelBtn->Left() - Margin - 75, panelTop + 2, 75, 23);
    FStatus->SetBounds(0, h - StatusHeight, w, StatusHeight);
    ShellTreeChange();
}

void TSxSelectFolderForm::ShellTreeChange() {
    TTreeNode *node = FShellTree->Selected();
    const TItemIdList *list = FShellTree->NodeIdList(node);
    if (!list)
        return;
    const AnsiString path = IdListToPath(list);
    Canvas()->SetFont(Font());
    FStatus->SetSimpleCaption(ShortenPathText(path, Canvas(), FStatus->Width() - 20));
    const bool writable = !FOptions.Contains(sfdoReadOnly) && IdListIsFolder(list);
    FBtnNewFolder->SetEnabled(writable && !path.empty());
    FBtnDeleteFolder->SetEnabled(writable && !path.empty() && node != FShellTree->Items()->Item(0));
    if (OnSelChange)
        OnSelChange(this, *list);
}

void TSxSelectFolderForm::CreateBtnClick() {
    if (!FOptions.Contains(sfdoReadOnly))
        FShellTree->CreateFolderHere();
}

void TSxSelectFolderForm::DeleteBtnClick() {
    const TItemIdList folder = FShellTree->SelectedFolder();
    const AnsiString path = IdListToPath(&folder);
    if (path.empty() || FShellTree->Selected() == FShellTree->Items()->Item(0) || FOptions.Contains(sfdoReadOnly))
        return;
    const AnsiString name = GetIdListDisplayName(&folder);
    if (MessageDlg(FormatStrPos("Do you want to move the folder '%1' and all it holds to the trash?", {name}),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
        return;
    if (const AnsiString fault = MoveToTrash(path); !fault.empty()) {
        MessageDlg(FormatStrPos("'%1' was not deleted: %2", {name, fault}), mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    FShellTree->RefreshTree();
}

// --- the dialog -----------------------------------------------------------------------------------

const TEnumInfo SelectFolderDialogOptionInfo("TSxSelectFolderDialogOption",
                                             {"sfdoCreateDeleteButtons", "sfdoContextMenus", "sfdoReadOnly",
                                              "sfdoIncludeNonFolders", "sfdoOleDrag", "sfdoOleDrop",
                                              "sfdoCreateFolderIcon", "sfdoDeleteFolderIcon", "sfdoVirtualFolders",
                                              "sfdoShowHidden"});

const TMetaClass TSxSelectFolderDialog::StaticClass("TSxSelectFolderDialog", &TComponent::StaticClass,
                                                    &TSxSelectFolderDialog::Publish,
                                                    &ComponentFactory<TSxSelectFolderDialog>);

void TSxSelectFolderDialog::Publish(TPropertyTable &Table) {
    TPublisher<TSxSelectFolderDialog> p(Table);
    using T = TSxSelectFolderDialog;
    p.String("Title", &T::Title, &T::SetTitle);
    p.Integer(
         "FormWidth", [](T *s) { return s->FFormState.FormWidth; }, [](T *s, int v) { s->FFormState.FormWidth = v; })
        .Default(-1);
    p.Integer(
         "FormHeight", [](T *s) { return s->FFormState.FormHeight; },
         [](T *s, int v) { s->FFormState.FormHeight = v; })
        .Default(-1);
    p.Enumeration(
         "FormWindowState", WindowStateInfo, [](T *s) { return s->FFormState.FormWindowState; },
         [](T *s, TWindowState v) { s->FFormState.FormWindowState = v; })
        .Default(wsNormal);
    p.Set("Options", SelectFolderDialogOptionInfo, &T::Options, &T::SetOptions)
        .Default(TSxSelectFolderDialogOptions{sfdoContextMenus, sfdoCreateFolderIcon, sfdoDeleteFolderIcon,
                                              sfdoShowHidden});
    p.Object(
        "BaseFolder", [](T *s) { return &s->FBaseFolder; },
        [](T *s, TSxShellLocator *v) {
            if (v)
                s->FBaseFolder.Assign(*v);
        });
    p.Event("OnInitialized", &T::OnInitialized);
    p.Event("OnFormShow", &T::OnFormShow);
    p.Event("OnFormClose", &T::OnFormClose);
    p.Event("OnSelChange", &T::OnSelChange);
    p.Event("OnAddItem", &T::OnAddItem);
}

TSxSelectFolderDialog::TSxSelectFolderDialog(TComponent *AOwner) : TComponent(AOwner) {}

bool TSxSelectFolderDialog::Execute() {
    if (FExecuting)
        throw Exception(ClassName() + " already executing");
    if (FWindow)
        throw Exception("TSxSelectFolderDialog form already active");
    FExecuting = true;
    const TCursor cursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    auto form = std::make_unique<TSxSelectFolderForm>(nullptr);
    FWindow = form.get();
    TScopeExit done([this, cursor] {
        FWindow = nullptr;
        FExecuting = false;
        Screen->SetCursor(cursor);
    });
    PrepareDialogForm(form.get());
    if (OnInitialized)
        OnInitialized(this);
    Screen->SetCursor(cursor);
    const bool accepted = form->ShowModal() == mrOk;
    CollectDialogResults(form.get());
    return accepted;
}

void TSxSelectFolderDialog::PrepareDialogForm(TSxSelectFolderForm *Form) {
    Form->OnSelChange = OnSelChange;
    Form->OnFormShow = OnFormShow;
    Form->OnFormClose = OnFormClose;
    Form->SetStatusText(FStatusText);
    ApplyFormState(FFormState, Form);
    Form->SetOptions(FOptions);
    Form->SetCaption(FTitle.empty() ? AnsiString("Browse for Folder") : FTitle);
    TSxShellTree *tree = Form->ShellTree();
    tree->OnAddItem = OnAddItem;
    if (!(tree->BaseFolder().IdList() == FBaseFolder.IdList()))
        tree->BaseFolder().Assign(FBaseFolder);
    else if (OnAddItem)
        tree->RebuildTree(); // built before the handler was there
    tree->SetSelectedFolder(FSelectedFolder.IdList());
}

// Size and state come back after every run, the folder only after OK.
void TSxSelectFolderDialog::CollectDialogResults(TSxSelectFolderForm *Form) {
    TakeFormState(FFormState, Form);
    if (Form->ModalResult() == mrOk)
        FSelectedFolder.SetIdList(Form->ShellTree()->SelectedFolder());
}
