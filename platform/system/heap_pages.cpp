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

void *AllocateHugeBlock(std::size_t Size) {
    constexpr std::size_t Huge = HugeBlockMinimum;
    const std::size_t size = (Size + Huge - 1) / Huge * Huge;
    // Room to start on a 2 MiB boundary; what lies before and after it goes back at once.
    void *const mapped = ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (begin + Huge - 1) / Huge * Huge;
    if (aligned > begin)
        ::munmap(mapped, aligned - begin);
    if (const std::uintptr_t tail = begin + size + Huge - (aligned + size); tail > 0)
        ::munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *const block = reinterpret_cast<void *>(aligned);
    // Advice only: without huge pages the block is made present in small ones.
    ::madvise(block, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(block, size, MADV_POPULATE_WRITE);
#endif
    return block;
}

void FreeHugeBlock(void *Block, std::size_t Size) {
    if (!Block)
        return;
    constexpr std::size_t Huge = HugeBlockMinimum;
    ::munmap(Block, (Size + Huge - 1) / Huge * Huge);
}

} // namespace heap_pages
