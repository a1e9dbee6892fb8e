// The tip of an item a control cuts off: the item's whole text in a hint window laid over the
// item's own place, so the pointer can read what the control cannot show. Lists and trees share it.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/types.h"
#include "platform/ui/stdctrls/hint_window.h"

#include <cstdint>
#include <memory>

class TControl;

class TSxItemTip {
  public:
    // Shows Text (TextWidth pixels wide in the control's font) over Item, a rectangle in the
    // control's client coordinates. Key names the item, so moving within it keeps the tip as it is.
    void Show(TControl *Control, intptr_t Key, const TRect &Item, const AnsiString &Text, int TextWidth);
    void Hide();
    // The tip while it shows, else nullptr.
    const THintWindow *Window() const { return FHint && FHint->Showing() ? FHint.get() : nullptr; }

  private:
    std::unique_ptr<THintWindow> FHint;
    intptr_t FKey = -1;
};
