// The class parameter registry: named values attached to a class, searched by class (is-a, either
// way) and by values. Key maps, code-template sets and the option-class marker are registered
// here. Values are texts, integers or booleans; routines travel in typed fields of the entry,
// never as integers.
#pragma once

#include "platform/core/object.h"

#include <any>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

using TParamValue = std::variant<std::monostate, std::int64_t, bool, AnsiString>;

// Match flags.
constexpr int pmIgnoreCase = 1;
constexpr int pmPartial = 2;

// Class match modes: 0 the searched class is or derives from the registered one; 1 the registered
// class is or derives from the searched one; 2 the same class.
class TObjectParamListItem {
  public:
    TClass Class = nullptr;
    bool Enabled = true;
    // A routine or object the registration carries (a key-map builder, a template filler).
    std::any Payload;

    void SetParam(const AnsiString &Name, TParamValue Value);
    TParamValue GetParam(const AnsiString &Name) const;

  private:
    std::vector<std::pair<AnsiString, TParamValue>> FParams;
};

struct TParamQuery {
    AnsiString Name;
    TParamValue Value;
};

TObjectParamListItem &RegisterObjectParams(TClass Class, const std::vector<TParamQuery> &Params, bool Enabled = true,
                                           std::any Payload = {});
TObjectParamListItem *FindObjectParams(TClass Class, const std::vector<TParamQuery> &Query, int Flags, int Mode,
                                       std::vector<TObjectParamListItem *> *List = nullptr);
inline TObjectParamListItem *FindObjectParam(TClass Class, const std::vector<TParamQuery> &Query, int Flags) {
    return FindObjectParams(Class, Query, Flags, 0);
}
inline TObjectParamListItem *FindObjectParamOfSubclass(TClass Class, const std::vector<TParamQuery> &Query, int Flags) {
    return FindObjectParams(Class, Query, Flags, 1);
}
void RegisterEnvironmentOptions(TClass Class);
bool IsEnvironmentOptions(TClass Class);
// Registers the class for creation by name unless a class of that name is registered; never raises.
void RegisterClassSafe(TClass Class);
