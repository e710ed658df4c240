// Walks over the rings of a pen list in ring order.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/model/pen_list.h"
#include "engine/util/cores.h"

// Drawings with at least this many paths are walked by several threads at once: a
// walk over the nodes waits on memory, and each core brings its own share.
inline constexpr size_t kParallelPaths = 16384;
inline constexpr unsigned kMaxWalkThreads = 4;

// Calls fn(pen, path) for every path of every pen.
template <typename Pen, typename Fn>
void ForEachPath(Pen* pHead, Fn&& fn) {
    if (pHead == nullptr) return;
    Pen* pPen = pHead;
    do {
        if (auto* pFirst = pPen->pFirstPath) {
            auto* p = pFirst;
            do {
                auto* pNext = p->pNext;
                fn(pPen, p);
                p = pNext;
            } while (p != pFirst);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
}

// The paths of every pen, in ring order.
template <typename Pen>
auto ListPaths(Pen* pHead) {
    std::vector<decltype(pHead->pFirstPath)> aPaths;
    ForEachPath(pHead, [&aPaths](Pen*, auto* p) { aPaths.push_back(p); });
    return aPaths;
}

// Calls fn(path) once for every path of aPaths, on several threads at once when
// there are kParallelPaths or more; fn must touch nothing but the path and its
// segments.
template <typename Path, typename Fn>
void ForEachPathShared(const std::vector<Path*>& aPaths, const Fn& fn) {
    const size_t n = aPaths.size();
    ParallelFor(n, kParallelPaths / kMaxWalkThreads, n < kParallelPaths ? 1 : kMaxWalkThreads,
                [&aPaths, &fn](size_t nBegin, size_t nEnd) {
                    for (size_t i = nBegin; i < nEnd; ++i) fn(aPaths[i]);
                });
}

// Calls fn(seg) for every segment of a path.
template <typename Path, typename Fn>
void ForEachSeg(Path* pPath, Fn&& fn) {
    auto* pFirst = pPath->pFirstSeg;
    if (pFirst == nullptr) return;
    auto* s = pFirst;
    do {
        fn(s);
        s = s->pNext;
    } while (s != pFirst);
}

// The pen numbered nPen of *ppHead, created when missing so that the ring stays in
// ascending order of number (the head is the smallest).
inline PenNode* FindOrInsertPen(PenNode** ppHead, uint16_t nPen) {
    if (*ppHead == nullptr) return AppendPen(ppHead, nPen);
    PenNode* pAfter = *ppHead;
    do {
        if (pAfter->nPen == nPen) return pAfter;
        if (pAfter->nPen > nPen) break;
        pAfter = pAfter->pNext;
    } while (pAfter != *ppHead);
    PenNode* pPen = new PenNode;
    pPen->nPen = nPen;
    pPen->pNext = pAfter;  // before the first larger pen, or at the tail
    pPen->pPrev = pAfter->pPrev;
    pAfter->pPrev->pNext = pPen;
    pAfter->pPrev = pPen;
    if (nPen < (*ppHead)->nPen) *ppHead = pPen;
    return pPen;
}
