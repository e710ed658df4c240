#include "engine/model/pen_list.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/util/box_of_points.h"
#include "engine/util/cores.h"

namespace {

// Copies one node's data and gives it self-pointing links.
template <typename Node>
Node* CloneNode(const Node* pSrc) {
    Node* p = new Node(*pSrc);
    p->pPrev = p->pNext = p;
    return p;
}

}  // namespace

void CopySegRing(const SegNode* pFirst, SegNode** ppOut) {
    *ppOut = nullptr;
    if (pFirst == nullptr) return;
    const SegNode* p = pFirst;
    do {
        RingAppend(ppOut, CloneNode(p));
        p = p->pNext;
    } while (p != pFirst);
}

void CopyPath(const PathNode* pSrc, PathNode** ppOut) {
    *ppOut = nullptr;
    if (pSrc == nullptr) return;
    PathNode* pCopy = CloneNode(pSrc);
    CopySegRing(pSrc->pFirstSeg, &pCopy->pFirstSeg);
    *ppOut = pCopy;
}

PenNode* CopyPenAppend(const PenNode* pSrc, PenNode** ppHead) {
    if (pSrc == nullptr) return nullptr;
    PenNode* pPen = CloneNode(pSrc);
    pPen->pFirstPath = nullptr;
    if (const PathNode* pFirst = pSrc->pFirstPath) {
        const PathNode* p = pFirst;
        do {
            PathNode* pCopy = nullptr;
            CopyPath(p, &pCopy);
            RingAppend(&pPen->pFirstPath, pCopy);
            p = p->pNext;
        } while (p != pFirst);
    }
    RingAppend(ppHead, pPen);
    return pPen;
}

PenNode* MovePenAppend(PenNode* pSrc, PenNode** ppHead) {
    if (pSrc == nullptr) return nullptr;
    PenNode* pPen = CloneNode(pSrc);
    pPen->pFirstPath = pSrc->pFirstPath;
    pSrc->pFirstPath = nullptr;
    RingAppend(ppHead, pPen);
    return pPen;
}

namespace {

static_assert(std::is_trivially_destructible_v<PenNode> && std::is_trivially_destructible_v<PathNode> &&
              std::is_trivially_destructible_v<SegNode>);

void FreeSegs(SegNode* pFirst, NodeFreeBatch& batch) {
    if (pFirst == nullptr) return;
    pFirst->pPrev->pNext = nullptr;
    while (pFirst != nullptr) {
        SegNode* pNext = pFirst->pNext;
        batch.Free(pFirst);
        pFirst = pNext;
    }
}

void FreePath(PathNode* pPath, NodeFreeBatch& batch) {
    FreeSegs(pPath->pFirstSeg, batch);
    batch.Free(pPath);
}

}  // namespace

void FreePath(PathNode* pPath) {
    if (pPath == nullptr) return;
    NodeFreeBatch batch;
    FreePath(pPath, batch);
}

void FreeSegRing(PathNode** ppPath) {
    if (*ppPath != nullptr) {
        NodeFreeBatch batch;
        FreeSegs((*ppPath)->pFirstSeg, batch);
        (*ppPath)->pFirstSeg = nullptr;
    }
    *ppPath = nullptr;
}

void FreePenList(PenNode** ppHead) {
    PenNode* pPen = *ppHead;
    *ppHead = nullptr;
    if (pPen == nullptr) return;
    std::vector<PathNode*> aPaths;
    pPen->pPrev->pNext = nullptr;
    {
        NodeFreeBatch batch;
        while (pPen != nullptr) {
            PenNode* pNextPen = pPen->pNext;
            if (PathNode* pPath = pPen->pFirstPath) {
                pPath->pPrev->pNext = nullptr;
                for (; pPath != nullptr; pPath = pPath->pNext) aPaths.push_back(pPath);
            }
            batch.Free(pPen);
            pPen = pNextPen;
        }
    }
    // Each path is freed on its own, so any split frees the same nodes.
    RunInShares(aPaths.size(), SharesFor(aPaths.size(), kParallelPaths, kMaxWalkThreads),
                [&aPaths](size_t nBegin, size_t nEnd) {
                    NodeFreeBatch batch;
                    for (size_t i = nBegin; i < nEnd; ++i) FreePath(aPaths[i], batch);
                });
}

void ReleasePenListAtExit(PenNode** ppHead) {
    if (NodesArePooled())
        *ppHead = nullptr;
    else
        FreePenList(ppHead);
}

bool MeasureSegRing(const SegNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY) {
    if (pFirst == nullptr) return true;
    BoxOfPoints<double> box(pFirst->x1, pFirst->y1);
    bool bFinite = true;
    auto take = [&](double x, double y) {
        bFinite = bFinite && std::isfinite(x) && std::isfinite(y);
        box.Add(x, y);
    };
    const SegNode* p = pFirst;
    do {
        take(p->x1, p->y1);
        take(p->x2, p->y2);
        p = p->pNext;
    } while (p != pFirst);
    *pMinX = box.minX;
    *pMinY = box.minY;
    *pMaxX = box.maxX;
    *pMaxY = box.maxY;
    return bFinite;
}

void GetSegRingBounds(const SegNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY) {
    MeasureSegRing(pFirst, pMinX, pMinY, pMaxX, pMaxY);
}

void GetPenListBounds(PenNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY) {
    GetPenListBounds(pFirst, pMinX, pMinY, pMaxX, pMaxY, false);
}

void GetPenListBounds(PenNode* pFirst, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY, bool bKeepBoxes) {
    if (pFirst == nullptr || pFirst->pFirstPath == nullptr || pFirst->pFirstPath->pFirstSeg == nullptr) return;
    double minX = pFirst->pFirstPath->pFirstSeg->x1;
    double minY = pFirst->pFirstPath->pFirstSeg->y1;
    double maxX = -20.0, maxY = -20.0;
    PenNode* pPen = pFirst;
    do {
        if (PathNode* pPathFirst = pPen->pFirstPath) {
            PathNode* pPath = pPathFirst;
            do {
                if (!bKeepBoxes)
                    GetSegRingBounds(pPath->pFirstSeg, &pPath->dMinX, &pPath->dMinY, &pPath->dMaxX, &pPath->dMaxY);
                if (pPath->dMinX < minX) minX = pPath->dMinX;
                if (pPath->dMinY < minY) minY = pPath->dMinY;
                if (pPath->dMaxX > maxX) maxX = pPath->dMaxX;
                if (pPath->dMaxY > maxY) maxY = pPath->dMaxY;
                pPath = pPath->pNext;
            } while (pPath != pPathFirst);
        }
        pPen = pPen->pNext;
    } while (pPen != pFirst);
    *pMinX = minX;
    *pMinY = minY;
    *pMaxX = maxX;
    *pMaxY = maxY;
}

SegNode* AppendSeg(PathNode* pPath, double x1, double y1, double x2, double y2) {
    SegNode* pSeg = new SegNode;
    pSeg->x1 = x1;
    pSeg->y1 = y1;
    pSeg->x2 = x2;
    pSeg->y2 = y2;
    RingAppend(&pPath->pFirstSeg, pSeg);
    return pSeg;
}

PathNode* AppendPath(PenNode* pPen) {
    PathNode* pPath = new PathNode;
    RingAppend(&pPen->pFirstPath, pPath);
    return pPath;
}

PenNode* AppendPen(PenNode** ppHead, uint16_t nPen) {
    PenNode* pPen = new PenNode;
    pPen->nPen = nPen;
    RingAppend(ppHead, pPen);
    return pPen;
}

PenNode* FindPen(PenNode* pHead, uint16_t nPen) {
    if (pHead == nullptr) return nullptr;
    PenNode* p = pHead;
    do {
        if (p->nPen == nPen) return p;
        p = p->pNext;
    } while (p != pHead);
    return nullptr;
}

size_t CountSegments(const PenNode* pHead) {
    size_t n = 0;
    if (pHead == nullptr) return 0;
    const PenNode* pPen = pHead;
    do {
        if (const PathNode* pFirst = pPen->pFirstPath) {
            const PathNode* pPath = pFirst;
            do {
                n += RingCount(pPath->pFirstSeg);
                pPath = pPath->pNext;
            } while (pPath != pFirst);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
    return n;
}
