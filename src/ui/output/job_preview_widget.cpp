#include "ui/output/job_preview_widget.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPainterPath>
#include <vector>

#include "ui/view/qt_canvas.h"

namespace {

void PaintPreview(QPainter& p, const ProjectedPreview& pr, int w, int h) {
    p.fillRect(0, 0, w, h, Qt::white);
    if (!pr.arrPhoto.empty() && pr.nPhotoWidth == w && pr.nPhotoHeight == h) {
        // Photo runs, as dark as they burn.
        const QImage photo(pr.arrPhoto.data(), w, h, w, QImage::Format_Grayscale8);
        p.drawImage(0, 0, photo);
    }
    if (pr.arrCounts.empty() && pr.arrPhoto.empty()) return;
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

CJobPreviewWidget::~CJobPreviewWidget() {
    // A drawing under way ends on its own; its report to this widget is dropped
    // with the widget's pending events.
    if (m_drawer.joinable()) m_drawer.join();
}

void CJobPreviewWidget::SetPreview(std::shared_ptr<const JobPreview> preview, QImage image) {
    ++m_nGeneration;
    m_pPreview = std::move(preview);
    m_image = std::move(image);
    update();
}

QImage CJobPreviewWidget::DrawPreview(const JobPreview& preview, QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    ProjectedPreview projected;
    if (!preview.Empty()) ProjectJobPreview(preview, image.width(), image.height(), kMargin, projected);
    Render(projected, image);
    return image;
}

void CJobPreviewWidget::Render(const ProjectedPreview& projected, QImage& image) {
    QPainter p(&image);
    PaintPreview(p, projected, image.width(), image.height());
}

void CJobPreviewWidget::StartDrawing() {
    if (m_bDrawing) return;  // the next paint after its report asks again
    if (m_drawer.joinable()) m_drawer.join();  // reported back: it has ended or is about to
    m_bDrawing = true;
    m_drawer = std::thread([this, preview = m_pPreview, size = size(), generation = m_nGeneration] {
        QImage image = DrawPreview(*preview, size);
        QMetaObject::invokeMethod(
            this,
            [this, image = std::move(image), generation]() mutable {
                m_bDrawing = false;
                if (generation == m_nGeneration) m_image = std::move(image);
                update();
            },
            Qt::QueuedConnection);
    });
}

void CJobPreviewWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_pPreview || m_pPreview->Empty()) {
        p.fillRect(rect(), Qt::white);
    } else if (m_image.size() == size()) {
        p.drawImage(0, 0, m_image);
    } else {
        // The last drawing scaled into the frame until the one for this size is made.
        p.fillRect(rect(), Qt::white);
        if (!m_image.isNull()) {
            const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_image);
        }
        StartDrawing();
    }
    if (m_bHead && m_pPreview && !m_pPreview->Empty()) {
        const CanvasPoint c = PreviewPixel(*m_pPreview, width(), height(), kMargin, m_dHeadX, m_dHeadY);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 110, 220), 2));
        p.setBrush(QColor(0, 110, 220, 90));
        p.drawEllipse(QPoint(c.x, c.y), 6, 6);
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, width() - 1, height() - 1);
}

void CJobPreviewWidget::SetHead(bool bShow, double dX, double dY) {
    if (bShow == m_bHead && dX == m_dHeadX && dY == m_dHeadY) return;
    m_bHead = bShow;
    m_dHeadX = dX;
    m_dHeadY = dY;
    update();
}
