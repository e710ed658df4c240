#include "link/path_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dravikon {
namespace {

constexpr double kCloseEps = 1e-9;

// The one measure of travel between two points: the squared distance where only the
// order of distances counts (the grids' nearest searches), its root where lengths add.
double SquaredDistance(double ax, double ay, double bx, double by) {
    const double dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}
double Distance(double ax, double ay, double bx, double by) { return std::sqrt(SquaredDistance(ax, ay, bx, by)); }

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
                if (best <= reach * reach) break;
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
            const double d = SquaredDistance(x, y, en.x, en.y);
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
        total += Distance(x, y, ix, iy);
        x = ox;
        y = oy;
    }
    return total;
}


namespace {

// Greedy nearest neighbour over every entry point, with what the improvement needs.
struct GreedyTour {
    std::vector<PathInfo> infos;
    std::vector<PathVisit> order;
    std::vector<uint32_t> pathIdx;  // order[k] is the path infos[pathIdx[k]]
};

GreedyTour Greedy(const std::vector<PathVisit>& drawn, double dStartX, double dStartY) {
    GreedyTour t;
    t.infos.reserve(drawn.size());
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
        t.infos.push_back(std::move(info));
    }

    EntryGrid grid(std::move(entries));
    t.order.reserve(drawn.size());
    t.pathIdx.reserve(drawn.size());
    double x = dStartX, y = dStartY;
    for (size_t n = 0; n < drawn.size(); ++n) {
        const int64_t e = grid.Nearest(x, y);
        if (e < 0) break;
        const EntryGrid::Entry& en = grid.Get(e);
        const PathInfo& info = t.infos[en.nPath];
        PathVisit v{info.pPath, info.pFirst, false};
        if (info.bClosed) v.pStart = info.segs[en.nVertex];
        else v.bReversed = en.nVertex == 1;
        grid.RemovePath(entriesOf[en.nPath]);
        double ix, iy;
        VisitEnds(v, ix, iy, x, y);
        t.order.push_back(v);
        t.pathIdx.push_back(en.nPath);
    }
    return t;
}

// The k nearest other points of every point, nearest first, through a uniform grid.
std::vector<uint32_t> NearestNeighbours(const std::vector<double>& xs, const std::vector<double>& ys,
                                        size_t k, const std::vector<uint32_t>& sibling) {
    const size_t n = xs.size();
    std::vector<uint32_t> out(n * k, UINT32_MAX);
    if (n < 2) return out;
    double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, xs[i]); x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]); y1 = std::max(y1, ys[i]);
    }
    const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    double cell = std::max(std::sqrt(w * h / std::max(1.0, n / 2.0)), std::max(w, h) / 2048.0);
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1.0;
    const int gw = std::max(1, static_cast<int>(std::min(2048.0, std::floor(w / cell) + 1)));
    const int gh = std::max(1, static_cast<int>(std::min(2048.0, std::floor(h / cell) + 1)));
    auto cx = [&](double x) { return static_cast<int>(std::clamp(std::floor((x - x0) / cell), 0.0, gw - 1.0)); };
    auto cy = [&](double y) { return static_cast<int>(std::clamp(std::floor((y - y0) / cell), 0.0, gh - 1.0)); };
    std::vector<uint32_t> start(static_cast<size_t>(gw) * gh + 1, 0), items(n);
    std::vector<uint32_t> cellOf(n);
    for (size_t i = 0; i < n; ++i) {
        cellOf[i] = static_cast<uint32_t>(cy(ys[i]) * gw + cx(xs[i]));
        ++start[cellOf[i] + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) items[fill[cellOf[i]]++] = static_cast<uint32_t>(i);
    }
    std::vector<std::pair<double, uint32_t>> best;
    for (size_t i = 0; i < n; ++i) {
        best.clear();
        const int qx = cx(xs[i]), qy = cy(ys[i]);
        const int maxR = std::max(gw, gh);
        for (int r = 0; r <= maxR; ++r) {
            for (int yy = qy - r; yy <= qy + r; ++yy) {
                if (yy < 0 || yy >= gh) continue;
                const bool edgeRow = (yy == qy - r || yy == qy + r);
                for (int xx = qx - r; xx <= qx + r; xx += (edgeRow || r == 0 ? 1 : 2 * r)) {
                    if (xx < 0 || xx >= gw) continue;
                    const size_t c = static_cast<size_t>(yy) * gw + xx;
                    for (uint32_t m = start[c]; m < start[c + 1]; ++m) {
                        const uint32_t j = items[m];
                        if (j == i || j == sibling[i]) continue;
                        const double d = SquaredDistance(xs[i], ys[i], xs[j], ys[j]);
                        if (best.size() < k) {
                            best.emplace_back(d, j);
                            std::push_heap(best.begin(), best.end());
                        } else if (d < best.front().first) {
                            std::pop_heap(best.begin(), best.end());
                            best.back() = {d, j};
                            std::push_heap(best.begin(), best.end());
                        }
                    }
                }
            }
            if (best.size() == k && best.front().first <= (r * cell) * (r * cell)) break;
        }
        std::sort_heap(best.begin(), best.end());
        for (size_t m = 0; m < best.size(); ++m) out[i * k + m] = best[m].second;
    }
    return out;
}

// Local search on a tour of paths from a fixed start with an open end: 2-opt moves
// (a stretch of the order drawn backwards, each of its paths turned round) and Or-opt
// moves (one to three consecutive paths moved elsewhere, either way round), candidates
// from each end's nearest neighbours; then each closed path's entry vertex and each
// open path's direction against its neighbours. Only moves that shorten are taken.
class TourImprover {
public:
    TourImprover(const GreedyTour& g, double sx, double sy) : m_g(g), m_n(static_cast<uint32_t>(g.order.size())) {
        m_x.resize(2 * m_n + 2);
        m_y.resize(2 * m_n + 2);
        m_flip.assign(m_n, 0);
        m_rigid.assign(m_n, 0);
        m_vertex.assign(m_n, 0);
        m_ord.resize(m_n);
        m_pos.resize(m_n);
        for (uint32_t k = 0; k < m_n; ++k) {
            const PathVisit& v = g.order[k];
            const PathInfo& info = g.infos[g.pathIdx[k]];
            m_ord[k] = m_pos[k] = k;
            if (info.bClosed) {
                const auto it = std::find(info.segs.begin(), info.segs.end(), v.pStart);
                m_vertex[k] = static_cast<uint32_t>(it - info.segs.begin());
                m_x[2 * k] = m_x[2 * k + 1] = v.pStart->x1;
                m_y[2 * k] = m_y[2 * k + 1] = v.pStart->y1;
            } else {
                m_x[2 * k] = info.pFirst->x1; m_y[2 * k] = info.pFirst->y1;
                m_x[2 * k + 1] = info.pLast->x2; m_y[2 * k + 1] = info.pLast->y2;
                m_flip[k] = v.bReversed ? 1 : 0;
                m_rigid[k] = info.pPath->bHitPoint == 1 &&
                             (m_x[2 * k] != m_x[2 * k + 1] || m_y[2 * k] != m_y[2 * k + 1]);
                if (m_rigid[k]) m_anyRigid = true;
            }
        }
        m_x[Start()] = sx;
        m_y[Start()] = sy;
        // Neighbour lists over every path end and the start (the free end has none).
        std::vector<double> xs(m_x.begin(), m_x.end() - 1), ys(m_y.begin(), m_y.end() - 1);
        std::vector<uint32_t> sibling(2 * m_n + 1);
        for (uint32_t e = 0; e < 2 * m_n; ++e) sibling[e] = e ^ 1u;
        sibling[Start()] = Start();
        m_neigh = NearestNeighbours(xs, ys, kNeighbours, sibling);
    }

    std::vector<PathVisit> Run() {
        for (int round = 0; round < 4; ++round) {
            std::vector<uint32_t> queue(m_ord.begin(), m_ord.end());
            std::vector<uint8_t> queued(m_n, 1);
            for (size_t q = 0; q < queue.size(); ++q) {
                const uint32_t el = queue[q];
                queued[el] = 0;
                if (TryTwoOpt(el) || TryOrOpt(el)) {
                    for (uint32_t t : m_touched)
                        if (!queued[t]) { queued[t] = 1; queue.push_back(t); }
                    if (!queued[el]) { queued[el] = 1; queue.push_back(el); }
                }
                if (queue.size() > (size_t{1} << 26)) break;
            }
            if (!ChooseEntries()) break;
        }
        std::vector<PathVisit> out;
        out.reserve(m_n);
        for (uint32_t el : m_ord) {
            const PathInfo& info = m_g.infos[m_g.pathIdx[el]];
            PathVisit v{info.pPath, info.pFirst, false};
            if (info.bClosed) v.pStart = info.segs[m_vertex[el]];
            else if (info.pPath->bHitPoint != 1) v.bReversed = m_flip[el] != 0;
            out.push_back(v);
        }
        return out;
    }

private:
    static constexpr size_t kNeighbours = 8;
    static constexpr double kGainEps = 1e-9;
    // Longest stretch a 2-opt move turns round: longer ones cost more time than they gain.
    static constexpr int64_t kMaxReversal = 50000;

    uint32_t Start() const { return 2 * m_n; }
    uint32_t Free() const { return 2 * m_n + 1; }
    // The ends of the path at position p as drawn; position -1 is the start, m_n the free end.
    uint32_t In(int64_t p) const {
        if (p >= m_n) return Free();
        const uint32_t el = m_ord[static_cast<size_t>(p)];
        return 2 * el + m_flip[el];
    }
    uint32_t Out(int64_t p) const {
        if (p < 0) return Start();
        const uint32_t el = m_ord[static_cast<size_t>(p)];
        return 2 * el + 1 - m_flip[el];
    }
    double D(uint32_t a, uint32_t b) const {
        if (a == Free() || b == Free()) return 0.0;
        return Distance(m_x[a], m_y[a], m_x[b], m_y[b]);
    }
    int64_t PosOfEnd(uint32_t e) const { return e == Start() ? -1 : static_cast<int64_t>(m_pos[e / 2]); }
    const uint32_t* Neigh(uint32_t e) const { return &m_neigh[static_cast<size_t>(e) * kNeighbours]; }

    void Touch(int64_t p) {
        if (p >= 0 && p < m_n) m_touched.push_back(m_ord[static_cast<size_t>(p)]);
    }

    bool CanReverse(int64_t lo, int64_t hi) const {
        if (!m_anyRigid) return true;
        for (int64_t p = lo; p <= hi; ++p)
            if (m_rigid[m_ord[static_cast<size_t>(p)]]) return false;
        return true;
    }

    void Reverse(int64_t lo, int64_t hi) {
        std::reverse(m_ord.begin() + lo, m_ord.begin() + hi + 1);
        for (int64_t p = lo; p <= hi; ++p) {
            const uint32_t el = m_ord[static_cast<size_t>(p)];
            m_pos[el] = static_cast<uint32_t>(p);
            m_flip[el] ^= 1;
        }
    }

    // Removes the travels after positions lo and hi (lo < hi) and draws lo+1..hi backwards.
    bool TwoOptMove(int64_t lo, int64_t hi) {
        if (lo > hi) std::swap(lo, hi);
        if (lo == hi || hi < 0) return false;
        const double gain = D(Out(lo), In(lo + 1)) + D(Out(hi), In(hi + 1)) - D(Out(lo), Out(hi)) -
                            D(In(lo + 1), In(hi + 1));
        if (gain <= kGainEps || hi - lo > kMaxReversal || !CanReverse(lo + 1, hi)) return false;
        Touch(lo); Touch(lo + 1); Touch(hi); Touch(hi + 1);
        Reverse(lo + 1, hi);
        return true;
    }

    bool TryTwoOpt(uint32_t el) {
        m_touched.clear();
        const int64_t p = m_pos[el];
        for (int64_t i : {p - 1, p}) {  // the travel into and out of el
            const uint32_t t1 = Out(i), t2 = In(i + 1);
            const double d12 = D(t1, t2);
            for (size_t k = 0; k < kNeighbours; ++k) {
                const uint32_t c = Neigh(t1)[k];
                if (c == UINT32_MAX || D(t1, c) >= d12) break;
                const int64_t j = PosOfEnd(c);
                if (c == Out(j) && TwoOptMove(i, j)) return true;
            }
            if (t2 == Free()) continue;
            for (size_t k = 0; k < kNeighbours; ++k) {
                const uint32_t c = Neigh(t2)[k];
                if (c == UINT32_MAX || D(t2, c) >= d12) break;
                if (c == Start()) continue;
                const int64_t j = PosOfEnd(c);
                if (c == In(j) && TwoOptMove(i, j - 1)) return true;
            }
        }
        return false;
    }

    // Moves positions s..e to follow position c, turned round when bReverse.
    void MoveStretch(int64_t s, int64_t e, int64_t c, bool bReverse) {
        Touch(s - 1); Touch(e + 1); Touch(c); Touch(c + 1);
        int64_t lo, hi, ns;
        if (c > e) {
            std::rotate(m_ord.begin() + s, m_ord.begin() + e + 1, m_ord.begin() + c + 1);
            lo = s; hi = c; ns = c - (e - s);
        } else {
            std::rotate(m_ord.begin() + c + 1, m_ord.begin() + s, m_ord.begin() + e + 1);
            lo = c + 1; hi = e; ns = c + 1;
        }
        for (int64_t p = lo; p <= hi; ++p) m_pos[m_ord[static_cast<size_t>(p)]] = static_cast<uint32_t>(p);
        if (bReverse) Reverse(ns, ns + (e - s));
        for (int64_t p = ns; p <= ns + (e - s); ++p) Touch(p);
    }

    bool TryOrOpt(uint32_t el) {
        m_touched.clear();
        const int64_t s = m_pos[el];
        for (int64_t len = 1; len <= 3; ++len) {
            const int64_t e = s + len - 1;
            if (e >= m_n) break;
            const int64_t a = s - 1, b = e + 1;
            const double removeGain = D(Out(a), In(s)) + D(Out(e), In(b)) - D(Out(a), In(b));
            if (removeGain <= kGainEps) continue;
            const bool canTurn = CanReverse(s, e);
            for (const uint32_t from : {In(s), Out(e)}) {
                for (size_t k = 0; k < kNeighbours; ++k) {
                    const uint32_t q = Neigh(from)[k];
                    if (q == UINT32_MAX || D(from, q) >= removeGain) break;
                    const int64_t j = PosOfEnd(q);
                    const int64_t c = q == Out(j) ? j : j - 1;  // insert after c
                    if (c >= a && c <= e) continue;
                    const double base = D(Out(c), In(c + 1));
                    const double fwd = D(Out(c), In(s)) + D(Out(e), In(c + 1)) - base;
                    const double rev = D(Out(c), Out(e)) + D(In(s), In(c + 1)) - base;
                    if (removeGain - fwd > kGainEps && (fwd <= rev || !canTurn)) {
                        MoveStretch(s, e, c, false);
                        return true;
                    }
                    if (canTurn && removeGain - rev > kGainEps) {
                        MoveStretch(s, e, c, true);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Each closed path's entry vertex and each open path's direction against its
    // neighbours in the order. True when something changed.
    bool ChooseEntries() {
        bool changed = false;
        for (int64_t p = 0; p < m_n; ++p) {
            const uint32_t el = m_ord[static_cast<size_t>(p)];
            const PathInfo& info = m_g.infos[m_g.pathIdx[el]];
            const uint32_t prev = Out(p - 1), next = In(p + 1);
            if (info.bClosed) {
                const uint32_t e0 = 2 * el;
                double best = D(prev, e0) + D(e0, next);
                uint32_t bestK = m_vertex[el];
                for (uint32_t k = 0; k < info.segs.size(); ++k) {
                    const double vx = info.segs[k]->x1, vy = info.segs[k]->y1;
                    const double c = Distance(m_x[prev], m_y[prev], vx, vy) +
                                     (next == Free() ? 0.0 : Distance(vx, vy, m_x[next], m_y[next]));
                    if (c < best - kGainEps) { best = c; bestK = k; }
                }
                if (bestK != m_vertex[el]) {
                    m_vertex[el] = bestK;
                    m_x[e0] = m_x[e0 + 1] = info.segs[bestK]->x1;
                    m_y[e0] = m_y[e0 + 1] = info.segs[bestK]->y1;
                    changed = true;
                }
            } else if (!m_rigid[el] && info.pPath->bHitPoint != 1) {
                const double now = D(prev, In(p)) + D(Out(p), next);
                const double turned = D(prev, Out(p)) + D(In(p), next);
                if (turned < now - kGainEps) {
                    m_flip[el] ^= 1;
                    changed = true;
                }
            }
        }
        return changed;
    }

    const GreedyTour& m_g;
    const uint32_t m_n;
    std::vector<double> m_x, m_y;  // 2 el: first end, 2 el + 1: last end; then the start, the free end
    std::vector<uint8_t> m_flip, m_rigid;
    std::vector<uint32_t> m_vertex, m_ord, m_pos, m_neigh, m_touched;
    bool m_anyRigid = false;
};

}  // namespace

std::vector<PathVisit> OrderGreedy(const PenNode* pPen, double dStartX, double dStartY) {
    std::vector<PathVisit> drawn = PathsAsDrawn(pPen);
    if (drawn.empty()) return drawn;
    return Greedy(drawn, dStartX, dStartY).order;
}

std::vector<PathVisit> OrderShortest(const PenNode* pPen, double dStartX, double dStartY) {
    std::vector<PathVisit> drawn = PathsAsDrawn(pPen);
    if (drawn.size() < 2 && (drawn.empty() || !IsClosedPath(drawn[0].pPath))) {
        // One open path: only its direction is to choose.
        if (drawn.size() == 1 && drawn[0].pPath->bHitPoint != 1) {
            const SegNode* f = drawn[0].pPath->pFirstSeg;
            if (Distance(dStartX, dStartY, f->pPrev->x2, f->pPrev->y2) < Distance(dStartX, dStartY, f->x1, f->y1))
                drawn[0].bReversed = true;
        }
        return drawn;
    }
    GreedyTour greedy = Greedy(drawn, dStartX, dStartY);
    std::vector<PathVisit> improved = TourImprover(greedy, dStartX, dStartY).Run();
    // Rounding in the sums of gains must never make the order longer than greedy's.
    if (TravelLength(improved, dStartX, dStartY) > TravelLength(greedy.order, dStartX, dStartY)) return greedy.order;
    return improved;
}

}  // namespace dravikon
