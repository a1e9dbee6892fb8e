#include "platform/system/heap_pages.h"

#include <sys/mman.h>

namespace heap_pages {

void *AllocateTableBlock(std::size_t Size) {
    void *const block = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
#ifdef MADV_POPULATE_WRITE
    // Advice only: where it is refused, the pages come as they are first written.
    ::madvise(block, Size, MADV_POPULATE_WRITE);
#endif
    return block;
}

void FreeTableBlock(void *Block, std::size_t Size) {
    if (Block)
        ::munmap(Block, Size);
}

} // namespace heap_pages
