#include "platform/ui/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {
namespace {

enum class TIconKind { None, Information, Warning, Error, Question };

// The standard icon of a message, drawn as the classic shapes.
class TMessageIcon : public TGraphicControl {
  public:
    TMessageIcon(TComponent *AOwner, TIconKind Kind) : TGraphicControl(AOwner), FKind(Kind) {}

  protected:
    void Paint() override {
        TCanvas *c = Canvas();
        TRect r = Bounds(0, 0, 32, 32);
        const char *glyph = "";
        TColor back = clWhite, fore = clBlack;
        switch (FKind) {
        case TIconKind::Information:
            back = clBlue;
            fore = clWhite;
            glyph = "i";
            break;
        case TIconKind::Question:
            back = clBlue;
            fore = clWhite;
            glyph = "?";
            break;
        case TIconKind::Error:
            back = clRed;
            fore = clWhite;
            glyph = "X";
            break;
        case TIconKind::Warning:
            back = clYellow;
            glyph = "!";
            break;
        case TIconKind::None:
            return;
        }
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(back);
        if (FKind == TIconKind::Warning) {
            TPoint tri[] = {{16, 1}, {31, 30}, {1, 30}};
            c->Polygon(tri);
        } else {
            c->Ellipse(r);
        }
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetName("Arial");
        c->Font()->SetHeight(-20);
        c->Font()->SetStyle({fsBold});
        c->Font()->SetColor(fore);
        TRect t = r;
        if (FKind == TIconKind::Warning)
            t.Top += 6;
        DrawText(c, glyph, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

  private:
    TIconKind FKind;
};

// The message text, word-wrapped.
class TMessageText : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    static constexpr unsigned Format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

  protected:
    void Paint() override {
        TCanvas *c = Canvas();
        c->SetFont(Font());
        c->Brush()->SetStyle(bsClear);
        TRect r = ClientRect();
        DrawText(c, Caption(), r, Format);
    }
};

// A push button of the message box: a click, Space, or Enter while it has the focus (or is the
// default) closes the dialog with its result; Escape reaches the cancel button.
class TMessageButton : public TCustomControl {
  public:
    TMessageButton(TComponent *AOwner, TModalResult Result) : TCustomControl(AOwner), FResult(Result) {
        FTabStop = true;
    }
    bool Default = false;
    bool Cancel = false;
    char Accelerator = 0; // the underlined letter of the caption, lower case; 0: none

    void Click() override {
        TControlGuard guard(this);
        TCustomControl::Click();
        if (guard)
            if (TCustomForm *form = ParentForm())
                form->SetModalResult(FResult);
    }

    void WndProc(TMessage &Message) override {
        switch (Message.Msg) {
        case CM_DIALOGCHAR:
            // Y, N, Alt+N: the letter underlined in the caption presses the button.
            if (Accelerator && Message.WParam < 0x80 && std::tolower(int(Message.WParam)) == Accelerator &&
                Enabled() && Visible()) {
                Click();
                Message.Result = 1;
                return;
            }
            break;
        case CM_DIALOGKEY:
            if ((Message.WParam == VK_RETURN && Active()) || (Message.WParam == VK_ESCAPE && Cancel)) {
                if (Enabled() && Visible())
                    Click();
                Message.Result = 1;
                return;
            }
            break;
        case WM_KEYDOWN:
            if (Message.WParam == VK_SPACE || Message.WParam == VK_RETURN) {
                Click();
                return;
            }
            break;
        case WM_LBUTTONDOWN:
            if (CanFocus())
                SetFocus();
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate();
            break;
        }
        TCustomControl::WndProc(Message);
    }

  protected:
    void Paint() override {
        TCanvas *c = Canvas();
        TRect r = ClientRect();
        bool focused = Focused();
        if (focused || Default) {
            c->Brush()->SetColor(clWindowFrame);
            c->FrameRect(r);
            InflateRect(r, -1, -1);
        }
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH);
        c->SetFont(Font());
        c->Brush()->SetStyle(bsClear);
        TRect t = ClientRect();
        DrawText(c, Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused) {
            TRect f = ClientRect();
            InflateRect(f, -4, -4);
            c->DrawFocusRect(f);
        }
    }

  private:
    // Enter presses the focused button, or the default one while no other button has the focus.
    bool Active() { return Focused() || (Default && !dynamic_cast<TMessageButton *>(FindControl(GetFocus()))); }
    TModalResult FResult;
};

struct TButtonInfo {
    TMsgDlgBtn Button;
    const char *Name;
    const char *Caption;
    TModalResult Result;
    char Accelerator; // the letter after "&" in Caption, lower case
};

const TButtonInfo ButtonInfos[] = {
    {mbYes, "Yes", "&Yes", mrYes, 'y'},
    {mbNo, "No", "&No", mrNo, 'n'},
    {mbOK, "OK", "OK", mrOk, 0},
    {mbCancel, "Cancel", "Cancel", mrCancel, 0},
    {mbAbort, "Abort", "&Abort", mrAbort, 'a'},
    {mbRetry, "Retry", "&Retry", mrRetry, 'r'},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore, 'i'},
    {mbAll, "All", "&All", mrAll, 'a'},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll, 'o'},
    {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll, 'a'},
    {mbHelp, "Help", "&Help", mrNone, 'h'},
};

const char *TitleOf(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return "Warning";
    case mtError:
        return "Error";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirm";
    default:
        return nullptr;
    }
}

TIconKind IconOf(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return TIconKind::Warning;
    case mtError:
        return TIconKind::Error;
    case mtInformation:
        return TIconKind::Information;
    case mtConfirmation:
        return TIconKind::Question;
    default:
        return TIconKind::None;
    }
}

// Builds the dialog: icon at the left, text beside it, buttons centred below.
TForm *BuildDialog(const AnsiString &Msg, const AnsiString &Title, TIconKind Icon, TMsgDlgButtons Buttons,
                   int DefaultIndex) {
    auto *form = new TForm(Application);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(Title);
    form->SetKeyPreview(false);
    form->Font()->SetName("MS Sans Serif");
    form->Font()->SetHeight(-11);

    const int margin = 8, iconSize = 32, buttonWidth = 75, buttonHeight = 25, gap = 6;
    TCanvas measure;
    TSurface scratch(1, 1);
    measure.SetSurface(scratch.View());
    measure.SetFont(form->Font());
    TRect textRect = Bounds(0, 0, 300, 0);
    DrawText(&measure, Msg.empty() ? AnsiString(" ") : Msg, textRect, TMessageText::Format | DT_CALCRECT);

    int left = margin;
    if (Icon != TIconKind::None) {
        auto *icon = new TMessageIcon(form, Icon);
        icon->SetName("Image");
        icon->SetBounds(margin, margin, iconSize, iconSize);
        icon->SetParent(form);
        left += iconSize + margin * 2;
    }
    auto *text = new TMessageText(form);
    text->SetName("Message");
    text->SetCaption(Msg);
    text->SetBounds(left, margin + 2, textRect.Width() + 4, textRect.Height());
    text->SetParent(form);

    std::vector<const TButtonInfo *> shown;
    for (const TButtonInfo &b : ButtonInfos)
        if (Buttons.Contains(b.Button))
            shown.push_back(&b);
    int rowWidth = int(shown.size()) * buttonWidth + std::max(0, int(shown.size()) - 1) * gap;
    int contentWidth = std::max(left + textRect.Width() + 4, rowWidth + 0) + margin;
    int top = std::max(margin + (Icon != TIconKind::None ? iconSize : 0), margin + 2 + textRect.Height()) + margin * 2;
    form->SetClientWidth(std::max(contentWidth, rowWidth + 2 * margin));
    form->SetClientHeight(top + buttonHeight + margin);
    int x = (form->ClientWidth() - rowWidth) / 2;
    bool hasCancel = Buttons.Contains(mbCancel);
    for (size_t i = 0; i < shown.size(); ++i) {
        const TButtonInfo *b = shown[i];
        auto *button = new TMessageButton(form, b->Result);
        button->SetName(b->Name);
        button->SetCaption(b->Caption);
        button->SetBounds(x, top, buttonWidth, buttonHeight);
        button->SetParent(form);
        button->Default = int(i) == DefaultIndex;
        button->Accelerator = b->Accelerator;
        button->Cancel =
            hasCancel ? b->Button == mbCancel : (shown.size() == 1 || b->Button == mbNo || b->Button == mbAbort);
        if (button->Default)
            form->SetActiveControl(button);
        x += buttonWidth + gap;
    }
    return form;
}

int RunDialog(TForm *Form) {
    TControlGuard guard(Form);
    int result = mrCancel;
    try {
        result = Form->ShowModal();
    } catch (...) {
        if (guard)
            delete Form;
        throw;
    }
    if (guard)
        delete Form;
    return result;
}

} // namespace
} // namespace ui

TForm *CreateMessageDialog(const AnsiString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    const char *title = ui::TitleOf(DlgType);
    // The default button is the first of OK, Yes (the first shown).
    int defaultIndex = 0;
    return ui::BuildDialog(Msg, title ? AnsiString(title) : Application->Title(), ui::IconOf(DlgType), Buttons,
                           defaultIndex);
}

int MessageDlg(const AnsiString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    TForm *form = CreateMessageDialog(Msg, DlgType, Buttons);
    form->SetHelpContext(HelpCtx);
    return ui::RunDialog(form);
}

int MessageDlgPos(const AnsiString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y) {
    TForm *form = CreateMessageDialog(Msg, DlgType, Buttons);
    form->SetHelpContext(HelpCtx);
    if (X >= 0 || Y >= 0) {
        form->SetPosition(poDesigned);
        form->SetBounds(X >= 0 ? X : form->Left(), Y >= 0 ? Y : form->Top(), form->Width(), form->Height());
    }
    return ui::RunDialog(form);
}

void ShowMessage(const AnsiString &Msg) { MessageDlg(Msg, mtCustom, {mbOK}); }

int MessageBox(HWND, const AnsiString &Text, const AnsiString &Caption, unsigned Flags) {
    TMsgDlgButtons buttons;
    switch (Flags & 0xF) {
    case MB_OKCANCEL:
        buttons = {mbOK, mbCancel};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {mbAbort, mbRetry, mbIgnore};
        break;
    case MB_YESNOCANCEL:
        buttons = {mbYes, mbNo, mbCancel};
        break;
    case MB_YESNO:
        buttons = {mbYes, mbNo};
        break;
    case MB_RETRYCANCEL:
        buttons = {mbRetry, mbCancel};
        break;
    default:
        buttons = {mbOK};
        break;
    }
    ui::TIconKind icon = ui::TIconKind::None;
    switch (Flags & 0xF0) {
    case MB_ICONSTOP:
        icon = ui::TIconKind::Error;
        break;
    case MB_ICONQUESTION:
        icon = ui::TIconKind::Question;
        break;
    case MB_ICONWARNING:
        icon = ui::TIconKind::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = ui::TIconKind::Information;
        break;
    }
    int defaultIndex = (Flags & MB_DEFBUTTON3) ? 2 : (Flags & MB_DEFBUTTON2) ? 1 : 0;
    return ui::RunDialog(ui::BuildDialog(Text, Caption, icon, buttons, defaultIndex));
}
