// Option objects: persistent objects whose published properties are editor settings. Every option
// class has one global instance, loaded from the settings store when first needed and saved by
// SaveGlobalOptions at program end; any further instance starts as a copy of the global one and is
// applied back with ApplyToGlobal. Each published property is one value named after the property,
// in a sub-key of the suite's root key: ordinals as 32-bit integers, floats as 8-byte binaries,
// texts and string lists as strings, other sub-objects as sub-keys. A stored value of the wrong
// type, or one the property refuses, keeps the current value and is reported as a warning.
#pragma once

#include "platform/core/object.h"

#include <functional>
#include <memory>

// The suite's root key below HKEY_CURRENT_USER (ends with "\").
extern const char *const EditorRootKey;

// Receives the warnings of option loading; the default writes them to standard error.
using TOptionWarning = std::function<void(const AnsiString &Message)>;
void SetOptionWarningHandler(TOptionWarning Handler);
void OptionWarning(const AnsiString &Message);

class TOptionExt : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    ~TOptionExt() override;

    virtual void Load();
    virtual void Save();
    // The sub-key below the root key; by default the class name without its first letter.
    virtual AnsiString GetRegistryKey() const;
    virtual void InitGlobal() {}
    virtual void Changed() {}
    virtual void ApplyToGlobal();
    virtual TPersistent *GetStoredObject() { return this; }
    // Copies the published properties of Source with one Changed at the end.
    void Assign(const TPersistent *Source) override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // False only for the global instance outside any update.
    bool ChangesSuppressed() const { return !FIsGlobal || FUpdateCount > 0; }
    bool IsGlobal() const { return FIsGlobal; }
    TOptionExt *Global() const { return FGlobal; }

    // The global instance of T (created, initialised and loaded on first use).
    template <class T> static T &GetGlobalOptions() {
        if (auto *g = FindGlobal(T::StaticClass.ClassName()))
            return static_cast<T &>(*g);
        auto *g = new T;
        RegisterGlobal(g);
        return *g;
    }
    // A local copy of the global values of T; nothing is loaded from the store.
    template <class T> static std::unique_ptr<T> CreateLocal() {
        T &global = GetGlobalOptions<T>();
        auto local = std::make_unique<T>();
        local->FGlobal = &global;
        local->Assign(&global);
        return local;
    }

  protected:
    TOptionExt() = default;

  private:
    static TOptionExt *FindGlobal(const AnsiString &ClassName);
    static void RegisterGlobal(TOptionExt *Global);

    int FUpdateCount = 0;
    TOptionExt *FGlobal = nullptr;
    bool FIsGlobal = false;
};

// Saves every global option object in registration order, then frees them last to first.
void SaveGlobalOptions();
void FreeGlobalOptions();

// Property-by-property storage of an object's published properties under Key (relative to the
// root key, ending with "\").
void WriteToRegistry(TPersistent *Object, const AnsiString &Key);
void ReadFromRegistry(TPersistent *Object, const AnsiString &Key);
