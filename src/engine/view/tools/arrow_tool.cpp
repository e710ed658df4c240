// The arrow: a press inside the lasso shows the rotation box; a drag on its pivot
// square moves the pivot, a drag on a corner turns the lasso's paths about it.
#include "engine/document/corvexa_doc.h"
#include "engine/view/tools/rubber_band.h"
#include "engine/view/tools/tool_hits.h"
#include "engine/view/view_model.h"

using namespace view_hits;

namespace {

// The tool keeps no state of its own: whether the rotation box is shown, and whether the pivot or
// a corner is being dragged, lives in the Selection. Press sets that state, Move reads it to shift
// the pivot or rebuild the turned preview, and Release passes the end of the drag to the context.
// Choosing the tool first turns a selection rectangle into a lasso, because the box is built from
// lasso points.
class ArrowTool final : public Tool {
public:
    ViewTool Kind() const override { return ViewTool::Arrow; }

    void Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override {
        if (ctx.Kind() != DocKind::Vector) return;
        PressBox(ctx, ViewGeometry::Logical(pt, vp));
        // A rotation starts from the paths inside the lasso.
        if (ctx.Sel().Rotating()) ctx.CollectLassoPreview();
    }

    void Move(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override {
        Selection& sel = ctx.Sel();
        const CanvasPoint p = ViewGeometry::Logical(pt, vp);
        // The pivot is asked before the corners, as in PressBox, so the cursor shows what a press
        // would take.
        if (sel.RotateBoxShown())
            sel.SetHover(InPivotSquare(ctx, p) ? BoxHover::Pivot : InBoxCorner(ctx, p) ? BoxHover::Corner : BoxHover::None);
        if (ctx.ButtonDown()) ctx.Repaint();
        if (sel.DraggingPivot()) {
            // The pivot is stored in model units and so keeps its place on the drawing when the
            // zoom changes.
            sel.SetPivot(ctx.Geometry().ClientToModel(pt, vp));
            ctx.Repaint();
        }
        // Without a base there is nothing to turn from, and the preview is left alone.
        if (ctx.Kind() == DocKind::Vector && sel.Rotating() && sel.RotateBase() != nullptr) TurnPreview(ctx, pt, vp);
    }

    void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) override {
        ctx.Repaint();
        ctx.FinishVectorDrag(pt, vp, bWasDown, ReleaseEdit::None);
    }

    ViewCursor Cursor(const CViewModel& view) const override {
        const Selection& sel = view.GetSelection();
        // Move refreshes the hover only while the box is shown, so a value left from a hidden box
        // must not pick the cursor.
        if (sel.RotateBoxShown() && sel.Hover() == BoxHover::Pivot) return ViewCursor::Pivot;
        if (sel.RotateBoxShown() && sel.Hover() == BoxHover::Corner) return ViewCursor::Rotate;
        return ViewCursor::Arrow;
    }

    // On a picture the arrow's drag shows its rectangle; on a drawing the rotation
    // box and the preview show instead.
    void PaintOverlay(Canvas& canvas, const CViewModel& view, int ox, int oy) const override {
        if (view.Doc().m_nDocKind == DocKind::Bitmap) PaintRubberBand(canvas, view, ox, oy);
    }

    void Chosen(ToolContext& ctx) override {
        CCorvexaDoc& doc = ctx.Doc();
        Selection& sel = ctx.Sel();
        // The import frame is the last rectangle and has to go first, or it could be turned into a
        // lasso below.
        if (sel.ImportFrame()) {
            if (!doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
            sel.SetImportFrame(false);
            ctx.Repaint();
        }
        if (doc.m_nDocKind != DocKind::Vector) return;
        // The copy is taken before the corners are added, and each corner then goes into both
        // lists, which keeps them equal.
        sel.LassoCopy() = doc.m_arrGroupPoints;
        if (!doc.m_arrGroupRects.empty()) {
            // The selection rectangle becomes a lasso, so that it can be turned.
            const CDRect rc = doc.m_arrGroupRects[0];
            doc.m_arrGroupRects.clear();
            doc.m_arrGroupPointCounts.push_back(4);
            // The corners run round the outline: (10, 20) to (50, 40) gives (10, 20), (50, 20),
            // (50, 40), (10, 40). Any order that jumps across would make a crossed polygon.
            const CDPoint corners[4] = {{rc.x1, rc.y1}, {rc.x2, rc.y1}, {rc.x2, rc.y2}, {rc.x1, rc.y2}};
            for (const CDPoint& p : corners) {
                sel.LassoCopy().push_back(p);
                doc.m_arrGroupPoints.push_back(p);
            }
        }
        ctx.Repaint();
    }

private:
    // The rotation box's pivot square and corner squares, logical pixels.
    static bool InPivotSquare(ToolContext& ctx, CanvasPoint p) {
        // The half size is applied after zooming, so the square stays equally large on the screen
        // at any zoom.
        const double z = ctx.Geometry().Zoom();
        const CDPoint& c = ctx.Sel().Pivot();
        return InRect(TruncPixel(z * c.x - kPivotHalf), TruncPixel(z * c.y - kPivotHalf), TruncPixel(z * c.x + kPivotHalf),
                      TruncPixel(z * c.y + kPivotHalf), p);
    }
    static bool InBoxCorner(ToolContext& ctx, CanvasPoint p) {
        const PixelRect r = Zoomed(ctx.Sel().RotateBox(), ctx.Geometry().Zoom());
        // The four squares lie inside the box, each with its outer corner on a corner of the box.
        const int64_t S = kRotationMarkSize;
        return InRect(r.l, r.t, r.l + S, r.t + S, p) || InRect(r.r - S, r.t, r.r, r.t + S, p) ||
               InRect(r.r - S, r.b - S, r.r, r.b, p) || InRect(r.l, r.b - S, r.l + S, r.b, p);
    }

    // The order matters: pivot, then corners, then the inside, which contains them both. A press
    // inside the lasso shows the box, the next one inside the box hides it, and one outside it
    // changes nothing.
    static void PressBox(ToolContext& ctx, CanvasPoint p) {
        const CCorvexaDoc& doc = ctx.Doc();
        Selection& sel = ctx.Sel();
        const double z = ctx.Geometry().Zoom();
        if (sel.RotateBoxShown() && InPivotSquare(ctx, p)) {
            sel.SetDraggingPivot(true);
            return;
        }
        if (sel.RotateBoxShown() && InBoxCorner(ctx, p)) {
            sel.SetRotating(true);
            return;
        }
        if (doc.m_arrGroupPoints.empty()) return;
        if (!sel.RotateBoxShown()) {
            const std::vector<IntPoint> pts =
                CViewModel::TruncPoints(doc.m_arrGroupPoints.data(), doc.m_arrGroupPoints.size());
            // The points are scaled to the zoom because the pointer arrives in logical pixels.
            std::vector<IntPoint> zoomed(pts.size());
            for (size_t i = 0; i < pts.size(); ++i)
                zoomed[i] = IntPoint{TruncPixel(z * static_cast<double>(pts[i].x)), TruncPixel(z * static_cast<double>(pts[i].y))};
            if (!CPolygonRegion(zoomed, FillRule::Winding).Contains(p.x, p.y)) return;
            // Box and pivot are set only while the box is still empty, so hiding and showing it
            // again keeps a pivot the user has moved. A lasso from (10, 20) to (50, 40) starts
            // with its pivot at (30, 30).
            if (sel.RotateBox() == CDRect()) {
                const CDRect box = PointsBox(pts);
                sel.SetRotateBox(box);
                sel.SetPivot(CDPoint((box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0));
            }
            sel.SetRotateBoxShown(true);
            ctx.Repaint();
        } else if (InRect(Zoomed(sel.RotateBox(), z), p)) {
            sel.SetRotateBoxShown(false);
            ctx.Repaint();
        }
    }

    // The preview takes the base's coordinates again, then turns about the pivot
    // from the press to the pointer.
    static void TurnPreview(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
        Selection& sel = ctx.Sel();
        const ViewGeometry& geo = ctx.Geometry();
        // The angle runs from the press to the pointer, not from the last move. Without the reset
        // the turns would add up: moves to 10 and then 20 degrees would leave the paths at 30.
        sel.ResetPreviewToBase();
        // The margin is in pixels, so it is divided by the zoom before being taken off model
        // coordinates. Pivot, press and pointer all get the same shift, which keeps the angle
        // between them consistent.
        const double m = kPenMargin / static_cast<double>(geo.Zoom());
        auto path = [&](CDPoint v) {
            return CDPoint(static_cast<double>(TruncPixel(v.x - m)), static_cast<double>(TruncPixel(v.y - m)));
        };
        CViewModel::RotatePens(path(sel.Pivot()), path(geo.ClientToModel(ctx.PressPoint(), vp)),
                               path(geo.ClientToModel(pt, vp)), sel.PreviewPens(), nullptr, 0);
        ctx.Repaint();
    }
};

}  // namespace

std::unique_ptr<Tool> MakeArrowTool() { return std::make_unique<ArrowTool>(); }
