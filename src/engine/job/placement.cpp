#include "engine/job/placement.h"

#include <utility>

#include "engine/formats/pen_walk.h"
#include "engine/model/pen_list.h"
#include "layout/work_method.h"

namespace {

void TranslatePath(PathNode* pPath, double dx, double dy) {
    pPath->dMinX += dx;
    pPath->dMaxX += dx;
    pPath->dMinY += dy;
    pPath->dMaxY += dy;
    ForEachSeg(pPath, [&](SegNode* s) {
        s->x1 += dx;
        s->x2 += dx;
        s->y1 += dy;
        s->y2 += dy;
    });
}

// Closes one ring level: walks the forward links from pHead until they come back
// to it or end, and links the last node back to the head.
template <typename Node>
void CloseRing(Node* pHead) {
    if (pHead == nullptr) return;
    Node* p = pHead;
    while (p->pNext != nullptr && p->pNext != pHead) {
        p->pNext->pPrev = p;
        p = p->pNext;
    }
    p->pNext = pHead;
    pHead->pPrev = p;
}

}  // namespace

void TranslatePenList(PenNode* pHead, double dx, double dy) {
    ForEachPath(pHead, [&](PenNode*, PathNode* pPath) { TranslatePath(pPath, dx, dy); });
}

void TranslatePaths(PenNode* pPen, PathNode* pFrom, double dx, double dy) {
    if (pPen == nullptr || pFrom == nullptr || pPen->pFirstPath == nullptr) return;
    PathNode* pPath = pFrom;
    do {
        TranslatePath(pPath, dx, dy);
        pPath = pPath->pNext;
    } while (pPath != pPen->pFirstPath);
}

void CloseRings(PenNode* pHead) {
    if (pHead == nullptr) return;
    CloseRing(pHead);
    PenNode* pPen = pHead;
    do {
        CloseRing(pPen->pFirstPath);
        if (PathNode* pFirst = pPen->pFirstPath) {
            PathNode* pPath = pFirst;
            do {
                CloseRing(pPath->pFirstSeg);
                pPath = pPath->pNext;
            } while (pPath != pFirst);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
}

void RecomputePathBoxes(PenNode* pPen) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return;
    PathNode* pPath = pPen->pFirstPath;
    do {
        GetSegRingBounds(pPath->pFirstSeg, &pPath->dMinX, &pPath->dMinY, &pPath->dMaxX, &pPath->dMaxY);
        pPath = pPath->pNext;
    } while (pPath != pPen->pFirstPath);
}

void PlaceJob(JobHeader& header, PenNode* pJob, int nAnchor, double x0, double y0, double x1, double y1, double sx, double sy) {
    if (pJob == nullptr || pJob->pFirstPath == nullptr || pJob->pFirstPath->pFirstSeg == nullptr) return;
    const double dWidth = (x1 - x0) / sx;
    const double dHeight = (y1 - y0) / sy;
    header.dWidth = dWidth;
    header.dHeight = dHeight;
    header.nZero0 = 0;
    header.pExtension = nullptr;
    header.nZero248[0] = header.nZero248[1] = 0;

    const int nCol = (nAnchor - 1) % 3;  // 0 left, 1 middle, 2 right
    const int nRow = (nAnchor - 1) / 3;  // 0 top, 1 middle, 2 bottom
    const double rx = nCol == 0 ? x0 : nCol == 1 ? (x0 + x1) / 2 : x1;
    const double ry = nRow == 0 ? y0 : nRow == 1 ? (y0 + y1) / 2 : y1;

    double dXOffset = 0.0, dYOffset = 0.0;
    bool bNegX = false, bNegY = false;
    switch (nAnchor) {
        case 1: break;
        case 2: dXOffset = -dWidth / 2; break;
        case 3: bNegX = true; break;
        case 4: dYOffset = -dHeight / 2; bNegY = true; break;
        case 5: dXOffset = -dWidth / 2; dYOffset = -dHeight / 2; bNegY = true; break;
        case 6: dYOffset = -dHeight / 2; bNegX = bNegY = true; break;
        case 7: bNegY = true; break;
        case 8: dXOffset = -dWidth / 2; bNegY = true; break;
        case 9: bNegX = bNegY = true; break;
        default: break;
    }
    header.dXOffset = dXOffset;
    header.dYOffset = dYOffset;

    const double fx = bNegX ? -1.0 : 1.0;
    const double fy = bNegY ? -1.0 : 1.0;
    auto mapX = [&](double x) { return fx * ((x - rx) / sx); };
    auto mapY = [&](double y) { return fy * ((y - ry) / sy); };
    ForEachPath(pJob, [&](PenNode*, PathNode* pPath) {
        double minX = mapX(pPath->dMinX), maxX = mapX(pPath->dMaxX);
        double minY = mapY(pPath->dMinY), maxY = mapY(pPath->dMaxY);
        if (bNegX) std::swap(minX, maxX);
        if (bNegY) std::swap(minY, maxY);
        pPath->dMinX = minX;
        pPath->dMaxX = maxX;
        pPath->dMinY = minY;
        pPath->dMaxY = maxY;
        if (pPath->bHitPoint != 1) pPath->bHitPoint = 0;
        ForEachSeg(pPath, [&](SegNode* s) {
            s->x1 = mapX(s->x1);
            s->y1 = mapY(s->y1);
            s->x2 = mapX(s->x2);
            s->y2 = mapY(s->y2);
            s->z1 = s->z2 = 0.0;
        });
    });
    PenNode* pPen = pJob;
    do {
        pPen->nExtracted = 0;
        pPen = pPen->pNext;
    } while (pPen != pJob);
}

void MirrorJob(PenNode* pJob, double dAxis) {
    ForEachPath(pJob, [&](PenNode*, PathNode* pPath) {
        const double minX = dAxis - pPath->dMaxX;
        const double maxX = dAxis - pPath->dMinX;
        pPath->dMinX = minX;
        pPath->dMaxX = maxX;
        ForEachSeg(pPath, [&](SegNode* s) {
            s->x1 = dAxis - s->x1;
            s->x2 = dAxis - s->x2;
        });
    });
}

int AnchorSortMode(int nAnchor) {
    SortMode mode = SortMode::kHighYLowX;
    switch (nAnchor) {
        case 1: case 2: mode = SortMode::kLowYLowX; break;
        case 3: mode = SortMode::kLowYHighX; break;
        case 6: case 9: mode = SortMode::kHighYHighX; break;
        default: break;
    }
    return SortModeCode(mode);
}
