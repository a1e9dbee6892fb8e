// The shell's two image lists (16 and 32 pixels) and the icon of each item. Pictures come from the
// desktop's icon theme (PNG files only: a size the theme lacks is scaled from the nearest larger
// one); an icon the theme cannot give is drawn here. Both lists hold the same icon at the same
// index, so an item's one index serves the small and the large view. Icons are made once per kind
// and kept for the whole run.
#pragma once

#include "controls/shell/shell_id_list.h"

#include <vector>

class TCustomImageList;

enum : int { sifSmall = 1, sifOpen = 2 };

// 0: the 16-pixel list, 1: the 32-pixel list. Shared: never freed by the controls that show them.
TCustomImageList *GetSystemImageList(int Size);
// The index of the item's icon in both lists; sifOpen asks for an open folder.
int GetIdListIconIndex(const TItemIdList *List, int Flags);
// The theme's name for the item's icon ("folder", "text-html", "user-home" ...).
AnsiString IconNameOfIdList(const TItemIdList *List, bool Open);
// A file's type by its extension, from the desktop's table (/etc/mime.types); empty when unknown.
AnsiString MimeTypeOfFileName(const AnsiString &Name);
// The theme's name for a file's type ("text/html": "text-html"); a theme lacking it falls back to
// the type's generic icon ("text-x-generic"). "application-x-generic" for an unknown type.
AnsiString IconNameOfFileName(const AnsiString &Name);
// The folders that hold icon themes (the data folders' "icons"); tests point it elsewhere. Setting
// it empties the image lists.
void SetIconSearchPath(const std::vector<AnsiString> &Folders);
// The data folders' "icons": $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS.
std::vector<AnsiString> DefaultIconSearchPath();
// The PNG file the theme gives for a name at a size (exact or the nearest larger), empty when none.
AnsiString FindThemeIcon(const AnsiString &Name, int Size);
