// Two publish/subscribe helpers of the editor suite.
//
// Free notifiers tell interested parties that an object they refer to is gone. Components are
// watched through the class library's own free notification; any other watched object derives
// from TFreeNotifyObject, whose destructor reports the object's address to a process-wide,
// mutex-guarded registry. Nothing hooks the memory manager: an address is only ever reported by
// the destructor of the object that had it, so a reused address cannot fire stale notifiers.
//
// TNotifierList is an ordered list of subscriber methods called with (sender, a, b), newest first,
// safe against subscribers that unsubscribe during the call.
#pragma once

#include "platform/core/component.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// A method pointer: the target object, a key naming the routine, and the bound call. Two methods
// are equal when both target and routine are.
template <class Sig> struct TEdMethod {
    const void *Target = nullptr;
    TObject *Object = nullptr; // the target when it is a TObject (components are asked for free notification)
    std::string Code;
    std::function<Sig> Call;

    bool SameAs(const TEdMethod &Other) const { return Target == Other.Target && Code == Other.Code; }
    explicit operator bool() const { return static_cast<bool>(Call); }
};

// Binds obj->*fn as a TEdMethod; the member-function pointer itself is the routine key.
template <class Sig, class C, class F> TEdMethod<Sig> EdMethod(C *Obj, F Fn) {
    TEdMethod<Sig> m;
    m.Target = Obj;
    if constexpr (std::is_base_of_v<TObject, C>)
        m.Object = Obj;
    m.Code.assign(reinterpret_cast<const char *>(&Fn), sizeof(Fn));
    m.Call = [Obj, Fn](auto &&...args) { return (Obj->*Fn)(std::forward<decltype(args)>(args)...); };
    return m;
}

using TFreeNotifyMethod = TEdMethod<void(const void *Instance)>;

// Base of every non-component object that can be watched with AddFreeNotifier.
class TFreeNotifyObject : public TObject {
  public:
    ~TFreeNotifyObject() override;
};

void AddFreeNotifier(TComponent *Instance, const TFreeNotifyMethod &Method);
void AddFreeNotifier(TFreeNotifyObject *Instance, const TFreeNotifyMethod &Method);
void RemoveFreeNotifier(const void *Instance, const TFreeNotifyMethod &Method);
// Records of watched objects that have not gone yet (for tests and leak checks).
int FreeNotifierRecordCount();
// True while the component storage exists.
bool FreeNotifierStorageExists();

// Subscriber: (sender, a, b); the meaning of a and b belongs to the sender.
using TNotifierMethod = TEdMethod<void(TObject *Sender, int A, int B)>;

class TNotifierList {
  public:
    // Removes an equal subscription first, then appends (the newest is notified first).
    void Add(const TNotifierMethod &Method);
    void Remove(const TNotifierMethod &Method);
    void RemoveByTarget(const void *Target);
    void Notify(TObject *Sender, int A, int B);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TNotifierMethod &Item(int Index) const { return FItems[static_cast<size_t>(Index)]; }

  private:
    std::vector<TNotifierMethod> FItems;
};
