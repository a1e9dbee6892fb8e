// The go-to-line question of the editor control.
#include "editor/control/ed_memo.h"

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <charconv>

bool QueryLineNumber(int &Line, int LineCount) {
    TForm form(nullptr);
    form.SetCaption("Go to Line Number");
    form.SetBorderStyle(bsDialog);
    form.SetPosition(poScreenCenter);
    form.SetClientWidth(260);
    form.SetClientHeight(96);
    auto *label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(12, 14, 236, 16);
    label->SetCaption("Enter new line number (1 - " + std::to_string(std::max(1, LineCount)) + "):");
    auto *edit = new TEdit(&form);
    edit->SetName("Edit");
    edit->SetParent(&form);
    edit->SetBounds(12, 34, 236, 22);
    edit->SetText(std::to_string(Line));
    auto *ok = new TButton(&form);
    ok->SetName("OK");
    ok->SetParent(&form);
    ok->SetBounds(92, 64, 75, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto *cancel = new TButton(&form);
    cancel->SetName("Cancel");
    cancel->SetParent(&form);
    cancel->SetBounds(173, 64, 75, 25);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    if (form.ShowModal() != mrOk)
        return false;
    const AnsiString text = edit->GetText();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1)
        return false;
    Line = std::min(value, std::max(1, LineCount));
    return true;
}
