#include "app/windows/required_files_window.h"

#include "app/document/flash_movie.h"
#include "app/windows/control_placing.h"
#include "app/windows/sites_window.h"
#include "app/windows/small_windows.h"
#include "controls/shell/shell_list.h"
#include "controls/shell/shell_tree.h"
#include "controls/sx_buttons.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <memory>

const TMetaClass TwinReqFiles::StaticClass{"TwinReqFiles", &TForm::StaticClass, nullptr,
                                           &ComponentFactory<TwinReqFiles>};

TwinReqFiles::TwinReqFiles(TComponent *AOwner) : TForm(AOwner) {
    SetCaption("Files to Upload");
    SetPosition(poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(520);
    const int w = ClientWidth(), h = ClientHeight();

    Panel1 = AddControl<TPanel>(this, this, "Panel1", {0, 0, w, 64});
    Panel1->SetAlign(alTop);
    Panel1->SetColor(clWhite);
    Panel1->SetCaption("");
    Label1 = AddControl<TLabel>(Panel1, this, "Label1", {16, 10, w - 16, 30});
    Label1->SetCaption("Files to Upload");
    Label1->Font()->SetStyle({fsBold});
    Label3 = AddControl<TLabel>(Panel1, this, "Label3", {16, 34, w - 16, 58});
    Label3->SetCaption("When you put your form online you need to upload all of the files listed below.");

    GroupBox1 = AddControl<TGroupBox>(this, this, "GroupBox1", {8, 72, w - 8, 212});
    GroupBox1->SetCaption("HTML");
    Label2 = AddControl<TLabel>(GroupBox1, this, "Label2", {12, 20, w - 28, 36});
    Label2->SetCaption("You must copy and paste this code on every page you want your search box to appear.");
    Memo1 = AddControl<TMemo>(GroupBox1, this, "Memo1", {12, 40, w - 28, 106});
    Memo1->SetWordWrap(false);
    Memo1->SetReadOnly(true);
    SxBitBtn2 = AddControl<TSxBitBtn>(GroupBox1, this, "SxBitBtn2", {12, 110, 172, 134});
    SxBitBtn2->SetCaption("Copy to Clipboard");
    SxBitBtn2->OnClick = [this](TObject *S) { SxBitBtn2Click(S); };

    GroupBox2 = AddControl<TGroupBox>(this, this, "GroupBox2", {8, 220, w - 8, 472});
    GroupBox2->SetCaption("Required Files");
    Label4 = AddControl<TLabel>(GroupBox2, this, "Label4", {12, 20, w - 28, 36});
    Label4->SetCaption("For search to work properly on your website, upload all of these files Now.");
    SxShellList1 = AddControl<TSxShellList>(GroupBox2, this, "SxShellList1", {12, 40, w - 28, 244});
    SxShellList1->SetViewStyle(vsReport);
    SxShellList1->SetMultiSelect(true);
    SxShellList1->SetOptions({sloAutoFill, sloDefaultKeyHandling, sloContextMenus, sloDynamicRefresh,
                              sloHideFoldersWhenLinkedToTree, sloOleDrag, sloOleDrop, sloShowHidden});
    SxShellTree1 = AddControl<TSxShellTree>(GroupBox2, this, "SxShellTree1", {12, 40, 100, 100});
    SxShellTree1->SetVisible(false);
    SxShellTree1->SetShellList(SxShellList1);

    SxButton3 = AddControl<TSxButton>(this, this, "SxButton3", {w - 128, h - 36, w - 8, h - 10});
    SxButton3->SetCaption("Upload Now");
    SxButton3->SetDefault(true);
    SxButton3->OnClick = [this](TObject *S) { SxButton3Click(S); };
    OnShow = [this](TObject *S) { FormShow(S); };
}

void TwinReqFiles::FormShow(TObject *) {
    if (!Document)
        return;
    std::unique_ptr<TStringList> files = Document->GetUploadFiles();
    if (!files)
        return;
    AnsiString filter;
    for (int i = 0; i < files->Count(); ++i)
        filter += files->Strings(i) + ";";
    SxShellList1->SetFileFilter(filter);
    SxShellList1->Folder().SetPathName(Document->ProjectFolder());
    SxShellList1->FillList();
}

void TwinReqFiles::SxButton3Click(TObject *) {
    if (Document)
        if (std::unique_ptr<TStringList> files = Document->GetUploadFiles()) {
            SetModalResult(mrOk);
            UploadEntry(std::move(files));
            return;
        }
    SetModalResult(mrOk);
}

void TwinReqFiles::SxBitBtn2Click(TObject *) {
    Memo1->SelectAll();
    Memo1->CopyToClipboard();
}

// The window has no Close button, so Escape closes it as the title bar's box would.
void TwinReqFiles::WndProc(TMessage &Message) {
    if (!CloseOnEscape(*this, Message))
        TForm::WndProc(Message);
}

void ShowRequiredFiles(FflashMovie *Document) {
    auto window = std::make_unique<TwinReqFiles>(Application);
    window->Document = Document;
    if (Document)
        window->Memo1->SetText(Document->GetCode());
    window->ShowModal();
}
