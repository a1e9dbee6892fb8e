// TPSetting, TPRegistry and TPSettings. A setting's value is captured from its bound property
// through the published-property registry, converted between the value types by the AsX routines,
// and written to or read from the registry in the layout described in settings.h. Stored data is
// outside input: every length in it is checked against the bytes there are, and a value that does
// not parse is ignored, leaving the setting as it was.
#include "support/settings.h"

#include "platform/core/collection.h"
#include "platform/core/properties.h"
#include "platform/core/scope_guard.h"
#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"
#include "platform/system/registry.h"
#include "support/settings_streams.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

const TEnumInfo PRootKeyTypeInfo("TPRootKeyType", {"prkCurrentUser", "prkLocalMachine"});

namespace support::settings {
namespace {

const char *const SetErrorText = "Cannot use SetAs functions with collections or hidden properties";
const char *const GetErrorText = "Cannot use GetAs functions with collections or hidden properties";

TPSettingValue TextValue(TPSettingType type, AnsiString text) {
    TPSettingValue v;
    v.Type = type;
    v.Text = std::move(text);
    return v;
}

TPSettingValue IntegerValue(int32_t value) {
    TPSettingValue v;
    v.Type = pstInteger;
    v.Integer = value;
    return v;
}

TPSettingValue FloatValue(TPSettingType type, double value) {
    TPSettingValue v;
    v.Type = type;
    v.Float = value;
    return v;
}

TPSettingValue BooleanValue(bool value) {
    TPSettingValue v;
    v.Type = pstBoolean;
    v.Boolean = value;
    return v;
}

bool RefersToObject(TPSettingType type) { return type == pstHiddenProps || type == pstCollection; }

std::vector<AnsiString> SplitPath(const AnsiString &path) {
    std::vector<AnsiString> segments;
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        segments.push_back(path.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start));
        if (dot == AnsiString::npos)
            return segments;
        start = dot + 1;
    }
}

// What a bound path leads to: a published property of Instance, or a stream-only one.
struct Binding {
    TObject *Instance = nullptr;
    const TPropInfo *Info = nullptr;
    AnsiString Hidden;
};

bool ResolveBinding(TComponent *window, const AnsiString &path, Binding &result) {
    if (window == nullptr || path.empty())
        return false;
    std::vector<AnsiString> segments = SplitPath(path);
    size_t i = 0;
    if (segments.size() > 1 && SameText(segments[0], window->Name()))
        i = 1;
    TObject *current = window;
    for (; i < segments.size(); ++i) {
        const AnsiString &segment = segments[i];
        const bool last = i + 1 == segments.size();
        if (segment.empty())
            return false;
        if (const TPropInfo *info = GetPropInfo(current, segment); info != nullptr && info->Kind != tkMethod) {
            if (last) {
                result.Instance = current;
                result.Info = info;
                return true;
            }
            if (info->Kind != tkClass && info->Kind != tkStrings)
                return false;
            current = info->Get(current).AsObject();
            if (current == nullptr)
                return false;
            continue;
        }
        if (TComponent *component = window->FindComponent(segment)) {
            if (last)
                return false;
            current = component;
            continue;
        }
        auto *persistent = dynamic_cast<TPersistent *>(current);
        if (last && persistent != nullptr && TPHiddenPropsUse(persistent).HasProperty(segment)) {
            result.Instance = current;
            result.Hidden = segment;
            return true;
        }
        return false;
    }
    return false;
}

TPSettingValue CaptureBinding(const Binding &binding) {
    TPSettingValue v;
    if (binding.Info == nullptr) {
        if (!binding.Hidden.empty()) {
            v.Type = pstHiddenProps;
            v.Object = dynamic_cast<TPersistent *>(binding.Instance);
            v.HiddenName = binding.Hidden;
        }
        return v;
    }
    const TPropInfo &info = *binding.Info;
    const TPropValue value = info.Get(binding.Instance);
    switch (info.Kind) {
    case tkInteger:
    case tkChar:
        v.Type = pstInteger;
        v.Integer = static_cast<int32_t>(value.AsInt());
        break;
    case tkEnumeration:
        v.Type = pstString;
        v.Text = info.EnumType != nullptr ? info.EnumType->Name(value.AsInt()) : IntToStr(value.AsInt());
        break;
    case tkBoolean:
        v.Type = pstString;
        v.Text = value.AsBool() ? "True" : "False";
        break;
    case tkFloat:
        v.Type = pstFloat;
        v.Float = value.AsFloat();
        break;
    case tkString:
    case tkWString:
        v.Type = pstString;
        v.Text = value.AsStr();
        break;
    case tkSet:
        v.Type = pstString;
        v.Text = info.EnumType != nullptr ? SetToString(*info.EnumType, static_cast<uint64_t>(value.AsInt())) : "";
        break;
    case tkStrings:
    case tkClass: {
        TObject *object = value.AsObject();
        if (auto *list = dynamic_cast<TStrings *>(object)) {
            v.Type = pstStrings;
            v.Text = list->CommaText();
        } else if (auto *collection = dynamic_cast<TCollection *>(object)) {
            v.Type = pstCollection;
            v.Object = collection;
        } else if (auto *component = dynamic_cast<TComponent *>(object)) {
            v.Type = pstString;
            v.Text = component->Name();
        }
        break;
    }
    case tkMethod:
        break;
    }
    return v;
}

// The float a text reads as; false when it is not a number.
bool TextAsFloat(const AnsiString &text, double &result) {
    return TryStrToFloat(Trim(text), result) && std::isfinite(result);
}

int32_t TruncToInt(double value) {
    if (!std::isfinite(value))
        return 0;
    value = std::trunc(value);
    if (value <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

AnsiString ToText(const TPSettingValue &v) {
    switch (v.Type) {
    case pstString:
    case pstVariant:
    case pstStrings:
        return v.Text;
    case pstInteger:
        return IntToStr(v.Integer);
    case pstFloat:
        return FloatToStr(v.Float);
    case pstBoolean:
        return v.Boolean ? "True" : "False";
    case pstDateTime:
        return DateTimeToStr(v.Float);
    case pstHiddenProps:
    case pstCollection:
        throw EPSettingException(GetErrorText);
    case pstNone:
        break;
    }
    return AnsiString();
}

int32_t ToInteger(const TPSettingValue &v) {
    switch (v.Type) {
    case pstString:
    case pstVariant: {
        double f = 0;
        return TextAsFloat(v.Text, f) ? TruncToInt(f) : 0;
    }
    case pstInteger:
        return v.Integer;
    case pstFloat:
        return TruncToInt(v.Float);
    case pstBoolean:
        return v.Boolean ? 1 : 0;
    case pstDateTime:
        throw EPSettingException("TPSetting.AsInteger cannot convert from TDateTime type");
    case pstStrings:
        throw EPSettingException("TPSetting.AsInteger cannot convert from TStrings type");
    case pstHiddenProps:
    case pstCollection:
        throw EPSettingException(GetErrorText);
    case pstNone:
        break;
    }
    return 0;
}

double ToFloat(const TPSettingValue &v) {
    switch (v.Type) {
    case pstString:
    case pstVariant: {
        double f = 0;
        return TextAsFloat(v.Text, f) ? f : 0;
    }
    case pstInteger:
        return v.Integer;
    case pstFloat:
    case pstDateTime:
        return v.Float;
    case pstBoolean:
        return v.Boolean ? 1 : 0;
    case pstStrings:
        throw EPSettingException("TPSetting.AsFloat cannot convert from TStrings type");
    case pstHiddenProps:
    case pstCollection:
        throw EPSettingException(GetErrorText);
    case pstNone:
        break;
    }
    return 0;
}

bool ToBoolean(const TPSettingValue &v) {
    switch (v.Type) {
    case pstString:
    case pstVariant:
        return v.Text == "True";
    case pstInteger:
        return v.Integer != 0;
    case pstFloat:
        return v.Float != 0;
    case pstBoolean:
        return v.Boolean;
    case pstDateTime:
        throw EPSettingException("TPSetting.AsBoolean cannot convert from TDateTime type");
    case pstStrings:
        throw EPSettingException("TPSetting.AsBoolean cannot convert from TStrings type");
    case pstHiddenProps:
    case pstCollection:
        throw EPSettingException(GetErrorText);
    case pstNone:
        break;
    }
    return false;
}

TPVariant ToVariant(const TPSettingValue &v) {
    switch (v.Type) {
    case pstString:
    case pstVariant:
    case pstStrings:
        return TPVariant(v.Text);
    case pstInteger:
        return TPVariant(int64_t{v.Integer});
    case pstFloat:
    case pstDateTime:
        return TPVariant(v.Float);
    case pstBoolean:
        return TPVariant(v.Boolean);
    case pstHiddenProps:
    case pstCollection:
        throw EPSettingException(GetErrorText);
    case pstNone:
        break;
    }
    return TPVariant(AnsiString());
}

// A string list takes a list value whole; any other value becomes one more line.
void ValueIntoStrings(const TPSettingValue &v, TStrings *list) {
    if (list == nullptr)
        return;
    if (v.Type == pstStrings) {
        list->SetCommaText(v.Text);
        return;
    }
    if (RefersToObject(v.Type))
        throw EPSettingException(GetErrorText);
    if (v.Type != pstNone)
        list->Add(ToText(v));
}

bool ReadsAsNumber(const TPSettingValue &v) {
    double f = 0;
    return v.Type == pstInteger || v.Type == pstFloat ||
           ((v.Type == pstString || v.Type == pstVariant) && TextAsFloat(v.Text, f));
}

void ApplyBinding(const Binding &binding, TComponent *window, const TPSettingValue &v) {
    if (binding.Info == nullptr || v.Type == pstNone || RefersToObject(v.Type))
        return; // stream-only properties and collections are applied while they are read
    const TPropInfo &info = *binding.Info;
    TObject *instance = binding.Instance;
    switch (info.Kind) {
    case tkInteger:
    case tkChar:
        if (info.Set && ReadsAsNumber(v))
            info.Set(instance, TPropValue(int64_t{ToInteger(v)}));
        break;
    case tkFloat:
        if (info.Set && ReadsAsNumber(v))
            info.Set(instance, TPropValue(ToFloat(v)));
        break;
    case tkEnumeration:
        if (info.Set && info.EnumType != nullptr) {
            int ordinal = info.EnumType->IndexOf(ToText(v));
            if (ordinal >= 0)
                info.Set(instance, TPropValue(int64_t{ordinal}));
        }
        break;
    case tkBoolean:
        if (info.Set) {
            AnsiString text = ToText(v);
            if (SameText(text, "True"))
                info.Set(instance, TPropValue(true));
            else if (SameText(text, "False"))
                info.Set(instance, TPropValue(false));
        }
        break;
    case tkString:
        if (info.Set)
            info.Set(instance, TPropValue(ToText(v)));
        break;
    case tkWString:
        if (info.Set)
            info.Set(instance, TPropValue(Utf8ToWide(ToText(v))));
        break;
    case tkSet:
        if (info.Set && info.EnumType != nullptr && v.Type == pstString)
            info.Set(instance, TPropValue(static_cast<int64_t>(StringToSet(*info.EnumType, v.Text))));
        break;
    case tkStrings:
        ValueIntoStrings(v, dynamic_cast<TStrings *>(info.Get(instance).AsObject()));
        break;
    case tkClass:
        if (auto *list = dynamic_cast<TStrings *>(info.Get(instance).AsObject())) {
            ValueIntoStrings(v, list);
        } else if (info.IsReference && info.Set && window != nullptr) {
            if (TComponent *component = window->FindComponent(ToText(v)))
                info.Set(instance, TPropValue(static_cast<TObject *>(component)));
        }
        break;
    case tkMethod:
        break;
    }
}

// --- binary forms ---

void PutInt32(std::string &out, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutText(std::string &out, const AnsiString &text) {
    PutInt32(out, static_cast<int32_t>(text.size()));
    out += text;
}

// A bounded reader over stored bytes.
class ByteReader {
  public:
    explicit ByteReader(const std::string &data, size_t pos = 0) : FData(data), FPos(pos) {}
    size_t Left() const { return FData.size() - FPos; }
    size_t Pos() const { return FPos; }
    bool Int32(int32_t &value) {
        if (Left() < 4)
            return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(FData[FPos + i])) << (8 * i);
        FPos += 4;
        value = static_cast<int32_t>(u);
        return true;
    }
    bool Bytes(size_t count, std::string &out) {
        if (Left() < count)
            return false;
        out.assign(FData, FPos, count);
        FPos += count;
        return true;
    }
    bool Text(AnsiString &out) {
        int32_t length = 0;
        return Int32(length) && length >= 0 && Bytes(static_cast<size_t>(length), out);
    }

  private:
    const std::string &FData;
    size_t FPos;
};

// The value of v after its type code, in the layout of its type. Hidden properties and collections
// stream their object's data.
void PutValue(std::string &out, const TPSettingValue &v) {
    switch (v.Type) {
    case pstString:
    case pstVariant:
    case pstStrings:
        PutText(out, v.Text);
        break;
    case pstInteger:
        PutInt32(out, v.Integer);
        break;
    case pstFloat:
    case pstDateTime: {
        unsigned char bytes[10];
        DoubleToExtended(v.Float, bytes);
        out.append(reinterpret_cast<const char *>(bytes), 10);
        break;
    }
    case pstBoolean:
        out.push_back(v.Boolean ? 1 : 0);
        break;
    case pstHiddenProps:
    case pstCollection: {
        TMemoryStream stream;
        if (v.Type == pstHiddenProps) {
            if (v.Object != nullptr)
                TPHiddenPropsUse(v.Object).WriteProperty(v.HiddenName, &stream);
        } else if (auto *collection = dynamic_cast<TCollection *>(v.Object)) {
            WriteCollectionData(collection, &stream);
        }
        out.append(static_cast<const char *>(stream.Memory()), static_cast<size_t>(stream.Size()));
        break;
    }
    case pstNone:
        break;
    }
}

} // namespace
} // namespace support::settings

using namespace support::settings;

// --- TPSettingValue ---

bool TPSettingValue::SameAs(const TPSettingValue &Other) const {
    if (Type != Other.Type)
        return false;
    switch (Type) {
    case pstNone:
        return true;
    case pstString:
    case pstVariant:
    case pstStrings:
        return Text == Other.Text;
    case pstInteger:
        return Integer == Other.Integer;
    case pstFloat:
    case pstDateTime:
        return Float == Other.Float;
    case pstBoolean:
        return Boolean == Other.Boolean;
    case pstHiddenProps:
    case pstCollection:
        return false;
    }
    return false;
}

// --- TPSetting ---

static void PublishPSetting(TPropertyTable &Table) { TPSetting::Publish(Table); }
static TPersistent *CreatePSetting(TPersistent *Owner) { return ComponentFactory<TPSetting>(Owner); }
const TMetaClass TPSetting::StaticClass("TPSetting", &TComponent::StaticClass, PublishPSetting, CreatePSetting);

void TPSetting::Publish(TPropertyTable &Table) {
    TPublisher<TPSetting> p(Table);
    p.String("BoundProperty", &TPSetting::BoundProperty, &TPSetting::SetBoundProperty);
    p.String("RelAppSetting", &TPSetting::RelAppSetting, &TPSetting::SetRelAppSetting);
    p.Boolean("Encrypted", &TPSetting::Encrypted, &TPSetting::SetEncrypted).Default(false);
    p.String("UniqueName", &TPSetting::UniqueName).Stored(false);
}

TPSetting::TPSetting(TComponent *AOwner) : TComponent(AOwner) {}

TPSetting::~TPSetting() {
    if (FSettings != nullptr)
        FSettings->Remove(this);
}

AnsiString TPSetting::UniqueName() const {
    AnsiString result = FBoundProperty + Name();
    for (char &c : result)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            c = '_';
    return result;
}

TComponent *TPSetting::Window() const { return FSettings != nullptr ? FSettings->Window() : Owner(); }

void TPSetting::CheckSettable() const {
    if (RefersToObject(FValue.Type))
        throw EPSettingException(SetErrorText);
}

void TPSetting::CaptureValue() {
    if (FBoundProperty.empty() || FBusy)
        return;
    FBusy = true;
    Binding binding;
    FValue = ResolveBinding(Window(), FBoundProperty, binding) ? CaptureBinding(binding) : TPSettingValue();
    FBusy = false;
}

void TPSetting::ApplyValue() {
    if (FBoundProperty.empty() || FBusy)
        return;
    Binding binding;
    if (!ResolveBinding(Window(), FBoundProperty, binding))
        return;
    FBusy = true;
    TScopeExit idle([this] { FBusy = false; });
    try {
        ApplyBinding(binding, Window(), FValue);
    } catch (const EPropertyError &) {
        // A stored value the property does not take (an unknown set member, a value out of the
        // property's range) leaves the property as it was.
    }
}

const TPSettingValue &TPSetting::CurrentValue() {
    CaptureValue();
    return FValue;
}

void TPSetting::RememberLoadedValue() {
    CaptureValue();
    FLoadedValue = FValue;
}

void TPSetting::SetValue(TPSettingValue Value) {
    CheckSettable();
    StoreValue(std::move(Value));
}

void TPSetting::StoreValue(TPSettingValue Value) {
    FValue = std::move(Value);
    ApplyValue();
}

void TPSetting::TakeValue(const TPSettingValue &Value) { StoreValue(Value); }

AnsiString TPSetting::AsString() { return ToText(CurrentValue()); }

void TPSetting::SetAsString(const AnsiString &Value) { SetValue(TextValue(pstString, Value)); }

int TPSetting::AsInteger() { return ToInteger(CurrentValue()); }

void TPSetting::SetAsInteger(int Value) { SetValue(IntegerValue(Value)); }

double TPSetting::AsFloat() { return ToFloat(CurrentValue()); }

void TPSetting::SetAsFloat(double Value) { SetValue(FloatValue(pstFloat, Value)); }

bool TPSetting::AsBoolean() { return ToBoolean(CurrentValue()); }

void TPSetting::SetAsBoolean(bool Value) { SetValue(BooleanValue(Value)); }

TDateTime TPSetting::AsDateTime() { return ToFloat(CurrentValue()); }

void TPSetting::SetAsDateTime(TDateTime Value) { SetValue(FloatValue(pstDateTime, Value)); }

TPVariant TPSetting::AsVariant() { return ToVariant(CurrentValue()); }

void TPSetting::SetAsVariant(const TPVariant &Value) {
    CheckSettable();
    if (Value.IsObject())
        throw EPSettingException("TPSetting.AsVariant cannot accept variant arrays");
    AnsiString text;
    if (Value.IsBool())
        text = Value.AsBool() ? "True" : "False";
    else if (Value.IsInt())
        text = IntToStr(Value.AsInt());
    else if (Value.IsFloat())
        text = FloatToStr(Value.AsFloat());
    else if (!Value.IsEmpty())
        text = Value.AsStr();
    StoreValue(TextValue(pstVariant, text));
}

void TPSetting::AsStrings(TStrings *List) { ValueIntoStrings(CurrentValue(), List); }

void TPSetting::SetAsStrings(const TStrings *Value) {
    SetValue(TextValue(pstStrings, Value != nullptr ? Value->CommaText() : AnsiString()));
}

TPSetting::TValueLocation TPSetting::ValueLocation(const AnsiString &Key) const {
    TValueLocation location{Key, Name()};
    if (!Name().empty())
        return location;
    std::vector<AnsiString> segments = SplitPath(FBoundProperty);
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        location.KeyPath += "\\" + segments[i];
    location.ValueName = segments.back();
    return location;
}

std::string TPSetting::BinaryForm() {
    std::string out;
    PutInt32(out, FValue.Type);
    PutValue(out, FValue);
    return out;
}

bool TPSetting::ReadBinaryForm(const std::string &Data) {
    ByteReader reader(Data);
    int32_t code = 0;
    if (!reader.Int32(code))
        return false;
    TPSettingValue v;
    v.Type = static_cast<TPSettingType>(code);
    std::string bytes;
    switch (code) {
    case pstNone:
        break;
    case pstString:
    case pstVariant:
    case pstStrings:
        if (!reader.Text(v.Text))
            return false;
        break;
    case pstInteger:
        if (!reader.Int32(v.Integer))
            return false;
        break;
    case pstFloat:
    case pstDateTime:
        if (!reader.Bytes(10, bytes))
            return false;
        v.Float = ExtendedToDouble(reinterpret_cast<const unsigned char *>(bytes.data()));
        // A date outside the calendar is damage, not a value any binding could show.
        if (code == pstDateTime && !IsValidDateTime(v.Float))
            return false;
        break;
    case pstBoolean:
        if (!reader.Bytes(1, bytes))
            return false;
        v.Boolean = bytes[0] != 0;
        break;
    case pstHiddenProps:
    case pstCollection: {
        // The data goes straight into the bound object, which must be there.
        CaptureValue();
        if (FValue.Type != code || FValue.Object == nullptr)
            return false;
        reader.Bytes(reader.Left(), bytes);
        TMemoryStream stream;
        if (!bytes.empty())
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(0);
        try {
            if (code == pstHiddenProps)
                return TPHiddenPropsUse(FValue.Object).ReadProperty(FValue.HiddenName, &stream);
            ReadCollectionData(static_cast<TCollection *>(FValue.Object), &stream);
        } catch (const Exception &) {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
    FValue = std::move(v);
    return true;
}

void TPSetting::WriteToRegistry(TRegistry *Registry, const AnsiString &Key, bool SaveAll) {
    if (!FRelAppSetting.empty() || Registry == nullptr)
        return;
    CaptureValue();
    const TValueLocation location = ValueLocation(Key);
    auto *settingsRegistry = dynamic_cast<TPRegistry *>(Registry);
    auto open = [&](bool create) {
        return settingsRegistry != nullptr ? settingsRegistry->OpenSettingsKey("\\" + location.KeyPath, create)
                                           : Registry->OpenKey("\\" + location.KeyPath, create);
    };
    // A value of another type than at load counts as changed too, so that no change is lost.
    const bool changed = !FLoadedValue.SameAs(FValue);
    if (!SaveAll && !FBoundProperty.empty() && !changed) {
        if (!open(false))
            return;
        if (Registry->ValueExists(location.ValueName))
            Registry->DeleteValue(location.ValueName);
        TStringList values, keys;
        Registry->GetValueNames(&values);
        Registry->GetKeyNames(&keys);
        Registry->CloseKey();
        // A key that still holds the values of other settings below it is kept.
        if (values.Count() == 0 && keys.Count() == 0)
            Registry->DeleteKey("\\" + location.KeyPath);
        return;
    }
    if (FValue.Type == pstNone || !open(true))
        return;
    try {
        if (FEncrypted) {
            std::string plain;
            PutText(plain, "TPSOK");
            PutInt32(plain, FValue.Type);
            PutValue(plain, FValue);
            std::string stored = ScrambleSettingValue(plain, UniqueName());
            Registry->WriteBinaryData(location.ValueName, stored.data(), static_cast<int>(stored.size()));
        } else if (FValue.Type == pstString) {
            Registry->WriteString(location.ValueName, FValue.Text);
        } else if (FValue.Type == pstInteger) {
            Registry->WriteInteger(location.ValueName, FValue.Integer);
        } else {
            std::string data = BinaryForm();
            Registry->WriteBinaryData(location.ValueName, data.data(), static_cast<int>(data.size()));
        }
    } catch (const ERegistryException &) {
        // A store that cannot be written skips the value, as a key that cannot be created does.
    }
    Registry->CloseKey();
}

void TPSetting::ReadFromRegistry(TRegistry *Registry, const AnsiString &Key) {
    if (!FRelAppSetting.empty() || Registry == nullptr)
        return;
    const TValueLocation location = ValueLocation(Key);
    auto *settingsRegistry = dynamic_cast<TPRegistry *>(Registry);
    const bool opened = settingsRegistry != nullptr ? settingsRegistry->OpenSettingsKey("\\" + location.KeyPath, false)
                                                    : Registry->OpenKeyReadOnly("\\" + location.KeyPath);
    if (!opened)
        return;
    try {
        if (Registry->ValueExists(location.ValueName)) {
            const TRegDataType type = Registry->GetDataType(location.ValueName);
            auto readBinary = [&] {
                std::string data(static_cast<size_t>(std::max(0, Registry->GetDataSize(location.ValueName))), '\0');
                int size = Registry->ReadBinaryData(location.ValueName, data.data(), static_cast<int>(data.size()));
                data.resize(static_cast<size_t>(std::max(0, size)));
                return data;
            };
            if (FEncrypted) {
                std::string plain;
                if (type == rdBinary && UnscrambleSettingValue(readBinary(), UniqueName(), plain))
                    ReadBinaryForm(plain.substr(9)); // past the mark
            } else if (type == rdString || type == rdExpandString) {
                FValue = TextValue(pstString, Registry->ReadString(location.ValueName));
            } else if (type == rdInteger) {
                FValue = IntegerValue(Registry->ReadInteger(location.ValueName));
            } else if (type == rdBinary) {
                ReadBinaryForm(readBinary());
            }
            ApplyValue();
        }
    } catch (const Exception &) {
        // A stored value this program cannot take leaves the setting and the control as they were.
    }
    Registry->CloseKey();
}

// --- scrambled form ---

namespace {
// Keyed with the setting's name and chained through the previous stored byte, so that the random
// first byte changes every byte after it. Obfuscation, not encryption.
unsigned char KeyByte(const AnsiString &key, size_t i) {
    return key.empty() ? static_cast<unsigned char>(0x5A + i) : static_cast<unsigned char>(key[i % key.size()] + i);
}
} // namespace

std::string ScrambleSettingValue(const std::string &Plain, const AnsiString &Key) {
    std::random_device device;
    std::string out;
    out.reserve(Plain.size() + 1);
    unsigned char previous = static_cast<unsigned char>(device() & 0xFF);
    out.push_back(static_cast<char>(previous));
    for (size_t i = 0; i < Plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(Plain[i]) ^ KeyByte(Key, i) ^ previous;
        out.push_back(static_cast<char>(c));
        previous = c;
    }
    return out;
}

bool UnscrambleSettingValue(const std::string &Stored, const AnsiString &Key, std::string &Plain) {
    if (Stored.empty())
        return false;
    std::string out;
    out.reserve(Stored.size() - 1);
    unsigned char previous = static_cast<unsigned char>(Stored[0]);
    for (size_t i = 1; i < Stored.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(Stored[i]);
        out.push_back(static_cast<char>(c ^ KeyByte(Key, i - 1) ^ previous));
        previous = c;
    }
    static const std::string mark("\x05\x00\x00\x00TPSOK", 9);
    if (out.compare(0, mark.size(), mark) != 0)
        return false;
    Plain = std::move(out);
    return true;
}

// --- TPRegistry ---

TPRegistry::TPRegistry(HKEY Root) {
    SetRootKey(Root);
    // Links are never asked for on the machine's root.
    SetAccess(Root == HKEY_LOCAL_MACHINE ? (KEY_ALL_ACCESS & ~KEY_CREATE_LINK) : KEY_ALL_ACCESS);
}

bool TPRegistry::OpenSettingsKey(const AnsiString &Path, bool Create) {
    bool empty = Path.empty() || Path == "\\";
    if (Create && !empty)
        return OpenKey(Path, true);
    return OpenKey(Path, false) || OpenKeyReadOnly(Path);
}

// --- TPSettings ---

static void PublishPSettings(TPropertyTable &Table) { TPSettings::Publish(Table); }
const TMetaClass TPSettings::StaticClass("TPSettings", &TComponent::StaticClass, PublishPSettings);

void TPSettings::Publish(TPropertyTable &Table) {
    TPublisher<TPSettings> p(Table);
    p.String("CompanyName", &TPSettings::CompanyName, [](TPSettings *s, const AnsiString &v) { s->SetCompanyName(v); });
    p.String("SoftwareName", &TPSettings::SoftwareName,
             [](TPSettings *s, const AnsiString &v) { s->SetSoftwareName(v); });
    p.String("SoftwareVersion", &TPSettings::SoftwareVersion,
             [](TPSettings *s, const AnsiString &v) { s->SetSoftwareVersion(v); });
    p.Enumeration("RegistryRootKey", PRootKeyTypeInfo, &TPSettings::RegistryRootKey,
                  [](TPSettings *s, TPRootKeyType v) { s->SetRegistryRootKey(v); })
        .Default(prkCurrentUser);
    p.Boolean("SaveAll", &TPSettings::SaveAll, &TPSettings::SetSaveAll).Default(true);
    p.Event("OnUserSave", &TPSettings::OnUserSave);
    p.Event("OnUserRestore", &TPSettings::OnUserRestore);
    p.Event("OnPreSave", &TPSettings::OnPreSave);
    p.Event("OnPostSave", &TPSettings::OnPostSave);
    p.Event("OnPreRestore", &TPSettings::OnPreRestore);
    p.Event("OnPostRestore", &TPSettings::OnPostRestore);
    p.Event("OnAutoSave", &TPSettings::OnAutoSave);
    p.Event("OnAutoRestore", &TPSettings::OnAutoRestore);
}

TPSettings::TPSettings(TComponent *AOwner) : TComponent(AOwner), FCompanyName(DefaultSettingsCompanyName()) {}

TPSettings::~TPSettings() {
    for (TPSetting *setting : FSettings)
        setting->FSettings = nullptr;
    FSettings.clear();
    Destroying();
    DestroyComponents();
}

TPSetting *TPSettings::FindSetting(const AnsiString &AName) const {
    for (TPSetting *setting : FSettings)
        if (SameText(setting->Name(), AName))
            return setting;
    return nullptr;
}

TPSetting *TPSettings::AddSetting(const AnsiString &AName, const AnsiString &ABoundProperty, bool AEncrypted) {
    auto *setting = new TPSetting(this);
    try {
        setting->SetName(AName);
    } catch (...) {
        delete setting;
        throw;
    }
    setting->SetBoundProperty(ABoundProperty);
    setting->SetEncrypted(AEncrypted);
    Add(setting);
    return setting;
}

void TPSettings::Add(TPSetting *Setting) {
    if (Setting == nullptr || Setting->FSettings == this)
        return;
    if (Setting->FSettings != nullptr)
        Setting->FSettings->Remove(Setting);
    Setting->FSettings = this;
    FSettings.push_back(Setting);
}

void TPSettings::Remove(TPSetting *Setting) {
    std::erase(FSettings, Setting);
    if (Setting != nullptr && Setting->FSettings == this)
        Setting->FSettings = nullptr;
}

AnsiString TPSettings::BaseKeyPath() const {
    AnsiString path = "Software\\";
    for (const AnsiString *part : {&FCompanyName, &FSoftwareName, &FSoftwareVersion})
        if (!part->empty())
            path += *part + "\\";
    return path;
}

void TPSettings::WriteSettings(TRegistry *Registry, const AnsiString &Key, bool SaveAllValues) {
    for (TPSetting *setting : std::vector<TPSetting *>(FSettings))
        setting->WriteToRegistry(Registry, Key, SaveAllValues);
}

void TPSettings::ReadSettings(TRegistry *Registry, const AnsiString &Key) {
    for (TPSetting *setting : std::vector<TPSetting *>(FSettings))
        setting->ReadFromRegistry(Registry, Key);
}

void TPSettings::ReadSettingList(TReader *Reader, bool FullEntries) {
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) {
        AnsiString name = Reader->ReadString();
        AnsiString bound, related;
        if (FullEntries) {
            bound = Reader->ReadString();
            related = Reader->ReadString();
        }
        bool encrypted = Reader->ReadBoolean();
        bool present = false;
        for (TPSetting *s : FSettings)
            present = present || (SameText(s->Name(), name) && s->BoundProperty() == bound &&
                                  s->RelAppSetting() == related && s->Encrypted() == encrypted);
        if (present)
            continue;
        TPSetting *setting = AddSetting(name, bound, encrypted);
        setting->SetRelAppSetting(related);
    }
    Reader->ReadListEnd();
}

void TPSettings::WriteSettingList(TWriter *Writer, bool FullEntries) {
    Writer->WriteListBegin();
    for (TPSetting *setting : FSettings) {
        Writer->WriteString(setting->Name());
        if (FullEntries) {
            Writer->WriteString(setting->BoundProperty());
            Writer->WriteString(setting->RelAppSetting());
        }
        Writer->WriteBoolean(setting->Encrypted());
    }
    Writer->WriteListEnd();
}

AnsiString DefaultSettingsCompanyName() {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    AnsiString result;
    try {
        if (registry.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion") &&
            registry.ValueExists("RegisteredOrganization"))
            result = registry.ReadString("RegisteredOrganization");
    } catch (const ERegistryException &) {
        result.clear(); // a value of another type names no company
    }
    return result;
}
