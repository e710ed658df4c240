#include "engine/model/node_pool.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "layout/nodes.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVEXA_NODES_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVEXA_NODES_ON_HEAP 1
#endif
#endif

namespace {

// A chunk's live count carries this bias while a thread still cuts from it, so that
// it cannot reach zero before the thread lets it go.
constexpr int64_t kActiveBias = int64_t{1} << 40;
constexpr size_t kHeaderBytes = 64;
constexpr size_t kAlign = 8;  // the widest field of a node

struct alignas(64) ChunkHeader {
    std::atomic<int64_t> nLive;
};
static_assert(sizeof(ChunkHeader) <= kHeaderBytes);

std::atomic<size_t> g_nChunks{0};

// Fresh memory costs the system a page fault and a zeroed page for every 4 KiB on
// first touch, as much as a reader's own work. So once a reader has taken a run of
// chunks, a background thread keeps a few more ready (mapped and touched) ahead of
// it; freed chunks are kept for the next drawing rather than given back at once;
// and what goes back to the system goes from that thread, off the freeing thread's
// time. Whatever is kept goes back once the pool has been quiet for kQuietTime.
class ChunkReserve {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kBurstChunks = 16;     // taken in a run before chunks are made ahead
    static constexpr size_t kAheadChunks = 4;      // made ahead at most
    static constexpr size_t kKeptChunks = 512;     // freed chunks kept at most (1 GiB)
    static constexpr auto kQuietTime = std::chrono::seconds(3);

    static ChunkReserve& Get() {
        // Never destroyed: chunks may be freed during the program's exit.
        static ChunkReserve* p = new ChunkReserve;
        return *p;
    }

    void* Take() {
        {
            std::unique_lock lock(m_mutex);
            ++m_nRun;
            m_tLast = Clock::now();
            StartWorker();
            void* p = nullptr;
            if (!m_ready.empty()) {
                p = m_ready.back();
                m_ready.pop_back();
            }
            if (m_ready.size() < Ahead()) m_wake.notify_one();
            if (p != nullptr) return p;
        }
        return MapTouched();
    }

    void Give(void* pChunk) noexcept {
        {
            std::lock_guard lock(m_mutex);
            m_tLast = Clock::now();
            try {
                if (m_ready.size() < Kept()) {
                    m_ready.push_back(pChunk);
                    m_wake.notify_one();  // starts the quiet-time count
                    return;
                }
                if (m_bWorker) {
                    m_unmap.push_back(pChunk);
                    m_wake.notify_one();
                    return;
                }
            } catch (const std::bad_alloc&) {
            }
        }
        Unmap(pChunk);
    }

    // Gives back every chunk kept or made ahead, now, from the calling thread: it waits
    // for a chunk the worker is making or giving back, so that on return the pool holds
    // only the chunks that threads cut from or that hold live nodes.
    void ReleaseAll() noexcept {
        std::vector<void*> aReady, aUnmap;
        {
            std::unique_lock lock(m_mutex);
            m_nRun = 0;  // nothing more is made ahead
            m_idle.wait(lock, [this] { return !m_bWorking; });
            aReady.swap(m_ready);
            aUnmap.swap(m_unmap);
        }
        for (void* p : aReady) Unmap(p);
        for (void* p : aUnmap) Unmap(p);
    }

private:
    static void* MapTouched() {
        constexpr size_t n = NodePool::kChunkBytes;
        // Map twice the size and keep the aligned middle.
        void* p = mmap(nullptr, 2 * n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t nStart = reinterpret_cast<uintptr_t>(p);
        const uintptr_t nAligned = (nStart + n - 1) & ~(uintptr_t{n} - 1);
        if (nAligned > nStart) munmap(p, nAligned - nStart);
        const uintptr_t nTail = nStart + 2 * n - (nAligned + n);
        if (nTail > 0) munmap(reinterpret_cast<void*>(nAligned + n), nTail);
        char* pChunk = reinterpret_cast<char*>(nAligned);
        // Touch every page now, in one call where the system offers it.
        if (madvise(pChunk, n, MADV_POPULATE_WRITE) != 0) {
            const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            for (size_t i = 0; i < n; i += nPage) static_cast<volatile char*>(pChunk)[i] = 0;
        }
        g_nChunks.fetch_add(1, std::memory_order_relaxed);
        return pChunk;
    }

    static void Unmap(void* pChunk) noexcept {
        munmap(pChunk, NodePool::kChunkBytes);
        g_nChunks.fetch_sub(1, std::memory_order_relaxed);
    }

    // Chunks to hold made ahead: none until a reader has taken kBurstChunks in a run,
    // so that an ordinary drawing costs no memory beyond its needs.
    size_t Ahead() const {
        if (m_nRun < kBurstChunks) return 0;
        return m_nRun / 8 < kAheadChunks ? m_nRun / 8 : kAheadChunks;
    }
    // Chunks to keep of those freed: as many as the run took, up to kKeptChunks.
    size_t Kept() const {
        const size_t n = m_nRun > Ahead() ? m_nRun : Ahead();
        return n < kKeptChunks ? n : kKeptChunks;
    }

    void StartWorker() {
        if (m_bWorker || m_bNoWorker) return;
        try {
            std::thread([this] { Work(); }).detach();
            m_bWorker = true;
        } catch (const std::system_error&) {
            m_bNoWorker = true;  // chunks are then made on demand by the cutting thread
        }
    }

    // Runs f with the mutex let go, marked as the worker's chunk in flight.
    template <class F>
    void Unlocked(std::unique_lock<std::mutex>& lock, F f) {
        m_bWorking = true;
        lock.unlock();
        f();
        lock.lock();
        m_bWorking = false;
        m_idle.notify_all();
    }

    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            while (!m_unmap.empty()) {
                void* p = m_unmap.back();
                m_unmap.pop_back();
                Unlocked(lock, [p] { Unmap(p); });
            }
            if (m_ready.size() < Ahead()) {
                void* p = nullptr;
                Unlocked(lock, [&p] {
                    try {
                        p = MapTouched();
                    } catch (const std::bad_alloc&) {
                    }
                });
                if (p == nullptr) {
                    m_nRun = 0;  // no memory to spare: stop making chunks ahead
                } else if (m_ready.size() < Ahead()) {
                    m_ready.push_back(p);
                } else {
                    m_unmap.push_back(p);  // given back meanwhile
                }
                continue;
            }
            if (m_ready.empty() && m_nRun == 0) {
                m_wake.wait(lock);
            } else if (Clock::now() - m_tLast >= kQuietTime) {
                m_unmap.swap(m_ready);
                m_nRun = 0;
            } else {
                m_wake.wait_until(lock, m_tLast + kQuietTime);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;  // the worker has no chunk in flight
    std::vector<void*> m_ready;  // mapped, touched, unused: made ahead or kept
    std::vector<void*> m_unmap;  // to go back to the system
    size_t m_nRun = 0;           // chunks taken since the pool was last quiet
    Clock::time_point m_tLast;   // last take or give
    bool m_bWorker = false;
    bool m_bNoWorker = false;
    bool m_bWorking = false;  // the worker makes or gives back a chunk, unlocked
};

ChunkHeader* NewChunk() { return new (ChunkReserve::Get().Take()) ChunkHeader{kActiveBias}; }

void ReleaseChunk(ChunkHeader* pChunk) noexcept {
    pChunk->~ChunkHeader();
    ChunkReserve::Get().Give(pChunk);
}

ChunkHeader* ChunkOf(void* pBlock) noexcept {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(pBlock) & ~(uintptr_t{NodePool::kChunkBytes} - 1));
}

// The chunk one thread cuts from.
class Cutter {
public:
    // A thread that ends gives back the pages of its chunk it never cut from: chunks
    // come touched, so those pages would otherwise stay resident until the chunk's last
    // node is freed, a chunk for every thread that made nodes (the drawing threads of
    // an SVG file, the ordering's threads).
    ~Cutter() {
        if (m_pChunk != nullptr) {
            const uintptr_t nPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            const uintptr_t nBegin = (reinterpret_cast<uintptr_t>(m_pNext) + nPage - 1) & ~(nPage - 1);
            const uintptr_t nEnd = reinterpret_cast<uintptr_t>(m_pEnd);
            if (nEnd > nBegin) madvise(reinterpret_cast<void*>(nBegin), nEnd - nBegin, MADV_DONTNEED);
        }
        Retire();
    }

    void* Cut(size_t nBytes) {
        nBytes = (nBytes + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<size_t>(m_pEnd - m_pNext) < nBytes) {
            Retire();
            m_pChunk = NewChunk();
            m_pNext = reinterpret_cast<char*>(m_pChunk) + kHeaderBytes;
            m_pEnd = reinterpret_cast<char*>(m_pChunk) + NodePool::kChunkBytes;
        }
        void* p = m_pNext;
        m_pNext += nBytes;
        ++m_nCut;
        return p;
    }

private:
    // Lets the chunk go: from now on its last free releases it.
    void Retire() noexcept {
        if (m_pChunk == nullptr) return;
        const int64_t nDelta = m_nCut - kActiveBias;
        if (m_pChunk->nLive.fetch_add(nDelta, std::memory_order_acq_rel) + nDelta == 0) ReleaseChunk(m_pChunk);
        m_pChunk = nullptr;
        m_pNext = m_pEnd = nullptr;
        m_nCut = 0;
    }

    ChunkHeader* m_pChunk = nullptr;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    int64_t m_nCut = 0;
};

thread_local Cutter t_cutter;

}  // namespace

void* NodePool::Allocate(size_t nBytes) {
    if (nBytes > kMaxBlockBytes) throw std::bad_alloc();
    return t_cutter.Cut(nBytes);
}

namespace {

void FreeFromChunk(ChunkHeader* pChunk, int64_t nCount) noexcept {
    if (pChunk->nLive.fetch_sub(nCount, std::memory_order_acq_rel) == nCount) ReleaseChunk(pChunk);
}

}  // namespace

void NodePool::Free(void* pBlock) noexcept {
    if (pBlock != nullptr) FreeFromChunk(ChunkOf(pBlock), 1);
}

size_t NodePool::ChunkCount() noexcept { return g_nChunks.load(std::memory_order_relaxed); }

void NodePool::ReleaseKept() noexcept { ChunkReserve::Get().ReleaseAll(); }

namespace {

#ifdef CORVEXA_NODES_ON_HEAP
// Here nodes are heap blocks unless CORVEXA_NODE_POOL is set, which lets the tests
// run the pool itself too.
bool NodesOnHeap() {
    static const bool bOnHeap = std::getenv("CORVEXA_NODE_POOL") == nullptr;
    return bOnHeap;
}
#else
constexpr bool NodesOnHeap() { return false; }
#endif

}  // namespace

bool NodesArePooled() noexcept { return !NodesOnHeap(); }

void* AllocateNode(size_t nBytes) { return NodesOnHeap() ? ::operator new(nBytes) : NodePool::Allocate(nBytes); }

void FreeNode(void* pNode) noexcept {
    if (NodesOnHeap())
        ::operator delete(pNode);
    else
        NodePool::Free(pNode);
}

// The nodes' own operators: every node of the drawing and the job is made here.
void* PenNode::operator new(size_t nBytes) { return AllocateNode(nBytes); }
void PenNode::operator delete(void* pNode) noexcept { FreeNode(pNode); }
void* PathNode::operator new(size_t nBytes) { return AllocateNode(nBytes); }
void PathNode::operator delete(void* pNode) noexcept { FreeNode(pNode); }
void* SegNode::operator new(size_t nBytes) { return AllocateNode(nBytes); }
void SegNode::operator delete(void* pNode) noexcept { FreeNode(pNode); }

void NodeFreeBatch::Free(void* pNode) noexcept {
    if (NodesOnHeap())
        ::operator delete(pNode);
    else
        m_batch.Free(pNode);
}

void NodePool::Batch::Free(void* pBlock) noexcept {
    if (pBlock == nullptr) return;
    void* pChunk = ChunkOf(pBlock);
    if (pChunk != m_pChunk) {
        Flush();
        m_pChunk = pChunk;
    }
    ++m_nCount;
}

void NodePool::Batch::Flush() noexcept {
    if (m_nCount != 0) FreeFromChunk(static_cast<ChunkHeader*>(m_pChunk), static_cast<int64_t>(m_nCount));
    m_pChunk = nullptr;
    m_nCount = 0;
}

void ReturnFreeHeapMemory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
