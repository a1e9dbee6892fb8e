// A place in the shell namespace, as the shell views and windows hold it: an id list or a special
// folder's number, a change notice, and the "Pidl" stream form in which a form stores it (a kind
// byte; for a special folder its number, else the list's size as 32 bits and its bytes). A stream
// that does not hold a sound list falls back to the desktop.
#pragma once

#include "controls/shell/shell_id_list.h"
#include "platform/ui/controls.h"

#include <span>

class TSxShellLocator : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    // The folder; for a special folder its place, looked up once.
    const TItemIdList &IdList() const;
    void SetIdList(const TItemIdList &Value);
    // sfNone unless the locator names a special folder.
    int SpecialFolder() const { return FKind == TKind::Special ? FSpecialFolder : sfNone; }
    void SetSpecialFolder(int Value);
    // The file-system path ("" for the desktop's virtual items).
    AnsiString PathName() const { return IdListToPath(&IdList()); }
    // An absolute path; one that maps to no list makes the locator the desktop and answers false.
    bool SetPathName(const AnsiString &Value);
    void Clear() { SetIdList(TItemIdList{}); }
    AnsiString DisplayName() const { return GetIdListDisplayName(&IdList()); }
    // Same kind and the same list or number.
    bool IsSameAs(const TSxShellLocator &Other) const;
    void Assign(const TSxShellLocator &Source);
    void Assign(const TPersistent *Source) override;

    std::vector<std::uint8_t> WritePidl() const;
    // False (and the desktop) when the bytes hold no sound locator.
    bool ReadPidl(std::span<const std::uint8_t> Bytes);
    // Whether the locator names anything but the plain desktop: only then a form stores it.
    bool HasPidl() const { return FKind == TKind::Special || IdListCount(&FIdList) > 0; }
    void DefineProperties(TFiler *Filer) override;

    TNotifyEvent OnChange;

  private:
    enum class TKind : std::uint8_t { IdList = 0, Special = 1 };
    void Changed();
    TKind FKind = TKind::IdList;
    int FSpecialFolder = sfNone;
    mutable TItemIdList FIdList;
    mutable bool FLookedUp = false; // a special folder's place was fetched
};
