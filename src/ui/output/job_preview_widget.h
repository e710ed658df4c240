// The job preview of the output dialog: the placed job to scale, cuts in the pen
// colours, travel moves as thin dashed lines, the anchor and the machine's axes.
#pragma once

#include <QWidget>

#include "engine/output/job_preview.h"

class CJobPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CJobPreviewWidget(QWidget* pParent = nullptr);

    // Shows preview (copied); an empty one clears the frame.
    void SetPreview(const JobPreview& preview);
    // Paints the preview into an image of the given size (for tests and benchmarks).
    static void Render(const JobPreview& preview, QImage& image);

    QSize sizeHint() const override { return QSize(360, 300); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    JobPreview m_preview;
};
