#include "controls/sx_item_tip.h"

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <algorithm>

void TSxItemTip::Show(TControl *Control, intptr_t Key, const TRect &Item, const AnsiString &Text, int TextWidth) {
    if (Window() && Key == FKey)
        return;
    if (!FHint) {
        FHint = std::make_unique<THintWindow>();
        if (Application)
            FHint->SetColor(Application->HintColor());
    }
    const TPoint topLeft = Control->ClientToScreen({Item.Left, Item.Top});
    // The text's own width, the screen's at most: the tip is one line where it can be.
    const int screen = Screen ? Screen->Width() : 1024;
    TRect r = FHint->CalcHintRect(std::min(screen, TextWidth + 1), Text);
    OffsetRect(r, topLeft.x - 1, topLeft.y + (Item.Height() - r.Height()) / 2 - 2);
    FKey = Key;
    FHint->ActivateHint(r, Text);
}

void TSxItemTip::Hide() {
    FKey = -1;
    if (FHint && FHint->Showing())
        FHint->ReleaseHandle();
}
