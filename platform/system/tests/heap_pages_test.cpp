#include "platform/system/heap_pages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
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

namespace {

bool Mapped(const void *Block, std::size_t Size) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((Size + page - 1) / page);
    return ::mincore(const_cast<void *>(Block), Size, resident.data()) == 0;
}

} // namespace

// Work that needs a large block for a moment gets the last one given back, still present, as long
// as it fills a good part of it; the kept block goes back to the system when it has waited its time,
// when larger work needs fresh memory, or with the keeper.
TEST(HeapPages, ScratchBlocksAreKeptForTheNextWorkAndThenGivenBack) {
    constexpr std::size_t Size = 6u << 20;
    void *first = nullptr;
    {
        heap_pages::TScratchKeeper keeper(std::chrono::hours(1));
        std::size_t got = 0;
        first = keeper.Take(Size, got);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(got, Size);
        std::memset(first, 9, Size);
        keeper.GiveBack(first, got);
        EXPECT_EQ(keeper.Kept(), Size);

        void *again = keeper.Take(Size - 5000, got);
        EXPECT_EQ(again, first);
        EXPECT_EQ(got, Size);
        EXPECT_EQ(MissingPages(again, Size), 0u);
        EXPECT_EQ(keeper.Kept(), 0u);

        // A small piece of work leaves the large block for work of its size.
        keeper.GiveBack(again, got);
        std::size_t smallGot = 0;
        void *small = keeper.Take(Size / 8, smallGot);
        EXPECT_NE(small, first);
        EXPECT_EQ(smallGot, Size / 8);
        EXPECT_EQ(keeper.Kept(), Size);
        heap_pages::FreeTableBlock(small, smallGot);

        // Larger work: the kept block is unmapped, not kept beside the fresh one.
        void *large = keeper.Take(Size * 2, got);
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(got, Size * 2);
        EXPECT_EQ(keeper.Kept(), 0u);
        const auto *lo = static_cast<const char *>(large);
        const bool tookItsPlace = lo < static_cast<char *>(first) + Size && static_cast<char *>(first) < lo + got;
        EXPECT_TRUE(tookItsPlace || !Mapped(first, Size));
        keeper.GiveBack(large, got);
        first = large;
    }
    EXPECT_FALSE(Mapped(first, Size * 2)) << "the keeper's end gives its block back";

    heap_pages::TScratchKeeper brief(std::chrono::milliseconds(30));
    void *block = nullptr;
    {
        heap_pages::TScratchBlock scratch(Size, brief);
        block = scratch.Data();
        ASSERT_NE(block, nullptr);
    }
    EXPECT_TRUE(Mapped(block, Size));
    for (int i = 0; i < 500 && brief.Kept() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(brief.Kept(), 0u);
    EXPECT_FALSE(Mapped(block, Size)) << "a block kept past its time goes back to the system";
}

// Pictures are read on several threads at once: a block is never handed to two of them together,
// and the watcher's handing back races no one.
TEST(HeapPages, ScratchBlocksAreNeverSharedBetweenThreads) {
    heap_pages::TScratchKeeper keeper(std::chrono::milliseconds(1));
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::size_t size = (1u << 16) + std::size_t((i * 7 + t) % 5) * 4096;
                heap_pages::TScratchBlock block(size, keeper);
                if (block.Data() == nullptr)
                    continue;
                std::memset(block.Data(), t + 1, size);
                if (i % 16 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                clashes +=
                    int(std::any_of(block.Data(), block.Data() + size, [t](unsigned char C) { return C != t + 1; }));
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(clashes.load(), 0);
}
