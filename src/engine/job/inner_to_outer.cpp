#include "engine/job/inner_to_outer.h"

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
    // Takes the best node (the last one found that encloses the best so far) out of chain.
    int TakeBest(std::vector<int>& chain) const {
        size_t iBest = 0;
        for (size_t i = 1; i < chain.size(); ++i)
            if (Encloses(chain[i], chain[iBest])) iBest = i;
        const int nBest = chain[iBest];
        chain.erase(chain.begin() + static_cast<ptrdiff_t>(iBest));
        return nBest;
    }
};

// Sorts one sibling list in place (ids with their centres) by the two passes.
void SortList(std::vector<int>& ids, const Tree& t, int nMode, double dSlope, StopFlag pStop) {
    const size_t m = ids.size();
    if (m < 2) return;
    std::vector<double> xs(m), ys(m);
    for (size_t k = 0; k < m; ++k) {
        xs[k] = t.cx[static_cast<size_t>(ids[k])];
        ys[k] = t.cy[static_cast<size_t>(ids[k])];
    }
    auto swapAt = [&](size_t i, size_t j) {
        std::swap(ids[i], ids[j]);
        std::swap(xs[i], xs[j]);
        std::swap(ys[i], ys[j]);
    };
    const bool bYUp = nMode == 1 || nMode == 2;  // smaller y first
    for (size_t i = 0; i < m; ++i) {
        if ((i & 255) == 0 && IsStopped(pStop)) return;
        for (size_t j = m - 1; j > i; --j)
            if (bYUp ? ys[j] < ys[i] : ys[j] > ys[i]) swapAt(i, j);
    }
    const bool bXUp = nMode == 1 || nMode == 3;  // smaller x first
    for (size_t i = 0; i < m; ++i) {
        if ((i & 255) == 0 && IsStopped(pStop)) return;
        for (size_t j = m - 1; j > i; --j) {
            if (!(bXUp ? xs[j] < xs[i] : xs[j] > xs[i])) continue;
            const double s = (ys[j] - ys[i]) / (xs[j] - xs[i]);
            if (s > -dSlope && s < dSlope) swapAt(i, j);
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

    // Containment tree. Each task splits a chain about its root: the nodes that
    // overlap the root become its children, the others its following siblings.
    std::vector<int> chain(n);
    for (size_t i = 0; i < n; ++i) chain[i] = static_cast<int>(i);
    const int nRoot = t.TakeBest(chain);
    std::vector<std::pair<int, std::vector<int>>> tasks;
    tasks.emplace_back(nRoot, std::move(chain));
    bool bStopped = false;
    while (!tasks.empty()) {
        if (IsStopped(pStop)) { bStopped = true; break; }
        auto [r, rest] = std::move(tasks.back());
        tasks.pop_back();
        std::vector<int> children, others;
        for (int k : rest) (t.Overlaps(k, r) ? children : others).push_back(k);
        rest.clear();
        rest.shrink_to_fit();
        if (!children.empty()) {
            const int b = t.TakeBest(children);
            t.firstChild[static_cast<size_t>(r)] = b;
            tasks.emplace_back(b, std::move(children));
        }
        if (!others.empty()) {
            const int b = t.TakeBest(others);
            t.next[static_cast<size_t>(r)] = b;
            tasks.emplace_back(b, std::move(others));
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
