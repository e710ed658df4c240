// The job preview of the output dialog: the placed job to scale, cuts in the pen
// colours, travel moves as thin dashed lines, the anchor and the machine's axes.
#pragma once

#include <QWidget>
#include <memory>

#include "engine/output/job_preview.h"

class CJobPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CJobPreviewWidget(QWidget* pParent = nullptr);

    // Shows preview (null or empty: a clear frame); projected, when given, is the
    // preview already fitted into nWidth x nHeight (with kMargin), made off this thread.
    void SetPreview(std::shared_ptr<const JobPreview> preview, ProjectedPreview projected = {}, int nWidth = 0,
                    int nHeight = 0);
    // Paints a fitted preview into an image of its size (for tests and benchmarks).
    static void Render(const ProjectedPreview& projected, QImage& image);

    static constexpr int kMargin = 36;  // pixels around the job

    QSize sizeHint() const override { return QSize(360, 300); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::shared_ptr<const JobPreview> m_pPreview;
    ProjectedPreview m_projected;   // m_pPreview fitted into m_size
    QSize m_size;
};
