#include "platform/core/object.h"

const TMetaClass TObject::StaticClass{"TObject", nullptr};
const TMetaClass TPersistent::StaticClass{"TPersistent", &TObject::StaticClass};

bool TMetaClass::InheritsFrom(TClass Ancestor) const {
    for (TClass c = this; c != nullptr; c = c->FParent)
        if (c == Ancestor)
            return true;
    return false;
}

void TPersistent::Assign(const TPersistent *Source) {
    if (Source == nullptr)
        throw EConvertError("Cannot assign a nil to a " + ClassName());
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent *Dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " +
                        (Dest != nullptr ? Dest->ClassName() : AnsiString("nil")));
}

void TPersistent::DefineProperties(TFiler *) {}
