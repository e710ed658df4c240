#include "engine/view/tools/tool_hits.h"

#include "engine/util/box_of_points.h"
#include "engine/view/view_model.h"

namespace view_hits {

PixelRect HandleSquare(int nCode, const PixelRect& r) {
    const int64_t S = kHandleSize, mx = (r.l + r.r) / 2, my = (r.t + r.b) / 2;
    switch (nCode) {
    case kHandleTopLeft: return {r.l, r.t, r.l + S, r.t + S};
    case kHandleTopRight: return {r.r - S, r.t, r.r, r.t + S};
    case kHandleBottomRight: return {r.r - S, r.b - S, r.r, r.b};
    case kHandleBottomLeft: return {r.l, r.b - S, r.l + S, r.b};
    case kHandleTop: return {mx - S / 2, r.t, mx + S / 2, r.t + S};
    case kHandleRight: return {r.r - S, my - S / 2, r.r, my + S / 2};
    case kHandleBottom: return {mx - S / 2, r.b - S, mx + S / 2, r.b};
    case kHandleLeft: return {r.l, my - S / 2, r.l + S, my + S / 2};
    default: return {0, 0, 0, 0};
    }
}

bool PolygonRange(const CCorvexaDoc& doc, size_t nIndex, size_t& nFirst, size_t& nCount) {
    size_t nStart = 0;
    for (size_t i = 0; i < nIndex && i < doc.m_arrGroupPointCounts.size(); ++i)
        nStart += static_cast<size_t>(std::max(0, doc.m_arrGroupPointCounts[i]));
    if (nIndex >= doc.m_arrGroupPointCounts.size()) return false;
    nFirst = std::min(nStart, doc.m_arrGroupPoints.size());
    nCount = std::min(static_cast<size_t>(std::max(0, doc.m_arrGroupPointCounts[nIndex])),
                      doc.m_arrGroupPoints.size() - nFirst);
    return true;
}

std::vector<IntPoint> ZoomedPoints(const CDPoint* pPoints, size_t nCount, double z) {
    std::vector<IntPoint> out(nCount);
    for (size_t i = 0; i < nCount; ++i) out[i] = IntPoint{TruncPixel(z * pPoints[i].x), TruncPixel(z * pPoints[i].y)};
    return out;
}

CDRect PointsBox(const std::vector<IntPoint>& pts) {
    BoxOfPoints<double> box(static_cast<double>(pts[0].x), static_cast<double>(pts[0].y));
    for (const IntPoint& p : pts) box.Add(static_cast<double>(p.x), static_cast<double>(p.y));
    return CDRect(box.minX, box.minY, box.maxX, box.maxY);
}

bool PointerTrack::Step(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, int& dx, int& dy) {
    const bool bOutside = pt.x < 0 || pt.y < 0 || pt.x >= vp.cw || pt.y >= vp.ch;
    if (bOutside) {
        if (m_bInside) {
            m_ptExit = pt;
            m_bInside = false;
            ctx.StopAutoScroll();
        }
        return false;
    }
    const CanvasPoint from = m_bInside ? ctx.LastPoint() : m_ptExit;
    m_bInside = true;
    dx = pt.x - from.x;
    dy = pt.y - from.y;
    return true;
}

void AutoScrollAxis(double s, double c, double lo, double hi, double& step, int& ns) {
    step = 0.0;
    ns = static_cast<int>(s);
    if (s > lo) {
        if (lo > kAutoScrollStep) {
            step = -kAutoScrollStep;
            ns = static_cast<int>(s) - kAutoScrollStep;
        } else {
            step = -lo;
            ns = 0;
        }
    }
    if (s + c < hi) {
        step = kAutoScrollStep;
        ns = static_cast<int>(s) + kAutoScrollStep;
    }
}

}  // namespace view_hits
