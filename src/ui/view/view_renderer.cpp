#include "ui/view/view_renderer.h"

#include <cstring>

#include "ui/view/qt_canvas.h"

void CViewRenderer::Render(const CViewModel& model, const ViewPort& vp, QImage& image) {
    if (!model.DrawingUnchangedByDrag()) {
        m_bValid = false;
        QtCanvas canvas(image);
        model.Paint(canvas, vp);
        return;
    }
    const bool bSame = m_bValid && m_vp.sx == vp.sx && m_vp.sy == vp.sy && m_vp.cw == vp.cw && m_vp.ch == vp.ch &&
                       m_fZoom == model.Geometry().Zoom() && m_nPress == model.PressCount() && m_drawing.size() == image.size();
    if (!bSame) {
        if (m_drawing.size() != image.size() || m_drawing.format() != image.format())
            m_drawing = QImage(image.size(), image.format());
        QtCanvas canvas(m_drawing);
        model.PaintDrawing(canvas, vp);
        m_bValid = true;
        m_vp = vp;
        m_fZoom = model.Geometry().Zoom();
        m_nPress = model.PressCount();
    }
    std::memcpy(image.bits(), m_drawing.constBits(), static_cast<size_t>(image.sizeInBytes()));
    QtCanvas canvas(image);
    model.PaintOverlay(canvas, vp);
}
