// Placing a control made in code: owner, name, parent and bounds in one call.
#pragma once

#include "platform/ui/controls.h"

template <class T> T *AddControl(TWinControl *Parent, TComponent *Owner, const char *Name, TRect Bounds) {
    auto *c = new T(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
    return c;
}
