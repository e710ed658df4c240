// Point-in-polygon tests for integer polygons, the way a polygon region of the
// window system answers them: the region covers the pixels whose centres lie inside
// the outline, so a rectangle (x1, y1)-(x2, y2) covers x1..x2-1 and y1..y2-1.
// The edges are sorted into horizontal bands once, so one test costs the few edges
// of its band, not all of them: testing many points grows with their number only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How overlapping parts of an outline are filled.
enum class FillRule {
    Alternate,  // even-odd
    Winding,    // non-zero winding number
};

struct IntPoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const IntPoint&) const = default;
};

class CPolygonRegion {
public:
    CPolygonRegion(const IntPoint* pPoints, size_t nCount, FillRule rule);
    explicit CPolygonRegion(const std::vector<IntPoint>& points, FillRule rule)
        : CPolygonRegion(points.data(), points.size(), rule) {}

    // True when pixel (x, y) belongs to the region.
    bool Contains(int64_t x, int64_t y) const;

    // True when the region covers no pixel at all (fewer than 3 points, no height).
    bool IsEmpty() const { return m_edges.empty(); }

private:
    struct Edge {
        double dTopY;     // smaller y of the two ends
        double dBottomY;  // larger y
        double dX;        // x at dTopY
        double dSlope;    // change of x per unit of y
        int nDir;         // +1 downwards, -1 upwards
    };

    FillRule m_rule;
    std::vector<Edge> m_edges;
    int64_t m_nMinX = 0, m_nMinY = 0, m_nMaxX = -1, m_nMaxY = -1;  // box of the outline
    int64_t m_nBandHeight = 1;             // rows per band
    std::vector<uint32_t> m_bandStart;     // first entry in m_bandEdges of each band, plus one end entry
    std::vector<uint32_t> m_bandEdges;     // edge indices by band
};
