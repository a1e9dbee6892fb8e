// The network library's process-wide start-up. It is not safe to run while other threads may use
// the library, and what it sets up on a worker thread leaks when that thread ends, so it runs on
// the main thread before any thread starts: before main through a static initialiser in this
// library, and again (doing nothing) where the program starts. Later calls do nothing.
#pragma once

namespace net {

void NetGlobalInit();

} // namespace net
