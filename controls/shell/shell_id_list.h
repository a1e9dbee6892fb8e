// Item-id lists over our own namespace of the file system.
//
// An id list is a chain of items, each starting with a 16-bit little-endian byte count that
// includes the count itself, ended by a zero count. The empty list (a lone zero count) is the
// desktop. Our items carry one kind byte and a UTF-8 name after the count:
//   'R' a root below the desktop: "Home", "Documents" or "Computer"
//   'V' a volume below "Computer": its mount point ("/", "/media/usb")
//   'D' a folder, 'F' a file, below any folder (the desktop's own entries live in the XDG
//       desktop folder)
// A "no list" is a null pointer wherever the routines take one.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/string_list.h"
#include "platform/core/strings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class EShellError : public Exception {
  public:
    using Exception::Exception;
};

// One id list's bytes, terminator included.
struct TItemIdList {
    std::vector<std::uint8_t> Bytes{0, 0};
    bool operator==(const TItemIdList &) const = default;
};

enum TShellItemKind : char { sikRoot = 'R', sikVolume = 'V', sikFolder = 'D', sikFile = 'F' };

// One item of a list, as read back.
struct TShellItem {
    TShellItemKind Kind;
    AnsiString Name;
};

// Special folders by the numbers the shell controls use; 50 stands for "none".
enum : int {
    sfDesktop = 0,
    sfRecent = 8,
    sfPersonal = 5, // the user's documents
    sfDesktopDirectory = 16,
    sfDrives = 17, // "Computer"
    sfNetwork = 18,
    sfProfile = 40, // the home folder
    sfNone = 50,
};

// --- arithmetic -----------------------------------------------------------------------------------

// Bytes of the list including the terminator; 0 for no list.
int IdListSize(const TItemIdList *List);
// Number of items (0 for no list and the desktop).
int IdListCount(const TItemIdList *List);
// A copy; no list gives the desktop.
TItemIdList CopyIdList(const TItemIdList *List);
// The items of First followed by those of Second (either may be missing or empty).
TItemIdList ConcatIdLists(const TItemIdList *First, const TItemIdList *Second);
// 0 when both are missing or both the desktop; -1 when exactly one is missing or exactly one is
// the desktop; otherwise the order of the two items (by path where both have one, else by bytes).
int CompareIdLists(const TItemIdList *A, const TItemIdList *B);
// A list of one item.
TItemIdList MakeIdItem(TShellItemKind Kind, const AnsiString &Name);
// The items of a list.
std::vector<TShellItem> IdListItems(const TItemIdList &List);
// Reads a list from outside bytes (a stream, a clipboard block). Every count is checked against
// the bytes that remain; a list without its terminator, with a count below 3 or with an unknown
// kind is refused (nullopt). Bytes after the terminator are not part of the list.
std::optional<TItemIdList> IdListFromBytes(std::span<const std::uint8_t> Bytes);

// --- the namespace --------------------------------------------------------------------------------

// The file-system path of a list; empty for the desktop's virtual items ("Computer") and for
// no list. The desktop itself maps to the XDG desktop folder.
AnsiString IdListToPath(const TItemIdList *List);
// The list of an absolute path: below "Home" when the path lies in the home folder, else below
// the volume that holds it. Relative and empty paths give nullopt. Each existing part is marked
// a folder or a file; a missing last part counts as a file.
std::optional<TItemIdList> PathToIdList(const AnsiString &Path);
// The display name of a list's last item ("Desktop" for the desktop).
AnsiString GetIdListDisplayName(const TItemIdList *List);
// The list of a special folder, nullopt for numbers this namespace lacks.
std::optional<TItemIdList> GetSpecialFolderLocation(int Folder);
AnsiString SpecialFolderPath(int Folder);
// The first special folder from 0 to 49 whose list compares equal, else sfNone.
int SpecialFolderOfIdList(const TItemIdList *List);
// Whether a list names a folder (the desktop, a root, a volume or a folder item).
bool IdListIsFolder(const TItemIdList *List);
// Whether a list names a file-system item or a folder above some ("Computer" holds the volumes).
// Every item of our namespace is one of these; the views' "virtual folders" options test it.
bool IdListInFileSystem(const TItemIdList *List);
// The children of a folder list: roots below the desktop followed by the desktop folder's own
// entries, volumes below "Computer", the folder's entries elsewhere. Hidden entries (a leading
// dot) only when asked for.
std::vector<TItemIdList> ListFolder(const TItemIdList &Folder, bool ShowHidden = false);
// Whether a folder holds anything a folder tree shows below it: a sub-folder, or any entry when
// NonFolders; hidden entries only when asked for. Reads at most Limit entries and answers yes past
// them, so a folder of many files costs no more than a small one. Lists above the file system
// (the desktop, "Computer") and volumes answer yes unread.
bool FolderMayHaveChildren(const TItemIdList &Folder, bool ShowHidden, bool NonFolders, int Limit = 256);

// The machine's volumes: the root and what is mounted under /media, /mnt and /run/media, as the
// mount table lists them.
std::vector<AnsiString> MountedVolumes();
// The mount table read for the volumes; tests stand a plain file in for /proc/self/mounts.
AnsiString MountTableFile();
void SetMountTableFile(const AnsiString &Path);

// --- links ----------------------------------------------------------------------------------------

// What a link (a symbolic link) leads to.
struct TLinkData {
    AnsiString TargetPath; // absolute, as the link names it resolved against the link's folder
    bool TargetExists = false;
    bool TargetIsFolder = false;
    std::optional<TItemIdList> IdList; // the target's list, filled on request when it exists
};
// 0 when the link leads to an existing entry; EINVAL when Path is no link, ENOENT when what it
// names does not exist (TargetPath still tells what it names), ELOOP for a loop of links, or the
// system's error.
int ResolveShortcut(const AnsiString &Path, TLinkData &Data, bool WantIdList);

// --- lists of id lists ----------------------------------------------------------------------------

// An indexed view of one list; each copy it hands out is its own, replaced by the next one.
class TSxIdListArray {
  public:
    explicit TSxIdListArray(const TItemIdList *List) : FList(List) {}
    int Count() const { return IdListCount(FList); }
    // The first Count - Levels items (Levels = Count: the desktop); nullptr when Levels is out of
    // range or there is no list.
    const TItemIdList *GetAncestor(int Levels);
    // Item Index alone as a one-item list; nullptr outside the items.
    const TItemIdList *GetItem(int Index);

  private:
    const TItemIdList *FList;
    std::optional<TItemIdList> FCopy;
};

// An owning list of id lists with a data pointer each (a tree node, a list item), optionally kept
// sorted; equal lists are ignored, accepted or refused as Duplicates says.
class TSxPidlList {
  public:
    // Orders two lists; the default compares their bytes.
    using TCompare = std::function<int(const TItemIdList &, const TItemIdList &)>;

    int Count() const { return int(FEntries.size()); }
    int Add(const TItemIdList &List) { return AddIdList(List, nullptr); }
    int AddIdList(const TItemIdList &List, void *Data);
    int IndexOf(const TItemIdList &List) const;
    // Binary search of a sorted list: whether an equal entry exists, and the index of the first
    // equal entry (unless duplicates are accepted) or where the list would go.
    bool Find(const TItemIdList &List, int &Index) const;
    void Delete(int Index);
    void Clear() { FEntries.clear(); }
    void Sort();
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    void SetCompare(TCompare Value) { FCompare = std::move(Value); }
    const TItemIdList &IdLists(int Index) const { return FEntries.at(size_t(Index)).List; }
    void *Data(int Index) const { return FEntries.at(size_t(Index)).Data; }

  private:
    struct TEntry {
        TItemIdList List;
        void *Data;
    };
    int Compare(const TItemIdList &A, const TItemIdList &B) const;
    std::vector<TEntry> FEntries;
    bool FSorted = false;
    TDuplicates FDuplicates = dupError;
    TCompare FCompare;
};

// Byte-wise order: the first differing byte decides, then the size.
int CompareIdListBytes(const TItemIdList &A, const TItemIdList &B);
