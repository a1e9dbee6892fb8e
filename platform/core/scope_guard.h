// Runs a call when the scope it guards ends, however it ends (a return or an exception), so that a
// raised flag, a depth count, an open descriptor or a changed setting is never left behind:
//
//     ++Depth;
//     TScopeExit restore([&] { --Depth; });
#pragma once

#include <utility>

template <class TCall> class TScopeExit {
  public:
    explicit TScopeExit(TCall Call) : FCall(std::move(Call)) {}
    ~TScopeExit() { FCall(); }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

  private:
    TCall FCall;
};
