#include "platform/graphics/page_warmer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace {

void Warm(uint8_t *Begin, size_t Size, TWarmMemory Kind, const std::atomic<bool> &Stopping) {
    if (Size < sizeof(uint32_t))
        return;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(Begin), end = begin + Size;
    const bool shared = Kind == TWarmMemory::Shared;
    if (Kind == TWarmMemory::Private) {
        constexpr uintptr_t huge = 2u << 20;
        const uintptr_t lo = (begin + huge - 1) / huge * huge, hi = end / huge * huge;
        if (hi > lo)
            madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_HUGEPAGE); // advice: refused where none are
    }
#ifdef MADV_POPULATE_WRITE
    // Present a slice per call rather than a fault a page; between slices the owner's own calls on
    // its address space go ahead. A slice holds them up while it lasts: one huge page of private
    // memory, but shared memory comes in small pages at 10 to 100 us each on a virtual machine (a
    // 2 MiB slice of them took 5 to 50 ms), so its slices are 16 pages. The pages at the ends are the
    // memory's own.
    const uintptr_t slice = shared ? 64u << 10 : 2u << 20;
    for (uintptr_t at = begin / page * page, last = (end + page - 1) / page * page;
         Kind != TWarmMemory::Populated && at < last; at += slice) {
        if (Stopping.load(std::memory_order_relaxed))
            return;
        madvise(reinterpret_cast<void *>(at), std::min(slice, last - at), MADV_POPULATE_WRITE);
    }
#endif
    // Some machines still trap the first write to each page, present or not (on a virtual machine
    // whose host took the memory back, 36 MB made present cost 7 ms and their first writes another
    // 50 ms): taken here with an atomic write of nothing, which cannot undo a pixel the owner writes
    // at the same moment. One word of each page that lies within the memory.
    uintptr_t at = (begin + 3) / 4 * 4;
    while (at + sizeof(uint32_t) <= end && !Stopping.load(std::memory_order_relaxed)) {
        __atomic_fetch_or(reinterpret_cast<uint32_t *>(at), 0u, __ATOMIC_RELAXED);
        at = (at / page + 1) * page;
    }
}

} // namespace

void TPageWarmer::Start(void *Begin, size_t Size, TWarmMemory Kind) {
    Stop();
    FStopping = false;
    try {
        FThread = std::thread(Warm, static_cast<uint8_t *>(Begin), Size, Kind, std::cref(FStopping));
    } catch (const std::system_error &) {
        // No thread to be had: the owner's own writes take the pages as they come.
    }
}

void TPageWarmer::Wait() {
    if (FThread.joinable())
        FThread.join();
}

void TPageWarmer::Stop() {
    FStopping = true;
    Wait();
}
