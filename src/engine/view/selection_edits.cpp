// Edits of the paths a selection rectangle or lasso holds: the preview copy, the
// extraction into a pen of its own, moving, fitting and rotating pens, and what a
// move or a rotation does to the drawing at the release.
#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/view/tools/tool_hits.h"
#include "engine/view/view_model.h"
#include "layout/work_method.h"

namespace {

// A coordinate truncated towards zero to a whole number, limited so that sums of
// two stay exact (NaN gives 0).
int64_t TruncCoord(double v) {
    constexpr double kLimit = 4.0e15;
    if (std::isnan(v)) return 0;
    if (v >= kLimit) return static_cast<int64_t>(kLimit);
    if (v <= -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}

// Calls f(path) for every path of every pen of the ring.
template <typename F>
void ForEachPath(PenNode* pFirst, F&& f) {
    if (pFirst == nullptr) return;
    PenNode* pPen = pFirst;
    do {
        if (PathNode* pPath = pPen->pFirstPath) {
            do {
                f(pPath);
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != pFirst);
}

// Calls f(x, y) on both end points of every segment of the path.
template <typename F>
void ForEachEnd(PathNode* pPath, F&& f) {
    if (SegNode* pSeg = pPath->pFirstSeg) {
        do {
            f(pSeg->x1, pSeg->y1);
            f(pSeg->x2, pSeg->y2);
            pSeg = pSeg->pNext;
        } while (pSeg != pPath->pFirstSeg);
    }
}

// Sets the path's box to its segment end points.
void UpdatePathBox(PathNode* pPath) {
    if (pPath->pFirstSeg == nullptr) return;
    GetSegRingBounds(pPath->pFirstSeg, &pPath->dMinX, &pPath->dMinY, &pPath->dMaxX, &pPath->dMaxY);
}

}  // namespace

bool CViewModel::PathInside(const PathNode* pPath, const CPolygonRegion& region, double dOffset) {
    const SegNode* pSeg = pPath->pFirstSeg;
    if (pSeg == nullptr) return true;  // no start point lies outside
    do {
        if (!region.Contains(TruncCoord(pSeg->x1 + dOffset), TruncCoord(pSeg->y1 + dOffset))) return false;
        pSeg = pSeg->pNext;
    } while (pSeg != pPath->pFirstSeg);
    return true;
}

std::vector<IntPoint> CViewModel::RectCorners(const CDRect& rc) {
    const int64_t x1 = TruncCoord(rc.x1), y1 = TruncCoord(rc.y1), x2 = TruncCoord(rc.x2), y2 = TruncCoord(rc.y2);
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

std::vector<IntPoint> CViewModel::TruncPoints(const CDPoint* pPoints, size_t nCount) {
    std::vector<IntPoint> out(nCount);
    for (size_t i = 0; i < nCount; ++i) out[i] = IntPoint{TruncCoord(pPoints[i].x), TruncCoord(pPoints[i].y)};
    return out;
}

void CViewModel::CollectPathsInPolygon(const IntPoint* pPoints, size_t nCount) {
    FreePenList(m_sel.PreviewAddress());
    const CPolygonRegion region(pPoints, nCount, FillRule::Winding);
    if (region.IsEmpty()) return;
    const double dOffset = kPenMargin / static_cast<double>(m_geo.Zoom());
    PenNode* pPreview = nullptr;
    ForEachPath(m_pens.Get(), [&](PathNode* pPath) {
        if (!PathInside(pPath, region, dOffset)) return;
        if (pPreview == nullptr) pPreview = AppendPen(m_sel.PreviewAddress(), 0);
        PathNode* pCopy = nullptr;
        CopyPath(pPath, &pCopy);
        RingAppend(&pPreview->pFirstPath, pCopy);
    });
}

void CViewModel::ResetEmptiedPenRecord(uint16_t nPen) {
    if (nPen >= kParamRecordCount) return;
    ParamRecord& r = m_pParams[nPen];
    r.nNo = nPen;
    r.nMethod = MethodCode(WorkMethod::kPenOutline);
    r.nSweep = 1;
    r.fOutlineSpeed = r.fCarveSpeed = 0.0f;
    r.fIncline = 0.0f;
    r.nPrecision = static_cast<uint16_t>(std::clamp(m_pDoc->m_dUnitsPerInch, 0.0, 65535.0));
    r.nDepthMost = r.nDepthLeast = 0;
    r.fRepair = 0.0f;
    r.bHitPoint = 1;
    r.fHitTime = 0.0f;
    r.fHitRange = 0.0f;
    r.nBlockCount = 0;
    m_pDoc->m_pParams[nPen] = r;
    // Its extra fields go back to unset with it.
    if (nPen < m_arrExtras.size()) m_arrExtras[nPen] = RecordExtras();
    if (nPen < m_pDoc->m_arrExtras.size()) m_pDoc->m_arrExtras[nPen] = RecordExtras();
}

int CViewModel::ExtractPathsToNewPen(const IntPoint* pPoints, size_t nCount) {
    if (!m_arrPenColors.empty() && m_arrPenColors.back().nPen >= static_cast<uint32_t>(kLastPenNumber)) {
        Ask().ShowMessage(IText(kMessageSegment, kMsgPenNumberTooHigh));
        return 0;
    }
    const CPolygonRegion region(pPoints, nCount, FillRule::Winding);
    if (region.IsEmpty() || m_pens.Get() == nullptr) return 0;
    const double dOffset = kPenMargin / static_cast<double>(m_geo.Zoom());

    // The pens as they are now, so that emptied pens can leave the ring on the way.
    std::vector<PenNode*> pens;
    for (PenNode* p = m_pens.Get();;) {
        pens.push_back(p);
        p = p->pNext;
        if (p == m_pens.Get()) break;
    }
    PenNode* pNew = nullptr;      // copies of the taken paths
    PenNode* pRemoved = nullptr;  // the taken paths themselves, for Undo PLT
    size_t k = 0;                 // index of the pen's record in the pen colour table
    for (PenNode* pPen : pens) {
        const uint16_t nOld = k < m_arrPenColors.size() ? static_cast<uint16_t>(m_arrPenColors[k].nPen) : pPen->nPen;
        const size_t nPaths = RingCount(pPen->pFirstPath);
        PathNode* pPath = pPen->pFirstPath;
        for (size_t i = 0; i < nPaths; ++i) {
            PathNode* pNext = pPath->pNext;
            if (PathInside(pPath, region, dOffset)) {
                RingUnlink(&pPen->pFirstPath, pPath);
                pPath->bHitPoint = -static_cast<int32_t>(nOld);
                PathNode* pCopy = nullptr;
                CopyPath(pPath, &pCopy);
                if (pNew == nullptr) {
                    pNew = new PenNode();
                    pNew->pPrev = pNew->pNext = pNew;
                    pRemoved = new PenNode();
                    pRemoved->pPrev = pRemoved->pNext = pRemoved;
                }
                RingAppend(&pNew->pFirstPath, pCopy);
                RingAppend(&pRemoved->pFirstPath, pPath);
            }
            pPath = pNext;
        }
        if (pPen->pFirstPath == nullptr && nPaths > 0) {
            RingUnlink(m_pens.Address(), pPen);
            delete pPen;
            if (k < m_arrPenColors.size()) m_arrPenColors.erase(m_arrPenColors.begin() + static_cast<ptrdiff_t>(k));
            ResetEmptiedPenRecord(nOld);
        } else {
            ++k;
        }
    }
    if (pNew == nullptr) return 0;

    const uint32_t nLast = m_arrPenColors.empty() ? 0 : m_arrPenColors.back().nPen;
    const auto nNumber = static_cast<uint16_t>(nLast > 256 ? nLast + 1 : kFirstExtractPen);
    pNew->nPen = pRemoved->nPen = nNumber;
    pNew->nExtracted = 1;
    RingAppend(m_pens.Address(), pNew);
    PenColor pc;
    pc.crColor = 0;
    pc.nPen = nNumber;
    pc.nOrder = static_cast<uint32_t>(m_arrPenColors.size() + 1);
    pc.strName = IText(kPenColorSegment, kPenUnnamed);
    m_arrPenColors.push_back(std::move(pc));
    RingAppend(m_removed.Address(), pRemoved);
    return 1;
}

void CViewModel::TranslatePens(PenNode* pFirst, int64_t dx, int64_t dy) {
    const auto fx = static_cast<double>(dx), fy = static_cast<double>(dy);
    ForEachPath(pFirst, [&](PathNode* pPath) {
        pPath->dMinX += fx;
        pPath->dMaxX += fx;
        pPath->dMinY += fy;
        pPath->dMaxY += fy;
        ForEachEnd(pPath, [&](double& x, double& y) {
            x += fx;
            y += fy;
        });
    });
}

void CViewModel::FitPensToRect(PenNode* pFirst, double x1, double y1, double x2, double y2) {
    if (pFirst == nullptr) return;
    double dMinX = 0, dMinY = 0, dMaxX = 0, dMaxY = 0;
    GetPenListBounds(pFirst, &dMinX, &dMinY, &dMaxX, &dMaxY);
    // A drawing without width or height is placed at the rectangle's edge.
    const double fx = dMaxX > dMinX ? (x2 - x1) / (dMaxX - dMinX) : 0.0;
    const double fy = dMaxY > dMinY ? (y2 - y1) / (dMaxY - dMinY) : 0.0;
    ForEachPath(pFirst, [&](PathNode* pPath) {
        ForEachEnd(pPath, [&](double& x, double& y) {
            x = x1 + (x - dMinX) * fx;
            y = y1 + (y - dMinY) * fy;
        });
        UpdatePathBox(pPath);
    });
}

void CViewModel::RotatePens(CDPoint c, CDPoint p, CDPoint q, PenNode* pFirst, IntPoint* pPoints, size_t nCount) {
    // Angle of the ray c->v, the y axis pointing down; a ray of no length has none.
    auto angle = [&](const CDPoint& v, double& a) {
        const double dx = v.x - c.x, dy = v.y - c.y;
        const double r = std::hypot(dx, dy);
        if (!(r > 0.0) || !std::isfinite(r)) return false;
        a = std::acos(std::clamp(dx / r, -1.0, 1.0));
        if (v.y < c.y) a = -a;
        return true;
    };
    double ap = 0.0, aq = 0.0;
    if (!angle(p, ap) || !angle(q, aq)) return;
    const double theta = aq - ap;
    if (theta == 0.0) return;
    // The turn through its reference point c + 10000 (cos, sin).
    const double rx = c.x + 10000.0 * std::cos(theta), ry = c.y + 10000.0 * std::sin(theta);
    const double dCos = (rx - c.x) * 0.0001, dSin = (ry - c.y) * 0.0001;
    auto turn = [&](double& x, double& y) {
        const double dx = x - c.x, dy = y - c.y;
        x = c.x + dx * dCos - dy * dSin;
        y = c.y + dx * dSin + dy * dCos;
    };
    ForEachPath(pFirst, [&](PathNode* pPath) {
        ForEachEnd(pPath, turn);
        UpdatePathBox(pPath);
    });
    for (size_t i = 0; i < nCount; ++i) {
        auto x = static_cast<double>(pPoints[i].x), y = static_cast<double>(pPoints[i].y);
        turn(x, y);
        pPoints[i] = IntPoint{TruncCoord(x), TruncCoord(y)};
    }
}

void CViewModel::ApplyMove(bool bLasso) {
    CCorvexaDoc& doc = *m_pDoc;
    int64_t dx = 0, dy = 0;
    if (bLasso) {
        if (m_sel.LassoCopy().empty() || doc.m_arrGroupPoints.empty()) return;
        const std::vector<IntPoint> copy = TruncPoints(m_sel.LassoCopy().data(), m_sel.LassoCopy().size());
        if (ExtractPathsToNewPen(copy.data(), copy.size()) == 0) return;
        dx = TruncCoord(doc.m_arrGroupPoints[0].x - static_cast<double>(copy[0].x));
        dy = TruncCoord(doc.m_arrGroupPoints[0].y - static_cast<double>(copy[0].y));
    } else {
        if (doc.m_arrGroupRects.empty()) return;
        const std::vector<IntPoint> corners = RectCorners(m_sel.FirstRectAtPress());
        if (ExtractPathsToNewPen(corners.data(), corners.size()) == 0) return;
        dx = TruncCoord(doc.m_arrGroupRects[0].x1 - static_cast<double>(corners[0].x));
        dy = TruncCoord(doc.m_arrGroupRects[0].y1 - static_cast<double>(corners[0].y));
    }
    if (dx == 0 && dy == 0) return;
    PenNode* pPen = m_pens.Get()->pPrev;  // the new pen
    RingUnlink(m_pens.Address(), pPen);
    TranslatePens(pPen, dx, dy);
    double dMinX = 0, dMinY = 0, dMaxX = 0, dMaxY = 0;
    GetPenListBounds(pPen, &dMinX, &dMinY, &dMaxX, &dMaxY);
    if (dMinX < 0.0 || dMinY < 0.0)
        TranslatePens(pPen, dMinX < 0.0 ? TruncCoord(-dMinX) : 0, dMinY < 0.0 ? TruncCoord(-dMinY) : 0);
    RingAppend(m_pens.Address(), pPen);
}

void CViewModel::ApplyRotation(IntPoint p, IntPoint q) {
    CCorvexaDoc& doc = *m_pDoc;
    if (m_sel.LassoCopy().empty()) return;
    std::vector<IntPoint> lasso = TruncPoints(m_sel.LassoCopy().data(), m_sel.LassoCopy().size());
    if (ExtractPathsToNewPen(lasso.data(), lasso.size()) == 0) return;

    const double m = kPenMargin / static_cast<double>(m_geo.Zoom());
    const CDPoint c(static_cast<double>(TruncCoord(m_sel.Pivot().x)), static_cast<double>(TruncCoord(m_sel.Pivot().y)));
    const CDPoint pp(static_cast<double>(p.x), static_cast<double>(p.y));
    const CDPoint qq(static_cast<double>(q.x), static_cast<double>(q.y));
    PenNode* pPen = m_pens.Get()->pPrev;  // the new pen
    RingUnlink(m_pens.Address(), pPen);
    RotatePens(CDPoint(c.x - m, c.y - m), CDPoint(pp.x - m, pp.y - m), CDPoint(qq.x - m, qq.y - m), pPen, nullptr, 0);
    RingAppend(m_pens.Address(), pPen);
    RotatePens(c, pp, qq, nullptr, lasso.data(), lasso.size());
    m_sel.LassoCopy().clear();
    for (const IntPoint& pt : lasso) m_sel.LassoCopy().emplace_back(static_cast<double>(pt.x), static_cast<double>(pt.y));
    doc.m_arrGroupPoints = m_sel.LassoCopy();

    // The box of the turned lasso; a part turned past the left or top edge moves
    // everything back in, the pivot with the selection.
    CDRect box = view_hits::PointsBox(lasso);
    bool bExtents = false;
    if (box.x1 < 0.0 || box.y1 < 0.0) {
        const int64_t sx = box.x1 < 0.0 ? -TruncCoord(box.x1) : 0, sy = box.y1 < 0.0 ? -TruncCoord(box.y1) : 0;
        TranslatePens(m_pens.Get(), sx, sy);
        TranslatePens(m_removed.Get(), sx, sy);
        for (CDPoint& pt : m_sel.LassoCopy()) pt = CDPoint(pt.x + static_cast<double>(sx), pt.y + static_cast<double>(sy));
        doc.m_arrGroupPoints = m_sel.LassoCopy();
        box = CDRect(box.x1 + static_cast<double>(sx), box.y1 + static_cast<double>(sy), box.x2 + static_cast<double>(sx),
                     box.y2 + static_cast<double>(sy));
        m_sel.SetPivot(CDPoint(m_sel.Pivot().x + static_cast<double>(sx), m_sel.Pivot().y + static_cast<double>(sy)));
        m_geo.SetExtents(m_geo.ExtentW() + static_cast<double>(sx), m_geo.ExtentH() + static_cast<double>(sy));
        bExtents = sx != 0 || sy != 0;
    }
    if (box.x2 > m_geo.ExtentW()) {
        m_geo.SetExtents(box.x2, m_geo.ExtentH());
        bExtents = true;
    }
    if (box.y2 > m_geo.ExtentH()) {
        m_geo.SetExtents(m_geo.ExtentW(), box.y2);
        bExtents = true;
    }
    m_sel.SetRotateBox(box);
    if (bExtents) SetScrollSizesExact();

    double dMinX = 0, dMinY = 0, dMaxX = 0, dMaxY = 0;
    GetPenListBounds(m_pens.Get(), &dMinX, &dMinY, &dMaxX, &dMaxY);
    if (dMinX < 0.0 || dMinY < 0.0) {
        const double fx = dMinX < 0.0 ? -dMinX : 0.0, fy = dMinY < 0.0 ? -dMinY : 0.0;
        TranslatePens(m_pens.Get(), TruncCoord(fx), TruncCoord(fy));
        for (CDPoint& pt : m_sel.LassoCopy()) pt = CDPoint(pt.x + fx, pt.y + fy);
        doc.m_arrGroupPoints = m_sel.LassoCopy();
        m_sel.SetRotateBox(CDRect(box.x1 + fx, box.y1 + fy, box.x2 + fx, box.y2 + fy));
        m_sel.SetPivot(CDPoint(m_sel.Pivot().x + fx, m_sel.Pivot().y + fy));
    }
}
