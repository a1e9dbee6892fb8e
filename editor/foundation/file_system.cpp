#include "editor/foundation/file_system.h"

#include "editor/foundation/text_search.h"
#include "platform/core/streams.h"
#include "platform/core/text_form.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const TMetaClass TFileSystem::StaticClass{"TFileSystem", &TComponent::StaticClass};
const TMetaClass TDiskFileSystem::StaticClass{"TDiskFileSystem", &TFileSystem::StaticClass, nullptr,
                                              &ComponentFactory<TDiskFileSystem>};

namespace {
struct Registration {
    Registration() { RegisterClass(&TDiskFileSystem::StaticClass); }
} registration;
} // namespace

void TFileSystem::RenameFileOrRaise(const AnsiString &OldName, const AnsiString &NewName) {
    if (!RenameFile(OldName, NewName))
        throw Exception("Can't rename file " + OldName + " to file " + NewName);
}

void TFileSystem::DeleteFileOrRaise(const AnsiString &Name) {
    if (FileExists(Name) && !DeleteFile(Name))
        throw Exception("Can't delete file " + Name);
}

AnsiString TFileSystem::GetBackupFileName(const AnsiString &Name) { return BackupFileName(Name); }

AnsiString TFileSystem::ChangeFileExt(const AnsiString &Name, const AnsiString &Extension) {
    size_t slash = Name.rfind('/');
    size_t dot = Name.rfind('.');
    if (dot == AnsiString::npos || (slash != AnsiString::npos && dot < slash))
        return Name + Extension;
    return Name.substr(0, dot) + Extension;
}

AnsiString TDiskFileSystem::GetCurrentDir() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? AnsiString(buf) : AnsiString();
}

bool TDiskFileSystem::SetCurrentDir(const AnsiString &Folder) { return ::chdir(Folder.c_str()) == 0; }

std::unique_ptr<TStream> TDiskFileSystem::OpenStream(const AnsiString &Name, std::uint16_t Mode) {
    return std::make_unique<TFileStream>(Name, Mode);
}

std::int64_t TDiskFileSystem::FileAge(const AnsiString &Name) {
    struct stat st;
    if (::stat(Name.c_str(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_mtime);
}

bool TDiskFileSystem::RenameFile(const AnsiString &OldName, const AnsiString &NewName) {
    return ::rename(OldName.c_str(), NewName.c_str()) == 0;
}

bool TDiskFileSystem::IsReadOnly(const AnsiString &Name) {
    struct stat st;
    return ::stat(Name.c_str(), &st) == 0 && ::access(Name.c_str(), W_OK) != 0;
}

bool TDiskFileSystem::DeleteFile(const AnsiString &Name) { return ::unlink(Name.c_str()) == 0; }

bool TDiskFileSystem::FileExists(const AnsiString &Name) {
    struct stat st;
    return ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

AnsiString TDiskFileSystem::GetTempFileName(const AnsiString &Name) {
    size_t slash = Name.rfind('/');
    AnsiString folder = slash == AnsiString::npos ? AnsiString(".") : Name.substr(0, slash);
    AnsiString base = slash == AnsiString::npos ? Name : Name.substr(slash + 1);
    if (base.empty())
        base = "tmp";
    AnsiString pattern = folder + "/" + base.substr(0, 3) + "XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw Exception("Can't create temporary filename");
    ::close(fd);
    return pattern;
}
