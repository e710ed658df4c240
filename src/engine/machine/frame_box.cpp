#include "engine/machine/frame_box.h"

#include <algorithm>
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/model/pen_list.h"

namespace {

bool HasSegments(PenNode* p) { return p != nullptr && p->pFirstPath != nullptr && p->pFirstPath->pFirstSeg != nullptr; }

// The program's axis signs for an anchor: job x runs left unless the anchor is on the
// right edge; job y runs down the sheet, which is the machine's -Y unless on the top row.
double SignX(int nAnchor) { return nAnchor % 3 == 0 ? -1.0 : 1.0; }
double SignY(int nAnchor) { return nAnchor <= 3 ? -1.0 : 1.0; }

}  // namespace

bool PlacedJobFrameBox(PenNode* pJob, int nAnchor, FrameBox& box) {
    if (!HasSegments(pJob)) return false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GetPenListBounds(pJob, &x0, &y0, &x1, &y1);
    const int a = std::clamp(nAnchor, 1, 9);
    const double ax = SignX(a) * x0, bx = SignX(a) * x1, ay = SignY(a) * y0, by = SignY(a) * y1;
    box.dMinX = std::min(ax, bx);
    box.dMaxX = std::max(ax, bx);
    box.dMinY = std::min(ay, by);
    box.dMaxY = std::max(ay, by);
    return true;
}

FrameBox ExtentFrameBox(double dWidth, double dHeight, int nAnchor) {
    const int k = std::clamp(nAnchor, 1, 9) - 1;
    const int col = k % 3, row = k / 3;
    FrameBox box;
    box.dMinX = col == 0 ? 0.0 : col == 1 ? -dWidth / 2 : -dWidth;
    box.dMaxX = box.dMinX + dWidth;
    // The top row hangs the job below the anchor, the bottom row above it.
    box.dMinY = row == 0 ? -dHeight : row == 1 ? -dHeight / 2 : 0.0;
    box.dMaxY = box.dMinY + dHeight;
    return box;
}

bool DocumentFrameBox(const CCorvexaDoc& doc, PenNode* pDrawing, int nAnchor, FrameBox& box) {
    if (PlacedJobFrameBox(doc.m_pPenList, nAnchor, box)) return true;
    double w = 0, h = 0;
    if (doc.m_nDocKind == DocKind::Vector) {
        if (!HasSegments(pDrawing)) return false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GetPenListBounds(pDrawing, &x0, &y0, &x1, &y1);
        const double perMm = doc.m_dUnitsPerInch > 0 ? doc.m_dUnitsPerInch / 25.4 : 1.0;
        w = (x1 - x0) / perMm;
        h = (y1 - y0) / perMm;
    } else if (doc.m_nDocKind == DocKind::Bitmap && doc.m_pBmpInfo) {
        const double sx = doc.m_pBmpInfo->nPpmX > 0 ? doc.m_pBmpInfo->nPpmX * 0.001 : 1.0;
        const double sy = doc.m_pBmpInfo->nPpmY > 0 ? doc.m_pBmpInfo->nPpmY * 0.001 : 1.0;
        w = doc.m_pBmpInfo->nWidth / sx;
        h = doc.m_pBmpInfo->nHeight / sy;
    }
    if (!(w > 0 || h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    box = ExtentFrameBox(w, h, nAnchor);
    return true;
}
