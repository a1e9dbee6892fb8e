// Memory warmed ahead of its use: every page is present afterwards, what the owner writes while the
// warming runs is kept, and stopping waits for the thread so that the memory may go.
#include "platform/graphics/page_warmer.h"
#include "platform/graphics/surface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <vector>

namespace {

// Pages of [Begin, Begin + Size) not resident in memory.
size_t MissingPages(const void *Begin, size_t Size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t lo = reinterpret_cast<uintptr_t>(Begin) / page * page;
    const uintptr_t hi = (reinterpret_cast<uintptr_t>(Begin) + Size + page - 1) / page * page;
    std::vector<unsigned char> resident((hi - lo) / page);
    if (mincore(reinterpret_cast<void *>(lo), hi - lo, resident.data()) != 0)
        return resident.size();
    size_t missing = 0;
    for (unsigned char r : resident)
        missing += !(r & 1);
    return missing;
}

} // namespace

TEST(PageWarmer, EveryPageIsPresentAndWritesMadeMeanwhileAreKept) {
    for (const TWarmMemory kind : {TWarmMemory::Private, TWarmMemory::Shared, TWarmMemory::Populated}) {
        const bool shared = kind == TWarmMemory::Shared;
        SCOPED_TRACE(shared ? "shared" : kind == TWarmMemory::Private ? "private" : "populated");
        const size_t size = size_t(24) << 20;
        void *m =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, (shared ? MAP_SHARED : MAP_PRIVATE) | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m, MAP_FAILED);
        auto *words = static_cast<uint32_t *>(m);
        const size_t count = size / sizeof(uint32_t);
        ASSERT_EQ(MissingPages(m, size), size / size_t(sysconf(_SC_PAGESIZE))) << "fresh memory is not present yet";
        {
            TPageWarmer warmer;
            warmer.Start(m, size, kind);
            // The owner writes one page in sixteen while the thread goes over them all.
            for (size_t i = 0; i < count; i += 16 * 1024)
                words[i] = uint32_t(i) | 0x80000000u;
            warmer.Wait();
        }
        EXPECT_EQ(MissingPages(m, size), 0u); // before the reads below bring pages in
        size_t lost = 0;
        for (size_t i = 0; i < count; i += 1024)
            lost += words[i] != (i % (16 * 1024) == 0 ? uint32_t(i) | 0x80000000u : 0u);
        EXPECT_EQ(lost, 0u);
        munmap(m, size);
    }
}

TEST(PageWarmer, StoppingWaitsSoThatTheMemoryMayGo) {
    auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = threads();
    for (int round = 0; round < 5; ++round) {
        const size_t size = size_t(64) << 20;
        void *m = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m, MAP_FAILED);
        TPageWarmer warmer;
        warmer.Start(m, size, TWarmMemory::Private);
        warmer.Stop();
        // A joined thread can stay listed for a moment while the kernel lets it go; a thread still
        // warming would be listed far longer, and would fault on the unmapped memory below.
        for (int wait = 0; wait < 50 && threads() != before; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(threads(), before) << "the thread outlived Stop";
        munmap(m, size);
    }
}

// A window's surface brings its reserve into memory, and growing into it keeps the buffer.
TEST(PageWarmer, ASurfaceReserveIsMadePresent) {
    TSurface surface(300, 200);
    surface.Reserve(1600, 1200);
    const uint32_t *buffer = surface.Pixels();
    surface.WarmReserve();
    surface.WaitForReserve();
    EXPECT_EQ(MissingPages(buffer, size_t(1600) * 1200 * sizeof(uint32_t)), 0u);
    surface.SetSize(1600, 1200);
    EXPECT_EQ(surface.Pixels(), buffer);
}
