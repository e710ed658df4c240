// Path order: never longer than greedy nearest neighbour, every path once, dots forward.
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "link/path_order.h"
#include "support/builders.h"

using namespace dravikon;

namespace {

// Plain greedy nearest neighbour over the same entry points, by brute force.
double GreedyTravel(const PenNode* pen, double x, double y) {
    std::vector<const PathNode*> left;
    for (const PathVisit& v : PathsAsDrawn(pen)) left.push_back(v.pPath);
    double total = 0;
    while (!left.empty()) {
        double best = INFINITY, bx = 0, by = 0;
        size_t bi = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            const SegNode* f = left[i]->pFirstSeg;
            auto consider = [&](double ix, double iy, double ox, double oy) {
                const double d = std::hypot(ix - x, iy - y);
                if (d < best) { best = d; bi = i; bx = ox; by = oy; }
            };
            if (IsClosedPath(left[i])) {
                const SegNode* s = f;
                do { consider(s->x1, s->y1, s->x1, s->y1); s = s->pNext; } while (s != f);
            } else {
                consider(f->x1, f->y1, f->pPrev->x2, f->pPrev->y2);
                consider(f->pPrev->x2, f->pPrev->y2, f->x1, f->y1);
            }
        }
        total += best;
        x = bx;
        y = by;
        left.erase(left.begin() + static_cast<long>(bi));
    }
    return total;
}

}  // namespace

TEST(PathOrder, NeverLongerThanGreedyNearestNeighbour) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 200);
    for (int round = 0; round < 5; ++round) {
        PenListHandle pens;
        PenNode* pen = AppendPen(pens.Address(), 1);
        for (int i = 0; i < 150; ++i) {
            const double x = u(rng), y = u(rng);
            if (i % 3 == 0) MakePath(pen, {{x, y}, {x + 4, y}, {x + 4, y + 3}, {x, y}}, true);
            else MakePath(pen, {{x, y}, {x + u(rng) / 20, y + u(rng) / 20}});
        }
        const auto order = OrderShortest(pen, 0, 0);
        ASSERT_EQ(order.size(), 150u);
        EXPECT_LE(TravelLength(order, 0, 0), GreedyTravel(pen, 0, 0) + 1e-9);
        EXPECT_LT(TravelLength(order, 0, 0), TravelLength(PathsAsDrawn(pen), 0, 0));
    }
}

// Seeded layouts of several shapes: the search never lengthens greedy's travel and
// visits every path exactly once; on spread-out layouts it shortens it clearly.
TEST(PathOrder, SearchNeverLongerThanGreedyAndVisitsEveryPathOnce) {
    enum Layout { kRandom, kClustered, kGrid, kMixedClosed };
    for (const Layout layout : {kRandom, kClustered, kGrid, kMixedClosed}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " seed " << seed);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u(0, 300), small(-4, 4);
            PenListHandle pens;
            PenNode* pen = AppendPen(pens.Address(), 1);
            const int n = 400;
            for (int i = 0; i < n; ++i) {
                double x = u(rng), y = u(rng);
                if (layout == kClustered) {
                    x = 60.0 * (i % 5) + small(rng);
                    y = 40.0 * ((i / 5) % 3) + small(rng);
                } else if (layout == kGrid) {
                    x = 7.0 * (i % 20);
                    y = 7.0 * (i / 20);
                }
                if (layout == kMixedClosed && i % 2 == 0)
                    MakePath(pen, {{x, y}, {x + 3, y}, {x + 3, y + 2}, {x, y + 2}, {x, y}}, true);
                else
                    MakePath(pen, {{x, y}, {x + 2.5, y + small(rng) / 2}, {x + 5, y + 1}});
            }
            const auto greedy = OrderGreedy(pen, 0, 0);
            const auto order = OrderShortest(pen, 0, 0);
            if (layout != kGrid) {  // no ties of equal distances to break differently
                EXPECT_NEAR(TravelLength(greedy, 0, 0), GreedyTravel(pen, 0, 0), 1e-6);
            }
            ASSERT_EQ(order.size(), static_cast<size_t>(n));
            std::set<const PathNode*> seen;
            for (const PathVisit& v : order) {
                EXPECT_TRUE(seen.insert(v.pPath).second);
                if (IsClosedPath(v.pPath)) {
                    EXPECT_FALSE(v.bReversed);
                } else {
                    EXPECT_EQ(v.pStart, v.pPath->pFirstSeg);
                }
            }
            EXPECT_EQ(seen.size(), static_cast<size_t>(n));
            EXPECT_LE(TravelLength(order, 0, 0), TravelLength(greedy, 0, 0));
            if (layout == kRandom || layout == kMixedClosed) {
                EXPECT_LT(TravelLength(order, 0, 0), 0.95 * TravelLength(greedy, 0, 0));
            }
        }
    }
}

// A dot is never drawn backwards, even inside a stretch the search turns round.
TEST(PathOrder, DotsKeepTheirDirection) {
    PenListHandle pens;
    PenNode* pen = AppendPen(pens.Address(), 1);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < 200; ++i) {
        const double x = u(rng), y = u(rng);
        PathNode* p = MakePath(pen, {{x, y}, {x + 1, y + 1}});
        if (i % 4 == 0) p->bHitPoint = 1;
    }
    const auto order = OrderShortest(pen, 0, 0);
    ASSERT_EQ(order.size(), 200u);
    for (const PathVisit& v : order)
        if (v.pPath->bHitPoint == 1) {
            EXPECT_FALSE(v.bReversed);
        }
    EXPECT_LE(TravelLength(order, 0, 0), TravelLength(OrderGreedy(pen, 0, 0), 0, 0));
}

TEST(PathOrder, ReversesOpenPathsAndEntersClosedOnesAtTheNearestVertex) {
    PenListHandle pens;
    PenNode* pen = AppendPen(pens.Address(), 1);
    MakePath(pen, {{10, 0}, {5, 0}});                                   // entered at (5, 0)? no: from (10, 0) side
    MakePath(pen, {{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}}, true);
    const auto order = OrderShortest(pen, 11, 0);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_FALSE(order[0].bReversed);  // (10, 0) is nearest to the start
    double ix, iy, ox, oy;
    VisitEnds(order[1], ix, iy, ox, oy);
    EXPECT_DOUBLE_EQ(ix, 20);          // nearest vertex to (5, 0)
    EXPECT_DOUBLE_EQ(iy, 20);
    const auto back = OrderShortest(pen, 4, 0);
    EXPECT_TRUE(back[0].bReversed);
}
