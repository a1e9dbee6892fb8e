#include "platform/system/registry_store.h"

#include "platform/core/scope_guard.h"
#include "platform/system/shell.h"
#include "platform/system/text_checks.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// A store is a small settings file; anything far larger is not ours and is left alone.
constexpr std::size_t kMaxStoreBytes = 64u << 20;

// ---- names ----------------------------------------------------------------------------------

// Decodes one UTF-8 sequence; a malformed byte stands for itself above the Unicode range so that
// distinct byte strings never compare equal.
char32_t NextCodePoint(std::string_view s, std::size_t &i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || len > s.size() - i) {
        ++i;
        return 0x110000 + c;
    }
    char32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + c;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

char32_t FoldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c : c + 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// ---- REGEDIT4 text --------------------------------------------------------------------------

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> SplitLogicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string pending;
    bool continuing = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        line = TrimView(line);
        if (continuing)
            pending += line;
        else
            pending.assign(line);
        // Long hex lists continue on the next line after ",\" (or right after "hex:\").
        continuing = pending.size() >= 2 && pending.back() == '\\' &&
                     (pending[pending.size() - 2] == ',' || pending[pending.size() - 2] == ':');
        if (continuing) {
            pending.pop_back();
        } else {
            lines.push_back(std::move(pending));
            pending.clear();
        }
    }
    if (continuing)
        lines.push_back(std::move(pending));
    return lines;
}

// A quoted text starting at s[i] == '"'; i ends after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t &i, std::string &out) {
    out.clear();
    ++i;
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '"')
            return true;
        if (c == '\\' && i < s.size() && (s[i] == '\\' || s[i] == '"'))
            out += s[i++];
        else
            out += c;
    }
    return false;
}

bool ParseHexBytes(std::string_view s, std::string &out) {
    out.clear();
    s = TrimView(s);
    if (s.empty())
        return true;
    while (true) {
        std::size_t comma = s.find(',');
        std::string_view tok = TrimView(s.substr(0, comma));
        if (tok.empty() || tok.size() > 2)
            return false;
        int v = 0;
        for (char c : tok) {
            const int d = HexDigitValue(c);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out += static_cast<char>(v);
        if (comma == std::string_view::npos)
            return true;
        s = s.substr(comma + 1);
        if (TrimView(s).empty())
            return true; // a trailing comma is tolerated
    }
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

void ParseValueLine(std::string_view line, RegKey &key) {
    std::size_t i = 0;
    std::string name;
    if (line[0] == '@') {
        i = 1;
    } else if (line[0] == '"') {
        if (!ParseQuoted(line, i, name))
            return;
    } else {
        return;
    }
    std::string_view rest = TrimView(line.substr(i));
    if (rest.empty() || rest[0] != '=')
        return;
    rest = TrimView(rest.substr(1));
    std::string data;
    if (!rest.empty() && rest[0] == '"') {
        std::size_t j = 0;
        if (ParseQuoted(rest, j, data))
            key.SetValue(name, REG_SZ, std::move(data));
    } else if (StartsWith(rest, "dword:")) {
        std::string_view digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8)
            return;
        std::uint32_t v = 0;
        for (char c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0)
                return;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        for (int b = 0; b < 4; ++b)
            data += static_cast<char>((v >> (8 * b)) & 0xFF);
        key.SetValue(name, REG_DWORD, std::move(data));
    } else if (StartsWith(rest, "hex:")) {
        if (ParseHexBytes(rest.substr(4), data))
            key.SetValue(name, REG_BINARY, std::move(data));
    } else if (StartsWith(rest, "hex(")) {
        const std::size_t close = rest.find("):");
        if (close == std::string_view::npos || close <= 4 || close > 12)
            return;
        std::uint32_t type = 0;
        for (char c : rest.substr(4, close - 4)) {
            const int d = HexDigitValue(c);
            if (d < 0)
                return;
            type = type * 16 + static_cast<std::uint32_t>(d);
        }
        if (!ParseHexBytes(rest.substr(close + 2), data))
            return;
        // Text kinds are stored with their terminator; keep the text alone.
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data.empty() && data.back() == '\0')
            data.pop_back();
        key.SetValue(name, type, std::move(data));
    }
    // "=-" (delete) and anything else mean nothing in a whole-store file.
}

RegKey *ParseSectionLine(std::string_view line, RegTree &tree) {
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close < 2 || line[1] == '-')
        return nullptr;
    std::string_view path = line.substr(1, close - 1);
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t bs = path.find('\\');
        parts.push_back(path.substr(0, bs));
        if (bs == std::string_view::npos)
            break;
        path = path.substr(bs + 1);
    }
    if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); }))
        return nullptr;
    RegKey *key = tree.Root(parts[0], true);
    for (std::size_t k = 1; k < parts.size(); ++k)
        key = &key->AddKey(parts[k]);
    return key;
}

void AppendQuoted(std::string &out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHex(std::string &out, std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::size_t lineStart = out.rfind('\n') + 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += ',';
            if (out.size() - lineStart + 3 > 78) {
                out += "\\\n  ";
                lineStart = out.size() - 2;
            }
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
}

void FormatValue(std::string &out, const RegValue &v) {
    if (v.Name.empty())
        out += '@';
    else
        AppendQuoted(out, v.Name);
    out += '=';
    if (v.Type == REG_SZ && !HasControlCharacters(v.Data)) {
        AppendQuoted(out, v.Data);
    } else if (v.Type == REG_DWORD && v.Data.size() == 4) {
        std::uint32_t n = 0;
        for (int b = 3; b >= 0; --b)
            n = (n << 8) | static_cast<unsigned char>(v.Data[static_cast<std::size_t>(b)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else if (v.Type == REG_BINARY) {
        out += "hex:";
        AppendHex(out, v.Data);
    } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.Type);
        out += buf;
        if (v.Type == REG_SZ || v.Type == REG_EXPAND_SZ)
            AppendHex(out, v.Data + std::string(1, '\0'));
        else
            AppendHex(out, v.Data);
    }
    out += '\n';
}

void FormatKey(std::string &out, const std::string &path, const RegKey &key, bool isRoot) {
    if (!isRoot || !key.Values.empty()) {
        out += "\n[";
        out += path;
        out += "]\n";
        for (const auto &v : key.Values)
            FormatValue(out, v);
    }
    for (const auto &sub : key.Keys)
        FormatKey(out, path + "\\" + sub.Name, sub, false);
}

// ---- files ----------------------------------------------------------------------------------

// Creates the missing folders of path's parent, mode 0700.
void MakeParentFolders(const AnsiString &path) {
    std::size_t pos = 0;
    while ((pos = path.find('/', pos + 1)) != AnsiString::npos) {
        const AnsiString dir = path.substr(0, pos);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

AnsiString FolderOf(const AnsiString &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == AnsiString::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

AnsiString BaseNameOf(const AnsiString &path) {
    const std::size_t slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::mutex gHookMutex;
std::function<void(const AnsiString &)> gBeforeRename;

void RunBeforeRenameHook(const AnsiString &tempPath) {
    std::function<void(const AnsiString &)> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gBeforeRename;
    }
    if (hook)
        hook(tempPath);
}

RegStore &StoreFor(const AnsiString &path, bool writable) {
    static std::mutex mutex;
    static std::map<std::pair<AnsiString, bool>, std::unique_ptr<RegStore>> stores;
    std::lock_guard lock(mutex);
    auto &slot = stores[{path, writable}];
    if (!slot)
        slot = std::make_unique<RegStore>(path, writable);
    return *slot;
}

} // namespace

// ---- names ----------------------------------------------------------------------------------

int CompareNames(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = FoldCase(NextCodePoint(a, i));
        const char32_t cb = FoldCase(NextCodePoint(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool SameName(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

// ---- tree -----------------------------------------------------------------------------------

RegKey *RegKey::FindKey(std::string_view name) {
    return const_cast<RegKey *>(static_cast<const RegKey *>(this)->FindKey(name));
}

const RegKey *RegKey::FindKey(std::string_view name) const {
    auto it = std::lower_bound(Keys.begin(), Keys.end(), name,
                               [](const RegKey &k, std::string_view n) { return CompareNames(k.Name, n) < 0; });
    return it != Keys.end() && SameName(it->Name, name) ? &*it : nullptr;
}

RegKey &RegKey::AddKey(std::string_view name) {
    auto it = std::lower_bound(Keys.begin(), Keys.end(), name,
                               [](const RegKey &k, std::string_view n) { return CompareNames(k.Name, n) < 0; });
    if (it != Keys.end() && SameName(it->Name, name))
        return *it;
    RegKey key;
    key.Name = AnsiString(name);
    return *Keys.insert(it, std::move(key));
}

bool RegKey::RemoveKey(std::string_view name) {
    auto it = std::find_if(Keys.begin(), Keys.end(), [&](const RegKey &k) { return SameName(k.Name, name); });
    if (it == Keys.end())
        return false;
    Keys.erase(it);
    return true;
}

RegValue *RegKey::FindValue(std::string_view name) {
    return const_cast<RegValue *>(static_cast<const RegKey *>(this)->FindValue(name));
}

const RegValue *RegKey::FindValue(std::string_view name) const {
    auto it = std::find_if(Values.begin(), Values.end(), [&](const RegValue &v) { return SameName(v.Name, name); });
    return it == Values.end() ? nullptr : &*it;
}

void RegKey::SetValue(std::string_view name, std::uint32_t type, std::string data) {
    if (RegValue *v = FindValue(name)) {
        v->Type = type;
        v->Data = std::move(data);
        return;
    }
    Values.push_back(RegValue{AnsiString(name), type, std::move(data)});
}

bool RegKey::RemoveValue(std::string_view name) {
    auto it = std::find_if(Values.begin(), Values.end(), [&](const RegValue &v) { return SameName(v.Name, name); });
    if (it == Values.end())
        return false;
    Values.erase(it);
    return true;
}

RegKey *RegTree::Root(std::string_view rootName, bool create) {
    if (RegKey *found = const_cast<RegKey *>(static_cast<const RegTree *>(this)->Root(rootName)))
        return found;
    if (!create)
        return nullptr;
    RegKey root;
    root.Name = AnsiString(rootName);
    Roots.push_back(std::move(root));
    return &Roots.back();
}

const RegKey *RegTree::Root(std::string_view rootName) const {
    auto it = std::find_if(Roots.begin(), Roots.end(), [&](const RegKey &r) { return SameName(r.Name, rootName); });
    return it == Roots.end() ? nullptr : &*it;
}

const RegKey *RegTree::Find(std::string_view rootName, const std::vector<AnsiString> &path) const {
    const RegKey *key = Root(rootName);
    for (const auto &seg : path) {
        if (!key)
            return nullptr;
        key = key->FindKey(seg);
    }
    return key;
}

RegKey *RegTree::Find(std::string_view rootName, const std::vector<AnsiString> &path) {
    return const_cast<RegKey *>(static_cast<const RegTree *>(this)->Find(rootName, path));
}

// ---- text -----------------------------------------------------------------------------------

bool ParseRegText(std::string_view text, RegTree &tree) {
    tree.Roots.clear();
    if (text.size() > kMaxStoreBytes)
        return false;
    if (StartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    bool header = false;
    RegKey *current = nullptr;
    for (const auto &line : SplitLogicalLines(text)) {
        if (line.empty() || line[0] == ';')
            continue;
        if (!header) {
            if (line != "REGEDIT4")
                return false;
            header = true;
            continue;
        }
        if (line[0] == '[')
            current = ParseSectionLine(line, tree);
        else if (current)
            ParseValueLine(line, *current);
    }
    return header;
}

std::string FormatRegText(const RegTree &tree) {
    std::string out = "REGEDIT4\n";
    for (const auto &root : tree.Roots)
        FormatKey(out, root.Name, root, true);
    return out;
}

// ---- store ----------------------------------------------------------------------------------

struct RegStore::Impl {
    std::mutex Mutex;
    std::shared_ptr<const RegTree> Cached;
    bool HaveCache = false;
    bool CachedMissing = false;
    struct stat CachedStat {};

    static bool SameFile(const struct stat &a, const struct stat &b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    // Reads and parses the store. A missing file is an empty store; false when the file exists
    // but cannot be read or is not a store.
    static bool Load(const AnsiString &path, RegTree &tree, struct stat *st, bool *missing) {
        tree.Roots.clear();
        *missing = false;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) {
                *missing = true;
                return true;
            }
            return false;
        }
        std::string text;
        bool ok =
            ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) && static_cast<std::uint64_t>(st->st_size) <= kMaxStoreBytes;
        if (ok) {
            text.resize(static_cast<std::size_t>(st->st_size));
            std::size_t got = 0;
            while (got < text.size()) {
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            text.resize(got);
        }
        ::close(fd);
        return ok && ParseRegText(text, tree);
    }
};

RegStore::RegStore(AnsiString path, bool writable)
    : FPath(std::move(path)), FWritable(writable), FImpl(std::make_unique<Impl>()) {}

RegStore::~RegStore() = default;

std::shared_ptr<const RegTree> RegStore::Snapshot() {
    std::lock_guard lock(FImpl->Mutex);
    struct stat st {};
    const bool exists = ::stat(FPath.c_str(), &st) == 0;
    if (FImpl->HaveCache) {
        if (!exists && FImpl->CachedMissing)
            return FImpl->Cached;
        if (exists && !FImpl->CachedMissing && Impl::SameFile(st, FImpl->CachedStat))
            return FImpl->Cached;
    }
    auto tree = std::make_shared<RegTree>();
    bool missing = false;
    struct stat loaded {};
    if (!Impl::Load(FPath, *tree, &loaded, &missing)) {
        // Unreadable: report an empty store and look again next time.
        FImpl->HaveCache = false;
        return std::make_shared<const RegTree>();
    }
    FImpl->Cached = tree;
    FImpl->CachedMissing = missing;
    FImpl->CachedStat = loaded;
    FImpl->HaveCache = true;
    return tree;
}

bool RegStore::Modify(const std::function<Change(RegTree &)> &edit) {
    if (!FWritable)
        return false;
    std::lock_guard lock(FImpl->Mutex);
    MakeParentFolders(FPath);
    const AnsiString lockPath = FPath + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    TScopeExit unlock([lockFd] { ::close(lockFd); }); // closing releases the flock
    while (::flock(lockFd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;

    const AnsiString folder = FolderOf(FPath);
    AnsiString tempPrefix = ".";
    tempPrefix += BaseNameOf(FPath);
    tempPrefix += ".tmp";
    // Holding the lock, any temporary file left beside the store belongs to a writer that died.
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(dir))
            if (StartsWith(e->d_name, tempPrefix))
                ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::closedir(dir);
    }

    RegTree tree;
    struct stat st {};
    bool missing = false;
    if (!Impl::Load(FPath, tree, &st, &missing))
        return false;
    const Change change = edit(tree);
    if (change != Change::Changed)
        return change == Change::Unchanged;

    const std::string text = FormatRegText(tree);
    AnsiString tempPath = folder + "/" + tempPrefix + "XXXXXX";
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        RunBeforeRenameHook(tempPath);
        ok = ::rename(tempPath.c_str(), FPath.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    FImpl->HaveCache = false;
    return true;
}

AnsiString UserStorePath() {
    if (const char *p = std::getenv("FARROWDEX_REGISTRY_FILE"); p && *p)
        return p;
    return GetConfigFolder() + "/quillvane/registry.reg";
}

RegStore &UserStore() { return StoreFor(UserStorePath(), true); }

RegStore &SystemStore() {
    const char *p = std::getenv("FARROWDEX_SYSTEM_REGISTRY_FILE");
    return StoreFor(p && *p ? AnsiString(p) : AnsiString("/etc/quillvane/registry.reg"), false);
}

void SetStoreBeforeRenameHook(std::function<void(const AnsiString &)> hook) {
    std::lock_guard lock(gHookMutex);
    gBeforeRename = std::move(hook);
}

} // namespace sys
