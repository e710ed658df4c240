#include "ui/output/job_preview_widget.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ui/view/qt_canvas.h"

namespace {

void PaintPreview(QPainter& p, const ProjectedPreview& pr, int w, int h) {
    p.fillRect(0, 0, w, h, Qt::white);
    if (pr.arrCounts.empty()) return;
    QPen travel(QColor(150, 150, 150), 0, Qt::DashLine);
    travel.setCosmetic(true);
    p.setPen(travel);
    for (size_t i = 0; i + 1 < pr.arrTravel.size(); i += 2)
        p.drawLine(pr.arrTravel[i].x, pr.arrTravel[i].y, pr.arrTravel[i + 1].x, pr.arrTravel[i + 1].y);
    static_assert(sizeof(CanvasPoint) == sizeof(QPoint));
    const QPoint* pts = reinterpret_cast<const QPoint*>(pr.arrPoints.data());
    size_t at = 0;
    uint32_t cr = ~0u;
    for (size_t i = 0; i < pr.arrCounts.size(); ++i) {
        if (pr.arrColors[i] != cr) {
            cr = pr.arrColors[i];
            p.setPen(QPen(QtCanvas::ToQColor(cr), 0));
        }
        p.drawPolyline(pts + at, pr.arrCounts[i]);
        at += static_cast<size_t>(pr.arrCounts[i]);
    }
    // The anchor (the program's origin) and the machine's +X and +Y from it.
    const QPoint o(pr.ptOrigin.x, pr.ptOrigin.y);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(200, 0, 25), 2));
    p.drawEllipse(o, 5, 5);
    p.drawLine(o + QPoint(-8, 0), o + QPoint(8, 0));
    p.drawLine(o + QPoint(0, -8), o + QPoint(0, 8));
    p.setPen(QPen(QColor(0, 110, 200), 1));
    p.drawLine(o, o + QPoint(28, 0));
    p.drawLine(o + QPoint(28, 0), o + QPoint(23, -3));
    p.drawLine(o + QPoint(28, 0), o + QPoint(23, 3));
    p.drawText(o + QPoint(30, 4), QStringLiteral("X"));
    p.drawLine(o, o + QPoint(0, -28));
    p.drawLine(o + QPoint(0, -28), o + QPoint(-3, -23));
    p.drawLine(o + QPoint(0, -28), o + QPoint(3, -23));
    p.drawText(o + QPoint(-4, -31), QStringLiteral("Y"));
}

}  // namespace

CJobPreviewWidget::CJobPreviewWidget(QWidget* pParent) : QWidget(pParent) {
    setMinimumSize(240, 200);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void CJobPreviewWidget::SetPreview(std::shared_ptr<const JobPreview> preview, ProjectedPreview projected, int nWidth,
                                   int nHeight) {
    m_pPreview = std::move(preview);
    m_projected = std::move(projected);
    m_size = QSize(nWidth, nHeight);
    update();
}

void CJobPreviewWidget::Render(const ProjectedPreview& projected, QImage& image) {
    QPainter p(&image);
    PaintPreview(p, projected, image.width(), image.height());
}

void CJobPreviewWidget::paintEvent(QPaintEvent*) {
    if (m_size != size()) {  // fitted again only when the frame changed size
        m_projected = ProjectedPreview();
        if (m_pPreview && !m_pPreview->Empty()) ProjectJobPreview(*m_pPreview, width(), height(), kMargin, m_projected);
        m_size = size();
    }
    QImage image(size(), QImage::Format_RGB32);
    Render(m_projected, image);
    QPainter p(this);
    p.drawImage(0, 0, image);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, width() - 1, height() - 1);
}
