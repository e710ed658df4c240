#include "engine/job/inner_to_outer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/model/pen_list.h"

namespace {

struct Tree {
    std::vector<PathNode*> paths;
    std::vector<double> minX, minY, maxX, maxY;
    std::vector<double> cx, cy;    // centre of each box
    std::vector<int> firstChild;  // -1: none
    std::vector<int> next;        // next sibling, -1: none

    bool Encloses(int a, int b) const {  // a's box strictly encloses b's on all four sides
        return minX[a] < minX[b] && minY[a] < minY[b] && maxX[a] > maxX[b] && maxY[a] > maxY[b];
    }
    bool Overlaps(int a, int b) const {  // touching counts
        return minX[a] <= maxX[b] && minX[b] <= maxX[a] && minY[a] <= maxY[b] && minY[b] <= maxY[a];
    }
};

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
void SortList(std::vector<int>& ids, const Tree& t, int nMode, double dSlope, StopFlag pStop) {
    const size_t m = ids.size();
    if (m < 2) return;
    const double fy = (nMode == 1 || nMode == 2) ? 1.0 : -1.0;  // smaller y first
    const double fx = (nMode == 1 || nMode == 3) ? 1.0 : -1.0;  // smaller x first
    std::vector<double> xs(m), ys(m);
    for (size_t k = 0; k < m; ++k) {
        xs[k] = fx * t.cx[static_cast<size_t>(ids[k])];
        ys[k] = fy * t.cy[static_cast<size_t>(ids[k])];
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

}  // namespace

bool OrderInnerToOuter(PenNode* pPen, int nMode, double dSlopeLimit, StopFlag pStop) {
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return true;
    Tree t;
    {
        PathNode* p = pPen->pFirstPath;
        do {
            t.paths.push_back(p);
            p = p->pNext;
        } while (p != pPen->pFirstPath);
    }
    const size_t n = t.paths.size();
    if (n < 2) return true;
    t.minX.resize(n); t.minY.resize(n); t.maxX.resize(n); t.maxY.resize(n);
    t.cx.resize(n); t.cy.resize(n);
    t.firstChild.assign(n, -1);
    t.next.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const PathNode* p = t.paths[i];
        t.minX[i] = p->dMinX; t.minY[i] = p->dMinY; t.maxX[i] = p->dMaxX; t.maxY[i] = p->dMaxY;
        t.cx[i] = (p->dMinX + p->dMaxX) / 2;
        t.cy[i] = (p->dMinY + p->dMaxY) / 2;
    }

    // Which nodes overlap another one, and which are strictly enclosed by another one
    // (a sweep over the boxes in order of their left edges). The overlapping pairs are
    // kept as long as they stay few, for finding the children of a node directly.
    std::vector<char> hasOverlap(n, 0), hasEncloser(n, 0);
    std::vector<std::pair<int, int>> pairs;
    bool bPairs = true;
    const size_t nMaxPairs = 32 * n + 100000;
    {
        std::vector<int> byLeft(n);
        for (size_t i = 0; i < n; ++i) byLeft[i] = static_cast<int>(i);
        std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) { return t.minX[static_cast<size_t>(a)] < t.minX[static_cast<size_t>(b)]; });
        std::vector<int> active;
        for (int k : byLeft) {
            if (IsStopped(pStop)) break;
            size_t nKeep = 0;
            for (int a : active) {
                if (t.maxX[static_cast<size_t>(a)] < t.minX[static_cast<size_t>(k)]) continue;  // ends before k starts
                active[nKeep++] = a;
                if (!t.Overlaps(a, k)) continue;
                hasOverlap[static_cast<size_t>(a)] = hasOverlap[static_cast<size_t>(k)] = 1;
                if (t.Encloses(a, k)) hasEncloser[static_cast<size_t>(k)] = 1;
                if (t.Encloses(k, a)) hasEncloser[static_cast<size_t>(a)] = 1;
                if (bPairs) {
                    pairs.emplace_back(a, k);
                    if (pairs.size() > nMaxPairs) {
                        bPairs = false;
                        std::vector<std::pair<int, int>>().swap(pairs);
                    }
                }
            }
            active.resize(nKeep);
            active.push_back(k);
        }
    }

    bool bStopped = false;
    int nRoot = -1;
    if (bPairs) {
        // Containment tree over linked chains (every chain keeps the original order):
        // the children of a root are its overlapping nodes still in its chain.
        std::vector<size_t> adjStart(n + 1, 0);
        for (auto [a, b] : pairs) { ++adjStart[static_cast<size_t>(a) + 1]; ++adjStart[static_cast<size_t>(b) + 1]; }
        for (size_t i = 0; i < n; ++i) adjStart[i + 1] += adjStart[i];
        std::vector<int> adj(adjStart[n]);
        {
            std::vector<size_t> fill(adjStart.begin(), adjStart.end() - 1);
            for (auto [a, b] : pairs) { adj[fill[static_cast<size_t>(a)]++] = b; adj[fill[static_cast<size_t>(b)]++] = a; }
        }
        std::vector<std::pair<int, int>>().swap(pairs);
        std::vector<int> lnext(n), lprev(n), chainOf(n, 0);
        for (size_t i = 0; i < n; ++i) {
            lnext[i] = i + 1 < n ? static_cast<int>(i + 1) : -1;
            lprev[i] = static_cast<int>(i) - 1;
        }
        auto unlink = [&](int& head, int k) {
            const int p = lprev[static_cast<size_t>(k)], q = lnext[static_cast<size_t>(k)];
            if (p >= 0) lnext[static_cast<size_t>(p)] = q; else head = q;
            if (q >= 0) lprev[static_cast<size_t>(q)] = p;
        };
        auto best = [&](int head) {
            int b = head;
            if (!hasEncloser[static_cast<size_t>(head)]) return b;
            for (int k = lnext[static_cast<size_t>(head)]; k >= 0; k = lnext[static_cast<size_t>(k)])
                if (t.Encloses(k, b)) b = k;
            return b;
        };
        struct Task {
            int nRoot, nHead, nChain;
        };
        int head = 0;
        nRoot = best(head);
        unlink(head, nRoot);
        chainOf[static_cast<size_t>(nRoot)] = -1;
        std::vector<Task> tasks{{nRoot, head, 0}};
        int nChains = 1;
        std::vector<int> kids;
        size_t nTasks = 0;
        while (!tasks.empty()) {
            if ((++nTasks & 255) == 0 && IsStopped(pStop)) { bStopped = true; break; }
            Task task = tasks.back();
            tasks.pop_back();
            if (task.nHead < 0) continue;
            const int r = task.nRoot;
            kids.clear();
            for (size_t i = adjStart[static_cast<size_t>(r)]; i < adjStart[static_cast<size_t>(r) + 1]; ++i)
                if (chainOf[static_cast<size_t>(adj[i])] == task.nChain) kids.push_back(adj[i]);
            if (!kids.empty()) {
                std::sort(kids.begin(), kids.end());
                const int nNew = nChains++;
                for (int k : kids) {
                    unlink(task.nHead, k);
                    chainOf[static_cast<size_t>(k)] = nNew;
                }
                for (size_t i = 0; i < kids.size(); ++i) {
                    lprev[static_cast<size_t>(kids[i])] = i > 0 ? kids[i - 1] : -1;
                    lnext[static_cast<size_t>(kids[i])] = i + 1 < kids.size() ? kids[i + 1] : -1;
                }
                int kidHead = kids[0];
                const int b = best(kidHead);
                unlink(kidHead, b);
                chainOf[static_cast<size_t>(b)] = -1;
                t.firstChild[static_cast<size_t>(r)] = b;
                tasks.push_back({b, kidHead, nNew});
            }
            if (task.nHead >= 0) {
                const int b = best(task.nHead);
                unlink(task.nHead, b);
                chainOf[static_cast<size_t>(b)] = -1;
                t.next[static_cast<size_t>(r)] = b;
                tasks.push_back({b, task.nHead, task.nChain});
            }
        }
    } else {
    // Containment tree. Each task splits a range of the chain about its root: the
    // nodes that overlap the root become its children, the others its following
    // siblings, both keeping their order. The best of each part (the last node found
    // that encloses the best so far) is found in the same pass.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    size_t iRootPos = 0;
    for (size_t i = 1; i < n; ++i)
        if (t.Encloses(order[i], order[iRootPos])) iRootPos = i;
    std::rotate(order.begin(), order.begin() + static_cast<ptrdiff_t>(iRootPos), order.begin() + static_cast<ptrdiff_t>(iRootPos) + 1);
    nRoot = order[0];
    struct Task {
        int nRoot;
        size_t b, e;  // the chain: order[b..e)
    };
    std::vector<Task> tasks{{nRoot, 1, n}};
    std::vector<int> scratch;
    size_t nTasks = 0;
    // Moves the node at position pos to the front of order[b..pos], keeping the rest in order.
    auto toFront = [&](size_t b, size_t pos) {
        std::rotate(order.begin() + static_cast<ptrdiff_t>(b), order.begin() + static_cast<ptrdiff_t>(pos),
                    order.begin() + static_cast<ptrdiff_t>(pos) + 1);
    };
    while (!tasks.empty()) {
        if ((++nTasks & 255) == 0 && IsStopped(pStop)) { bStopped = true; break; }
        const Task task = tasks.back();
        tasks.pop_back();
        if (task.b >= task.e) continue;
        const int r = task.nRoot;
        if (!hasOverlap[static_cast<size_t>(r)] && !hasEncloser[static_cast<size_t>(order[task.b])]) {
            // Nothing overlaps the root and nothing can replace the chain's first node
            // as the best: it becomes the next sibling, the chain stays as it is.
            t.next[static_cast<size_t>(r)] = order[task.b];
            tasks.push_back({order[task.b], task.b + 1, task.e});
            continue;
        }
        int nBestChild = -1, nBestOther = -1;
        size_t nOthers = 0, iBestChild = 0, iBestOther = 0;  // ranks within each part
        scratch.clear();
        for (size_t i = task.b; i < task.e; ++i) {
            const int k = order[i];
            if (t.Overlaps(k, r)) {
                if (nBestChild < 0 || t.Encloses(k, nBestChild)) { nBestChild = k; iBestChild = scratch.size(); }
                scratch.push_back(k);
            } else {
                if (nBestOther < 0 || t.Encloses(k, nBestOther)) { nBestOther = k; iBestOther = nOthers; }
                order[task.b + nOthers++] = k;  // the following siblings compact to the front
            }
        }
        // The children go behind them.
        const size_t c = task.b + nOthers;
        std::copy(scratch.begin(), scratch.end(), order.begin() + static_cast<ptrdiff_t>(c));
        if (nBestOther >= 0) {
            toFront(task.b, task.b + iBestOther);
            t.next[static_cast<size_t>(r)] = nBestOther;
            tasks.push_back({nBestOther, task.b + 1, c});
        }
        if (nBestChild >= 0) {
            toFront(c, c + iBestChild);
            t.firstChild[static_cast<size_t>(r)] = nBestChild;
            tasks.push_back({nBestChild, c + 1, task.e});
        }
    }
    }

    std::vector<int> emitted;
    emitted.reserve(n);
    if (!bStopped) {
        // Sort every sibling list: the top list, then each node's children.
        int nTop = nRoot;
        std::vector<int> lists{-1};  // parent of each list to sort; -1 the top
        while (!lists.empty() && !bStopped) {
            const int nParent = lists.back();
            lists.pop_back();
            std::vector<int> ids;
            for (int k = nParent < 0 ? nTop : t.firstChild[static_cast<size_t>(nParent)]; k >= 0; k = t.next[static_cast<size_t>(k)])
                ids.push_back(k);
            SortList(ids, t, nMode, dSlopeLimit, pStop);
            if (IsStopped(pStop)) { bStopped = true; break; }
            for (size_t k = 0; k < ids.size(); ++k)
                t.next[static_cast<size_t>(ids[k])] = k + 1 < ids.size() ? ids[k + 1] : -1;
            if (nParent < 0) nTop = ids[0];
            else t.firstChild[static_cast<size_t>(nParent)] = ids[0];
            for (int k : ids)
                if (t.firstChild[static_cast<size_t>(k)] >= 0) lists.push_back(k);
        }
        if (!bStopped) {
            // Post-order: each node's children (in list order) before the node itself.
            std::vector<std::pair<int, bool>> stack;
            for (int k = nTop; k >= 0; k = t.next[static_cast<size_t>(k)]) {
                stack.emplace_back(k, false);
                while (!stack.empty()) {
                    auto [node, bExpanded] = stack.back();
                    stack.pop_back();
                    if (bExpanded) {
                        emitted.push_back(node);
                        continue;
                    }
                    stack.emplace_back(node, true);
                    std::vector<int> kids;
                    for (int c = t.firstChild[static_cast<size_t>(node)]; c >= 0; c = t.next[static_cast<size_t>(c)]) kids.push_back(c);
                    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, false);
                }
            }
        }
    }
    if (bStopped || emitted.size() != n) {
        emitted.clear();
        for (size_t i = 0; i < n; ++i) emitted.push_back(static_cast<int>(i));
    }
    // Relink the pen's ring in the emitted order.
    for (size_t k = 0; k < n; ++k) {
        PathNode* p = t.paths[static_cast<size_t>(emitted[k])];
        p->pNext = t.paths[static_cast<size_t>(emitted[(k + 1) % n])];
        p->pPrev = t.paths[static_cast<size_t>(emitted[(k + n - 1) % n])];
    }
    pPen->pFirstPath = t.paths[static_cast<size_t>(emitted[0])];
    return !bStopped;
}
