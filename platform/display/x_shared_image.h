// Shared-memory images for the X server (MIT-SHM): the pixels of a window live in a segment that both
// this process and the server have mapped, so that showing them needs no copy through the connection.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace xshm {

// An image of Width x Height 32-bit pixels in Format (a 24-bit visual) in a new segment that the
// server has attached. The segment is marked for removal as soon as this process has mapped it, before
// the server is asked for anything: it then goes with the last process that has it mapped, even when
// this one, or the server, ends in the middle of the attach (the system lets a segment so marked be
// attached while it exists). False, with nothing left behind, when shared memory or the server cannot
// serve, a server that cannot reach the segment included (it refuses the attach with an error, which
// is taken here and ends nothing).
bool AttachSharedImage(Display *X, Visual *Format, int Width, int Height, XImage *&Image, XShmSegmentInfo &Shm);

} // namespace xshm
