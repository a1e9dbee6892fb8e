// Settings persistence: one persisted value (TPSetting), the registry class that opens the keys
// the settings live in (TPRegistry) and the abstract container of settings (TPSettings). The two
// containers a window or the application carries are in form_settings.h.
//
// A setting is bound to a published property of a control on its window by a dotted path
// ("CheckBox1.Checked", "SxListBox1.Items.Strings") or stands alone under a name. Its value lives
// in the registry below "Software\<company>\<software>\<version>\<container key>", one sub-key per
// path segment but the last, which names the value. Texts are string values, integers 32-bit
// values; every other type is a binary value led by its 4-byte type code.
//
// The "Encrypted" flag only scrambles a value so that it does not read as plain text in the store:
// the key is derived from the setting's own name, so it hides nothing from anyone who has this
// program. Nothing secret may be kept in a setting.
#pragma once

#include "platform/core/component.h"
#include "platform/core/datetime.h"
#include "platform/core/properties.h"
#include "platform/system/registry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRegistry;
class TStrings;
class TPSettings;

class EPSettingException : public Exception {
  public:
    using Exception::Exception;
};

class EPFormSettingsException : public Exception {
  public:
    using Exception::Exception;
};

// The value types; the number is also the leading field of every binary form.
enum TPSettingType : std::int32_t {
    pstNone = 0,
    pstString = 1,
    pstInteger = 2,
    pstFloat = 3,
    pstBoolean = 4,
    pstDateTime = 5,
    pstVariant = 6,
    pstStrings = 7,
    pstHiddenProps = 8,
    pstCollection = 9
};

// One value record: the type and the field that type uses. Texts, variants and string lists keep
// their text (a string list its comma text); hidden properties and collections refer to the
// object that holds the data.
struct TPSettingValue {
    TPSettingType Type = pstNone;
    AnsiString Text;
    std::int32_t Integer = 0;
    double Float = 0; // float, and date-time as days since the epoch
    bool Boolean = false;
    TPersistent *Object = nullptr;
    AnsiString HiddenName; // the stream-only property of Object meant by type 8

    // The same type and the same value; hidden properties and collections never compare equal,
    // since their data cannot be compared without streaming it.
    bool SameAs(const TPSettingValue &Other) const;
};

// The variant of this program's settings: TPropValue, which holds an integer, a float, a boolean or
// a text. An object in it stands for what cannot be kept as one value (an array).
using TPVariant = TPropValue;

class TPSetting : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TPSetting(TComponent *AOwner);
    ~TPSetting() override;

    // The container the setting belongs to (set when it is added to one).
    TPSettings *Settings() const { return FSettings; }

    // The value name (the component's name); empty: the name comes from BoundProperty.
    const AnsiString &BoundProperty() const { return FBoundProperty; }
    void SetBoundProperty(const AnsiString &Value) { FBoundProperty = Value; }
    const AnsiString &RelAppSetting() const { return FRelAppSetting; }
    void SetRelAppSetting(const AnsiString &Value) { FRelAppSetting = Value; }
    bool Encrypted() const { return FEncrypted; }
    void SetEncrypted(bool Value) { FEncrypted = Value; }
    // BoundProperty followed by Name with every character but 0-9, A-Z and a-z replaced by "_".
    AnsiString UniqueName() const;

    TPSettingType ValueType() const { return FValue.Type; }
    const TPSettingValue &Value() const { return FValue; }
    const TPSettingValue &LoadedValue() const { return FLoadedValue; }

    AnsiString AsString();
    void SetAsString(const AnsiString &Value);
    int AsInteger();
    void SetAsInteger(int Value);
    double AsFloat();
    void SetAsFloat(double Value);
    bool AsBoolean();
    void SetAsBoolean(bool Value);
    TDateTime AsDateTime();
    void SetAsDateTime(TDateTime Value);
    TPVariant AsVariant();
    void SetAsVariant(const TPVariant &Value);
    // Into List: a string list replaces its lines, any other value is added as one line.
    void AsStrings(TStrings *List);
    void SetAsStrings(const TStrings *Value);

    // Captures the bound property's value into the current value (nothing without a binding).
    void CaptureValue();
    // Writes the current value into the bound property.
    void ApplyValue();
    // Captures the bound value and keeps it as the reference for "changed".
    void RememberLoadedValue();
    // The value of the bound property, captured now (the kept value without a binding).
    const TPSettingValue &CurrentValue();
    // Copies another setting's current value (type and value) and applies it.
    void TakeValue(const TPSettingValue &Value);

    struct TValueLocation {
        AnsiString KeyPath;
        AnsiString ValueName;
    };
    // Where the value goes below Key.
    TValueLocation ValueLocation(const AnsiString &Key) const;
    void WriteToRegistry(TRegistry *Registry, const AnsiString &Key, bool SaveAll);
    void ReadFromRegistry(TRegistry *Registry, const AnsiString &Key);

    // The binary form a value takes in the store: the type code, then the value. Exposed for the
    // scrambled form and the tests.
    std::string BinaryForm();
    // Reads a binary form (type code first); false leaves the value as it was.
    bool ReadBinaryForm(const std::string &Data);

  private:
    friend class TPSettings;
    // The SetAs routines: CheckSettable, then StoreValue.
    void SetValue(TPSettingValue Value);
    // Keeps Value and applies it to the bound property unless a capture or apply is under way.
    void StoreValue(TPSettingValue Value);
    // The SetAs and GetAs routines cannot be used on values that refer to an object.
    void CheckSettable() const;
    void CheckGettable() const;
    TComponent *Window() const;

    TPSettings *FSettings = nullptr;
    AnsiString FBoundProperty;
    AnsiString FRelAppSetting;
    bool FEncrypted = false;
    bool FBusy = false;
    TPSettingValue FValue;
    TPSettingValue FLoadedValue;
};

// The scrambled form of a value: a random byte, then "TPSOK", the type code and the value, keyed
// by Key. Unscrambling returns false unless the block holds that mark.
std::string ScrambleSettingValue(const std::string &Plain, const AnsiString &Key);
bool UnscrambleSettingValue(const std::string &Stored, const AnsiString &Key, std::string &Plain);

enum TPRootKeyType { prkCurrentUser, prkLocalMachine };

// The registry class of the settings: opens a key with full access, falling back to read-only.
class TPRegistry : public TRegistry {
  public:
    explicit TPRegistry(HKEY Root);
    AnsiString ClassName() const override { return "TPRegistry"; }
    // A leading "\" makes Path absolute, otherwise it is relative to the open key. With Create and
    // a non-empty path the key is created when missing.
    bool OpenSettingsKey(const AnsiString &Path, bool Create);
};

using TPEvUserSave = std::function<void(TObject *Sender, TPSetting *Setting)>;
using TPEvUserRestore = std::function<void(TObject *Sender, TPSetting *Setting)>;
using TPEvAutoSave = std::function<void(TObject *Sender, bool &Continue)>;
using TPEvAutoRestore = std::function<void(TObject *Sender, bool &Continue)>;
using TPNotifyEvent = std::function<void(TObject *Sender)>;

class TPSettings : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TPSettings(TComponent *AOwner);
    ~TPSettings() override;

    const AnsiString &CompanyName() const { return FCompanyName; }
    const AnsiString &SoftwareName() const { return FSoftwareName; }
    const AnsiString &SoftwareVersion() const { return FSoftwareVersion; }
    TPRootKeyType RegistryRootKey() const { return FRegistryRootKey; }
    bool SaveAll() const { return FSaveAll; }
    void SetSaveAll(bool Value) { FSaveAll = Value; }

    int SettingCount() const { return static_cast<int>(FSettings.size()); }
    TPSetting *Setting(int Index) const { return FSettings.at(static_cast<size_t>(Index)); }
    // The setting whose Name is AName (case-insensitive), or nullptr.
    TPSetting *FindSetting(const AnsiString &AName) const;
    // A new setting owned by this container.
    TPSetting *AddSetting(const AnsiString &AName, const AnsiString &ABoundProperty, bool AEncrypted = false);
    // Takes a setting into the list (it stays owned by its owner).
    void Add(TPSetting *Setting);
    // Removes a setting from the list without freeing it.
    void Remove(TPSetting *Setting);

    // The window whose controls the settings are bound to (the container's owner).
    virtual TComponent *Window() const { return Owner(); }

    // In slot order.
    virtual void SaveToUser() = 0;
    virtual void RestoreFromUser() = 0;
    virtual void SetCompanyName(const AnsiString &Value) = 0;
    virtual void SetSoftwareName(const AnsiString &Value) = 0;
    virtual void SetSoftwareVersion(const AnsiString &Value) = 0;
    virtual void SetRegistryRootKey(TPRootKeyType Value) = 0;
    virtual AnsiString KeyPath() = 0;
    virtual void SaveToRegistry() = 0;
    virtual void RestoreFromRegistry() = 0;

    // The settings travel in the "Settings" list, not as child objects of the form text.
    void GetChildren(const TGetChildProc &, TComponent *) override {}

    HKEY RootKey() const { return FRegistryRootKey == prkLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

    TPEvUserSave OnUserSave;
    TPEvUserRestore OnUserRestore;
    TPNotifyEvent OnPreSave;
    TPNotifyEvent OnPostSave;
    TPNotifyEvent OnPreRestore;
    TPNotifyEvent OnPostRestore;
    TPEvAutoSave OnAutoSave;
    TPEvAutoRestore OnAutoRestore;

  protected:
    // "Software\" + company, software and version, each followed by "\" when not empty.
    AnsiString BaseKeyPath() const;
    // Writes every setting below Key, or reads every one and applies it.
    void WriteSettings(TRegistry *Registry, const AnsiString &Key, bool SaveAllValues);
    void ReadSettings(TRegistry *Registry, const AnsiString &Key);
    // The "Settings" list of the form stream: per setting Name, BoundProperty, RelAppSetting and
    // Encrypted, or Name and Encrypted only when FullEntries is false.
    void ReadSettingList(TReader *Reader, bool FullEntries);
    void WriteSettingList(TWriter *Writer, bool FullEntries);

    AnsiString FCompanyName;
    AnsiString FSoftwareName;
    AnsiString FSoftwareVersion;
    TPRootKeyType FRegistryRootKey = prkCurrentUser;
    bool FSaveAll = true;
    std::vector<TPSetting *> FSettings;
};

// The company name a container starts with: "RegisteredOrganization" of the machine's
// "SOFTWARE\Microsoft\Windows\CurrentVersion" key, else empty.
AnsiString DefaultSettingsCompanyName();

extern const TEnumInfo PRootKeyTypeInfo;
