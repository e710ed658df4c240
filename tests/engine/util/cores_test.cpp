#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/util/cores.h"
#include "engine/util/text_buffer.h"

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

// Text written in batches by threads reads exactly as the text written in one run,
// whatever the counts of items, shares and batch sizes.
TEST(Cores, TextInBatchesReadsAsInOneRun) {
    auto put = [](TextBuffer& out, size_t nBegin, size_t nEnd) {
        for (size_t i = nBegin; i < nEnd; ++i) {
            if (i != 0) out.Put(',');
            out.PutInt(i * i);
        }
    };
    auto written = [&put](size_t n, unsigned nShares, size_t nBatch) {
        std::string text;
        TextBuffer out([&text](std::string_view block) {
            text.append(block);
            return true;
        });
        out.Put('[');
        out.PutInBatches(n, nShares, nBatch, put);
        out.Put(']');
        out.Flush();
        return text;
    };
    struct Case {
        size_t n, nBatch;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{7, 3}, Case{100, 10}, Case{100, 8192},
                         Case{100003, 4096}}) {
        const std::string whole = written(c.n, 1, 0);
        for (const unsigned nShares : {2u, 3u, 4u})
            EXPECT_EQ(written(c.n, nShares, c.nBatch), whole) << c.n << " items, " << nShares << " shares of " << c.nBatch;
    }
}

// A batch that throws stops the writing: the exception comes out of PutInBatches once
// its threads have stopped, whichever batch threw.
TEST(Cores, TextInBatchesPassesOnWhatABatchThrows) {
    for (const size_t nThrowing : {size_t{0}, size_t{5}, size_t{99}}) {
        std::string text;
        TextBuffer out([&text](std::string_view block) {
            text.append(block);
            return true;
        });
        auto put = [nThrowing](TextBuffer& buffer, size_t nBegin, size_t nEnd) {
            for (size_t i = nBegin; i < nEnd; ++i) {
                if (i == nThrowing) throw std::runtime_error("batch failed");
                buffer.PutInt(i);
            }
        };
        EXPECT_THROW(out.PutInBatches(100, 4, 1, put), std::runtime_error) << nThrowing;
    }
}
