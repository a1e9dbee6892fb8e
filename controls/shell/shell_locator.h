// A place in the shell namespace, as the shell views and windows hold it: an id list with its path,
// a change notice, and the "Pidl" stream form (the list's size as 32 bits, then its bytes) in which
// a form stores it. A stream that does not hold a sound list falls back to the desktop.
#pragma once

#include "controls/shell/shell_id_list.h"
#include "platform/ui/controls.h"

#include <span>

class TSxShellLocator {
  public:
    const TItemIdList &IdList() const { return FIdList; }
    void SetIdList(const TItemIdList &Value);
    // The file-system path ("" for the desktop's virtual items).
    AnsiString PathName() const { return IdListToPath(&FIdList); }
    // An absolute path; one that maps to no list leaves the locator where it is.
    bool SetPathName(const AnsiString &Value);
    AnsiString DisplayName() const { return GetIdListDisplayName(&FIdList); }
    void Assign(const TSxShellLocator &Source) { SetIdList(Source.FIdList); }

    std::vector<std::uint8_t> WritePidl() const;
    // False (and the desktop) when the bytes hold no sound list.
    bool ReadPidl(std::span<const std::uint8_t> Bytes);

    TNotifyEvent OnChange;

  private:
    TItemIdList FIdList;
};
