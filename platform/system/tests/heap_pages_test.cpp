#include "platform/system/heap_pages.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long MinorFaults() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

// The kernel's huge-page mode, e.g. "always [madvise] never".
std::string HugePageMode() {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(f, line);
    return line;
}

} // namespace

// Memory the heap grows into, as a scan's kept pages take it, is first touched in huge pages: far
// fewer faults than one per 4 KiB.
TEST(HeapPages, TheHeapGrowsIntoHugePages) {
    const std::string mode = HugePageMode();
    if (mode.find("[always]") == std::string::npos && mode.find("[madvise]") == std::string::npos)
        GTEST_SKIP() << "no transparent huge pages here (/sys/kernel/mm/transparent_hugepage/enabled: " << mode
                     << ")";
    heap_pages::FollowHeapGrowth();
    // Blocks below the size malloc maps on their own, as a page's text is: they come from the heap.
    constexpr std::size_t Block = 8 * 1024, Total = 96u << 20;
    std::vector<char *> blocks;
    void *const breakBefore = ::sbrk(0);
    const long before = MinorFaults();
    for (std::size_t done = 0; done < Total; done += Block) {
        char *b = static_cast<char *>(std::malloc(Block));
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, Block);
        blocks.push_back(b);
        heap_pages::FollowHeapGrowth();
    }
    const long faults = MinorFaults() - before;
    const bool heapGrew = ::sbrk(0) != breakBefore;
    for (char *b : blocks)
        std::free(b);
    // The sanitizers' allocators (and other ones) take nothing from the program break.
    if (!heapGrew)
        GTEST_SKIP() << "malloc did not grow the program break";
    // In small pages every 4 KiB faults once; a growth step's first huge page may stay small.
    EXPECT_LT(faults, long(Total / 4096) / 4) << faults << " faults for " << Total / 4096 << " small pages";
}

// A table doubled at once is a block of its own on a 2 MiB boundary, zero-filled, and written all
// over with few faults where huge pages exist.
TEST(HeapPages, LargeTablesAreHugeBlocks) {
    constexpr std::size_t Size = (8u << 20) + 100;
    const long before = MinorFaults();
    char *block = static_cast<char *>(heap_pages::AllocateHugeBlock(Size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % heap_pages::HugeBlockMinimum, 0u);
    EXPECT_TRUE(std::all_of(block, block + Size, [](char C) { return C == 0; }));
    std::memset(block, 7, Size);
    const long faults = MinorFaults() - before;
    EXPECT_EQ(block[Size - 1], 7);
    heap_pages::FreeHugeBlock(block, Size);
    const std::string mode = HugePageMode();
    if (mode.find("[always]") != std::string::npos || mode.find("[madvise]") != std::string::npos) {
        EXPECT_LT(faults, long(Size / 4096) / 4) << faults << " faults for " << Size / 4096 << " small pages";
    }

    // Through the allocator: small vectors from the heap, large ones as huge blocks, the contents
    // carried over as the vector grows past the boundary and back.
    std::vector<std::uint64_t, heap_pages::THugeBlockAllocator<std::uint64_t>> table;
    for (std::uint64_t i = 0; i < (heap_pages::HugeBlockMinimum / 8) * 3; ++i)
        table.push_back(i * 3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % heap_pages::HugeBlockMinimum, 0u);
    EXPECT_EQ(table[12345], 12345u * 3);
    EXPECT_EQ(table.back(), (heap_pages::HugeBlockMinimum / 8 * 3 - 1) * 3);
    table.resize(10);
    table.shrink_to_fit();
    EXPECT_EQ(table[9], 27u);
}
