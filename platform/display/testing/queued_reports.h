// Lays reports of the X server into the queue of this process's own desktop display, ahead of
// whatever it has not read yet: for tests of how the display copes with reports it meets in a given
// order.
#pragma once

#include "platform/display/testing/x_session.h"

#include <functional>
#include <utility>
#include <vector>

union SDL_Event;

namespace xtest {

// Puts a ConfigureNotify for each size of Client (at X, Y) in front of the display's queue, so that
// they are read in the order given. False when no window of the display is Client.
bool QueueSizeReports(XWindowId Client, int X, int Y, const std::vector<std::pair<int, int>> &Sizes);

// Puts a press of the key KeySym (an X keysym) for Client in front of the display's queue. False
// when no window of the display is Client.
bool QueueKeyPress(XWindowId Client, unsigned long KeySym);

// Has SDL read and handle what the display's queue holds now, in a pump the display does not run
// itself (as SDL may run one inside its own calls): the display's watch on the reports SDL handles
// runs, but nothing is held back as it is read, and what SDL reports waits in SDL's queue for the
// program's loop.
void PumpDisplay();

// While it lives: Act is called for each size report of Client that SDL handles, before SDL handles
// it (the display's own look at it done), what the display sent before then on the server's side,
// until Act answers true.
class TWhenSdlTakesASize {
  public:
    using TAct = std::function<bool(int Width, int Height)>;
    TWhenSdlTakesASize(XWindowId Client, TAct Act);
    ~TWhenSdlTakesASize();
    TWhenSdlTakesASize(const TWhenSdlTakesASize &) = delete;
    TWhenSdlTakesASize &operator=(const TWhenSdlTakesASize &) = delete;

  private:
    static int Watch(void *Self, ::SDL_Event *E);
    XWindowId FClient;
    TAct FAct;
    bool FDone = false;
};

// A press and a release of the key KeySym sent to Client from a connection of their own; once this
// returns, the server has them on their way to the display, ahead of the answer to anything the
// display asks next (as keys typed while it waits on the server).
void SendKeyFromOutside(XWindowId Client, unsigned long KeySym);

} // namespace xtest
