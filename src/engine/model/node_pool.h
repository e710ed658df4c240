// Storage of the drawing's nodes. A drawing is hundreds of megabytes of small nodes
// made in one sweep by a reader and mostly freed together, so nodes are carved in
// order out of large chunks: each thread cuts from a chunk of its own, any thread
// may free any node, and a chunk is released when its last node is freed. Freed
// space inside a chunk that still holds live nodes is not reused.
#pragma once

#include <cstddef>

class NodePool {
public:
    // Bytes of one chunk, also its alignment, so that a block's chunk is its address
    // rounded down to a multiple of kChunkBytes. Huge pages are not asked for: on the
    // virtual machines we run on, their first touch costs more than they save
    // (docs/architecture.md, Node storage).
    static constexpr size_t kChunkBytes = size_t{2} << 20;
    // Largest block Allocate serves; larger ones come from the general heap.
    static constexpr size_t kMaxBlockBytes = 1024;

    // A block of nBytes (at most kMaxBlockBytes), aligned to 8. Throws std::bad_alloc
    // when the system has no memory left.
    static void* Allocate(size_t nBytes);
    // Frees a block from Allocate; null is ignored.
    static void Free(void* pBlock) noexcept;

    // Frees blocks one after the other, settling the count of each chunk once for
    // all its blocks in a row.
    class Batch {
    public:
        Batch() = default;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch() { Flush(); }

        void Free(void* pBlock) noexcept;
        void Flush() noexcept;

    private:
        void* m_pChunk = nullptr;
        size_t m_nCount = 0;
    };

    // Chunks currently held from the system, in use or kept (for tests and statistics).
    static size_t ChunkCount() noexcept;
    // Gives back at once the chunks kept for reuse or made ahead, waiting for one the
    // pool's own thread is making or giving back.
    static void ReleaseKept() noexcept;
};

// Frees a run of nodes (trivially destructible, made with AllocateNode) as delete
// would, settling the count of each chunk once for all its nodes in a row.
class NodeFreeBatch {
public:
    void Free(void* pNode) noexcept;

private:
    NodePool::Batch m_batch;
};

// Where the nodes' operator new and delete go: the pool, except in builds under
// AddressSanitizer, where every node is its own heap block so that the sanitizer
// sees each one (use after free, leaks) unless the environment sets
// CORVEXA_NODE_POOL. This is the one place that chooses; the pool must behave as the
// global operator new and delete do for nodes (blocks of at least nBytes aligned to
// 8, freed from any thread, bad_alloc when memory runs out), and NodeFreeBatch::Free
// on each node as FreeNode on each. The tests run both (the *_pooled_nodes programs).
void* AllocateNode(size_t nBytes);
void FreeNode(void* pNode) noexcept;
// True when AllocateNode cuts nodes from the pool, false when each is a heap block.
bool NodesArePooled() noexcept;

// Hands the general heap's free pages back to the system. Nodes do not come from the
// heap, so a reader that leaves much scratch memory free there calls this before it
// makes its nodes, lest the drawing's peak be the sum of both.
void ReturnFreeHeapMemory() noexcept;
