#include "ui/output/job_preview_widget.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <vector>

#include "ui/view/qt_canvas.h"

namespace {

void PaintPreview(QPainter& p, const ProjectedPreview& pr, int w, int h) {
    p.fillRect(0, 0, w, h, Qt::white);
    if (pr.arrCounts.empty()) return;
    QPen travel(QColor(150, 150, 150), 0, Qt::DashLine);
    travel.setCosmetic(true);
    p.setPen(travel);
    static_assert(sizeof(CanvasPoint) == sizeof(QPoint) && sizeof(QLine) == 2 * sizeof(QPoint));
    p.drawLines(reinterpret_cast<const QLine*>(pr.arrTravel.data()), static_cast<int>(pr.arrTravel.size() / 2));
    // The polylines as line batches, one drawing call per colour run: a picture job
    // has many short runs, and each call costs more than its few pixels.
    const QPoint* pts = reinterpret_cast<const QPoint*>(pr.arrPoints.data());
    std::vector<QLine> lines;
    lines.reserve(std::min<size_t>(pr.arrPoints.size(), 1u << 20));
    auto flush = [&](uint32_t cr) {
        if (lines.empty()) return;
        p.setPen(QPen(QtCanvas::ToQColor(cr), 0));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        lines.clear();
    };
    size_t at = 0;
    for (size_t i = 0; i < pr.arrCounts.size(); ++i) {
        if (i > 0 && pr.arrColors[i] != pr.arrColors[i - 1]) flush(pr.arrColors[i - 1]);
        for (int k = 1; k < pr.arrCounts[i]; ++k) lines.emplace_back(pts[at + k - 1], pts[at + k]);
        at += static_cast<size_t>(pr.arrCounts[i]);
    }
    if (!pr.arrColors.empty()) flush(pr.arrColors.back());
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
    // The letters as strokes: no font is needed to paint the preview.
    p.drawLine(o + QPoint(31, -3), o + QPoint(36, 3));
    p.drawLine(o + QPoint(31, 3), o + QPoint(36, -3));
    p.drawLine(o, o + QPoint(0, -28));
    p.drawLine(o + QPoint(0, -28), o + QPoint(-3, -23));
    p.drawLine(o + QPoint(0, -28), o + QPoint(3, -23));
    p.drawLine(o + QPoint(-3, -38), o + QPoint(0, -34));
    p.drawLine(o + QPoint(3, -38), o + QPoint(0, -34));
    p.drawLine(o + QPoint(0, -34), o + QPoint(0, -31));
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
