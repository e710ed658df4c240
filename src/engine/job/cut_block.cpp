#include <cmath>
#include <cstdint>

#include "engine/job/raster.h"

namespace {

constexpr uint8_t kOutside = 254;  // work marker of the fill

// A first-in first-out queue of cell indices that grows only to the largest front.
class CellQueue {
public:
    bool Empty() const { return m_nCount == 0; }
    void Push(uint64_t v) {
        if (m_nCount == m_buf.size()) Grow();
        m_buf[(m_nHead + m_nCount) % m_buf.size()] = v;
        ++m_nCount;
    }
    uint64_t Pop() {
        const uint64_t v = m_buf[m_nHead];
        m_nHead = (m_nHead + 1) % m_buf.size();
        --m_nCount;
        return v;
    }

private:
    void Grow() {
        std::vector<uint64_t> b(m_buf.empty() ? 1024 : m_buf.size() * 2);
        for (size_t i = 0; i < m_nCount; ++i) b[i] = m_buf[(m_nHead + i) % m_buf.size()];
        m_buf.swap(b);
        m_nHead = 0;
    }
    std::vector<uint64_t> m_buf;
    size_t m_nHead = 0, m_nCount = 0;
};

double ClampCoord(double v, int32_t nSize) {
    if (v <= 2) v = 3;
    if (v >= nSize - 2) v = nSize - 3;
    return std::trunc(v);
}

}  // namespace

std::vector<CDPoint> RectangleBlockPolygon(const CDRect& r) {
    const double left = std::min(r.x1, r.x2), right = std::max(r.x1, r.x2);
    const double top = std::min(r.y1, r.y2), bottom = std::max(r.y1, r.y2);
    return {CDPoint(left, top), CDPoint(right, top), CDPoint(right, bottom), CDPoint(left, bottom)};
}

bool CutBlock(const PictureRef& pic, const std::vector<CDPoint>& polygonIn, Picture* pBlock, Picture* pWorking, int32_t* pOriginX,
              int32_t* pOriginY, StopFlag pStop) {
    if (pic.Empty() || polygonIn.empty()) return false;
    std::vector<CDPoint> poly;
    poly.reserve(polygonIn.size() + 1);
    for (const CDPoint& p : polygonIn) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        if (p.x < 0 || p.y < 0 || p.x > pic.nWidth || p.y > pic.nHeight) return false;  // (partly) outside
        poly.emplace_back(ClampCoord(p.x, pic.nWidth), ClampCoord(p.y, pic.nHeight));
    }
    double minXd = poly[0].x, maxXd = poly[0].x, minYd = poly[0].y, maxYd = poly[0].y;
    for (const CDPoint& p : poly) {
        minXd = std::min(minXd, p.x); maxXd = std::max(maxXd, p.x);
        minYd = std::min(minYd, p.y); maxYd = std::max(maxYd, p.y);
    }
    if (minXd < 0 || minYd < 0 || maxXd > pic.nWidth - 1 || maxYd > pic.nHeight - 1) return false;  // picture too small
    const int32_t minX = static_cast<int32_t>(minXd), minY = static_cast<int32_t>(minYd);
    const int32_t bw = static_cast<int32_t>(maxXd) - minX + 1, bh = static_cast<int32_t>(maxYd) - minY + 1;
    poly.push_back(poly[0]);

    // The block's box; the fill marks the cells outside the polygon with 254 and
    // stays inside the box (as a frame of 254 around it would keep it).
    Picture block = MakeWhitePicture(bw, bh, pic.nPpmX, pic.nPpmY);
    for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) block.At(x, y) = pic.At(minX + x, minY + y);
    const int64_t n = static_cast<int64_t>(bw) * bh;
    std::vector<uint64_t> outline(static_cast<size_t>((n + 63) / 64), 0);
    auto isOutline = [&](int64_t i) { return (outline[static_cast<size_t>(i >> 6)] >> (i & 63)) & 1u; };
    auto setOutline = [&](int64_t i) { outline[static_cast<size_t>(i >> 6)] |= uint64_t{1} << (i & 63); };

    // Outline cells: within one pixel of an edge and inside the edge's extent.
    for (size_t e = 0; e + 1 < poly.size(); ++e) {
        const double ax = poly[e].x, ay = poly[e].y, bxv = poly[e + 1].x, byv = poly[e + 1].y;
        const double dx = bxv - ax, dy = byv - ay;
        const double len = std::trunc(std::sqrt(dx * dx + dy * dy));
        const int32_t x0 = static_cast<int32_t>(std::min(ax, bxv)), x1 = static_cast<int32_t>(std::max(ax, bxv));
        const int32_t y0 = static_cast<int32_t>(std::min(ay, byv)), y1 = static_cast<int32_t>(std::max(ay, byv));
        for (int32_t cy = y0; cy <= y1; ++cy) {
            int32_t lo = x0, hi = x1;
            if (dy != 0) {  // |(cx - ax) * dy - (cy - ay) * dx| <= len bounds cx to an interval
                const double c = (cy - ay) * dx;
                double a = ax + (c - len) / dy, b = ax + (c + len) / dy;
                if (a > b) std::swap(a, b);
                lo = std::max(lo, static_cast<int32_t>(std::floor(a)) - 1);
                hi = std::min(hi, static_cast<int32_t>(std::ceil(b)) + 1);
            }
            for (int32_t cx = lo; cx <= hi; ++cx) {
                const double cross = std::fabs((cx - ax) * dy - (cy - ay) * dx);
                if (cross <= len) setOutline(static_cast<int64_t>(cy - minY) * bw + (cx - minX));
            }
        }
    }

    // Fill the outside from the box's border cells, 8-connected, through an explicit queue.
    uint8_t* px = block.pixels.data();
    CellQueue queue;
    auto seed = [&](int64_t i) {
        if (px[i] == kOutside || isOutline(i)) return;
        px[i] = kOutside;
        queue.Push(static_cast<uint64_t>(i));
    };
    for (int64_t x = 0; x < bw; ++x) { seed(x); seed(static_cast<int64_t>(bh - 1) * bw + x); }
    for (int64_t y = 0; y < bh; ++y) { seed(y * bw); seed(y * bw + bw - 1); }
    size_t nSteps = 0;
    while (!queue.Empty()) {
        if ((++nSteps & 0xFFFFF) == 0 && IsStopped(pStop)) return false;
        const int64_t i = static_cast<int64_t>(queue.Pop());
        const int64_t x = i % bw, y = i / bw;
        for (int dy = -1; dy <= 1; ++dy) {
            if (y + dy < 0 || y + dy >= bh) continue;
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || x + dx < 0 || x + dx >= bw) continue;
                seed((y + dy) * bw + x + dx);
            }
        }
    }
    std::vector<uint64_t>().swap(outline);
    for (uint8_t& v : block.pixels)
        if (v == kOutside) v = 255;

    if (pWorking != nullptr && pWorking->nWidth == pic.nWidth && pWorking->nHeight == pic.nHeight)
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x) {
                uint8_t& v = pWorking->At(minX + x, minY + y);
                v = v == block.At(x, y) ? 255 : 0;
            }
    if (pOriginX != nullptr) *pOriginX = minX;
    if (pOriginY != nullptr) *pOriginY = minY;
    if (pBlock != nullptr) *pBlock = std::move(block);
    return true;
}
