// Walks over the rings of a pen list in ring order.
#pragma once

#include "engine/model/pen_list.h"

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
