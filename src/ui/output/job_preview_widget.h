// The job preview of the output dialog: the placed job to scale, cuts in the pen
// colours, travel moves as thin dashed lines, the anchor and the machine's axes.
// The drawing is made off the user-interface thread: the output dialog's worker
// hands it over ready, and a frame that changed size is drawn again on a thread of
// the widget's own while the last drawing stands in, scaled.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <thread>

#include "engine/output/job_preview.h"

class CJobPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CJobPreviewWidget(QWidget* pParent = nullptr);
    ~CJobPreviewWidget() override;

    // Shows preview (null or empty: a clear frame); image, when given, is the
    // preview already drawn (DrawPreview) for a frame of its size.
    void SetPreview(std::shared_ptr<const JobPreview> preview, QImage image = QImage());
    // The preview fitted into a frame of the given size (with kMargin) and drawn;
    // safe on any thread.
    static QImage DrawPreview(const JobPreview& preview, QSize size);
    // Paints a fitted preview into an image of its size (for tests and benchmarks).
    static void Render(const ProjectedPreview& projected, QImage& image);
    // The drawing shown, for the frame's size once it is up to date.
    const QImage& Drawing() const { return m_image; }
    // The head's position while a job runs (preview millimetres, screen orientation),
    // drawn as a marker over the preview; bShow false removes it.
    void SetHead(bool bShow, double dX, double dY);
    bool HeadShown() const { return m_bHead; }
    bool Redrawing() const { return m_bDrawing; }

    static constexpr int kMargin = 36;  // pixels around the job

    QSize sizeHint() const override { return QSize(360, 300); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void StartDrawing();  // the preview for the frame's present size, on m_drawer

    std::shared_ptr<const JobPreview> m_pPreview;
    QImage m_image;            // m_pPreview drawn for a frame of its size
    std::thread m_drawer;
    bool m_bDrawing = false;   // m_drawer has not reported back yet
    bool m_bHead = false;
    double m_dHeadX = 0, m_dHeadY = 0;
    unsigned m_nGeneration = 0;  // counts SetPreview: a drawing of an older preview is dropped
};
