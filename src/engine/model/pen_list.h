// The vector drawing: a ring of pens, each owning a ring of paths, each owning a
// ring of straight segments. Rings are circular and doubly linked; a ring of one
// element points to itself both ways. A list is named by its first pen (null: empty).
//
// The same nodes carry a machine job: the link library reads them directly, so the
// data fields keep fixed offsets and widths (asserted below). The links follow the
// data as native pointers. Nodes live in the node pool (node_pool.h): made with new,
// freed with delete, from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/node_pool.h"

struct PathNode;
struct SegNode;

struct PenNode {
    uint16_t nPen = 0;          // pen number (in a job: the pen or group number)
    uint16_t nPad2 = 0;
    uint32_t nSequence = 0;     // engraving sequence (job pens; 0 in a drawing)
    uint8_t nKind = 0;          // job pen kind: 0 none, 1 vector paths, 2 raster sweep data
    uint8_t nDirection = 0;     // sweep direction 0..3 (job pens)
    uint16_t nPad10 = 0;
    float fSpeedA = 0.0f;       // millimetres per second (job pens)
    float fSpeedB = 0.0f;       // millimetres per second (job pens)
    uint16_t nDepthMost = 0;    // hundredths of a millimetre (job pens)
    uint16_t nDepthLeast = 0;   // hundredths of a millimetre (job pens)
    float fHitTime = 0.0f;      // milliseconds (job pens)
    uint32_t nReserved = 0;     // output engine's own word (0 in a drawing)
    uint32_t nExtracted = 0;    // drawing: 1 on a pen made by a selection extraction; job: output engine's word
    PathNode* pFirstPath = nullptr;  // first path of the pen's ring
    PenNode* pPrev = nullptr;        // previous pen
    PenNode* pNext = nullptr;        // next pen

    static void* operator new(size_t n) { return AllocateNode(n); }
    static void operator delete(void* p) noexcept { FreeNode(p); }
};

struct PathNode {
    uint32_t bClosed = 0;       // 1 when the path closes on itself
    int32_t bHitPoint = 0;      // job: 1 for a dot; drawing: 1 on a point, or minus the pen it was extracted from
    double dMinX = 0.0;         // box of the segment end points, drawing units
    double dMinY = 0.0;
    double dMinZ = 0.0;         // not used
    double dMaxX = 0.0;
    double dMaxY = 0.0;
    double dMaxZ = 0.0;         // not used
    SegNode* pFirstSeg = nullptr;  // first segment of the path's ring
    PathNode* pPrev = nullptr;     // previous path of the pen
    PathNode* pNext = nullptr;     // next path of the pen

    static void* operator new(size_t n) { return AllocateNode(n); }
    static void operator delete(void* p) noexcept { FreeNode(p); }
};

struct SegNode {
    uint16_t nType = 0;         // 0 = straight segment (every reader writes 0)
    uint16_t wWord2 = 0;        // output engine's word (raster runs: start value)
    uint16_t wWord3 = 0;        // output engine's word (raster runs: end value)
    uint16_t nPad6 = 0;
    double x1 = 0.0;            // start point, drawing units
    double y1 = 0.0;
    double z1 = 0.0;            // not used
    double x2 = 0.0;            // end point, drawing units
    double y2 = 0.0;
    double z2 = 0.0;            // not used
    SegNode* pPrev = nullptr;   // previous segment
    SegNode* pNext = nullptr;   // next segment

    static void* operator new(size_t n) { return AllocateNode(n); }
    static void operator delete(void* p) noexcept { FreeNode(p); }
};

static_assert(offsetof(PenNode, nPen) == 0 && offsetof(PenNode, nSequence) == 4);
static_assert(offsetof(PenNode, nKind) == 8 && offsetof(PenNode, nDirection) == 9);
static_assert(offsetof(PenNode, fSpeedA) == 12 && offsetof(PenNode, fSpeedB) == 16);
static_assert(offsetof(PenNode, nDepthMost) == 20 && offsetof(PenNode, nDepthLeast) == 22);
static_assert(offsetof(PenNode, fHitTime) == 24 && offsetof(PenNode, nReserved) == 28);
static_assert(offsetof(PenNode, nExtracted) == 32 && offsetof(PenNode, pFirstPath) >= 36);

static_assert(offsetof(PathNode, bClosed) == 0 && offsetof(PathNode, bHitPoint) == 4);
static_assert(offsetof(PathNode, dMinX) == 8 && offsetof(PathNode, dMinY) == 16);
static_assert(offsetof(PathNode, dMaxX) == 32 && offsetof(PathNode, dMaxY) == 40);
static_assert(offsetof(PathNode, pFirstSeg) >= 56);

static_assert(offsetof(SegNode, nType) == 0 && offsetof(SegNode, wWord2) == 2 && offsetof(SegNode, wWord3) == 4);
static_assert(offsetof(SegNode, x1) == 8 && offsetof(SegNode, y1) == 16);
static_assert(offsetof(SegNode, x2) == 32 && offsetof(SegNode, y2) == 40);
static_assert(offsetof(SegNode, pPrev) >= 56);

// Deep copy of pen pSrc (all its paths and segments, fresh links) appended at the
// tail of *ppHead; an empty list gets the copy as its only pen. Returns the copy.
PenNode* CopyPenAppend(const PenNode* pSrc, PenNode** ppHead);

// Deep copy of one path and its segment ring into *ppOut; a null source gives null.
void CopyPath(const PathNode* pSrc, PathNode** ppOut);

// Deep copy of the segment ring starting at pFirst into *ppOut (its first segment);
// a null first segment gives null.
void CopySegRing(const SegNode* pFirst, SegNode** ppOut);

// Drawings with at least this many paths are walked by several threads at once (see
// ForEachPathShared, FreePenList): the walk over the nodes waits on memory, and each
// core brings its own share.
inline constexpr size_t kParallelPaths = 16384;
inline constexpr unsigned kMaxWalkThreads = 4;

// Frees every segment, path and pen of *ppHead and sets it to null.
void FreePenList(PenNode** ppHead);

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
