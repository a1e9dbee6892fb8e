// Lays reports of the X server into the queue of this process's own desktop display, ahead of
// whatever it has not read yet: for tests of how the display copes with reports it meets in a given
// order.
#pragma once

#include "platform/display/testing/x_session.h"

#include <utility>
#include <vector>

namespace xtest {

// Puts a ConfigureNotify for each size of Client (at X, Y) in front of the display's queue, so that
// they are read in the order given. False when no window of the display is Client.
bool QueueSizeReports(XWindowId Client, int X, int Y, const std::vector<std::pair<int, int>> &Sizes);

// Has SDL read and handle what the display's queue holds now, as a pump inside the display's own
// wait would: the display's watch on the reports SDL handles runs, while what SDL reports waits in
// SDL's queue for the program's loop.
void PumpDisplay();

} // namespace xtest
