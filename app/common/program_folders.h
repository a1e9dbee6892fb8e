// The program's folders, each with a trailing "/", set once at start-up before any window exists.
// What ships with the program is read from its installed data folder; what the program and its
// user write lives per user: the working folders under $XDG_DATA_HOME, the preview's temp folder
// under the runtime folder (the cache folder when there is none).
#pragma once

#include "platform/core/strings.h"

// The installed data folder: help, tips and the shipped templates ("templates/").
extern AnsiString ProgramFolder;
extern AnsiString SpiderFolder;
extern AnsiString ButtonsFolder;
extern AnsiString BackgroundsFolder;
extern AnsiString SoundsFolder;
// The file set's folders: the preview set is written into TempFolder; the movie and script
// templates come from the user's SwfFolder and PhpFolder, else from the installed TemplatesFolder.
extern AnsiString TempFolder;
extern AnsiString SwfFolder;
extern AnsiString PhpFolder;
extern AnsiString TemplatesFolder;

// The per-user data folder (the one that holds spiderDir/) and the list of recovery copies in it:
// the changes a signal ended the program with, offered at the next start.
AnsiString UserDataFolder();
AnsiString RecoveryListFile();

// The name of the program's own folder in each of the per-user places.
inline constexpr const char *ProgramFolderName = "farrowdex";

struct TProgramFolderRoots {
    AnsiString Program; // read only: the installed data folder
    AnsiString User;    // swf/, php/, spiderDir/, buttons/, backgrounds/, sounds/
    AnsiString Temp;    // temp/
};

// For an executable in ExeFolder: "<prefix>/share/farrowdex/" beside "<prefix>/bin/" when it
// exists (an installed program), else ExeFolder itself (a build tree); the user's folders as above.
TProgramFolderRoots DefaultProgramFolderRoots(const AnsiString &ExeFolder);

// Sets the globals and prepares the working folders: the roots are made when missing (mode 0700
// for each level made), and so is each folder, whose files are kept. A folder that cannot be
// created raises EInOutError.
void PrepareProgramFolders(const TProgramFolderRoots &Roots);
// Every root in one folder (a folder of its own for the tests).
void PrepareProgramFolders(const AnsiString &Folder);
// Empties TempFolder of the files an earlier run's preview left. Only the program that goes on
// running may: a second start that hands over to the first would take the first's preview away.
void ClearPreviewFolder();
