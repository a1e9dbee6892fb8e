// The main heap in huge pages. A scan keeps the text of every page it reads: hundreds of megabytes
// the program touches for the first time, each 4 KiB of it one page fault, and on a virtual machine
// a fault costs tens of microseconds. In 2 MiB pages the same memory costs one fault in 512.
#pragma once

namespace heap_pages {

// From the first call on, the main heap grows in steps of several huge pages, and what it grows by
// is asked to be backed by huge pages. Call it as the heap grows (once per page kept is cheap: it
// makes a system call only when the heap has grown since). Where the system has no huge pages it
// changes nothing but the step. Any thread.
void FollowHeapGrowth();

} // namespace heap_pages
