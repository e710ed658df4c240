// The view's painting rules, drawn through a Canvas in client pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"
#include "layout/work_method.h"

namespace {

constexpr uint32_t kWindowColor = MakeColor(255, 255, 255);  // the erased background
constexpr uint32_t kMidGrey = MakeColor(128, 128, 128);      // lasso outlines, picture surround
constexpr uint32_t kHandleBrush = MakeColor(0, 255, 0);      // rectangle handles
constexpr uint32_t kHandlePen = MakeColor(0, 0, 0);
constexpr uint32_t kBlockPen = MakeColor(0, 0, 255);         // dotted block outlines
constexpr uint32_t kPreviewPen = MakeColor(0, 0, 200);       // pens shown while dragging

// Polyline points with repeated pixels dropped; a run that stays on one pixel keeps
// two points so that the pixel is still drawn.
void FlushPolyline(Canvas& canvas, std::vector<CanvasPoint>& pts) {
    if (pts.size() == 1) pts.push_back(pts[0]);
    if (!pts.empty()) canvas.Polyline(pts.data(), pts.size());
    pts.clear();
}

void PushPoint(std::vector<CanvasPoint>& pts, CanvasPoint p) {
    if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
}

void DrawClosedBox(Canvas& canvas, int x1, int y1, int x2, int y2) {
    const CanvasPoint pts[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    canvas.Polyline(pts, 5);
}

}  // namespace

void CViewModel::Paint(Canvas& canvas, const ViewPort& vp) const {
    PaintDrawing(canvas, vp);
    PaintOverlay(canvas, vp);
}

void CViewModel::PaintDrawing(Canvas& canvas, const ViewPort& vp, const std::vector<uint8_t>* pVisible) const {
    const CCorvexaDoc& doc = *m_pDoc;
    if (doc.m_nDocKind == DocKind::Bitmap) {
        DrawBitmap(canvas, vp);
        DrawPens(canvas, vp, 0, 0, pVisible);
        return;
    }
    canvas.Fill(0, 0, vp.cw, vp.ch, kWindowColor);
    if (doc.m_nDocKind != DocKind::Vector || m_pens.Get() == nullptr) return;
    DrawPens(canvas, vp, kPenMargin, kPenMargin, pVisible);
}

void CViewModel::PaintOverlay(Canvas& canvas, const ViewPort& vp) const {
    const CCorvexaDoc& doc = *m_pDoc;
    if (doc.m_nDocKind == DocKind::Bitmap) {
        DrawBlockRects(canvas, vp, 0, 0);
        DrawBlockPolygons(canvas, vp, 0, 0);
        DrawToolOverlay(canvas, 0, 0);
        return;
    }
    if (doc.m_nDocKind != DocKind::Vector || m_pens.Get() == nullptr) return;
    if (!m_sel.RotateBoxShown()) {
        DrawBlockRects(canvas, vp, 0, 0);
        DrawBlockPolygons(canvas, vp, 0, 0);
    }
    DrawToolOverlay(canvas, 0, 0);  // the rubber band; the arrow has none on a drawing
    DrawPreviewPens(canvas, vp, kPenMargin, kPenMargin);
    DrawRotationMarks(canvas, vp);
}

bool CViewModel::DrawingUnchangedByDrag() const {
    return m_bButtonDown && m_pDoc->m_nDocKind == DocKind::Vector && !m_sel.ImportFrame();
}

void CViewModel::DrawBitmap(Canvas& canvas, const ViewPort& vp) const {
    const CCorvexaDoc& doc = *m_pDoc;
    const double z = m_geo.Zoom();
    canvas.Fill(0, 0, vp.cw, vp.ch, kMidGrey);
    const BmpInfo* pInfo = doc.m_pBmpInfo.get();
    if (pInfo == nullptr || !doc.m_pBits || z <= 0.0) return;
    const int nW = static_cast<int>(pInfo->nWidth), nH = static_cast<int>(pInfo->nHeight);

    // The visible area widened to whole image pixels, logical pixels. Shown larger
    // than its pixels, image pixel i starts at trunc(i zoom) whatever the scroll
    // position, so that the picture keeps its place under the blocks while it scrolls.
    int nLeft = vp.sx, nTop = vp.sy;
    int nRight = m_geo.Image().right, nBottom = m_geo.Image().bottom;
    int nSrcL = 0, nSrcT = 0, nSrcR = 0, nSrcB = 0;
    if (z >= 1.0) {
        auto first = [z](int s, int nMax) { return std::clamp(static_cast<int>(std::floor(s / z)), 0, nMax); };
        nSrcL = first(vp.sx, nW);
        nSrcT = first(vp.sy, nH);
        nLeft = TruncPixel(nSrcL * z);
        nTop = TruncPixel(nSrcT * z);
        // The pixel after the last one shown: the image rectangle's end when it is in
        // view, else the first pixel past the client area.
        auto after = [z](int nEnd, int nMax) {
            return std::clamp(static_cast<int>(std::ceil(nEnd / z)), 0, nMax);
        };
        nSrcR = m_geo.Image().right <= vp.sx + vp.cw ? after(nRight, nW) : first(vp.sx + vp.cw, nW - 1) + 1;
        nSrcB = m_geo.Image().bottom <= vp.sy + vp.ch ? after(nBottom, nH) : first(vp.sy + vp.ch, nH - 1) + 1;
        nRight = TruncPixel(nSrcR * z);
        nBottom = TruncPixel(nSrcB * z);
    } else {
        if (nRight > vp.sx + vp.cw) nRight = TruncPixel(vp.sx + vp.cw + z);
        if (nBottom > vp.sy + vp.ch) nBottom = TruncPixel(vp.sy + vp.ch + z);
        nSrcL = TruncPixel(nLeft / z), nSrcT = TruncPixel(nTop / z);
        nSrcR = TruncPixel(nRight / z), nSrcB = TruncPixel(nBottom / z);
    }
    int nDstL = nLeft - vp.sx, nDstT = nTop - vp.sy;
    int nDstR = nDstL + (nRight - nLeft), nDstB = nDstT + (nBottom - nTop);
    if (nSrcR <= nSrcL || nSrcB <= nSrcT) return;
    // A source reaching past the picture keeps the scale of what is inside it.
    const double dScaleX = static_cast<double>(nDstR - nDstL) / (nSrcR - nSrcL);
    const double dScaleY = static_cast<double>(nDstB - nDstT) / (nSrcB - nSrcT);
    if (nSrcR > nW) {
        nDstR -= TruncPixel((nSrcR - nW) * dScaleX);
        nSrcR = nW;
    }
    if (nSrcB > nH) {
        nDstB -= TruncPixel((nSrcB - nH) * dScaleY);
        nSrcB = nH;
    }
    if (nSrcL < 0) {
        nDstL += TruncPixel(-nSrcL * dScaleX);
        nSrcL = 0;
    }
    if (nSrcT < 0) {
        nDstT += TruncPixel(-nSrcT * dScaleY);
        nSrcT = 0;
    }
    if (nSrcR <= nSrcL || nSrcB <= nSrcT || nDstR <= nDstL || nDstB <= nDstT) return;
    CanvasPicture pic;
    pic.pBits = doc.m_pBits.get();
    pic.nWidth = nW;
    pic.nHeight = nH;
    pic.nBytesPerRow = static_cast<int>(pInfo->nBytesPerRow);
    pic.pPalette = doc.m_pPalette.get();
    if (!doc.m_arrShown.empty() && doc.m_nShownWidth > 0 && doc.m_nShownHeight > 0) {
        // Photo engraving: the processed picture, on its own grid over the same area.
        const double kx = static_cast<double>(doc.m_nShownWidth) / nW, ky = static_cast<double>(doc.m_nShownHeight) / nH;
        pic.pBits = doc.m_arrShown.data();
        pic.nWidth = doc.m_nShownWidth;
        pic.nHeight = doc.m_nShownHeight;
        pic.nBytesPerRow = doc.m_nShownWidth;
        const int l = static_cast<int>(nSrcL * kx), t = static_cast<int>(nSrcT * ky);
        const int r = std::max(l + 1, std::min(doc.m_nShownWidth, static_cast<int>(std::ceil(nSrcR * kx))));
        const int b = std::max(t + 1, std::min(doc.m_nShownHeight, static_cast<int>(std::ceil(nSrcB * ky))));
        canvas.DrawPicture(pic, l, t, r - l, b - t, nDstL, nDstT, nDstR - nDstL, nDstB - nDstT);
        return;
    }
    canvas.DrawPicture(pic, nSrcL, nSrcT, nSrcR - nSrcL, nSrcB - nSrcT, nDstL, nDstT, nDstR - nDstL, nDstB - nDstT);
}

bool CViewModel::PenFills(size_t nIndex, const PenNode& pen) const {
    const uint32_t nPenNo = nIndex < m_arrPenColors.size() ? m_arrPenColors[nIndex].nPen : pen.nPen;
    const ParamRecord* pParams = m_pDoc->m_pParams.get();
    const uint8_t nMethod = nPenNo < static_cast<uint32_t>(kParamRecordCount) ? pParams[nPenNo].nMethod : 0;
    return IsSweep(MethodOf(nMethod));
}

void CViewModel::DrawPens(Canvas& canvas, const ViewPort& vp, int ox, int oy,
                          const std::vector<uint8_t>* pVisible) const {
    const PenNode* pPen = m_pens.Get();
    if (pPen == nullptr) return;
    const double z = m_geo.Zoom();
    auto pixel = [&](double x, double y) {
        return CanvasPoint{TruncPixel(z * x) - vp.sx + ox, TruncPixel(z * y) - vp.sy + oy};
    };
    std::vector<CanvasPoint> line;
    std::vector<CanvasPoint> fillPoints;
    std::vector<int> fillCounts;
    size_t nIndex = 0;
    size_t nPathNo = 0;  // paths so far, in painting order
    do {
        // A pen without a colour entry is drawn in black with its own number's method.
        const uint32_t crColor = nIndex < m_arrPenColors.size() ? m_arrPenColors[nIndex].crColor : 0;
        const bool bFillMethod = PenFills(nIndex, *pPen);
        canvas.SetPen(crColor, CanvasLine::Solid);
        fillPoints.clear();
        fillCounts.clear();
        if (const PathNode* pPath = pPen->pFirstPath) {
            do {
                const SegNode* pFirst = pPath->pFirstSeg;
                const bool bShown = pVisible == nullptr || (nPathNo < pVisible->size() && (*pVisible)[nPathNo] != 0);
                ++nPathNo;
                if (pFirst != nullptr && bShown) {
                    const SegNode* pLast = pFirst->pPrev;
                    if (pFirst == pLast && pFirst->x1 == pFirst->x2 && pFirst->y1 == pFirst->y2) {
                        const CanvasPoint p = pixel(pFirst->x1, pFirst->y1);
                        canvas.Pixel(p.x, p.y, crColor);
                    } else {
                        const bool bFill = bFillMethod && pFirst != pLast && pFirst->x1 == pLast->x2 &&
                                           pFirst->y1 == pLast->y2;
                        size_t nCollected = 0;
                        const SegNode* pSeg = pFirst;
                        do {
                            const CanvasPoint a = pixel(pSeg->x1, pSeg->y1);
                            // A segment that does not start where the last one ended
                            // begins a new line.
                            const bool bChained = pSeg != pFirst && pSeg->pPrev->x2 == pSeg->x1 &&
                                                  pSeg->pPrev->y2 == pSeg->y1;
                            if (!bChained) FlushPolyline(canvas, line);
                            PushPoint(line, a);
                            PushPoint(line, pixel(pSeg->x2, pSeg->y2));
                            if (bFill) {
                                fillPoints.push_back(a);
                                ++nCollected;
                            }
                            pSeg = pSeg->pNext;
                        } while (pSeg != pFirst);
                        FlushPolyline(canvas, line);
                        if (bFill) fillCounts.push_back(static_cast<int>(nCollected));
                    }
                }
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        if (!fillCounts.empty())
            canvas.FillPolygons(fillPoints.data(), fillCounts.data(), fillCounts.size(), crColor);
        ++nIndex;
        pPen = pPen->pNext;
    } while (pPen != m_pens.Get());
}

void CViewModel::DrawBlockRects(Canvas& canvas, const ViewPort& vp, int ox, int oy) const {
    const double z = m_geo.Zoom();
    for (const CDRect& rc : m_pDoc->m_arrGroupRects) {
        const int X1 = TruncPixel(z * rc.x1) + ox - vp.sx, Y1 = TruncPixel(z * rc.y1) + oy - vp.sy;
        const int X2 = TruncPixel(z * rc.x2) + ox - vp.sx, Y2 = TruncPixel(z * rc.y2) + oy - vp.sy;
        const int W = X2 - X1, H = Y2 - Y1;
        const int S = kHandleSize;
        auto handle = [&](int x, int y) { canvas.Box(x, y, S, S, kHandlePen, kHandleBrush); };
        if (W >= 10 && H >= 10) handle(X1, Y1);
        if ((W >= 20 && H >= 10) || (W >= 10 && H >= 20)) handle(X2 - S, Y2 - S);
        if (W >= 22 && H >= 22) {
            handle(X2 - S, Y1);
            handle(X1, Y2 - S);
        }
        if (W >= 33 && H >= 20) {
            const int mx = (X1 + X2) / 2;
            handle(mx - S / 2, Y1);
            handle(mx - S / 2, Y2 - S);
        }
        if (H >= 33 && W >= 20) {
            const int my = (Y1 + Y2) / 2;
            handle(X1, my - S / 2);
            handle(X2 - S, my - S / 2);
        }
        canvas.SetPen(kBlockPen, CanvasLine::Dotted);
        DrawClosedBox(canvas, X1, Y1, X2, Y2);
    }
    const CDRect& lasso = m_sel.LassoBox();
    if (lasso != CDRect()) {
        canvas.SetPen(kMidGrey, CanvasLine::Solid);
        DrawClosedBox(canvas, TruncPixel(z * lasso.x1) + ox - vp.sx, TruncPixel(z * lasso.y1) + oy - vp.sy,
                      TruncPixel(z * lasso.x2) + ox - vp.sx, TruncPixel(z * lasso.y2) + oy - vp.sy);
    }
}

void CViewModel::DrawBlockPolygons(Canvas& canvas, const ViewPort& vp, int ox, int oy) const {
    const CCorvexaDoc& doc = *m_pDoc;
    const double z = m_geo.Zoom();
    auto pixel = [&](const CDPoint& p) {
        return CanvasPoint{TruncPixel(z * p.x) + ox - vp.sx, TruncPixel(z * p.y) + oy - vp.sy};
    };
    const bool bDrawing = m_sel.PolyPoints() > 0 && CurrentTool() == ViewTool::Line;
    std::vector<CanvasPoint> pts;
    size_t nNext = 0;
    const size_t nPolys = doc.m_arrGroupPointCounts.size();
    if (nPolys > 0) canvas.SetPen(kBlockPen, CanvasLine::Dotted);
    for (size_t i = 0; i < nPolys; ++i) {
        const int32_t nCount = doc.m_arrGroupPointCounts[i];
        if (nCount <= 0) continue;
        pts.clear();
        for (int32_t k = 0; k < nCount && nNext < doc.m_arrGroupPoints.size(); ++k)
            pts.push_back(pixel(doc.m_arrGroupPoints[nNext++]));
        if (pts.empty()) break;
        const bool bOpen = bDrawing && i + 1 == nPolys;
        if (!bOpen) pts.push_back(pts.front());
        canvas.Polyline(pts.data(), pts.size());
        if (bOpen) canvas.Line(pts.back().x, pts.back().y, m_ptLast.x + ox, m_ptLast.y + oy);
    }
    if (!m_sel.LassoCopy().empty()) {
        pts.clear();
        for (const CDPoint& p : m_sel.LassoCopy()) pts.push_back(pixel(p));
        pts.push_back(pts.front());
        canvas.SetPen(kMidGrey, CanvasLine::Solid);
        canvas.Polyline(pts.data(), pts.size());
    }
}

void CViewModel::DrawToolOverlay(Canvas& canvas, int ox, int oy) const { m_pTool->PaintOverlay(canvas, *this, ox, oy); }

void CViewModel::DrawPreviewPens(Canvas& canvas, const ViewPort& vp, int ox, int oy) const {
    const PenNode* pPen = m_sel.PreviewPens();
    if (pPen == nullptr) return;
    const double z = m_geo.Zoom();
    auto pixel = [&](double x, double y) {
        return CanvasPoint{TruncPixel(z * x) - vp.sx + ox, TruncPixel(z * y) - vp.sy + oy};
    };
    canvas.SetPen(kPreviewPen, CanvasLine::Solid);
    // Chained segments go out as one polyline, without repeated pixels.
    std::vector<CanvasPoint> line;
    do {
        if (const PathNode* pPath = pPen->pFirstPath) {
            do {
                if (const SegNode* pSeg = pPath->pFirstSeg) {
                    const SegNode* pFirst = pSeg;
                    do {
                        const bool bChained = pSeg != pFirst && pSeg->pPrev->x2 == pSeg->x1 && pSeg->pPrev->y2 == pSeg->y1;
                        if (!bChained) FlushPolyline(canvas, line);
                        PushPoint(line, pixel(pSeg->x1, pSeg->y1));
                        PushPoint(line, pixel(pSeg->x2, pSeg->y2));
                        pSeg = pSeg->pNext;
                    } while (pSeg != pFirst);
                    FlushPolyline(canvas, line);
                }
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != m_sel.PreviewPens());
}

void CViewModel::DrawRotationMarks(Canvas& canvas, const ViewPort& vp) const {
    if (!m_sel.RotateBoxShown()) return;
    const int S = kRotationMarkSize;
    if (!m_sel.Rotating()) {
        const CanvasPoint tl = ModelToClient(m_sel.RotateBox().x1, m_sel.RotateBox().y1, vp);
        const CanvasPoint br = ModelToClient(m_sel.RotateBox().x2, m_sel.RotateBox().y2, vp);
        canvas.AndMark(RotationMark::TopLeft, tl.x, tl.y);
        canvas.AndMark(RotationMark::TopRight, br.x - S, tl.y);
        canvas.AndMark(RotationMark::BottomRight, br.x - S, br.y - S);
        canvas.AndMark(RotationMark::BottomLeft, tl.x, br.y - S);
    }
    const CanvasPoint pv = ModelToClient(m_sel.Pivot().x, m_sel.Pivot().y, vp);
    canvas.AndMark(RotationMark::Pivot, pv.x - S / 2, pv.y - S / 2);
}
