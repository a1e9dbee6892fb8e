// The edit box that tree and list views put over a label being renamed: Enter accepts, Escape
// cancels, and moving the focus elsewhere accepts.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <cstdint>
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

// The view's timer that delays the editor a second click on the selected label asks for: it opens
// once a double click (which means something else) can no longer come.
constexpr std::uintptr_t EditDelayTimer = 1;

// What a view asks before an edit: not read-only, and its OnEditing (when set) agrees.
template <class TItem, class TEditingEvent>
bool AllowLabelEdit(TObject *View, bool ReadOnly, TItem *Item, const TEditingEvent &OnEditing) {
    if (ReadOnly || !Item)
        return false;
    bool allow = true;
    if (OnEditing)
        OnEditing(View, Item, allow);
    return allow;
}

// Ends the edit of EditItem, which is cleared first so that a handler finds no edit under way. The
// typed text goes through OnEdited, which may change it or refuse it with EAbort, and then to
// Apply, unless the view was freed meanwhile.
template <class TItem, class TEditedEvent, class TApply>
void FinishLabelEdit(TWinControl *View, TLabelEdit *Editor, TItem *&EditItem, bool Cancel, const TEditedEvent &OnEdited,
                     TApply Apply) {
    TItem *item = EditItem;
    if (!item)
        return;
    EditItem = nullptr;
    std::optional<AnsiString> typed = Editor->Close(Cancel);
    if (!typed)
        return;
    AnsiString text = *typed;
    TControlGuard guard(View);
    try {
        if (OnEdited)
            OnEdited(View, item, text);
    } catch (const EAbort &) {
        return; // refused: the label stays as it was
    }
    if (guard)
        Apply(item, text);
}

} // namespace stdctrls
