#include "platform/core/files.h"
#include "platform/core/scope_guard.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const TMetaClass TAtomicFileStream::StaticClass{"TAtomicFileStream", &THandleStream::StaticClass};

namespace core {
struct SearchState {
    DIR *Dir = nullptr;
    AnsiString Folder; // with a trailing "/"
    AnsiString Mask;
    ~SearchState() {
        if (Dir != nullptr)
            ::closedir(Dir);
    }
};
} // namespace core

namespace {

// The process umask without changing it (umask() would race with other threads).
unsigned CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

bool MatchFrom(std::string_view name, std::string_view mask) {
    // Iterative glob with one backtrack point: linear in practice, never exponential.
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n, ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// Attributes of one directory entry; false when it vanished meanwhile.
bool EntryAttributes(const AnsiString &path, const AnsiString &name, int wanted, TSearchRec &F) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    int attr = 0;
    if (S_ISLNK(st.st_mode)) {
        if (wanted & faSymLink)
            attr |= faSymLink;
        else
            ::stat(path.c_str(), &st); // a dangling link keeps the link's own data
    }
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        attr |= faSysFile;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attr |= faHidden;
    // Read-only: the file's own write bit is off (so the answer is the same for root), or this
    // user may not write it.
    if ((st.st_mode & S_IWUSR) == 0 || (::access(path.c_str(), W_OK) != 0 && errno == EACCES))
        attr |= faReadOnly;
    F.Attr = attr;
    F.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    F.Time = static_cast<int64_t>(st.st_mtim.tv_sec);
    F.Name = name;
    return true;
}

} // namespace

bool FileExists(const AnsiString &FileName) {
    struct stat st {};
    return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString &Directory) {
    struct stat st {};
    return !Directory.empty() && ::stat(Directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const AnsiString &Dir, unsigned Mode) {
    return !Dir.empty() && ::mkdir(Dir.c_str(), static_cast<mode_t>(Mode)) == 0;
}

bool ForceDirectories(const AnsiString &Dir, unsigned Mode) {
    if (Dir.empty())
        throw EInOutError("Unable to create directory", ENOENT);
    const AnsiString dir = ExcludeTrailingPathDelimiter(Dir);
    if (DirectoryExists(dir))
        return true;
    const AnsiString parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent, Mode))
        return false;
    // Another process may create it between the two checks.
    return CreateDir(dir, Mode) || DirectoryExists(dir);
}

bool RemoveDir(const AnsiString &Dir) { return !Dir.empty() && ::rmdir(Dir.c_str()) == 0; }

bool DeleteFile(const AnsiString &FileName) {
    struct stat st {};
    if (FileName.empty() || ::lstat(FileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(FileName.c_str()) == 0;
}

bool RenameFile(const AnsiString &OldName, const AnsiString &NewName) {
    if (OldName.empty() || NewName.empty())
        return false;
    // Like the class library's rename, an existing target is not replaced.
    if (::renameat2(AT_FDCWD, OldName.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE.
    struct stat st {};
    if (::lstat(NewName.c_str(), &st) == 0)
        return false;
    return ::rename(OldName.c_str(), NewName.c_str()) == 0;
}

int64_t FileAge(const AnsiString &FileName) {
    struct stat st {};
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec);
}

bool FileAge(const AnsiString &FileName, TDateTime &FileDateTime) {
    const int64_t age = FileAge(FileName);
    if (age < 0)
        return false;
    FileDateTime = UnixToLocalDateTime(age);
    return true;
}

int64_t FileGetDate(int Handle) {
    struct stat st {};
    if (::fstat(Handle, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec);
}

TDateTime FileDateToDateTime(int64_t FileDate) { return UnixToLocalDateTime(FileDate); }

int64_t FileSize(const AnsiString &FileName) {
    struct stat st {};
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

// ---- Enumeration ----

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool MatchesMask(std::string_view Name, std::string_view Mask) {
    if (Mask == "*.*" || Mask == "*")
        return true;
    if (MatchFrom(Name, Mask))
        return true;
    // "name.*" also matches "name" without an extension.
    if (Mask.size() >= 2 && Mask.substr(Mask.size() - 2) == ".*" && Name.find('.') == std::string_view::npos)
        return MatchFrom(Name, Mask.substr(0, Mask.size() - 2));
    return false;
}

int FindFirst(const AnsiString &Path, int Attr, TSearchRec &F) {
    FindClose(F);
    auto state = std::make_unique<core::SearchState>();
    state->Folder = ExtractFilePath(Path);
    state->Mask = ExtractFileName(Path);
    state->Dir = ::opendir(state->Folder.empty() ? "." : state->Folder.c_str());
    if (state->Dir == nullptr)
        return errno;
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory | faSymLink);
    F.State = std::move(state);
    const int rc = FindNext(F);
    if (rc != 0)
        FindClose(F);
    return rc;
}

int FindNext(TSearchRec &F) {
    if (!F.State || F.State->Dir == nullptr)
        return EBADF;
    const int wanted = ~F.ExcludeAttr & (faHidden | faSysFile | faVolumeID | faDirectory | faSymLink);
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(F.State->Dir);
        if (entry == nullptr)
            return errno != 0 ? errno : ENOENT;
        const AnsiString name = entry->d_name;
        if (!MatchesMask(name, F.State->Mask))
            continue;
        if (!EntryAttributes(F.State->Folder + name, name, wanted, F))
            continue;
        if ((F.Attr & F.ExcludeAttr) == 0)
            return 0;
    }
}

void FindClose(TSearchRec &F) { F.State.reset(); }

// ---- Process ----

AnsiString GetCurrentDir() {
    std::vector<char> buf(PATH_MAX);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE)
            return AnsiString();
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

bool SetCurrentDir(const AnsiString &Dir) { return !Dir.empty() && ::chdir(Dir.c_str()) == 0; }

AnsiString ParamStr(int Index) {
    if (Index == 0) {
        std::vector<char> buf(PATH_MAX);
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        return n > 0 ? AnsiString(buf.data(), static_cast<size_t>(n)) : AnsiString();
    }
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    for (int i = 0; std::getline(cmdline, arg, '\0'); ++i)
        if (i == Index)
            return arg;
    return AnsiString();
}

int ParamCount() {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    int count = -1;
    while (std::getline(cmdline, arg, '\0'))
        ++count;
    return count < 0 ? 0 : count;
}

// ---- Temporary files and atomic writes ----

AnsiString GetTempDir() {
    const char *tmp = std::getenv("TMPDIR");
    return IncludeTrailingPathDelimiter(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
}

AnsiString CreateTempFile(const AnsiString &Folder, const AnsiString &Prefix, int *Handle) {
    AnsiString name = (Folder.empty() ? GetTempDir() : IncludeTrailingPathDelimiter(Folder)) + Prefix + "XXXXXX";
    // mkostemp creates the file with mode 0600 and O_EXCL, so no other user can race us to it.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw core::FileCreateError(name, errno);
    if (Handle != nullptr)
        *Handle = fd;
    else
        ::close(fd);
    return name;
}

TAtomicFileStream::TAtomicFileStream(const AnsiString &FileName, int Mode)
    : THandleStream(-1), FFileName(FileName), FMode(Mode) {
    // Replace what a symbolic link points at, not the link itself.
    struct stat st {};
    if (::lstat(FileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = ::realpath(FileName.c_str(), nullptr);
        if (real != nullptr) {
            FFileName = real;
            std::free(real);
        }
    }
    if (FMode == KeepFileMode)
        FMode = ::stat(FFileName.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777)
                                                    : static_cast<int>(0666 & ~CurrentUmask());
    const AnsiString folder = ExtractFilePath(FFileName);
    FTempName = folder + "." + ExtractFileName(FFileName) + ".XXXXXX";
    FHandle = ::mkostemp(FTempName.data(), O_CLOEXEC);
    if (FHandle < 0)
        throw core::FileCreateError(FileName, errno);
}

TAtomicFileStream::~TAtomicFileStream() {
    if (FHandle >= 0) {
        ::close(FHandle);
        ::unlink(FTempName.c_str());
    }
}

void TAtomicFileStream::Commit() {
    if (FHandle < 0)
        throw EInvalidOperation("The file \"" + FFileName + "\" was committed already");
    if (::fchmod(FHandle, static_cast<mode_t>(FMode)) != 0 || ::fsync(FHandle) != 0) {
        const int err = errno;
        throw EWriteError(core::StreamWriteError().Message() + " (" + core::SystemErrorText(err) + ")");
    }
    const int fd = FHandle;
    FHandle = -1;
    if (::close(fd) != 0 || ::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        const int err = errno;
        ::unlink(FTempName.c_str());
        throw core::FileCreateError(FFileName, err);
    }
    // Make the rename itself durable; failure here leaves a complete file either way.
    const AnsiString folder = ExtractFilePath(FFileName);
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

namespace {
// Memory of a large file's text is taken in the system's large pages where it allows them: a
// 300 MB page database is otherwise touched in 75,000 faults of 4 KB before a byte is read. Unlike
// the heap's tables (see heap_pages.h), one large text written once gains from them in a fresh
// process after a rest too: a project of 100,000 pages opened in 2.8 to 3.6 s so, in 3.3 to 4.3 s
// with its pages made present in one call, and in 4.4 to 4.6 s with neither.
void AdviseLargePages(char *Data, std::size_t Size) {
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20;
    if (Size < 4 * Large)
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(Data) + Large - 1) & ~(Large - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(Data) + Size) & ~(Large - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}
} // namespace

TFileRead ReadWholeFile(const AnsiString &FileName, std::string &Bytes, std::int64_t MaxBytes, TLinks Links,
                        int *Error) {
    Bytes.clear();
    auto fail = [&](int Code) {
        Bytes.clear();
        if (Error)
            *Error = Code;
        return Code == ENOENT ? TFileRead::Missing : TFileRead::Unusable;
    };
    const int flags = O_RDONLY | O_CLOEXEC | (Links == TLinks::Refuse ? O_NOFOLLOW : 0);
    int fd = ::open(FileName.c_str(), flags);
    if (fd < 0)
        return fail(errno);
    TScopeExit closer([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (MaxBytes >= 0 && st.st_size > MaxBytes)
        return fail(EFBIG);
    // Room for one byte more: a reader that parses the text in place ends it with a terminator.
    Bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    AdviseLargePages(Bytes.data(), Bytes.capacity());
    Bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // Read to the end, not to the size seen at the start: the file may still be growing. Past that
    // size the bytes come through a buffer of their own, so that the whole file is not moved to
    // larger room only to learn that nothing follows.
    char more[65536];
    for (;;) {
        const bool past = done == Bytes.size();
        ssize_t n = past ? ::read(fd, more, sizeof more) : ::read(fd, Bytes.data() + done, Bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        if (past)
            Bytes.append(more, static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
        if (MaxBytes >= 0 && done > static_cast<std::uint64_t>(MaxBytes))
            return fail(EFBIG);
    }
    Bytes.resize(done);
    return TFileRead::Read;
}

void WriteFileAtomic(const AnsiString &FileName, std::string_view Bytes, int Mode) {
    TAtomicFileStream stream(FileName, Mode);
    stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    stream.Commit();
}
