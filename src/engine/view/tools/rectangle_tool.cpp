// The rectangle tool: a drag makes a block rectangle (on a drawing, the one
// selection rectangle, which replaces the lasso).
#include <algorithm>

#include "engine/document/corvexa_doc.h"
#include "engine/view/tools/rubber_band.h"
#include "engine/view/view_model.h"

namespace {

class RectangleTool final : public Tool {
public:
    ViewTool Kind() const override { return ViewTool::Rectangle; }

    void Press(ToolContext&, CanvasPoint, const ViewPort&) override {}

    void Move(ToolContext& ctx, CanvasPoint, const ViewPort&) override {
        if (ctx.ButtonDown()) ctx.Repaint();
    }

    void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) override {
        if (bWasDown) Create(ctx, pt, vp);
        ctx.Repaint();
        ctx.FinishVectorDrag(pt, vp, bWasDown, ReleaseEdit::None);
    }

    ViewCursor Cursor(const CViewModel&) const override { return ViewCursor::Rectangle; }

    void PaintOverlay(Canvas& canvas, const CViewModel& view, int ox, int oy) const override {
        PaintRubberBand(canvas, view, ox, oy);
    }

private:
    static void Create(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
        CCorvexaDoc& doc = ctx.Doc();
        Selection& sel = ctx.Sel();
        const ImageRect& rc = ctx.Geometry().Image();
        const CanvasPoint a = ViewGeometry::Logical(ctx.PressPoint(), vp), b = ViewGeometry::Logical(pt, vp);
        if (doc.m_nDocKind == DocKind::Bitmap) {
            if (a.x > rc.right || a.y > rc.bottom || b.x > rc.right || b.y > rc.bottom) return;
        } else if (doc.m_nDocKind != DocKind::Vector) {
            return;
        }
        const int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bt = std::max(a.y, b.y);
        if (r - l < kMinBlockSize || bt - t < kMinBlockSize) return;
        if (doc.m_nDocKind == DocKind::Bitmap && sel.ImportFrame() && !doc.m_arrGroupRects.empty())
            doc.m_arrGroupRects.pop_back();
        sel.SetImportFrame(false);
        // The new rectangle takes the number after the rectangles: polygons move up one.
        const auto nRects = static_cast<int32_t>(doc.m_arrGroupRects.size());
        for (BlockGroupPair& pair : ctx.Pairs())
            if (pair.nBlock > nRects) ++pair.nBlock;
        if (doc.m_nDocKind == DocKind::Vector) {
            doc.m_arrGroupRects.clear();
            doc.m_arrGroupPoints.clear();
            doc.m_arrGroupPointCounts.clear();
            sel.SetPolyPoints(0);  // "lasso closed" stays: the next Line press starts a new lasso anyway
        }
        const double z = ctx.Geometry().Zoom();
        doc.m_arrGroupRects.emplace_back(l / z, t / z, r / z, bt / z);
    }
};

}  // namespace

std::unique_ptr<Tool> MakeRectangleTool() { return std::make_unique<RectangleTool>(); }
