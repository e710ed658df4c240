// Fit to Window and zooming by any factor about a point.
#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"

namespace {

constexpr double kMaxZoomTotal = 1.0e9;  // pixels: the largest scrollable area

}  // namespace

// Finds the drawing point under pt from the old zoom and scroll, switches the zoom, then returns
// the scroll that brings that point back under pt. The default result comes back when the zoom
// stays as it was.
ZoomResult CViewModel::ZoomAbout(float fNewZoom, CanvasPoint pt, const ViewPort& vp) {
    ZoomResult result;
    const CCorvexaDoc& doc = *m_pDoc;
    const double dLargest = std::max(m_dWidthExt, m_dHeightExt);
    if (!(fNewZoom >= kMinZoom)) fNewZoom = kMinZoom;  // NaN too
    // A zoom whose largest side plus margin would pass the limit is lowered to the one that just
    // fits. If that falls below kMinZoom, the next test gives up and changes nothing.
    if (fNewZoom * dLargest + kScrollMargin > kMaxZoomTotal)
        fNewZoom = static_cast<float>((kMaxZoomTotal - kScrollMargin) / std::max(dLargest, 1.0));
    const float fOld = m_fZoom;
    if (fNewZoom == fOld || !(fNewZoom >= kMinZoom)) return result;

    // The drawing point under the pointer, before and after.
    const bool bVector = doc.m_nDocKind == DocKind::Vector;
    // The margin is in pixels and does not scale, so it comes off before dividing and goes back on
    // after multiplying. With a margin of 20, pt.x 100 and scroll 0, zoom 1 gives dX 80, and zoom
    // 2 scrolls to 160 + 20 - 100 = 80.
    const double dMargin = bVector ? kPenMargin : 0.0;
    const double dX = (pt.x + vp.sx - dMargin) / fOld;
    const double dY = (pt.y + vp.sy - dMargin) / fOld;
    m_fZoom = fNewZoom;

    if (doc.m_nDocKind == DocKind::Bitmap) {
        m_dScaledW = m_dWidthExt * fNewZoom;
        m_dScaledH = m_dHeightExt * fNewZoom;
        m_rcImage = ImageRect{0, 0, TruncPixel(m_dScaledW), TruncPixel(m_dScaledH)};
    } else if (bVector) {
        // Selections keep their place on the pens, which sit 20 pixels off at any zoom.
        CCorvexaDoc& rDoc = *m_pDoc;
        // Stored values include the margin divided by the zoom. With a margin of 20, going from
        // zoom 1 to 2 turns 120 into 120 + 10 - 20 = 110, which is still pen position 100.
        auto rebase = [&](double& v) { v = std::max(0.0, v + kPenMargin / fNewZoom - kPenMargin / fOld); };
        if (!rDoc.m_arrGroupRects.empty()) {
            CDRect& rc = rDoc.m_arrGroupRects[0];
            rebase(rc.x1);
            rebase(rc.y1);
            rebase(rc.x2);
            rebase(rc.y2);
        }
        for (CDPoint& p : rDoc.m_arrGroupPoints) {
            rebase(p.x);
            rebase(p.y);
        }
    }
    // Needs the new zoom in place, and comes before the scroll limits because they read m_sizes.
    SetScrollSizesFromZoom();
    result.bChanged = true;
    result.bErase = true;
    result.bScroll = true;
    const int nMaxX = std::max(0, m_sizes.nTotalW - vp.cw);
    const int nMaxY = std::max(0, m_sizes.nTotalH - vp.ch);
    result.nScrollX = std::clamp(TruncPixel(std::round(dX * fNewZoom + dMargin - pt.x)), 0, nMaxX);
    result.nScrollY = std::clamp(TruncPixel(std::round(dY * fNewZoom + dMargin - pt.y)), 0, nMaxY);
    return result;
}

// Extents below 1 count as 1, so an empty drawing does not divide by zero, and a window smaller
// than the margin falls back to kMinZoom. The scroll goes to the origin even when ZoomAbout left
// the zoom alone.
ZoomResult CViewModel::FitToWindow(const ViewPort& vp) {
    const double dW = std::max(m_dWidthExt, 1.0);
    const double dH = std::max(m_dHeightExt, 1.0);
    const double dFit = std::min((vp.cw - kScrollMargin) / dW, (vp.ch - kScrollMargin) / dH);
    ZoomResult result = ZoomAbout(static_cast<float>(std::max(dFit, static_cast<double>(kMinZoom))), CanvasPoint{0, 0}, vp);
    result.bScroll = true;
    result.nScrollX = 0;
    result.nScrollY = 0;
    return result;
}
