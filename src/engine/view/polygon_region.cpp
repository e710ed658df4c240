#include "engine/view/polygon_region.h"

#include <algorithm>

namespace {

constexpr int64_t kMaxBands = 4096;             // bands of one outline
constexpr size_t kMaxBandEntries = size_t{1} << 24;  // edge entries over all bands

}  // namespace

CPolygonRegion::CPolygonRegion(const IntPoint* pPoints, size_t nCount, FillRule rule) : m_rule(rule) {
    if (nCount < 3) return;
    m_nMinX = m_nMaxX = pPoints[0].x;
    m_nMinY = m_nMaxY = pPoints[0].y;
    for (size_t i = 0; i < nCount; ++i) {
        m_nMinX = std::min(m_nMinX, pPoints[i].x);
        m_nMaxX = std::max(m_nMaxX, pPoints[i].x);
        m_nMinY = std::min(m_nMinY, pPoints[i].y);
        m_nMaxY = std::max(m_nMaxY, pPoints[i].y);
    }
    for (size_t i = 0; i < nCount; ++i) {
        const IntPoint& a = pPoints[i];
        const IntPoint& b = pPoints[(i + 1) % nCount];
        if (a.y == b.y) continue;  // a horizontal edge crosses no sample row
        const bool bDown = a.y < b.y;
        const IntPoint& top = bDown ? a : b;
        const IntPoint& bottom = bDown ? b : a;
        m_edges.push_back(Edge{static_cast<double>(top.y), static_cast<double>(bottom.y), static_cast<double>(top.x),
                               static_cast<double>(bottom.x - top.x) / static_cast<double>(bottom.y - top.y),
                               bDown ? 1 : -1});
    }
    if (m_edges.empty()) return;

    // Bands: about as many as edges, fewer when the edges would fill too many entries.
    const int64_t nRows = m_nMaxY - m_nMinY;
    int64_t nBands = std::clamp<int64_t>(static_cast<int64_t>(m_edges.size()), 1, std::min(nRows, kMaxBands));
    for (;;) {
        m_nBandHeight = (nRows + nBands - 1) / nBands;
        nBands = (nRows + m_nBandHeight - 1) / m_nBandHeight;
        size_t nEntries = 0;
        for (const Edge& e : m_edges) {
            const auto first = static_cast<int64_t>(e.dTopY - static_cast<double>(m_nMinY)) / m_nBandHeight;
            const auto last = (static_cast<int64_t>(e.dBottomY - static_cast<double>(m_nMinY)) - 1) / m_nBandHeight;
            nEntries += static_cast<size_t>(last - first + 1);
        }
        if (nEntries <= kMaxBandEntries || nBands == 1) break;
        nBands = std::max<int64_t>(1, nBands / 2);
    }
    std::vector<uint32_t> counts(static_cast<size_t>(nBands) + 1, 0);
    auto span = [&](const Edge& e, int64_t& first, int64_t& last) {
        first = static_cast<int64_t>(e.dTopY - static_cast<double>(m_nMinY)) / m_nBandHeight;
        last = (static_cast<int64_t>(e.dBottomY - static_cast<double>(m_nMinY)) - 1) / m_nBandHeight;
    };
    for (const Edge& e : m_edges) {
        int64_t first, last;
        span(e, first, last);
        for (int64_t b = first; b <= last; ++b) ++counts[static_cast<size_t>(b) + 1];
    }
    for (size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];
    m_bandStart = counts;
    m_bandEdges.resize(counts.back());
    for (uint32_t i = 0; i < m_edges.size(); ++i) {
        int64_t first, last;
        span(m_edges[i], first, last);
        for (int64_t b = first; b <= last; ++b) m_bandEdges[counts[static_cast<size_t>(b)]++] = i;
    }
}

bool CPolygonRegion::Contains(int64_t x, int64_t y) const {
    if (m_edges.empty() || y < m_nMinY || y >= m_nMaxY || x < m_nMinX || x >= m_nMaxX) return false;
    // The pixel's centre against the outline: a ray to the right counts the crossings.
    const double sx = static_cast<double>(x) + 0.5, sy = static_cast<double>(y) + 0.5;
    const auto nBand = static_cast<size_t>((y - m_nMinY) / m_nBandHeight);
    int nWinding = 0, nCrossings = 0;
    for (uint32_t k = m_bandStart[nBand]; k < m_bandStart[nBand + 1]; ++k) {
        const Edge& e = m_edges[m_bandEdges[k]];
        if (sy < e.dTopY || sy >= e.dBottomY) continue;
        if (e.dX + (sy - e.dTopY) * e.dSlope > sx) {
            nWinding += e.nDir;
            ++nCrossings;
        }
    }
    return m_rule == FillRule::Winding ? nWinding != 0 : (nCrossings & 1) != 0;
}
