// The state of the modifier keys and mouse buttons that comes with mouse and key events.
#pragma once

#include "platform/core/set.h"

enum TShiftStateEnum { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateEnum>;
