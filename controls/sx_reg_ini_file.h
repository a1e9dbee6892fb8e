// A storage component a form can name: where settings of the suite's controls would live, in the
// program's settings store under a key (ptRegistry) or in an INI file (ptIniFile). Nothing reads or
// writes through it yet; frame controllers, custom-colour sets and tool bars keep a link to one,
// cleared when it is freed.
#pragma once

#include "platform/core/component.h"
#include "platform/core/properties.h"
#include "platform/core/set.h"

enum TSxPathType { ptIniFile, ptRegistry };
enum TSxRegKey {
    hkeyClassesRoot,
    hkeyCurrentUser,
    hkeyLocalMachine,
    hkeyUsers,
    hkeyPerformanceData,
    hkeyCurrentConfig,
    hkeyDynData
};
enum TSxRegAccessKey {
    keyQueryValue,
    keySetValue,
    keyCreateSubKey,
    keyEnumerateSubKeys,
    keyNotify,
    keyCreateLink,
    keyRead,
    keyWrite,
    keyExecute,
    keyAllAccess
};
using TSxRegAccess = TSet<TSxRegAccessKey>;
extern const TEnumInfo PathTypeInfo;
extern const TEnumInfo RegKeyInfo;
extern const TEnumInfo RegAccessKeyInfo;

class TSxRegIniFile : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxRegIniFile(TComponent *AOwner);

    const AnsiString &Path() const { return FPath; }
    void SetPath(const AnsiString &Value) { FPath = Value; }
    TSxPathType PathType() const { return FPathType; }
    void SetPathType(TSxPathType Value) { FPathType = Value; }
    TSxRegKey RegKey() const { return FRegKey; }
    void SetRegKey(TSxRegKey Value) { FRegKey = Value; }
    TSxRegAccess RegAccess() const { return FRegAccess; }
    void SetRegAccess(TSxRegAccess Value) { FRegAccess = Value; }

  private:
    AnsiString FPath;
    TSxPathType FPathType = ptIniFile;
    TSxRegKey FRegKey = hkeyCurrentUser;
    TSxRegAccess FRegAccess{keyAllAccess};
};

namespace sxcontrols {
// Moves a component's storage link to Value, asking for the free notice of the new one.
void LinkRegIniFile(TComponent *Owner, TSxRegIniFile *&Field, TSxRegIniFile *Value);
} // namespace sxcontrols
