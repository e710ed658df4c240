#include "engine/view/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The zoom tools stop where the scrollable area would no longer fit the window
// system's coordinates.
constexpr double kMaxScrollTotal = 1.0e9;  // pixels

// Halves an integer value the way the image rectangle is halved: truncation.
int32_t HalfTrunc(int32_t v) { return v / 2; }

}  // namespace

int TruncPixel(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kPixelLimit) return kPixelLimit;
    if (v <= -kPixelLimit) return -kPixelLimit;
    return static_cast<int>(v);
}

void ViewGeometry::ResetExtents() {
    m_dWidthExt = kDefaultExtentW;
    m_dHeightExt = kDefaultExtentH;
}

void ViewGeometry::FitVector(double dMaxX, double dMaxY) {
    m_dWidthExt = dMaxX;
    m_dHeightExt = dMaxY;
    // A drawing too large even for the smallest zoom is shown at that zoom.
    while ((m_fZoom * m_dWidthExt + kScrollMargin > kDefaultExtentW ||
            m_fZoom * m_dHeightExt + kScrollMargin > kDefaultExtentH) &&
           m_fZoom / 2.0f >= kMinZoom) {
        m_fZoom = m_fZoom / 2.0f;
    }
    m_fFitZoom = m_fZoom;
}

void ViewGeometry::StartBitmap(int32_t nW, int32_t nH) {
    m_rcImage = ImageRect{0, 0, nW - 1, nH - 1};
    m_dScaledW = m_dWidthExt = nW;
    m_dScaledH = m_dHeightExt = nH;
}

void ViewGeometry::SetScrollSizesFromZoom(int nMargin) {
    const double dW = static_cast<double>(TruncPixel(m_fZoom * m_dWidthExt)) + nMargin;
    const double dH = static_cast<double>(TruncPixel(m_fZoom * m_dHeightExt)) + nMargin;
    m_sizes.nTotalW = TruncPixel(dW);
    m_sizes.nTotalH = TruncPixel(dH);
    m_sizes.nPageW = m_sizes.nTotalW / 2;
    m_sizes.nPageH = m_sizes.nTotalH / 2;
    m_sizes.nLineW = m_sizes.nTotalW / 50;
    m_sizes.nLineH = m_sizes.nTotalH / 50;
}

bool ViewGeometry::GrowExtents(double dRight, double dBottom) {
    if (!(dRight > m_dWidthExt) && !(dBottom > m_dHeightExt)) return false;
    if (dRight > m_dWidthExt) m_dWidthExt = dRight;
    if (dBottom > m_dHeightExt) m_dHeightExt = dBottom;
    SetScrollSizesFromZoom(0);
    return true;
}

void ViewGeometry::GrowForImport(double dMaxX, double dMaxY) {
    const double z = m_fZoom;
    ScrollSizes& s = m_sizes;
    s.nTotalW = std::max(s.nTotalW, TruncPixel(z * dMaxX + kPenMargin));
    s.nTotalH = std::max(s.nTotalH, TruncPixel(z * dMaxY + kPenMargin));
    m_dWidthExt = s.nTotalW / z;
    m_dHeightExt = s.nTotalH / z;
    s.nPageW = s.nTotalW / 2;
    s.nPageH = s.nTotalH / 2;
    s.nLineW = s.nTotalW / 50;
    s.nLineH = s.nTotalH / 50;
}

CanvasPoint ViewGeometry::PenPointToLogical(double x, double y) const {
    return CanvasPoint{TruncPixel(m_fZoom * x) + kPenMargin, TruncPixel(m_fZoom * y) + kPenMargin};
}

CanvasPoint ViewGeometry::ModelToClient(double x, double y, const ViewPort& vp) const {
    return CanvasPoint{TruncPixel(m_fZoom * x) - vp.sx, TruncPixel(m_fZoom * y) - vp.sy};
}

CDPoint ViewGeometry::ClientToModel(CanvasPoint pt, const ViewPort& vp) const {
    return CDPoint((static_cast<double>(pt.x) + vp.sx) / m_fZoom, (static_cast<double>(pt.y) + vp.sy) / m_fZoom);
}

bool ViewGeometry::ZoomStep(bool bIn, DocKind nKind) {
    const float fOld = m_fZoom;
    const float fNew = bIn ? fOld * 2.0f : fOld / 2.0f;
    const double dLargest = m_dWidthExt > m_dHeightExt ? m_dWidthExt : m_dHeightExt;
    if (bIn && fNew * dLargest + kScrollMargin > kMaxScrollTotal) return false;
    if (!bIn && fNew < kMinZoom) return false;
    m_fZoom = fNew;
    if (nKind != DocKind::Bitmap) return true;
    if (bIn) {
        if (fOld < 1.0f) {
            m_dScaledW *= 2.0;
            m_dScaledH *= 2.0;
            m_rcImage = ImageRect{0, 0, TruncPixel(m_dScaledW), TruncPixel(m_dScaledH)};
        } else {
            m_rcImage.right = TruncPixel(2.0 * m_rcImage.right);
            m_rcImage.bottom = TruncPixel(2.0 * m_rcImage.bottom);
        }
    } else {
        if (fOld <= 1.0f) {
            m_dScaledW /= 2.0;
            m_dScaledH /= 2.0;
        }
        m_rcImage.right = HalfTrunc(m_rcImage.right);
        m_rcImage.bottom = HalfTrunc(m_rcImage.bottom);
    }
    return true;
}

bool ViewGeometry::StepScroll(bool bIn, DocKind nKind, CanvasPoint pt, const ViewPort& vp, int& nX, int& nY) const {
    if (!(m_sizes.nTotalW > vp.cw && m_sizes.nTotalH > vp.ch)) return false;
    const int nMargin = nKind == DocKind::Bitmap ? 0 : kPenMargin;
    if (bIn) {
        nX = TruncPixel(pt.x + 2.0 * vp.sx - nMargin);
        nY = TruncPixel(pt.y + 2.0 * vp.sy - nMargin);
    } else {
        nX = TruncPixel(vp.sx / 2.0 - pt.x / 2.0) + nMargin / 2;
        nY = TruncPixel(vp.sy / 2.0 - pt.y / 2.0) + nMargin / 2;
    }
    return true;
}

float ViewGeometry::LimitZoom(float fZoom) const {
    const double dLargest = std::max(m_dWidthExt, m_dHeightExt);
    if (!(fZoom >= kMinZoom)) fZoom = kMinZoom;  // NaN too
    if (fZoom * dLargest + kScrollMargin > kMaxScrollTotal)
        fZoom = static_cast<float>((kMaxScrollTotal - kScrollMargin) / std::max(dLargest, 1.0));
    return fZoom;
}

void ViewGeometry::SetZoomTo(float fZoom, DocKind nKind) {
    m_fZoom = fZoom;
    if (nKind != DocKind::Bitmap) return;
    m_dScaledW = m_dWidthExt * fZoom;
    m_dScaledH = m_dHeightExt * fZoom;
    m_rcImage = ImageRect{0, 0, TruncPixel(m_dScaledW), TruncPixel(m_dScaledH)};
}

void ViewGeometry::Restore(DocKind nKind, int32_t nW, int32_t nH) {
    if (nKind == DocKind::Bitmap) {
        m_fZoom = 1.0f;
        m_rcImage = ImageRect{0, 0, nW, nH};
        // The scaled size follows the zoom, so that later zooming starts afresh.
        m_dScaledW = nW;
        m_dScaledH = nH;
    } else if (nKind == DocKind::Vector) {
        m_fZoom = m_fFitZoom;
    }
    SetScrollSizesFromZoom(kRestoreScrollMargin);
}
