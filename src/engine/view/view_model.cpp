#include "engine/view/view_model.h"

#include <cmath>
#include <cstring>

#include "engine/document/corvexa_doc.h"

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

CViewModel::CViewModel(CCorvexaDoc& doc) : m_pParams(new ParamRecord[kParamRecordCount]()), m_pDoc(&doc) {}

CViewModel::~CViewModel() {
    FreePenList(&m_pPenList);
    FreePenList(&m_pRotateBase);
    FreePenList(&m_pPreviewPens);
    FreePenList(&m_pRemovedPens);
}

void CViewModel::OnInitialUpdate() {
    CCorvexaDoc& doc = *m_pDoc;
    m_dWidthExt = kDefaultExtentW;
    m_dHeightExt = kDefaultExtentH;
    std::memcpy(m_pParams.get(), doc.m_pParams.get(), kParamBlockBytes);
    if (doc.m_arrExtras.size() == m_arrExtras.size()) m_arrExtras = doc.m_arrExtras;

    if (doc.m_nDocKind == DocKind::Vector) {
        for (PenColor& pc : doc.m_arrPenColors) m_arrPenColors.push_back(std::move(pc));
        doc.m_arrPenColors.clear();
        m_pPenList = doc.m_pPenList;

        // Extents: the largest path maximum over the drawing, starting from 0.
        double dMaxX = 0.0, dMaxY = 0.0;
        if (const PenNode* pPen = m_pPenList) {
            do {
                if (const PathNode* pPath = pPen->pFirstPath) {
                    do {
                        if (pPath->pFirstSeg != nullptr) {
                            double x0, y0, x1, y1;
                            GetSegRingBounds(pPath->pFirstSeg, &x0, &y0, &x1, &y1);
                            if (x1 > dMaxX) dMaxX = x1;
                            if (y1 > dMaxY) dMaxY = y1;
                        }
                        pPath = pPath->pNext;
                    } while (pPath != pPen->pFirstPath);
                }
                pPen = pPen->pNext;
            } while (pPen != m_pPenList);
        }
        m_dWidthExt = dMaxX;
        m_dHeightExt = dMaxY;

        // Fitting: halve until the drawing and its margins fit 850 x 600.
        // A drawing too large even for the smallest zoom is shown at that zoom.
        while ((m_fZoom * m_dWidthExt + kScrollMargin > kDefaultExtentW ||
                m_fZoom * m_dHeightExt + kScrollMargin > kDefaultExtentH) &&
               m_fZoom / 2.0f >= kMinZoom) {
            m_fZoom = m_fZoom / 2.0f;
        }
        m_fFitZoom = m_fZoom;
        doc.m_pPenList = nullptr;
    } else if (doc.m_nDocKind == DocKind::Bitmap) {
        m_arrGroupList.clear();
        for (const BlockGroupPair& pair : doc.m_arrGroupPairs) m_arrPairs.push_back(pair);
        doc.m_arrGroupPairs.clear();
        const int32_t nW = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nWidth) : 0;
        const int32_t nH = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nHeight) : 0;
        m_rcImage = ImageRect{0, 0, nW - 1, nH - 1};
        m_dScaledW = m_dWidthExt = nW;
        m_dScaledH = m_dHeightExt = nH;
    }
    SetScrollSizesFromZoom();
}

void CViewModel::SetScrollSizesFromZoom(int nMargin) {
    const double dW = static_cast<double>(TruncPixel(m_fZoom * m_dWidthExt)) + nMargin;
    const double dH = static_cast<double>(TruncPixel(m_fZoom * m_dHeightExt)) + nMargin;
    m_sizes.nTotalW = TruncPixel(dW);
    m_sizes.nTotalH = TruncPixel(dH);
    m_sizes.nPageW = m_sizes.nTotalW / 2;
    m_sizes.nPageH = m_sizes.nTotalH / 2;
    m_sizes.nLineW = m_sizes.nTotalW / 50;
    m_sizes.nLineH = m_sizes.nTotalH / 50;
}

CanvasPoint CViewModel::PenPointToLogical(double x, double y) const {
    return CanvasPoint{TruncPixel(m_fZoom * x) + kPenMargin, TruncPixel(m_fZoom * y) + kPenMargin};
}

CanvasPoint CViewModel::ModelToClient(double x, double y, const ViewPort& vp) const {
    return CanvasPoint{TruncPixel(m_fZoom * x) - vp.sx, TruncPixel(m_fZoom * y) - vp.sy};
}

CDPoint CViewModel::ClientToModel(CanvasPoint pt, const ViewPort& vp) const {
    return CDPoint((static_cast<double>(pt.x) + vp.sx) / m_fZoom, (static_cast<double>(pt.y) + vp.sy) / m_fZoom);
}

ZoomResult CViewModel::ZoomClick(bool bIn, CanvasPoint pt, const ViewPort& vp) {
    ZoomResult result;
    CCorvexaDoc& doc = *m_pDoc;
    const float fOld = m_fZoom;
    const float fNew = bIn ? fOld * 2.0f : fOld / 2.0f;
    const double dLargest = m_dWidthExt > m_dHeightExt ? m_dWidthExt : m_dHeightExt;
    if (bIn && fNew * dLargest + kScrollMargin > kMaxScrollTotal) return result;
    if (!bIn && fNew < kMinZoom) return result;
    m_fZoom = fNew;
    result.bChanged = true;

    const bool bBitmap = doc.m_nDocKind == DocKind::Bitmap;
    if (bBitmap) {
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
    } else if (doc.m_nDocKind == DocKind::Vector) {
        // Re-base the selection rectangle and the lasso to the new pen margin.
        auto rebase = [&](double& v) {
            if (bIn) {
                v -= kPenMargin / m_fZoom;
                if (v < 0.0) v = 0.0;
            } else {
                constexpr int kHalfMargin = kPenMargin / 2;
                v += kHalfMargin / m_fZoom;
            }
        };
        if (!doc.m_arrGroupRects.empty()) {
            CDRect& rc = doc.m_arrGroupRects[0];
            rebase(rc.x1);
            rebase(rc.y1);
            rebase(rc.x2);
            rebase(rc.y2);
        }
        for (CDPoint& p : doc.m_arrGroupPoints) {
            rebase(p.x);
            rebase(p.y);
        }
    }

    SetScrollSizesFromZoom();
    if (m_sizes.nTotalW > vp.cw && m_sizes.nTotalH > vp.ch) {
        result.bScroll = true;
        const int nMargin = bBitmap ? 0 : kPenMargin;
        if (bIn) {
            result.nScrollX = TruncPixel(pt.x + 2.0 * vp.sx - nMargin);
            result.nScrollY = TruncPixel(pt.y + 2.0 * vp.sy - nMargin);
        } else {
            result.nScrollX = TruncPixel(vp.sx / 2.0 - pt.x / 2.0) + nMargin / 2;
            result.nScrollY = TruncPixel(vp.sy / 2.0 - pt.y / 2.0) + nMargin / 2;
        }
    }
    result.bErase = !bIn;
    return result;
}

void CViewModel::RestorePicture() {
    CCorvexaDoc& doc = *m_pDoc;
    if (doc.m_nDocKind == DocKind::Bitmap) {
        m_fZoom = 1.0f;
        const int32_t nW = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nWidth) : 0;
        const int32_t nH = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nHeight) : 0;
        m_rcImage = ImageRect{0, 0, nW, nH};
        // The scaled size follows the zoom, so that later zooming starts afresh.
        m_dScaledW = nW;
        m_dScaledH = nH;
    } else if (doc.m_nDocKind == DocKind::Vector) {
        m_fZoom = m_fFitZoom;
    }
    SetScrollSizesFromZoom(kRestoreScrollMargin);
}
