// TPFormSettings and TPAppSettings. A form container puts its own handler in front of the window's
// WindowProc: hiding, closing or destroying the window saves once, showing it again allows the
// next save. The window's children are gone by the time the window handle is destroyed, so the
// container also saves from the form's OnDestroy, which runs while they are all still there.
#include "support/form_settings.h"

#include "platform/core/files.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/system/registry.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <cstdio>

const TEnumInfo PFormSaveOptInfo("TPFormSaveOptItem", {"pfsLeft", "pfsTop", "pfsWidth", "pfsHeight", "pfsState"});
const TEnumInfo PSaveLocationTypeInfo("TPSaveLocationType", {"pslRegistry", "pslStream", "pslStorage", "pslUser"});
const TEnumInfo PMRUDisplayTypeInfo("TPMRUDisplayType", {"pmdFileOnly", "pmdFullPath", "pmdAbbPath"});
const TEnumInfo PMRUPlacementInfo("TPMRUPlacement", {"pmpDescending", "pmpBefore"});
const TEnumInfo PAppSaveLocTypeInfo("TPAppSaveLocType", {"palRegistry", "palUser"});

namespace support::settings {
namespace {

bool gMainFormSaved = false;

std::vector<TPAppSettings *> &AppContainers() {
    static std::vector<TPAppSettings *> list;
    return list;
}

// Raises the auto event and tells whether to go on.
bool AutoContinue(const std::function<void(TObject *, bool &)> &Event, TObject *Sender) {
    bool go = true;
    if (Event)
        Event(Sender, go);
    return go;
}

void Raise(const TPNotifyEvent &Event, TObject *Sender) {
    if (Event)
        Event(Sender);
}

std::unique_ptr<TPSetting> FreeSetting(const char *Name) {
    auto setting = std::make_unique<TPSetting>(nullptr);
    setting->SetName(Name);
    return setting;
}

} // namespace
} // namespace support::settings

using namespace support::settings;

bool MainFormSettingsSaved() { return gMainFormSaved; }

// --- TPFormSettings ---

static void PublishFormSettings(TPropertyTable &Table) { TPFormSettings::Publish(Table); }
static TPersistent *CreateFormSettings(TPersistent *Owner) { return ComponentFactory<TPFormSettings>(Owner); }
const TMetaClass TPFormSettings::StaticClass("TPFormSettings", &TPSettings::StaticClass, PublishFormSettings,
                                             CreateFormSettings);

void TPFormSettings::Publish(TPropertyTable &Table) {
    TPublisher<TPFormSettings> p(Table);
    p.Set("FormSaveOpt", PFormSaveOptInfo, &TPFormSettings::FormSaveOpt, &TPFormSettings::SetFormSaveOpt)
        .Default(TPFormSaveOpt{pfsLeft, pfsTop, pfsWidth, pfsHeight, pfsState});
    p.Enumeration("SaveLocation", PSaveLocationTypeInfo, &TPFormSettings::SaveLocation,
                  &TPFormSettings::SetSaveLocation)
        .Default(pslRegistry);
    p.Integer("MRULength", &TPFormSettings::MRULength, &TPFormSettings::SetMRULength).Default(4);
    p.Enumeration("MRUDisplay", PMRUDisplayTypeInfo, &TPFormSettings::MRUDisplay, &TPFormSettings::SetMRUDisplay)
        .Default(pmdFullPath);
    p.Integer("MRUMaxItemWidth", &TPFormSettings::MRUMaxItemWidth, &TPFormSettings::SetMRUMaxItemWidth).Default(200);
    p.Enumeration("MRUPlacement", PMRUPlacementInfo, &TPFormSettings::MRUPlacement, &TPFormSettings::SetMRUPlacement)
        .Default(pmpDescending);
    p.Object("AppSettingsCtrl", &TPFormSettings::AppSettingsCtrl, &TPFormSettings::SetAppSettingsCtrl);
    p.Boolean("AddToRecentDocs", &TPFormSettings::AddToRecentDocs, &TPFormSettings::SetAddToRecentDocs).Default(true);
    p.Boolean("AutoRestartApp", &TPFormSettings::AutoRestartApp, &TPFormSettings::SetAutoRestartApp).Default(false);
    p.Boolean("MRUValidate", &TPFormSettings::MRUValidate, &TPFormSettings::SetMRUValidate).Default(true);
    p.Integer("MRUCount", &TPFormSettings::MRUCount).Stored(false);
    p.Event("OnSetFormKeyName", &TPFormSettings::OnSetFormKeyName);
}

TPFormSettings::TPFormSettings(TComponent *AOwner)
    : TPSettings(AOwner), FMRUList(std::make_unique<TStringList>()), FAlive(std::make_shared<TPFormSettings *>(this)) {
    FForm = dynamic_cast<TCustomForm *>(AOwner);
    if (FForm == nullptr)
        throw EPFormSettingsException("Parent must be a TCustomForm descendent");
    if (!ComponentState().Contains(csDesigning))
        HookOwnerWindow();
    switch (FForm->BorderStyle()) {
    case bsNone:
        FFormSaveOpt = {};
        FMRULength = 0;
        break;
    case bsSingle:
    case bsDialog:
    case bsToolWindow:
        FFormSaveOpt = {pfsLeft, pfsTop};
        FMRULength = 0;
        break;
    default:
        if (!FForm->BorderIcons().Contains(biMinimize) && !FForm->BorderIcons().Contains(biMaximize))
            FFormSaveOpt.Exclude(pfsState);
        break;
    }
    if (FForm->FormStyle() == fsMDIChild)
        FSaveLocation = pslStream;
    if (FForm->Position() == poScreenCenter && !ComponentState().Contains(csDesigning)) {
        FForm->SetPosition(poDefaultPosOnly);
        FCentre = true;
    }
}

TPFormSettings::~TPFormSettings() {
    *FAlive = nullptr;
    SetAppSettingsCtrl(nullptr);
}

TCustomForm *TPFormSettings::Form() const { return FForm; }

void TPFormSettings::SetMRULength(int Value) {
    if (Value < 0 || Value > 9)
        return;
    FMRULength = Value;
    while (FMRUList->Count() > FMRULength)
        FMRUList->Delete(FMRUList->Count() - 1);
}

void TPFormSettings::SetMRUMaxItemWidth(int Value) {
    if (Value >= 100 && Value <= 300)
        FMRUMaxItemWidth = Value;
}

int TPFormSettings::MRUCount() const { return FMRUList->Count(); }

void TPFormSettings::ValidateMruList() {
    for (int i = FMRUList->Count() - 1; i >= 0; --i)
        if (!FileExists(FMRUList->Strings(i)))
            FMRUList->Delete(i);
}

void TPFormSettings::SetAppSettingsCtrl(TPAppSettings *Value) {
    if (FAppSettings == Value)
        return;
    if (FAppSettings != nullptr) {
        std::erase(FAppSettings->FLinked, this);
        FAppSettings->RemoveFreeNotification(this);
    }
    FAppSettings = Value;
    if (Value == nullptr)
        return;
    FCompanyName = Value->CompanyName();
    FSoftwareName = Value->SoftwareName();
    FSoftwareVersion = Value->SoftwareVersion();
    Value->FLinked.push_back(this);
    Value->FreeNotification(this);
    TakeAppValues();
}

void TPFormSettings::TakeAppValues() {
    if (!TPAppSettings::IsAlive(FAppSettings))
        return;
    for (TPSetting *setting : FSettings) {
        if (setting->RelAppSetting().empty())
            continue;
        if (TPSetting *source = FAppSettings->FindSetting(setting->RelAppSetting()))
            setting->TakeValue(source->CurrentValue());
    }
}

void TPFormSettings::Notification(TComponent *AComponent, TOperation Operation) {
    TPSettings::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == FAppSettings && !gMainFormSaved) {
        std::erase(FAppSettings->FLinked, this);
        FAppSettings = nullptr;
    }
}

AnsiString TPFormSettings::KeyPath() {
    AnsiString name = FForm->Name();
    if (OnSetFormKeyName)
        OnSetFormKeyName(this, name);
    return BaseKeyPath() + name;
}

std::vector<std::unique_ptr<TPSetting>> TPFormSettings::MakeWindowValues() {
    std::vector<std::unique_ptr<TPSetting>> values;
    auto add = [&](const char *name, const std::function<void(TPSetting *)> &initial) {
        values.push_back(FreeSetting(name));
        initial(values.back().get());
    };
    auto minusOne = [](TPSetting *s) { s->SetAsInteger(-1); };
    if (FFormSaveOpt.Contains(pfsLeft))
        add("Left", minusOne);
    if (FFormSaveOpt.Contains(pfsTop))
        add("Top", minusOne);
    if (FFormSaveOpt.Contains(pfsWidth))
        add("Width", minusOne);
    if (FFormSaveOpt.Contains(pfsHeight))
        add("Height", minusOne);
    if (FFormSaveOpt.Contains(pfsState)) {
        add("MainForm", [](TPSetting *s) { s->SetAsBoolean(false); });
        add("State", minusOne);
    }
    if (!FFormSaveOpt.Empty())
        add("ScreenRes", [](TPSetting *s) { s->SetAsString(""); });
    if (FMRULength > 0)
        add("MRUList", [](TPSetting *) {});
    return values;
}

void TPFormSettings::CaptureWindowValues(const std::vector<std::unique_ptr<TPSetting>> &Values) {
    const TRect work = Screen->WorkAreaRect();
    for (const auto &value : Values) {
        const AnsiString &name = value->Name();
        if (name == "Left")
            value->SetAsInteger(FForm->Left() + work.Left);
        else if (name == "Top")
            value->SetAsInteger(FForm->Top() + work.Top);
        else if (name == "Width")
            value->SetAsInteger(FForm->Width());
        else if (name == "Height")
            value->SetAsInteger(FForm->Height());
        else if (name == "MainForm")
            value->SetAsBoolean(Application->MainForm() == FForm);
        else if (name == "State")
            value->SetAsInteger(FForm->WindowState() == wsMinimized ? 1 : FForm->WindowState() == wsMaximized ? 2 : 0);
        else if (name == "ScreenRes")
            value->SetAsString(IntToStr(Screen->Width()) + "x" + IntToStr(Screen->Height()));
        else if (name == "MRUList")
            value->SetAsStrings(FMRUList.get());
    }
}

void TPFormSettings::ApplyWindowValues(const std::vector<std::unique_ptr<TPSetting>> &Values) {
    int left = -1, top = -1, width = -1, height = -1, state = -1;
    AnsiString resolution;
    auto find = [&](const char *name) -> TPSetting * {
        for (const auto &value : Values)
            if (value->Name() == name)
                return value.get();
        return nullptr;
    };
    // A stored value of the wrong type counts as not stored.
    auto integer = [&](const char *name) {
        TPSetting *s = find(name);
        try {
            return s != nullptr ? s->AsInteger() : -1;
        } catch (const EPSettingException &) {
            return -1;
        }
    };
    left = integer("Left");
    top = integer("Top");
    width = integer("Width");
    height = integer("Height");
    state = integer("State");
    if (TPSetting *s = find("ScreenRes"); s != nullptr && s->ValueType() == pstString)
        resolution = s->AsString();

    if (state == 1)
        FForm->SetWindowState(wsMinimized);
    else if (state == 2)
        FForm->SetWindowState(wsMaximized);
    if (TPSetting *s = find("MRUList"); s != nullptr && s->ValueType() == pstStrings) {
        s->AsStrings(FMRUList.get());
        SetMRULength(FMRULength);
        if (FMRUValidate)
            ValidateMruList();
    }

    const int W = Screen->Width(), H = Screen->Height();
    if (left == -1 && top == -1 && width == -1 && height == -1) {
        int l = FForm->Left(), t = FForm->Top();
        const int w = FForm->Width(), h = FForm->Height();
        if (FCentre && w < W && h < H) {
            l = (W - w) / 2;
            t = (H - h) / 2;
        } else {
            if (l + w > W)
                l = W - w;
            if (t + h > H)
                t = H - h;
            l = std::max(l, 0);
            t = std::max(t, 0);
        }
        FForm->SetBounds(l, t, w, h);
        return;
    }
    const int w = width != -1 ? width : FForm->Width();
    const int h = height != -1 ? height : FForm->Height();
    if (resolution != IntToStr(W) + "x" + IntToStr(H)) {
        if (left + w > W)
            left = W - w;
        if (top + h > H)
            top = H - h;
    } else {
        left = std::min(left, W - 20);
        top = std::min(top, H - 20);
    }
    if (left < 0 && left != -1)
        left = 0;
    if (top < 0 && top != -1)
        top = 0;
    FForm->SetBounds(left != -1 ? left : FForm->Left(), top != -1 ? top : FForm->Top(), w, h);
}

void TPFormSettings::SaveToRegistry() {
    TPRegistry registry(RootKey());
    const AnsiString key = KeyPath();
    WriteSettings(&registry, key, SaveAll());
    auto values = MakeWindowValues();
    CaptureWindowValues(values);
    for (const auto &value : values)
        value->WriteToRegistry(&registry, key, true);
}

void TPFormSettings::RestoreFromRegistry() {
    TPRegistry registry(RootKey());
    const AnsiString key = KeyPath();
    ReadSettings(&registry, key);
    auto values = MakeWindowValues();
    for (const auto &value : values)
        value->ReadFromRegistry(&registry, key);
    if (!values.empty())
        ApplyWindowValues(values);
}

void TPFormSettings::SaveToUser() {
    if (!OnUserSave)
        return;
    for (TPSetting *setting : std::vector<TPSetting *>(FSettings))
        OnUserSave(this, setting);
    auto values = MakeWindowValues();
    CaptureWindowValues(values);
    for (const auto &value : values)
        OnUserSave(this, value.get());
}

void TPFormSettings::RestoreFromUser() {
    if (!OnUserRestore)
        return;
    for (TPSetting *setting : std::vector<TPSetting *>(FSettings))
        OnUserRestore(this, setting);
    auto values = MakeWindowValues();
    for (const auto &value : values)
        OnUserRestore(this, value.get());
    if (!values.empty())
        ApplyWindowValues(values);
}

void TPFormSettings::Loaded() {
    TPSettings::Loaded();
    if (ComponentState().Contains(csDesigning) || FLoaded)
        return;
    for (TPSetting *setting : FSettings)
        setting->RememberLoadedValue();
    Raise(OnPreRestore, this);
    if (FSaveLocation == pslRegistry) {
        if (AutoContinue(OnAutoRestore, this))
            RestoreFromRegistry();
    } else if (FSaveLocation == pslUser) {
        RestoreFromUser();
    }
    Raise(OnPostRestore, this);
    FLoaded = true;
    TakeAppValues();
    // The children are still all there when the form's OnDestroy runs.
    std::shared_ptr<TPFormSettings *> alive = FAlive;
    TNotifyEvent previous = FForm->OnDestroy;
    FForm->OnDestroy = [alive, previous](TObject *Sender) {
        if (previous)
            previous(Sender);
        if (*alive != nullptr)
            (*alive)->SaveOnce();
    };
}

void TPFormSettings::Save() {
    Raise(OnPreSave, this);
    if (!ComponentState().Contains(csDesigning)) {
        if (FSaveLocation == pslRegistry) {
            if (AutoContinue(OnAutoSave, this))
                SaveToRegistry();
        } else if (FSaveLocation == pslUser) {
            SaveToUser();
        }
    }
    Raise(OnPostSave, this);
}

void TPFormSettings::SaveOnce() {
    if (FSaved || !FLoaded)
        return;
    Save();
    FSaved = true;
    if (Application->MainForm() == FForm)
        gMainFormSaved = true;
}

void TPFormSettings::HookOwnerWindow() {
    FPreviousWindowProc = FForm->WindowProc();
    std::shared_ptr<TPFormSettings *> alive = FAlive;
    std::function<void(TMessage &)> previous = FPreviousWindowProc;
    FForm->SetWindowProc([alive, previous](TMessage &Message) {
        if (*alive != nullptr)
            (*alive)->OwnerWindowHook(Message);
        else if (previous)
            previous(Message);
    });
}

void TPFormSettings::OwnerWindowHook(TMessage &Message) {
    // The run-once restart entry is never written, so WM_ENDSESSION needs nothing here.
    std::shared_ptr<TPFormSettings *> alive = FAlive;
    std::function<void(TMessage &)> previous = FPreviousWindowProc;
    switch (Message.Msg) {
    case WM_SHOWWINDOW:
        if (Message.WParam != 0)
            FSaved = false;
        else
            SaveOnce(); // hidden
        break;
    case WM_DESTROY:
    case WM_QUIT:
        SaveOnce();
        break;
    default:
        break;
    }
    if (previous)
        previous(Message);
    // A close is saved once it has happened: a close refused by OnCloseQuery saves nothing, so the
    // changes made after it are still saved by the next close.
    if (Message.Msg == WM_CLOSE && *alive != nullptr) {
        TPFormSettings *self = *alive;
        if (!self->FForm->Visible() || Application->Terminated())
            self->SaveOnce();
    }
}

void TPFormSettings::DefineProperties(TFiler *Filer) {
    TPSettings::DefineProperties(Filer);
    Filer->DefineProperty(
        "Settings", [this](TReader *Reader) { ReadSettingList(Reader, true); },
        [this](TWriter *Writer) { WriteSettingList(Writer, true); }, !FSettings.empty());
}

// --- TPAppSettings ---

static void PublishAppSettings(TPropertyTable &Table) { TPAppSettings::Publish(Table); }
static TPersistent *CreateAppSettings(TPersistent *Owner) { return ComponentFactory<TPAppSettings>(Owner); }
const TMetaClass TPAppSettings::StaticClass("TPAppSettings", &TPSettings::StaticClass, PublishAppSettings,
                                            CreateAppSettings);

void TPAppSettings::Publish(TPropertyTable &Table) {
    TPublisher<TPAppSettings> p(Table);
    p.Enumeration("SaveLocation", PAppSaveLocTypeInfo, &TPAppSettings::SaveLocation, &TPAppSettings::SetSaveLocation)
        .Default(palRegistry);
}

TPAppSettings::TPAppSettings(TComponent *AOwner) : TPSettings(AOwner) { AppContainers().push_back(this); }

TPAppSettings::~TPAppSettings() {
    std::erase(AppContainers(), this);
    try {
        Save();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Application settings not saved: %s\n", e.what());
    }
    for (TPFormSettings *form : std::vector<TPFormSettings *>(FLinked))
        form->FAppSettings = nullptr;
}

bool TPAppSettings::IsAlive(const TPAppSettings *Settings) {
    return Settings != nullptr &&
           std::find(AppContainers().begin(), AppContainers().end(), Settings) != AppContainers().end();
}

void TPAppSettings::SetCompanyName(const AnsiString &Value) {
    FCompanyName = Value;
    for (TPFormSettings *form : FLinked)
        form->SetCompanyName(Value);
}

void TPAppSettings::SetSoftwareName(const AnsiString &Value) {
    FSoftwareName = Value;
    for (TPFormSettings *form : FLinked)
        form->SetSoftwareName(Value);
}

void TPAppSettings::SetSoftwareVersion(const AnsiString &Value) {
    FSoftwareVersion = Value;
    for (TPFormSettings *form : FLinked)
        form->SetSoftwareVersion(Value);
}

void TPAppSettings::SetRegistryRootKey(TPRootKeyType Value) {
    FRegistryRootKey = Value;
    for (TPFormSettings *form : FLinked)
        form->SetRegistryRootKey(Value);
}

void TPAppSettings::SaveToRegistry() {
    TPRegistry registry(RootKey());
    WriteSettings(&registry, KeyPath(), SaveAll());
}

void TPAppSettings::RestoreFromRegistry() {
    TPRegistry registry(RootKey());
    ReadSettings(&registry, KeyPath());
}

void TPAppSettings::SaveToUser() {
    if (OnUserSave)
        for (TPSetting *setting : std::vector<TPSetting *>(FSettings))
            OnUserSave(this, setting);
}

void TPAppSettings::RestoreFromUser() {
    if (OnUserRestore)
        for (TPSetting *setting : std::vector<TPSetting *>(FSettings))
            OnUserRestore(this, setting);
}

void TPAppSettings::Loaded() {
    TPSettings::Loaded();
    if (ComponentState().Contains(csDesigning))
        return;
    Raise(OnPreRestore, this);
    if (FSaveLocation == palRegistry) {
        if (AutoContinue(OnAutoRestore, this))
            RestoreFromRegistry();
    } else {
        RestoreFromUser();
    }
    Raise(OnPostRestore, this);
    for (TPFormSettings *form : FLinked)
        form->TakeAppValues();
}

void TPAppSettings::Save() {
    Raise(OnPreSave, this);
    if (!ComponentState().Contains(csDesigning)) {
        if (FSaveLocation == palRegistry) {
            if (AutoContinue(OnAutoSave, this))
                SaveToRegistry();
        } else {
            SaveToUser();
        }
    }
    Raise(OnPostSave, this);
}

void TPAppSettings::DefineProperties(TFiler *Filer) {
    TPSettings::DefineProperties(Filer);
    Filer->DefineProperty(
        "Settings", [this](TReader *Reader) { ReadSettingList(Reader, false); },
        [this](TWriter *Writer) { WriteSettingList(Writer, false); }, !FSettings.empty());
}
