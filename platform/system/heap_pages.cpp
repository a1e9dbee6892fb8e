// The main heap grows through the program break; a region the break grows into is a new mapping
// without the huge-page advice of the one before, so each growth is advised on its own. Growing
// in large steps leaves most of each step whole 2 MiB pages that nothing has touched yet.
#include "platform/system/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace heap_pages {

namespace {
// The heap's growth step: 16 huge pages, so that the one a growth starts in, which may be partly
// touched already and then stays in small pages, is a small share of it.
constexpr int GrowthStep = 32 << 20;
constexpr std::uintptr_t SmallPage = 4096;

std::mutex GLock;
// The heap's end when it was last looked at (0: never).
std::uintptr_t GAdvisedEnd = 0;
} // namespace

void FollowHeapGrowth() {
    std::lock_guard lock(GLock);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (GAdvisedEnd == 0) {
        ::mallopt(M_TOP_PAD, GrowthStep);
        GAdvisedEnd = end;
        return;
    }
    // A heap given back and grown again is a new mapping again.
    if (end <= GAdvisedEnd) {
        GAdvisedEnd = end;
        return;
    }
    const std::uintptr_t from = GAdvisedEnd & ~(SmallPage - 1);
    // Advice only: without huge pages the heap works as before.
    ::madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE);
    GAdvisedEnd = end;
}

} // namespace heap_pages
