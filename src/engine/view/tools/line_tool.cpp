// The line tool: each press adds a vertex. On a picture the polygons are blocks (a
// vertex outside the picture drops the polygon being drawn); on a drawing the one
// polygon is the lasso, closed with the right button.
#include <algorithm>

#include "engine/document/corvexa_doc.h"
#include "engine/view/tools/tool_hits.h"
#include "engine/view/view_model.h"

using namespace view_hits;

namespace {

// Drops the polygon being drawn (the last one) from the document's lists.
void DropLastPolygon(CCorvexaDoc& doc, int nPoints) {
    doc.m_arrGroupPointCounts.pop_back();
    const size_t nDrop = std::min(static_cast<size_t>(nPoints), doc.m_arrGroupPoints.size());
    doc.m_arrGroupPoints.resize(doc.m_arrGroupPoints.size() - nDrop);
}

class LineTool final : public Tool {
public:
    ViewTool Kind() const override { return ViewTool::Line; }

    void Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override {
        if (ctx.Kind() == DocKind::Bitmap) PressPicture(ctx, pt, vp);
        else if (ctx.Kind() == DocKind::Vector) PressDrawing(ctx, pt, vp);
    }

    void Move(ToolContext& ctx, CanvasPoint, const ViewPort&) override {
        // The rubber segment from the last vertex follows the pointer.
        if (!ctx.Doc().m_arrGroupPoints.empty()) ctx.Repaint();
    }

    void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) override {
        ctx.FinishVectorDrag(pt, vp, bWasDown, ReleaseEdit::None);
    }

    ViewCursor Cursor(const CViewModel&) const override { return ViewCursor::Line; }

    // While a polygon is drawn the right button closes it instead of opening the menu.
    bool OpensContextMenu(const CViewModel& view) const override {
        const Selection& sel = view.GetSelection();
        return view.Doc().m_nDocKind == DocKind::Bitmap ? sel.PolyPoints() == 0 : sel.LassoClosed();
    }

    // The right release ends the polygon; one of fewer than three points goes.
    void RightRelease(ToolContext& ctx) override {
        CCorvexaDoc& doc = ctx.Doc();
        Selection& sel = ctx.Sel();
        const int n = sel.PolyPoints();
        if (doc.m_nDocKind == DocKind::Bitmap) {
            if (n > 0 && n < 3 && !doc.m_arrGroupPointCounts.empty()) DropLastPolygon(doc, n);
            sel.SetPolyPoints(0);
            ctx.Repaint();
        } else if (doc.m_nDocKind == DocKind::Vector) {
            if (n > 0 && n < 3) {
                doc.m_arrGroupPoints.clear();
                doc.m_arrGroupPointCounts.clear();
            }
            sel.SetPolyPoints(0);
            sel.SetLassoClosed(true);
            ctx.Repaint();
        }
    }

private:
    static void PressPicture(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
        CCorvexaDoc& doc = ctx.Doc();
        Selection& sel = ctx.Sel();
        if (sel.ImportFrame() && !doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
        sel.SetImportFrame(false);
        doc.m_arrGroupPoints.push_back(ctx.Geometry().ClientToModel(pt, vp));
        const int n = sel.PolyPoints() + 1;
        sel.SetPolyPoints(n);
        if (n > 1 && !doc.m_arrGroupPointCounts.empty()) doc.m_arrGroupPointCounts.pop_back();
        doc.m_arrGroupPointCounts.push_back(n);
        const ImageRect& rc = ctx.Geometry().Image();
        if (!InRect(rc.left, rc.top, rc.right, rc.bottom, ViewGeometry::Logical(pt, vp))) {
            // A vertex outside the picture discards the polygon being drawn.
            DropLastPolygon(doc, n);
            sel.SetPolyPoints(0);
        }
        ctx.Repaint();
    }

    static void PressDrawing(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
        CCorvexaDoc& doc = ctx.Doc();
        Selection& sel = ctx.Sel();
        doc.m_arrGroupRects.clear();
        sel.SetImportFrame(false);
        if (sel.PolyPoints() == 0 || sel.LassoClosed()) {
            // A new lasso replaces the old one and its copy.
            doc.m_arrGroupPoints.clear();
            sel.LassoCopy().clear();
            sel.SetPolyPoints(0);
            sel.SetLassoClosed(false);
        }
        sel.SetPolyPoints(sel.PolyPoints() + 1);
        doc.m_arrGroupPointCounts.assign(1, sel.PolyPoints());
        doc.m_arrGroupPoints.push_back(ctx.Geometry().ClientToModel(pt, vp));
        ctx.Repaint();
    }
};

}  // namespace

std::unique_ptr<Tool> MakeLineTool() { return std::make_unique<LineTool>(); }
