#include "controls/sx_dialogs.h"

const TMetaClass TSxOpenDialog::StaticClass("TSxOpenDialog", &TOpenDialog::StaticClass, nullptr,
                                            &ComponentFactory<TSxOpenDialog>);
const TMetaClass TSxSaveDialog::StaticClass("TSxSaveDialog", &TSaveDialog::StaticClass, nullptr,
                                            &ComponentFactory<TSxSaveDialog>);
