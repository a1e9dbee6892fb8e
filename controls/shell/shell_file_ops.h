// What the shell views do to files: copying and moving items into a folder (by a drop or a paste),
// the clipboard's record of copied or cut items, and deleting after asking.
#pragma once

#include "controls/shell/shell_id_list.h"

#include <functional>
#include <vector>

using TShellWarn = std::function<void(const AnsiString &Text)>;
using TShellConfirm = std::function<bool(const AnsiString &Text)>;

// Why Source cannot go into Folder (empty when it can): a folder would go into itself or below
// itself, or an entry of the same name is there (the source itself included).
AnsiString TransferFault(const AnsiString &Source, const AnsiString &Folder);
// Copies (Move false) or moves the entries into Folder, warning about each one refused or failed;
// nothing is ever replaced. A move renames within one file system; an entry on another one is
// copied and the original kept, and the warning says so. Returns how many arrived.
int TransferItems(const std::vector<AnsiString> &Paths, const AnsiString &Folder, bool Move, const TShellWarn &Warn);

// Puts the items on the clipboard: the "Shell IDList Array", the file-drop block and the preferred
// drop effect (move for a cut, copy otherwise).
void PutItemsOnClipboard(const TItemIdList &Parent, const std::vector<TItemIdList> &Children,
                         const std::vector<AnsiString> &Paths, bool Cut);
// The paths on the clipboard and whether they were cut.
struct TClipboardItems {
    std::vector<AnsiString> Paths;
    bool Cut = false;
};
TClipboardItems ClipboardItems();
// Pastes the clipboard's items into Folder: a cut is moved (and the clipboard emptied), a copy
// copied. Returns how many arrived.
int PasteClipboardInto(const AnsiString &Folder, const TShellWarn &Warn);

// Renames an entry in its folder (the name trimmed); never over another entry. Empty on success
// (also when the name is the same), else why not: a name the file system cannot take or that
// another entry has, or the system's reason.
AnsiString RenameEntry(const AnsiString &Path, const AnsiString &NewName);

// Asks (naming the items), then moves them to the trash, or removes them for good with Permanent.
// Stops at the first failure, with a warning. False when the user said no.
bool DeleteItems(const std::vector<AnsiString> &Paths, bool Permanent, const TShellConfirm &Ask,
                 const TShellWarn &Warn);
