// TRegistry and TRegIniFile: the class library's registry classes over the program's own store
// (see registry_store.h). HKEY_CURRENT_USER is the per-user store file; HKEY_LOCAL_MACHINE is a
// read-only system file, empty when there is none. Key paths use "\" between names; a leading
// "\" makes a path absolute, otherwise it is taken relative to the key open at the moment. Key
// and value names are case-insensitive and keep the case they were created with.
#pragma once

#include "platform/core/datetime.h"
#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <vector>

class TStrings;

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Access rights asked for when a key is opened. Rights that change anything are refused on a
// read-only root.
using REGSAM = std::uint32_t;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

class TRegistry : public TObject {
  public:
    TRegistry();
    explicit TRegistry(REGSAM AAccess);
    ~TRegistry() override;
    AnsiString ClassName() const override { return "TRegistry"; }

    // Changing the root closes the open key.
    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value);
    // The rights later OpenKey calls ask for.
    REGSAM Access() const { return FAccess; }
    void SetAccess(REGSAM Value) { FAccess = Value; }
    // Non-zero while a key is open.
    HKEY CurrentKey() const { return FOpen ? FRootKey : 0; }
    // The open key's path below the root, without a leading "\".
    AnsiString CurrentPath() const;

    // Opens Key (creating the missing keys when CanCreate); on success it becomes the current key.
    bool OpenKey(const AnsiString &Key, bool CanCreate);
    // Opens an existing key for reading only; writes through it then fail.
    bool OpenKeyReadOnly(const AnsiString &Key);
    void CloseKey();
    // Creates Key without opening it; raises "Failed to create key ..." when it cannot.
    bool CreateKey(const AnsiString &Key);
    // Deletes Key with every key and value below it.
    bool DeleteKey(const AnsiString &Key);
    bool KeyExists(const AnsiString &Key);
    bool HasSubKeys();
    void GetKeyNames(TStrings *Strings);
    void GetValueNames(TStrings *Strings);
    // Copies the key tree OldName to NewName (when NewName does not exist yet), then deletes
    // OldName when Delete is set. Done as one change of the store.
    void MoveKey(const AnsiString &OldName, const AnsiString &NewName, bool Delete);

    bool ValueExists(const AnsiString &Name);
    bool DeleteValue(const AnsiString &Name);
    // Renames a value when OldName exists and NewName does not.
    void RenameValue(const AnsiString &OldName, const AnsiString &NewName);
    bool GetDataInfo(const AnsiString &ValueName, TRegDataInfo &Value);
    TRegDataType GetDataType(const AnsiString &ValueName);
    // Bytes of the value (texts with their terminator); -1 when there is no such value.
    int GetDataSize(const AnsiString &ValueName);

    // A missing value reads as empty text; a value of another type raises "Invalid data type".
    AnsiString ReadString(const AnsiString &Name);
    void WriteString(const AnsiString &Name, const AnsiString &Value);
    void WriteExpandString(const AnsiString &Name, const AnsiString &Value);
    // Integers, booleans, floats and dates raise "Failed to get data" when the value is missing.
    int ReadInteger(const AnsiString &Name);
    void WriteInteger(const AnsiString &Name, int Value);
    bool ReadBool(const AnsiString &Name);
    void WriteBool(const AnsiString &Name, bool Value);
    double ReadFloat(const AnsiString &Name);
    void WriteFloat(const AnsiString &Name, double Value);
    TDateTime ReadDateTime(const AnsiString &Name);
    void WriteDateTime(const AnsiString &Name, TDateTime Value);
    // Copies the value into Buffer and returns its size; 0 when the value is missing.
    int ReadBinaryData(const AnsiString &Name, void *Buffer, int BufSize);
    void WriteBinaryData(const AnsiString &Name, const void *Buffer, int BufSize);

  protected:
    // The open key, saved and put back around a section access of TRegIniFile.
    struct KeyState {
        bool Open = false;
        bool Writable = false;
        std::vector<AnsiString> Path;
    };
    KeyState SaveKeyState() const { return {FOpen, FOpenWritable, FCurrentPath}; }
    void RestoreKeyState(KeyState State);

  private:
    HKEY FRootKey = HKEY_CURRENT_USER;
    REGSAM FAccess = KEY_ALL_ACCESS;
    bool FOpen = false;
    bool FOpenWritable = false;
    std::vector<AnsiString> FCurrentPath;

    bool ChangeKey(const AnsiString &Key, bool CanCreate, REGSAM Rights);
    // Where Key points: absolute, or relative to the open key. False for a malformed path.
    bool Resolve(const AnsiString &Key, std::vector<AnsiString> &Path) const;
    bool RootWritable() const;
    bool CanWrite() const;
    void PutData(const AnsiString &Name, std::uint32_t Type, std::string Data);
};

// The registry seen as an INI file: sections are sub-keys of the key FileName (below
// HKEY_CURRENT_USER), identifiers are values. Integers and booleans are stored as text.
class TRegIniFile : public TRegistry {
  public:
    explicit TRegIniFile(const AnsiString &FileName);
    TRegIniFile(const AnsiString &FileName, REGSAM AAccess);
    AnsiString ClassName() const override { return "TRegIniFile"; }

    const AnsiString &FileName() const { return FFileName; }

    AnsiString ReadString(const AnsiString &Section, const AnsiString &Ident, const AnsiString &Default);
    void WriteString(const AnsiString &Section, const AnsiString &Ident, const AnsiString &Value);
    int ReadInteger(const AnsiString &Section, const AnsiString &Ident, int Default);
    void WriteInteger(const AnsiString &Section, const AnsiString &Ident, int Value);
    bool ReadBool(const AnsiString &Section, const AnsiString &Ident, bool Default);
    void WriteBool(const AnsiString &Section, const AnsiString &Ident, bool Value);
    // Identifier names of a section; section names; "ident=value" lines of a section.
    void ReadSection(const AnsiString &Section, TStrings *Strings);
    void ReadSections(TStrings *Strings);
    void ReadSectionValues(const AnsiString &Section, TStrings *Strings);
    void EraseSection(const AnsiString &Section);
    void DeleteKey(const AnsiString &Section, const AnsiString &Ident);
    using TRegistry::DeleteKey;

  private:
    AnsiString FFileName;

    // Runs Body with Section (relative to the open key) as the open key; false when the section
    // cannot be opened, or created when Create is set.
    bool InSection(const AnsiString &Section, bool Create, const std::function<void()> &Body);
};
