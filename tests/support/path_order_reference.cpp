#include "support/path_order_reference.h"

#include <cfloat>

#include "engine/model/pen_list.h"

namespace {

double Dist2(double ax, double ay, double bx, double by) {
    const double dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

}  // namespace

void OrderPathsByEveryDistance(PenNode* pPen) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return;
    PathNode* pHead = pPen->pFirstPath;
    PathNode* c = pHead;
    // The remaining paths are the part of the ring after c, in their first order.
    while (c->pNext != pHead) {
        const SegNode* cf = c->pFirstSeg;
        const SegNode* cl = cf->pPrev;
        double dBest = DBL_MAX;
        PathNode* pBest = nullptr;
        for (PathNode* p = c->pNext; p != pHead; p = p->pNext) {
            const SegNode* pf = p->pFirstSeg;
            const SegNode* pl = pf->pPrev;
            const double d[4] = {Dist2(pf->x1, pf->y1, cf->x1, cf->y1), Dist2(pf->x1, pf->y1, cl->x2, cl->y2),
                                 Dist2(pl->x2, pl->y2, cf->x1, cf->y1), Dist2(pl->x2, pl->y2, cl->x2, cl->y2)};
            for (double v : d) {
                if (v < dBest) {
                    dBest = v;
                    pBest = p;
                }
            }
        }
        if (pBest == nullptr) pBest = c->pNext;
        if (pBest != c->pNext) {
            pBest->pPrev->pNext = pBest->pNext;
            pBest->pNext->pPrev = pBest->pPrev;
            pBest->pPrev = c;
            pBest->pNext = c->pNext;
            c->pNext->pPrev = pBest;
            c->pNext = pBest;
        }
        c = pBest;
    }
}
