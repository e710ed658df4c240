#include "support/builders.h"

#include <vector>

PathNode* MakePath(PenNode* pPen, std::initializer_list<Pt> points, bool bClosed) {
    PathNode* pPath = AppendPath(pPen);
    pPath->bClosed = bClosed ? 1 : 0;
    std::vector<Pt> pts(points);
    if (pts.size() == 1) pts.push_back(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) AppendSeg(pPath, pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second);
    return pPath;
}

PenNode* MakePen(PenNode** ppHead, uint16_t nPen, std::initializer_list<Pt> points, bool bClosed) {
    PenNode* pPen = AppendPen(ppHead, nPen);
    MakePath(pPen, points, bClosed);
    return pPen;
}
