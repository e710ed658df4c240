#include <algorithm>
#include <cmath>

#include "engine/job/raster.h"
#include "engine/model/pen_list.h"

namespace {

// Pictures above this many pixels are not made: a drawing that large (or with
// absurd coordinates) is not swept.
constexpr double kMaxPixels = 1024.0 * 1024.0 * 1024.0;

bool IsFillable(const PathNode* p) {
    const SegNode* f = p->pFirstSeg;
    return f != nullptr && RingCount(f) >= 3 && f->pPrev->x2 == f->x1 && f->pPrev->y2 == f->y1;
}

double WholeHalfUp(double v) { return std::floor(v + 0.5); }
double WholeHalfDown(double v) { return std::ceil(v - 0.5); }

struct Edge {
    double X1, T1, X2, T2;  // snapped ends
    double xEndRaw;          // unsnapped x of the end, less minX
};

}  // namespace

bool FillPen(const PenNode* pPen, uint32_t nPpm, Picture* pOut, int32_t* pOriginX, int32_t* pOriginY) {
    *pOut = Picture();
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return false;
    bool bAny = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const PathNode* p = pPen->pFirstPath;
    do {
        if (IsFillable(p)) {
            double a, b, c, d;
            GetSegRingBounds(p->pFirstSeg, &a, &b, &c, &d);
            if (!bAny) { minX = a; minY = b; maxX = c; maxY = d; bAny = true; }
            minX = std::min(minX, a); minY = std::min(minY, b);
            maxX = std::max(maxX, c); maxY = std::max(maxY, d);
        }
        p = p->pNext;
    } while (p != pPen->pFirstPath);
    if (!bAny || !std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return false;
    const double dw = std::trunc(maxX + 0.5) - std::trunc(minX + 0.5) + 1;
    const double dh = std::trunc(maxY + 0.5) - std::trunc(minY + 0.5) + 1;
    if (dw < 1 || dh < 1 || dw * dh > kMaxPixels || std::fabs(minX) > 2e9 || std::fabs(minY) > 2e9) return false;
    const int32_t w = static_cast<int32_t>(dw), h = static_cast<int32_t>(dh);
    Picture pic = MakeWhitePicture(w, h, nPpm, nPpm);

    std::vector<std::vector<double>> rows(static_cast<size_t>(h));
    p = pPen->pFirstPath;
    std::vector<Edge> edges;
    do {
        if (IsFillable(p)) {
            edges.clear();
            const SegNode* f = p->pFirstSeg;
            const SegNode* s = f;
            do {
                const Edge e{WholeHalfUp(s->x1 - minX), WholeHalfDown(s->y1 - minY), WholeHalfUp(s->x2 - minX),
                             WholeHalfDown(s->y2 - minY), s->x2 - minX};
                if (e.T1 != e.T2) edges.push_back(e);  // horizontal edges are skipped
                s = s->pNext;
            } while (s != f);
            for (size_t i = 0; i < edges.size(); ++i) {
                const Edge& e = edges[i];
                const Edge& prev = edges[(i + edges.size() - 1) % edges.size()];
                const double dir = e.T2 > e.T1 ? 1 : -1;
                for (double t = e.T1; t != e.T2; t += dir) {
                    if (t < 0 || t >= h) continue;
                    rows[static_cast<size_t>(t)].push_back(e.X1 + (t - e.T1) * (e.X2 - e.X1) / (e.T2 - e.T1));
                }
                const bool bPrevUp = prev.T2 > prev.T1;
                if (bPrevUp != (dir > 0) && e.T1 >= 0 && e.T1 < h) rows[static_cast<size_t>(e.T1)].push_back(prev.xEndRaw);
            }
        }
        p = p->pNext;
    } while (p != pPen->pFirstPath);

    for (int32_t t = 0; t < h; ++t) {
        std::vector<double>& xs = rows[static_cast<size_t>(t)];
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double a = std::max(0.0, WholeHalfUp(xs[i]));
            const double b = std::min(static_cast<double>(w - 1), WholeHalfUp(xs[i + 1]));
            for (double c = a; c <= b; ++c) pic.At(static_cast<int32_t>(c), t) = 0;
        }
        std::vector<double>().swap(xs);
    }
    *pOriginX = static_cast<int32_t>(std::trunc(minX));
    *pOriginY = static_cast<int32_t>(std::trunc(minY));
    *pOut = std::move(pic);
    return true;
}
