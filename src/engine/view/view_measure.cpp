#include "engine/view/view_measure.h"

#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"

namespace {

constexpr double kMmPerInch = 25.4;

// Millimetres per drawing unit: the document's units (a picture: its pixels) per inch.
bool MmPerUnit(const CCorvexaDoc& doc, double* pMm) {
    if (doc.m_nDocKind == DocKind::None || !(doc.m_dUnitsPerInch > 0.0)) return false;
    *pMm = kMmPerInch / doc.m_dUnitsPerInch;
    return true;
}

}  // namespace

bool PointerInMillimetres(const CViewModel& model, CanvasPoint pt, const ViewPort& vp, CDPoint* pMm) {
    double dMmPerUnit = 0.0;
    if (!MmPerUnit(model.Doc(), &dMmPerUnit) || !(model.Geometry().Zoom() > 0.0f)) return false;
    const double z = model.Geometry().Zoom();
    // Pens are drawn kPenMargin pixels in from the corner; a picture from its image rectangle.
    const bool bPicture = model.Doc().m_nDocKind == DocKind::Bitmap;
    const double dLeft = bPicture ? model.Geometry().Image().left : kPenMargin;
    const double dTop = bPicture ? model.Geometry().Image().top : kPenMargin;
    pMm->x = (pt.x + vp.sx - dLeft) / z * dMmPerUnit;
    pMm->y = (pt.y + vp.sy - dTop) / z * dMmPerUnit;
    return true;
}

std::vector<CDPoint> PrintTiles(CDPoint drawingMm, CDPoint pageMm, size_t nMaxPages) {
    std::vector<CDPoint> tiles;
    const bool bSized = drawingMm.x > 0.0 && drawingMm.y > 0.0 && pageMm.x > 0.0 && pageMm.y > 0.0;
    if (!bSized || !std::isfinite(drawingMm.x) || !std::isfinite(drawingMm.y)) return tiles;
    // A sliver of a page (rounding of the size) does not make a page of its own.
    constexpr double kSliverMm = 0.01;
    const double dCols = std::max(1.0, std::ceil((drawingMm.x - kSliverMm) / pageMm.x));
    const double dRows = std::max(1.0, std::ceil((drawingMm.y - kSliverMm) / pageMm.y));
    for (double r = 0; r < dRows && tiles.size() < nMaxPages; ++r)
        for (double c = 0; c < dCols && tiles.size() < nMaxPages; ++c) tiles.push_back(CDPoint(c * pageMm.x, r * pageMm.y));
    return tiles;
}

bool DrawingSizeInMillimetres(const CCorvexaDoc& doc, CDPoint* pMm) {
    double dMmPerUnit = 0.0;
    if (!MmPerUnit(doc, &dMmPerUnit)) return false;
    pMm->x = doc.m_dWidth * dMmPerUnit;
    pMm->y = doc.m_dHeight * dMmPerUnit;
    return true;
}

bool ViewDrawingSizeInMillimetres(const CViewModel& model, CDPoint* pMm) {
    double dMmPerUnit = 0.0;
    if (!MmPerUnit(model.Doc(), &dMmPerUnit)) return false;
    pMm->x = model.Geometry().ExtentW() * dMmPerUnit;
    pMm->y = model.Geometry().ExtentH() * dMmPerUnit;
    return true;
}
