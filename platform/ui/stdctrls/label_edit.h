// The edit box that tree and list views put over a label being renamed: Enter accepts, Escape
// cancels, and moving the focus elsewhere accepts.
#pragma once

#include "platform/ui/stdctrls/std_edit.h"

#include <functional>
#include <optional>

namespace stdctrls {

class TLabelEdit : public TEdit {
  public:
    // Host owns the editor; End is told how the edit ended while Editing says one is under way.
    TLabelEdit(TWinControl *Host, std::function<bool()> Editing, std::function<void(bool Cancel)> End);
    // Shows the editor over R holding Text, focused with all of it selected.
    void Open(const TRect &R, const AnsiString &Text);
    // Hides the editor, giving the focus back to the host when it had it; the text typed, or
    // nothing when the edit was cancelled.
    std::optional<AnsiString> Close(bool Cancel);
    void WndProc(TMessage &Message) override;

  private:
    TWinControl *FHost;
    std::function<bool()> FEditing;
    std::function<void(bool Cancel)> FEnd;
};

} // namespace stdctrls
