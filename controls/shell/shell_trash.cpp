#include "controls/shell/shell_trash.h"

#include "platform/core/datetime.h"
#include "platform/core/files.h"
#include "platform/system/shell.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sxshell {
namespace {
// The info file's Path is a URL-style escaped absolute path.
AnsiString EscapePath(const AnsiString &Path) {
    static const char *const keep = "/-_.~";
    AnsiString out;
    for (unsigned char c : Path) {
        if (std::isalnum(c) || std::strchr(keep, c)) {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}
} // namespace
} // namespace sxshell

AnsiString TrashFolder() { return GetDataFolder() + "/Trash"; }

AnsiString MoveToTrash(const AnsiString &Path) {
    struct stat st {};
    if (Path.empty() || Path[0] != '/' || ::lstat(Path.c_str(), &st) != 0)
        return "The item does not exist.";
    const AnsiString trash = TrashFolder();
    if (!ForceDirectories(trash + "/files", 0700) || !ForceDirectories(trash + "/info", 0700))
        return "The trash folder cannot be created: " + AnsiString(std::strerror(errno));
    AnsiString name = Path.substr(Path.rfind('/') + 1);
    // The info file is created exclusively first: it reserves the name.
    AnsiString chosen;
    int fd = -1;
    for (int n = 1; n < 10000 && fd < 0; ++n) {
        chosen = n == 1 ? name : name + "." + std::to_string(n);
        fd = ::open((trash + "/info/" + chosen + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return "The trash cannot take the item: " + AnsiString(std::strerror(errno));
    }
    if (fd < 0)
        return "The trash has no free name for the item.";
    const AnsiString info = "[Trash Info]\nPath=" + sxshell::EscapePath(Path) +
                            "\nDeletionDate=" + FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now()) + "\n";
    const bool written = ::write(fd, info.data(), info.size()) == ssize_t(info.size());
    ::close(fd);
    const AnsiString infoFile = trash + "/info/" + chosen + ".trashinfo";
    if (!written) {
        ::unlink(infoFile.c_str());
        return "The trash cannot take the item: the record could not be written.";
    }
    if (::rename(Path.c_str(), (trash + "/files/" + chosen).c_str()) != 0) {
        const int error = errno;
        ::unlink(infoFile.c_str());
        if (error == EXDEV)
            return "The item is on another drive than the trash and was not moved.";
        return "The item could not be moved to the trash: " + AnsiString(std::strerror(error));
    }
    return AnsiString();
}
