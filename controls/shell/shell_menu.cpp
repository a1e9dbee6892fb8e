#include "controls/shell/shell_menu.h"

#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/menus.h"

TMenuItem *AddShellMenuItem(TPopupMenu *Menu, const char *Caption, const char *Keys, bool Enabled,
                            std::function<void()> Run) {
    auto *item = new TMenuItem(Menu);
    item->SetCaption(Caption);
    if (*Keys)
        item->SetShortCut(TextToShortCut(Keys));
    item->SetEnabled(Enabled);
    item->OnClick = [Run = std::move(Run)](TObject *) { Run(); };
    Menu->Items()->Add(item);
    return item;
}

void AddShellMenuLine(TPopupMenu *Menu) {
    auto *item = new TMenuItem(Menu);
    item->SetCaption("-");
    Menu->Items()->Add(item);
}
