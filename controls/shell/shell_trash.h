// Moving files and folders to the desktop's trash (the XDG trash of the user's data folder): the
// entry goes to Trash/files under a free name and Trash/info records where it came from and when.
#pragma once

#include "platform/core/strings.h"

// Empty on success, else why the entry could not be moved. An entry on another file system than
// the trash is not moved (it would have to be copied and removed, which may lose it halfway).
AnsiString MoveToTrash(const AnsiString &Path);
// The trash folder in use ($XDG_DATA_HOME/Trash).
AnsiString TrashFolder();
