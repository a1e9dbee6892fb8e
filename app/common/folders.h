// The program's folder routines: where the program lives, making and emptying its working
// folders, and the user's documents folder. Folders are returned with a trailing "/".
#pragma once

#include "platform/core/strings.h"

// The folder of the running executable, with a trailing "/".
AnsiString AppFolder();
// Returns Path unchanged. A missing folder is created (one level, mode 0700; failure raises
// EInOutError); with Clear, ClearFolder(Path, "*.*") follows whether it existed or not.
AnsiString EnsureFolder(const AnsiString &Path, bool Clear);
// Deletes the regular files and symbolic links of Folder whose names match Mask ("*.*" matches
// every name). Sub-folders stay, no link is followed (Folder itself included), and files that
// cannot be deleted are left in place silently.
void ClearFolder(const AnsiString &Folder, const AnsiString &Mask);
// The user's documents folder with a trailing "/"; empty when there is none.
AnsiString DocumentsFolder();
