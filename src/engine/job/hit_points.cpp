#include <cmath>

#include "engine/job/path_prep.h"
#include "engine/model/pen_list.h"

void MakeHitPoints(int nRange, PenNode* pPen) {
    if (nRange <= 0 || pPen == nullptr || pPen->pFirstPath == nullptr) return;
    PathNode* pPath = pPen->pFirstPath;
    do {
        const double dw = pPath->dMaxX - pPath->dMinX;
        const double dh = pPath->dMaxY - pPath->dMinY;
        if (std::isfinite(dw) && std::isfinite(dh) && std::isfinite(pPath->dMinX) && std::isfinite(pPath->dMinY) &&
            dw < nRange && dh < nRange) {
            const int w = static_cast<int>(dw);
            const int h = static_cast<int>(dh);
            const int nHalfW = w / 2;  // whole units, as the hit test counts them
            const int nHalfH = h / 2;
            const double x = pPath->dMinX + nHalfW;
            const double y = pPath->dMinY + nHalfH;
            PathNode* pSegOwner = pPath;
            FreeSegRing(&pSegOwner);  // frees the segments, keeps the path
            AppendSeg(pPath, x, y, x, y);
            pPath->bHitPoint = 1;
            pPath->bClosed = 0;
            pPath->dMinX = pPath->dMaxX = x;
            pPath->dMinY = pPath->dMaxY = y;
        }
        pPath = pPath->pNext;
    } while (pPath != pPen->pFirstPath);
}
