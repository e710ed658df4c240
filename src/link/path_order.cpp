#include "link/path_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dravikon {
namespace {

constexpr double kCloseEps = 1e-9;

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// Candidate entry points of all paths in a uniform grid; taken paths leave it.
class EntryGrid {
public:
    struct Entry {
        double x, y;
        uint32_t nPath;
        uint32_t nVertex;  // closed: segment index; open: 0 forward, 1 reversed
    };

    explicit EntryGrid(std::vector<Entry> entries) : m_entries(std::move(entries)) {
        m_alive.assign(m_entries.size(), 1);
        std::vector<uint32_t> all(m_entries.size());
        for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
        Build(all);
    }

    // Nearest alive entry to (x, y); ties go to the lower path, then vertex index.
    int64_t Nearest(double x, double y) {
        if (m_nAliveCount == 0) return -1;
        if (m_nAliveCount * 8 < m_cellStart.size() && m_cellStart.size() > 64) Rebuild();
        int cx = CellX(x), cy = CellY(y);
        double best = std::numeric_limits<double>::infinity();
        int64_t bestIdx = -1;
        const int maxR = std::max(m_nW, m_nH);
        for (int r = 0; r <= maxR; ++r) {
            for (int yy = cy - r; yy <= cy + r; ++yy) {
                if (yy < 0 || yy >= m_nH) continue;
                const bool edgeRow = (yy == cy - r || yy == cy + r);
                for (int xx = cx - r; xx <= cx + r; xx += (edgeRow ? 1 : 2 * r)) {
                    if (xx >= 0 && xx < m_nW) Scan(yy * m_nW + xx, x, y, best, bestIdx);
                    if (r == 0) break;
                }
            }
            if (bestIdx >= 0) {
                // Cells beyond ring r lie at least r cells away from the query's cell.
                const double reach = r * m_dCell;
                if (best * best <= reach * reach) break;
            }
        }
        return bestIdx;
    }

    const Entry& Get(int64_t i) const { return m_entries[static_cast<size_t>(i)]; }

    void RemovePath(const std::vector<uint32_t>& entryIdx) {
        for (uint32_t e : entryIdx) {
            if (!m_alive[e]) continue;
            m_alive[e] = 0;
            --m_nAliveCount;
            const uint32_t c = m_cellOf[e];
            const uint32_t last = m_cellStart[c] + m_cellCount[c] - 1;
            const uint32_t pos = m_posOf[e];
            const uint32_t moved = m_items[last];
            m_items[pos] = moved;
            m_posOf[moved] = pos;
            m_items[last] = e;
            m_posOf[e] = last;
            --m_cellCount[c];
        }
    }

private:
    void Scan(int cell, double x, double y, double& best, int64_t& bestIdx) const {
        const uint32_t b = m_cellStart[cell], n = m_cellCount[cell];
        for (uint32_t k = b; k < b + n; ++k) {
            const uint32_t e = m_items[k];
            const Entry& en = m_entries[e];
            const double d = Dist(x, y, en.x, en.y);
            if (d < best || (d == best && bestIdx >= 0 && Less(e, static_cast<uint32_t>(bestIdx)))) {
                best = d;
                bestIdx = e;
            }
        }
    }

    bool Less(uint32_t a, uint32_t b) const {
        const Entry& ea = m_entries[a];
        const Entry& eb = m_entries[b];
        return ea.nPath != eb.nPath ? ea.nPath < eb.nPath : ea.nVertex < eb.nVertex;
    }

    int CellX(double x) const {
        double c = std::floor((x - m_dX0) / m_dCell);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(m_nW - 1)));
    }
    int CellY(double y) const {
        double c = std::floor((y - m_dY0) / m_dCell);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(m_nH - 1)));
    }

    void Rebuild() {
        std::vector<uint32_t> alive;
        alive.reserve(m_nAliveCount);
        for (uint32_t i = 0; i < m_entries.size(); ++i)
            if (m_alive[i]) alive.push_back(i);
        Build(alive);
    }

    void Build(const std::vector<uint32_t>& items) {
        m_nAliveCount = items.size();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool first = true;
        for (uint32_t i : items) {
            const Entry& e = m_entries[i];
            if (first) { x0 = x1 = e.x; y0 = y1 = e.y; first = false; }
            x0 = std::min(x0, e.x); y0 = std::min(y0, e.y);
            x1 = std::max(x1, e.x); y1 = std::max(y1, e.y);
        }
        const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
        const double cells = std::max<double>(1.0, static_cast<double>(items.size()) / 2.0);
        m_dCell = std::max(std::sqrt(w * h / cells), std::max(w, h) / 4096.0);
        if (!(m_dCell > 0) || !std::isfinite(m_dCell)) m_dCell = 1.0;
        m_dX0 = x0;
        m_dY0 = y0;
        m_nW = std::max(1, static_cast<int>(std::min(4096.0, std::floor(w / m_dCell) + 1)));
        m_nH = std::max(1, static_cast<int>(std::min(4096.0, std::floor(h / m_dCell) + 1)));
        const size_t nCells = static_cast<size_t>(m_nW) * static_cast<size_t>(m_nH);
        m_cellStart.assign(nCells + 1, 0);
        m_cellCount.assign(nCells, 0);
        m_cellOf.assign(m_entries.size(), 0);
        m_posOf.assign(m_entries.size(), 0);
        for (uint32_t i : items) {
            const uint32_t c = static_cast<uint32_t>(CellY(m_entries[i].y) * m_nW + CellX(m_entries[i].x));
            m_cellOf[i] = c;
            ++m_cellCount[c];
        }
        for (size_t c = 0; c < nCells; ++c) m_cellStart[c + 1] = m_cellStart[c] + m_cellCount[c];
        m_items.assign(items.size(), 0);
        std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
        for (uint32_t i : items) {
            const uint32_t c = m_cellOf[i];
            m_posOf[i] = fill[c];
            m_items[fill[c]++] = i;
        }
        m_cellStart.pop_back();
    }

    std::vector<Entry> m_entries;
    std::vector<uint8_t> m_alive;
    size_t m_nAliveCount = 0;
    double m_dX0 = 0, m_dY0 = 0, m_dCell = 1;
    int m_nW = 1, m_nH = 1;
    std::vector<uint32_t> m_cellStart, m_cellCount, m_cellOf, m_posOf, m_items;
};

struct PathInfo {
    const PathNode* pPath;
    std::vector<const SegNode*> segs;  // closed paths only: every possible start
    const SegNode* pFirst;
    const SegNode* pLast;
    bool bClosed;
};

}  // namespace

bool IsClosedPath(const PathNode* pPath) {
    const SegNode* f = pPath->pFirstSeg;
    if (f == nullptr) return false;
    if (pPath->bHitPoint == 1) return false;
    const SegNode* l = f->pPrev;
    if (pPath->bClosed) return true;
    return f != l && std::fabs(l->x2 - f->x1) < kCloseEps && std::fabs(l->y2 - f->y1) < kCloseEps;
}

std::vector<PathVisit> PathsAsDrawn(const PenNode* pPen) {
    std::vector<PathVisit> out;
    const PathNode* p = pPen->pFirstPath;
    if (p == nullptr) return out;
    do {
        if (p->pFirstSeg != nullptr) out.push_back({p, p->pFirstSeg, false});
        p = p->pNext;
    } while (p != pPen->pFirstPath);
    return out;
}

void VisitEnds(const PathVisit& v, double& dInX, double& dInY, double& dOutX, double& dOutY) {
    const SegNode* f = v.pPath->pFirstSeg;
    const SegNode* l = f->pPrev;
    if (v.bReversed) {
        dInX = l->x2; dInY = l->y2;
        dOutX = f->x1; dOutY = f->y1;
    } else if (v.pStart != f) {
        dInX = dOutX = v.pStart->x1;
        dInY = dOutY = v.pStart->y1;
    } else {
        dInX = f->x1; dInY = f->y1;
        dOutX = l->x2; dOutY = l->y2;
    }
}

double TravelLength(const std::vector<PathVisit>& visits, double x, double y) {
    double total = 0;
    for (const PathVisit& v : visits) {
        double ix, iy, ox, oy;
        VisitEnds(v, ix, iy, ox, oy);
        total += Dist(x, y, ix, iy);
        x = ox;
        y = oy;
    }
    return total;
}

std::vector<PathVisit> OrderShortest(const PenNode* pPen, double dStartX, double dStartY) {
    std::vector<PathVisit> drawn = PathsAsDrawn(pPen);
    if (drawn.size() < 2 && (drawn.empty() || !IsClosedPath(drawn[0].pPath))) {
        // One open path: only its direction is to choose.
        if (drawn.size() == 1) {
            const SegNode* f = drawn[0].pPath->pFirstSeg;
            if (Dist(dStartX, dStartY, f->pPrev->x2, f->pPrev->y2) < Dist(dStartX, dStartY, f->x1, f->y1))
                drawn[0].bReversed = true;
        }
        return drawn;
    }

    std::vector<PathInfo> infos;
    infos.reserve(drawn.size());
    std::vector<EntryGrid::Entry> entries;
    std::vector<std::vector<uint32_t>> entriesOf(drawn.size());
    for (uint32_t i = 0; i < drawn.size(); ++i) {
        const PathNode* p = drawn[i].pPath;
        PathInfo info{p, {}, p->pFirstSeg, p->pFirstSeg->pPrev, IsClosedPath(p)};
        if (info.bClosed) {
            const SegNode* s = p->pFirstSeg;
            uint32_t k = 0;
            do {
                info.segs.push_back(s);
                entriesOf[i].push_back(static_cast<uint32_t>(entries.size()));
                entries.push_back({s->x1, s->y1, i, k++});
                s = s->pNext;
            } while (s != p->pFirstSeg);
        } else {
            entriesOf[i].push_back(static_cast<uint32_t>(entries.size()));
            entries.push_back({info.pFirst->x1, info.pFirst->y1, i, 0});
            if (p->bHitPoint != 1) {
                entriesOf[i].push_back(static_cast<uint32_t>(entries.size()));
                entries.push_back({info.pLast->x2, info.pLast->y2, i, 1});
            }
        }
        infos.push_back(std::move(info));
    }

    EntryGrid grid(std::move(entries));
    std::vector<PathVisit> order;
    order.reserve(drawn.size());
    std::vector<uint32_t> pathIdx;
    pathIdx.reserve(drawn.size());
    double x = dStartX, y = dStartY;
    for (size_t n = 0; n < drawn.size(); ++n) {
        const int64_t e = grid.Nearest(x, y);
        if (e < 0) break;
        const EntryGrid::Entry& en = grid.Get(e);
        const PathInfo& info = infos[en.nPath];
        PathVisit v{info.pPath, info.pFirst, false};
        if (info.bClosed) v.pStart = info.segs[en.nVertex];
        else v.bReversed = en.nVertex == 1;
        grid.RemovePath(entriesOf[en.nPath]);
        double ix, iy;
        VisitEnds(v, ix, iy, x, y);
        order.push_back(v);
        pathIdx.push_back(en.nPath);
    }

    // Local improvements with both neighbours fixed: a closed path's start vertex, an
    // open path's direction. Each change is taken only when it shortens the travel.
    auto exitOf = [&](size_t k, double& ox, double& oy) {
        if (k == 0) { ox = dStartX; oy = dStartY; return; }
        double ix, iy;
        VisitEnds(order[k - 1], ix, iy, ox, oy);
    };
    for (size_t k = 0; k < order.size(); ++k) {
        double px, py;
        exitOf(k, px, py);
        const bool hasNext = k + 1 < order.size();
        double nx = 0, ny = 0, dummyX, dummyY;
        if (hasNext) VisitEnds(order[k + 1], nx, ny, dummyX, dummyY);
        auto cost = [&](const PathVisit& v) {
            double ix, iy, ox, oy;
            VisitEnds(v, ix, iy, ox, oy);
            return Dist(px, py, ix, iy) + (hasNext ? Dist(ox, oy, nx, ny) : 0.0);
        };
        const PathInfo& info = infos[pathIdx[k]];
        PathVisit best = order[k];
        double bestCost = cost(best);
        if (info.bClosed) {
            for (const SegNode* s : info.segs) {
                PathVisit c{info.pPath, s, false};
                const double cc = cost(c);
                if (cc < bestCost - 1e-12) { bestCost = cc; best = c; }
            }
        } else if (info.pPath->bHitPoint != 1) {
            PathVisit c = best;
            c.bReversed = !c.bReversed;
            const double cc = cost(c);
            if (cc < bestCost - 1e-12) { bestCost = cc; best = c; }
        }
        order[k] = best;
    }
    return order;
}

}  // namespace dravikon
