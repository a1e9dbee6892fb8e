#include "controls/shell/shell_id_list.h"

#include "platform/core/byte_io.h"
#include "platform/system/shell.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <span>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sxshell {
namespace {

constexpr int CountBytes = 2;
// A count covers itself, the kind byte and at least nothing more.
constexpr int MinItemBytes = CountBytes + 1;
// Names are kept whole; a count is 16 bits, which bounds one item.
constexpr int MaxItemBytes = 0xFFFF;

const char *const HomeRoot = "Home";
const char *const DocumentsRoot = "Documents";
const char *const ComputerRoot = "Computer";

int ReadCount(std::span<const std::uint8_t> Bytes, size_t At) { return Le16At(Bytes, At); }

bool KnownKind(std::uint8_t Kind) {
    return Kind == sikRoot || Kind == sikVolume || Kind == sikFolder || Kind == sikFile;
}

AnsiString JoinPath(const AnsiString &Folder, const AnsiString &Name) {
    if (Folder.empty() || Folder.back() == '/')
        return Folder + Name;
    return Folder + "/" + Name;
}

bool IsDirectory(const AnsiString &Path) {
    struct stat st {};
    return ::stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Mount points of the machine's volumes: the root and what is mounted under the usual places
// for removable and extra disks.
AnsiString &MountTable() {
    static AnsiString path = "/proc/self/mounts";
    return path;
}

std::vector<AnsiString> Volumes() {
    std::vector<AnsiString> result{"/"};
    std::ifstream mounts(MountTable());
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        // The table escapes blanks as octal: "\040".
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && std::isdigit(static_cast<unsigned char>(point[i + 1]))) {
                decoded += char(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        for (const char *place : {"/media/", "/mnt/", "/run/media/"})
            if (decoded.rfind(place, 0) == 0 && std::find(result.begin(), result.end(), decoded) == result.end())
                result.push_back(decoded);
    }
    return result;
}

bool UnderFolder(const AnsiString &Path, const AnsiString &Folder) {
    if (Folder == "/")
        return !Path.empty() && Path[0] == '/';
    return Path == Folder ||
           (Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 && Path[Folder.size()] == '/');
}

// Appends one item per part of Rest ("a/b/c"), marking each as folder or file as it is on disk.
void AppendParts(TItemIdList &List, AnsiString Folder, const AnsiString &Rest) {
    size_t start = 0;
    while (start < Rest.size()) {
        size_t end = Rest.find('/', start);
        if (end == AnsiString::npos)
            end = Rest.size();
        const AnsiString part = Rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        Folder = JoinPath(Folder, part);
        const TItemIdList item = MakeIdItem(IsDirectory(Folder) ? sikFolder : sikFile, part);
        List = ConcatIdLists(&List, &item);
    }
}

} // namespace
} // namespace sxshell

using namespace sxshell;

std::vector<AnsiString> MountedVolumes() { return Volumes(); }
AnsiString MountTableFile() { return MountTable(); }
void SetMountTableFile(const AnsiString &Path) { MountTable() = Path; }

int ResolveShortcut(const AnsiString &Path, TLinkData &Data, bool WantIdList) {
    Data = TLinkData{};
    struct stat st {};
    if (::lstat(Path.c_str(), &st) != 0)
        return errno;
    if (!S_ISLNK(st.st_mode))
        return EINVAL;
    std::vector<char> buffer(size_t(std::max<off_t>(st.st_size, 255)) + 1);
    const ssize_t n = ::readlink(Path.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0)
        return errno;
    AnsiString target(buffer.data(), size_t(n));
    if (target.empty() || target[0] != '/')
        target = JoinPath(Path.substr(0, Path.rfind('/') + 1), target);
    Data.TargetPath = target;
    if (::stat(Path.c_str(), &st) != 0)
        return errno; // ENOENT: nothing there; ELOOP: links going round
    Data.TargetExists = true;
    Data.TargetIsFolder = S_ISDIR(st.st_mode);
    if (WantIdList) {
        // The real place, so that the views show the folder where it lives.
        char *real = ::realpath(Path.c_str(), nullptr);
        if (real) {
            Data.TargetPath = real;
            std::free(real);
        }
        Data.IdList = PathToIdList(Data.TargetPath);
    }
    return 0;
}

// --- arithmetic -----------------------------------------------------------------------------------

int IdListSize(const TItemIdList *List) { return List ? int(List->Bytes.size()) : 0; }

int IdListCount(const TItemIdList *List) {
    if (!List)
        return 0;
    int count = 0;
    for (size_t at = 0; at + CountBytes <= List->Bytes.size();) {
        const int cb = ReadCount(List->Bytes, at);
        if (cb == 0)
            break;
        ++count;
        at += size_t(cb);
    }
    return count;
}

TItemIdList CopyIdList(const TItemIdList *List) { return List ? *List : TItemIdList{}; }

TItemIdList ConcatIdLists(const TItemIdList *First, const TItemIdList *Second) {
    TItemIdList result;
    result.Bytes.clear();
    for (const TItemIdList *part : {First, Second})
        if (part && part->Bytes.size() > CountBytes)
            result.Bytes.insert(result.Bytes.end(), part->Bytes.begin(), part->Bytes.end() - CountBytes);
    result.Bytes.push_back(0);
    result.Bytes.push_back(0);
    return result;
}

TItemIdList MakeIdItem(TShellItemKind Kind, const AnsiString &Name) {
    const size_t cb = size_t(MinItemBytes) + Name.size();
    if (cb > size_t(MaxItemBytes))
        throw EShellError("The name is too long for the shell: " + Name.substr(0, 64) + "...");
    TItemIdList list;
    list.Bytes.clear();
    list.Bytes.push_back(std::uint8_t(cb & 0xFF));
    list.Bytes.push_back(std::uint8_t(cb >> 8));
    list.Bytes.push_back(std::uint8_t(Kind));
    list.Bytes.insert(list.Bytes.end(), Name.begin(), Name.end());
    list.Bytes.push_back(0);
    list.Bytes.push_back(0);
    return list;
}

std::vector<TShellItem> IdListItems(const TItemIdList &List) {
    std::vector<TShellItem> items;
    for (size_t at = 0; at + CountBytes <= List.Bytes.size();) {
        const int cb = ReadCount(List.Bytes, at);
        if (cb < MinItemBytes || at + size_t(cb) > List.Bytes.size())
            break;
        items.push_back({TShellItemKind(List.Bytes[at + 2]),
                         AnsiString(reinterpret_cast<const char *>(&List.Bytes[at + 3]), size_t(cb - MinItemBytes))});
        at += size_t(cb);
    }
    return items;
}

std::optional<TItemIdList> IdListFromBytes(std::span<const std::uint8_t> Bytes) {
    size_t at = 0;
    while (true) {
        if (at + CountBytes > Bytes.size())
            return std::nullopt; // no terminator
        const int cb = ReadCount(Bytes, at);
        if (cb == 0)
            break;
        if (cb < MinItemBytes || size_t(cb) > Bytes.size() - at || !KnownKind(Bytes[at + 2]))
            return std::nullopt;
        at += size_t(cb);
    }
    TItemIdList list;
    list.Bytes.assign(Bytes.begin(), Bytes.begin() + std::ptrdiff_t(at + CountBytes));
    return list;
}

int CompareIdListBytes(const TItemIdList &A, const TItemIdList &B) {
    const size_t n = std::min(A.Bytes.size(), B.Bytes.size());
    for (size_t i = 0; i < n; ++i)
        if (A.Bytes[i] != B.Bytes[i])
            return int(A.Bytes[i]) - int(B.Bytes[i]);
    return int(A.Bytes.size()) - int(B.Bytes.size());
}

int CompareIdLists(const TItemIdList *A, const TItemIdList *B) {
    if (!A || !B)
        return A == B ? 0 : -1;
    const bool desktopA = IdListCount(A) == 0, desktopB = IdListCount(B) == 0;
    if (desktopA || desktopB)
        return desktopA == desktopB ? 0 : -1;
    // Two routes to one folder ("Home" and the volume below "Computer") are the same item.
    const AnsiString pathA = IdListToPath(A), pathB = IdListToPath(B);
    if (!pathA.empty() && !pathB.empty())
        return pathA.compare(pathB) < 0 ? -1 : pathA == pathB ? 0 : 1;
    const int bytes = CompareIdListBytes(*A, *B);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

// --- the namespace --------------------------------------------------------------------------------

AnsiString IdListToPath(const TItemIdList *List) {
    if (!List)
        return AnsiString();
    const std::vector<TShellItem> items = IdListItems(*List);
    // The desktop's own entries live in the desktop folder; every other list starts at a root.
    AnsiString path =
        items.empty() || items[0].Kind == sikFolder || items[0].Kind == sikFile ? GetDesktopFolder() : AnsiString();
    for (const TShellItem &item : items) {
        switch (item.Kind) {
        case sikRoot:
            if (item.Name == HomeRoot)
                path = GetHomeFolder();
            else if (item.Name == DocumentsRoot)
                path = GetDocumentsFolder();
            else
                path.clear(); // "Computer" is no folder of the file system
            break;
        case sikVolume:
            path = item.Name;
            break;
        case sikFolder:
        case sikFile:
            if (path.empty())
                return AnsiString();
            path = JoinPath(path, item.Name);
            break;
        }
    }
    return path;
}

std::optional<TItemIdList> PathToIdList(const AnsiString &Path) {
    if (Path.empty() || Path[0] != '/')
        return std::nullopt;
    AnsiString path = Path;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const AnsiString home = GetHomeFolder();
    if (home != "/" && UnderFolder(path, home)) {
        TItemIdList list = MakeIdItem(sikRoot, HomeRoot);
        AppendParts(list, home, path.substr(std::min(path.size(), home.size() + 1)));
        return list;
    }
    AnsiString volume = "/";
    for (const AnsiString &v : Volumes())
        if (UnderFolder(path, v) && v.size() > volume.size())
            volume = v;
    TItemIdList list = MakeIdItem(sikRoot, ComputerRoot);
    const TItemIdList v = MakeIdItem(sikVolume, volume);
    list = ConcatIdLists(&list, &v);
    AppendParts(list, volume, volume == "/" ? path.substr(1) : path.substr(std::min(path.size(), volume.size() + 1)));
    return list;
}

AnsiString GetIdListDisplayName(const TItemIdList *List) {
    const std::vector<TShellItem> items = List ? IdListItems(*List) : std::vector<TShellItem>{};
    if (items.empty())
        return "Desktop";
    const TShellItem &last = items.back();
    if (last.Kind == sikVolume) {
        if (last.Name == "/")
            return "File System";
        return last.Name.substr(last.Name.rfind('/') + 1);
    }
    return last.Name;
}

std::optional<TItemIdList> GetSpecialFolderLocation(int Folder) {
    switch (Folder & 0x7F) {
    case sfDesktop:
        return TItemIdList{};
    case sfPersonal:
        return MakeIdItem(sikRoot, DocumentsRoot);
    case sfDrives:
        return MakeIdItem(sikRoot, ComputerRoot);
    case sfProfile:
        return MakeIdItem(sikRoot, HomeRoot);
    case sfDesktopDirectory:
        return PathToIdList(GetDesktopFolder());
    default:
        return std::nullopt;
    }
}

AnsiString SpecialFolderPath(int Folder) {
    const std::optional<TItemIdList> list = GetSpecialFolderLocation(Folder);
    return list ? IdListToPath(&*list) : AnsiString();
}

int SpecialFolderOfIdList(const TItemIdList *List) {
    for (int folder = 0; folder < sfNone; ++folder)
        if (const auto location = GetSpecialFolderLocation(folder); location && CompareIdLists(&*location, List) == 0)
            return folder;
    return sfNone;
}

bool IdListIsFolder(const TItemIdList *List) {
    if (!List)
        return false;
    const std::vector<TShellItem> items = IdListItems(*List);
    return items.empty() || items.back().Kind != sikFile;
}

bool IdListInFileSystem(const TItemIdList *List) {
    if (!List)
        return false;
    if (!IdListToPath(List).empty())
        return true;
    // Without a path only "Computer" is left, the parent of every volume.
    const std::vector<TShellItem> items = IdListItems(*List);
    return items.size() == 1 && items[0].Kind == sikRoot && items[0].Name == ComputerRoot;
}

std::vector<TItemIdList> ListFolder(const TItemIdList &Folder, bool ShowHidden) {
    std::vector<TItemIdList> children;
    const std::vector<TShellItem> items = IdListItems(Folder);
    auto add = [&](const TItemIdList &Item) { children.push_back(ConcatIdLists(&Folder, &Item)); };
    if (items.empty())
        for (const char *root : {HomeRoot, DocumentsRoot, ComputerRoot})
            add(MakeIdItem(sikRoot, root));
    if (items.size() == 1 && items[0].Kind == sikRoot && items[0].Name == ComputerRoot) {
        for (const AnsiString &v : Volumes())
            add(MakeIdItem(sikVolume, v));
        return children;
    }
    const AnsiString path = IdListToPath(&Folder);
    // Without a desktop folder of its own the desktop stands on the home folder, whose entries
    // are listed below "Home" already.
    if (path.empty() || (items.empty() && path == GetHomeFolder()))
        return children;
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return children;
    std::vector<std::pair<AnsiString, bool>> entries;
    while (const dirent *e = ::readdir(dir)) {
        const AnsiString name = e->d_name;
        if (name == "." || name == ".." || (!ShowHidden && name[0] == '.'))
            continue;
        entries.emplace_back(name, IsDirectory(JoinPath(path, name)));
    }
    ::closedir(dir);
    for (const auto &[name, folder] : entries)
        add(MakeIdItem(folder ? sikFolder : sikFile, name));
    return children;
}

bool FolderMayHaveChildren(const TItemIdList &Folder, bool ShowHidden, bool NonFolders, int Limit) {
    const std::vector<TShellItem> items = IdListItems(Folder);
    // A volume may be a slow or gone network mount: it is not read before it is opened.
    if (items.empty() || items.back().Kind == sikVolume ||
        (items.size() == 1 && items[0].Kind == sikRoot && items[0].Name == ComputerRoot))
        return true;
    const AnsiString path = IdListToPath(&Folder);
    if (path.empty())
        return true;
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    bool found = false;
    for (int read = 0; !found; ++read) {
        const dirent *e = ::readdir(dir);
        if (!e)
            break;
        if (read >= Limit) {
            found = true; // not worth reading on: opening the folder tells
            break;
        }
        const AnsiString name = e->d_name;
        if (name == "." || name == ".." || (!ShowHidden && name[0] == '.'))
            continue;
        // The entry's type comes with it on most file systems; links and the rest need a look.
        found = NonFolders || e->d_type == DT_DIR ||
                ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && IsDirectory(JoinPath(path, name)));
    }
    ::closedir(dir);
    return found;
}

// --- TSxIdListArray -------------------------------------------------------------------------------

const TItemIdList *TSxIdListArray::GetAncestor(int Levels) {
    FCopy.reset();
    const int count = Count();
    if (!FList || Levels < 0 || Levels > count)
        return nullptr;
    TItemIdList copy;
    copy.Bytes.clear();
    size_t at = 0;
    for (int i = 0; i < count - Levels; ++i)
        at += size_t(ReadCount(FList->Bytes, at));
    copy.Bytes.assign(FList->Bytes.begin(), FList->Bytes.begin() + std::ptrdiff_t(at));
    copy.Bytes.push_back(0);
    copy.Bytes.push_back(0);
    FCopy = std::move(copy);
    return &*FCopy;
}

const TItemIdList *TSxIdListArray::GetItem(int Index) {
    FCopy.reset();
    if (!FList || Index < 0 || Index >= Count())
        return nullptr;
    size_t at = 0;
    for (int i = 0; i < Index; ++i)
        at += size_t(ReadCount(FList->Bytes, at));
    const int cb = ReadCount(FList->Bytes, at);
    TItemIdList copy;
    copy.Bytes.assign(FList->Bytes.begin() + std::ptrdiff_t(at),
                      FList->Bytes.begin() + std::ptrdiff_t(at + size_t(cb)));
    copy.Bytes.push_back(0);
    copy.Bytes.push_back(0);
    FCopy = std::move(copy);
    return &*FCopy;
}

// --- TSxPidlList ----------------------------------------------------------------------------------

int TSxPidlList::Compare(const TItemIdList &A, const TItemIdList &B) const {
    return FCompare ? FCompare(A, B) : CompareIdListBytes(A, B);
}

bool TSxPidlList::Find(const TItemIdList &List, int &Index) const {
    bool found = false;
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = Compare(FEntries[size_t(mid)].List, List);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != dupAccept)
                    low = mid;
            }
        }
    }
    Index = low;
    return found;
}

int TSxPidlList::AddIdList(const TItemIdList &List, void *Data) {
    int index = Count();
    if (FSorted && Find(List, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EShellError("TSxPidlList: Duplicate PIDL");
    }
    FEntries.insert(FEntries.begin() + index, TEntry{List, Data});
    return index;
}

int TSxPidlList::IndexOf(const TItemIdList &List) const {
    if (FSorted) {
        int index = -1;
        return Find(List, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(FEntries[size_t(i)].List, List) == 0)
            return i;
    return -1;
}

void TSxPidlList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        throw EShellError("TSxPidlList: index out of range");
    FEntries.erase(FEntries.begin() + Index);
}

void TSxPidlList::Sort() {
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [this](const TEntry &A, const TEntry &B) { return Compare(A.List, B.List) < 0; });
}

void TSxPidlList::SetSorted(bool Value) {
    if (FSorted == Value)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}
