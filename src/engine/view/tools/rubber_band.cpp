#include "engine/view/tools/rubber_band.h"

#include "engine/view/view_model.h"

namespace {

constexpr uint32_t kBandPen = MakeColor(0, 0, 255);  // dotted, like the block outlines

}  // namespace

void PaintRubberBand(Canvas& canvas, const CViewModel& view, int ox, int oy) {
    if (!view.ButtonDown()) return;
    const CanvasPoint a = view.PressPoint(), b = view.LastPoint();
    const int x1 = a.x + ox, y1 = a.y + oy, x2 = b.x + ox, y2 = b.y + oy;
    const CanvasPoint pts[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    canvas.SetPen(kBandPen, CanvasLine::Dotted);
    canvas.Polyline(pts, 5);
}
