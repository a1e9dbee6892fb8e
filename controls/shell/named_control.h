// The shell windows make their controls in code: each is owned by the window, named as scripts
// and help know it, and placed on the window.
#pragma once

#include "platform/ui/controls.h"

template <class T> T *MakeNamedControl(TWinControl *Window, const char *Name) {
    auto *c = new T(Window);
    c->SetName(Name);
    c->SetParent(Window);
    return c;
}
