// The two settings containers: TPFormSettings, dropped on a window, restores the window's settings
// (and optionally its placement, state and a most-recently-used file list) right after the window
// has been read from its form resource, and saves them when the window closes, is hidden or is
// destroyed; TPAppSettings keeps free-standing settings under "AppSettings" and shares its names
// and values with the form containers linked to it.
#pragma once

#include "support/settings.h"

#include <memory>

class TCustomForm;
class TMenuItem;
struct TMessage;
class TStringList;
class TPAppSettings;

enum TPFormSaveOptItem { pfsLeft, pfsTop, pfsWidth, pfsHeight, pfsState };
using TPFormSaveOpt = TSet<TPFormSaveOptItem>;
enum TPSaveLocationType { pslRegistry, pslStream, pslStorage, pslUser };
enum TPMRUDisplayType { pmdFileOnly, pmdFullPath, pmdAbbPath };
enum TPMRUPlacement { pmpDescending, pmpBefore };
enum TPAppSaveLocType { palRegistry, palUser };

using TPEvSetFormKeyName = std::function<void(TObject *Sender, AnsiString &FormKeyName)>;
// MRUIndex is the entry's 1-based place in the list.
using TPEvMRUClick =
    std::function<void(TObject *Sender, TMenuItem *MenuItem, const AnsiString &FileName, int MRUIndex)>;

// Tags of the menu items the MRU menu makes: its entries and its separators.
enum : int { PMRUItemTag = 46371, PMRUSeparatorTag = 46358 };

class TPFormSettings : public TPSettings {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    // The owner must be a form: otherwise EPFormSettingsException.
    explicit TPFormSettings(TComponent *AOwner);
    ~TPFormSettings() override;

    TPFormSaveOpt FormSaveOpt() const { return FFormSaveOpt; }
    void SetFormSaveOpt(TPFormSaveOpt Value) { FFormSaveOpt = Value; }
    TPSaveLocationType SaveLocation() const { return FSaveLocation; }
    void SetSaveLocation(TPSaveLocationType Value) { FSaveLocation = Value; }
    // The menu the MRU entries go into (pmpDescending) or in front of (pmpBefore).
    TMenuItem *MRUMenuItem() const { return FMRUMenuItem; }
    void SetMRUMenuItem(TMenuItem *Value);
    int MRULength() const { return FMRULength; }
    // Ignored outside 0 to 9; a shorter length drops the oldest entries.
    void SetMRULength(int Value);
    TPMRUDisplayType MRUDisplay() const { return FMRUDisplay; }
    void SetMRUDisplay(TPMRUDisplayType Value);
    int MRUMaxItemWidth() const { return FMRUMaxItemWidth; }
    // Ignored outside 100 to 300.
    void SetMRUMaxItemWidth(int Value);
    TPMRUPlacement MRUPlacement() const { return FMRUPlacement; }
    void SetMRUPlacement(TPMRUPlacement Value);
    bool AddToRecentDocs() const { return FAddToRecentDocs; }
    void SetAddToRecentDocs(bool Value) { FAddToRecentDocs = Value; }
    bool AutoRestartApp() const { return FAutoRestartApp; }
    void SetAutoRestartApp(bool Value) { FAutoRestartApp = Value; }
    bool MRUValidate() const { return FMRUValidate; }
    void SetMRUValidate(bool Value);
    int MRUCount() const;
    // The MRU file names, newest first.
    TStringList *MRUList() const { return FMRUList.get(); }
    TPAppSettings *AppSettingsCtrl() const { return FAppSettings; }
    void SetAppSettingsCtrl(TPAppSettings *Value);

    TPEvSetFormKeyName OnSetFormKeyName;
    TPEvMRUClick OnMRUClick;

    TCustomForm *Form() const;

    void SaveToUser() override;
    void RestoreFromUser() override;
    void SetCompanyName(const AnsiString &Value) override { FCompanyName = Value; }
    void SetSoftwareName(const AnsiString &Value) override { FSoftwareName = Value; }
    void SetSoftwareVersion(const AnsiString &Value) override { FSoftwareVersion = Value; }
    void SetRegistryRootKey(TPRootKeyType Value) override { FRegistryRootKey = Value; }
    AnsiString KeyPath() override;
    void SaveToRegistry() override;
    void RestoreFromRegistry() override;

    // The save sequence (events, then the registry or the user's handlers).
    void Save();
    // Drops MRU entries whose files do not exist.
    void ValidateMruList();
    // Brings the MRU menu in line with the list: separators and one item per entry (at most
    // MRULength), captioned "&1 name" and so on, tagged PMRUItemTag and PMRUSeparatorTag.
    void RebuildMruMenu();
    // Takes the values of the linked application container's settings named by RelAppSetting.
    void TakeAppValues();

    void DefineProperties(TFiler *Filer) override;

  protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    friend class TPAppSettings;
    void HookOwnerWindow();
    void OwnerWindowHook(TMessage &Message);
    // Saves once per showing of the window.
    void SaveOnce();
    // The free-standing settings of the window's placement, state and MRU list.
    std::vector<std::unique_ptr<TPSetting>> MakeWindowValues();
    void CaptureWindowValues(const std::vector<std::unique_ptr<TPSetting>> &Values);
    void ApplyWindowValues(const std::vector<std::unique_ptr<TPSetting>> &Values);
    // The menu holding the MRU items, or nullptr.
    TMenuItem *MruHost() const;
    // Removes and frees every item the MRU menu made.
    void ClearMruMenu();
    AnsiString MruDisplayText(const AnsiString &FileName) const;
    void MruItemClick(TMenuItem *Item);

    TPFormSaveOpt FFormSaveOpt{pfsLeft, pfsTop, pfsWidth, pfsHeight, pfsState};
    TPSaveLocationType FSaveLocation = pslRegistry;
    int FMRULength = 4;
    TPMRUDisplayType FMRUDisplay = pmdFullPath;
    int FMRUMaxItemWidth = 200;
    TPMRUPlacement FMRUPlacement = pmpDescending;
    TMenuItem *FMRUMenuItem = nullptr;
    bool FAddToRecentDocs = true;
    bool FAutoRestartApp = false;
    bool FMRUValidate = true;
    std::unique_ptr<TStringList> FMRUList;
    TPAppSettings *FAppSettings = nullptr;
    bool FLoaded = false;
    bool FSaved = false;
    bool FCentre = false;
    TCustomForm *FForm = nullptr;
    // The hook outlives this component in the window; it passes messages on once this is gone.
    std::shared_ptr<TPFormSettings *> FAlive;
    std::function<void(TMessage &)> FPreviousWindowProc;
};

class TPAppSettings : public TPSettings {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TPAppSettings(TComponent *AOwner);
    // Saves, as a form container does when its window closes.
    ~TPAppSettings() override;

    TPAppSaveLocType SaveLocation() const { return FSaveLocation; }
    void SetSaveLocation(TPAppSaveLocType Value) { FSaveLocation = Value; }

    void SaveToUser() override;
    void RestoreFromUser() override;
    // These four set the same on every linked form container.
    void SetCompanyName(const AnsiString &Value) override;
    void SetSoftwareName(const AnsiString &Value) override;
    void SetSoftwareVersion(const AnsiString &Value) override;
    void SetRegistryRootKey(TPRootKeyType Value) override;
    AnsiString KeyPath() override { return BaseKeyPath() + "AppSettings"; }
    void SaveToRegistry() override;
    void RestoreFromRegistry() override;

    void Save();
    // Whether Settings is a live application container (the process keeps a list of them).
    static bool IsAlive(const TPAppSettings *Settings);

    void DefineProperties(TFiler *Filer) override;

  protected:
    void Loaded() override;

  private:
    friend class TPFormSettings;
    TPAppSaveLocType FSaveLocation = palRegistry;
    std::vector<TPFormSettings *> FLinked;
};

// Set once a main form's container has saved: later removals of components no longer unlink.
bool MainFormSettingsSaved();

extern const TEnumInfo PFormSaveOptInfo;
extern const TEnumInfo PSaveLocationTypeInfo;
extern const TEnumInfo PMRUDisplayTypeInfo;
extern const TEnumInfo PMRUPlacementInfo;
extern const TEnumInfo PAppSaveLocTypeInfo;
