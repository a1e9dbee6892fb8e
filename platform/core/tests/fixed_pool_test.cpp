#include "platform/core/fixed_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

struct TSmall {
    std::uint64_t Mark;
    char Rest[40];
    static void *operator new(std::size_t Size) { return TFixedPool<TSmall>::Allocate(Size); }
    static void operator delete(void *P, std::size_t Size) { TFixedPool<TSmall>::Free(P, Size); }
};

// Objects made one after another lie side by side; across several chunks, with room freed and taken
// again, no two live objects share room and none is overwritten by the pool.
TEST(FixedPool, ObjectsLieTogetherAndNeverShareRoom) {
    std::vector<TSmall *> live;
    for (std::uint64_t i = 0; i < 3000; ++i)
        live.push_back(new TSmall{i, {}});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(live[11]) - reinterpret_cast<std::uintptr_t>(live[10]), sizeof(TSmall));
    std::vector<TSmall *> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 3 == 1)
            delete live[i];
        else
            kept.push_back(live[i]);
    }
    for (std::uint64_t i = 0; i < 1500; ++i)
        kept.push_back(new TSmall{100000 + i, {}});
    std::set<TSmall *> distinct(kept.begin(), kept.end());
    EXPECT_EQ(distinct.size(), kept.size());
    std::size_t intact = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::uint64_t expected = i < 2000 ? (i / 2) * 3 + (i % 2 ? 2 : 0) : 100000 + (i - 2000);
        intact += kept[i]->Mark == expected;
    }
    EXPECT_EQ(intact, kept.size());
    for (TSmall *s : kept)
        delete s;
}

} // namespace
