// A test on a private X server that runs far past what such a test takes is most likely waiting on
// something that will not come (a server, a window manager, a wake-up). The test runner ends it for
// its time without a word about where it waited; from the first session on, a test still running
// after StallSeconds() has this program's threads written to its output while it goes on.
#pragma once

namespace xtest {

// 200 s, or XTEST_STALL_SECONDS when set (to try the report out).
int StallSeconds();
// Watches every test from now on; once per process.
void ReportStalls();

} // namespace xtest
