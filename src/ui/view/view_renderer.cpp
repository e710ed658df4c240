#include "ui/view/view_renderer.h"

#include "ui/view/qt_canvas.h"

bool CViewRenderer::Cacheable(const CViewModel& model) {
    if (model.ImportPending()) return false;
    return !model.ButtonDown() || model.DrawingUnchangedByDrag();
}

CacheFrame CViewRenderer::Render(const CViewModel& model, const ViewPort& vp, QImage& image, bool bCache) {
    if (!bCache || !Cacheable(model)) {
        m_cache.Invalidate();
        QtCanvas canvas(image);
        model.Paint(canvas, vp);
        return CacheFrame::Sharp;
    }
    const CacheFrame frame = m_cache.Compose(model, vp, image);
    QtCanvas canvas(image);
    model.PaintOverlay(canvas, vp);
    return frame;
}
