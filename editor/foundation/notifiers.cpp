#include "editor/foundation/notifiers.h"

#include "editor/foundation/sorted_lists.h"

#include <mutex>

namespace {

struct TFreeNotifierInfo {
    const void *Instance = nullptr;
    std::vector<TFreeNotifyMethod> Notifiers;
    bool Destroying = false;
};

// Records sorted by the watched address.
class TFreeNotifiersList : public TCustomSortedList {
  public:
    ~TFreeNotifiersList() override {
        for (int i = 0; i < Count(); ++i)
            delete static_cast<TFreeNotifierInfo *>(Items(i));
    }
    int CompareKey(void *Item, const void *Key) const override {
        return TCustomSortedList::CompareKey(const_cast<void *>(static_cast<TFreeNotifierInfo *>(Item)->Instance), Key);
    }
    int CompareItems(void *A, void *B) const override {
        return CompareKey(A, static_cast<TFreeNotifierInfo *>(B)->Instance);
    }
    // True when a new record had to be made.
    bool AddNotifier(const void *Instance, const TFreeNotifyMethod &Method) {
        int i = IndexOfKey(Instance);
        bool created = false;
        TFreeNotifierInfo *info;
        if (i < 0) {
            info = new TFreeNotifierInfo;
            info->Instance = Instance;
            Add(info);
            created = true;
        } else
            info = static_cast<TFreeNotifierInfo *>(Items(i));
        info->Notifiers.push_back(Method);
        return created;
    }
    // True when the record became empty and was dropped.
    bool RemoveNotifier(const void *Instance, const TFreeNotifyMethod &Method) {
        int i = IndexOfKey(Instance);
        if (i < 0)
            return false;
        auto *info = static_cast<TFreeNotifierInfo *>(Items(i));
        if (info->Destroying)
            return false;
        for (int k = static_cast<int>(info->Notifiers.size()) - 1; k >= 0; --k)
            if (info->Notifiers[static_cast<size_t>(k)].SameAs(Method))
                info->Notifiers.erase(info->Notifiers.begin() + k);
        if (!info->Notifiers.empty())
            return false;
        Delete(i);
        delete info;
        return true;
    }
    // Detaches the record of Instance (nullptr when none); the caller fires and frees it.
    std::unique_ptr<TFreeNotifierInfo> Take(const void *Instance) {
        int i = IndexOfKey(Instance);
        if (i < 0)
            return nullptr;
        std::unique_ptr<TFreeNotifierInfo> info(static_cast<TFreeNotifierInfo *>(Items(i)));
        Delete(i);
        info->Destroying = true;
        return info;
    }
};

void Fire(std::unique_ptr<TFreeNotifierInfo> info) {
    if (!info)
        return;
    // Registration order; a notifier that drops itself does not make the walk skip the next one.
    auto &list = info->Notifiers;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Call)
            list[i].Call(info->Instance);
}

std::recursive_mutex &GlobalLock() {
    static std::recursive_mutex m;
    return m;
}
TFreeNotifiersList &GlobalList() {
    static TFreeNotifiersList list;
    return list;
}

// Receives the class library's free notification for watched components and frees itself once it
// watches nothing.
class TNotifierStorage : public TComponent {
  public:
    TNotifierStorage() : TComponent(nullptr) {}
    ~TNotifierStorage() override;
    void AddNotifier(TComponent *C, const TFreeNotifyMethod &M) {
        if (FList.AddNotifier(C, M))
            C->FreeNotification(this);
    }
    bool RemoveNotifier(TComponent *C, const TFreeNotifyMethod &M) {
        bool dropped = FList.RemoveNotifier(C, M);
        if (dropped) {
            C->RemoveFreeNotification(this);
            ReleaseWhenEmpty();
        }
        return dropped;
    }
    bool Holds(const void *C) const { return FList.IndexOfKey(C) >= 0; }
    void ReleaseWhenEmpty();

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    TFreeNotifiersList FList;
};

TNotifierStorage *Storage = nullptr;

TNotifierStorage::~TNotifierStorage() {
    if (Storage == this)
        Storage = nullptr;
}

void TNotifierStorage::ReleaseWhenEmpty() {
    if (Storage == this && FList.Count() == 0) {
        Storage = nullptr;
        delete this;
    }
}

void TNotifierStorage::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !Holds(AComponent))
        return;
    AComponent->RemoveFreeNotification(this);
    Fire(FList.Take(AComponent));
    ReleaseWhenEmpty();
}

} // namespace

TFreeNotifyObject::~TFreeNotifyObject() {
    std::unique_ptr<TFreeNotifierInfo> info;
    {
        std::lock_guard lock(GlobalLock());
        info = GlobalList().Take(this);
    }
    Fire(std::move(info));
}

void AddFreeNotifier(TComponent *Instance, const TFreeNotifyMethod &Method) {
    if (!Instance)
        return;
    if (!Storage)
        Storage = new TNotifierStorage;
    Storage->AddNotifier(Instance, Method);
}

void AddFreeNotifier(TFreeNotifyObject *Instance, const TFreeNotifyMethod &Method) {
    if (!Instance)
        return;
    std::lock_guard lock(GlobalLock());
    GlobalList().AddNotifier(Instance, Method);
}

void RemoveFreeNotifier(const void *Instance, const TFreeNotifyMethod &Method) {
    if (!Instance)
        return;
    if (Storage && Storage->Holds(Instance) &&
        Storage->RemoveNotifier(static_cast<TComponent *>(const_cast<void *>(Instance)), Method))
        return;
    std::lock_guard lock(GlobalLock());
    GlobalList().RemoveNotifier(Instance, Method);
}

int FreeNotifierRecordCount() {
    std::lock_guard lock(GlobalLock());
    return GlobalList().Count();
}

bool FreeNotifierStorageExists() { return Storage != nullptr; }

void TNotifierList::Add(const TNotifierMethod &Method) {
    Remove(Method);
    FItems.push_back(Method);
}

void TNotifierList::Remove(const TNotifierMethod &Method) {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].SameAs(Method)) {
            FItems.erase(FItems.begin() + static_cast<long>(i));
            return;
        }
}

void TNotifierList::RemoveByTarget(const void *Target) {
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[static_cast<size_t>(i)].Target == Target || FItems[static_cast<size_t>(i)].Object == Target)
            FItems.erase(FItems.begin() + i);
}

void TNotifierList::Notify(TObject *Sender, int A, int B) {
    int i = Count() - 1;
    while (i >= 0) {
        auto call = FItems[static_cast<size_t>(i)].Call; // the subscriber may remove itself
        if (call)
            call(Sender, A, B);
        i = std::min(Count(), i) - 1;
    }
}
