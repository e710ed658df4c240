// Adjust rectangle: a drag on a handle resizes a block rectangle (the corners keep
// its proportions), a drag inside moves it, with the paths it holds on a drawing;
// the timer scrolls a rectangle dragged past the window's edge. On a picture a
// rectangle left reaching out of the picture goes back to where it was.
#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/view/tools/adjust_tool.h"
#include "engine/view/view_model.h"

using namespace view_hits;

namespace {

// Press takes hold of a handle or, failing that, of a rectangle's inside, and keeps the index and
// handle code that steer the rest of the drag. Drag works in zoomed pixels: a resize is reckoned
// from the rectangle as it was at the press, a move from where it is now, and a result that breaks
// the limits is dropped before anything is written. While a moved rectangle sticks out of the
// window, Tick shifts it and the preview by the scroll step. Release puts a picture's rectangle
// back if it reaches outside, then clears the hold.
class AdjustRectTool final : public AdjustTool {
public:
    ViewTool Kind() const override { return ViewTool::AdjustRect; }

    void Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override;
    void Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) override;
    void Tick(ToolContext& ctx, const ViewPort& vp) override;

    ViewCursor Cursor(const CViewModel&) const override {
        // Hover folds opposite handles into one code while Press stores the exact one, so both
        // codes of a pair must lead to the same cursor.
        switch (m_nHandle) {
        case kHandleTopLeft:
        case kHandleBottomRight: return ViewCursor::SizeFDiag;
        case kHandleTop:
        case kHandleBottom: return ViewCursor::SizeVer;
        case kHandleTopRight:
        case kHandleBottomLeft: return ViewCursor::SizeBDiag;
        case kHandleLeft:
        case kHandleRight: return ViewCursor::SizeHor;
        case kHandleMove: return ViewCursor::Move;
        default: return ViewCursor::AdjustRect;
        }
    }

private:
    void Hover(ToolContext& ctx, CanvasPoint p) override;
    void Drag(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) override;

    CDRect m_rcStart;             // the hit rectangle at the press (resize arithmetic)
    CDRect m_rcSaved;             // picture: the hit rectangle at the press, for the revert
    bool m_bHasSavedRect = false; // m_rcSaved holds a rectangle
};

void AdjustRectTool::Press(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
    StartPress();
    CCorvexaDoc& doc = ctx.Doc();
    Selection& sel = ctx.Sel();
    const double z = ctx.Geometry().Zoom();
    const CanvasPoint p = ViewGeometry::Logical(pt, vp);
    const std::vector<CDRect>& rects = doc.m_arrGroupRects;
    // The break below only leaves the list of handles; the test on m_nHitIndex is what ends the
    // search over the rectangles.
    for (size_t i = 0; i < rects.size() && m_nHitIndex < 0; ++i) {
        const PixelRect r = Zoomed(rects[i], z);
        const int64_t w = r.r - r.l, h = r.b - r.t;
        // Handles depend on the rectangle's size in zoomed pixels, so zooming in makes more of
        // them available. At 12 by 12 only the top left one can be taken, at 25 by 15 the bottom
        // right one too, and at 40 by 40 all eight.
        const bool bCorner = w >= 22 && h >= 22;
        const bool bBottomRight = (w >= 20 && h >= 10) || (w >= 10 && h >= 20);
        const bool bTopBottom = w >= 33 && h >= 20;
        const bool bLeftRight = h >= 33 && w >= 20;
        // The order decides where squares overlap: the first match wins, so corners go before
        // sides.
        const std::pair<int, bool> tries[] = {
            {kHandleTopLeft, w >= 10 && h >= 10}, {kHandleTopRight, bCorner}, {kHandleBottomLeft, bCorner},
            {kHandleBottomRight, bBottomRight},   {kHandleTop, bTopBottom},    {kHandleBottom, bTopBottom},
            {kHandleRight, bLeftRight},           {kHandleLeft, bLeftRight}};
        for (const auto& [nCode, bShown] : tries) {
            if (bShown && InHandle(nCode, r, p)) {
                m_nHandle = nCode;
                m_nHitIndex = static_cast<int>(i);
                break;
            }
        }
    }
    // Insides are tried only after the handles of all rectangles, so a handle lying within another
    // rectangle can still be taken.
    if (m_nHitIndex < 0) {
        for (size_t i = 0; i < rects.size(); ++i) {
            if (InRect(Zoomed(rects[i], z), p)) {
                m_nHandle = kHandleMove;
                m_nHitIndex = static_cast<int>(i);
                break;
            }
        }
    }
    if (m_nHitIndex >= 0) {
        // A copy, because Drag rewrites the document's rectangle while it still needs the starting
        // one.
        m_rcStart = rects[static_cast<size_t>(m_nHitIndex)];
        if (doc.m_nDocKind == DocKind::Bitmap) {
            m_rcSaved = m_rcStart;
            m_bHasSavedRect = true;
        }
    }
    if (doc.m_nDocKind == DocKind::Vector && !rects.empty()) {
        sel.SetFirstRectAtPress(rects[0]);
        // Paths are gathered only for a move, and not again when a preview already exists. An
        // import frame gathers none.
        if (m_nHandle == kHandleMove && !sel.ImportFrame() && sel.PreviewPens() == nullptr)
            ctx.CollectPathsInPolygon(CViewModel::RectCorners(sel.FirstRectAtPress()));
    }
}

void AdjustRectTool::Hover(ToolContext& ctx, CanvasPoint p) {
    // The handle squares name the edges the cursor shows.
    static constexpr std::pair<int, int> kHover[] = {
        {kHandleTopLeft, kHandleTopLeft}, {kHandleBottomRight, kHandleTopLeft}, {kHandleTopRight, kHandleTopRight},
        {kHandleBottomLeft, kHandleTopRight}, {kHandleTop, kHandleTop},        {kHandleBottom, kHandleTop},
        {kHandleRight, kHandleLeft},        {kHandleLeft, kHandleLeft}};
    const double z = ctx.Geometry().Zoom();
    // Handles of all rectangles are tested before any inside, in the same order of preference as a
    // press. Only the cursor's handle changes here, never the held index.
    m_nHandle = kHandleNone;
    for (const CDRect& rc : ctx.Doc().m_arrGroupRects) {
        const PixelRect r = Zoomed(rc, z);
        for (const auto& [nSquare, nCode] : kHover) {
            if (InHandle(nSquare, r, p)) {
                m_nHandle = nCode;
                return;
            }
        }
    }
    for (const CDRect& rc : ctx.Doc().m_arrGroupRects) {
        if (InRect(Zoomed(rc, z), p)) {
            m_nHandle = kHandleMove;
            return;
        }
    }
}

void AdjustRectTool::Drag(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp) {
    CCorvexaDoc& doc = ctx.Doc();
    if (static_cast<size_t>(m_nHitIndex) >= doc.m_arrGroupRects.size()) return;
    const auto nHit = static_cast<size_t>(m_nHitIndex);
    const double z = ctx.Geometry().Zoom();
    const CDRect& cur = doc.m_arrGroupRects[nHit];
    // All four edges start from the current rectangle, so a resize has to replace only those its
    // handle controls.
    double X1 = z * cur.x1, Y1 = z * cur.y1, X2 = z * cur.x2, Y2 = z * cur.y2;
    const double sx = vp.sx, sy = vp.sy, cw = vp.cw, ch = vp.ch;
    // A move stops for good once the rectangle reaches past two opposite edges of the window; a
    // resize may go on.
    if (m_nHandle == kHandleMove && ((X1 < sx && X2 > sx + cw) || (Y1 < sy && Y2 > sy + ch))) {
        m_nHitIndex = -1;
        ctx.StopAutoScroll();
        return;
    }
    int dx = 0, dy = 0;
    if (!m_track.Step(ctx, pt, vp, dx, dy)) return;
    const CDRect& o = m_rcStart;
    const CanvasPoint press = ctx.PressPoint();
    // For a resize the whole offset is added to the starting edge, so steps that were refused
    // don't add up to an error. With x1 = 100 at zoom 2 and the pointer 30 pixels to the right,
    // the edge lies at 230, which is 115 in the document.
    const double px = pt.x - press.x, py = pt.y - press.y;  // pointer offset from the press
    const double w0 = o.x2 - o.x1, h0 = o.y2 - o.y1;        // starting size, view-model
    const double nX1 = X1, nY1 = Y1, nX2 = X2, nY2 = Y2;
    switch (m_nHandle) {
    case kHandleTopLeft:
        X1 = z * o.x1 + px;
        // The two left corners follow the pointer across and derive the height; the two right
        // corners follow it down and derive the width. From a start of 200 by 100, a new width of
        // 160 gives a height of 80. A starting side of zero can't give a ratio, so the derived
        // edge then stays put.
        if (w0 != 0.0) Y1 = Y2 - (X2 - X1) * h0 / w0;
        break;
    case kHandleTop: Y1 = z * o.y1 + py; break;
    case kHandleTopRight:
        Y1 = z * o.y1 + py;
        if (h0 != 0.0) X2 = X1 + (Y2 - Y1) * w0 / h0;
        break;
    case kHandleLeft: X1 = z * o.x1 + px; break;
    case kHandleRight: X2 = z * o.x2 + px; break;
    case kHandleBottomLeft:
        X1 = z * o.x1 + px;
        if (w0 != 0.0) Y2 = Y1 + (X2 - X1) * h0 / w0;
        break;
    case kHandleBottom: Y2 = z * o.y2 + py; break;
    case kHandleBottomRight:
        Y2 = z * o.y2 + py;
        if (h0 != 0.0) X2 = X1 + (Y2 - Y1) * w0 / h0;
        break;
    case kHandleMove:
        // A move adds steps to the current position because Tick shifts the rectangle too; an
        // offset from the press would throw those shifts away.
        X1 += dx;
        X2 += dx;
        Y1 += dy;
        Y2 += dy;
        break;
    default: return;
    }
    if (X1 == nX1 && Y1 == nY1 && X2 == nX2 && Y2 == nY2) return;
    // This has to come before the limits below: a NaN makes comparisons such as X1 < 0.0 false and
    // would slip through them.
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return;
    if (doc.m_nDocKind == DocKind::Vector) {
        // A drawing can grow to the right and downwards through GrowExtents, but nothing may start
        // left of or above zero.
        if (X1 < 0.0 || Y1 < 0.0) return;
    } else if (doc.m_nDocKind != DocKind::Bitmap) {
        return;
    }
    // Too small, or turned inside out by a handle dragged past the opposite edge.
    if (TruncPixel(X2 - X1) < kMinBlockSize && TruncPixel(Y2 - Y1) < kMinBlockSize) return;
    if (X2 < X1 || Y2 < Y1) return;
    ctx.SetRect(nHit, CDRect(X1 / z, Y1 / z, X2 / z, Y2 / z));
    if (doc.m_nDocKind == DocKind::Vector) ctx.Sel().MovePreview(dx / z, dy / z);
    ctx.GrowExtents(X2 / z, Y2 / z);
    // The timer starts for a move that sticks out on one side of an axis, not for a resize.
    if (m_nHandle == kHandleMove &&
        ((X1 < sx && X2 < sx + cw) || (X1 > sx && X2 > sx + cw) || (Y1 < sy && Y2 < sy + ch) ||
         (Y1 > sy && Y2 > sy + ch)))
        ctx.StartAutoScroll();
    ctx.Repaint();
}

void AdjustRectTool::Release(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, bool bWasDown) {
    m_track.Reset();
    CCorvexaDoc& doc = ctx.Doc();
    if (doc.m_nDocKind == DocKind::Bitmap && m_nHitIndex >= 0) {
        // A rectangle reaching out of the picture goes back.
        const double z = ctx.Geometry().Zoom();
        const ImageRect& img = ctx.Geometry().Image();
        const auto nHit = static_cast<size_t>(m_nHitIndex);
        // The index is checked again, since the rectangle is looked up afresh here and the list
        // may have become shorter.
        if (m_bHasSavedRect && nHit < doc.m_arrGroupRects.size()) {
            const CDRect& rc = doc.m_arrGroupRects[nHit];
            if (rc.x1 < 0.0 || rc.y1 < 0.0 || TruncPixel(z * rc.x2) > img.right || TruncPixel(z * rc.y2) > img.bottom)
                ctx.SetRect(nHit, m_rcSaved);
        }
        // The saved rectangle serves one release only.
        m_bHasSavedRect = false;
    }
    m_nHitIndex = -1;
    ctx.Repaint();
    // The handle outlives the index cleared above, so a move can still be told from a resize.
    ctx.FinishVectorDrag(pt, vp, bWasDown, m_nHandle == kHandleMove ? ReleaseEdit::MoveRect : ReleaseEdit::None);
}

void AdjustRectTool::Tick(ToolContext& ctx, const ViewPort& vp) {
    CCorvexaDoc& doc = ctx.Doc();
    // With nothing held, -1 becomes a huge unsigned number, so one comparison covers both that
    // case and a rectangle that is gone.
    if (static_cast<size_t>(m_nHitIndex) >= doc.m_arrGroupRects.size()) return;
    const double z = ctx.Geometry().Zoom();
    const CDRect& rc = doc.m_arrGroupRects[static_cast<size_t>(m_nHitIndex)];
    const double X1 = z * rc.x1, Y1 = z * rc.y1, X2 = z * rc.x2, Y2 = z * rc.y2;
    double stepX = 0.0, stepY = 0.0;
    if (!ScrollStep(ctx, vp, X1, Y1, X2, Y2, stepX, stepY)) return;
    // Both corners take the same step, so the size is kept: at zoom 2, x from 100 to 300 with a
    // step of 20 becomes 110 to 310.
    const CDRect moved((X1 + stepX) / z, (Y1 + stepY) / z, (X2 + stepX) / z, (Y2 + stepY) / z);
    ctx.SetRect(static_cast<size_t>(m_nHitIndex), moved);
    ctx.GrowExtents(moved.x2, moved.y2);
    ctx.Sel().MovePreview(stepX / z, stepY / z);
}

}  // namespace

std::unique_ptr<Tool> MakeAdjustRectTool() { return std::make_unique<AdjustRectTool>(); }
