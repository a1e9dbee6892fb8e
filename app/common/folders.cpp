#include "app/common/folders.h"

#include "app/common/helpers.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AnsiString AppFolder() { return IncludeTrailingSlash(ExtractFilePath(ParamStr(0))); }

AnsiString EnsureFolder(const AnsiString &Path, bool Clear) {
    if (!DirectoryExists(Path) && ::mkdir(Path.c_str(), 0700) != 0)
        throw core::InOutError("Cannot create folder \"" + Path + "\"", errno);
    if (Clear)
        ClearFolder(Path, "*.*");
    return Path;
}

void ClearFolder(const AnsiString &Folder, const AnsiString &Mask) {
    // A trailing "/" would make the kernel follow a link in place of the folder.
    AnsiString folder = Folder;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (folder.empty() || Mask.find('/') != AnsiString::npos)
        return;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !MatchesMask(name, Mask))
            continue;
        struct stat st {};
        // A link is removed itself, never what it points at.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlinkat(dirFd, entry->d_name, 0); // a file that cannot be deleted stays
    }
    ::closedir(dir); // closes dirFd too
}

AnsiString DocumentsFolder() {
    try {
        return IncludeTrailingSlash(GetDocumentsFolder());
    } catch (const std::exception &) {
        return AnsiString();
    }
}
