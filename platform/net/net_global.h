// The network library's process-wide start-up. It is not safe to run while other threads may use
// the library, and state it makes on a worker thread is lost when that thread ends, so the program
// calls NetGlobalInit on its main thread before any thread starts; later calls do nothing.
#pragma once

namespace net {

void NetGlobalInit();

} // namespace net
