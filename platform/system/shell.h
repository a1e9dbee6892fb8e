// The desktop's services: the user's special folders (after the XDG base and user directory
// conventions) and opening a file or an address with the program the desktop associates with it.
#pragma once

#include "platform/core/strings.h"

// Folders are returned without a trailing "/".
// $HOME, else the password database's entry for this user.
AnsiString GetHomeFolder();
// XDG_DOCUMENTS_DIR from user-dirs.dirs in the config folder when that folder exists, else
// ~/Documents when it exists, else the home folder.
AnsiString GetDocumentsFolder();
// XDG_DESKTOP_DIR from user-dirs.dirs when that folder exists, else ~/Desktop when it exists,
// else the home folder.
AnsiString GetDesktopFolder();
// $XDG_CONFIG_HOME, else ~/.config.
AnsiString GetConfigFolder();
// $XDG_CACHE_HOME, else ~/.cache.
AnsiString GetCacheFolder();
// $XDG_DATA_HOME, else ~/.local/share.
AnsiString GetDataFolder();
// $XDG_RUNTIME_DIR, else a private folder (mode 0700, owned by this user) in the temporary folder,
// created when missing. Empty when no private folder can be had.
AnsiString GetRuntimeFolder();

enum TShellOpenResult {
    sorOpened,   // the opener accepted the target
    sorRefused,  // not an http, https, ftp or mailto address, nor an existing local file
    sorNotFound, // a local file that does not exist
    sorNoOpener, // the opener program could not be started
    sorFailed    // the opener reported a failure
};

// Opens Target with "xdg-open" (or the program named by $FARROWDEX_OPENER), started directly
// with an argument vector, never through a shell. Only http, https, ftp and mailto addresses and
// existing local files are passed on; a relative file name is made absolute first. Waits a few
// seconds for the opener's verdict; an opener still running by then counts as opened. On the UI
// thread the windows are repainted during the wait; nothing else runs.
TShellOpenResult ShellOpen(const AnsiString &Target);
// Opens an existing folder with the desktop's file manager, as ShellOpen opens a file.
TShellOpenResult ShellOpenFolder(const AnsiString &Folder);
// A short English text for a result, for messages to the user.
AnsiString ShellOpenResultText(TShellOpenResult Result);
