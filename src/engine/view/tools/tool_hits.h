// The hit tests the tools and the block commands share: rectangles and handles in
// logical pixels, the document's polygons, and the truncated box of a point list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/view/tools/tool.h"

namespace view_hits {

// Point-in-rectangle with the left and top edges inside, the right and bottom outside.
inline bool InRect(int64_t l, int64_t t, int64_t r, int64_t b, CanvasPoint p) {
    return p.x >= l && p.x < r && p.y >= t && p.y < b;
}

// A rectangle's edges times the zoom, truncated (logical pixels).
struct PixelRect {
    int64_t l, t, r, b;
};
inline PixelRect Zoomed(const CDRect& rc, double z) {
    return PixelRect{TruncPixel(z * rc.x1), TruncPixel(z * rc.y1), TruncPixel(z * rc.x2), TruncPixel(z * rc.y2)};
}
inline bool InRect(const PixelRect& r, CanvasPoint p) { return InRect(r.l, r.t, r.r, r.b, p); }

// The square of handle nCode inside a rectangle (logical pixels).
PixelRect HandleSquare(int nCode, const PixelRect& r);
inline bool InHandle(int nCode, const PixelRect& r, CanvasPoint p) { return InRect(HandleSquare(nCode, r), p); }

// The points of polygon nIndex of the document's lists, as [first, first + count).
bool PolygonRange(const CCorvexaDoc& doc, size_t nIndex, size_t& nFirst, size_t& nCount);

// Polygon points times the zoom, truncated (logical pixels).
std::vector<IntPoint> ZoomedPoints(const CDPoint* pPoints, size_t nCount, double z);

// The box of integer points (at least one), as a view-model rectangle.
CDRect PointsBox(const std::vector<IntPoint>& pts);

// Pointer exit and return during a drag: the step since the last point inside, or
// false while the pointer is outside the client area.
class PointerTrack {
public:
    bool Step(ToolContext& ctx, CanvasPoint pt, const ViewPort& vp, int& dx, int& dy);
    void Reset() { m_bInside = true; }

private:
    bool m_bInside = true;  // the pointer stayed inside during the drag
    CanvasPoint m_ptExit;   // client point where the pointer last left
};

// One axis of an auto-scroll tick: the step towards the side the object from lo to
// hi (logical pixels) sticks out over, for scroll position s and client size c, and
// the new scroll position.
void AutoScrollAxis(double s, double c, double lo, double hi, double& step, int& ns);

}  // namespace view_hits
