#include "platform/system/registry.h"

#include "platform/core/scope_guard.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/system/registry_store.h"
#include "platform/system/text_checks.h"

#include <cstring>
#include <optional>

using sys::Change;
using sys::RegKey;
using sys::RegTree;
using sys::RegValue;

namespace {

constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr std::size_t kMaxValueNameBytes = 16383;
// Rights that change something; a read-only root refuses them.
constexpr REGSAM kChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 /* DELETE */ |
                                 0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

[[noreturn]] void Fail(const char *what, const AnsiString &name) {
    throw ERegistryException(AnsiString(what) + " '" + name + "'");
}
[[noreturn]] void GetDataFailed(const AnsiString &name) { Fail("Failed to get data for", name); }
[[noreturn]] void SetDataFailed(const AnsiString &name) { Fail("Failed to set data for", name); }
[[noreturn]] void InvalidType(const AnsiString &name) { Fail("Invalid data type for", name); }
[[noreturn]] void CreateFailed(const AnsiString &key) { throw ERegistryException("Failed to create key " + key); }

sys::RegStore *StoreOf(HKEY root) {
    if (root == HKEY_CURRENT_USER)
        return &sys::UserStore();
    if (root == HKEY_LOCAL_MACHINE)
        return &sys::SystemStore();
    return nullptr;
}

const char *RootNameOf(HKEY root) { return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

bool ValidKeyName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameBytes && !sys::HasControlCharacters(name);
}

// Value names may hold anything the store can write on one line.
bool ValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameBytes &&
           name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

TRegDataType DataTypeOf(std::uint32_t type) {
    switch (type) {
    case sys::REG_SZ:
        return rdString;
    case sys::REG_EXPAND_SZ:
        return rdExpandString;
    case sys::REG_DWORD:
        return rdInteger;
    case sys::REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

int DataSizeOf(const RegValue &v) {
    const bool text = v.Type == sys::REG_SZ || v.Type == sys::REG_EXPAND_SZ;
    return static_cast<int>(v.Data.size()) + (text ? 1 : 0);
}

// Creates every missing key of path below root; reports whether anything was added.
Change CreatePath(RegKey &root, const std::vector<AnsiString> &path) {
    RegKey *key = &root;
    Change change = Change::Unchanged;
    for (const auto &seg : path) {
        if (RegKey *next = key->FindKey(seg)) {
            key = next;
        } else {
            key = &key->AddKey(seg);
            change = Change::Changed;
        }
    }
    return change;
}

bool IsPrefixPath(const std::vector<AnsiString> &prefix, const std::vector<AnsiString> &path) {
    if (prefix.size() > path.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!sys::SameName(prefix[i], path[i]))
            return false;
    return true;
}

} // namespace

// ---- TRegistry ------------------------------------------------------------------------------

TRegistry::TRegistry() = default;

TRegistry::TRegistry(REGSAM AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY Value) {
    if (Value == FRootKey)
        return;
    CloseKey();
    FRootKey = Value;
}

AnsiString TRegistry::CurrentPath() const {
    AnsiString path;
    for (const auto &seg : FCurrentPath) {
        if (!path.empty())
            path += '\\';
        path += seg;
    }
    return path;
}

void TRegistry::RestoreKeyState(KeyState State) {
    FOpen = State.Open;
    FOpenWritable = State.Writable;
    FCurrentPath = std::move(State.Path);
}

bool TRegistry::Resolve(const AnsiString &Key, std::vector<AnsiString> &Path) const {
    std::string_view rest = Key;
    const bool absolute = !rest.empty() && rest.front() == '\\';
    Path = absolute || !FOpen ? std::vector<AnsiString>() : FCurrentPath;
    if (absolute)
        rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == '\\')
        rest.remove_suffix(1);
    if (rest.empty())
        return true;
    while (true) {
        const std::size_t bs = rest.find('\\');
        const std::string_view seg = rest.substr(0, bs);
        if (!ValidKeyName(seg))
            return false;
        Path.emplace_back(seg);
        if (bs == std::string_view::npos)
            return true;
        rest.remove_prefix(bs + 1);
    }
}

bool TRegistry::RootWritable() const {
    sys::RegStore *store = StoreOf(FRootKey);
    return store && store->Writable();
}

bool TRegistry::CanWrite() const { return FOpen ? FOpenWritable : RootWritable(); }

bool TRegistry::ChangeKey(const AnsiString &Key, bool CanCreate, REGSAM Rights) {
    sys::RegStore *store = StoreOf(FRootKey);
    std::vector<AnsiString> path;
    if (!store || !Resolve(Key, path))
        return false;
    const bool wantsChange = (Rights & kChangeRights) != 0;
    if (wantsChange && !store->Writable())
        return false; // access denied, as for a non-administrator on the machine's keys
    if (CanCreate && !path.empty()) {
        const char *root = RootNameOf(FRootKey);
        if (!store->Modify([&](RegTree &tree) { return CreatePath(*tree.Root(root, true), path); }))
            return false;
    } else if (!store->Snapshot()->Find(RootNameOf(FRootKey), path) && !path.empty()) {
        return false;
    }
    FCurrentPath = std::move(path);
    FOpen = true;
    FOpenWritable = (Rights & KEY_SET_VALUE) != 0;
    return true;
}

bool TRegistry::OpenKey(const AnsiString &Key, bool CanCreate) { return ChangeKey(Key, CanCreate, FAccess); }

bool TRegistry::OpenKeyReadOnly(const AnsiString &Key) { return ChangeKey(Key, false, KEY_READ); }

void TRegistry::CloseKey() {
    FOpen = false;
    FOpenWritable = false;
    FCurrentPath.clear();
}

bool TRegistry::CreateKey(const AnsiString &Key) {
    sys::RegStore *store = StoreOf(FRootKey);
    std::vector<AnsiString> path;
    if (!store || !Resolve(Key, path) || !store->Writable())
        CreateFailed(Key);
    const char *root = RootNameOf(FRootKey);
    if (!store->Modify([&](RegTree &tree) { return CreatePath(*tree.Root(root, true), path); }))
        CreateFailed(Key);
    return true;
}

bool TRegistry::DeleteKey(const AnsiString &Key) {
    sys::RegStore *store = StoreOf(FRootKey);
    std::vector<AnsiString> path;
    // An empty name would be the open key itself: never deleted by accident.
    if (!store || Key.find_first_not_of('\\') == AnsiString::npos || !Resolve(Key, path) || path.empty())
        return false;
    const AnsiString last = path.back();
    path.pop_back();
    const char *root = RootNameOf(FRootKey);
    return store->Modify([&](RegTree &tree) {
        RegKey *parent = tree.Find(root, path);
        return parent && parent->RemoveKey(last) ? Change::Changed : Change::Failed;
    });
}

bool TRegistry::KeyExists(const AnsiString &Key) {
    sys::RegStore *store = StoreOf(FRootKey);
    std::vector<AnsiString> path;
    if (!store || !Resolve(Key, path))
        return false;
    return path.empty() || store->Snapshot()->Find(RootNameOf(FRootKey), path) != nullptr;
}

namespace {
// The open key (or the root) in a snapshot that the caller keeps alive.
const RegKey *CurrentIn(const RegTree &tree, HKEY root, bool open, const std::vector<AnsiString> &path) {
    return open ? tree.Find(RootNameOf(root), path) : tree.Root(RootNameOf(root));
}
} // namespace

bool TRegistry::HasSubKeys() {
    sys::RegStore *store = StoreOf(FRootKey);
    if (!store)
        return false;
    auto snapshot = store->Snapshot();
    const RegKey *key = CurrentIn(*snapshot, FRootKey, FOpen, FCurrentPath);
    return key && !key->Keys.empty();
}

namespace {
enum class NameKind { Keys, Values };

void ListNames(TStrings *Strings, NameKind kind, HKEY root, bool open, const std::vector<AnsiString> &path) {
    Strings->BeginUpdate();
    Strings->Clear();
    if (sys::RegStore *store = StoreOf(root)) {
        auto snapshot = store->Snapshot();
        if (const RegKey *key = CurrentIn(*snapshot, root, open, path)) {
            if (kind == NameKind::Keys)
                for (const auto &sub : key->Keys)
                    Strings->Add(sub.Name);
            else
                for (const auto &v : key->Values)
                    Strings->Add(v.Name);
        }
    }
    Strings->EndUpdate();
}
} // namespace

void TRegistry::GetKeyNames(TStrings *Strings) { ListNames(Strings, NameKind::Keys, FRootKey, FOpen, FCurrentPath); }

void TRegistry::GetValueNames(TStrings *Strings) {
    ListNames(Strings, NameKind::Values, FRootKey, FOpen, FCurrentPath);
}

void TRegistry::MoveKey(const AnsiString &OldName, const AnsiString &NewName, bool Delete) {
    sys::RegStore *store = StoreOf(FRootKey);
    std::vector<AnsiString> from, to;
    if (!store || !Resolve(OldName, from) || !Resolve(NewName, to) || from.empty() || to.empty())
        return;
    // A key cannot be moved into itself or below itself.
    if (IsPrefixPath(from, to))
        return;
    const char *root = RootNameOf(FRootKey);
    const bool ok = store->Writable() && store->Modify([&](RegTree &tree) {
        const RegKey *src = tree.Find(root, from);
        if (!src || tree.Find(root, to))
            return Change::Unchanged;
        RegKey copy = *src;
        CreatePath(*tree.Root(root, true), to);
        RegKey *dest = tree.Find(root, to);
        dest->Values = std::move(copy.Values);
        dest->Keys = std::move(copy.Keys);
        if (Delete) {
            std::vector<AnsiString> parent(from.begin(), from.end() - 1);
            tree.Find(root, parent)->RemoveKey(from.back());
        }
        return Change::Changed;
    });
    if (!ok && KeyExists(OldName))
        CreateFailed(NewName);
}

namespace {
std::optional<RegValue> LookupValue(HKEY root, bool open, const std::vector<AnsiString> &path, const AnsiString &name) {
    sys::RegStore *store = StoreOf(root);
    if (!store)
        return std::nullopt;
    auto snapshot = store->Snapshot();
    const RegKey *key = CurrentIn(*snapshot, root, open, path);
    const RegValue *v = key ? key->FindValue(name) : nullptr;
    return v ? std::optional<RegValue>(*v) : std::nullopt;
}
} // namespace

bool TRegistry::ValueExists(const AnsiString &Name) {
    return LookupValue(FRootKey, FOpen, FCurrentPath, Name).has_value();
}

bool TRegistry::DeleteValue(const AnsiString &Name) {
    sys::RegStore *store = StoreOf(FRootKey);
    if (!store || !CanWrite())
        return false;
    const char *root = RootNameOf(FRootKey);
    return store->Modify([&](RegTree &tree) {
        RegKey *key = FOpen ? tree.Find(root, FCurrentPath) : tree.Root(root, false);
        return key && key->RemoveValue(Name) ? Change::Changed : Change::Failed;
    });
}

void TRegistry::RenameValue(const AnsiString &OldName, const AnsiString &NewName) {
    sys::RegStore *store = StoreOf(FRootKey);
    if (!store)
        return;
    if (!CanWrite() || !ValidValueName(NewName)) {
        if (ValueExists(OldName) && !ValueExists(NewName))
            SetDataFailed(NewName);
        return;
    }
    const char *root = RootNameOf(FRootKey);
    // One change of the store: the value is never lost between a delete and a write.
    const bool ok = store->Modify([&](RegTree &tree) {
        RegKey *key = FOpen ? tree.Find(root, FCurrentPath) : tree.Root(root, false);
        RegValue *v = key ? key->FindValue(OldName) : nullptr;
        if (!v || key->FindValue(NewName))
            return Change::Unchanged;
        v->Name = NewName;
        return Change::Changed;
    });
    if (!ok)
        SetDataFailed(NewName);
}

bool TRegistry::GetDataInfo(const AnsiString &ValueName, TRegDataInfo &Value) {
    Value = TRegDataInfo();
    const auto v = LookupValue(FRootKey, FOpen, FCurrentPath, ValueName);
    if (!v)
        return false;
    Value.RegData = DataTypeOf(v->Type);
    Value.DataSize = DataSizeOf(*v);
    return true;
}

TRegDataType TRegistry::GetDataType(const AnsiString &ValueName) {
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetDataSize(const AnsiString &ValueName) {
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

void TRegistry::PutData(const AnsiString &Name, std::uint32_t Type, std::string Data) {
    sys::RegStore *store = StoreOf(FRootKey);
    if (!store || !CanWrite() || !ValidValueName(Name))
        SetDataFailed(Name);
    const char *root = RootNameOf(FRootKey);
    const bool ok = store->Modify([&](RegTree &tree) {
        // An open key deleted meanwhile is not brought back by a write.
        RegKey *key = FOpen ? tree.Find(root, FCurrentPath) : tree.Root(root, true);
        if (!key)
            return Change::Failed;
        if (const RegValue *v = key->FindValue(Name); v && v->Type == Type && v->Data == Data)
            return Change::Unchanged;
        key->SetValue(Name, Type, std::move(Data));
        return Change::Changed;
    });
    if (!ok)
        SetDataFailed(Name);
}

AnsiString TRegistry::ReadString(const AnsiString &Name) {
    const auto v = LookupValue(FRootKey, FOpen, FCurrentPath, Name);
    if (!v)
        return AnsiString();
    if (v->Type != sys::REG_SZ && v->Type != sys::REG_EXPAND_SZ)
        InvalidType(Name);
    // Text ends at its first NUL, as it would read through a C string.
    return v->Data.substr(0, v->Data.find('\0'));
}

void TRegistry::WriteString(const AnsiString &Name, const AnsiString &Value) { PutData(Name, sys::REG_SZ, Value); }

void TRegistry::WriteExpandString(const AnsiString &Name, const AnsiString &Value) {
    PutData(Name, sys::REG_EXPAND_SZ, Value);
}

int TRegistry::ReadInteger(const AnsiString &Name) {
    const auto v = LookupValue(FRootKey, FOpen, FCurrentPath, Name);
    if (!v)
        GetDataFailed(Name);
    if (v->Type != sys::REG_DWORD || v->Data.size() != 4)
        InvalidType(Name);
    std::uint32_t n = 0;
    for (int b = 3; b >= 0; --b)
        n = (n << 8) | static_cast<unsigned char>(v->Data[static_cast<std::size_t>(b)]);
    return static_cast<int>(n);
}

void TRegistry::WriteInteger(const AnsiString &Name, int Value) {
    const auto n = static_cast<std::uint32_t>(Value);
    std::string data;
    for (int b = 0; b < 4; ++b)
        data += static_cast<char>((n >> (8 * b)) & 0xFF);
    PutData(Name, sys::REG_DWORD, std::move(data));
}

bool TRegistry::ReadBool(const AnsiString &Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const AnsiString &Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

double TRegistry::ReadFloat(const AnsiString &Name) {
    const auto v = LookupValue(FRootKey, FOpen, FCurrentPath, Name);
    if (!v)
        GetDataFailed(Name);
    double d = 0;
    if (v->Type != sys::REG_BINARY || v->Data.size() != sizeof d)
        InvalidType(Name);
    std::memcpy(&d, v->Data.data(), sizeof d);
    return d;
}

void TRegistry::WriteFloat(const AnsiString &Name, double Value) {
    PutData(Name, sys::REG_BINARY, std::string(reinterpret_cast<const char *>(&Value), sizeof Value));
}

TDateTime TRegistry::ReadDateTime(const AnsiString &Name) { return ReadFloat(Name); }

void TRegistry::WriteDateTime(const AnsiString &Name, TDateTime Value) { WriteFloat(Name, Value); }

int TRegistry::ReadBinaryData(const AnsiString &Name, void *Buffer, int BufSize) {
    const auto v = LookupValue(FRootKey, FOpen, FCurrentPath, Name);
    if (!v)
        return 0;
    const TRegDataType type = DataTypeOf(v->Type);
    if ((type != rdBinary && type != rdUnknown) || BufSize < 0 || v->Data.size() > static_cast<std::size_t>(BufSize))
        InvalidType(Name);
    if (!v->Data.empty())
        std::memcpy(Buffer, v->Data.data(), v->Data.size());
    return static_cast<int>(v->Data.size());
}

void TRegistry::WriteBinaryData(const AnsiString &Name, const void *Buffer, int BufSize) {
    if (BufSize < 0 || (BufSize > 0 && !Buffer))
        SetDataFailed(Name);
    PutData(Name, sys::REG_BINARY, std::string(static_cast<const char *>(Buffer), static_cast<std::size_t>(BufSize)));
}

// ---- TRegIniFile ----------------------------------------------------------------------------

TRegIniFile::TRegIniFile(const AnsiString &FileName) : TRegIniFile(FileName, KEY_ALL_ACCESS) {}

TRegIniFile::TRegIniFile(const AnsiString &FileName, REGSAM AAccess) : TRegistry(AAccess), FFileName(FileName) {
    OpenKey(FileName, true);
}

bool TRegIniFile::InSection(const AnsiString &Section, bool Create, const std::function<void()> &Body) {
    // The open key comes back however Body ends.
    TScopeExit restore([this, saved = SaveKeyState()]() mutable { RestoreKeyState(std::move(saved)); });
    if (!Section.empty() && !OpenKey(Section, Create))
        return false;
    Body();
    return true;
}

AnsiString TRegIniFile::ReadString(const AnsiString &Section, const AnsiString &Ident, const AnsiString &Default) {
    AnsiString result = Default;
    InSection(Section, false, [&] {
        // An INI view reads every value as text, integers included.
        if (GetDataType(Ident) == rdInteger)
            result = IntToStr(TRegistry::ReadInteger(Ident));
        else if (ValueExists(Ident))
            result = TRegistry::ReadString(Ident);
    });
    return result;
}

void TRegIniFile::WriteString(const AnsiString &Section, const AnsiString &Ident, const AnsiString &Value) {
    if (!InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); }))
        throw ERegistryException("Failed to create key " + Section);
}

int TRegIniFile::ReadInteger(const AnsiString &Section, const AnsiString &Ident, int Default) {
    int result = Default;
    InSection(Section, false, [&] {
        if (!ValueExists(Ident))
            return;
        if (GetDataType(Ident) == rdString)
            result = StrToIntDef(TRegistry::ReadString(Ident), Default);
        else
            result = TRegistry::ReadInteger(Ident);
    });
    return result;
}

void TRegIniFile::WriteInteger(const AnsiString &Section, const AnsiString &Ident, int Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const AnsiString &Section, const AnsiString &Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const AnsiString &Section, const AnsiString &Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TRegIniFile::ReadSection(const AnsiString &Section, TStrings *Strings) {
    Strings->Clear();
    InSection(Section, false, [&] { GetValueNames(Strings); });
}

void TRegIniFile::ReadSections(TStrings *Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(const AnsiString &Section, TStrings *Strings) {
    TStringList names;
    ReadSection(Section, &names);
    Strings->BeginUpdate();
    Strings->Clear();
    for (int i = 0; i < names.Count(); ++i)
        Strings->Add(names.Strings(i) + "=" + ReadString(Section, names.Strings(i), AnsiString()));
    Strings->EndUpdate();
}

void TRegIniFile::EraseSection(const AnsiString &Section) { TRegistry::DeleteKey(Section); }

void TRegIniFile::DeleteKey(const AnsiString &Section, const AnsiString &Ident) {
    InSection(Section, false, [&] { DeleteValue(Ident); });
}
