// The zoom tools' click, Fit to Window and zooming by any factor about a point: the
// geometry changes, and the selections keep their place on the pens.
#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"

template <typename F>
void CViewModel::RebaseSelection(F&& f) {
    CCorvexaDoc& doc = *m_pDoc;
    if (!doc.m_arrGroupRects.empty()) {
        CDRect& rc = doc.m_arrGroupRects[0];
        f(rc.x1);
        f(rc.y1);
        f(rc.x2);
        f(rc.y2);
    }
    for (CDPoint& p : doc.m_arrGroupPoints) {
        f(p.x);
        f(p.y);
    }
}

ZoomResult CViewModel::ZoomClick(bool bIn, CanvasPoint pt, const ViewPort& vp) {
    ZoomResult result;
    const DocKind nKind = m_pDoc->m_nDocKind;
    if (!m_geo.ZoomStep(bIn, nKind)) return result;
    result.bChanged = true;
    if (nKind == DocKind::Vector) {
        // Re-base the selection rectangle and the lasso to the new pen margin.
        const float z = m_geo.Zoom();
        RebaseSelection([&](double& v) {
            if (bIn) {
                v -= kPenMargin / z;
                if (v < 0.0) v = 0.0;
            } else {
                constexpr int kHalfMargin = kPenMargin / 2;
                v += kHalfMargin / z;
            }
        });
    }
    m_geo.SetScrollSizesFromZoom();
    result.bScroll = m_geo.StepScroll(bIn, nKind, pt, vp, result.nScrollX, result.nScrollY);
    result.bErase = !bIn;
    return result;
}

ZoomResult CViewModel::ZoomAbout(float fNewZoom, CanvasPoint pt, const ViewPort& vp) {
    ZoomResult result;
    const DocKind nKind = m_pDoc->m_nDocKind;
    fNewZoom = m_geo.LimitZoom(fNewZoom);
    const float fOld = m_geo.Zoom();
    if (fNewZoom == fOld || !(fNewZoom >= kMinZoom)) return result;

    // The drawing point under the pointer, before and after.
    const bool bVector = nKind == DocKind::Vector;
    const double dMargin = bVector ? kPenMargin : 0.0;
    const double dX = (pt.x + vp.sx - dMargin) / fOld;
    const double dY = (pt.y + vp.sy - dMargin) / fOld;
    m_geo.SetZoomTo(fNewZoom, nKind);
    if (bVector) {
        // Selections keep their place on the pens, which sit 20 pixels off at any zoom.
        RebaseSelection([&](double& v) { v = std::max(0.0, v + kPenMargin / fNewZoom - kPenMargin / fOld); });
    }
    m_geo.SetScrollSizesFromZoom();
    result.bChanged = true;
    result.bErase = true;
    result.bScroll = true;
    const ScrollSizes& sizes = m_geo.Sizes();
    const int nMaxX = std::max(0, sizes.nTotalW - vp.cw);
    const int nMaxY = std::max(0, sizes.nTotalH - vp.ch);
    result.nScrollX = std::clamp(TruncPixel(std::round(dX * fNewZoom + dMargin - pt.x)), 0, nMaxX);
    result.nScrollY = std::clamp(TruncPixel(std::round(dY * fNewZoom + dMargin - pt.y)), 0, nMaxY);
    return result;
}

ZoomResult CViewModel::FitToWindow(const ViewPort& vp) {
    const double dW = std::max(m_geo.ExtentW(), 1.0);
    const double dH = std::max(m_geo.ExtentH(), 1.0);
    const double dFit = std::min((vp.cw - kScrollMargin) / dW, (vp.ch - kScrollMargin) / dH);
    ZoomResult result = ZoomAbout(static_cast<float>(std::max(dFit, static_cast<double>(kMinZoom))), CanvasPoint{0, 0}, vp);
    result.bScroll = true;
    result.nScrollX = 0;
    result.nScrollY = 0;
    return result;
}
