#include <atomic>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "volume/parallel_pieces.h"

// Every index of the run is handed to exactly one step, in pieces of whole
// granules, however the run and the granule compare.
TEST(RunInPieces, CoversEveryIndexOnce)
{
    struct Case {
        std::size_t count, granule;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {7, 8}, {8, 8}, {9, 8}, {1000, 7}, {100000, 1024}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " by " << c.granule);
        std::vector<std::atomic<int>> visits(c.count);
        std::atomic<int> misplaced{0};
        runInPieces(c.count, c.granule, [&](std::size_t begin, std::size_t end) {
            if (c.granule != 0 && begin % c.granule != 0) ++misplaced;
            if (begin >= end || end > c.count) ++misplaced;
            for (std::size_t i = begin; i < end && i < c.count; ++i) ++visits[i];
        });
        EXPECT_EQ(misplaced.load(), 0);
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(visits[i].load(), 1) << i;
    }
}
