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
