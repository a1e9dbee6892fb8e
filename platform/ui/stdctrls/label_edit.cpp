#include "platform/ui/stdctrls/label_edit.h"

namespace stdctrls {

TLabelEdit::TLabelEdit(TWinControl *Host, std::function<bool()> Editing, std::function<void(bool Cancel)> End)
    : TEdit(Host), FHost(Host), FEditing(std::move(Editing)), FEnd(std::move(End)) {
    SetParent(Host);
}

void TLabelEdit::Open(const TRect &R, const AnsiString &Text) {
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
    SetText(Text);
    Show();
    SetFocus();
    SelectAll();
}

std::optional<AnsiString> TLabelEdit::Close(bool Cancel) {
    AnsiString text = Text();
    const bool hadFocus = Focused();
    Hide();
    if (hadFocus && FHost->CanFocus())
        FHost->SetFocus();
    if (Cancel)
        return std::nullopt;
    return text;
}

void TLabelEdit::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TEdit::WndProc(Message);
        Message.Result |= DLGC_WANTALLKEYS;
        return;
    case WM_KEYDOWN:
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
            FEnd(Message.WParam == VK_ESCAPE);
            return;
        }
        break;
    case WM_CHAR:
        if (Message.WParam == '\r' || Message.WParam == 27)
            return;
        break;
    case WM_KILLFOCUS:
        TEdit::WndProc(Message);
        // A host on its way out is no view any more: only its component part may be asked.
        if (!FHost->ComponentState().Contains(csDestroying) && FEditing())
            FEnd(false);
        return;
    }
    TEdit::WndProc(Message);
}

} // namespace stdctrls
