#include "ui/view/view_ruler.h"

#include <QPainter>

#include "engine/view/view_rulers.h"
#include "ui/view/corvexa_view.h"

CViewRuler::CViewRuler(CCorvexaView& view, Qt::Orientation orientation)
    : QWidget(&view), m_view(view), m_orientation(orientation) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("RulerTop") : QStringLiteral("RulerLeft"));
}

int CViewRuler::Thickness(const QWidget& widget) { return widget.fontMetrics().height() + 8; }

void CViewRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor background(240, 240, 240), ink(60, 60, 60);
    p.fillRect(rect(), background);
    const bool bTop = m_orientation == Qt::Horizontal;
    const int nThick = bTop ? height() : width();
    const int nLength = bTop ? width() : height();
    p.setPen(QColor(160, 160, 160));
    if (bTop) p.drawLine(0, nThick - 1, nLength, nThick - 1);
    else p.drawLine(nThick - 1, 0, nThick - 1, nLength);
    RulerScale x, y;
    if (!ViewRulerScales(m_view.Model(), m_view.CurrentViewPort(), &x, &y)) return;
    QFont font = p.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    p.setFont(font);
    p.setPen(ink);
    const int nLabelLen = nThick - 2;
    for (const RulerTick& t : RulerTicks(bTop ? x : y, nLength)) {
        const int nTick = t.kind == TickKind::kLabelled ? nLabelLen : t.kind == TickKind::kMiddle ? nThick / 2 : nThick / 4;
        if (bTop) p.drawLine(t.nPixel, nThick - 1 - nTick, t.nPixel, nThick - 1);
        else p.drawLine(nThick - 1 - nTick, t.nPixel, nThick - 1, t.nPixel);
        if (t.strLabel.empty()) continue;
        const QString strLabel = QString::fromStdString(t.strLabel);
        if (bTop) {
            p.drawText(QPoint(t.nPixel + 3, p.fontMetrics().ascent() + 1), strLabel);
        } else {
            // Along the left ruler, read from below, just below its tick (as the top
            // ruler's labels stand just right of theirs).
            p.save();
            p.translate(p.fontMetrics().ascent() + 1, t.nPixel + 3 + p.fontMetrics().horizontalAdvance(strLabel));
            p.rotate(-90);
            p.drawText(QPoint(0, 0), strLabel);
            p.restore();
        }
    }
    // The pointer's place.
    if (const std::optional<QPoint> pt = m_view.PointerClientPoint()) {
        p.setPen(QColor(200, 0, 0));
        if (bTop) p.drawLine(pt->x(), 0, pt->x(), nThick - 1);
        else p.drawLine(0, pt->y(), nThick - 1, pt->y());
    }
}
