#include "engine/model/node_pool.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// Allocations are made on a thread of their own, which lets its chunk go when it
// ends.
std::vector<void*> AllocateOnThread(size_t nBlocks, size_t nBytes) {
    std::vector<void*> aBlocks;
    std::thread([&] {
        for (size_t i = 0; i < nBlocks; ++i) aBlocks.push_back(NodePool::Allocate(nBytes));
    }).join();
    return aBlocks;
}

// The chunks the pool holds once it has given back what it keeps: ReleaseKept waits
// for the chunk its worker may have in hand, so the count is exact at once.
size_t ChunksAfterRelease() {
    NodePool::ReleaseKept();
    return NodePool::ChunkCount();
}

}  // namespace

TEST(NodePool, BlocksAreAlignedSeparateAndFreeableFromAnyThread) {
    const size_t nBase = ChunksAfterRelease();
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
    EXPECT_EQ(ChunksAfterRelease(), nBase);
}

TEST(NodePool, AChunkStaysWhileOneBlockLives) {
    const size_t nBase = ChunksAfterRelease();
    std::vector<void*> aBlocks = AllocateOnThread(60000, 72);
    void* pSurvivor = aBlocks[30000];
    {
        NodePool::Batch batch;  // in reverse order, across chunk borders
        for (size_t i = aBlocks.size(); i-- > 0;)
            if (aBlocks[i] != pSurvivor) batch.Free(aBlocks[i]);
    }
    EXPECT_EQ(ChunksAfterRelease(), nBase + 1);
    std::memset(pSurvivor, 0x5A, 72);
    NodePool::Free(pSurvivor);
    EXPECT_EQ(ChunksAfterRelease(), nBase);
}

// Chunks come touched; a thread that ends gives back the pages of its chunk it never
// cut from, which would otherwise stay resident as long as one of its nodes lives.
TEST(NodePool, AnEndedThreadLeavesNoUncutPagesResident) {
    const std::vector<void*> aBlocks = AllocateOnThread(1, 72);
    const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t nChunk = reinterpret_cast<uintptr_t>(aBlocks[0]) & ~(uintptr_t{NodePool::kChunkBytes} - 1);
    const size_t nBytes = NodePool::kChunkBytes - nPage;  // all but the page of the header and the block
    std::vector<unsigned char> aResident(nBytes / nPage);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(nChunk + nPage), nBytes, aResident.data()), 0);
    EXPECT_TRUE(std::none_of(aResident.begin(), aResident.end(), [](unsigned char c) { return (c & 1) != 0; }));
    std::memset(aBlocks[0], 0x5A, 72);
    NodePool::Free(aBlocks[0]);
}

TEST(NodePool, RefusesBlocksLargerThanANode) {
    EXPECT_THROW(NodePool::Allocate(NodePool::kMaxBlockBytes + 1), std::bad_alloc);
    NodePool::Free(nullptr);
}
