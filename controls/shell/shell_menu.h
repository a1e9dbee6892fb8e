// The shell views' own context menus: items built from a caption, the keys they answer to (shown
// beside the caption) and what a choice runs.
#pragma once

#include <functional>

class TMenuItem;
class TPopupMenu;

TMenuItem *AddShellMenuItem(TPopupMenu *Menu, const char *Caption, const char *Hint, const char *Keys, bool Enabled,
                            std::function<void()> Run);
void AddShellMenuLine(TPopupMenu *Menu);
// The help text of a verb, shown while its command is highlighted; empty for an unknown verb.
const char *ShellVerbHelp(const char *Verb);
