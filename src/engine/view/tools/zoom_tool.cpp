// The zoom tools: a click doubles (Zoom in) or halves (Zoom out) the zoom about the
// pointer.
#include "engine/view/tools/rubber_band.h"
#include "engine/view/view_model.h"

namespace {

class ZoomTool final : public Tool {
public:
    explicit ZoomTool(bool bIn) : m_bIn(bIn) {}

    ViewTool Kind() const override { return m_bIn ? ViewTool::ZoomIn : ViewTool::ZoomOut; }

    void Press(ToolContext&, CanvasPoint, const ViewPort&) override {}

    void Move(ToolContext& ctx, CanvasPoint, const ViewPort&) override {
        if (ctx.ButtonDown()) ctx.Repaint();
    }

    void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) override {
        ctx.FinishVectorDrag(pt, vp, bWasDown, ReleaseEdit::None);
        if (bWasDown) ctx.ZoomClick(m_bIn, pt, vp);
    }

    ViewCursor Cursor(const CViewModel&) const override { return m_bIn ? ViewCursor::ZoomIn : ViewCursor::ZoomOut; }

    void PaintOverlay(Canvas& canvas, const CViewModel& view, int ox, int oy) const override {
        PaintRubberBand(canvas, view, ox, oy);
    }

private:
    bool m_bIn;
};

}  // namespace

std::unique_ptr<Tool> MakeZoomTool(bool bIn) { return std::make_unique<ZoomTool>(bIn); }
