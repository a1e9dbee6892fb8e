#include "image/formats/safe_save.h"

#include "platform/core/exceptions.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
AnsiString FolderOf(const AnsiString &path) {
    const size_t slash = path.rfind('/');
    return slash == AnsiString::npos ? AnsiString(".") : (slash == 0 ? AnsiString("/") : path.substr(0, slash));
}
// Read without umask(2), which would change the mask for every thread for a moment.
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        std::fclose(f);
    }
    return mask;
}
} // namespace

TSafeSaveFile::TSafeSaveFile(const AnsiString &FileName) : FTarget(FileName) {
    const size_t slash = FileName.rfind('/');
    const AnsiString base = slash == AnsiString::npos ? FileName : FileName.substr(slash + 1);
    FTemp = FolderOf(FileName) + "/." + base + ".XXXXXX";
    FHandle = ::mkostemp(FTemp.data(), O_CLOEXEC);
    if (FHandle < 0)
        throw EFCreateError("Cannot create file \"" + FileName + "\"");
    FStream = std::make_unique<THandleStream>(FHandle);
}

TSafeSaveFile::~TSafeSaveFile() {
    if (FHandle >= 0) {
        ::close(FHandle);
        ::unlink(FTemp.c_str());
    }
}

void TSafeSaveFile::Commit() {
    // A new file gets the usual permissions (mkstemp made it 0600); an existing one keeps its own.
    struct stat st {};
    mode_t mode;
    if (::stat(FTarget.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode = 0666 & ~CurrentUmask();
    }
    bool ok = ::fchmod(FHandle, mode) == 0;
    ok = ::close(FHandle) == 0 && ok;
    FHandle = -1;
    if (ok)
        ok = ::rename(FTemp.c_str(), FTarget.c_str()) == 0;
    if (!ok) {
        ::unlink(FTemp.c_str());
        throw EWriteError("Cannot write file \"" + FTarget + "\"");
    }
}
