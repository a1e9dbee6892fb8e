#include "controls/shell/shell_menu.h"

#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/menus.h"

#include <string_view>

TMenuItem *AddShellMenuItem(TPopupMenu *Menu, const char *Caption, const char *Hint, const char *Keys, bool Enabled,
                            std::function<void()> Run) {
    auto *item = new TMenuItem(Menu);
    item->SetCaption(Caption);
    item->SetHint(Hint);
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

const char *ShellVerbHelp(const char *Verb) {
    static const struct {
        const char *Verb, *Help;
    } help[] = {
        {"open", "Opens the selected item."},
        {"cut", "Removes the selected items and copies them onto the Clipboard."},
        {"copy", "Copies the selected items to the Clipboard."},
        {"paste", "Inserts the items you have copied or cut into the selected location."},
        {"delete", "Deletes the selected items."},
        {"rename", "Renames the selected item."},
        {"newfolder", "Creates a new, empty folder."},
        {"refresh", "Refreshes the contents of the window."},
        {"properties", "Displays the properties of the selected items."},
    };
    for (const auto &h : help)
        if (std::string_view(h.Verb) == Verb)
            return h.Help;
    return "";
}
