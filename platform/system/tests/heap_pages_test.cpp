#include "platform/system/heap_pages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Pages of [Begin, Begin + Size) not resident in memory.
std::size_t MissingPages(const void *Begin, std::size_t Size) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(Begin) / page * page;
    const std::uintptr_t hi = (reinterpret_cast<std::uintptr_t>(Begin) + Size + page - 1) / page * page;
    std::vector<unsigned char> resident((hi - lo) / page);
    if (::mincore(reinterpret_cast<void *>(lo), hi - lo, resident.data()) != 0)
        return resident.size();
    return std::size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char R) { return !(R & 1); }));
}

} // namespace

// A table doubled at once is a block of its own, zero-filled and present before the writes that
// fill it, so that they take no page fault on the way.
TEST(HeapPages, LargeTablesAreBlocksOfTheirOwnMadePresentAtOnce) {
    constexpr std::size_t Size = (8u << 20) + 100;
    char *block = static_cast<char *>(heap_pages::AllocateTableBlock(Size));
    ASSERT_NE(block, nullptr);
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % page, 0u);
#ifdef MADV_POPULATE_WRITE
    EXPECT_EQ(MissingPages(block, Size), 0u) << "of " << (Size + page - 1) / page;
#endif
    EXPECT_TRUE(std::all_of(block, block + Size, [](char C) { return C == 0; }));
    std::memset(block, 7, Size);
    EXPECT_EQ(block[Size - 1], 7);
    heap_pages::FreeTableBlock(block, Size);

    // Through the allocator: small vectors from the heap, large ones as table blocks (malloc's own
    // large blocks start past a header, not on a page), the contents carried over as the vector
    // grows past the boundary and back.
    std::vector<std::uint64_t, heap_pages::TTableBlockAllocator<std::uint64_t>> table;
    for (std::uint64_t i = 0; i < (heap_pages::TableBlockMinimum / 8) * 3; ++i)
        table.push_back(i * 3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % page, 0u);
    EXPECT_EQ(table[12345], 12345u * 3);
    EXPECT_EQ(table.back(), (heap_pages::TableBlockMinimum / 8 * 3 - 1) * 3);
    table.resize(10);
    table.shrink_to_fit();
    EXPECT_EQ(table[9], 27u);
}
