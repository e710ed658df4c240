#include "engine/formats/path_cleanup.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/formats/pen_walk.h"
#include "engine/model/node_pool.h"
#include "engine/model/pen_list.h"
#include "engine/util/cores.h"
#include "engine/util/shares.h"

namespace {

// Drawings of kParallelPaths paths or more (pen_list.h) are ordered and scaled by
// several threads at once: pens are ordered each on its own, and nodes scaled each on
// its own, kPathsPerShare paths a share, so the split changes nothing in the result.
constexpr size_t kPathsPerShare = 4096;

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

// Sets the start to the end; true when that changed a coordinate (a zero's sign too).
inline bool SnapShut(PathNode* p) {
    SegNode* f = p->pFirstSeg;
    const SegNode* l = LastSeg(p);
    const bool bChanged = std::bit_cast<uint64_t>(f->x1) != std::bit_cast<uint64_t>(l->x2) ||
                          std::bit_cast<uint64_t>(f->y1) != std::bit_cast<uint64_t>(l->y2);
    f->x1 = l->x2;
    f->y1 = l->y2;
    return bChanged;
}

struct Ends {
    double sx, sy, ex, ey;  // start and end of a path
};

Ends EndsOf(const PathNode* p) {
    const SegNode* f = p->pFirstSeg;
    const SegNode* l = f->pPrev;
    return {f->x1, f->y1, l->x2, l->y2};
}

constexpr uint32_t kNone = UINT32_MAX;

// Pens of up to this many paths are ordered by the plain comparison, which is faster
// there than building and walking the tree (bench_worst_case, BM_OrderSmallPens).
constexpr size_t kPlainPaths = 48;

// Pens of at least this many paths are ordered with candidate lists made ahead by
// several threads (OrderPaths), kCandidateShare paths a share.
constexpr size_t kCandidatePaths = 16384;
constexpr size_t kCandidateShare = 2048;

// The end points of the paths still to be placed, for the nearest-path search: equal
// points merged into one that holds its paths in ascending order, the merged points
// in a k-d tree of boxes split at the median. Every node keeps the lowest path still
// to be placed under it, so that placed paths cost nothing and ties are settled
// without visiting what cannot win (children of equal distance are visited lower
// path first). Building is n log n; a search visits about log n nodes whatever the
// layout: one spot for many ends, far outliers, huge and tiny coordinates together,
// long collinear runs.
class EndTree {
public:
    // nThreads: how many threads may build it (1: this one alone).
    EndTree(const std::vector<Ends>& ends, const std::vector<uint8_t>& taken, unsigned nThreads)
        : m_ends(ends), m_taken(taken), m_nThreads(nThreads) {
        Build();
    }

    size_t Live() const { return m_nLive; }
    size_t BuiltFor() const { return m_nBuiltFor; }
    size_t Points() const { return m_aPoints.size(); }

    // Builds the tree again over the paths not yet taken.
    void Build();
    // Takes path nPath (already marked taken) out of the search.
    void Remove(uint32_t nPath);
    // Nearest remaining path to either end of current, ties to the lower index; the
    // same squared distances as the plain rule, so the same answer.
    uint32_t Nearest(const Ends& current) const;
    // The kCandidates paths nearest to either end of path nPath among those the tree
    // was built for (nPath itself left out), by distance and then index, as Nearest
    // ranks them: the first of them not yet taken is Nearest's answer, and when all
    // are taken Nearest must search. Fewer when fewer distances count; the rest of
    // aOut is kNone. Only right after Build: it reads the paths as the build left them.
    static constexpr uint32_t kCandidates = 8;
    void Candidates(uint32_t nPath, uint32_t* aOut) const;

private:
    static constexpr uint32_t kLeafPoints = 8;

    struct Point {
        double x, y;
        uint32_t nFront, nEnd;  // its paths not known to be taken: m_aIds[nFront, nEnd), ascending
        uint32_t nMerged;       // its place in the order MergeEqualPoints made
        uint32_t nLeaf;         // its leaf
    };
    struct Node {
        double minX, minY, maxX, maxY;  // box of its points
        uint32_t nBegin, nEnd;          // its points: m_aPoints[nBegin, nEnd)
        uint32_t nLeft = kNone, nRight = kNone, nParent = kNone;
        uint32_t nMinLive = kNone;      // lowest path not yet taken under it
    };

    void MergeEqualPoints();
    // Subtrees of at least kThreadPoints points, down to depth kThreadDepth, are
    // built by threads of their own (up to 2^kThreadDepth at once).
    static constexpr unsigned kThreadDepth = 3;
    static constexpr uint32_t kThreadPoints = 65536;
    // Nodes of a subtree of nPoints points, counts noting those of every size above a leaf.
    static uint32_t NodeCount(uint32_t nPoints, std::vector<std::pair<uint32_t, uint32_t>>& counts);
    // The nodes of nPoints points as counts holds them (1 for a leaf), 0 when not noted yet.
    static uint32_t LookUpCount(uint32_t nPoints, const std::vector<std::pair<uint32_t, uint32_t>>& counts);
    void BuildNode(uint32_t nNode, uint32_t nBegin, uint32_t nEnd, uint32_t nParent, double minX, double minY,
                   double maxX, double maxY, const std::vector<std::pair<uint32_t, uint32_t>>& counts,
                   unsigned nDepth);
    uint32_t LeafMinimum(const Node& n) const;
    void Refresh(uint32_t nPoint);
    // The searches: what a node's bound can still beat (Behind) and what its leaf's
    // points offer (Take), nodes visited nearer bound first, lower path on a tie.
    struct NearestSearch;
    struct RankedSearch;
    template <typename Search>
    void Descend(uint32_t nNode, double dBound, const Ends& c, Search& search) const;
    static double Bound(const Node& n, const Ends& c);

    const std::vector<Ends>& m_ends;
    const std::vector<uint8_t>& m_taken;
    std::vector<Point> m_aPoints;
    std::vector<uint32_t> m_aIds;      // path indices, grouped by point
    std::vector<uint32_t> m_aPointOf;  // per path × 2 + (0 start, 1 end): its point
    std::vector<Node> m_aNodes;        // node 0 the root; children after their parent
    size_t m_nLive = 0, m_nBuiltFor = 0;
    unsigned m_nThreads;
};

// Gives every end of a path not yet taken its point, equal ends one point (by their
// bits, found through an open hash table), and lists each point's paths in
// ascending order. An end that is not a finite point gets none: no distance from it
// is a number below DBL_MAX, so it can never be the nearest.
void EndTree::MergeEqualPoints() {
    m_aPoints.clear();
    m_aPointOf.assign(2 * m_ends.size(), kNone);
    size_t nSlots = 16;
    while (nSlots < 4 * m_nLive) nSlots *= 2;
    std::vector<uint32_t> slots(nSlots, kNone);
    auto bits = [](double d) {
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return u;
    };
    auto slotOf = [&bits, nSlots](double x, double y) -> size_t {
        const uint64_t bx = bits(x), by = bits(y);
        uint64_t h = (bx * 0x9E3779B97F4A7C15ull) ^ (by + 0x632BE59BD9B4E019ull + (bx << 6) + (bx >> 2));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return h & (nSlots - 1);
    };
    m_aPoints.reserve(2 * m_nLive);
    auto pointOf = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return kNone;
        const uint64_t bx = bits(x), by = bits(y);
        for (size_t k = slotOf(x, y);; k = (k + 1) & (nSlots - 1)) {
            if (slots[k] == kNone) {
                slots[k] = static_cast<uint32_t>(m_aPoints.size());
                m_aPoints.push_back({x, y, 0, 0, static_cast<uint32_t>(m_aPoints.size()), kNone});
                return slots[k];
            }
            const Point& p = m_aPoints[slots[k]];
            if (bits(p.x) == bx && bits(p.y) == by) return slots[k];
        }
    };
    // The table is far larger than the caches: the slots of the ends a few paths ahead
    // are fetched while these are placed.
    constexpr size_t kAhead = 16;
    for (uint32_t i = 0; i < m_ends.size(); ++i) {
        if (i + kAhead < m_ends.size()) {
            const Ends& e = m_ends[i + kAhead];
            __builtin_prefetch(&slots[slotOf(e.sx, e.sy)]);
            __builtin_prefetch(&slots[slotOf(e.ex, e.ey)]);
        }
        if (m_taken[i]) continue;
        const uint32_t a = pointOf(m_ends[i].sx, m_ends[i].sy), b = pointOf(m_ends[i].ex, m_ends[i].ey);
        m_aPointOf[2 * i] = a;
        m_aPointOf[2 * i + 1] = b;
        if (a != kNone) ++m_aPoints[a].nEnd;
        if (b != a && b != kNone) ++m_aPoints[b].nEnd;
    }
    // Counts become ranges; paths go in ascending order, each once per point.
    uint32_t nNext = 0;
    for (Point& p : m_aPoints) {
        p.nFront = nNext;
        nNext += p.nEnd;
        p.nEnd = p.nFront;
    }
    m_aIds.resize(nNext);
    for (uint32_t i = 0; i < m_ends.size(); ++i) {
        if (m_taken[i]) continue;
        const uint32_t a = m_aPointOf[2 * i], b = m_aPointOf[2 * i + 1];
        if (a != kNone) m_aIds[m_aPoints[a].nEnd++] = i;
        if (b != a && b != kNone) m_aIds[m_aPoints[b].nEnd++] = i;
    }
}

void EndTree::Build() {
    m_nLive = 0;
    for (uint8_t t : m_taken) m_nLive += t ? 0 : 1;
    m_nBuiltFor = m_nLive;
    MergeEqualPoints();
    m_aNodes.clear();
    if (m_aPoints.empty()) return;
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    for (const Point& p : m_aPoints) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Nodes in depth-first order, left before right: a subtree's place follows from
    // the counts of points, so large subtrees can be built by threads of their own.
    std::vector<std::pair<uint32_t, uint32_t>> counts;
    m_aNodes.assign(NodeCount(static_cast<uint32_t>(m_aPoints.size()), counts), Node{});
    BuildNode(0, 0, static_cast<uint32_t>(m_aPoints.size()), kNone, minX, minY, maxX, maxY, counts, 0);
    // The tree has put the points in its order: their paths follow them, so that a
    // leaf's paths lie together, and so do the paths' ends.
    std::vector<uint32_t> aIds(m_aIds.size());
    uint32_t nNext = 0;
    for (Point& p : m_aPoints) {
        const uint32_t nFront = nNext;
        for (uint32_t k = p.nFront; k < p.nEnd; ++k) aIds[nNext++] = m_aIds[k];
        p.nFront = nFront;
        p.nEnd = nNext;
    }
    m_aIds.swap(aIds);
    std::vector<uint32_t> placeOf(m_aPoints.size());
    for (uint32_t k = 0; k < m_aPoints.size(); ++k) placeOf[m_aPoints[k].nMerged] = k;
    for (uint32_t& nPoint : m_aPointOf)
        if (nPoint != kNone) nPoint = placeOf[nPoint];
}

uint32_t EndTree::NodeCount(uint32_t nPoints, std::vector<std::pair<uint32_t, uint32_t>>& counts) {
    if (const uint32_t nKnown = LookUpCount(nPoints, counts); nKnown != 0) return nKnown;
    const uint32_t n = 1 + NodeCount(nPoints / 2, counts) + NodeCount(nPoints - nPoints / 2, counts);
    counts.emplace_back(nPoints, n);
    return n;
}

// Splits the wider side of the box the parent's split left (minX..maxY) at the median,
// then gives the node the tight box and the lowest path of what lies under it. The
// subtrees of large nodes near the root are built at once, the left one by a thread
// of its own; they touch only their own points and nodes.
void EndTree::BuildNode(uint32_t nNode, uint32_t nBegin, uint32_t nEnd, uint32_t nParent, double minX, double minY,
                        double maxX, double maxY, const std::vector<std::pair<uint32_t, uint32_t>>& counts,
                        unsigned nDepth) {
    Node& n = m_aNodes[nNode];
    n.nBegin = nBegin;
    n.nEnd = nEnd;
    n.nParent = nParent;
    if (nEnd - nBegin <= kLeafPoints) {
        n.minX = n.minY = DBL_MAX;
        n.maxX = n.maxY = -DBL_MAX;
        for (uint32_t k = nBegin; k < nEnd; ++k) {
            const Point& p = m_aPoints[k];
            n.minX = std::min(n.minX, p.x);
            n.maxX = std::max(n.maxX, p.x);
            n.minY = std::min(n.minY, p.y);
            n.maxY = std::max(n.maxY, p.y);
            m_aPoints[k].nLeaf = nNode;
        }
        n.nMinLive = LeafMinimum(n);
        return;
    }
    const bool bAlongX = maxX - minX >= maxY - minY;
    const uint32_t nMid = nBegin + (nEnd - nBegin) / 2;
    auto first = m_aPoints.begin() + nBegin, mid = m_aPoints.begin() + nMid, last = m_aPoints.begin() + nEnd;
    double dSplit;
    if (bAlongX) {
        std::nth_element(first, mid, last, [](const Point& a, const Point& b) { return a.x < b.x; });
        dSplit = mid->x;
    } else {
        std::nth_element(first, mid, last, [](const Point& a, const Point& b) { return a.y < b.y; });
        dSplit = mid->y;
    }
    n.nLeft = nNode + 1;
    n.nRight = nNode + 1 + LookUpCount(nMid - nBegin, counts);
    auto left = [&, nLeft = n.nLeft] {
        if (bAlongX) BuildNode(nLeft, nBegin, nMid, nNode, minX, minY, dSplit, maxY, counts, nDepth + 1);
        else BuildNode(nLeft, nBegin, nMid, nNode, minX, minY, maxX, dSplit, counts, nDepth + 1);
    };
    std::thread leftThread;
    if (m_nThreads > 1 && nDepth < kThreadDepth && nEnd - nBegin >= kThreadPoints) {
        try {
            leftThread = std::thread(left);
        } catch (const std::system_error&) {
        }
    }
    if (!leftThread.joinable()) left();
    if (bAlongX) BuildNode(n.nRight, nMid, nEnd, nNode, dSplit, minY, maxX, maxY, counts, nDepth + 1);
    else BuildNode(n.nRight, nMid, nEnd, nNode, minX, dSplit, maxX, maxY, counts, nDepth + 1);
    if (leftThread.joinable()) leftThread.join();
    const Node& l = m_aNodes[n.nLeft];
    const Node& r = m_aNodes[n.nRight];
    n.minX = std::min(l.minX, r.minX);
    n.minY = std::min(l.minY, r.minY);
    n.maxX = std::max(l.maxX, r.maxX);
    n.maxY = std::max(l.maxY, r.maxY);
    n.nMinLive = std::min(l.nMinLive, r.nMinLive);
}

uint32_t EndTree::LookUpCount(uint32_t nPoints, const std::vector<std::pair<uint32_t, uint32_t>>& counts) {
    if (nPoints <= kLeafPoints) return 1;
    for (const auto& c : counts)
        if (c.first == nPoints) return c.second;
    return 0;  // not listed yet
}

uint32_t EndTree::LeafMinimum(const Node& n) const {
    uint32_t nMin = kNone;
    for (uint32_t k = n.nBegin; k < n.nEnd; ++k)
        if (m_aPoints[k].nFront < m_aPoints[k].nEnd) nMin = std::min(nMin, m_aIds[m_aPoints[k].nFront]);
    return nMin;
}

void EndTree::Refresh(uint32_t nPoint) {
    Point& p = m_aPoints[nPoint];
    while (p.nFront < p.nEnd && m_taken[m_aIds[p.nFront]]) ++p.nFront;
    uint32_t nNode = p.nLeaf;
    uint32_t nMin = LeafMinimum(m_aNodes[nNode]);
    while (nNode != kNone && m_aNodes[nNode].nMinLive != nMin) {
        m_aNodes[nNode].nMinLive = nMin;
        const uint32_t nParent = m_aNodes[nNode].nParent;
        if (nParent != kNone)
            nMin = std::min(m_aNodes[m_aNodes[nParent].nLeft].nMinLive, m_aNodes[m_aNodes[nParent].nRight].nMinLive);
        nNode = nParent;
    }
}

void EndTree::Remove(uint32_t nPath) {
    --m_nLive;
    // No point: taken before the tree was built, or an end that is not a finite point.
    const uint32_t a = m_aPointOf[2 * nPath], b = m_aPointOf[2 * nPath + 1];
    if (a != kNone) Refresh(a);
    if (b != a && b != kNone) Refresh(b);
}

// No point of the node lies nearer to either end of c. Each step rounds in the same
// direction as the distance of a point inside, so the bound never exceeds it.
[[gnu::always_inline]] inline double EndTree::Bound(const Node& n, const Ends& c) {
    auto one = [&n](double qx, double qy) {
        const double dx = qx < n.minX ? n.minX - qx : qx > n.maxX ? qx - n.maxX : 0.0;
        const double dy = qy < n.minY ? n.minY - qy : qy > n.maxY ? qy - n.maxY : 0.0;
        return dx * dx + dy * dy;
    };
    return std::min(one(c.sx, c.sy), one(c.ex, c.ey));
}

// The distance from point p to the nearer end of c as the ordering counts it: a
// number below DBL_MAX (an end of c that is not finite gives none); false when none
// counts.
inline bool CountedDistance(double px, double py, const Ends& c, double& d) {
    const double ds = Dist2(px, py, c.sx, c.sy), de = Dist2(px, py, c.ex, c.ey);
    d = ds < DBL_MAX ? ds : DBL_MAX;
    if (de < d) d = de;
    return d < DBL_MAX;
}

template <typename Search>
void EndTree::Descend(uint32_t nNode, double dBound, const Ends& c, Search& search) const {
    const Node& n = m_aNodes[nNode];
    if (n.nMinLive == kNone || search.Behind(dBound, n.nMinLive)) return;
    if (n.nLeft == kNone) {
        for (uint32_t k = n.nBegin; k < n.nEnd; ++k) {
            const Point& p = m_aPoints[k];
            double d = 0;
            if (p.nFront < p.nEnd && CountedDistance(p.x, p.y, c, d))
                search.Take(d, m_aIds.data() + p.nFront, m_aIds.data() + p.nEnd);
        }
        return;
    }
    const Node& l = m_aNodes[n.nLeft];
    const Node& r = m_aNodes[n.nRight];
    const double dLeft = Bound(l, c), dRight = Bound(r, c);
    if (dLeft < dRight || (dLeft == dRight && l.nMinLive <= r.nMinLive)) {
        Descend(n.nLeft, dLeft, c, search);
        Descend(n.nRight, dRight, c, search);
    } else {
        Descend(n.nRight, dRight, c, search);
        Descend(n.nLeft, dLeft, c, search);
    }
}

// The nearest path: what lies at the distance of its bound with no lower path than
// the best cannot win (an equal distance wins only with a lower path).
struct EndTree::NearestSearch {
    double dBest = DBL_MAX;
    uint32_t nBest = kNone;

    bool Behind(double d, uint32_t nPath) const { return d > dBest || (d == dBest && nPath >= nBest); }
    // Paths pFirst..pEnd, ascending, lie at distance d: the first is theirs to offer.
    void Take(double d, const uint32_t* pFirst, const uint32_t*) {
        if (!Behind(d, *pFirst)) {
            dBest = d;
            nBest = *pFirst;
        }
    }
};

// The best paths found so far, ascending by distance and then index, each path once,
// nSelf left out.
struct EndTree::RankedSearch {
    double aDist[kCandidates];
    uint32_t aPath[kCandidates];
    uint32_t n = 0;
    uint32_t nSelf = kNone;

    // (d, nPath) would not enter: it ranks after the last of a full list.
    bool Behind(double d, uint32_t nPath) const {
        return n == kCandidates && (d > aDist[n - 1] || (d == aDist[n - 1] && nPath >= aPath[n - 1]));
    }
    void Take(double d, const uint32_t* pFirst, const uint32_t* pEnd) {
        for (const uint32_t* p = pFirst; p < pEnd; ++p) {
            if (*p == nSelf) continue;
            if (Behind(d, *p)) break;  // so are the later, higher ones
            Offer(d, *p);
        }
    }
    void Offer(double d, uint32_t nPath) {
        uint32_t k = 0;
        while (k < n && aPath[k] != nPath) ++k;
        if (k < n) {  // already listed through its other end
            if (!(d < aDist[k])) return;
        } else if (n == kCandidates) {
            k = n - 1;  // the last one leaves
        } else {
            k = n++;
        }
        // Moves the entries ranked after (d, nPath) one place on, into slot k.
        while (k > 0 && (d < aDist[k - 1] || (d == aDist[k - 1] && nPath < aPath[k - 1]))) {
            aDist[k] = aDist[k - 1];
            aPath[k] = aPath[k - 1];
            --k;
        }
        aDist[k] = d;
        aPath[k] = nPath;
    }
};

void EndTree::Candidates(uint32_t nPath, uint32_t* aOut) const {
    RankedSearch ranked;
    ranked.nSelf = nPath;
    const Ends& c = m_ends[nPath];
    if (!m_aNodes.empty()) Descend(0, Bound(m_aNodes[0], c), c, ranked);
    for (uint32_t k = 0; k < kCandidates; ++k) aOut[k] = k < ranked.n ? ranked.aPath[k] : kNone;
}

uint32_t EndTree::Nearest(const Ends& current) const {
    NearestSearch search;
    if (!m_aNodes.empty()) Descend(0, Bound(m_aNodes[0], current), current, search);
    return search.nBest;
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

// Relink with every path node made anew in the given order, the old ones freed: the
// walks that follow along the ring then go through memory in order instead of
// missing the cache at every path. Large pens are copied by several threads, each
// node on its own.
void RelinkAnew(PenNode* pPen, std::vector<PathNode*>& order) {
    const size_t n = order.size();
    RunInShares(n, SharesFor(n, kParallelPaths, kMaxWalkThreads), [&order](size_t nBegin, size_t nEnd) {
        NodeFreeBatch batch;
        for (size_t i = nBegin; i < nEnd; ++i) {
            PathNode* pOld = order[i];
            order[i] = new PathNode(*pOld);
            batch.Free(pOld);
        }
    });
    Relink(pPen, order);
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
        if (pBest == nullptr) pBest = c->pNext;  // no distance below DBL_MAX: the earliest remaining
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

namespace {

// The order of the paths whose ends are ends, by index (the first is 0), the tree and
// the candidate lists made by up to nThreads threads.
std::vector<uint32_t> NearestOrder(const std::vector<Ends>& ends, unsigned nThreads) {
    const size_t n = ends.size();
    std::vector<uint8_t> taken(n, 0);
    taken[0] = 1;
    EndTree tree(ends, taken, nThreads);
    // With threads: the candidates of every path not yet taken are found after each
    // build of the tree (each list on its own, so the split changes nothing); the walk
    // takes the first one not yet taken and searches the tree only when all are.
    std::vector<uint32_t> aCandidates;
    constexpr uint32_t kC = EndTree::kCandidates;
    auto findCandidates = [&] {
        // Where most ends share a few points, the nearest candidates are taken at
        // once and the walk would search the tree anyway.
        if (nThreads <= 1 || tree.Points() < tree.Live() / 2) {
            aCandidates.clear();
            return;
        }
        aCandidates.resize(n * kC);
        const size_t nShares = (n + kCandidateShare - 1) / kCandidateShare;
        RunShares(nShares, nThreads, [&](size_t k) {
            const size_t nEnd = std::min(n, (k + 1) * kCandidateShare);
            for (size_t i = k * kCandidateShare; i < nEnd; ++i)
                if (!taken[i]) tree.Candidates(static_cast<uint32_t>(i), &aCandidates[i * kC]);
        });
    };
    findCandidates();
    std::vector<uint32_t> order;
    order.reserve(n);
    order.push_back(0);
    uint32_t c = 0;
    for (size_t step = 1; step < n; ++step) {
        if (tree.Live() * 4 < tree.BuiltFor() && tree.Live() > 64) {
            tree.Build();
            findCandidates();
        }
        uint32_t next = kNone;
        if (!aCandidates.empty()) {
            for (const uint32_t *p = &aCandidates[size_t{c} * kC], *pEnd = p + kC; p < pEnd && *p != kNone; ++p) {
                if (!taken[*p]) {
                    next = *p;
                    break;
                }
            }
        }
        if (next == kNone) next = tree.Nearest(ends[c]);
        else __builtin_prefetch(&aCandidates[size_t{next} * kC]);  // the next step reads them
        if (next == kNone) {  // no distance counts: the earliest remaining path
            next = 0;
            while (taken[next]) ++next;
        }
        taken[next] = 1;
        tree.Remove(next);
        order.push_back(next);
        c = next;
    }
    return order;
}

// OrderPaths of the pen whose paths, in ring order, are paths; nThreads 0: as many
// as the pen's size calls for. The tree is gone before the nodes are made anew, so
// that the two are never held at once.
void OrderPathsOf(PenNode* pPen, std::vector<PathNode*> paths, unsigned nThreads) {
    const size_t n = paths.size();
    if (n < 2) return;
    if (nThreads == 0) nThreads = n >= kCandidatePaths ? UsableCores() : 1;
    if (n <= kPlainPaths) {
        OrderPathsQuadratic(pPen);
        return;
    }
    std::vector<uint32_t> order;
    {
        std::vector<Ends> ends(n);
        for (size_t i = 0; i < n; ++i) ends[i] = EndsOf(paths[i]);
        order = NearestOrder(ends, nThreads);
    }
    // The tree's memory goes back to the system before the new nodes are made.
    if (n >= kParallelPaths) ReturnFreeHeapMemory();
    std::vector<PathNode*> aOrdered(n);
    for (size_t i = 0; i < n; ++i) aOrdered[i] = paths[order[i]];
    RelinkAnew(pPen, aOrdered);
}

}  // namespace

void OrderPaths(PenNode* pPen) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return;
    OrderPathsOf(pPen, PathsOf(pPen), 0);
}

void OrderPathsWithThreads(PenNode* pPen, unsigned nThreads) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return;
    OrderPathsOf(pPen, PathsOf(pPen), std::max(1u, nThreads));
}

void OrderPenList(PenNode* pHead) {
    if (pHead == nullptr) return;
    std::vector<std::pair<size_t, PenNode*>> aPens;  // paths of each pen, the pen
    size_t nPaths = 0;
    PenNode* p = pHead;
    do {
        size_t n = 0;
        if (const PathNode* pFirst = p->pFirstPath) {
            const PathNode* q = pFirst;
            do {
                ++n;
                q = q->pNext;
            } while (q != pFirst);
        }
        aPens.emplace_back(n, p);
        nPaths += n;
        p = p->pNext;
    } while (p != pHead);
    if (nPaths < kParallelPaths || aPens.size() < 2) {
        for (const auto& pen : aPens) OrderPaths(pen.second);
        return;
    }
    // The largest pens first, so that no thread is left with a large one at the end.
    std::stable_sort(aPens.begin(), aPens.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    RunShares(aPens.size(), kMaxWalkThreads, [&aPens](size_t k) { OrderPaths(aPens[k].second); });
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

// A path's box from its segments again, as GetSegRingBounds gives it.
void RemeasurePath(PathNode* p) { GetSegRingBounds(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY); }

void JoinPen(PenNode* pPen, double t) {
    if (pPen->pFirstPath == nullptr) return;
    // Paths whose points were moved, reversed or joined: measured again at the end,
    // each once, so that every box is that of its segments (as it was before).
    std::unordered_set<PathNode*> aChanged;
    bool bPrevClosed = true;
    PathNode* cur = pPen->pFirstPath;
    do {
        if (cur->pFirstSeg == nullptr) {  // nothing to join: leave it as it is
            cur = cur->pNext;
            continue;
        }
        if (IsClosed(cur, t)) {
            if (SnapShut(cur)) aChanged.insert(cur);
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
                aChanged.erase(s);
                delete s;
                pSurvivor = p;
            } else if (Meet(sL->x2, sL->y2, pF->x1, pF->y1, t)) {
                pF->x1 = sL->x2;
                pF->y1 = sL->y2;
                SpliceSegs(s, p);
                const bool bWasFirst = pPen->pFirstPath == p;
                RingUnlink(&pPen->pFirstPath, p);
                if (bWasFirst) pPen->pFirstPath = s;
                aChanged.erase(p);
                delete p;
                pSurvivor = s;
            } else if (nTry < 2 && Meet(sF->x1, sF->y1, pF->x1, pF->y1, t)) {
                pF->x1 = sF->x1;
                pF->y1 = sF->y1;
                ReversePath(s);
                aChanged.insert({p, s});
            } else if (nTry < 2 && Meet(sL->x2, sL->y2, pL->x2, pL->y2, t)) {
                pL->x2 = sL->x2;
                pL->y2 = sL->y2;
                ReversePath(s);
                aChanged.insert({p, s});
            } else {
                break;
            }
        }
        if (pSurvivor == nullptr) {
            cur = cur->pNext;
            continue;
        }
        aChanged.insert(pSurvivor);
        if (IsClosed(pSurvivor, t)) {
            SnapShut(pSurvivor);
            bPrevClosed = true;
        }
        cur = pSurvivor->pNext;
    } while (cur != pPen->pFirstPath);
    for (PathNode* p : aChanged) RemeasurePath(p);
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
    std::vector<PathNode*> aPaths;
    ForEachPath(pHead, [&aPaths](PenNode*, PathNode* p) { aPaths.push_back(p); });
    ScalePaths(aPaths, dFactor, 1.0);
}

void ScalePaths(std::span<PathNode* const> aPaths, double dFactor, double dThen) {
    auto scaleBy = [](PathNode* p, auto times) {
        p->dMinX = times(p->dMinX);
        p->dMinY = times(p->dMinY);
        p->dMaxX = times(p->dMaxX);
        p->dMaxY = times(p->dMaxY);
        ForEachSeg(p, [&times](SegNode* s) {
            s->x1 = times(s->x1);
            s->y1 = times(s->y1);
            s->x2 = times(s->x2);
            s->y2 = times(s->y2);
        });
    };
    // The second product is left out for a factor of 1 rather than multiplied by it.
    auto scale = [&](PathNode* p) {
        if (dThen == 1.0) scaleBy(p, [dFactor](double v) { return v * dFactor; });
        else scaleBy(p, [dFactor, dThen](double v) { return v * dFactor * dThen; });
    };
    if (aPaths.size() < kParallelPaths) {
        for (PathNode* p : aPaths) scale(p);
        return;
    }
    const size_t nShares = (aPaths.size() + kPathsPerShare - 1) / kPathsPerShare;
    RunShares(nShares, kMaxWalkThreads, [&](size_t k) {
        const size_t nEnd = std::min(aPaths.size(), (k + 1) * kPathsPerShare);
        for (size_t i = k * kPathsPerShare; i < nEnd; ++i) scale(aPaths[i]);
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
