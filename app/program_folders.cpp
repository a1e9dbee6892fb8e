#include "app/program_folders.h"

#include "app/folders.h"
#include "app/helpers.h"
#include "app/output_files.h"

AnsiString ProgramFolder;
AnsiString SpiderFolder;
AnsiString ButtonsFolder;
AnsiString BackgroundsFolder;
AnsiString SoundsFolder;

void PrepareProgramFolders(const AnsiString &Folder) {
    ProgramFolder = IncludeTrailingSlash(Folder);
    // The preview set of an earlier run must not linger, so temp alone is emptied.
    TempFolder = EnsureFolder(ProgramFolder + "temp/", true);
    SwfFolder = EnsureFolder(ProgramFolder + "swf/", false);
    PhpFolder = EnsureFolder(ProgramFolder + "php/", false);
    SpiderFolder = EnsureFolder(ProgramFolder + "spiderDir/", false);
    ButtonsFolder = EnsureFolder(ProgramFolder + "buttons/", false);
    BackgroundsFolder = EnsureFolder(ProgramFolder + "backgrounds/", false);
    SoundsFolder = EnsureFolder(ProgramFolder + "sounds/", false);
}
