#include "controls/shell/shell_file_ops.h"

#include "controls/shell/shell_clipboard_blocks.h"
#include "controls/shell/shell_text.h"
#include "controls/shell/shell_trash.h"
#include "platform/core/sysutils.h"
#include "platform/system/clipboard_formats.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace sxshell {
namespace {
constexpr const char *PreferredDropEffect = "Preferred DropEffect";
constexpr std::uint8_t DropEffectCopy = 1, DropEffectMove = 2;

constexpr size_t MaxNameBytes = 255;

// Why a new name cannot be taken, or empty.
AnsiString NameFault(const AnsiString &Name) {
    if (Name.empty())
        return "A file name cannot be empty.";
    if (Name == "." || Name == "..")
        return "A file name cannot be \".\" or \"..\".";
    if (Name.find('/') != AnsiString::npos || Name.find('\0') != AnsiString::npos)
        return "A file name cannot contain a slash (/).";
    if (Name.size() > MaxNameBytes)
        return "The file name is too long.";
    return AnsiString();
}

AnsiString NameOf(const AnsiString &Path) {
    AnsiString p = Path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p.substr(p.rfind('/') + 1);
}

// Blocks of a file copied between two looks at Cancel.
constexpr size_t CopyBlock = 4 << 20;

struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0)
            ::close(Fd);
    }
};

std::error_code LastError() { return {errno, std::generic_category()}; }

// The bytes of a regular file into To, made here with From's permissions.
std::error_code CopyFileData(const fs::path &From, const fs::path &To, TTransferProgress *Progress) {
    TFd in{::open(From.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (in.Fd < 0 || ::fstat(in.Fd, &st) != 0)
        return LastError();
    TFd out{::open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777)};
    if (out.Fd < 0)
        return LastError();
    std::vector<char> buffer;
    for (;;) {
        if (Progress && Progress->Cancel)
            return std::make_error_code(std::errc::operation_canceled);
        ssize_t n = buffer.empty() ? ::sendfile(out.Fd, in.Fd, nullptr, CopyBlock) : -1;
        if (n < 0 && buffer.empty() && (errno == EINVAL || errno == ENOSYS))
            buffer.resize(1 << 20); // a file system that cannot send: read and write instead
        if (!buffer.empty()) {
            n = ::read(in.Fd, buffer.data(), buffer.size());
            for (ssize_t at = 0; n > 0 && at < n;) {
                const ssize_t put = ::write(out.Fd, buffer.data() + at, size_t(n - at));
                if (put < 0)
                    return LastError();
                at += put;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            break;
        if (Progress) {
            Progress->Done += n;
            if (Progress->OnBlock)
                Progress->OnBlock();
        }
    }
    if (::fchmod(out.Fd, st.st_mode & 07777) != 0)
        return LastError();
    const int fd = std::exchange(out.Fd, -1);
    return ::close(fd) == 0 ? std::error_code() : LastError();
}

// One entry into To, which is not there: a folder with everything in it, a link as a link.
std::error_code CopyEntry(const fs::path &From, const fs::path &To, TTransferProgress *Progress) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(From, ec);
    if (ec)
        return ec;
    if (fs::is_symlink(status)) {
        fs::copy_symlink(From, To, ec);
        return ec;
    }
    if (fs::is_directory(status)) {
        if (!fs::create_directory(To, From, ec))
            return ec ? ec : std::make_error_code(std::errc::file_exists);
        for (fs::directory_iterator it(From, ec), end; !ec && it != end; it.increment(ec))
            if (const std::error_code inner = CopyEntry(it->path(), To / it->path().filename(), Progress))
                return inner;
        return ec;
    }
    if (!fs::is_regular_file(status))
        return std::make_error_code(std::errc::not_supported);
    return CopyFileData(From, To, Progress);
}

// The bytes of the regular files an entry holds (links not followed).
std::int64_t BytesIn(const fs::path &Path) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(Path, ec))) {
        const auto size = fs::is_regular_file(fs::symlink_status(Path, ec)) ? fs::file_size(Path, ec) : 0;
        return ec ? 0 : std::int64_t(size);
    }
    std::int64_t total = 0;
    for (fs::recursive_directory_iterator it(Path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            total += std::int64_t(it->file_size(ec));
    return total;
}

} // namespace
} // namespace sxshell

using namespace sxshell;

AnsiString TTransferProgress::Current() const {
    std::lock_guard lock(FLock);
    return FCurrent;
}

void TTransferProgress::SetCurrent(const AnsiString &Name) {
    std::lock_guard lock(FLock);
    FCurrent = Name;
}

AnsiString TransferFault(const AnsiString &Source, const AnsiString &Folder) {
    const AnsiString name = NameOf(Source);
    std::error_code ec;
    // The entry itself, not what a link leads to: a link may go into the folder it names.
    const fs::path source(Source);
    const fs::path from = fs::weakly_canonical(source.parent_path(), ec) / source.filename();
    const fs::path into = fs::weakly_canonical(fs::path(Folder), ec);
    if (from == into || IncludeTrailingChar(into.string(), '/').rfind(IncludeTrailingChar(from.string(), '/'), 0) == 0)
        return FormatStrPos("'%1' cannot go into itself.", {name});
    if (fs::exists(fs::symlink_status(fs::path(IncludeTrailingChar(Folder, '/') + name), ec)))
        return FormatStrPos("'%1' is already in this folder and was not replaced.", {name});
    return AnsiString();
}

int TransferItems(const std::vector<AnsiString> &Paths, const AnsiString &Folder, bool Move, const TShellWarn &Warn,
                  TTransferProgress *Progress) {
    if (Progress)
        for (const AnsiString &source : Paths)
            Progress->Total += BytesIn(fs::path(source));
    int arrived = 0;
    for (const AnsiString &source : Paths) {
        if (Progress && Progress->Cancel)
            break;
        const AnsiString name = NameOf(source);
        if (Progress)
            Progress->SetCurrent(name);
        if (const AnsiString fault = TransferFault(source, Folder); !fault.empty()) {
            Warn(fault);
            continue;
        }
        const AnsiString target = IncludeTrailingChar(Folder, '/') + name;
        if (Move) {
            if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
                ++arrived;
                continue;
            }
            if (errno != EXDEV) {
                Warn(FormatStrPos("'%1' was not moved: %2", {name, std::strerror(errno)}));
                continue;
            }
        }
        if (const std::error_code ec = CopyEntry(fs::path(source), fs::path(target), Progress)) {
            // What the copy wrote goes (nothing was there under that name before): a file cut
            // off by a full disk would look whole.
            std::error_code ignored;
            fs::remove_all(fs::path(target), ignored);
            if (ec != std::errc::operation_canceled)
                Warn(FormatStrPos("'%1' was not copied: %2", {name, ec.message()}));
            continue;
        }
        ++arrived;
        // Removing the original after a copy could lose it halfway: it stays.
        if (Move)
            Warn(FormatStrPos("'%1' is on another file system: it was copied and the original kept.", {name}));
    }
    return arrived;
}

void PutItemsOnClipboard(const TItemIdList &Parent, const std::vector<TItemIdList> &Children,
                         const std::vector<AnsiString> &Paths, bool Cut) {
    SetClipboardData(RegisterClipboardFormat(ShellIdListArrayFormat), BuildIdListArray(&Parent, Children));
    AddClipboardData(CF_HDROP, BuildFileDropBlock(Paths));
    AddClipboardData(RegisterClipboardFormat(PreferredDropEffect),
                     {Cut ? DropEffectMove : std::uint8_t(DropEffectCopy | 4), 0, 0, 0});
}

TClipboardItems ClipboardItems() {
    TClipboardItems items;
    const std::optional<std::vector<std::uint8_t>> block = GetClipboardData(CF_HDROP);
    if (!block)
        return items;
    if (std::optional<std::vector<AnsiString>> names = ReadFileDropBlock(*block))
        items.Paths = std::move(*names);
    const auto effect = GetClipboardData(RegisterClipboardFormat(PreferredDropEffect));
    items.Cut = effect && effect->size() >= 4 && ((*effect)[0] & 7) == DropEffectMove;
    return items;
}

int PasteClipboardInto(const AnsiString &Folder, const TShellWarn &Warn) {
    const TClipboardItems items = ClipboardItems();
    if (Folder.empty() || items.Paths.empty())
        return 0;
    const int arrived = RunTransfer(items.Paths, Folder, items.Cut, Warn);
    // What was cut is where it belongs now; pasting it again would find nothing.
    if (items.Cut && arrived > 0)
        EmptyClipboard();
    return arrived;
}

AnsiString RenameEntry(const AnsiString &Path, const AnsiString &NewName) {
    const AnsiString name = Trim(NewName), old = NameOf(Path);
    if (name == old)
        return AnsiString();
    if (AnsiString fault = NameFault(name); !fault.empty())
        return fault;
    const AnsiString to = Path.substr(0, Path.rfind('/') + 1) + name;
    // The system refuses when the new name exists: nothing is renamed over.
    if (::renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return AnsiString();
    const int error = errno;
    if (error == EEXIST)
        return FormatStrPos("Cannot rename '%1': an item named '%2' already exists.", {old, name});
    return FormatStrPos("Cannot rename '%1': %2", {old, std::strerror(error)});
}

bool DeleteItems(const std::vector<AnsiString> &Paths, bool Permanent, const TShellConfirm &Ask,
                 const TShellWarn &Warn) {
    if (Paths.empty())
        return false;
    AnsiString names;
    for (size_t i = 0; i < Paths.size() && i < 10; ++i)
        names += "\n" + NameOf(Paths[i]);
    if (Paths.size() > 10)
        names += "\n...";
    const bool one = Paths.size() == 1;
    const AnsiString count = std::to_string(Paths.size());
    const AnsiString question =
        Permanent ? (one ? "Do you want to delete this item for good? It cannot be restored." + names
                         : FormatStrPos("Do you want to delete these %1 items for good? They cannot be restored.%2",
                                        {count, names}))
                  : (one ? "Do you want to move this item to the trash?" + names
                         : FormatStrPos("Do you want to move these %1 items to the trash?%2", {count, names}));
    if (!Ask(question))
        return false;
    for (const AnsiString &path : Paths) {
        AnsiString fault;
        if (Permanent) {
            std::error_code ec;
            fs::remove_all(fs::path(path), ec);
            if (ec)
                fault = ec.message();
        } else {
            fault = MoveToTrash(path);
        }
        if (!fault.empty()) {
            Warn(FormatStrPos("'%1' was not deleted: %2", {NameOf(path), fault}));
            break;
        }
    }
    return true;
}
