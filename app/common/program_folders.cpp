#include "app/common/program_folders.h"

#include "app/common/folders.h"
#include "app/common/helpers.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/system/shell.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

AnsiString ProgramFolder;
AnsiString SpiderFolder;
AnsiString ButtonsFolder;
AnsiString BackgroundsFolder;
AnsiString SoundsFolder;
AnsiString TempFolder;
AnsiString SwfFolder;
AnsiString PhpFolder;
AnsiString TemplatesFolder;

namespace {

// Makes Path and every missing folder above it, each private to the user.
void MakeFolderPath(const AnsiString &Path) {
    for (size_t slash = Path.find('/', 1); slash != AnsiString::npos; slash = Path.find('/', slash + 1)) {
        const AnsiString level = Path.substr(0, slash);
        if (!DirectoryExists(level) && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            throw core::InOutError("Cannot create folder \"" + level + "/\"", errno);
    }
    if (!DirectoryExists(Path))
        EnsureFolder(Path, false);
}

} // namespace

TProgramFolderRoots DefaultProgramFolderRoots(const AnsiString &ExeFolder) {
    TProgramFolderRoots roots;
    const AnsiString exe = IncludeTrailingSlash(ExeFolder);
    const AnsiString installed = exe + "../share/" + ProgramFolderName + "/";
    roots.Program = DirectoryExists(installed) ? installed : exe;
    roots.User = GetDataFolder() + "/" + ProgramFolderName + "/";
    // The runtime folder is the user's own and emptied at logout; only $XDG_RUNTIME_DIR counts,
    // not a stand-in in the shared temporary folder.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool haveRuntime = runtime && *runtime == '/' && DirectoryExists(runtime);
    roots.Temp = (haveRuntime ? GetRuntimeFolder() : GetCacheFolder()) + "/" + ProgramFolderName + "/";
    return roots;
}

void PrepareProgramFolders(const TProgramFolderRoots &Roots) {
    ProgramFolder = IncludeTrailingSlash(Roots.Program);
    TemplatesFolder = ProgramFolder + "templates/";
    const AnsiString user = IncludeTrailingSlash(Roots.User);
    const AnsiString temp = IncludeTrailingSlash(Roots.Temp);
    MakeFolderPath(user);
    MakeFolderPath(temp);
    TempFolder = EnsureFolder(temp + "temp/", false);
    SwfFolder = EnsureFolder(user + "swf/", false);
    PhpFolder = EnsureFolder(user + "php/", false);
    SpiderFolder = EnsureFolder(user + "spiderDir/", false);
    ButtonsFolder = EnsureFolder(user + "buttons/", false);
    BackgroundsFolder = EnsureFolder(user + "backgrounds/", false);
    SoundsFolder = EnsureFolder(user + "sounds/", false);
}

void ClearPreviewFolder() { EnsureFolder(TempFolder, true); }

void PrepareProgramFolders(const AnsiString &Folder) { PrepareProgramFolders({Folder, Folder, Folder}); }

AnsiString UserDataFolder() { return ExtractFilePath(SpiderFolder.substr(0, SpiderFolder.size() - 1)); }

AnsiString RecoveryListFile() { return UserDataFolder() + "recovery.lst"; }
