#include "ui/view/qt_canvas.h"

#include <QPainterPath>
#include <QPolygon>
#include <cstring>
#include <vector>

#include "engine/model/pen_color.h"

namespace {

// Draws the 14 x 14 mark images once: black strokes on white, so that the AND
// combination darkens only the strokes.
const QImage& MarkImage(RotationMark mark) {
    static QImage images[5];
    const int i = static_cast<int>(mark);
    if (images[i].isNull()) {
        const int S = kRotationMarkSize;
        QImage img(S, S, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        switch (mark) {
        case RotationMark::TopLeft: p.drawPolyline(QPolygon({QPoint(1, S - 2), QPoint(1, 1), QPoint(S - 2, 1)})); break;
        case RotationMark::TopRight: p.drawPolyline(QPolygon({QPoint(1, 1), QPoint(S - 2, 1), QPoint(S - 2, S - 2)})); break;
        case RotationMark::BottomRight:
            p.drawPolyline(QPolygon({QPoint(S - 2, 1), QPoint(S - 2, S - 2), QPoint(1, S - 2)}));
            break;
        case RotationMark::BottomLeft: p.drawPolyline(QPolygon({QPoint(1, 1), QPoint(1, S - 2), QPoint(S - 2, S - 2)})); break;
        case RotationMark::Pivot:
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(QRect(2, 2, S - 5, S - 5));
            p.drawLine(S / 2, 0, S / 2, S - 1);
            p.drawLine(0, S / 2, S - 1, S / 2);
            break;
        }
        p.end();
        images[i] = img;
    }
    return images[i];
}

}  // namespace

QColor QtCanvas::ToQColor(uint32_t cr) { return QColor(ColorRed(cr), ColorGreen(cr), ColorBlue(cr)); }

QtCanvas::QtCanvas(QImage& image) : m_image(image), m_painter(&image) {
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_pen = QPen(Qt::black, 0);
    m_pen.setCosmetic(true);
    m_painter.setPen(m_pen);
}

QtCanvas::~QtCanvas() { m_painter.end(); }

void QtCanvas::SetPen(uint32_t crColor, CanvasLine style) {
    m_pen = QPen(ToQColor(crColor), 0, style == CanvasLine::Dotted ? Qt::DotLine : Qt::SolidLine);
    m_pen.setCosmetic(true);
    m_painter.setPen(m_pen);
}

void QtCanvas::UnderlayDots() {
    // Dotted outlines (blocks, the lasso, the selection) are drawn over a white line,
    // so that their dots stand out over white and the white over black areas.
    QPen under(Qt::white, 0);
    under.setCosmetic(true);
    m_painter.setPen(under);
}

void QtCanvas::Line(int x1, int y1, int x2, int y2) {
    if (m_pen.style() == Qt::DotLine) {
        UnderlayDots();
        m_painter.drawLine(x1, y1, x2, y2);
        m_painter.setPen(m_pen);
    }
    m_painter.drawLine(x1, y1, x2, y2);
}

void QtCanvas::Polyline(const CanvasPoint* pPoints, size_t nCount) {
    if (nCount == 0) return;
    static_assert(sizeof(CanvasPoint) == sizeof(QPoint));
    // QPoint is two ints in the same order, so the points pass without copying.
    const auto* pQt = reinterpret_cast<const QPoint*>(pPoints);
    if (m_pen.style() == Qt::DotLine) {
        UnderlayDots();
        m_painter.drawPolyline(pQt, static_cast<int>(nCount));
        m_painter.setPen(m_pen);
    }
    m_painter.drawPolyline(pQt, static_cast<int>(nCount));
}

void QtCanvas::FillPolygons(const CanvasPoint* pPoints, const int* pCounts, size_t nPolygons, uint32_t crColor) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const CanvasPoint* p = pPoints;
    for (size_t i = 0; i < nPolygons; ++i) {
        QPolygonF poly;
        poly.reserve(pCounts[i]);
        for (int k = 0; k < pCounts[i]; ++k, ++p) poly << QPointF(p->x, p->y);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    m_painter.fillPath(path, ToQColor(crColor));
}

void QtCanvas::Pixel(int x, int y, uint32_t crColor) {
    if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height()) m_image.setPixel(x, y, ToQColor(crColor).rgb());
}

void QtCanvas::Box(int x, int y, int w, int h, uint32_t crPen, uint32_t crBrush) {
    if (w <= 0 || h <= 0) return;
    m_painter.fillRect(x, y, w, h, ToQColor(crBrush));
    QPen pen(ToQColor(crPen), 0);
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(x, y, w - 1, h - 1);
    m_painter.setPen(m_pen);
}

void QtCanvas::Fill(int x, int y, int w, int h, uint32_t crColor) { m_painter.fillRect(x, y, w, h, ToQColor(crColor)); }

void QtCanvas::DrawPicture(const CanvasPicture& pic, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY,
                           int nDstW, int nDstH) {
    if (pic.pBits == nullptr || nSrcW <= 0 || nSrcH <= 0 || nDstW <= 0 || nDstH <= 0) return;
    if (nSrcX < 0 || nSrcY < 0 || nSrcX + nSrcW > pic.nWidth || nSrcY + nSrcH > pic.nHeight) return;
    // Only the source rectangle is copied out of the bottom-up rows; a picture shown
    // smaller than its pixels is sampled straight to the destination size.
    const bool bShrink = nDstW < nSrcW || nDstH < nSrcH;
    const int nOutW = bShrink ? nDstW : nSrcW, nOutH = bShrink ? nDstH : nSrcH;
    QImage src(nOutW, nOutH, QImage::Format_Indexed8);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = pic.pPalette != nullptr ? pic.pPalette + i * 4 : nullptr;
        table[i] = e != nullptr ? qRgb(e[2], e[1], e[0]) : qRgb(i, i, i);
    }
    src.setColorTable(table);
    std::vector<int> cols;
    if (bShrink) {
        cols.resize(static_cast<size_t>(nOutW));
        for (int c = 0; c < nOutW; ++c) cols[static_cast<size_t>(c)] = nSrcX + static_cast<int>(static_cast<int64_t>(c) * nSrcW / nOutW);
    }
    for (int row = 0; row < nOutH; ++row) {
        const int nRow = bShrink ? static_cast<int>(static_cast<int64_t>(row) * nSrcH / nOutH) : row;
        const int nStored = pic.nHeight - 1 - (nSrcY + nRow);
        const uint8_t* pRow = pic.pBits + static_cast<size_t>(nStored) * static_cast<size_t>(pic.nBytesPerRow);
        uchar* pOut = src.scanLine(row);
        if (bShrink) {
            for (int c = 0; c < nOutW; ++c) pOut[c] = pRow[cols[static_cast<size_t>(c)]];
        } else {
            std::memcpy(pOut, pRow + nSrcX, static_cast<size_t>(nSrcW));
        }
    }
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.drawImage(QRect(nDstX, nDstY, nDstW, nDstH), src);
}

void QtCanvas::AndMark(RotationMark mark, int x, int y) {
    m_painter.save();
    m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    m_painter.drawImage(x, y, MarkImage(mark));
    m_painter.restore();
}
