#include "editor/foundation/class_params.h"

#include "editor/foundation/ed_text.h"
#include "platform/core/text_form.h"

#include <deque>
#include <strings.h>

namespace {
std::deque<TObjectParamListItem> &Registry() {
    static std::deque<TObjectParamListItem> items; // stable addresses
    return items;
}

bool SameName(const AnsiString &a, const AnsiString &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool ClassMatches(TClass searched, TClass registered, int mode) {
    switch (mode) {
    case 0:
        return searched->InheritsFrom(registered);
    case 1:
        return registered->InheritsFrom(searched);
    default:
        return searched == registered;
    }
}

bool ValueMatches(const TParamValue &have, const TParamValue &want, int flags) {
    if (have.index() != want.index() || have.index() == 0)
        return false;
    if (auto *a = std::get_if<AnsiString>(&have)) {
        AnsiString x = *a, y = std::get<AnsiString>(want);
        if (flags & pmIgnoreCase) {
            x = EdToUtf8(EdUpperCase(Utf8ToEd(x)));
            y = EdToUtf8(EdUpperCase(Utf8ToEd(y)));
        }
        if (flags & pmPartial)
            return x.find(y) != AnsiString::npos || y.find(x) != AnsiString::npos;
        return x == y;
    }
    return have == want;
}
} // namespace

void TObjectParamListItem::SetParam(const AnsiString &Name, TParamValue Value) {
    for (auto &p : FParams)
        if (SameName(p.first, Name)) {
            p.second = std::move(Value);
            return;
        }
    FParams.emplace_back(Name, std::move(Value));
}

TParamValue TObjectParamListItem::GetParam(const AnsiString &Name) const {
    for (auto &p : FParams)
        if (SameName(p.first, Name))
            return p.second;
    return {};
}

TObjectParamListItem &RegisterObjectParams(TClass Class, const std::vector<TParamQuery> &Params, bool Enabled,
                                           std::any Payload) {
    auto &item = Registry().emplace_back();
    item.Class = Class;
    item.Enabled = Enabled;
    item.Payload = std::move(Payload);
    for (auto &p : Params)
        item.SetParam(p.Name, p.Value);
    return item;
}

TObjectParamListItem *FindObjectParams(TClass Class, const std::vector<TParamQuery> &Query, int Flags, int Mode,
                                       std::vector<TObjectParamListItem *> *List) {
    for (auto &item : Registry()) {
        if (!item.Enabled || !ClassMatches(Class, item.Class, Mode))
            continue;
        bool ok = true;
        for (auto &q : Query)
            if (!ValueMatches(item.GetParam(q.Name), q.Value, Flags)) {
                ok = false;
                break;
            }
        if (!ok)
            continue;
        if (!List)
            return &item;
        List->push_back(&item);
    }
    return nullptr;
}

void RegisterEnvironmentOptions(TClass Class) {
    RegisterObjectParams(Class, {{"Environment.Options", TParamValue(std::int64_t{123})}});
}

bool IsEnvironmentOptions(TClass Class) {
    return FindObjectParams(Class, {{"Environment.Options", TParamValue(std::int64_t{123})}}, 0, 2) != nullptr;
}

void RegisterClassSafe(TClass Class) {
    try {
        if (Class && !GetClass(Class->ClassName()))
            RegisterClass(Class);
    } catch (...) {
        // A clash with another class of that name: the first registration stays.
    }
}
