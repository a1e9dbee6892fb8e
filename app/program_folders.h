// The program's working folders beside the executable, each with a trailing "/", set once at
// start-up before any window exists. TempFolder, SwfFolder and PhpFolder are declared with the
// file set that uses them (output_files.h).
#pragma once

#include "platform/core/strings.h"

extern AnsiString ProgramFolder;
extern AnsiString SpiderFolder;
extern AnsiString ButtonsFolder;
extern AnsiString BackgroundsFolder;
extern AnsiString SoundsFolder;

// Sets ProgramFolder to Folder (a trailing "/" added when missing) and prepares the working
// folders below it: "temp" is created when missing and emptied of its files, the others are
// created when missing and kept. A folder that cannot be created raises EInOutError.
void PrepareProgramFolders(const AnsiString &Folder);
