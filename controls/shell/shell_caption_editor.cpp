#include "controls/shell/shell_caption_editor.h"

#include "platform/ui/stdctrls/std_edit.h"

void TShellCaptionEditor::Start(const TRect &Rect, const AnsiString &Text,
                                std::function<void(const AnsiString &)> Done) {
    End(false);
    if (!FEditor) {
        FEditor = new TEdit(FView);
        FEditor->SetParent(FView);
        FEditor->OnKeyDown = [this](TObject *, unsigned short &Key, TShiftState) {
            if (Key == VK_RETURN || Key == VK_ESCAPE) {
                const bool accept = Key == VK_RETURN;
                Key = 0;
                End(accept);
            }
        };
        FEditor->OnExit = [this](TObject *) { End(true); };
    }
    FDone = std::move(Done);
    FEditor->SetBounds(Rect.Left, Rect.Top, std::max(60, Rect.Width()), std::max(20, Rect.Height()));
    FEditor->SetText(Text);
    FEditor->SetVisible(true);
    FEditor->SelectAll();
    FEditor->SetFocus();
}

void TShellCaptionEditor::End(bool Accept) {
    if (!FDone || !FEditor)
        return;
    const std::function<void(const AnsiString &)> done = std::move(FDone);
    FDone = nullptr;
    const AnsiString text = FEditor->Text();
    // Hidden, not freed: this may run inside the box's own key handler.
    const bool hadFocus = FEditor->Focused();
    FEditor->SetVisible(false);
    if (hadFocus && FView->CanFocus())
        FView->SetFocus();
    if (Accept)
        done(text);
}
