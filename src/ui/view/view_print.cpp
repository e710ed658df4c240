// Printing the drawing at real size: the pens' paths in their colours, or the
// picture, tiled over the pages it needs.
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_measure.h"
#include "ui/view/corvexa_view.h"
#include "ui/view/qt_canvas.h"

namespace {

constexpr size_t kMaxPrintPages = 64;      // a drawing larger than this many pages prints its first ones
constexpr double kPrintLineMm = 0.1;       // width of a printed path, millimetres
constexpr double kMmPerInch = 25.4;
constexpr double kFarDots = 1e7;           // device coordinates beyond this are not drawn

bool Near(const QPointF& p) { return std::abs(p.x()) < kFarDots && std::abs(p.y()) < kFarDots; }

// The box of the pens' segments, drawing units (finite points only); false without one.
bool PathsBox(const PenNode* pList, double* pMinX, double* pMinY, double* pMaxX, double* pMaxY) {
    bool bAny = false;
    auto take = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (!bAny) *pMinX = *pMaxX = x, *pMinY = *pMaxY = y;
        *pMinX = std::min(*pMinX, x), *pMaxX = std::max(*pMaxX, x);
        *pMinY = std::min(*pMinY, y), *pMaxY = std::max(*pMaxY, y);
        bAny = true;
    };
    if (const PenNode* pPen = pList) {
        do {
            if (const PathNode* pPath = pPen->pFirstPath) {
                do {
                    if (const SegNode* pSeg = pPath->pFirstSeg) {
                        do {
                            take(pSeg->x1, pSeg->y1);
                            take(pSeg->x2, pSeg->y2);
                            pSeg = pSeg->pNext;
                        } while (pSeg != pPath->pFirstSeg);
                    }
                    pPath = pPath->pNext;
                } while (pPath != pPen->pFirstPath);
            }
            pPen = pPen->pNext;
        } while (pPen != pList);
    }
    return bAny;
}

}  // namespace

void CCorvexaView::PaintAtRealSize(QPainter& painter, double dDotsPerMm, CDPoint originMm) const {
    const CCorvexaDoc& doc = Doc();
    if (!(doc.m_dUnitsPerInch > 0.0) || !(dDotsPerMm > 0.0)) return;
    const double dDotsPerUnit = kMmPerInch / doc.m_dUnitsPerInch * dDotsPerMm;
    if (doc.m_nDocKind == DocKind::Bitmap) {
        const BmpInfo* pInfo = doc.m_pBmpInfo.get();
        if (pInfo == nullptr || !doc.m_pBits) return;
        const int nW = static_cast<int>(pInfo->nWidth), nH = static_cast<int>(pInfo->nHeight);
        QImage image(nW, nH, QImage::Format_Indexed8);
        if (image.isNull()) return;
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = doc.m_pPalette.get() + i * 4;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
        image.setColorTable(table);
        for (int row = 0; row < nH; ++row)  // rows are kept bottom-up
            std::memcpy(image.scanLine(row), doc.m_pBits.get() + static_cast<size_t>(nH - 1 - row) * pInfo->nBytesPerRow,
                        static_cast<size_t>(nW));
        painter.drawImage(QRectF(-originMm.x * dDotsPerMm, -originMm.y * dDotsPerMm, nW * dDotsPerUnit, nH * dDotsPerUnit),
                          image);
        return;
    }
    PenNode* pList = m_model.PenList();
    if (doc.m_nDocKind != DocKind::Vector || pList == nullptr) return;
    double dMinX = 0.0, dMinY = 0.0, dMaxX = 0.0, dMaxY = 0.0;
    if (!PathsBox(pList, &dMinX, &dMinY, &dMaxX, &dMaxY)) return;
    const double dLeft = dMinX * dDotsPerUnit + originMm.x * dDotsPerMm;
    const double dTop = dMinY * dDotsPerUnit + originMm.y * dDotsPerMm;
    auto device = [&](double x, double y) { return QPointF(x * dDotsPerUnit - dLeft, y * dDotsPerUnit - dTop); };
    painter.setRenderHint(QPainter::Antialiasing, true);
    size_t nPen = 0;
    const PenNode* pPen = pList;
    std::vector<QLineF> lines;
    do {
        const std::vector<PenColor>& colors = m_model.PenColors();
        const uint32_t cr = nPen < colors.size() ? colors[nPen].crColor : 0;
        painter.setPen(QPen(QtCanvas::ToQColor(cr), std::max(kPrintLineMm * dDotsPerMm, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        lines.clear();
        if (const PathNode* pPath = pPen->pFirstPath) {
            do {
                if (const SegNode* pSeg = pPath->pFirstSeg) {
                    do {
                        const QPointF a = device(pSeg->x1, pSeg->y1), b = device(pSeg->x2, pSeg->y2);
                        if (Near(a) && Near(b)) lines.emplace_back(a, b);
                        pSeg = pSeg->pNext;
                    } while (pSeg != pPath->pFirstSeg);
                }
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        pPen = pPen->pNext;
        ++nPen;
    } while (pPen != pList);
}

void CCorvexaView::PrintDocument(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const double dDotsPerMm = printer.resolution() / kMmPerInch;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The size printed: a picture's pixels, a drawing's paths as they stand now.
    CDPoint size;
    bool bSized = false;
    double dMinX = 0.0, dMinY = 0.0, dMaxX = 0.0, dMaxY = 0.0;
    if (Doc().m_nDocKind == DocKind::Bitmap) {
        bSized = DrawingSizeInMillimetres(Doc(), &size);
    } else if (Doc().m_nDocKind == DocKind::Vector && Doc().m_dUnitsPerInch > 0.0 &&
               PathsBox(m_model.PenList(), &dMinX, &dMinY, &dMaxX, &dMaxY)) {
        const double dMmPerUnit = kMmPerInch / Doc().m_dUnitsPerInch;
        size = CDPoint(std::max((dMaxX - dMinX) * dMmPerUnit, kPrintLineMm), std::max((dMaxY - dMinY) * dMmPerUnit, kPrintLineMm));
        bSized = true;
    }
    const std::vector<CDPoint> tiles =
        bSized ? PrintTiles(size, CDPoint(page.width() / dDotsPerMm, page.height() / dDotsPerMm), kMaxPrintPages)
               : std::vector<CDPoint>();
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i > 0) printer.newPage();
        painter.save();
        painter.setClipRect(QRectF(0, 0, page.width(), page.height()));
        PaintAtRealSize(painter, dDotsPerMm, tiles[i]);
        painter.restore();
    }
    painter.end();
}
