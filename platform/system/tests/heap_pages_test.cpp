#include "platform/system/heap_pages.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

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
