#include "editor/foundation/options.h"

#include "editor/foundation/component_streams.h"
#include "platform/core/collection.h"
#include "platform/core/properties.h"
#include "platform/core/string_list.h"
#include "platform/system/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

const char *const EditorRootKey = "Software\\Quillvane Software\\Editor\\";

const TMetaClass TOptionExt::StaticClass{"TOptionExt", &TPersistent::StaticClass};

namespace {
TOptionWarning &WarningHandler() {
    static TOptionWarning handler;
    return handler;
}

std::vector<TOptionExt *> &GlobalRegistry() {
    static std::vector<TOptionExt *> list;
    return list;
}

std::vector<const TPropInfo *> SortedStoredProps(TObject *obj) {
    auto list = GetPropList(obj->ClassType());
    std::vector<const TPropInfo *> out;
    for (const TPropInfo *p : list)
        if (p->Kind != tkMethod && (!p->Stored || p->Stored(obj)))
            out.push_back(p);
    std::stable_sort(out.begin(), out.end(), [](const TPropInfo *a, const TPropInfo *b) {
        return strcasecmp(a->Name.c_str(), b->Name.c_str()) < 0;
    });
    return out;
}

bool IsOrdinal(TTypeKind k) {
    return k == tkInteger || k == tkEnumeration || k == tkSet || k == tkBoolean || k == tkChar;
}

AnsiString FullKey(const AnsiString &key) {
    AnsiString k = AnsiString(EditorRootKey) + key;
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return "\\" + k;
}

void WriteProps(TRegistry &reg, TObject *obj, const AnsiString &key) {
    if (!reg.OpenKey(FullKey(key), true))
        throw Exception("Cannot open the settings key " + key);
    std::vector<std::pair<TObject *, AnsiString>> subObjects;
    for (const TPropInfo *p : SortedStoredProps(obj)) {
        TPropValue v = p->Get(obj);
        if (IsOrdinal(p->Kind))
            reg.WriteInteger(p->Name, static_cast<int>(p->Kind == tkBoolean ? (v.AsBool() ? 1 : 0) : v.AsInt()));
        else if (p->Kind == tkFloat)
            reg.WriteFloat(p->Name, v.AsFloat());
        else if (p->Kind == tkString || p->Kind == tkWString)
            reg.WriteString(p->Name, v.AsStr());
        else if (p->Kind == tkStrings) {
            if (auto *s = dynamic_cast<TStrings *>(v.AsObject()))
                reg.WriteString(p->Name, s->Text());
        } else if (p->Kind == tkClass && !p->IsReference && v.AsObject()) {
            if (auto *c = dynamic_cast<TCollection *>(v.AsObject()))
                SaveComponentToRegistry(key + p->Name, c); // one value in the component text form
            else
                subObjects.emplace_back(v.AsObject(), key + p->Name + "\\");
        }
    }
    reg.CloseKey();
    for (auto &[sub, subKey] : subObjects)
        WriteProps(reg, sub, subKey);
}

void ReadProps(TRegistry &reg, TObject *obj, const AnsiString &key) {
    if (!reg.OpenKeyReadOnly(FullKey(key)))
        return; // nothing stored: every property keeps its value
    std::vector<std::pair<TObject *, AnsiString>> subObjects;
    for (const TPropInfo *p : SortedStoredProps(obj)) {
        if (p->Kind == tkClass) {
            TPropValue v = p->Get(obj);
            if (auto *c = dynamic_cast<TCollection *>(v.AsObject())) {
                try {
                    LoadComponentFromRegistry(key + p->Name, c);
                } catch (const Exception &e) {
                    OptionWarning("Setting " + key + p->Name + " ignored (" + e.Message() + ")");
                }
            } else if (!p->IsReference && v.AsObject())
                subObjects.emplace_back(v.AsObject(), key + p->Name + "\\");
            continue;
        }
        if (!reg.ValueExists(p->Name))
            continue;
        TRegDataType type = reg.GetDataType(p->Name);
        const AnsiString where = key + p->Name;
        try {
            if (IsOrdinal(p->Kind)) {
                if (type != rdInteger)
                    throw Exception("not an integer value");
                int n = reg.ReadInteger(p->Name);
                if (!p->Set)
                    continue;
                if (p->Kind == tkBoolean)
                    p->Set(obj, TPropValue(n != 0));
                else {
                    if (p->Kind == tkEnumeration && p->EnumType && (n < 0 || n >= p->EnumType->Count()))
                        throw Exception("value out of range");
                    if (p->Kind == tkSet && p->EnumType && p->EnumType->Count() < 32 &&
                        (static_cast<std::uint32_t>(n) >> p->EnumType->Count()) != 0)
                        throw Exception("unknown set members");
                    p->Set(obj, TPropValue(static_cast<int64_t>(p->Kind == tkSet ? static_cast<std::uint32_t>(n) : n)));
                }
            } else if (p->Kind == tkFloat) {
                if (type != rdBinary || reg.GetDataSize(p->Name) != 8)
                    throw Exception("not an 8-byte float value");
                double d = reg.ReadFloat(p->Name);
                if (p->Set)
                    p->Set(obj, TPropValue(d));
            } else if (p->Kind == tkString || p->Kind == tkWString) {
                if (type != rdString && type != rdExpandString)
                    throw Exception("not a string value");
                AnsiString s = reg.ReadString(p->Name);
                if (p->Set)
                    p->Set(obj, TPropValue(s));
            } else if (p->Kind == tkStrings) {
                if (type != rdString && type != rdExpandString)
                    throw Exception("not a string value");
                if (auto *s = dynamic_cast<TStrings *>(p->Get(obj).AsObject()))
                    s->SetText(reg.ReadString(p->Name));
            }
        } catch (const Exception &e) {
            OptionWarning("Setting " + where + " ignored (" + e.Message() + "); the current value is kept");
        }
    }
    reg.CloseKey();
    for (auto &[sub, subKey] : subObjects)
        ReadProps(reg, sub, subKey);
}
} // namespace

void SetOptionWarningHandler(TOptionWarning Handler) { WarningHandler() = std::move(Handler); }

void OptionWarning(const AnsiString &Message) {
    if (WarningHandler())
        WarningHandler()(Message);
    else
        std::fprintf(stderr, "warning: %s\n", Message.c_str());
}

void WriteToRegistry(TPersistent *Object, const AnsiString &Key) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    AnsiString key = Key;
    if (key.empty() || key.back() != '\\')
        key += '\\';
    WriteProps(reg, Object, key);
}

void ReadFromRegistry(TPersistent *Object, const AnsiString &Key) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    AnsiString key = Key;
    if (key.empty() || key.back() != '\\')
        key += '\\';
    ReadProps(reg, Object, key);
}

TOptionExt::~TOptionExt() {
    auto &list = GlobalRegistry();
    if (FIsGlobal)
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TOptionExt::Load() {
    BeginUpdate();
    try {
        ReadFromRegistry(GetStoredObject(), GetRegistryKey());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TOptionExt::Save() { WriteToRegistry(GetStoredObject(), GetRegistryKey()); }

AnsiString TOptionExt::GetRegistryKey() const { return ClassName().substr(1) + "\\"; }

void TOptionExt::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        Changed();
}

void TOptionExt::Assign(const TPersistent *Source) {
    auto *src = dynamic_cast<const TOptionExt *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        auto *from = const_cast<TOptionExt *>(src);
        for (const TPropInfo *p : GetPropList(from->ClassType())) {
            if (p->Kind == tkMethod || !p->Set)
                continue;
            const TPropInfo *q = GetPropInfo(this, p->Name);
            if (!q || !q->Set || q->Kind != p->Kind)
                continue;
            q->Set(this, p->Get(from));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TOptionExt::ApplyToGlobal() {
    if (FIsGlobal || !FGlobal) {
        Changed();
        return;
    }
    BeginUpdate();
    FGlobal->Assign(this);
    EndUpdate();
}

TOptionExt *TOptionExt::FindGlobal(const AnsiString &ClassName) {
    for (TOptionExt *o : GlobalRegistry())
        if (strcasecmp(o->ClassName().c_str(), ClassName.c_str()) == 0)
            return o;
    return nullptr;
}

void TOptionExt::RegisterGlobal(TOptionExt *Global) {
    Global->FIsGlobal = true;
    GlobalRegistry().push_back(Global);
    Global->InitGlobal();
    Global->Load();
}

void SaveGlobalOptions() {
    for (TOptionExt *o : GlobalRegistry())
        o->Save();
}

void FreeGlobalOptions() {
    auto &list = GlobalRegistry();
    while (!list.empty())
        delete list.back(); // the destructor unregisters it
}
