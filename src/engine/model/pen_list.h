// The helpers of the drawing's pen lists (the nodes are layout/nodes.h): copies,
// freeing, boxes and the ring building blocks. Nodes live in the node pool
// (node_pool.h): made with new, freed with delete, from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/node_pool.h"
#include "layout/nodes.h"

// Deep copy of pen pSrc (all its paths and segments, fresh links) appended at the
// tail of *ppHead; an empty list gets the copy as its only pen. Returns the copy.
PenNode* CopyPenAppend(const PenNode* pSrc, PenNode** ppHead);
// The same without copying: pSrc's paths move to the new pen, and pSrc is left without
// paths.
PenNode* MovePenAppend(PenNode* pSrc, PenNode** ppHead);

// Deep copy of one path and its segment ring into *ppOut; a null source gives null.
void CopyPath(const PathNode* pSrc, PathNode** ppOut);

// Deep copy of the segment ring starting at pFirst into *ppOut (its first segment);
// a null first segment gives null.
void CopySegRing(const SegNode* pFirst, SegNode** ppOut);

// Drawings with at least this many paths are walked by several threads at once (the
// move of NormalizePenList, ordering, scaling, FreePenList, the batch writers): the
// walk over the nodes waits on memory, and each core brings its own share.
inline constexpr size_t kParallelPaths = 16384;
inline constexpr unsigned kMaxWalkThreads = 4;
// The batch writers (the document JSON, plot files) format numbers, work of the
// processor more than of memory: they take up to this many threads.
inline constexpr unsigned kMaxWriteThreads = 8;

// Frees every segment, path and pen of *ppHead and sets it to null.
void FreePenList(PenNode** ppHead);

// For a process that is about to end: sets *ppHead to null without walking the list
// when its nodes are in the pool, whose chunks the system takes back with the process
// (a large drawing's free is a walk over every node); where nodes are heap blocks
// (sanitizer builds) the list is freed as FreePenList does, so that leak checks still
// see every node given back. Nothing else may point into the list.
void ReleasePenListAtExit(PenNode** ppHead);

// Frees the segment ring of the path *ppPath (not the path) and sets *ppPath to null.
void FreeSegRing(PathNode** ppPath);

// Frees one path and its segment ring (the path must already be out of its ring).
void FreePath(PathNode* pPath);

// Recomputes every path box and returns the overall box. maxX and maxY start at -20,
// minX and minY at the first segment's start. Nothing is written when the list, its
// first pen's first path or that path's first segment is missing.
void GetPenListBounds(PenNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY);
// The same from the paths' boxes as they stand (bKeepBoxes), without recomputing them:
// a stitch path's box also holds the jumps' positions.
void GetPenListBounds(PenNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY, bool bKeepBoxes);

// Box of all start and end points of the segment ring starting at pFirst.
void GetSegRingBounds(const SegNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY);
// The same, and true when every one of those coordinates is finite.
bool MeasureSegRing(const SegNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY);

// Ring building blocks shared by the readers and the output engine.

// Inserts pNode before pHead in its ring (that is, at the tail); *ppHead may be null.
template <typename Node>
void RingAppend(Node** ppHead, Node* pNode) {
    if (*ppHead == nullptr) {
        pNode->pPrev = pNode->pNext = pNode;
        *ppHead = pNode;
        return;
    }
    Node* pTail = (*ppHead)->pPrev;
    pNode->pPrev = pTail;
    pNode->pNext = *ppHead;
    pTail->pNext = pNode;
    (*ppHead)->pPrev = pNode;
}

// Takes pNode out of its ring, moving *ppHead on when it named pNode (null when alone).
template <typename Node>
void RingUnlink(Node** ppHead, Node* pNode) {
    if (pNode->pNext == pNode) {
        *ppHead = nullptr;
    } else {
        pNode->pPrev->pNext = pNode->pNext;
        pNode->pNext->pPrev = pNode->pPrev;
        if (*ppHead == pNode) *ppHead = pNode->pNext;
    }
    pNode->pPrev = pNode->pNext = pNode;
}

// Splices the whole ring starting at pFirst in after pAfter (the two rings become one).
template <typename Node>
void RingSpliceAfter(Node* pAfter, Node* pFirst) {
    Node* pLast = pFirst->pPrev;
    Node* pNext = pAfter->pNext;
    pAfter->pNext = pFirst;
    pFirst->pPrev = pAfter;
    pLast->pNext = pNext;
    pNext->pPrev = pLast;
}

// Number of elements of a ring (0 for null).
template <typename Node>
size_t RingCount(const Node* pHead) {
    if (pHead == nullptr) return 0;
    size_t n = 0;
    const Node* p = pHead;
    do { ++n; p = p->pNext; } while (p != pHead);
    return n;
}

// Appends a straight segment (x1, y1)-(x2, y2) to the path's ring.
SegNode* AppendSeg(PathNode* pPath, double x1, double y1, double x2, double y2);

// Appends a new empty path to the pen's ring.
PathNode* AppendPath(PenNode* pPen);

// Appends a new pen with number nPen to *ppHead.
PenNode* AppendPen(PenNode** ppHead, uint16_t nPen);

// Finds the pen numbered nPen, or null.
PenNode* FindPen(PenNode* pHead, uint16_t nPen);

// Counts segments over the whole list.
size_t CountSegments(const PenNode* pHead);

// Owns a pen list for one scope: frees it on destruction unless released.
class PenListHandle {
public:
    PenListHandle() = default;
    explicit PenListHandle(PenNode* pHead) : m_pHead(pHead) {}
    PenListHandle(const PenListHandle&) = delete;
    PenListHandle& operator=(const PenListHandle&) = delete;
    PenListHandle(PenListHandle&& o) noexcept : m_pHead(o.Release()) {}
    PenListHandle& operator=(PenListHandle&& o) noexcept {
        if (this != &o) Reset(o.Release());
        return *this;
    }
    ~PenListHandle() { FreePenList(&m_pHead); }

    PenNode* Get() const { return m_pHead; }
    PenNode** Address() { return &m_pHead; }  // for helpers that build into a head pointer
    PenNode* Release() { PenNode* p = m_pHead; m_pHead = nullptr; return p; }
    void Reset(PenNode* pHead = nullptr) { FreePenList(&m_pHead); m_pHead = pHead; }
    explicit operator bool() const { return m_pHead != nullptr; }

private:
    PenNode* m_pHead = nullptr;
};
