#include "app/windows/html_window.h"

#include "app/document/flash_movie.h"
#include "app/windows/control_placing.h"
#include "controls/sx_buttons.h"
#include "editor/control/ed_memo.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_label.h"

const TMetaClass ThtmlWindow::StaticClass{"ThtmlWindow", &TForm::StaticClass, nullptr, &ComponentFactory<ThtmlWindow>};

ThtmlWindow::ThtmlWindow(TComponent *AOwner) : TForm(AOwner) {
    SetCaption("HTML");
    SetPosition(poOwnerFormCenter);
    SetBounds(0, 0, 463, 428);
    // Small enough to tuck aside, large enough that the text, the memo and both buttons stay whole.
    Constraints()->SetMinWidth(380);
    Constraints()->SetMinHeight(330);
    const int w = ClientWidth(), h = ClientHeight();

    Panel1 = AddControl<TPanel>(this, this, "Panel1", {0, 0, w, 48});
    Panel1->SetAlign(alTop);
    Panel1->SetColor(clWhite);
    Panel1->SetCaption("");
    Label1 = AddControl<TLabel>(Panel1, this, "Label1", {16, 14, 300, 34});
    Label1->SetCaption("Required HTML");
    Label1->Font()->SetStyle({fsBold});

    GroupBox1 = AddControl<TGroupBox>(this, this, "GroupBox1", {8, 56, w - 8, h - 44});
    GroupBox1->SetCaption("HTML");
    GroupBox1->SetAnchors({akLeft, akTop, akRight, akBottom});
    const int gw = GroupBox1->ClientWidth(), gh = GroupBox1->ClientHeight();
    Label2 = AddControl<TLabel>(GroupBox1, this, "Label2", {12, 20, gw - 12, 72});
    Label2->SetAutoSize(false);
    Label2->SetWordWrap(true);
    Label2->SetAnchors({akLeft, akTop, akRight});
    Label2->SetCaption("You will need to put this html in the page you want your search to appear. Press the Copy "
                       "button to copy it to the clipboard, then open your web page and paste it where you want the "
                       "search to appear.");
    EdMemo1 = AddControl<TEdMemo>(GroupBox1, this, "EdMemo1", {12, 76, gw - 12, gh - 44});
    EdMemo1->SetAnchors({akLeft, akTop, akRight, akBottom});
    EdMemo1->Font()->SetName("Courier New");
    EdMemo1->SetOptions(EdMemo1->Options() + TMemoOptions{moColorSyntax});
    // The snippet is copied byte for byte: trailing blanks and tab characters stay as they are.
    EdMemo1->SetStringsOptions(EdMemo1->StringsOptions() + TStringsOptions{soForceCutCopy, soUseTabCharacter});
    EdMemo1->Source()->SetKeepTrailingBlanks(true);
    EdMemo1->SetReadOnly(true);
    // Long lines and a small window scroll; the bars show only while there is something to scroll to.
    EdMemo1->SetScrollBars(ssBoth);
    EdMemo1->SetHideScrollBars(true);
    // A read-only memo has no use for Tab: it moves on to the buttons.
    EdMemo1->SetWantTabs(false);
    btnCopy = AddControl<TSxButton>(GroupBox1, this, "btnCopy", {12, gh - 36, 192, gh - 10});
    btnCopy->SetCaption("Copy HTML to Clipboard");
    btnCopy->SetAnchors({akLeft, akBottom});
    btnCopy->OnClick = [this](TObject *S) { CopyClick(S); };

    btnClose = AddControl<TSxButton>(this, this, "btnClose", {w - 88, h - 34, w - 8, h - 8});
    btnClose->SetCaption("Close");
    btnClose->SetDefault(true);
    btnClose->SetAnchors({akRight, akBottom});
    btnClose->OnClick = [this](TObject *S) { CloseClick(S); };
    OnClose = [this](TObject *S, TCloseAction &A) { FormClose(S, A); };
}

void ThtmlWindow::CopyClick(TObject *) {
    // The owner pastes this into every page, so it is the whole snippet whatever the memo shows;
    // the view stays where the owner left it.
    const int top = EdMemo1->TopRow(), left = EdMemo1->LeftColumn();
    EdMemo1->Source()->SelectAll();
    EdMemo1->CopyToClipboard();
    EdMemo1->SetTopRow(top);
    EdMemo1->SetLeftColumn(left);
}

void ThtmlWindow::CloseClick(TObject *) { Close(); }

void ThtmlWindow::FormClose(TObject *, TCloseAction &Action) { Action = caFree; }

ThtmlWindow *ShowHtmlWindow(FflashMovie *Document) {
    if (!Document)
        return nullptr;
    auto *window = new ThtmlWindow(Application);
    window->EdMemo1->SetText(Document->GetCode());
    if (window->EdMemo1->GetText().empty()) {
        window->Release();
        return nullptr;
    }
    window->Show();
    return window;
}
