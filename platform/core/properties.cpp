// The tables are built on first use from each class's publish routine and kept for the life of the
// program; they are keyed by the class record, so nothing depends on static-initialisation order.
#include "platform/core/properties.h"

#include "platform/core/string_list.h"
#include "platform/core/sysutils.h"

#include <map>
#include <mutex>

namespace {
// Recursive: a publish routine may look up another class.
std::recursive_mutex TablesLock;

std::map<TClass, std::unique_ptr<TPropertyTable>> &Tables() {
    static std::map<TClass, std::unique_ptr<TPropertyTable>> tables;
    return tables;
}

AnsiString Trimmed(const AnsiString &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

EPropertyError UnknownProperty(const AnsiString &name) {
    return EPropertyError("Property " + name + " does not exist");
}

const TPropInfo &Checked(const TPropPath &path, const AnsiString &name) {
    if (path.Info == nullptr)
        throw EPropertyConvertError("Property " + name + " is a string list");
    return *path.Info;
}

TPropValue ReadValue(const TPropPath &path) {
    if (path.Info == nullptr)
        return TPropValue(path.Instance);
    return path.Info->Get(path.Instance);
}
} // namespace

// --- enumerations and sets ---

TIdentMap::TIdentMap(const char *TypeName, std::initializer_list<TIdentMapEntry> Entries)
    : FTypeName(TypeName), FEntries(Entries) {}

TIdentMap::TIdentMap(const char *TypeName, TToInt ToInt, TToIdent ToIdent)
    : FTypeName(TypeName), FToInt(ToInt), FToIdent(ToIdent) {}

std::optional<int64_t> TIdentMap::IdentToInt(const AnsiString &Name) const {
    if (int64_t v = 0; FToInt != nullptr && FToInt(Name, v))
        return v;
    for (const TIdentMapEntry &e : FEntries)
        if (SameText(Name, e.Name))
            return e.Value;
    return std::nullopt;
}

std::optional<AnsiString> TIdentMap::IntToIdent(int64_t Value) const {
    if (AnsiString name; FToIdent != nullptr && FToIdent(Value, name))
        return name;
    for (const TIdentMapEntry &e : FEntries)
        if (e.Value == Value)
            return AnsiString(e.Name);
    return std::nullopt;
}

TEnumInfo::TEnumInfo(const char *TypeName, std::initializer_list<const char *> Names) : FTypeName(TypeName) {
    for (const char *n : Names)
        FNames.emplace_back(n);
}

AnsiString TEnumInfo::Name(int64_t Ordinal) const {
    if (Ordinal < 0 || Ordinal >= Count())
        return AnsiString();
    return FNames[static_cast<size_t>(Ordinal)];
}

int TEnumInfo::IndexOf(const AnsiString &Name) const {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (SameText(FNames[i], Name))
            return static_cast<int>(i);
    return -1;
}

AnsiString SetToString(const TEnumInfo &Info, uint64_t Mask, bool Brackets) {
    AnsiString result;
    for (int i = 0; i < Info.Count() && i < 64; ++i) {
        if ((Mask & (uint64_t{1} << i)) == 0)
            continue;
        if (!result.empty())
            result += ',';
        result += Info.Name(i);
    }
    return Brackets ? "[" + result + "]" : result;
}

uint64_t StringToSet(const TEnumInfo &Info, const AnsiString &Text) {
    AnsiString body = Trimmed(Text);
    if (!body.empty() && body.front() == '[') {
        if (body.back() != ']')
            throw EPropertyConvertError("Invalid property value");
        body = body.substr(1, body.size() - 2);
    }
    uint64_t mask = 0;
    if (Trimmed(body).empty())
        return mask;
    size_t start = 0;
    for (;;) {
        size_t comma = body.find(',', start);
        AnsiString item = Trimmed(body.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start));
        int ord = Info.IndexOf(item);
        if (ord < 0 || ord >= 64)
            throw EPropertyConvertError("Invalid property value " + item);
        mask |= uint64_t{1} << ord;
        if (comma == AnsiString::npos)
            break;
        start = comma + 1;
    }
    return mask;
}

// --- values ---

namespace {
EPropertyConvertError WrongType() { return EPropertyConvertError("Invalid property type"); }
} // namespace

int64_t TPropValue::AsInt() const {
    if (auto v = std::get_if<int64_t>(&FV))
        return *v;
    if (auto b = std::get_if<bool>(&FV))
        return *b ? 1 : 0;
    throw WrongType();
}

double TPropValue::AsFloat() const {
    if (auto v = std::get_if<double>(&FV))
        return *v;
    if (auto i = std::get_if<int64_t>(&FV))
        return static_cast<double>(*i);
    throw WrongType();
}

bool TPropValue::AsBool() const {
    if (auto v = std::get_if<bool>(&FV))
        return *v;
    if (auto i = std::get_if<int64_t>(&FV))
        return *i != 0;
    throw WrongType();
}

AnsiString TPropValue::AsStr() const {
    if (auto v = std::get_if<AnsiString>(&FV))
        return *v;
    if (auto w = std::get_if<WideString>(&FV))
        return WideToUtf8(*w);
    throw WrongType();
}

WideString TPropValue::AsWStr() const {
    if (auto v = std::get_if<WideString>(&FV))
        return *v;
    if (auto s = std::get_if<AnsiString>(&FV))
        return Utf8ToWide(*s);
    throw WrongType();
}

TObject *TPropValue::AsObject() const {
    if (auto v = std::get_if<TObject *>(&FV))
        return *v;
    if (IsEmpty())
        return nullptr;
    throw WrongType();
}

bool TPropInfo::IsStoredValue(TObject *Instance) const {
    if (Stored && !Stored(Instance))
        return false;
    switch (Kind) {
    case tkMethod:
        return EventAssigned && EventAssigned(Instance);
    case tkStrings: {
        TObject *list = Get(Instance).AsObject();
        return list != nullptr && core::publish::ObjectAsStrings(list)->Count() > 0;
    }
    case tkClass:
        // A sub-object is written through its own properties; a reference when it is set.
        return !IsReference || Get(Instance).AsObject() != nullptr;
    case tkFloat:
        return Get(Instance).AsFloat() != (Default ? Default->AsFloat() : 0.0);
    case tkString:
    case tkWString:
        return Default ? !(Get(Instance) == *Default) : !Get(Instance).AsStr().empty();
    default:
        return !Default || !(Get(Instance) == *Default);
    }
}

// --- tables ---

TPropInfo &TPropertyTable::AddProperty(TPropInfo Info) {
    for (auto &existing : FProperties)
        if (SameText(existing->Name, Info.Name)) {
            *existing = std::move(Info);
            return *existing;
        }
    FProperties.push_back(std::make_unique<TPropInfo>(std::move(Info)));
    return *FProperties.back();
}

void TPropertyTable::AddMethod(TMethodInfo Info) { FMethods.push_back(std::move(Info)); }

void TPropertyTable::AddField(TFieldInfo Info) { FFields.push_back(std::move(Info)); }

const TPropertyTable &OwnPropertyTable(TClass AClass) {
    std::lock_guard<std::recursive_mutex> lock(TablesLock);
    auto &slot = Tables()[AClass];
    if (!slot) {
        auto table = std::make_unique<TPropertyTable>(AClass);
        if (AClass->PublishProc() != nullptr)
            AClass->PublishProc()(*table);
        slot = std::move(table);
    }
    return *slot;
}

const TPropInfo *GetPropInfo(TClass AClass, const AnsiString &PropName) {
    for (TClass c = AClass; c != nullptr; c = c->ClassParent())
        for (const auto &p : OwnPropertyTable(c).Properties())
            if (SameText(p->Name, PropName))
                return p.get();
    return nullptr;
}

std::vector<const TPropInfo *> GetPropList(TClass AClass) {
    std::vector<TClass> chain;
    for (TClass c = AClass; c != nullptr; c = c->ClassParent())
        chain.push_back(c);
    std::vector<const TPropInfo *> list;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto &p : OwnPropertyTable(*it).Properties()) {
            auto same =
                std::find_if(list.begin(), list.end(), [&](const TPropInfo *q) { return SameText(q->Name, p->Name); });
            if (same != list.end())
                *same = p.get();
            else
                list.push_back(p.get());
        }
    return list;
}

const TMethodInfo *FindMethodInfo(TClass AClass, const AnsiString &MethodName) {
    for (TClass c = AClass; c != nullptr; c = c->ClassParent())
        for (const auto &m : OwnPropertyTable(c).Methods())
            if (SameText(m.Name, MethodName))
                return &m;
    return nullptr;
}

const TFieldInfo *FindFieldInfo(TClass AClass, const AnsiString &FieldName) {
    for (TClass c = AClass; c != nullptr; c = c->ClassParent())
        for (const auto &f : OwnPropertyTable(c).Fields())
            if (SameText(f.Name, FieldName))
                return &f;
    return nullptr;
}

// --- paths ---

bool TryResolvePropPath(TObject *Root, const AnsiString &Path, TPropPath &Result) {
    TObject *current = Root;
    size_t start = 0;
    while (current != nullptr) {
        size_t dot = Path.find('.', start);
        bool last = dot == AnsiString::npos;
        AnsiString segment = Path.substr(start, last ? AnsiString::npos : dot - start);
        if (segment.empty())
            return false;
        const TPropInfo *info = GetPropInfo(current, segment);
        if (last) {
            if (info != nullptr) {
                Result = {current, info};
                return true;
            }
            if (SameText(segment, "Strings") && dynamic_cast<TStrings *>(current) != nullptr) {
                Result = {current, nullptr};
                return true;
            }
            return false;
        }
        TObject *next = nullptr;
        if (info != nullptr && (info->Kind == tkClass || info->Kind == tkStrings))
            next = info->Get(current).AsObject();
        else if (auto *component = dynamic_cast<TComponent *>(current); info == nullptr && component != nullptr)
            next = component->FindComponent(segment);
        current = next;
        start = dot + 1;
    }
    return false;
}

TPropPath ResolvePropPath(TObject *Root, const AnsiString &Path) {
    TPropPath result;
    if (Root == nullptr || !TryResolvePropPath(Root, Path, result))
        throw UnknownProperty(Path);
    return result;
}

TPropValue GetPropValue(TObject *Instance, const AnsiString &Path) {
    return ReadValue(ResolvePropPath(Instance, Path));
}

void SetPropValue(TObject *Instance, const AnsiString &Path, const TPropValue &Value) {
    TPropPath path = ResolvePropPath(Instance, Path);
    if (path.Info == nullptr) {
        // The lines of a string list: copied from another list.
        core::publish::ObjectAsStrings(path.Instance)->Assign(core::publish::ObjectAsStrings(Value.AsObject()));
        return;
    }
    const TPropInfo &info = *path.Info;
    if (info.Kind == tkMethod)
        throw EPropertyConvertError("Property " + Path + " is an event");
    if (!info.Set) {
        if (info.Kind == tkStrings) {
            core::publish::ObjectAsStrings(info.Get(path.Instance).AsObject())
                ->Assign(core::publish::ObjectAsStrings(Value.AsObject()));
            return;
        }
        throw EPropertyError("Property " + Path + " is read-only");
    }
    if (info.Kind == tkEnumeration && info.EnumType != nullptr) {
        int64_t ord = Value.AsInt();
        if (ord < 0 || ord >= info.EnumType->Count())
            throw EPropertyConvertError("Invalid property value");
    }
    info.Set(path.Instance, Value);
}

int64_t GetOrdProp(TObject *Instance, const AnsiString &Path) { return GetPropValue(Instance, Path).AsInt(); }
void SetOrdProp(TObject *Instance, const AnsiString &Path, int64_t Value) {
    SetPropValue(Instance, Path, TPropValue(Value));
}

AnsiString GetEnumProp(TObject *Instance, const AnsiString &Path) {
    TPropPath path = ResolvePropPath(Instance, Path);
    const TPropInfo &info = Checked(path, Path);
    TPropValue v = info.Get(path.Instance);
    if (info.Kind == tkBoolean)
        return v.AsBool() ? "True" : "False";
    if (info.Kind != tkEnumeration || info.EnumType == nullptr)
        throw EPropertyConvertError("Property " + Path + " is not an enumeration");
    return info.EnumType->Name(v.AsInt());
}

void SetEnumProp(TObject *Instance, const AnsiString &Path, const AnsiString &Value) {
    TPropPath path = ResolvePropPath(Instance, Path);
    const TPropInfo &info = Checked(path, Path);
    if (info.Kind == tkBoolean) {
        if (SameText(Value, "True"))
            SetPropValue(Instance, Path, TPropValue(true));
        else if (SameText(Value, "False"))
            SetPropValue(Instance, Path, TPropValue(false));
        else
            throw EPropertyConvertError("Invalid property value " + Value);
        return;
    }
    if (info.Kind != tkEnumeration || info.EnumType == nullptr)
        throw EPropertyConvertError("Property " + Path + " is not an enumeration");
    int ord = info.EnumType->IndexOf(Value);
    if (ord < 0)
        throw EPropertyConvertError("Invalid property value " + Value);
    SetPropValue(Instance, Path, TPropValue(int64_t{ord}));
}

AnsiString GetSetProp(TObject *Instance, const AnsiString &Path, bool Brackets) {
    TPropPath path = ResolvePropPath(Instance, Path);
    const TPropInfo &info = Checked(path, Path);
    if (info.Kind != tkSet || info.EnumType == nullptr)
        throw EPropertyConvertError("Property " + Path + " is not a set");
    return SetToString(*info.EnumType, static_cast<uint64_t>(info.Get(path.Instance).AsInt()), Brackets);
}

void SetSetProp(TObject *Instance, const AnsiString &Path, const AnsiString &Value) {
    TPropPath path = ResolvePropPath(Instance, Path);
    const TPropInfo &info = Checked(path, Path);
    if (info.Kind != tkSet || info.EnumType == nullptr)
        throw EPropertyConvertError("Property " + Path + " is not a set");
    SetPropValue(Instance, Path, TPropValue(static_cast<int64_t>(StringToSet(*info.EnumType, Value))));
}

AnsiString GetStrProp(TObject *Instance, const AnsiString &Path) { return GetPropValue(Instance, Path).AsStr(); }
void SetStrProp(TObject *Instance, const AnsiString &Path, const AnsiString &Value) {
    SetPropValue(Instance, Path, TPropValue(Value));
}
WideString GetWideStrProp(TObject *Instance, const AnsiString &Path) { return GetPropValue(Instance, Path).AsWStr(); }
void SetWideStrProp(TObject *Instance, const AnsiString &Path, const WideString &Value) {
    SetPropValue(Instance, Path, TPropValue(Value));
}
double GetFloatProp(TObject *Instance, const AnsiString &Path) { return GetPropValue(Instance, Path).AsFloat(); }
void SetFloatProp(TObject *Instance, const AnsiString &Path, double Value) {
    SetPropValue(Instance, Path, TPropValue(Value));
}
TObject *GetObjectProp(TObject *Instance, const AnsiString &Path) { return GetPropValue(Instance, Path).AsObject(); }
void SetObjectProp(TObject *Instance, const AnsiString &Path, TObject *Value) {
    SetPropValue(Instance, Path, TPropValue(Value));
}

void SetMethodProp(TObject *Instance, const AnsiString &Path, TObject *MethodOwner, const AnsiString &MethodName) {
    TPropPath path = ResolvePropPath(Instance, Path);
    const TPropInfo &info = Checked(path, Path);
    if (info.Kind != tkMethod)
        throw EPropertyConvertError("Property " + Path + " is not an event");
    auto *component = dynamic_cast<TComponent *>(path.Instance);
    if (MethodName.empty()) {
        info.SetEvent(path.Instance, std::any());
        if (component != nullptr)
            component->SetEventBinding(info.Name, AnsiString());
        return;
    }
    const TMethodInfo *method = MethodOwner != nullptr ? FindMethodInfo(MethodOwner->ClassType(), MethodName) : nullptr;
    if (method == nullptr)
        throw EPropertyError("Method " + MethodName + " not found");
    if (method->Signature != info.EventSignature)
        throw EPropertyConvertError("Method " + MethodName + " does not fit event " + info.Name);
    info.SetEvent(path.Instance, method->Bind(MethodOwner));
    if (component != nullptr)
        component->SetEventBinding(info.Name, method->Name);
}

namespace core::publish {
TObject *StringsAsObject(TStrings *List) { return List; }

TStrings *ObjectAsStrings(TObject *Object) {
    auto *list = dynamic_cast<TStrings *>(Object);
    if (list == nullptr)
        throw EPropertyConvertError("Invalid property value");
    return list;
}
} // namespace core::publish
