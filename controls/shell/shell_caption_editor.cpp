#include "controls/shell/shell_caption_editor.h"

#include "platform/ui/stdctrls/label_edit.h"

void TShellCaptionEditor::Start(const TRect &Rect, const AnsiString &Text,
                                std::function<void(const AnsiString &)> Done) {
    End(false);
    if (!FEditor)
        FEditor = new stdctrls::TLabelEdit(
            FView, [this] { return Editing(); }, [this](bool Cancel) { End(!Cancel); });
    FDone = std::move(Done);
    FEditor->Open(Bounds(Rect.Left, Rect.Top, std::max(60, Rect.Width()), std::max(20, Rect.Height())), Text);
}

TEdit *TShellCaptionEditor::Editor() const { return FEditor; }

void TShellCaptionEditor::End(bool Accept) {
    if (!FDone || !FEditor)
        return;
    // Cleared first: closing moves the focus, and the box's focus loss must not end the edit twice.
    const std::function<void(const AnsiString &)> done = std::move(FDone);
    FDone = nullptr;
    // Hidden, not freed: this may run inside the box's own key handler.
    if (std::optional<AnsiString> text = FEditor->Close(!Accept))
        done(*text);
    // The done step may have opened another edit: then what was held waits for that one too.
    if (std::function<void()> held = std::move(FHeld); held && !HoldUntilEnd(held))
        held();
}

bool TShellCaptionEditor::HoldUntilEnd(std::function<void()> Later) {
    if (!Editing())
        return false;
    FHeld = std::move(Later);
    return true;
}
