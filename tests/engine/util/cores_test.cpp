#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/util/cores.h"

// Every item is handed out exactly once, in contiguous shares, for counts below,
// at and above the number of shares.
TEST(Cores, SharesCoverEveryItemOnce) {
    for (const size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{1000}, size_t{100003}}) {
        for (const unsigned nShares : {1u, 2u, 4u, 7u}) {
            SCOPED_TRACE(testing::Message() << n << " items in " << nShares << " shares");
            std::vector<std::atomic<int>> aSeen(n);
            std::atomic<int> nCalls{0};
            RunInShares(n, nShares, [&](size_t nBegin, size_t nEnd) {
                ++nCalls;
                ASSERT_LE(nBegin, nEnd);
                for (size_t i = nBegin; i < nEnd; ++i) ++aSeen[i];
            });
            for (size_t i = 0; i < n; ++i) ASSERT_EQ(aSeen[i].load(), 1) << i;
            EXPECT_LE(nCalls.load(), static_cast<int>(nShares));
        }
    }
    EXPECT_EQ(SharesFor(10, 16384, 4), 1u);
    EXPECT_GE(SharesFor(20000, 16384, 4), 1u);
    EXPECT_LE(SharesFor(20000, 16384, 4), 4u);
}
