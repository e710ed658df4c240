#include "engine/job/inner_to_outer.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/model/pen_list.h"
#include "layout/work_method.h"

namespace {

// Paths are numbered in ring order; a pen holds far fewer than 2^32 of them.
using Index = uint32_t;
constexpr Index kNone = UINT32_MAX;

// The containment tree over a pen's paths: each node's children are the paths its
// box holds, kept as a first child and a list of next siblings.
struct Tree {
    std::vector<PathNode*> paths;
    std::vector<double> minX, minY, maxX, maxY;
    std::vector<double> cx, cy;     // centre of each box
    std::vector<Index> firstChild;  // kNone: none
    std::vector<Index> next;        // next sibling, kNone: none
    Index nTop = kNone;             // first node of the top list

    Index Size() const { return static_cast<Index>(paths.size()); }
    bool Encloses(Index a, Index b) const {  // a's box strictly encloses b's on all four sides
        return minX[a] < minX[b] && minY[a] < minY[b] && maxX[a] > maxX[b] && maxY[a] > maxY[b];
    }
    bool Overlaps(Index a, Index b) const {  // touching counts
        return minX[a] <= maxX[b] && minX[b] <= maxX[a] && minY[a] <= maxY[b] && minY[b] <= maxY[a];
    }
};

// The pen's paths in ring order with their boxes, not yet linked.
Tree ReadPaths(PenNode* pPen) {
    Tree t;
    PathNode* p = pPen->pFirstPath;
    do {
        t.paths.push_back(p);
        p = p->pNext;
    } while (p != pPen->pFirstPath);
    const size_t n = t.paths.size();
    t.minX.resize(n); t.minY.resize(n); t.maxX.resize(n); t.maxY.resize(n);
    t.cx.resize(n); t.cy.resize(n);
    t.firstChild.assign(n, kNone);
    t.next.assign(n, kNone);
    for (size_t i = 0; i < n; ++i) {
        const PathNode* q = t.paths[i];
        t.minX[i] = q->dMinX; t.minY[i] = q->dMinY; t.maxX[i] = q->dMaxX; t.maxY[i] = q->dMaxY;
        t.cx[i] = (q->dMinX + q->dMaxX) / 2;
        t.cy[i] = (q->dMinY + q->dMaxY) / 2;
    }
    return t;
}

// Which nodes overlap another one and which are strictly enclosed by another one, and
// the overlapping pairs as long as they stay few.
struct Overlaps {
    std::vector<char> hasOverlap, hasEncloser;
    std::vector<std::pair<Index, Index>> pairs;
    bool bPairs = true;  // pairs holds every overlapping pair
};

// A sweep over the boxes in order of their left edges.
Overlaps FindOverlaps(const Tree& t, StopFlag pStop) {
    const Index n = t.Size();
    Overlaps o;
    o.hasOverlap.assign(n, 0);
    o.hasEncloser.assign(n, 0);
    const size_t nMaxPairs = 32 * size_t{n} + 100000;
    std::vector<Index> byLeft(n);
    std::iota(byLeft.begin(), byLeft.end(), Index{0});
    std::sort(byLeft.begin(), byLeft.end(), [&](Index a, Index b) { return t.minX[a] < t.minX[b]; });
    std::vector<Index> active;
    for (Index k : byLeft) {
        if (IsStopped(pStop)) break;
        size_t nKeep = 0;
        for (Index a : active) {
            if (t.maxX[a] < t.minX[k]) continue;  // ends before k starts
            active[nKeep++] = a;
            if (!t.Overlaps(a, k)) continue;
            o.hasOverlap[a] = o.hasOverlap[k] = 1;
            if (t.Encloses(a, k)) o.hasEncloser[k] = 1;
            if (t.Encloses(k, a)) o.hasEncloser[a] = 1;
            if (o.bPairs) {
                o.pairs.emplace_back(a, k);
                if (o.pairs.size() > nMaxPairs) {
                    o.bPairs = false;
                    std::vector<std::pair<Index, Index>>().swap(o.pairs);
                }
            }
        }
        active.resize(nKeep);
        active.push_back(k);
    }
    return o;
}

// Builds the tree from the overlapping pairs over linked chains (every chain keeps the
// original order): the children of a root are its overlapping nodes still in its
// chain, and the best of a chain (the last node found that encloses the best so far)
// becomes the next root. False when stopped.
bool BuildTreeFromPairs(Tree& t, Overlaps& o, StopFlag pStop) {
    const Index n = t.Size();
    // The overlapping nodes of each node (compressed rows).
    std::vector<size_t> adjStart(size_t{n} + 1, 0);
    for (auto [a, b] : o.pairs) {
        ++adjStart[a + 1];
        ++adjStart[b + 1];
    }
    for (Index i = 0; i < n; ++i) adjStart[i + 1] += adjStart[i];
    std::vector<Index> adj(adjStart[n]);
    {
        std::vector<size_t> fill(adjStart.begin(), adjStart.end() - 1);
        for (auto [a, b] : o.pairs) {
            adj[fill[a]++] = b;
            adj[fill[b]++] = a;
        }
    }
    std::vector<std::pair<Index, Index>>().swap(o.pairs);

    constexpr Index kPlaced = kNone;  // chainOf: the node is in the tree
    std::vector<Index> lnext(n), lprev(n), chainOf(n, 0);
    for (Index i = 0; i < n; ++i) {
        lnext[i] = i + 1 < n ? i + 1 : kNone;
        lprev[i] = i > 0 ? i - 1 : kNone;
    }
    auto unlink = [&](Index& head, Index k) {
        const Index p = lprev[k], q = lnext[k];
        if (p != kNone) lnext[p] = q;
        else head = q;
        if (q != kNone) lprev[q] = p;
    };
    auto best = [&](Index head) {
        Index b = head;
        if (!o.hasEncloser[head]) return b;
        for (Index k = lnext[head]; k != kNone; k = lnext[k])
            if (t.Encloses(k, b)) b = k;
        return b;
    };
    // Takes the best node out of a chain, as a root.
    auto takeBest = [&](Index& head) {
        const Index b = best(head);
        unlink(head, b);
        chainOf[b] = kPlaced;
        return b;
    };
    struct Task {
        Index nRoot, nHead, nChain;  // a placed root and the chain of its following siblings
    };
    Index head = 0;
    t.nTop = takeBest(head);
    std::vector<Task> tasks{{t.nTop, head, 0}};
    Index nChains = 1;
    std::vector<Index> kids;
    size_t nTasks = 0;
    while (!tasks.empty()) {
        if ((++nTasks & 255) == 0 && IsStopped(pStop)) return false;
        Task task = tasks.back();
        tasks.pop_back();
        if (task.nHead == kNone) continue;
        const Index r = task.nRoot;
        kids.clear();
        for (size_t i = adjStart[r]; i < adjStart[r + 1]; ++i)
            if (chainOf[adj[i]] == task.nChain) kids.push_back(adj[i]);
        if (!kids.empty()) {
            // The children leave the chain for a chain of their own, in their order.
            std::sort(kids.begin(), kids.end());
            const Index nNew = nChains++;
            for (Index k : kids) {
                unlink(task.nHead, k);
                chainOf[k] = nNew;
            }
            for (size_t i = 0; i < kids.size(); ++i) {
                lprev[kids[i]] = i > 0 ? kids[i - 1] : kNone;
                lnext[kids[i]] = i + 1 < kids.size() ? kids[i + 1] : kNone;
            }
            Index kidHead = kids[0];
            const Index b = takeBest(kidHead);
            t.firstChild[r] = b;
            tasks.push_back({b, kidHead, nNew});
        }
        if (task.nHead != kNone) {
            const Index b = takeBest(task.nHead);
            t.next[r] = b;
            tasks.push_back({b, task.nHead, task.nChain});
        }
    }
    return true;
}

// Builds the tree by splitting (for drawings with too many overlapping pairs to keep).
// Each task splits a range of the chain about its root: the nodes that overlap the
// root become its children, the others its following siblings, both keeping their
// order. The best of each part (the last node found that encloses the best so far) is
// found in the same pass. False when stopped.
bool BuildTreeBySplitting(Tree& t, const Overlaps& o, StopFlag pStop) {
    const Index n = t.Size();
    std::vector<Index> order(n);
    std::iota(order.begin(), order.end(), Index{0});
    // Moves the node at position pos to the front of order[b..pos], keeping the rest in order.
    auto toFront = [&](Index b, Index pos) {
        std::rotate(order.begin() + b, order.begin() + pos, order.begin() + pos + 1);
    };
    Index iRootPos = 0;
    for (Index i = 1; i < n; ++i)
        if (t.Encloses(order[i], order[iRootPos])) iRootPos = i;
    toFront(0, iRootPos);
    t.nTop = order[0];
    struct Task {
        Index nRoot;
        Index b, e;  // the chain of its following siblings: order[b..e)
    };
    std::vector<Task> tasks{{t.nTop, 1, n}};
    std::vector<Index> scratch;
    size_t nTasks = 0;
    while (!tasks.empty()) {
        if ((++nTasks & 255) == 0 && IsStopped(pStop)) return false;
        const Task task = tasks.back();
        tasks.pop_back();
        if (task.b >= task.e) continue;
        const Index r = task.nRoot;
        if (!o.hasOverlap[r] && !o.hasEncloser[order[task.b]]) {
            // Nothing overlaps the root and nothing can replace the chain's first node
            // as the best: it becomes the next sibling, the chain stays as it is.
            t.next[r] = order[task.b];
            tasks.push_back({order[task.b], task.b + 1, task.e});
            continue;
        }
        Index nBestChild = kNone, nBestOther = kNone;
        Index nOthers = 0, iBestChild = 0, iBestOther = 0;  // ranks within each part
        scratch.clear();
        for (Index i = task.b; i < task.e; ++i) {
            const Index k = order[i];
            if (t.Overlaps(k, r)) {
                if (nBestChild == kNone || t.Encloses(k, nBestChild)) {
                    nBestChild = k;
                    iBestChild = static_cast<Index>(scratch.size());
                }
                scratch.push_back(k);
            } else {
                if (nBestOther == kNone || t.Encloses(k, nBestOther)) {
                    nBestOther = k;
                    iBestOther = nOthers;
                }
                order[task.b + nOthers++] = k;  // the following siblings compact to the front
            }
        }
        // The children go behind them.
        const Index c = task.b + nOthers;
        std::copy(scratch.begin(), scratch.end(), order.begin() + c);
        if (nBestOther != kNone) {
            toFront(task.b, task.b + iBestOther);
            t.next[r] = nBestOther;
            tasks.push_back({nBestOther, task.b + 1, c});
        }
        if (nBestChild != kNone) {
            toFront(c, c + iBestChild);
            t.firstChild[r] = nBestChild;
            tasks.push_back({nBestChild, c + 1, task.e});
        }
    }
    return true;
}

// Whether any of a[lo..hi] is below v (written to vectorise).
bool AnyBelow(const double* a, size_t lo, size_t hi, double v) {
    bool bAny = false;
    for (size_t k = lo; k <= hi; ++k) bAny |= a[k] < v;
    return bAny;
}

// Sorts one sibling list in place (ids with their centres) by the two passes. The
// values are negated where the mode sorts downwards, so that both passes compare with
// "less than"; blocks of values that cannot swap are skipped whole (a swap only ever
// lowers the value held at i).
void SortList(std::vector<Index>& ids, const Tree& t, SortMode mode, double dSlope, StopFlag pStop) {
    const size_t m = ids.size();
    if (m < 2) return;
    const double fy = SortsLowYFirst(mode) ? 1.0 : -1.0;
    const double fx = SortsLowXFirst(mode) ? 1.0 : -1.0;
    std::vector<double> xs(m), ys(m);
    for (size_t k = 0; k < m; ++k) {
        xs[k] = fx * t.cx[ids[k]];
        ys[k] = fy * t.cy[ids[k]];
    }
    auto swapAt = [&](size_t i, size_t j) {
        std::swap(ids[i], ids[j]);
        std::swap(xs[i], xs[j]);
        std::swap(ys[i], ys[j]);
    };
    constexpr size_t kBlock = 16;
    for (int nPass = 1; nPass <= 2; ++nPass) {
        const double* key = nPass == 1 ? ys.data() : xs.data();
        for (size_t i = 0; i + 1 < m; ++i) {
            if ((i & 255) == 0 && IsStopped(pStop)) return;
            size_t hi = m - 1;
            for (;;) {
                const size_t lo = hi - i >= kBlock ? hi - kBlock + 1 : i + 1;
                if (AnyBelow(key, lo, hi, key[i])) {
                    for (size_t j = hi + 1; j-- > lo;) {
                        if (!(key[j] < key[i])) continue;
                        if (nPass == 1) {
                            swapAt(i, j);
                        } else {
                            const double sl = (ys[j] - ys[i]) / (xs[j] - xs[i]);
                            if (sl > -dSlope && sl < dSlope) swapAt(i, j);
                        }
                    }
                }
                if (lo == i + 1) break;
                hi = lo - 1;
            }
        }
    }
}

// Sorts every sibling list: the top list, then each node's children. False when stopped.
bool SortSiblings(Tree& t, SortMode mode, double dSlope, StopFlag pStop) {
    std::vector<Index> lists{kNone};  // parent of each list to sort; kNone the top
    std::vector<Index> ids;
    while (!lists.empty()) {
        const Index nParent = lists.back();
        lists.pop_back();
        Index& first = nParent == kNone ? t.nTop : t.firstChild[nParent];
        ids.clear();
        for (Index k = first; k != kNone; k = t.next[k]) ids.push_back(k);
        SortList(ids, t, mode, dSlope, pStop);
        if (IsStopped(pStop)) return false;
        for (size_t k = 0; k < ids.size(); ++k) t.next[ids[k]] = k + 1 < ids.size() ? ids[k + 1] : kNone;
        first = ids[0];
        for (Index k : ids)
            if (t.firstChild[k] != kNone) lists.push_back(k);
    }
    return true;
}

// The nodes in post-order: each node's children (in list order) before the node itself.
std::vector<Index> PostOrder(const Tree& t) {
    std::vector<Index> emitted;
    emitted.reserve(t.Size());
    std::vector<std::pair<Index, bool>> stack;  // node, its children already stacked
    std::vector<Index> kids;
    for (Index k = t.nTop; k != kNone; k = t.next[k]) {
        stack.emplace_back(k, false);
        while (!stack.empty()) {
            const auto [node, bExpanded] = stack.back();
            stack.pop_back();
            if (bExpanded) {
                emitted.push_back(node);
                continue;
            }
            stack.emplace_back(node, true);
            kids.clear();
            for (Index c = t.firstChild[node]; c != kNone; c = t.next[c]) kids.push_back(c);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, false);
        }
    }
    return emitted;
}

// Relinks the pen's ring in the given order of its paths.
void Relink(PenNode* pPen, const Tree& t, const std::vector<Index>& order) {
    const size_t n = order.size();
    for (size_t k = 0; k < n; ++k) {
        PathNode* p = t.paths[order[k]];
        p->pNext = t.paths[order[(k + 1) % n]];
        p->pPrev = t.paths[order[(k + n - 1) % n]];
    }
    pPen->pFirstPath = t.paths[order[0]];
}

}  // namespace

bool OrderInnerToOuter(PenNode* pPen, int nMode, double dSlopeLimit, StopFlag pStop) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return true;
    Tree t = ReadPaths(pPen);
    const Index n = t.Size();
    if (n < 2) return true;
    Overlaps o = FindOverlaps(t, pStop);
    const bool bBuilt = o.bPairs ? BuildTreeFromPairs(t, o, pStop) : BuildTreeBySplitting(t, o, pStop);
    const bool bDone = bBuilt && SortSiblings(t, SortModeOf(nMode), dSlopeLimit, pStop);
    std::vector<Index> emitted;
    if (bDone) emitted = PostOrder(t);
    if (emitted.size() != n) {  // stopped: the ring order as it was
        emitted.resize(n);
        std::iota(emitted.begin(), emitted.end(), Index{0});
    }
    Relink(pPen, t, emitted);
    return bDone;
}
