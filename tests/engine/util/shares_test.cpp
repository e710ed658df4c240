/*
 * Drives RunShares with several share and thread counts, then with a share that throws, counting
 * the runs in atomics because shares may run on several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/util/shares.h"

namespace {

TEST(Shares, EveryShareRunsOnce) {
    for (const size_t n : {0u, 1u, 3u, 1000u}) {
        // A thread count of 0 must still run each share once.
        for (const unsigned nThreads : {0u, 1u, 4u}) {
            std::vector<std::atomic<int>> runs(n);
            RunShares(n, nThreads, [&runs](size_t k) { ++runs[k]; });
            for (size_t k = 0; k < n; ++k) EXPECT_EQ(runs[k], 1) << n << " shares, share " << k;
        }
    }
}

TEST(Shares, AThrownErrorReachesTheCallerAfterAllThreadsStop) {
    std::atomic<int> nRun{0};
    EXPECT_THROW(RunShares(500, 4,
                           [&nRun](size_t k) {
                               ++nRun;
                               if (k == 7) throw std::runtime_error("share 7");
                               // Without this pause the other threads could get through all 500
                               // shares before the error stops them.
                               std::this_thread::sleep_for(std::chrono::milliseconds(2));
                           }),
                 std::runtime_error);
    EXPECT_LT(nRun, 500);  // the shares after the failure are skipped
}

}  // namespace
