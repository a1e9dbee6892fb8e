#include "controls/sx_reg_ini_file.h"

const TEnumInfo PathTypeInfo("TSxPathType", {"ptIniFile", "ptRegistry"});
const TEnumInfo RegKeyInfo("TSxRegKey", {"hkeyClassesRoot", "hkeyCurrentUser", "hkeyLocalMachine", "hkeyUsers",
                                         "hkeyPerformanceData", "hkeyCurrentConfig", "hkeyDynData"});
const TEnumInfo RegAccessKeyInfo("TSxRegAccessKey",
                                 {"keyQueryValue", "keySetValue", "keyCreateSubKey", "keyEnumerateSubKeys",
                                  "keyNotify", "keyCreateLink", "keyRead", "keyWrite", "keyExecute", "keyAllAccess"});

const TMetaClass TSxRegIniFile::StaticClass("TSxRegIniFile", &TComponent::StaticClass, &TSxRegIniFile::Publish,
                                            &ComponentFactory<TSxRegIniFile>);

void TSxRegIniFile::Publish(TPropertyTable &Table) {
    TPublisher<TSxRegIniFile> p(Table);
    using T = TSxRegIniFile;
    p.String("Path", &T::Path, &T::SetPath);
    p.Enumeration("PathType", PathTypeInfo, &T::PathType, &T::SetPathType).Default(ptIniFile);
    p.Enumeration("RegKey", RegKeyInfo, &T::RegKey, &T::SetRegKey).Default(hkeyCurrentUser);
    p.Set("RegAccess", RegAccessKeyInfo, &T::RegAccess, &T::SetRegAccess).Default(TSxRegAccess{keyAllAccess});
}

TSxRegIniFile::TSxRegIniFile(TComponent *AOwner) : TComponent(AOwner) {}

namespace sxcontrols {
void LinkRegIniFile(TComponent *Owner, TSxRegIniFile *&Field, TSxRegIniFile *Value) {
    if (Field == Value)
        return;
    if (Field)
        Field->RemoveFreeNotification(Owner);
    Field = Value;
    if (Value)
        Value->FreeNotification(Owner);
}
} // namespace sxcontrols
