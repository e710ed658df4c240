// The mouse tools of the view: presses, moves and releases in each tool, the hit
// tests and their pixel thresholds, auto-scrolling, the pointer shapes, the tool
// commands, the context menu's opening and Remove Block.
#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/view/view_model.h"
#include "layout/work_method.h"

namespace {

// Point-in-rectangle with the left and top edges inside, the right and bottom outside.
bool InRect(int64_t l, int64_t t, int64_t r, int64_t b, CanvasPoint p) { return p.x >= l && p.x < r && p.y >= t && p.y < b; }

CanvasPoint Logical(CanvasPoint pt, const ViewPort& vp) { return CanvasPoint{pt.x + vp.sx, pt.y + vp.sy}; }

// A rectangle's edges times the zoom, truncated (logical pixels).
struct PixelRect {
    int64_t l, t, r, b;
};
PixelRect Zoomed(const CDRect& rc, double z) {
    return PixelRect{TruncPixel(z * rc.x1), TruncPixel(z * rc.y1), TruncPixel(z * rc.x2), TruncPixel(z * rc.y2)};
}

// The square of handle nCode inside a rectangle (logical pixels).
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
bool InHandle(int nCode, const PixelRect& r, CanvasPoint p) {
    const PixelRect h = HandleSquare(nCode, r);
    return InRect(h.l, h.t, h.r, h.b, p);
}

// The points of polygon nIndex of the document's lists, as [first, first + count).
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

// Polygon points times the zoom, truncated (logical pixels).
std::vector<IntPoint> ZoomedPoints(const CDPoint* pPoints, size_t nCount, double z) {
    std::vector<IntPoint> out(nCount);
    for (size_t i = 0; i < nCount; ++i) out[i] = IntPoint{TruncPixel(z * pPoints[i].x), TruncPixel(z * pPoints[i].y)};
    return out;
}

}  // namespace

Prompts& CViewModel::Ask() {
    static QuietPrompts quiet;
    return m_pPrompts != nullptr ? *m_pPrompts : quiet;
}

ViewEffects CViewModel::TakeEffects() {
    ViewEffects fx = m_fx;
    m_fx = ViewEffects{};
    return fx;
}

void CViewModel::SetScrollSizesExact() {
    SetScrollSizesFromZoom(0);
    m_fx.bScrollSizes = true;
}

void CViewModel::GrowExtents(double dRight, double dBottom) {
    if (!(dRight > m_dWidthExt) && !(dBottom > m_dHeightExt)) return;
    if (dRight > m_dWidthExt) m_dWidthExt = dRight;
    if (dBottom > m_dHeightExt) m_dHeightExt = dBottom;
    SetScrollSizesExact();
}

void CViewModel::StartAutoScroll() {
    if (!m_bTimerRunning) m_fx.bStartTimer = true;
    m_bTimerRunning = true;
}

void CViewModel::StopAutoScroll() {
    if (m_bTimerRunning) m_fx.bStopTimer = true;
    m_bTimerRunning = false;
    m_bAutoScroll = false;
}

void CViewModel::ClearImportFrame() { m_bImportFrame = false; }

void CViewModel::RefitImport(const CDRect& rc) {
    if (m_pPenList == nullptr) return;
    PenNode* pPen = m_pPenList->pPrev;
    RingUnlink(&m_pPenList, pPen);
    const double m = m_pDoc->m_nDocKind == DocKind::Vector ? kPenMargin / static_cast<double>(m_fZoom) : 0.0;
    FitPensToRect(pPen, rc.x1 - m, rc.y1 - m, rc.x2 - m, rc.y2 - m);
    RingAppend(&m_pPenList, pPen);
}

void CViewModel::SetRect(size_t nIndex, const CDRect& rc) {
    std::vector<CDRect>& rects = m_pDoc->m_arrGroupRects;
    if (nIndex >= rects.size()) return;
    rects[nIndex] = rc;
    if (m_bImportFrame && nIndex + 1 == rects.size()) RefitImport(rc);
}

void CViewModel::MovePreview(double dx, double dy) {
    PenNode* pPen = m_pPreviewPens;
    if (pPen == nullptr || (dx == 0.0 && dy == 0.0)) return;
    do {
        if (PathNode* pPath = pPen->pFirstPath) {
            do {
                if (SegNode* pSeg = pPath->pFirstSeg) {
                    do {
                        pSeg->x1 += dx;
                        pSeg->y1 += dy;
                        pSeg->x2 += dx;
                        pSeg->y2 += dy;
                        pSeg = pSeg->pNext;
                    } while (pSeg != pPath->pFirstSeg);
                }
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != m_pPreviewPens);
}

bool CViewModel::InPivotSquare(CanvasPoint p) const {
    const double z = m_fZoom;
    return InRect(TruncPixel(z * m_ptPivot.x - kPivotHalf), TruncPixel(z * m_ptPivot.y - kPivotHalf),
                  TruncPixel(z * m_ptPivot.x + kPivotHalf), TruncPixel(z * m_ptPivot.y + kPivotHalf), p);
}

bool CViewModel::InBoxCorner(CanvasPoint p) const {
    const PixelRect r = Zoomed(m_rcRotateBox, m_fZoom);
    const int64_t S = kRotationMarkSize;
    return InRect(r.l, r.t, r.l + S, r.t + S, p) || InRect(r.r - S, r.t, r.r, r.t + S, p) ||
           InRect(r.r - S, r.b - S, r.r, r.b, p) || InRect(r.l, r.b - S, r.l + S, r.b, p);
}

// ---- Presses ----

ViewEffects CViewModel::OnLButtonDown(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    if (nKind != DocKind::Vector && nKind != DocKind::Bitmap) return TakeEffects();
    if (!m_bImportPending) m_fx.bCapture = true;
    ++m_nPressCount;
    m_ptPress = m_ptLast = pt;
    m_nHandle = kHandleNone;
    m_nHitIndex = -1;
    m_bButtonDown = true;
    if (m_nTool == ViewTool::AdjustLine) PressAdjustLine(pt, vp);
    if (m_nTool == ViewTool::AdjustRect) PressAdjustRect(pt, vp);
    if (nKind == DocKind::Bitmap && m_nTool == ViewTool::Line) PressBitmapLine(pt, vp);
    if (nKind == DocKind::Vector) {
        if (m_nTool == ViewTool::Line) PressVectorLine(pt, vp);
        if (m_nTool == ViewTool::Arrow) PressArrow(pt, vp);
        // Preview collection for a rotation or a lasso move.
        if (!m_bImportFrame && m_pPreviewPens == nullptr && !m_bDraggingPivot &&
            (m_bRotating || m_nTool == ViewTool::AdjustLine) && !m_arrLassoCopy.empty()) {
            const std::vector<IntPoint> lasso = TruncPoints(m_arrLassoCopy.data(), m_arrLassoCopy.size());
            CollectPathsInPolygon(lasso.data(), lasso.size());
            if (m_bRotating) {
                FreePenList(&m_pRotateBase);
                if (PenNode* p = m_pPreviewPens) {
                    do {
                        CopyPenAppend(p, &m_pRotateBase);
                        p = p->pNext;
                    } while (p != m_pPreviewPens);
                }
            }
        }
    }
    return TakeEffects();
}

void CViewModel::PressAdjustLine(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    const CDPoint m = ClientToModel(pt, vp);
    const IntPoint t{static_cast<int64_t>(TruncPixel(m.x)), static_cast<int64_t>(TruncPixel(m.y))};
    for (size_t i = 0; i < doc.m_arrGroupPointCounts.size(); ++i) {
        size_t nFirst = 0, nCount = 0;
        if (!PolygonRange(doc, i, nFirst, nCount)) break;
        const std::vector<IntPoint> pts = TruncPoints(doc.m_arrGroupPoints.data() + nFirst, nCount);
        if (!CPolygonRegion(pts, FillRule::Winding).Contains(t.x, t.y)) continue;
        m_nHandle = kHandleMove;
        m_nHitIndex = static_cast<int>(i);
        if (doc.m_nDocKind == DocKind::Bitmap) {
            m_arrSavedPolygon.clear();
            for (const IntPoint& p : pts) m_arrSavedPolygon.emplace_back(static_cast<double>(p.x), static_cast<double>(p.y));
        } else {
            CDRect box(static_cast<double>(pts[0].x), static_cast<double>(pts[0].y), static_cast<double>(pts[0].x),
                       static_cast<double>(pts[0].y));
            for (const IntPoint& p : pts) {
                box.x1 = std::min(box.x1, static_cast<double>(p.x));
                box.y1 = std::min(box.y1, static_cast<double>(p.y));
                box.x2 = std::max(box.x2, static_cast<double>(p.x));
                box.y2 = std::max(box.y2, static_cast<double>(p.y));
            }
            m_rcLassoBox = box;
        }
        break;
    }
    if (doc.m_nDocKind == DocKind::Vector) m_arrLassoCopy = doc.m_arrGroupPoints;
}

void CViewModel::PressAdjustRect(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    const CanvasPoint p = Logical(pt, vp);
    const std::vector<CDRect>& rects = doc.m_arrGroupRects;
    for (size_t i = 0; i < rects.size() && m_nHitIndex < 0; ++i) {
        const PixelRect r = Zoomed(rects[i], m_fZoom);
        const int64_t w = r.r - r.l, h = r.b - r.t;
        const bool bCorner = w >= 22 && h >= 22;
        const bool bBottomRight = (w >= 20 && h >= 10) || (w >= 10 && h >= 20);
        const bool bTopBottom = w >= 33 && h >= 20;
        const bool bLeftRight = h >= 33 && w >= 20;
        const std::pair<int, bool> tries[] = {
            {kHandleTopLeft, w >= 10 && h >= 10}, {kHandleTopRight, bCorner}, {kHandleBottomLeft, bCorner},
            {kHandleBottomRight, bBottomRight},   {kHandleTop, bTopBottom},    {kHandleBottom, bTopBottom},
            {kHandleRight, bLeftRight},           {kHandleLeft, bLeftRight}};
        for (const auto& [nCode, bShown] : tries) {
            if (bShown && InHandle(nCode, r, p)) {
                m_nHandle = nCode;
                m_nHitIndex = static_cast<int>(i);
                break;
            }
        }
    }
    if (m_nHitIndex < 0) {
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect r = Zoomed(rects[i], m_fZoom);
            if (InRect(r.l, r.t, r.r, r.b, p)) {
                m_nHandle = kHandleMove;
                m_nHitIndex = static_cast<int>(i);
                break;
            }
        }
    }
    if (m_nHitIndex >= 0) {
        m_rcStart = rects[static_cast<size_t>(m_nHitIndex)];
        if (doc.m_nDocKind == DocKind::Bitmap) {
            m_rcSaved = m_rcStart;
            m_bHasSavedRect = true;
        }
    }
    if (doc.m_nDocKind == DocKind::Vector && !rects.empty()) {
        m_rcFirstCopy = rects[0];
        if (m_nHandle == kHandleMove && !m_bImportFrame && m_pPreviewPens == nullptr) {
            const std::vector<IntPoint> corners = RectCorners(m_rcFirstCopy);
            CollectPathsInPolygon(corners.data(), corners.size());
        }
    }
}

void CViewModel::PressBitmapLine(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    if (m_bImportFrame && !doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
    ClearImportFrame();
    doc.m_arrGroupPoints.push_back(ClientToModel(pt, vp));
    ++m_nPolyPoints;
    if (m_nPolyPoints > 1 && !doc.m_arrGroupPointCounts.empty()) doc.m_arrGroupPointCounts.pop_back();
    doc.m_arrGroupPointCounts.push_back(m_nPolyPoints);
    const CanvasPoint p = Logical(pt, vp);
    if (!InRect(m_rcImage.left, m_rcImage.top, m_rcImage.right, m_rcImage.bottom, p)) {
        // A vertex outside the picture discards the polygon being drawn.
        doc.m_arrGroupPointCounts.pop_back();
        const size_t nDrop = std::min(static_cast<size_t>(m_nPolyPoints), doc.m_arrGroupPoints.size());
        doc.m_arrGroupPoints.resize(doc.m_arrGroupPoints.size() - nDrop);
        m_nPolyPoints = 0;
    }
    Repaint();
}

void CViewModel::PressVectorLine(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    doc.m_arrGroupRects.clear();
    ClearImportFrame();
    if (m_nPolyPoints == 0 || m_bLassoClosed) {
        // A new lasso replaces the old one and its copy.
        doc.m_arrGroupPoints.clear();
        m_arrLassoCopy.clear();
        m_nPolyPoints = 0;
        m_bLassoClosed = false;
    }
    ++m_nPolyPoints;
    doc.m_arrGroupPointCounts.assign(1, m_nPolyPoints);
    doc.m_arrGroupPoints.push_back(ClientToModel(pt, vp));
    Repaint();
}

void CViewModel::PressArrow(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    const CanvasPoint p = Logical(pt, vp);
    if (m_bRotateBoxShown && InPivotSquare(p)) {
        m_bDraggingPivot = true;
        return;
    }
    if (m_bRotateBoxShown && InBoxCorner(p)) {
        m_bRotating = true;
        return;
    }
    if (doc.m_arrGroupPoints.empty()) return;
    if (!m_bRotateBoxShown) {
        const std::vector<IntPoint> pts = TruncPoints(doc.m_arrGroupPoints.data(), doc.m_arrGroupPoints.size());
        std::vector<IntPoint> zoomed(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            zoomed[i] = IntPoint{TruncPixel(m_fZoom * static_cast<double>(pts[i].x)),
                                 TruncPixel(m_fZoom * static_cast<double>(pts[i].y))};
        if (!CPolygonRegion(zoomed, FillRule::Winding).Contains(p.x, p.y)) return;
        if (m_rcRotateBox == CDRect()) {
            CDRect box(static_cast<double>(pts[0].x), static_cast<double>(pts[0].y), static_cast<double>(pts[0].x),
                       static_cast<double>(pts[0].y));
            for (const IntPoint& q : pts) {
                box.x1 = std::min(box.x1, static_cast<double>(q.x));
                box.y1 = std::min(box.y1, static_cast<double>(q.y));
                box.x2 = std::max(box.x2, static_cast<double>(q.x));
                box.y2 = std::max(box.y2, static_cast<double>(q.y));
            }
            m_rcRotateBox = box;
            m_ptPivot = CDPoint((box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0);
        }
        m_bRotateBoxShown = true;
        Repaint();
    } else {
        const PixelRect r = Zoomed(m_rcRotateBox, m_fZoom);
        if (InRect(r.l, r.t, r.r, r.b, p)) {
            m_bRotateBoxShown = false;
            Repaint();
        }
    }
}

// ---- Moves ----

ViewEffects CViewModel::OnMouseMove(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    if (nKind != DocKind::Vector && nKind != DocKind::Bitmap) {
        m_ptLast = pt;
        return TakeEffects();
    }
    const CanvasPoint p = Logical(pt, vp);
    if (m_bRotateBoxShown) HoverRotationBox(p);
    if ((m_bButtonDown && m_nTool != ViewTool::Line) ||
        (m_nTool == ViewTool::Line && !m_pDoc->m_arrGroupPoints.empty()))
        Repaint();
    if (m_nTool == ViewTool::AdjustRect) {
        if (!m_bButtonDown) HoverAdjustRect(p);
        else if (m_nHitIndex >= 0) DragAdjustRect(pt, vp);
    }
    if (m_nTool == ViewTool::AdjustLine) {
        if (!m_bButtonDown) HoverAdjustLine(p);
        else if (m_nHitIndex >= 0) DragAdjustLine(pt, vp);
    }
    if (m_bDraggingPivot) {
        m_ptPivot = ClientToModel(pt, vp);
        Repaint();
    }
    m_ptLast = pt;
    if (nKind == DocKind::Vector && m_bRotating && m_pRotateBase != nullptr) UpdateRotationPreview(vp);
    return TakeEffects();
}

void CViewModel::HoverRotationBox(CanvasPoint p) {
    m_nBoxHover = InPivotSquare(p) ? 1 : InBoxCorner(p) ? 2 : 0;
}

void CViewModel::HoverAdjustRect(CanvasPoint p) {
    static constexpr std::pair<int, int> kHover[] = {
        {kHandleTopLeft, kHandleTopLeft}, {kHandleBottomRight, kHandleTopLeft}, {kHandleTopRight, kHandleTopRight},
        {kHandleBottomLeft, kHandleTopRight}, {kHandleTop, kHandleTop},        {kHandleBottom, kHandleTop},
        {kHandleRight, kHandleLeft},        {kHandleLeft, kHandleLeft}};
    m_nHandle = kHandleNone;
    for (const CDRect& rc : m_pDoc->m_arrGroupRects) {
        const PixelRect r = Zoomed(rc, m_fZoom);
        for (const auto& [nSquare, nCode] : kHover) {
            if (InHandle(nSquare, r, p)) {
                m_nHandle = nCode;
                return;
            }
        }
    }
    for (const CDRect& rc : m_pDoc->m_arrGroupRects) {
        const PixelRect r = Zoomed(rc, m_fZoom);
        if (InRect(r.l, r.t, r.r, r.b, p)) {
            m_nHandle = kHandleMove;
            return;
        }
    }
}

void CViewModel::HoverAdjustLine(CanvasPoint p) {
    const CCorvexaDoc& doc = *m_pDoc;
    m_nHandle = kHandleNone;
    for (size_t i = 0; i < doc.m_arrGroupPointCounts.size(); ++i) {
        size_t nFirst = 0, nCount = 0;
        if (!PolygonRange(doc, i, nFirst, nCount)) break;
        const std::vector<IntPoint> pts = ZoomedPoints(doc.m_arrGroupPoints.data() + nFirst, nCount, m_fZoom);
        if (CPolygonRegion(pts, FillRule::Alternate).Contains(p.x, p.y)) {
            m_nHandle = kHandleMove;
            return;
        }
    }
}

bool CViewModel::TrackPointer(CanvasPoint pt, const ViewPort& vp, int& dx, int& dy) {
    const bool bOutside = pt.x < 0 || pt.y < 0 || pt.x >= vp.cw || pt.y >= vp.ch;
    if (bOutside) {
        if (m_bPointerInside) {
            m_ptExit = pt;
            m_bPointerInside = false;
            StopAutoScroll();
        }
        return false;
    }
    const CanvasPoint from = m_bPointerInside ? m_ptLast : m_ptExit;
    m_bPointerInside = true;
    dx = pt.x - from.x;
    dy = pt.y - from.y;
    return true;
}

void CViewModel::DragAdjustRect(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    if (static_cast<size_t>(m_nHitIndex) >= doc.m_arrGroupRects.size()) return;
    const size_t nHit = static_cast<size_t>(m_nHitIndex);
    const double z = m_fZoom;
    const CDRect& cur = doc.m_arrGroupRects[nHit];
    double X1 = z * cur.x1, Y1 = z * cur.y1, X2 = z * cur.x2, Y2 = z * cur.y2;
    const double sx = vp.sx, sy = vp.sy, cw = vp.cw, ch = vp.ch;
    if (m_nHandle == kHandleMove && ((X1 < sx && X2 > sx + cw) || (Y1 < sy && Y2 > sy + ch))) {
        m_nHitIndex = -1;
        StopAutoScroll();
        return;
    }
    int dx = 0, dy = 0;
    if (!TrackPointer(pt, vp, dx, dy)) return;
    const CDRect& o = m_rcStart;
    const double px = pt.x - m_ptPress.x, py = pt.y - m_ptPress.y;  // pointer offset from the press
    const double w0 = o.x2 - o.x1, h0 = o.y2 - o.y1;                // starting size, view-model
    const double nX1 = X1, nY1 = Y1, nX2 = X2, nY2 = Y2;
    switch (m_nHandle) {
    case kHandleTopLeft:
        X1 = z * o.x1 + px;
        if (w0 != 0.0) Y1 = Y2 - (X2 - X1) * h0 / w0;
        break;
    case kHandleTop: Y1 = z * o.y1 + py; break;
    case kHandleTopRight:
        Y1 = z * o.y1 + py;
        if (h0 != 0.0) X2 = X1 + (Y2 - Y1) * w0 / h0;
        break;
    case kHandleLeft: X1 = z * o.x1 + px; break;
    case kHandleRight: X2 = z * o.x2 + px; break;
    case kHandleBottomLeft:
        X1 = z * o.x1 + px;
        if (w0 != 0.0) Y2 = Y1 + (X2 - X1) * h0 / w0;
        break;
    case kHandleBottom: Y2 = z * o.y2 + py; break;
    case kHandleBottomRight:
        Y2 = z * o.y2 + py;
        if (h0 != 0.0) X2 = X1 + (Y2 - Y1) * w0 / h0;
        break;
    case kHandleMove:
        X1 += dx;
        X2 += dx;
        Y1 += dy;
        Y2 += dy;
        break;
    default: return;
    }
    if (X1 == nX1 && Y1 == nY1 && X2 == nX2 && Y2 == nY2) return;
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return;
    if (doc.m_nDocKind == DocKind::Vector) {
        if (X1 < 0.0 || Y1 < 0.0) return;
    } else if (doc.m_nDocKind != DocKind::Bitmap) {
        return;
    }
    // Too small, or turned inside out by a handle dragged past the opposite edge.
    if (TruncPixel(X2 - X1) < kMinBlockSize && TruncPixel(Y2 - Y1) < kMinBlockSize) return;
    if (X2 < X1 || Y2 < Y1) return;
    SetRect(nHit, CDRect(X1 / z, Y1 / z, X2 / z, Y2 / z));
    if (doc.m_nDocKind == DocKind::Vector) MovePreview(dx / z, dy / z);
    GrowExtents(X2 / z, Y2 / z);
    if (m_nHandle == kHandleMove &&
        ((X1 < sx && X2 < sx + cw) || (X1 > sx && X2 > sx + cw) || (Y1 < sy && Y2 < sy + ch) ||
         (Y1 > sy && Y2 > sy + ch)))
        StartAutoScroll();
    Repaint();
}

void CViewModel::DragAdjustLine(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    const bool bVector = doc.m_nDocKind == DocKind::Vector;
    const double z = m_fZoom;
    const double sx = vp.sx, sy = vp.sy, cw = vp.cw, ch = vp.ch;
    auto zoomedBox = [&] { return Zoomed(m_rcLassoBox, z); };
    if (bVector) {
        const PixelRect b = zoomedBox();
        const auto X1 = static_cast<double>(b.l), X2 = static_cast<double>(b.r);
        const auto Y1 = static_cast<double>(b.t), Y2 = static_cast<double>(b.b);
        if ((X1 < sx && X2 > sx + cw) || (Y1 < sy && Y2 > sy + ch)) {
            m_nHitIndex = -1;
            StopAutoScroll();
            return;
        }
    }
    int dx = 0, dy = 0;
    if (!TrackPointer(pt, vp, dx, dy)) return;
    const double fx = dx / z, fy = dy / z;  // the step in view-model units
    size_t nFirst = 0, nCount = 0;
    if (!PolygonRange(doc, static_cast<size_t>(m_nHitIndex), nFirst, nCount)) return;
    if (!m_bAutoScroll) {
        std::vector<CDPoint> moved(doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst),
                                   doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst + nCount));
        bool bRefused = false;
        for (CDPoint& p : moved) {
            p = CDPoint(p.x + fx, p.y + fy);
            if (bVector && (p.x < 0.0 || p.y < 0.0)) bRefused = true;
        }
        if (!bRefused) {
            std::copy(moved.begin(), moved.end(), doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst));
            if (bVector) {
                MovePreview(fx, fy);
                m_rcLassoBox = CDRect(m_rcLassoBox.x1 + fx, m_rcLassoBox.y1 + fy, m_rcLassoBox.x2 + fx, m_rcLassoBox.y2 + fy);
                const PixelRect b = zoomedBox();
                const auto X1 = static_cast<double>(b.l), X2 = static_cast<double>(b.r);
                const auto Y1 = static_cast<double>(b.t), Y2 = static_cast<double>(b.b);
                if ((X1 < sx && X2 < sx + cw && dx <= 0) || (X1 > sx && X2 > sx + cw && dx >= 0) ||
                    (Y1 < sy && Y2 < sy + ch && dy <= 0) || (Y1 > sy && Y2 > sy + ch && dy >= 0)) {
                    StartAutoScroll();
                    m_bAutoScroll = true;
                }
            }
        }
    } else if (bVector) {
        // While the timer moves the lasso, the pointer only tells when to stop: a
        // move back from the side the lasso sticks out over.
        const PixelRect b = zoomedBox();
        const auto X1 = static_cast<double>(b.l), X2 = static_cast<double>(b.r);
        const auto Y1 = static_cast<double>(b.t), Y2 = static_cast<double>(b.b);
        if ((X1 < sx && X2 < sx + cw && dx > 0) || (X1 > sx && X2 > sx + cw && dx < 0) ||
            (Y1 < sy && Y2 < sy + ch && dy > 0) || (Y1 > sy && Y2 > sy + ch && dy < 0))
            StopAutoScroll();
    }
    Repaint();
}

void CViewModel::UpdateRotationPreview(const ViewPort& vp) {
    // The preview takes the base's coordinates again (same rings), then turns.
    bool bSame = m_pPreviewPens != nullptr;
    if (bSame) {
        PenNode* a = m_pRotateBase;
        PenNode* b = m_pPreviewPens;
        do {
            PathNode* pa = a->pFirstPath;
            PathNode* pb = b->pFirstPath;
            if ((pa == nullptr) != (pb == nullptr)) {
                bSame = false;
                break;
            }
            if (pa != nullptr) {
                do {
                    SegNode* sa = pa->pFirstSeg;
                    SegNode* sb = pb->pFirstSeg;
                    if ((sa == nullptr) != (sb == nullptr)) {
                        bSame = false;
                        break;
                    }
                    if (sa != nullptr) {
                        do {
                            sb->x1 = sa->x1;
                            sb->y1 = sa->y1;
                            sb->x2 = sa->x2;
                            sb->y2 = sa->y2;
                            sa = sa->pNext;
                            sb = sb->pNext;
                        } while (sa != pa->pFirstSeg && sb != pb->pFirstSeg);
                        if ((sa == pa->pFirstSeg) != (sb == pb->pFirstSeg)) {
                            bSame = false;
                            break;
                        }
                    }
                    pa = pa->pNext;
                    pb = pb->pNext;
                } while (pa != a->pFirstPath && pb != b->pFirstPath);
                if (!bSame || (pa == a->pFirstPath) != (pb == b->pFirstPath)) {
                    bSame = false;
                    break;
                }
            }
            a = a->pNext;
            b = b->pNext;
        } while (a != m_pRotateBase && b != m_pPreviewPens);
        if (bSame && (a == m_pRotateBase) != (b == m_pPreviewPens)) bSame = false;
    }
    if (!bSame) {
        FreePenList(&m_pPreviewPens);
        PenNode* p = m_pRotateBase;
        do {
            CopyPenAppend(p, &m_pPreviewPens);
            p = p->pNext;
        } while (p != m_pRotateBase);
    }
    const double m = kPenMargin / static_cast<double>(m_fZoom);
    auto path = [&](CDPoint v) {
        return CDPoint(static_cast<double>(TruncPixel(v.x - m)), static_cast<double>(TruncPixel(v.y - m)));
    };
    RotatePens(path(m_ptPivot), path(ClientToModel(m_ptPress, vp)), path(ClientToModel(m_ptLast, vp)), m_pPreviewPens,
               nullptr, 0);
    Repaint();
}

// ---- Releases ----

ViewEffects CViewModel::OnLButtonUp(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    const DocKind nKind = doc.m_nDocKind;
    const bool bWasDown = m_bButtonDown;
    if (nKind != DocKind::Vector && nKind != DocKind::Bitmap) {
        m_bButtonDown = false;
        m_fx.bReleaseCapture = true;
        return TakeEffects();
    }
    m_bPointerInside = true;
    StopAutoScroll();
    m_bDraggingPivot = false;
    if (m_bImportPending) {
        const CanvasPoint p = Logical(pt, vp);
        const bool bInside = pt.x >= 0 && pt.y >= 0 && pt.x < vp.cw && pt.y < vp.ch;
        const bool bInImage = nKind != DocKind::Bitmap || InRect(m_rcImage.left, m_rcImage.top, m_rcImage.right, m_rcImage.bottom, p);
        if (bWasDown && bInside && bInImage) {
            m_fx.bReleaseCapture = true;
            m_bImportPending = false;
            PlaceImport(ClientToModel(pt, vp));
        }
    } else {
        m_fx.bReleaseCapture = true;
    }
    if (nKind == DocKind::Bitmap && m_nHitIndex >= 0) ReleaseRevert();
    const bool bHit = m_nHitIndex >= 0;
    m_nHitIndex = -1;
    if (m_nTool == ViewTool::Rectangle && bWasDown) CreateRectangle(pt, vp);
    if (m_nTool != ViewTool::ZoomIn && m_nTool != ViewTool::ZoomOut && m_nTool != ViewTool::Line) Repaint();
    if (nKind == DocKind::Vector && bWasDown && !m_bImportFrame) {
        FreePenList(&m_pPreviewPens);
        FreePenList(&m_pRotateBase);
        const CDPoint a = ClientToModel(m_ptPress, vp), b = ClientToModel(pt, vp);
        const IntPoint p{TruncPixel(a.x), TruncPixel(a.y)}, q{TruncPixel(b.x), TruncPixel(b.y)};
        if (m_nTool == ViewTool::AdjustLine && m_nHandle == kHandleMove && bHit) {
            ApplyMove(true);
            // The copy follows the lasso, so that the next edit takes the moved paths.
            m_arrLassoCopy = doc.m_arrGroupPoints;
        } else if (m_bRotating) {
            ApplyRotation(p, q);
        } else if (m_nTool == ViewTool::AdjustRect && m_nHandle == kHandleMove) {
            ApplyMove(false);
        }
        m_rcLassoBox = CDRect();
    }
    m_bButtonDown = false;
    m_bRotating = false;
    if ((m_nTool == ViewTool::ZoomIn || m_nTool == ViewTool::ZoomOut) && bWasDown) {
        const ZoomResult r = ZoomClick(m_nTool == ViewTool::ZoomIn, pt, vp);
        if (r.bChanged) {
            m_fx.bScrollSizes = true;
            m_fx.bScrollTo = r.bScroll;
            m_fx.nScrollX = r.nScrollX;
            m_fx.nScrollY = r.nScrollY;
            Repaint(r.bErase);
        }
    }
    return TakeEffects();
}

void CViewModel::ReleaseRevert() {
    CCorvexaDoc& doc = *m_pDoc;
    const double z = m_fZoom;
    const auto nHit = static_cast<size_t>(m_nHitIndex);
    if (m_nTool == ViewTool::AdjustRect && m_bHasSavedRect && nHit < doc.m_arrGroupRects.size()) {
        const CDRect& rc = doc.m_arrGroupRects[nHit];
        if (rc.x1 < 0.0 || rc.y1 < 0.0 || TruncPixel(z * rc.x2) > m_rcImage.right || TruncPixel(z * rc.y2) > m_rcImage.bottom)
            SetRect(nHit, m_rcSaved);
    }
    m_bHasSavedRect = false;
    size_t nFirst = 0, nCount = 0;
    if (m_nTool == ViewTool::AdjustLine && !m_arrSavedPolygon.empty() && PolygonRange(doc, nHit, nFirst, nCount) &&
        nCount == m_arrSavedPolygon.size()) {
        bool bOut = false;
        for (size_t i = nFirst; i < nFirst + nCount; ++i) {
            const CDPoint& p = doc.m_arrGroupPoints[i];
            if (p.x < 0.0 || p.y < 0.0 || z * p.x > m_rcImage.right || z * p.y > m_rcImage.bottom) bOut = true;
        }
        if (bOut) std::copy(m_arrSavedPolygon.begin(), m_arrSavedPolygon.end(), doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst));
    }
    m_arrSavedPolygon.clear();
}

void CViewModel::CreateRectangle(CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = *m_pDoc;
    const CanvasPoint a = Logical(m_ptPress, vp), b = Logical(pt, vp);
    if (doc.m_nDocKind == DocKind::Bitmap) {
        if (a.x > m_rcImage.right || a.y > m_rcImage.bottom || b.x > m_rcImage.right || b.y > m_rcImage.bottom) return;
    } else if (doc.m_nDocKind != DocKind::Vector) {
        return;
    }
    const int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bt = std::max(a.y, b.y);
    if (r - l < kMinBlockSize || bt - t < kMinBlockSize) return;
    if (doc.m_nDocKind == DocKind::Bitmap && m_bImportFrame && !doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
    ClearImportFrame();
    // The new rectangle takes the number after the rectangles: polygons move up one.
    const auto nRects = static_cast<int32_t>(doc.m_arrGroupRects.size());
    for (BlockGroupPair& pair : m_arrPairs)
        if (pair.nBlock > nRects) ++pair.nBlock;
    if (doc.m_nDocKind == DocKind::Vector) {
        doc.m_arrGroupRects.clear();
        doc.m_arrGroupPoints.clear();
        doc.m_arrGroupPointCounts.clear();
        m_nPolyPoints = 0;  // "lasso closed" stays: the next Line press starts a new lasso anyway
    }
    const double z = m_fZoom;
    doc.m_arrGroupRects.emplace_back(l / z, t / z, r / z, bt / z);
}

// ---- The right button, the timer and the pointer ----

ViewEffects CViewModel::OnRButtonDown(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    bool bMenu = false;
    if (nKind == DocKind::Bitmap) bMenu = m_nTool != ViewTool::Line || m_nPolyPoints == 0;
    if (nKind == DocKind::Vector) bMenu = m_nTool != ViewTool::Line || m_bLassoClosed;
    if (!bMenu) return TakeEffects();
    m_nTool = ViewTool::Arrow;
    if (m_bRotateBoxShown) {
        m_bRotateBoxShown = false;
        Repaint();
    }
    m_ptContext = Logical(pt, vp);
    m_fx.bContextMenu = true;
    return TakeEffects();
}

ViewEffects CViewModel::OnRButtonUp(CanvasPoint, const ViewPort&) {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    if (m_nTool != ViewTool::Line) return TakeEffects();
    if (doc.m_nDocKind == DocKind::Bitmap) {
        if (m_nPolyPoints > 0 && m_nPolyPoints < 3 && !doc.m_arrGroupPointCounts.empty()) {
            doc.m_arrGroupPointCounts.pop_back();
            const size_t nDrop = std::min(static_cast<size_t>(m_nPolyPoints), doc.m_arrGroupPoints.size());
            doc.m_arrGroupPoints.resize(doc.m_arrGroupPoints.size() - nDrop);
        }
        m_nPolyPoints = 0;
        Repaint();
    } else if (doc.m_nDocKind == DocKind::Vector) {
        if (m_nPolyPoints > 0 && m_nPolyPoints < 3) {
            doc.m_arrGroupPoints.clear();
            doc.m_arrGroupPointCounts.clear();
        }
        m_nPolyPoints = 0;
        m_bLassoClosed = true;
        Repaint();
    }
    return TakeEffects();
}

ViewEffects CViewModel::OnTimer(const ViewPort& vp) {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    const double z = m_fZoom;
    const bool bRect = m_nTool == ViewTool::AdjustRect;
    if (!bRect && m_nTool != ViewTool::AdjustLine) return TakeEffects();
    if (bRect && static_cast<size_t>(m_nHitIndex) >= doc.m_arrGroupRects.size()) return TakeEffects();
    if (!bRect && m_nHitIndex < 0) return TakeEffects();
    double X1, Y1, X2, Y2;
    if (bRect) {
        const CDRect& rc = doc.m_arrGroupRects[static_cast<size_t>(m_nHitIndex)];
        X1 = z * rc.x1, Y1 = z * rc.y1, X2 = z * rc.x2, Y2 = z * rc.y2;
    } else {
        const PixelRect b = Zoomed(m_rcLassoBox, z);
        X1 = static_cast<double>(b.l), Y1 = static_cast<double>(b.t), X2 = static_cast<double>(b.r),
        Y2 = static_cast<double>(b.b);
    }
    // One axis: the step towards the side the object sticks out over.
    auto axis = [](double s, double c, double lo, double hi, double& step, int& ns) {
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
    };
    double stepX, stepY;
    int nsx, nsy;
    axis(vp.sx, vp.cw, X1, X2, stepX, nsx);
    axis(vp.sy, vp.ch, Y1, Y2, stepY, nsy);
    if (stepX == 0.0 && stepY == 0.0) return TakeEffects();
    if (bRect) {
        const CDRect moved((X1 + stepX) / z, (Y1 + stepY) / z, (X2 + stepX) / z, (Y2 + stepY) / z);
        SetRect(static_cast<size_t>(m_nHitIndex), moved);
        GrowExtents(moved.x2, moved.y2);
    } else {
        const double fx = stepX / z, fy = stepY / z;
        m_rcLassoBox = CDRect(m_rcLassoBox.x1 + fx, m_rcLassoBox.y1 + fy, m_rcLassoBox.x2 + fx, m_rcLassoBox.y2 + fy);
        for (CDPoint& p : doc.m_arrGroupPoints) p = CDPoint(p.x + fx, p.y + fy);
        GrowExtents(m_rcLassoBox.x2, m_rcLassoBox.y2);
    }
    MovePreview(stepX / z, stepY / z);
    m_fx.bScrollTo = true;
    m_fx.nScrollX = nsx;
    m_fx.nScrollY = nsy;
    Repaint();
    return TakeEffects();
}

ViewCursor CViewModel::GetCursor(bool bInside) const {
    if (m_bImportPending) return ViewCursor::Place;
    if (!bInside) return ViewCursor::Arrow;
    if (m_bDraggingPivot) return ViewCursor::Pivot;
    if (m_bRotating) return ViewCursor::Rotate;
    switch (m_nTool) {
    case ViewTool::Arrow:
        if (m_bRotateBoxShown && m_nBoxHover == 1) return ViewCursor::Pivot;
        if (m_bRotateBoxShown && m_nBoxHover == 2) return ViewCursor::Rotate;
        return ViewCursor::Arrow;
    case ViewTool::ZoomIn: return ViewCursor::ZoomIn;
    case ViewTool::ZoomOut: return ViewCursor::ZoomOut;
    case ViewTool::Line: return ViewCursor::Line;
    case ViewTool::Rectangle: return ViewCursor::Rectangle;
    case ViewTool::AdjustRect:
    case ViewTool::AdjustLine:
        switch (m_nHandle) {
        case kHandleTopLeft:
        case kHandleBottomRight: return ViewCursor::SizeFDiag;
        case kHandleTop:
        case kHandleBottom: return ViewCursor::SizeVer;
        case kHandleTopRight:
        case kHandleBottomLeft: return ViewCursor::SizeBDiag;
        case kHandleLeft:
        case kHandleRight: return ViewCursor::SizeHor;
        case kHandleMove: return ViewCursor::Move;
        default: return m_nTool == ViewTool::AdjustRect ? ViewCursor::AdjustRect : ViewCursor::AdjustLine;
        }
    }
    return ViewCursor::Arrow;
}

// ---- Commands ----

ViewEffects CViewModel::SelectTool(ViewTool nTool) {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    if (nTool == ViewTool::Arrow) {
        if (m_bImportFrame) {
            if (!doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
            ClearImportFrame();
            Repaint();
        }
        if (doc.m_nDocKind == DocKind::Vector) {
            m_arrLassoCopy = doc.m_arrGroupPoints;
            if (!doc.m_arrGroupRects.empty()) {
                // The selection rectangle becomes a lasso, so that it can be turned.
                const CDRect rc = doc.m_arrGroupRects[0];
                doc.m_arrGroupRects.clear();
                doc.m_arrGroupPointCounts.push_back(4);
                const CDPoint corners[4] = {{rc.x1, rc.y1}, {rc.x2, rc.y1}, {rc.x2, rc.y2}, {rc.x1, rc.y2}};
                for (const CDPoint& p : corners) {
                    m_arrLassoCopy.push_back(p);
                    doc.m_arrGroupPoints.push_back(p);
                }
            }
            Repaint();
        }
    } else {
        m_rcRotateBox = CDRect();
    }
    m_nTool = nTool;
    if (m_bRotateBoxShown) {
        m_bRotateBoxShown = false;
        Repaint();
    }
    return TakeEffects();
}

bool CViewModel::PrepareGroupSelection() {
    CCorvexaDoc& doc = *m_pDoc;
    bool bRepaint = false;
    if (m_bImportFrame) {
        if (!doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
        ClearImportFrame();
        bRepaint = true;
    }
    const double z = m_fZoom;
    const CanvasPoint c = m_ptContext;
    m_arrGroupList.clear();
    const auto nRects = static_cast<int32_t>(doc.m_arrGroupRects.size());
    for (int32_t i = 0; i < nRects; ++i) {
        const PixelRect r = Zoomed(doc.m_arrGroupRects[static_cast<size_t>(i)], z);
        if (InRect(r.l, r.t, r.r, r.b, c)) m_arrGroupList.push_back(i + 1);
    }
    size_t nFirst = 0, nCount = 0;
    for (size_t i = 0; PolygonRange(doc, i, nFirst, nCount); ++i) {
        const std::vector<IntPoint> pts = ZoomedPoints(doc.m_arrGroupPoints.data() + nFirst, nCount, z);
        if (CPolygonRegion(pts, FillRule::Alternate).Contains(c.x, c.y))
            m_arrGroupList.push_back(nRects + static_cast<int32_t>(i) + 1);
    }
    m_ptContext = CanvasPoint{0, 0};
    return bRepaint;
}

ViewEffects CViewModel::RemoveBlockAt(CanvasPoint pt, const ViewPort& vp) {
    m_ptContext = Logical(pt, vp);
    return RemoveBlock();
}

ViewEffects CViewModel::RemoveBlock() {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    const double z = m_fZoom;
    const CanvasPoint c = m_ptContext;
    const auto nRects0 = static_cast<int32_t>(doc.m_arrGroupRects.size());
    std::vector<int32_t> removed;  // block numbers before the removal
    int32_t nOrig = 0;
    for (size_t i = 0; i < doc.m_arrGroupRects.size(); ++nOrig) {
        const PixelRect r = Zoomed(doc.m_arrGroupRects[i], z);
        if (!InRect(r.l, r.t, r.r, r.b, c)) {
            ++i;
            continue;
        }
        if (m_bImportFrame && i + 1 == doc.m_arrGroupRects.size()) ClearImportFrame();
        doc.m_arrGroupRects.erase(doc.m_arrGroupRects.begin() + static_cast<ptrdiff_t>(i));
        removed.push_back(nOrig + 1);
        Repaint();
    }
    nOrig = 0;
    for (size_t i = 0; i < doc.m_arrGroupPointCounts.size(); ++nOrig) {
        size_t nFirst = 0, nCount = 0;
        if (!PolygonRange(doc, i, nFirst, nCount)) break;
        const std::vector<IntPoint> pts = ZoomedPoints(doc.m_arrGroupPoints.data() + nFirst, nCount, z);
        if (!CPolygonRegion(pts, FillRule::Alternate).Contains(c.x, c.y)) {
            ++i;
            continue;
        }
        // Removing the polygon being drawn ends it.
        if (i + 1 == doc.m_arrGroupPointCounts.size() && m_nPolyPoints > 0) m_nPolyPoints = 0;
        doc.m_arrGroupPoints.erase(doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst),
                                   doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst + nCount));
        doc.m_arrGroupPointCounts.erase(doc.m_arrGroupPointCounts.begin() + static_cast<ptrdiff_t>(i));
        removed.push_back(nRects0 + nOrig + 1);
        Repaint();
    }
    if (removed.empty()) return TakeEffects();

    // Assignments of removed blocks go, with their groups' counts; later blocks
    // move down by the removed blocks before them.
    std::vector<BlockGroupPair> kept;
    for (const BlockGroupPair& pair : m_arrPairs) {
        if (std::find(removed.begin(), removed.end(), pair.nBlock) != removed.end()) {
            if (pair.nGroup > 0 && pair.nGroup < kParamRecordCount) {
                ParamRecord& view = m_pParams[pair.nGroup];
                ParamRecord& committed = doc.m_pParams[pair.nGroup];
                if (committed.nBlockCount > 0) --committed.nBlockCount;
                if (view.nBlockCount > 0) --view.nBlockCount;
                if (view.nBlockCount == 0) {
                    view.nMethod = MethodCode(WorkMethod::kPictureFemaleCarve);
                    view.nSweep = 1;
                    view.fIncline = 0.0f;
                    view.nPrecision = 96;
                    view.nDepthMost = 100;
                    view.nDepthLeast = 0;
                    view.fRepair = 0.0f;
                    view.bHitPoint = 1;
                    view.fHitTime = 0.0f;
                    view.fHitRange = 0.0f;
                    view.fSpeed = 0.0f;
                    view.nBlockCount = 0;
                    committed = view;
                }
            }
            continue;
        }
        BlockGroupPair moved = pair;
        for (int32_t n : removed)
            if (n < pair.nBlock) --moved.nBlock;
        kept.push_back(moved);
    }
    m_arrPairs = std::move(kept);
    return TakeEffects();
}
