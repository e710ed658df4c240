// Adjust line: a drag inside a polygon moves it; on a drawing the lasso's paths move
// with it, and a lasso dragged past the window's edge is carried on by the timer
// until the pointer turns back. On a picture a polygon left reaching out of the
// picture goes back to where it was.
#include <algorithm>

#include "engine/document/corvexa_doc.h"
#include "engine/view/tools/adjust_tool.h"
#include "engine/view/view_model.h"

using namespace view_hits;

namespace {

// Press looks for the polygon under the pointer and keeps its index; while the button stays down,
// the base class sends each pointer move to Drag, which shifts that polygon's points in view-model
// units. On a drawing the lasso's box and the preview paths take the same shift, so the three must
// change together. Once the lasso sticks out of the window, Drag starts the timer and hands the
// moving over to Tick, and from then on only watches for the pointer turning back. Release undoes
// a move that left a picture and reports the finished drag.
class AdjustLineTool final : public AdjustTool {
public:
    ViewTool Kind() const override { return ViewTool::AdjustLine; }
    bool AutoScrolling() const override { return m_bAutoScroll; }

    void Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override;
    void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) override;
    void Tick(ToolContext& ctx, const ViewPort& vp) override;

    ViewCursor Cursor(const CViewModel&) const override {
        return m_nHandle == kHandleMove ? ViewCursor::Move : ViewCursor::AdjustLine;
    }

private:
    void Hover(ToolContext& ctx, CanvasPoint p) override;
    void Drag(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override;
    // The timer and the flag go down together: Drag picks its branch by the flag, so a stopped
    // timer with the flag still set would leave a lasso that neither the tick nor the pointer
    // moves.
    void StopAutoScroll(ToolContext& ctx) {
        ctx.StopAutoScroll();
        m_bAutoScroll = false;
    }

    std::vector<CDPoint> m_arrSavedPolygon;  // picture: the hit polygon at the press, for the revert
    bool m_bAutoScroll = false;              // the timer carries the lasso on
};

void AdjustLineTool::Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
    StartPress();
    CCorvexaDoc& doc = ctx.Doc();
    const CDPoint m = ctx.Geometry().ClientToModel(pt, vp);
    // The hit test runs on whole numbers in model units: the pointer goes through TruncPixel and
    // the polygon through TruncPoints. Hover works the other way round and scales the polygon to
    // the zoom.
    const IntPoint t{static_cast<int64_t>(TruncPixel(m.x)), static_cast<int64_t>(TruncPixel(m.y))};
    for (size_t i = 0; i < doc.m_arrGroupPointCounts.size(); ++i) {
        size_t nFirst = 0, nCount = 0;
        if (!PolygonRange(doc, i, nFirst, nCount)) break;
        const std::vector<IntPoint> pts = CViewModel::TruncPoints(doc.m_arrGroupPoints.data() + nFirst, nCount);
        // The first polygon that contains the point wins, so where two overlap the lower index is
        // held.
        if (!CPolygonRegion(pts, FillRule::Winding).Contains(t.x, t.y)) continue;
        m_nHandle = kHandleMove;
        m_nHitIndex = static_cast<int>(i);
        if (doc.m_nDocKind == DocKind::Bitmap) {
            // The copy is made from the truncated points, so a revert puts back whole-number
            // coordinates.
            m_arrSavedPolygon.clear();
            for (const IntPoint& p : pts) m_arrSavedPolygon.emplace_back(static_cast<double>(p.x), static_cast<double>(p.y));
        } else {
            // Drag and Tick shift this box along with the points and measure it, not the points,
            // against the window's edges.
            ctx.Sel().SetLassoBox(PointsBox(pts));
        }
        break;
    }
    // From here on it no longer matters whether a polygon was hit: the copy takes the points of
    // all polygons, not just the held one.
    if (doc.m_nDocKind != DocKind::Vector) return;
    ctx.Sel().LassoCopy() = doc.m_arrGroupPoints;
    // The paths inside the lasso move with it.
    ctx.CollectLassoPreview();
}

void AdjustLineTool::Hover(ToolContext& ctx, CanvasPoint p) {
    const CCorvexaDoc& doc = ctx.Doc();
    // Starting from none brings the plain tool cursor back as soon as the pointer leaves the
    // polygons. The held index is left alone; only a press sets it.
    m_nHandle = kHandleNone;
    for (size_t i = 0; i < doc.m_arrGroupPointCounts.size(); ++i) {
        size_t nFirst = 0, nCount = 0;
        if (!PolygonRange(doc, i, nFirst, nCount)) break;
        const std::vector<IntPoint> pts = ZoomedPoints(doc.m_arrGroupPoints.data() + nFirst, nCount, ctx.Geometry().Zoom());
        if (CPolygonRegion(pts, FillRule::Alternate).Contains(p.x, p.y)) {
            m_nHandle = kHandleMove;
            return;
        }
    }
}

void AdjustLineTool::Drag(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = ctx.Doc();
    Selection& sel = ctx.Sel();
    const bool bVector = doc.m_nDocKind == DocKind::Vector;
    const double z = ctx.Geometry().Zoom();
    const double sx = vp.sx, sy = vp.sy, cw = vp.cw, ch = vp.ch;
    // The lasso's box in logical pixels, and which sides of the window it sticks out over.
    struct Sides {
        bool bLeft, bRight, bTop, bBottom, bWider;
    };
    // Worked out anew on each call, since the box moves between calls. With sx = 100 and cw = 800,
    // a box from 50 to 400 is over the left side, one from 300 to 950 over the right, and one from
    // 50 to 950 is wider. An end lying exactly on the window's edge counts for none of them.
    auto sides = [&] {
        const PixelRect b = Zoomed(sel.LassoBox(), z);
        const auto X1 = static_cast<double>(b.l), X2 = static_cast<double>(b.r);
        const auto Y1 = static_cast<double>(b.t), Y2 = static_cast<double>(b.b);
        return Sides{X1 < sx && X2 < sx + cw, X1 > sx && X2 > sx + cw, Y1 < sy && Y2 < sy + ch, Y1 > sy && Y2 > sy + ch,
                     (X1 < sx && X2 > sx + cw) || (Y1 < sy && Y2 > sy + ch)};
    };
    // No scrolling direction could bring such a lasso into view, so the hold is dropped. With the
    // index at -1 the base class sends no more drags and Tick returns at once.
    if (bVector && sides().bWider) {
        m_nHitIndex = -1;
        StopAutoScroll(ctx);
        return;
    }
    int dx = 0, dy = 0;
    if (!m_track.Step(ctx, pt, vp, dx, dy)) {
        m_bAutoScroll = false;  // the pointer left: the timer stopped
        return;
    }
    // At zoom 2 a pointer step of 10 pixels moves the points by 5 units.
    const double fx = dx / z, fy = dy / z;  // the step in view-model units
    size_t nFirst = 0, nCount = 0;
    if (!PolygonRange(doc, static_cast<size_t>(m_nHitIndex), nFirst, nCount)) return;
    if (!m_bAutoScroll) {
        // The step is tried on a copy, so a refused one leaves the document untouched. On a
        // drawing a single point below zero refuses the step for the whole polygon, which keeps
        // its shape instead of being flattened against the edge.
        std::vector<CDPoint> moved(doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst),
                                   doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst + nCount));
        bool bRefused = false;
        for (CDPoint& p : moved) {
            p = CDPoint(p.x + fx, p.y + fy);
            if (bVector && (p.x < 0.0 || p.y < 0.0)) bRefused = true;
        }
        if (!bRefused) {
            std::copy(moved.begin(), moved.end(), doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst));
            if (bVector) {
                sel.MovePreview(fx, fy);
                sel.ShiftLassoBox(fx, fy);
                const Sides s = sides();
                // A zero step counts as still pushing outwards: with the lasso over the left side,
                // dx = 0 starts the timer but dx = 3 does not.
                if ((s.bLeft && dx <= 0) || (s.bRight && dx >= 0) || (s.bTop && dy <= 0) || (s.bBottom && dy >= 0)) {
                    ctx.StartAutoScroll();
                    m_bAutoScroll = true;
                }
            }
        }
    } else if (bVector) {
        // While the timer moves the lasso, the pointer only tells when to stop: a
        // move back from the side the lasso sticks out over.
        const Sides s = sides();
        // The comparisons are strict here, the reverse of the starting test, so a pointer that
        // rests or slides along the edge keeps the timer running.
        if ((s.bLeft && dx > 0) || (s.bRight && dx < 0) || (s.bTop && dy > 0) || (s.bBottom && dy < 0))
            StopAutoScroll(ctx);
    }
    ctx.Repaint();
}

void AdjustLineTool::Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) {
    m_track.Reset();
    m_bAutoScroll = false;
    CCorvexaDoc& doc = ctx.Doc();
    if (doc.m_nDocKind == DocKind::Bitmap && m_nHitIndex >= 0) {
        // A polygon reaching out of the picture goes back.
        const double z = ctx.Geometry().Zoom();
        const ImageRect& img = ctx.Geometry().Image();
        size_t nFirst = 0, nCount = 0;
        // The counts have to match, or the copy back would write past the polygon's own points.
        if (!m_arrSavedPolygon.empty() && PolygonRange(doc, static_cast<size_t>(m_nHitIndex), nFirst, nCount) &&
            nCount == m_arrSavedPolygon.size()) {
            bool bOut = false;
            for (size_t i = nFirst; i < nFirst + nCount; ++i) {
                const CDPoint& p = doc.m_arrGroupPoints[i];
                // One point outside is enough. The picture's size is in zoomed pixels, so at zoom
                // 2 a point at x = 410 lies at 820 and is out of a picture 800 wide; a point
                // exactly on the edge stays.
                if (p.x < 0.0 || p.y < 0.0 || z * p.x > img.right || z * p.y > img.bottom) bOut = true;
            }
            if (bOut)
                std::copy(m_arrSavedPolygon.begin(), m_arrSavedPolygon.end(),
                          doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst));
        }
        m_arrSavedPolygon.clear();
    }
    // Read before the index is cleared. The handle alone can't tell a finished move from one Drag
    // gave up, because it stays at kHandleMove in both cases.
    const bool bHit = m_nHitIndex >= 0;
    m_nHitIndex = -1;
    ctx.Repaint();
    ctx.FinishVectorDrag(pt, vp, bWasDown,
                         m_nHandle == kHandleMove && bHit ? ReleaseEdit::MoveLasso : ReleaseEdit::None);
}

void AdjustLineTool::Tick(ToolContext& ctx, const ViewPort& vp) {
    if (m_nHitIndex < 0) return;
    CCorvexaDoc& doc = ctx.Doc();
    Selection& sel = ctx.Sel();
    const double z = ctx.Geometry().Zoom();
    const PixelRect b = Zoomed(sel.LassoBox(), z);
    double stepX = 0.0, stepY = 0.0;
    // False means the lasso no longer sticks out, and nothing moves on this tick.
    if (!ScrollStep(ctx, vp, static_cast<double>(b.l), static_cast<double>(b.t), static_cast<double>(b.r),
                    static_cast<double>(b.b), stepX, stepY))
        return;
    const double fx = stepX / z, fy = stepY / z;
    // The box has to shift before GrowExtents, which is given its new right and bottom edges.
    sel.ShiftLassoBox(fx, fy);
    for (CDPoint& p : doc.m_arrGroupPoints) p = CDPoint(p.x + fx, p.y + fy);
    ctx.GrowExtents(sel.LassoBox().x2, sel.LassoBox().y2);
    sel.MovePreview(stepX / z, stepY / z);
}

}  // namespace

std::unique_ptr<Tool> MakeAdjustLineTool() { return std::make_unique<AdjustLineTool>(); }
