#include "engine/model/node_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// Allocations are made on a thread of their own, which lets its chunk go when it
// ends; the test then waits for the pool to hold nChunks again.
std::vector<void*> AllocateOnThread(size_t nBlocks, size_t nBytes) {
    std::vector<void*> aBlocks;
    std::thread([&] {
        for (size_t i = 0; i < nBlocks; ++i) aBlocks.push_back(NodePool::Allocate(nBytes));
    }).join();
    return aBlocks;
}

bool PoolHoldsAfterRelease(size_t nChunks) {
    for (int i = 0; i < 500; ++i) {
        NodePool::ReleaseKept();
        if (NodePool::ChunkCount() == nChunks) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(NodePool, BlocksAreAlignedSeparateAndFreeableFromAnyThread) {
    const size_t nBase = NodePool::ChunkCount();
    // Several chunks' worth of blocks of the node sizes.
    std::vector<void*> aBlocks = AllocateOnThread(90000, 72);
    for (void* p : AllocateOnThread(20000, 80)) aBlocks.push_back(p);
    EXPECT_GT(NodePool::ChunkCount(), nBase + 2);
    for (size_t i = 0; i < aBlocks.size(); ++i) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(aBlocks[i]) % 8, 0u);
        std::memset(aBlocks[i], static_cast<int>(i & 0xFF), 72);
    }
    for (size_t i = 0; i < aBlocks.size(); ++i) {
        const auto* p = static_cast<const uint8_t*>(aBlocks[i]);
        ASSERT_EQ(p[0], i & 0xFF);
        ASSERT_EQ(p[71], i & 0xFF);
    }
    // Freed by two other threads at once, half each.
    std::thread a([&] {
        for (size_t i = 0; i < aBlocks.size(); i += 2) NodePool::Free(aBlocks[i]);
    });
    std::thread b([&] {
        for (size_t i = 1; i < aBlocks.size(); i += 2) NodePool::Free(aBlocks[i]);
    });
    a.join();
    b.join();
    EXPECT_TRUE(PoolHoldsAfterRelease(nBase));
}

TEST(NodePool, AChunkStaysWhileOneBlockLives) {
    const size_t nBase = NodePool::ChunkCount();
    std::vector<void*> aBlocks = AllocateOnThread(60000, 72);
    void* pSurvivor = aBlocks[30000];
    {
        NodePool::Batch batch;  // in reverse order, across chunk borders
        for (size_t i = aBlocks.size(); i-- > 0;)
            if (aBlocks[i] != pSurvivor) batch.Free(aBlocks[i]);
    }
    EXPECT_TRUE(PoolHoldsAfterRelease(nBase + 1));
    std::memset(pSurvivor, 0x5A, 72);
    NodePool::Free(pSurvivor);
    EXPECT_TRUE(PoolHoldsAfterRelease(nBase));
}

TEST(NodePool, RefusesBlocksLargerThanANode) {
    EXPECT_THROW(NodePool::Allocate(NodePool::kMaxBlockBytes + 1), std::bad_alloc);
    NodePool::Free(nullptr);
}
