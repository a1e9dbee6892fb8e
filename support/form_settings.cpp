// TPFormSettings and TPAppSettings. A form container puts its own handler in front of the window's
// WindowProc: hiding, closing or destroying the window saves once, showing it again allows the
// next save. The window's children are gone by the time the window handle is destroyed, so the
// container also saves from the form's OnDestroy, which runs while they are all still there.
#include "support/form_settings.h"

#include "platform/core/files.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/system/registry.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/menus.h"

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

// The path shortened to fit MaxWidth: folders after the first are replaced by "..." from the left
// until it fits ("/home/.../docs/site.xml"), then the first folder too (".../site.xml"), and last
// the front of the file name ("...te.xml").
AnsiString AbbreviatePath(const AnsiString &Path, int MaxWidth, const std::function<int(const AnsiString &)> &Width) {
    if (Width(Path) <= MaxWidth)
        return Path;
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = Path.find('/', start)) != AnsiString::npos; start = slash + 1)
        parts.push_back(Path.substr(start, slash - start));
    const AnsiString name = Path.substr(start);
    // parts[0] is empty for an absolute path; the first folder is kept with it.
    const std::size_t head = parts.size() > 1 && parts[0].empty() ? 2 : 1;
    if (parts.size() > head) {
        AnsiString front;
        for (std::size_t k = 0; k < head; ++k)
            front += parts[k] + "/";
        for (std::size_t drop = head; drop <= parts.size(); ++drop) {
            AnsiString text = front + "...";
            for (std::size_t k = drop; k < parts.size(); ++k)
                text += "/" + parts[k];
            text += "/" + name;
            if (Width(text) <= MaxWidth)
                return text;
        }
    }
    if (Width(".../" + name) <= MaxWidth)
        return ".../" + name;
    std::size_t cut = 0;
    while (cut < name.size() && Width("..." + name.substr(cut)) > MaxWidth)
        ++cut;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        ++cut; // not inside a UTF-8 sequence
    return "..." + name.substr(cut);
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
    p.Object("MRUMenuItem", &TPFormSettings::MRUMenuItem, &TPFormSettings::SetMRUMenuItem);
    p.Object("AppSettingsCtrl", &TPFormSettings::AppSettingsCtrl, &TPFormSettings::SetAppSettingsCtrl);
    p.Boolean("AddToRecentDocs", &TPFormSettings::AddToRecentDocs, &TPFormSettings::SetAddToRecentDocs).Default(true);
    p.Boolean("AutoRestartApp", &TPFormSettings::AutoRestartApp, &TPFormSettings::SetAutoRestartApp).Default(false);
    p.Boolean("MRUValidate", &TPFormSettings::MRUValidate, &TPFormSettings::SetMRUValidate).Default(true);
    p.Integer("MRUCount", &TPFormSettings::MRUCount).Stored(false);
    p.Event("OnMRUClick", &TPFormSettings::OnMRUClick);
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
    if (FMRUMenuItem != nullptr)
        FMRUMenuItem->RemoveFreeNotification(this);
}

TCustomForm *TPFormSettings::Form() const { return FForm; }

void TPFormSettings::SetMRULength(int Value) {
    if (Value < 0 || Value > 9)
        return;
    ClearMruMenu();
    FMRULength = Value;
    while (FMRUList->Count() > FMRULength)
        FMRUList->Delete(FMRUList->Count() - 1);
    RebuildMruMenu();
}

void TPFormSettings::SetMRUMaxItemWidth(int Value) {
    if (Value < 100 || Value > 300)
        return;
    FMRUMaxItemWidth = Value;
    RebuildMruMenu();
}

void TPFormSettings::SetMRUMenuItem(TMenuItem *Value) {
    if (FMRUMenuItem == Value)
        return;
    ClearMruMenu();
    if (FMRUMenuItem != nullptr)
        FMRUMenuItem->RemoveFreeNotification(this);
    FMRUMenuItem = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
    RebuildMruMenu();
}

void TPFormSettings::SetMRUDisplay(TPMRUDisplayType Value) {
    FMRUDisplay = Value;
    RebuildMruMenu();
}

void TPFormSettings::SetMRUPlacement(TPMRUPlacement Value) {
    ClearMruMenu();
    FMRUPlacement = Value;
    RebuildMruMenu();
}

void TPFormSettings::SetMRUValidate(bool Value) {
    ClearMruMenu();
    FMRUValidate = Value;
    RebuildMruMenu();
}

TMenuItem *TPFormSettings::MruHost() const {
    if (FMRUMenuItem == nullptr)
        return nullptr;
    return FMRUPlacement == pmpBefore ? FMRUMenuItem->Parent() : FMRUMenuItem;
}

void TPFormSettings::ClearMruMenu() {
    TMenuItem *host = MruHost();
    if (host == nullptr)
        return;
    for (int i = host->Count() - 1; i >= 0; --i) {
        const intptr_t tag = host->Items(i)->Tag();
        if (tag == PMRUItemTag || tag == PMRUSeparatorTag)
            host->Delete(i);
    }
}

void TPFormSettings::RebuildMruMenu() {
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        return;
    if (FMRUValidate)
        ValidateMruList();
    TMenuItem *host = MruHost();
    if (host == nullptr)
        return;
    const int wanted = std::min(FMRULength, FMRUList->Count());
    auto tagged = [host] {
        std::vector<TMenuItem *> items;
        for (int i = 0; i < host->Count(); ++i)
            if (host->Items(i)->Tag() == PMRUItemTag)
                items.push_back(host->Items(i));
        return items;
    };
    std::vector<TMenuItem *> items = tagged();
    // Nothing to show: no items and no separators either.
    if (wanted == 0) {
        ClearMruMenu();
        return;
    }
    auto make = [](const AnsiString &Caption, int Tag) {
        auto *item = new TMenuItem(nullptr);
        item->SetCaption(Caption);
        item->SetTag(Tag);
        return item;
    };
    // A shorter list than the menu shows: the surplus items go (the last ones in menu order).
    while (static_cast<int>(items.size()) > wanted) {
        host->Delete(host->IndexOf(items.back()));
        items.pop_back();
    }
    int at = FMRUPlacement == pmpBefore ? host->IndexOf(FMRUMenuItem) : host->Count();
    if (items.empty()) {
        if (FMRUPlacement == pmpBefore) {
            if (at == 0 || !host->Items(at - 1)->IsLine())
                host->Insert(at++, make("-", PMRUSeparatorTag));
            host->Insert(at, make("-", PMRUSeparatorTag));
        } else if (host->Count() > 0) {
            host->Add(make("-", PMRUSeparatorTag));
        }
    } else if (FMRUPlacement == pmpBefore) {
        --at; // above the separator under the items
    }
    std::shared_ptr<TPFormSettings *> alive = FAlive;
    for (int n = static_cast<int>(items.size()); n < wanted; ++n) {
        TMenuItem *item = make("", PMRUItemTag);
        item->OnClick = [alive](TObject *Sender) {
            if (*alive != nullptr)
                (*alive)->MruItemClick(static_cast<TMenuItem *>(Sender));
        };
        if (FMRUPlacement == pmpBefore)
            host->Insert(at, item);
        else
            host->Add(item);
    }
    items = tagged();
    for (int i = 0; i < wanted; ++i)
        items[static_cast<std::size_t>(i)]->SetCaption("&" + IntToStr(i + 1) + " " +
                                                       MruDisplayText(FMRUList->Strings(i)));
}

AnsiString TPFormSettings::MruDisplayText(const AnsiString &FileName) const {
    switch (FMRUDisplay) {
    case pmdFileOnly:
        return ExtractFileName(FileName);
    case pmdAbbPath: {
        TBitmap measure;
        measure.Canvas()->SetFont(FForm->Font());
        return AbbreviatePath(FileName, FMRUMaxItemWidth,
                              [&measure](const AnsiString &Text) { return measure.Canvas()->TextWidth(Text); });
    }
    case pmdFullPath:
        break;
    }
    return FileName;
}

void TPFormSettings::MruItemClick(TMenuItem *Item) {
    TMenuItem *host = MruHost();
    if (host == nullptr || !OnMRUClick)
        return;
    int index = 0;
    for (int i = 0; i < host->Count(); ++i) {
        if (host->Items(i) == Item)
            break;
        if (host->Items(i)->Tag() == PMRUItemTag)
            ++index;
    }
    if (index < FMRUList->Count())
        OnMRUClick(this, Item, FMRUList->Strings(index), index + 1);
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
    if (Operation == opRemove && AComponent != nullptr && AComponent == FMRUMenuItem)
        FMRUMenuItem = nullptr;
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
        SetMRULength(FMRULength); // cuts the list and rebuilds the menu, validating first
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
