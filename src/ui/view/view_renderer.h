// Paints a view model into the window's off-screen image. While a drag leaves the
// pens alone (moving a lasso or a rectangle, turning a selection), the painted
// drawing is kept and only what the tools show over it is painted again, so a drag
// over a large drawing repaints at the pointer's pace.
#pragma once

#include <QImage>
#include <cstdint>

#include "engine/view/view_model.h"

class CViewRenderer {
public:
    // Paints the client area described by vp into image (client size, RGB32).
    void Render(const CViewModel& model, const ViewPort& vp, QImage& image);

private:
    QImage m_drawing;            // the drawing as painted at the start of the drag
    bool m_bValid = false;       // m_drawing belongs to the drag and view below
    ViewPort m_vp;               // scroll position and client size it was painted for
    float m_fZoom = 0.0f;        // zoom it was painted at
    uint64_t m_nPress = 0;       // the press that started its drag
};
