// Tracing, compensation, hit points, inner-to-outer order, placement and stacking.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "engine/job/inner_to_outer.h"
#include "engine/job/job_pen.h"
#include "engine/job/path_prep.h"
#include "engine/job/placement.h"
#include "engine/job/trace_contours.h"
#include "engine/job/job_test_util.h"
#include "support/builders.h"

namespace {

// ---- Tracing -----------------------------------------------------------------

struct TracedPath {
    bool bClosed;
    std::vector<Seg> segs;
};

struct TraceCase {
    const char* name;
    int w, h;
    std::vector<std::pair<int, int>> ink;
    std::vector<TracedPath> expected;
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::pair<int, int>> Rect(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> v;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) v.emplace_back(x, y);
    return v;
}

std::vector<std::pair<int, int>> Concat(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TraceTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, GivesThePaths) {
    const TraceCase& c = GetParam();
    PenListHandle pens;
    PenNode* pPen = AppendPen(pens.Address(), 1);
    ASSERT_TRUE(TraceContours(PictureWithInk(c.w, c.h, c.ink), pPen));
    const auto paths = PathsOf(pPen);
    ASSERT_EQ(paths.size(), c.expected.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i]->bClosed != 0, c.expected[i].bClosed) << "path " << i;
        EXPECT_EQ(SegsOf(paths[i]), c.expected[i].segs) << "path " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TraceTest,
    testing::Values(
        TraceCase{"Speck", 20, 20, {{5, 5}}, {}},
        TraceCase{"TwoPixels", 20, 20, {{5, 5}, {6, 5}}, {{true, {{6, 5, 5, 5}, {5, 5, 6, 5}}}}},
        TraceCase{"HorizontalLine", 20, 20, Rect(3, 4, 9, 4), {{false, {{9, 4, 3, 4}}}}},
        TraceCase{"Rectangle10x8", 30, 20, Rect(10, 5, 19, 12),
                  {{true, {{10, 6, 10, 12}, {10, 12, 19, 12}, {19, 12, 19, 5}, {19, 5, 10, 5}, {10, 5, 10, 6}}}}},
        TraceCase{"LineAndDiagonal", 20, 10, Concat(Rect(10, 0, 15, 0), {{9, 1}, {8, 2}, {7, 3}, {6, 4}, {5, 5}}),
                  {{false, {{15, 0, 10, 0}, {10, 0, 5, 5}}}}},
        TraceCase{"EmptyPicture", 0, 0, {}, {}},
        TraceCase{"OnePixelPicture", 1, 1, {{0, 0}}, {}}),
    [](const testing::TestParamInfo<TraceCase>& i) { return std::string(i.param.name); });

// A square ring: ink 4 pixels wide around a hole.
Picture RingPicture() {
    Picture pic = PictureWithInk(20, 20, Rect(2, 2, 13, 13));
    for (int y = 6; y <= 9; ++y)
        for (int x = 6; x <= 9; ++x) pic.At(x, y) = 255;
    return pic;
}

TEST(Trace, HoleComesAfterTheOuterOutlineAndFirstWhenInnerToOuter) {
    PenListHandle pens;
    PenNode* pPen = AppendPen(pens.Address(), 1);
    ASSERT_TRUE(TraceContours(RingPicture(), pPen));
    auto paths = PathsOf(pPen);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0]->bClosed && paths[1]->bClosed);
    EXPECT_EQ(paths[0]->dMinX, 2);
    EXPECT_EQ(paths[0]->dMaxX, 13);
    EXPECT_EQ(paths[1]->dMinX, 5);
    EXPECT_EQ(paths[1]->dMaxX, 10);

    const PathNode* pOuter = paths[0];
    ASSERT_TRUE(OrderInnerToOuter(pPen, AnchorSortMode(1), 10.0));
    paths = PathsOf(pPen);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1], pOuter);
    EXPECT_EQ(paths[0]->dMinX, 5);
}

TEST(Trace, StopsWhenAsked) {
    std::atomic<bool> bStop{true};
    PenListHandle pens;
    PenNode* pPen = AppendPen(pens.Address(), 1);
    EXPECT_FALSE(TraceContours(RingPicture(), pPen, &bStop));
}

// ---- Compensation --------------------------------------------------------------

TEST(Compensation, ZeroLeavesEveryPathAndOpenPathsAreNeverOffset) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
    MakePath(pPen, {{20, 0}, {30, 0}, {30, 10}, {20, 10}});  // open
    const auto closedBefore = SegsOf(PathsOf(pPen)[0]);
    const auto openBefore = SegsOf(PathsOf(pPen)[1]);
    ApplyCompensation(pens.Get(), 0.0);
    EXPECT_EQ(SegsOf(PathsOf(pPen)[0]), closedBefore);
    ApplyCompensation(pens.Get(), 2000.0);
    EXPECT_NE(SegsOf(PathsOf(pPen)[0]), closedBefore);
    EXPECT_EQ(SegsOf(PathsOf(pPen)[1]), openBefore);
}

TEST(Compensation, GrowsASquareByTheDistanceWithNoMoreSegments) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
    ApplyCompensation(pens.Get(), 1000.0);  // one drawing unit
    const PathNode* p = PathsOf(pPen)[0];
    EXPECT_DOUBLE_EQ(p->dMinX, -1);
    EXPECT_DOUBLE_EQ(p->dMinY, -1);
    EXPECT_DOUBLE_EQ(p->dMaxX, 11);
    EXPECT_DOUBLE_EQ(p->dMaxY, 11);
    const auto segs = SegsOf(p);
    EXPECT_EQ(segs.size(), 4u);
    EXPECT_EQ(std::get<2>(segs.back()), std::get<0>(segs.front()));  // still closed
    EXPECT_EQ(std::get<3>(segs.back()), std::get<1>(segs.front()));
}

TEST(Compensation, APolygonThatVanishesIsRemovedAndBadCoordinatesAreLeftAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true);
    MakePath(pPen, {{nan, 0}, {5, 0}, {5, 5}, {nan, 0}}, true);
    MakePath(pPen, {{1e300, 0}, {5, 0}, {5, 5}, {1e300, 0}}, true);
    MakePath(pPen, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, true);  // all points equal
    ApplyCompensation(pens.Get(), -5000.0);
    const auto paths = PathsOf(pPen);
    ASSERT_EQ(paths.size(), 2u);  // the small square and the degenerate one vanished
    EXPECT_TRUE(std::isnan(std::get<0>(SegsOf(paths[0])[0])));
    EXPECT_EQ(std::get<0>(SegsOf(paths[1])[0]), 1e300);
}

// ---- Hit points ----------------------------------------------------------------

TEST(HitPoints, SmallPathsBecomeDots) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{10, 20}, {13, 20}, {13, 22}, {10, 22}, {10, 20}}, true);  // 3 x 2
    MakePath(pPen, {{30, 20}, {34, 20}, {34, 21}});                                                       // 4 wide
    RecomputePathBoxes(pPen);
    MakeHitPoints(0, pPen);
    EXPECT_EQ(PathsOf(pPen)[0]->bHitPoint, 0);
    MakeHitPoints(4, pPen);
    const auto paths = PathsOf(pPen);
    EXPECT_EQ(paths[0]->bHitPoint, 1);
    EXPECT_EQ(paths[0]->bClosed, 0u);
    EXPECT_EQ(SegsOf(paths[0]), (std::vector<Seg>{{11, 21, 11, 21}}));
    EXPECT_EQ(paths[0]->dMinX, 11);
    EXPECT_EQ(paths[0]->dMaxY, 21);
    EXPECT_EQ(paths[1]->bHitPoint, 0);
    EXPECT_EQ(SegsOf(paths[1]).size(), 2u);
}

// ---- Inner-to-outer order ---------------------------------------------------------

TEST(InnerToOuter, SortsSiblingsByTheAnchorsMode) {
    // Four separate squares in two rows far apart; mode 1 takes the top row first, left to right.
    struct Case {
        int nMode;
        std::vector<int> order;  // indices of the squares below, as emitted
    };
    const Pt corners[4] = {{0, 0}, {100, 0}, {0, 2000}, {100, 2000}};  // TL, TR, BL, BR; rows steeper than the slope limit
    for (const Case& c : {Case{1, {0, 1, 2, 3}}, Case{2, {1, 0, 3, 2}}, Case{3, {2, 3, 0, 1}}, Case{4, {3, 2, 1, 0}}}) {
        PenListHandle pens;
        PenNode* pPen = AppendPen(pens.Address(), 1);
        std::vector<const PathNode*> made;
        for (int i : {3, 0, 2, 1}) {
            const auto [x, y] = corners[i];
            made.resize(4);
            made[static_cast<size_t>(i)] = MakePath(pPen, {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}}, true);
        }
        RecomputePathBoxes(pPen);
        ASSERT_TRUE(OrderInnerToOuter(pPen, c.nMode, 10.0));
        const auto paths = PathsOf(pPen);
        ASSERT_EQ(paths.size(), 4u);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(paths[k], made[static_cast<size_t>(c.order[k])]) << "mode " << c.nMode << " at " << k;
    }
}

TEST(InnerToOuter, NestedRingsComeInnermostFirst) {
    PenListHandle pens;
    PenNode* pPen = AppendPen(pens.Address(), 1);
    std::vector<const PathNode*> made;
    for (int r : {30, 10, 20}) made.push_back(MakePath(pPen, {{-r, -r}, {r, -r}, {r, r}, {-r, r}, {-r, -r}}, true));
    RecomputePathBoxes(pPen);
    ASSERT_TRUE(OrderInnerToOuter(pPen, 1, 10.0));
    EXPECT_EQ(PathsOf(pPen), (std::vector<const PathNode*>{made[1], made[2], made[0]}));
}

// The order as the containment tree, two sort passes and post-order emission give it,
// written plainly (recursion, copies) for small inputs.
std::vector<int> ReferenceInnerToOuter(const std::vector<std::array<double, 4>>& boxes, int nMode) {
    struct Node {
        int id;
        double cx, cy;
        std::vector<Node> kids;
    };
    auto encloses = [&](int a, int b) {
        return boxes[a][0] < boxes[b][0] && boxes[a][1] < boxes[b][1] && boxes[a][2] > boxes[b][2] && boxes[a][3] > boxes[b][3];
    };
    auto overlaps = [&](int a, int b) {
        return boxes[a][0] <= boxes[b][2] && boxes[b][0] <= boxes[a][2] && boxes[a][1] <= boxes[b][3] && boxes[b][1] <= boxes[a][3];
    };
    auto takeBest = [&](std::vector<int>& chain) {
        size_t b = 0;
        for (size_t i = 1; i < chain.size(); ++i)
            if (encloses(chain[i], chain[b])) b = i;
        const int id = chain[b];
        chain.erase(chain.begin() + static_cast<long>(b));
        return id;
    };
    auto make = [&](int id) {
        return Node{id, (boxes[id][0] + boxes[id][2]) / 2, (boxes[id][1] + boxes[id][3]) / 2, {}};
    };
    // Split: the list that starts with root and continues with its following siblings.
    std::function<std::vector<Node>(int, std::vector<int>)> split = [&](int root, std::vector<int> chain) {
        std::vector<int> children, others;
        for (int k : chain) (overlaps(k, root) ? children : others).push_back(k);
        std::vector<Node> list{make(root)};
        if (!children.empty()) {
            const int b = takeBest(children);
            list[0].kids = split(b, children);
        }
        if (!others.empty()) {
            const int b = takeBest(others);
            for (Node& nd : split(b, others)) list.push_back(std::move(nd));
        }
        return list;
    };
    std::function<void(std::vector<Node>&)> sort = [&](std::vector<Node>& v) {
        const size_t m = v.size();
        for (size_t i = 0; i < m; ++i)
            for (size_t j = m - 1; j > i; --j)
                if ((nMode <= 2) ? v[j].cy < v[i].cy : v[j].cy > v[i].cy) std::swap(v[i], v[j]);
        for (size_t i = 0; i < m; ++i)
            for (size_t j = m - 1; j > i; --j) {
                const bool bx = (nMode == 1 || nMode == 3) ? v[j].cx < v[i].cx : v[j].cx > v[i].cx;
                if (!bx) continue;
                const double sl = (v[j].cy - v[i].cy) / (v[j].cx - v[i].cx);
                if (sl > -10 && sl < 10) std::swap(v[i], v[j]);
            }
        for (Node& nd : v) sort(nd.kids);
    };
    std::vector<int> chain(boxes.size());
    for (size_t i = 0; i < chain.size(); ++i) chain[i] = static_cast<int>(i);
    const int root = takeBest(chain);
    std::vector<Node> top = split(root, chain);
    sort(top);
    std::vector<int> out;
    std::function<void(const std::vector<Node>&)> emit = [&](const std::vector<Node>& v) {
        for (const Node& nd : v) {
            emit(nd.kids);
            out.push_back(nd.id);
        }
    };
    emit(top);
    return out;
}

TEST(InnerToOuter, MatchesThePlainAlgorithmOnRandomBoxes) {
    std::mt19937 rng(11);
    struct Case {
        int n;
        double dSpread, dMaxSize;
    };
    // Sparse boxes, nested clusters, and a crowd where every box overlaps many.
    for (const Case& c : {Case{200, 1000, 40}, Case{300, 200, 120}, Case{700, 50, 400}}) {
        for (int nMode = 1; nMode <= 4; ++nMode) {
            std::vector<std::array<double, 4>> boxes;
            PenListHandle pens;
            PenNode* pPen = AppendPen(pens.Address(), 1);
            std::vector<const PathNode*> made;
            for (int i = 0; i < c.n; ++i) {
                const double x = std::floor(std::uniform_real_distribution<double>(0, c.dSpread)(rng));
                const double y = std::floor(std::uniform_real_distribution<double>(0, c.dSpread)(rng));
                const double w = std::floor(std::uniform_real_distribution<double>(1, c.dMaxSize)(rng));
                const double h = std::floor(std::uniform_real_distribution<double>(1, c.dMaxSize)(rng));
                boxes.push_back({x, y, x + w, y + h});
                made.push_back(MakePath(pPen, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y}}, true));
            }
            RecomputePathBoxes(pPen);
            ASSERT_TRUE(OrderInnerToOuter(pPen, nMode, 10.0));
            std::vector<int> got;
            for (const PathNode* p : PathsOf(pPen)) got.push_back(static_cast<int>(std::find(made.begin(), made.end(), p) - made.begin()));
            EXPECT_EQ(got, ReferenceInnerToOuter(boxes, nMode)) << c.n << " boxes, mode " << nMode;
        }
    }
}

// ---- Placement and mirroring ---------------------------------------------------

struct AnchorCase {
    int nAnchor;
    double xOffset, yOffset;  // millimetres
    double x, y;              // where the extent's top-left corner goes
};
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << "anchor " << c.nAnchor; }

class PlaceTest : public testing::TestWithParam<AnchorCase> {};

TEST_P(PlaceTest, MovesTheTopLeftCorner) {
    const AnchorCase& c = GetParam();
    PenListHandle pens;
    MakePen(pens.Address(), 1, {{0, 0}, {100, 50}});
    JobHeader header{};
    header.nZero0 = 7;
    PlaceJob(header, pens.Get(), c.nAnchor, 0, 0, 100, 50, 1, 1);  // one unit per millimetre
    EXPECT_EQ(header.dWidth, 100);
    EXPECT_EQ(header.dHeight, 50);
    EXPECT_EQ(header.nZero0, 0u);
    EXPECT_EQ(header.dXOffset, c.xOffset);
    EXPECT_EQ(header.dYOffset, c.yOffset);
    const Seg s = SegsOf(pens.Get()->pFirstPath)[0];
    EXPECT_EQ(std::get<0>(s), c.x);
    EXPECT_EQ(std::get<1>(s), c.y);
}

INSTANTIATE_TEST_SUITE_P(Anchors, PlaceTest,
                         testing::Values(AnchorCase{1, 0, 0, 0, 0}, AnchorCase{2, -50, 0, -50, 0}, AnchorCase{3, 0, 0, 100, 0},
                                         AnchorCase{4, 0, -25, 0, 25}, AnchorCase{5, -50, -25, -50, 25},
                                         AnchorCase{6, 0, -25, 100, 25}, AnchorCase{7, 0, 0, 0, 50},
                                         AnchorCase{8, -50, 0, -50, 50}, AnchorCase{9, 0, 0, 100, 50}),
                         [](const testing::TestParamInfo<AnchorCase>& i) { return "Anchor" + std::to_string(i.param.nAnchor); });

TEST(Place, CentreGoesToZeroAndBoxesStayOrderedAndUnitsConvert) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{500, 250}, {1000, 500}});  // units of 0.1 mm
    pPen->nExtracted = 1;
    pPen->pFirstPath->bHitPoint = -3;
    RecomputePathBoxes(pPen);
    JobHeader header{};
    PlaceJob(header, pens.Get(), 5, 0, 0, 1000, 500, 10, 10);
    const Seg s = SegsOf(pPen->pFirstPath)[0];
    EXPECT_EQ(s, Seg(0, 0, 50, -25));
    EXPECT_EQ(pPen->pFirstPath->dMinY, -25);
    EXPECT_EQ(pPen->pFirstPath->dMaxY, 0);
    EXPECT_EQ(pPen->pFirstPath->bHitPoint, 0);
    EXPECT_EQ(pPen->nExtracted, 0u);
}

TEST(Place, AnEmptyJobIsLeftAlone) {
    JobHeader header{};
    header.dWidth = 3;
    PlaceJob(header, nullptr, 1, 0, 0, 10, 10, 1, 1);
    EXPECT_EQ(header.dWidth, 3);
    PenListHandle pens;
    AppendPen(pens.Address(), 1);  // a pen without paths
    PlaceJob(header, pens.Get(), 1, 0, 0, 10, 10, 1, 1);
    EXPECT_EQ(header.dWidth, 3);
}

TEST(Mirror, ReflectsAboutTheAxis) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{10, 0}, {30, 5}});
    RecomputePathBoxes(pPen);
    MirrorJob(pens.Get(), 100);
    EXPECT_EQ(SegsOf(pPen->pFirstPath)[0], Seg(90, 0, 70, 5));
    EXPECT_EQ(pPen->pFirstPath->dMinX, 70);
    EXPECT_EQ(pPen->pFirstPath->dMaxX, 90);
}

// ---- Stacking and ring repair ----------------------------------------------------

TEST(Stacking, SequencesAscendAndEqualOnesKeepTheirOrder) {
    PenListHandle job;
    std::vector<PenNode*> made;
    for (uint32_t seq : {2u, 1u, 1u, 3u, 0u}) {
        PenNode* p = nullptr;
        AppendPen(&p, static_cast<uint16_t>(made.size()));
        p->nSequence = seq;
        made.push_back(p);
        StackPens(job.Address(), p);
    }
    std::vector<int> order;
    for (const PenNode* p : PensOf(job.Get())) order.push_back(p->nPen);
    EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 0, 3}));
}

TEST(Rings, CloseRingsRelinksOpenedLevels) {
    PenListHandle pens;
    PenNode* pPen = MakePen(pens.Address(), 1, {{0, 0}, {1, 0}, {2, 0}});
    MakePen(pens.Address(), 2, {{0, 0}, {1, 1}});
    pens.Get()->pPrev->pNext = nullptr;       // pens opened
    pPen->pFirstPath->pFirstSeg->pPrev->pNext = nullptr;  // segments opened
    CloseRings(pens.Get());
    EXPECT_EQ(PensOf(pens.Get()).size(), 2u);
    EXPECT_EQ(SegsOf(pPen->pFirstPath).size(), 2u);
    EXPECT_EQ(pPen->pFirstPath->pFirstSeg->pPrev->pNext, pPen->pFirstPath->pFirstSeg);
}

TEST(Speeds, MetresPerMinuteBecomeMillimetresPerSecond) {
    EXPECT_FLOAT_EQ(MetresPerMinuteToMmPerSecond(6.0f), 100.0f);
    EXPECT_FLOAT_EQ(MetresPerMinuteToMmPerSecond(0.0f), 0.0f);
}

}  // namespace
