// An environment variable set for a scope.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

// Sets Name to Value (unsets it when Value is null), and restores it at the end of the scope.
class TScopedEnv {
  public:
    TScopedEnv(const char *Name, const char *Value) : FName(Name) {
        const char *old = std::getenv(Name);
        FHad = old != nullptr;
        if (FHad)
            FOld = old;
        if (Value)
            ::setenv(Name, Value, 1);
        else
            ::unsetenv(Name);
    }
    ~TScopedEnv() {
        if (FHad)
            ::setenv(FName.c_str(), FOld.c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }
    TScopedEnv(const TScopedEnv &) = delete;
    TScopedEnv &operator=(const TScopedEnv &) = delete;

  private:
    std::string FName, FOld;
    bool FHad = false;
};

} // namespace testsupport
