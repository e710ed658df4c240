#include "engine/formats/path_cleanup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/formats/pen_walk.h"
#include "engine/model/pen_list.h"

namespace {

inline SegNode* LastSeg(const PathNode* p) { return p->pFirstSeg->pPrev; }

// Squared distance between two points, the one measure of nearness of the ordering.
inline double Dist2(double ax, double ay, double bx, double by) {
    const double dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Both ends meet within t: strictly on each axis.
inline bool Meet(double ax, double ay, double bx, double by, double t) {
    return std::fabs(ax - bx) < t && std::fabs(ay - by) < t;
}

inline bool IsClosed(const PathNode* p, double t) {
    const SegNode* f = p->pFirstSeg;
    const SegNode* l = LastSeg(p);
    return Meet(l->x2, l->y2, f->x1, f->y1, t);
}

inline void SnapShut(PathNode* p) {
    p->pFirstSeg->x1 = LastSeg(p)->x2;
    p->pFirstSeg->y1 = LastSeg(p)->y2;
}

struct Ends {
    double sx, sy, ex, ey;  // start and end of a path
};

Ends EndsOf(const PathNode* p) {
    const SegNode* f = p->pFirstSeg;
    const SegNode* l = f->pPrev;
    return {f->x1, f->y1, l->x2, l->y2};
}

// The four distances of candidate P from the current path C, in the rule's order;
// returns the best after them, replacing (best, index) only when strictly smaller.
inline void Consider(const Ends& c, const Ends& p, uint32_t nIndex, double& dBest, uint32_t& nBest) {
    const double d[4] = {Dist2(p.sx, p.sy, c.sx, c.sy), Dist2(p.sx, p.sy, c.ex, c.ey),
                         Dist2(p.ex, p.ey, c.sx, c.sy), Dist2(p.ex, p.ey, c.ex, c.ey)};
    for (double v : d) {
        if (v < dBest) {
            dBest = v;
            nBest = nIndex;
        }
    }
}

constexpr uint32_t kNone = UINT32_MAX;

// Grid of the end points of the paths still to be placed. Cells hold point ids
// (path index × 2 + end) in ascending path order.
class EndGrid {
public:
    EndGrid(const std::vector<Ends>& ends, const std::vector<uint8_t>& taken, const Ends& current)
        : m_ends(ends), m_taken(taken) {
        Build(current);
    }

    size_t Live() const { return m_nLive; }
    size_t BuiltFor() const { return m_nBuiltFor; }

    void Build(const Ends& current);
    void Remove(uint32_t nPath);
    // Nearest remaining path to either end of current, ties to the lower index.
    uint32_t Nearest(const Ends& current) const;

private:
    void Search(double qx, double qy, const Ends& current, double& dBest, uint32_t& nBest) const;
    void CellOf(double x, double y, int& cx, int& cy) const;
    void ScanCell(int cx, int cy, const Ends& current, double& dBest, uint32_t& nBest) const;

    const std::vector<Ends>& m_ends;
    const std::vector<uint8_t>& m_taken;
    double m_x0 = 0, m_y0 = 0, m_dCell = 1, m_dInv = 1;
    int m_nx = 1, m_ny = 1;
    std::vector<uint32_t> m_aStart;          // first entry of each cell (CSR), nx*ny + 1
    std::vector<uint32_t> m_aEntries;        // point ids
    std::vector<uint32_t> m_aLiveInCell;     // live points of each cell
    mutable std::vector<uint32_t> m_aFront;  // entries before it in a cell are all taken
    size_t m_nLive = 0, m_nBuiltFor = 0;
};

void EndGrid::CellOf(double x, double y, int& cx, int& cy) const {
    const double fx = (x - m_x0) * m_dInv, fy = (y - m_y0) * m_dInv;
    cx = fx <= 0 ? 0 : fx >= m_nx - 1 ? m_nx - 1 : static_cast<int>(fx);
    cy = fy <= 0 ? 0 : fy >= m_ny - 1 ? m_ny - 1 : static_cast<int>(fy);
}

void EndGrid::Build(const Ends& current) {
    double minX = std::min(current.sx, current.ex), maxX = std::max(current.sx, current.ex);
    double minY = std::min(current.sy, current.ey), maxY = std::max(current.sy, current.ey);
    size_t nLive = 0;
    for (size_t i = 0; i < m_ends.size(); ++i) {
        if (m_taken[i]) continue;
        const Ends& e = m_ends[i];
        minX = std::min({minX, e.sx, e.ex});
        maxX = std::max({maxX, e.sx, e.ex});
        minY = std::min({minY, e.sy, e.ey});
        maxY = std::max({maxY, e.sy, e.ey});
        ++nLive;
    }
    m_nLive = m_nBuiltFor = nLive;
    const double ex = maxX - minX, ey = maxY - minY;
    const double nPoints = static_cast<double>(2 * nLive + 1);
    double dCell;
    if (ex > 0 && ey > 0)
        dCell = std::sqrt(ex * ey / nPoints);
    else
        dCell = std::max(ex, ey) / nPoints;
    if (!(dCell > 0) || !std::isfinite(dCell)) dCell = 1.0;
    const double kMaxSide = 1 << 15;
    double fx = std::floor(ex / dCell) + 1, fy = std::floor(ey / dCell) + 1;
    if (fx > kMaxSide) fx = kMaxSide;
    if (fy > kMaxSide) fy = kMaxSide;
    while (fx * fy > 4 * nPoints + 16) {
        dCell *= 1.5;
        fx = std::min(kMaxSide, std::floor(ex / dCell) + 1);
        fy = std::min(kMaxSide, std::floor(ey / dCell) + 1);
    }
    m_x0 = minX;
    m_y0 = minY;
    m_dCell = dCell;
    m_dInv = 1.0 / dCell;
    m_nx = static_cast<int>(fx);
    m_ny = static_cast<int>(fy);
    const size_t nCells = static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny);

    std::vector<uint32_t> cellOf;
    cellOf.reserve(2 * nLive);
    m_aStart.assign(nCells + 1, 0);
    for (size_t i = 0; i < m_ends.size(); ++i) {
        if (m_taken[i]) continue;
        const Ends& e = m_ends[i];
        int cx, cy;
        CellOf(e.sx, e.sy, cx, cy);
        cellOf.push_back(static_cast<uint32_t>(cy * m_nx + cx));
        CellOf(e.ex, e.ey, cx, cy);
        cellOf.push_back(static_cast<uint32_t>(cy * m_nx + cx));
    }
    for (uint32_t c : cellOf) ++m_aStart[c + 1];
    for (size_t c = 0; c < nCells; ++c) m_aStart[c + 1] += m_aStart[c];
    m_aLiveInCell.assign(nCells, 0);
    for (size_t c = 0; c < nCells; ++c) m_aLiveInCell[c] = m_aStart[c + 1] - m_aStart[c];
    m_aEntries.assign(cellOf.size(), 0);
    std::vector<uint32_t> fill(m_aStart.begin(), m_aStart.end() - 1);
    size_t k = 0;
    for (size_t i = 0; i < m_ends.size(); ++i) {
        if (m_taken[i]) continue;
        m_aEntries[fill[cellOf[k++]]++] = static_cast<uint32_t>(2 * i);
        m_aEntries[fill[cellOf[k++]]++] = static_cast<uint32_t>(2 * i + 1);
    }
    m_aFront.assign(m_aStart.begin(), m_aStart.end() - 1);
}

void EndGrid::Remove(uint32_t nPath) {
    const Ends& e = m_ends[nPath];
    int cx, cy;
    CellOf(e.sx, e.sy, cx, cy);
    --m_aLiveInCell[static_cast<size_t>(cy * m_nx + cx)];
    CellOf(e.ex, e.ey, cx, cy);
    --m_aLiveInCell[static_cast<size_t>(cy * m_nx + cx)];
    --m_nLive;
}

void EndGrid::ScanCell(int cx, int cy, const Ends& current, double& dBest, uint32_t& nBest) const {
    const size_t c = static_cast<size_t>(cy * m_nx + cx);
    if (m_aLiveInCell[c] == 0) return;
    uint32_t& front = m_aFront[c];
    const uint32_t end = m_aStart[c + 1];
    while (front < end && m_taken[m_aEntries[front] >> 1]) ++front;
    for (uint32_t k = front; k < end; ++k) {
        const uint32_t nPath = m_aEntries[k] >> 1;
        if (nPath > nBest && dBest == 0) break;  // nothing later in this cell can win
        if (m_taken[nPath]) continue;
        // All four distances of the path, so that ties resolve as in the plain rule.
        double d = DBL_MAX;
        uint32_t n = kNone;
        Consider(current, m_ends[nPath], nPath, d, n);
        if (n == kNone) continue;
        if (d < dBest || (d == dBest && nPath < nBest)) {
            dBest = d;
            nBest = nPath;
        }
    }
}

void EndGrid::Search(double qx, double qy, const Ends& current, double& dBest, uint32_t& nBest) const {
    int cx, cy;
    CellOf(qx, qy, cx, cy);
    const int rMax = std::max({cx, cy, m_nx - 1 - cx, m_ny - 1 - cy});
    for (int r = 0; r <= rMax; ++r) {
        if (r > 0 && nBest != kNone) {
            // Every point of ring r lies at least this far from q.
            const double lx = std::min(qx - (m_x0 + (cx - r + 1) * m_dCell), m_x0 + (cx + r) * m_dCell - qx);
            const double ly = std::min(qy - (m_y0 + (cy - r + 1) * m_dCell), m_y0 + (cy + r) * m_dCell - qy);
            const double lb = std::min(lx, ly);
            if (lb > 0 && lb * lb * (1.0 - 1e-9) > dBest) return;
        }
        const int x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
        for (int x = std::max(x0, 0); x <= std::min(x1, m_nx - 1); ++x) {
            if (y0 >= 0) ScanCell(x, y0, current, dBest, nBest);
            if (y1 < m_ny && y1 != y0) ScanCell(x, y1, current, dBest, nBest);
        }
        for (int y = std::max(y0 + 1, 0); y <= std::min(y1 - 1, m_ny - 1); ++y) {
            if (x0 >= 0) ScanCell(x0, y, current, dBest, nBest);
            if (x1 < m_nx && x1 != x0) ScanCell(x1, y, current, dBest, nBest);
        }
    }
}

uint32_t EndGrid::Nearest(const Ends& current) const {
    double dBest = DBL_MAX;
    uint32_t nBest = kNone;
    Search(current.sx, current.sy, current, dBest, nBest);
    Search(current.ex, current.ey, current, dBest, nBest);
    return nBest;
}

std::vector<PathNode*> PathsOf(PenNode* pPen) {
    std::vector<PathNode*> v;
    PathNode* p = pPen->pFirstPath;
    do {
        v.push_back(p);
        p = p->pNext;
    } while (p != pPen->pFirstPath);
    return v;
}

// Relinks the pen's path ring in the given order (the first entry is the first path).
void Relink(PenNode* pPen, const std::vector<PathNode*>& order) {
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        order[i]->pNext = order[(i + 1) % n];
        order[(i + 1) % n]->pPrev = order[i];
    }
    pPen->pFirstPath = order[0];
}

// True when all ends are finite and small enough for their squared distances to be.
bool AllModest(const std::vector<Ends>& ends) {
    constexpr double kLimit = 1e150;
    for (const Ends& e : ends)
        if (!(std::fabs(e.sx) < kLimit && std::fabs(e.sy) < kLimit && std::fabs(e.ex) < kLimit &&
              std::fabs(e.ey) < kLimit))
            return false;
    return true;
}

}  // namespace

void PrunePens(PenNode** ppHead) {
    if (*ppHead == nullptr) return;
    PenNode* pPen = *ppHead;
    size_t nLeft = RingCount(*ppHead);
    while (nLeft-- > 0) {
        PenNode* pNext = pPen->pNext;
        if (pPen->pFirstPath == nullptr || pPen->pFirstPath->pFirstSeg == nullptr) {
            RingUnlink(ppHead, pPen);
            PenNode* pOne = pPen;
            FreePenList(&pOne);
        }
        pPen = pNext;
    }
}

void OrderPathsQuadratic(PenNode* pPen) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return;
    PathNode* pHead = pPen->pFirstPath;
    PathNode* c = pHead;
    // The remaining set is the part of the ring after c, in ring order.
    while (c->pNext != pHead) {
        const Ends ce = EndsOf(c);
        double dBest = DBL_MAX;
        PathNode* pBest = nullptr;
        for (PathNode* p = c->pNext; p != pHead; p = p->pNext) {
            const Ends pe = EndsOf(p);
            const double d[4] = {Dist2(pe.sx, pe.sy, ce.sx, ce.sy), Dist2(pe.sx, pe.sy, ce.ex, ce.ey),
                                 Dist2(pe.ex, pe.ey, ce.sx, ce.sy), Dist2(pe.ex, pe.ey, ce.ex, ce.ey)};
            for (double v : d) {
                if (v < dBest) {
                    dBest = v;
                    pBest = p;
                }
            }
            if (dBest == 0) break;
        }
        if (pBest == nullptr) pBest = c->pNext;  // distances that are not numbers
        if (pBest != c->pNext) {
            pBest->pPrev->pNext = pBest->pNext;
            pBest->pNext->pPrev = pBest->pPrev;
            pBest->pPrev = c;
            pBest->pNext = c->pNext;
            c->pNext->pPrev = pBest;
            c->pNext = pBest;
        }
        c = pBest;
    }
}

void OrderPaths(PenNode* pPen) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return;
    std::vector<PathNode*> paths = PathsOf(pPen);
    const size_t n = paths.size();
    if (n < 2) return;
    std::vector<Ends> ends(n);
    for (size_t i = 0; i < n; ++i) ends[i] = EndsOf(paths[i]);
    if (n <= 48 || !AllModest(ends)) {
        OrderPathsQuadratic(pPen);
        return;
    }
    std::vector<uint8_t> taken(n, 0);
    taken[0] = 1;
    EndGrid grid(ends, taken, ends[0]);
    std::vector<PathNode*> order;
    order.reserve(n);
    order.push_back(paths[0]);
    uint32_t c = 0;
    for (size_t step = 1; step < n; ++step) {
        if (grid.Live() * 4 < grid.BuiltFor() && grid.Live() > 64) grid.Build(ends[c]);
        uint32_t next = grid.Nearest(ends[c]);
        if (next == kNone) {  // cannot happen with finite coordinates; keep ring order
            next = 0;
            while (taken[next]) ++next;
        }
        taken[next] = 1;
        grid.Remove(next);
        order.push_back(paths[next]);
        c = next;
    }
    Relink(pPen, order);
}

void OrderPenList(PenNode* pHead) {
    if (pHead == nullptr) return;
    PenNode* p = pHead;
    do {
        OrderPaths(p);
        p = p->pNext;
    } while (p != pHead);
}

void ReversePath(PathNode* pPath) {
    if (pPath == nullptr || pPath->pFirstSeg == nullptr) return;
    SegNode* pFirst = pPath->pFirstSeg;
    SegNode* s = pFirst;
    do {
        std::swap(s->x1, s->x2);
        std::swap(s->y1, s->y2);
        std::swap(s->z1, s->z2);
        std::swap(s->pPrev, s->pNext);
        s = s->pPrev;  // the old next
    } while (s != pFirst);
    pPath->pFirstSeg = pFirst->pNext;  // the old last
}

namespace {

// Appends the segment ring of pFrom after the last segment of pTo.
void SpliceSegs(PathNode* pTo, PathNode* pFrom) {
    RingSpliceAfter(pTo->pFirstSeg->pPrev, pFrom->pFirstSeg);
    pFrom->pFirstSeg = nullptr;
}

void UnionBox(PathNode* pTo, const PathNode* pFrom) {
    pTo->dMinX = std::min(pTo->dMinX, pFrom->dMinX);
    pTo->dMinY = std::min(pTo->dMinY, pFrom->dMinY);
    pTo->dMaxX = std::max(pTo->dMaxX, pFrom->dMaxX);
    pTo->dMaxY = std::max(pTo->dMaxY, pFrom->dMaxY);
}

void JoinPen(PenNode* pPen, double t) {
    if (pPen->pFirstPath == nullptr) return;
    bool bPrevClosed = true;
    PathNode* cur = pPen->pFirstPath;
    do {
        if (cur->pFirstSeg == nullptr) {  // nothing to join: leave it as it is
            cur = cur->pNext;
            continue;
        }
        if (IsClosed(cur, t)) {
            SnapShut(cur);
            bPrevClosed = true;
            cur = cur->pNext;
            continue;
        }
        if (bPrevClosed) {
            bPrevClosed = false;
            cur = cur->pNext;
            continue;
        }
        PathNode* s = cur;
        PathNode* p = s->pPrev;
        if (p->pFirstSeg == nullptr || p == s) {
            cur = cur->pNext;
            continue;
        }
        PathNode* pSurvivor = nullptr;
        for (int nTry = 0; nTry < 3 && pSurvivor == nullptr; ++nTry) {
            SegNode* sF = s->pFirstSeg;
            SegNode* sL = LastSeg(s);
            SegNode* pF = p->pFirstSeg;
            SegNode* pL = LastSeg(p);
            if (Meet(pL->x2, pL->y2, sF->x1, sF->y1, t)) {
                sF->x1 = pL->x2;
                sF->y1 = pL->y2;
                SpliceSegs(p, s);
                RingUnlink(&pPen->pFirstPath, s);
                UnionBox(p, s);
                delete s;
                pSurvivor = p;
            } else if (Meet(sL->x2, sL->y2, pF->x1, pF->y1, t)) {
                pF->x1 = sL->x2;
                pF->y1 = sL->y2;
                SpliceSegs(s, p);
                const bool bWasFirst = pPen->pFirstPath == p;
                RingUnlink(&pPen->pFirstPath, p);
                if (bWasFirst) pPen->pFirstPath = s;
                UnionBox(s, p);
                delete p;
                pSurvivor = s;
            } else if (nTry < 2 && Meet(sF->x1, sF->y1, pF->x1, pF->y1, t)) {
                pF->x1 = sF->x1;
                pF->y1 = sF->y1;
                ReversePath(s);
            } else if (nTry < 2 && Meet(sL->x2, sL->y2, pL->x2, pL->y2, t)) {
                pL->x2 = sL->x2;
                pL->y2 = sL->y2;
                ReversePath(s);
            } else {
                break;
            }
        }
        if (pSurvivor == nullptr) {
            cur = cur->pNext;
            continue;
        }
        if (IsClosed(pSurvivor, t)) {
            SnapShut(pSurvivor);
            bPrevClosed = true;
        }
        cur = pSurvivor->pNext;
    } while (cur != pPen->pFirstPath);
}

}  // namespace

void JoinPaths(PenNode* pHead, double dTolerance) {
    if (pHead == nullptr) return;
    PenNode* p = pHead;
    do {
        JoinPen(p, dTolerance);
        p = p->pNext;
    } while (p != pHead);
}

void ScaleDrawing(PenNode* pHead, double dFactor) {
    ForEachPath(pHead, [dFactor](PenNode*, PathNode* p) {
        p->dMinX *= dFactor;
        p->dMinY *= dFactor;
        p->dMaxX *= dFactor;
        p->dMaxY *= dFactor;
        ForEachSeg(p, [dFactor](SegNode* s) {
            s->x1 *= dFactor;
            s->y1 *= dFactor;
            s->x2 *= dFactor;
            s->y2 *= dFactor;
        });
    });
}

bool PenListIsFinite(const PenNode* pHead) {
    bool bFinite = true;
    auto take = [&bFinite](double a, double b, double c, double d) {
        bFinite = bFinite && std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
    };
    ForEachPath(pHead, [&](const PenNode*, const PathNode* p) {
        take(p->dMinX, p->dMinY, p->dMaxX, p->dMaxY);
        ForEachSeg(p, [&](const SegNode* s) { take(s->x1, s->y1, s->x2, s->y2); });
    });
    return bFinite;
}
