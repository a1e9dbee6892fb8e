// The registry's backing store: a tree of keys and values kept in one REGEDIT4 text file per user.
//
// Every change is a read-modify-write of the whole file under an in-process mutex and an exclusive
// flock on a lock file beside the store; the new text goes to a temporary file in the same folder
// that is renamed over the store, so a writer that dies half-way leaves the previous store intact.
// Reads parse the file again only when it changed (new inode, size or modification time).
// This header is internal to the registry classes and their tests.
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sys {

// Value types, numbered as the registry numbers them (also the N of "hex(N):").
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;

struct RegValue {
    AnsiString Name; // "" is the key's default value ("@" in the file)
    std::uint32_t Type = REG_NONE;
    std::string Data; // text without terminator for REG_SZ/REG_EXPAND_SZ, raw bytes otherwise
};

struct RegKey {
    AnsiString Name;
    std::vector<RegValue> Values; // in the order they were first written
    std::vector<RegKey> Keys;     // sub-keys, kept sorted by folded name

    RegKey *FindKey(std::string_view name);
    const RegKey *FindKey(std::string_view name) const;
    RegKey &AddKey(std::string_view name); // returns the existing key of that name when there is one
    bool RemoveKey(std::string_view name);
    RegValue *FindValue(std::string_view name);
    const RegValue *FindValue(std::string_view name) const;
    void SetValue(std::string_view name, std::uint32_t type, std::string data);
    bool RemoveValue(std::string_view name);
};

// A whole store: one tree per root ("HKEY_CURRENT_USER", ...). Roots the program does not use are
// kept as read so that a rewrite never drops them.
struct RegTree {
    std::vector<RegKey> Roots;

    RegKey *Root(std::string_view rootName, bool create);
    const RegKey *Root(std::string_view rootName) const;
    // The key at path below the root, or null when any step is missing.
    const RegKey *Find(std::string_view rootName, const std::vector<AnsiString> &path) const;
    RegKey *Find(std::string_view rootName, const std::vector<AnsiString> &path);
};

// Key and value names compare without regard to case (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic), whatever the process locale.
bool SameName(std::string_view a, std::string_view b);
int CompareNames(std::string_view a, std::string_view b); // -1, 0, 1

// REGEDIT4 text. Parsing fails (returns false) only when the header is missing or the text is
// larger than a store may be; lines it cannot make sense of are skipped.
bool ParseRegText(std::string_view text, RegTree &tree);
std::string FormatRegText(const RegTree &tree);

enum class Change { Failed, Unchanged, Changed };

class RegStore {
  public:
    RegStore(AnsiString path, bool writable);
    ~RegStore();
    RegStore(const RegStore &) = delete;
    RegStore &operator=(const RegStore &) = delete;

    const AnsiString &Path() const { return FPath; }
    bool Writable() const { return FWritable; }

    // The store as it is now; an empty tree when the file is missing or unreadable.
    std::shared_ptr<const RegTree> Snapshot();
    // Applies edit to the current store under both locks and writes the result when edit reports
    // a change. False when edit failed, the store is read-only or unreadable, or writing failed.
    bool Modify(const std::function<Change(RegTree &)> &edit);

  private:
    struct Impl;
    AnsiString FPath;
    bool FWritable;
    std::unique_ptr<Impl> FImpl;
};

// The per-user store: $FARROWDEX_REGISTRY_FILE, else $XDG_CONFIG_HOME (or ~/.config) +
// "/quillvane/registry.reg". Looked up on every call so that tests can move it.
RegStore &UserStore();
// The machine-wide store, read-only: $FARROWDEX_SYSTEM_REGISTRY_FILE, else
// "/etc/quillvane/registry.reg" (empty when it does not exist).
RegStore &SystemStore();
AnsiString UserStorePath();

// Test hook: called by Modify with the temporary file's path after it is written and flushed,
// before it is renamed over the store. Pass an empty function to remove it.
void SetStoreBeforeRenameHook(std::function<void(const AnsiString &tempPath)> hook);

} // namespace sys
