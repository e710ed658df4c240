#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/formats/path_cleanup.h"
#include "engine/formats/order_layouts.h"
#include "support/pen_text.h"
#include "engine/model/pen_list.h"
#include "support/builders.h"

namespace {

using Path = std::vector<Pt>;

// A pen numbered 1 holding the given paths, in order.
PenListHandle PenOf(const std::vector<Path>& paths) {
    PenListHandle list;
    PenNode* pen = AppendPen(list.Address(), 1);
    for (const Path& path : paths) {
        PathNode* p = AppendPath(pen);
        std::vector<Pt> pts = path;
        // A lone point becomes a segment of no length, since the loop below needs two points to
        // make one.
        if (pts.size() == 1) pts.push_back(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i)
            AppendSeg(p, pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second);
        // The box has to be set by hand after the segments are in place; JoinPaths and
        // ScaleDrawing work on the stored box. No closed flag is set here, so JoinPaths has to
        // find closed paths by their ends.
        GetSegRingBounds(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY);
    }
    return list;
}

// The result is written as the pen number, a colon and the paths, with a space between paths and
// none between the points of one path.
struct JoinCase {
    const char* pszName;
    std::vector<Path> paths;
    const char* pszResult;
};

// GoogleTest finds this by the type's namespace and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.pszName; }

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

// The first four cases also fix which of two nearly equal points survives. Where the later path's
// start meets the earlier one's end, the earlier point (10,0) stays; in the other three pairings
// the later path's (10,0.005) does. A gap of exactly 0.01 counts as apart, both between paths and
// within one. The last case shows that the ring's wrap from last path to first is no neighbourhood
// for joining.
const JoinCase kJoinCases[] = {
    {"EndMeetsStart", {{{0, 0}, {10, 0}}, {{10, 0.005}, {20, 0}}}, "1:(0,0)(10,0)(20,0)"},
    {"EndMeetsEndReverses", {{{0, 0}, {10, 0}}, {{20, 0}, {10, 0.005}}}, "1:(0,0)(10,0.005)(20,0)"},
    {"LaterEndMeetsEarlierStart", {{{10, 0}, {20, 0}}, {{0, 0}, {10, 0.005}}}, "1:(0,0)(10,0.005)(20,0)"},
    {"StartsMeetReverses", {{{10, 0}, {20, 0}}, {{10, 0.005}, {0, 0}}}, "1:(0,0)(10,0.005)(20,0)"},
    {"ToleranceIsStrict", {{{-10, 0}, {0, 0}}, {{0.01, 0}, {20, 0}}}, "1:(-10,0)(0,0) (0.01,0)(20,0)"},
    {"ClosedSnappedShut", {{{0.005, 0}, {10, 0}, {10, 10}, {0, 0}}}, "1:(0,0)(10,0)(10,10)(0,0)"},
    {"GapOfToleranceNotClosed", {{{0.01, 0}, {10, 0}, {10, 10}, {0, 0}}}, "1:(0.01,0)(10,0)(10,10)(0,0)"},
    {"ClosedNeverExtended",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {-5, -5}}},
     "1:(0,0)(10,0)(10,10)(0,0) (0,0)(-5,-5)"},
    {"ChainOfThree", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}}, "1:(0,0)(1,0)(2,0)(3,0)"},
    {"JoinClosesAndStops",
     {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {0, -9}}},
     "1:(0,0)(10,0)(10,10)(0,0) (0,0)(0,-9)"},
    {"FirstNeverJoinedWithLast", {{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}, {{7, 7}, {0, 0}}}, "1:(0,0)(1,0) (5,5)(6,6) (7,7)(0,0)"},
};

}  // namespace

TEST_P(JoinTest, JoinsAsTheRulesSay) {
    const JoinCase& c = GetParam();
    PenListHandle list = PenOf(c.paths);
    JoinPaths(list.Get(), 0.01);
    EXPECT_EQ(PenListText(list.Get()), c.pszResult);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cleanup, JoinTest, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(Cleanup, JoinUnitesBoxes) {
    PenListHandle list = PenOf({{{0, 0}, {10, 0}}, {{10, 0.005}, {20, 5}}});
    // The ends are 0.005 apart, below the tolerance. The joined path's box must reach from the
    // first path's x = 0 to the second one's x = 20 and y = 5.
    JoinPaths(list.Get(), 0.01);
    const PathNode* p = list.Get()->pFirstPath;
    EXPECT_EQ(p->dMinX, 0);
    EXPECT_EQ(p->dMaxX, 20);
    EXPECT_EQ(p->dMaxY, 5);
    EXPECT_EQ(RingCount(list.Get()->pFirstPath), 1u);
}

// Joining and snapping shut move points; every path's box stays that of its
// segments, also where a moved point was the one farthest out, and for signed zeros.
TEST(Cleanup, JoinKeepsEveryBoxThatOfItsSegments) {
    std::mt19937 rng(5);
    // Whole coordinates from -3 to 3 with up to 0.009 of jitter put many ends within the tolerance
    // of 0.01 without making them equal, so joins often move a point.
    std::uniform_int_distribution<int> coord(-3, 3), jitter(-9, 9), len(1, 4);
    for (int nRound = 0; nRound < 200; ++nRound) {
        std::vector<Path> paths;
        for (int i = 0; i < 12; ++i) {
            Path path;
            // Two to five points per path. About one y in seven is made -0.0, which tells apart a
            // box that was recomputed from one that kept a zero of the other sign.
            for (int k = 0, n = len(rng) + 1; k < n; ++k)
                path.push_back({coord(rng) + jitter(rng) * 0.001, coord(rng) == 0 ? -0.0 : coord(rng) + jitter(rng) * 0.001});
            paths.push_back(path);
        }
        PenListHandle list = PenOf(paths);
        JoinPaths(list.Get(), 0.01);
        const PathNode* pFirst = list.Get()->pFirstPath;
        const PathNode* p = pFirst;
        do {
            double box[4];
            GetSegRingBounds(p->pFirstSeg, &box[0], &box[1], &box[2], &box[3]);
            const double kept[4] = {p->dMinX, p->dMinY, p->dMaxX, p->dMaxY};
            // Compares the bits, because == would take -0.0 and 0.0 for equal.
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(std::memcmp(&box[k], &kept[k], sizeof box[k]), 0)
                    << "round " << nRound << ": " << PathText(p) << " box value " << k << " " << kept[k] << " for " << box[k];
            p = p->pNext;
        } while (p != pFirst);
    }
}

TEST(Cleanup, ReversePathKeepsBox) {
    PenListHandle list = PenOf({{{0, 0}, {1, 0}, {1, 1}, {3, 2}}});
    PathNode* p = list.Get()->pFirstPath;
    const double box[4] = {p->dMinX, p->dMinY, p->dMaxX, p->dMaxY};
    ReversePath(p);
    EXPECT_EQ(PathText(p), "(3,2)(1,1)(1,0)(0,0)");
    // The text follows the links in one direction only; these two checks make sure that the links
    // back were turned round as well.
    EXPECT_EQ(p->pFirstSeg->pPrev->pNext, p->pFirstSeg);
    EXPECT_EQ(p->pFirstSeg->pNext->pPrev, p->pFirstSeg);
    const double after[4] = {p->dMinX, p->dMinY, p->dMaxX, p->dMaxY};
    EXPECT_TRUE(std::equal(box, box + 4, after));
    // Reversing twice must restore the order and direction of every segment.
    ReversePath(p);
    EXPECT_EQ(PathText(p), "(0,0)(1,0)(1,1)(3,2)");
}

TEST(Cleanup, PrunePensRemovesPensWithoutGeometry) {
    PenListHandle list;
    AppendPen(list.Address(), 1);                  // no path
    AppendPath(AppendPen(list.Address(), 2));      // a path without segments
    MakePen(list.Address(), 3, {{0, 0}, {1, 1}});  // kept
    // Takes the address of the list because the head itself may go: pens 1 and 2 are removed here
    // and pen 3 becomes the head.
    PrunePens(list.Address());
    EXPECT_EQ(PenListText(list.Get()), "3:(0,0)(1,1)");

    PenListHandle none;
    AppendPath(AppendPen(none.Address(), 4));
    AppendPen(none.Address(), 5);
    PrunePens(none.Address());
    // With no pen left the head must be null, and the next call shows that an empty list is
    // accepted.
    EXPECT_EQ(none.Get(), nullptr);
    PrunePens(none.Address());
}

TEST(Cleanup, ScaleDrawingScalesPointsAndBoxes) {
    PenListHandle list = PenOf({{{1, 2}, {3, -4}}});
    ScaleDrawing(list.Get(), 40);
    EXPECT_EQ(PenListText(list.Get()), "1:(40,80)(120,-160)");
    EXPECT_EQ(list.Get()->pFirstPath->dMinY, -160);
    // An empty drawing is a null head, which these three calls must take without doing anything.
    ScaleDrawing(nullptr, 2);
    JoinPaths(nullptr, 0.01);
    OrderPenList(nullptr);
}

// Drawings large enough to be ordered and scaled by several threads: the same as
// one pen at a time, one path at a time.
TEST(Cleanup, ThreadedOrderAndScaleMatchOneAtATime) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> pos(-1000, 1000);
    auto make = [&rng, &pos](PenListHandle& list) {
        // Starts the sequence again for each list. Without this the second drawing would continue
        // where the first stopped and the two would differ.
        rng.seed(9);
        for (uint16_t nPen = 1; nPen <= 6; ++nPen) {
            PenNode* pen = AppendPen(list.Address(), nPen);
            // Pen 3 is six times as large as the others, so the work is unevenly spread; the
            // drawing has 22000 paths in all.
            for (int i = 0; i < (nPen == 3 ? 12000 : 2000); ++i) {
                PathNode* p = AppendPath(pen);
                AppendSeg(p, pos(rng), pos(rng), pos(rng), pos(rng));
                GetSegRingBounds(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY);
            }
        }
    };
    PenListHandle threaded, single;
    make(threaded);
    make(single);
    OrderPenList(threaded.Get());
    ScaleDrawing(threaded.Get(), 0.1);
    PenNode* pen = single.Get();
    do {
        OrderPaths(pen);
        for (PathNode* p = pen->pFirstPath; ; ) {
            // Scaling by hand may stop at the first segment, as each path made above has just one.
            // It multiplies by the same 0.1 as the call above, so the exact comparisons below can
            // hold.
            p->dMinX *= 0.1, p->dMinY *= 0.1, p->dMaxX *= 0.1, p->dMaxY *= 0.1;
            SegNode* s = p->pFirstSeg;
            s->x1 *= 0.1, s->y1 *= 0.1, s->x2 *= 0.1, s->y2 *= 0.1;
            p = p->pNext;
            if (p == pen->pFirstPath) break;
        }
        pen = pen->pNext;
    } while (pen != single.Get());
    EXPECT_EQ(PenListText(threaded.Get()), PenListText(single.Get()));
    double a[4], b[4];
    GetPenListBounds(threaded.Get(), &a[0], &a[1], &a[2], &a[3], true);
    GetPenListBounds(single.Get(), &b[0], &b[1], &b[2], &b[3], true);
    // Bounds are compared without a tolerance: threads may divide the work but must not change a
    // single value.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k], b[k]);
}

// ScalePaths by two factors gives the bits of ScaleDrawing by one and then the other,
// by several threads on a large drawing as on a small one.
TEST(Cleanup, ScalePathsByTwoFactorsAsTwoScalings) {
    for (const int nPaths : {50, 20000}) {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> pos(-1000, 1000);
        PenListHandle one, two;
        for (PenListHandle* pList : {&one, &two}) {
            rng.seed(3);
            PenNode* pen = AppendPen(pList->Address(), 1);
            for (int i = 0; i < nPaths; ++i) {
                PathNode* p = AppendPath(pen);
                AppendSeg(p, pos(rng), pos(rng), pos(rng), pos(rng));
                AppendSeg(p, p->pFirstSeg->x2, p->pFirstSeg->y2, pos(rng) / 3, pos(rng) / 7);
                GetSegRingBounds(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY);
            }
        }
        std::vector<PathNode*> aPaths;
        for (PathNode* p = one.Get()->pFirstPath;;) {
            aPaths.push_back(p);
            p = p->pNext;
            if (p == one.Get()->pFirstPath) break;
        }
        ScalePaths(aPaths, 40.0, 1.0 / 7);
        ScaleDrawing(two.Get(), 40.0);
        ScaleDrawing(two.Get(), 1.0 / 7);
        EXPECT_EQ(PenListBits(one.Get()), PenListBits(two.Get())) << nPaths;
    }
}

TEST(Cleanup, OrderTiesKeepTheEarlierPath) {
    // Both candidates lie 4 from the first path; the earlier one in ring order comes next.
    PenListHandle list = PenOf({{{0, 0}, {1, 0}}, {{-4, 0}, {-5, 0}}, {{5, 0}, {6, 0}}, {{-5, 1}, {-6, 1}}});
    // Distance is taken between any two ends: (-4,0) is 4 from the first path's start, (5,0) is 4
    // from its end. After the earlier path wins, (-5,1) lies only 1 from (-5,0), so it comes
    // before (5,0). Ordering moves paths but does not reverse them.
    OrderPaths(list.Get());
    EXPECT_EQ(PenListText(list.Get()), "1:(0,0)(1,0) (-4,0)(-5,0) (-5,1)(-6,1) (5,0)(6,0)");
}

// The tree's order equals the comparison of every remaining path, from the smallest
// pen it orders (49 paths) to thousands, on inputs with many equal distances and exact
// meetings as well as on spread-out ones.
TEST(Cleanup, OrderMatchesThePlainRule) {
    std::mt19937 rng(7);
    const int aPaths[] = {49, 50, 57, 64, 65, 97, 130, 200, 350, 500, 800, 1100, 1400, 1700};
    for (int nRound = 0; nRound < static_cast<int>(std::size(aPaths)); ++nRound) {
        const bool bCoarse = nRound % 2 == 0;
        const int nPaths = aPaths[nRound];
        std::uniform_int_distribution<int> coarse(0, 12);
        std::uniform_real_distribution<double> fine(-1000, 1000 + nRound * 1e4);
        std::vector<Path> paths;
        for (int i = 0; i < nPaths; ++i) {
            auto v = [&] { return bCoarse ? static_cast<double>(coarse(rng)) : fine(rng); };
            paths.push_back({{v(), v()}, {v(), v()}});
        }
        if (nRound % 4 == 3) paths.push_back({{1e6, 1e6}, {1e6, 1e6}});  // an outlier far away
        PenListHandle a = PenOf(paths), b = PenOf(paths), c = PenOf(paths);
        OrderPaths(a.Get());
        OrderPathsQuadratic(b.Get());
        OrderPathsWithThreads(c.Get(), 4);  // through the candidate lists
        ASSERT_EQ(PenListText(a.Get()), PenListText(b.Get())) << nPaths << " paths";
        ASSERT_EQ(PenListText(c.Get()), PenListText(b.Get())) << nPaths << " paths, with candidates";
    }
}

// Layouts where a search by fixed cells visits most cells or scans crowded ones: the
// order stays that of the plain rule.
TEST(Cleanup, OrderOfLayoutsThatDefeatCellsMatchesThePlainRule) {
    for (int k = 0; k < static_cast<int>(OrderLayout::Count); ++k) {
        const auto layout = static_cast<OrderLayout>(k);
        for (uint32_t nSeed : {1u, 2u}) {
            const std::vector<SegmentEnds> ends = MakeOrderLayout(layout, 1500, nSeed);
            PenListHandle a = PenOfSegmentEnds(ends), b = PenOfSegmentEnds(ends), c = PenOfSegmentEnds(ends);
            OrderPaths(a.Get());
            OrderPathsQuadratic(b.Get());
            OrderPathsWithThreads(c.Get(), 3);
            ASSERT_EQ(PenListText(a.Get()), PenListText(b.Get())) << OrderLayoutName(layout) << " seed " << nSeed;
            ASSERT_EQ(PenListText(c.Get()), PenListText(b.Get()))
                << OrderLayoutName(layout) << " seed " << nSeed << ", with candidates";
        }
    }
}

// Pens large enough for the tree to be built by several threads and for OrderPaths
// to take the candidate lists: the order is the one a single thread finds by the
// tree alone, whatever the count of threads.
TEST(Cleanup, OrderOfLargePensIsTheSameForEveryThreadCount) {
    for (const OrderLayout layout : {OrderLayout::Spread, OrderLayout::HalfInOneSpot, OrderLayout::Lattice}) {
        const std::vector<SegmentEnds> ends = MakeOrderLayout(layout, 40000, 5);
        PenListHandle one = PenOfSegmentEnds(ends);
        OrderPathsWithThreads(one.Get(), 1);
        const std::string strOne = PenListText(one.Get());
        for (const unsigned nThreads : {0u, 2u, 7u}) {
            PenListHandle list = PenOfSegmentEnds(ends);
            if (nThreads == 0) OrderPaths(list.Get());
            else OrderPathsWithThreads(list.Get(), nThreads);
            ASSERT_EQ(PenListText(list.Get()), strOne) << OrderLayoutName(layout) << ", " << nThreads << " threads";
        }
    }
}

// Coordinates whose squared distances overflow, and ends that are no finite point:
// distances that are not numbers below DBL_MAX never count, as in the plain rule.
TEST(Cleanup, OrderOfHugeAndNonFiniteCoordinatesMatchesThePlainRule) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    std::vector<Path> wild;
    for (int i = 0; i < 100; ++i) wild.push_back({{i % 3 ? nan : i, inf}, {1e300 * i, -1e300}});
    std::mt19937 rng(3);
    std::vector<Path> mixed;
    const double aValues[] = {0, 1, -1, 1e154, -1e154, 1e200, 1.7e308, -1.7e308, nan, inf, -inf};
    std::uniform_int_distribution<size_t> pick(0, std::size(aValues) - 1);
    for (int i = 0; i < 300; ++i) {
        auto v = [&] { return aValues[pick(rng)]; };
        mixed.push_back({{v(), v()}, {v(), v()}});
    }
    std::vector<Path> few;  // a few wild ends among ordinary ones
    for (int i = 0; i < 60; ++i) few.push_back({{i % 7, i % 5}, {i % 3, 1}});
    few[3][0] = {nan, 0};
    few[10][1] = {inf, 2};
    few[20] = {{5, 5}, {nan, nan}};
    few[41][1] = {-inf, 0};
    for (const std::vector<Path>* pPaths : {&wild, &mixed, &few}) {
        PenListHandle a = PenOf(*pPaths), b = PenOf(*pPaths), c = PenOf(*pPaths);
        OrderPaths(a.Get());
        OrderPathsQuadratic(b.Get());
        OrderPathsWithThreads(c.Get(), 4);
        ASSERT_EQ(PenListText(a.Get()), PenListText(b.Get())) << pPaths->size() << " paths";
        ASSERT_EQ(PenListText(c.Get()), PenListText(b.Get())) << pPaths->size() << " paths, with candidates";
        JoinPaths(a.Get(), 0.01);
    }
}

namespace {

// Random short paths, every third starting where the one before ends.
std::vector<Path> RandomPaths(std::mt19937& rng, size_t n) {
    std::uniform_int_distribution<int> pos(0, 300), step(-3, 3);
    std::vector<Path> paths;
    for (size_t i = 0; i < n; ++i) {
        Pt a{pos(rng), pos(rng)};
        // True for paths 1, 4, 7 and so on, never for the first, so back() has a path to look at.
        // The exact meetings give JoinPaths work to do.
        if (i % 3 == 1) a = paths.back().back();
        paths.push_back({a, {a.first + step(rng), a.second + step(rng)}});
    }
    return paths;
}

// The drawing's points and every path's box.
std::string PointsAndBoxes(const PenNode* pHead) {
    // The text holds the points only, so the boxes are added to catch one that no longer fits its
    // path. Needs at least one pen, and a path in each.
    std::string s = PenListText(pHead);
    const PenNode* pen = pHead;
    do {
        const PathNode* p = pen->pFirstPath;
        do {
            s += " " + PointText(p->dMinX, p->dMinY) + PointText(p->dMaxX, p->dMaxY);
            p = p->pNext;
        } while (p != pen->pFirstPath);
        pen = pen->pNext;
    } while (pen != pHead);
    return s;
}

// The order of the steps matters. Ordering brings paths that meet next to each other, which is
// where JoinPaths looks. Joining before scaling keeps the tolerance of 0.01 in the units of the
// input; after scaling by 0.25 it would span four times the distance.
void CleanUp(PenNode* pHead) {
    OrderPenList(pHead);
    JoinPaths(pHead, 0.01);
    ScaleDrawing(pHead, 0.25);
}

}  // namespace

// A drawing large enough to be ordered and scaled by several threads
// gives what each of its pens gives alone, on one thread.
TEST(Cleanup, ThreadsGiveTheResultOfOnePenAtATime) {
    std::mt19937 rng(11);
    PenListHandle whole;
    std::string strAlone;
    for (uint16_t nPen = 1; nPen <= 3; ++nPen) {
        const std::vector<Path> paths = RandomPaths(rng, 7000);
        // The same paths are built twice: one copy is cleaned up on its own at once, the other
        // goes into the whole drawing untouched.
        PenListHandle alone = PenOf(paths);
        alone.Get()->nPen = nPen;
        CleanUp(alone.Get());
        strAlone += (nPen > 1 ? " | " : "") + PointsAndBoxes(alone.Get());
        PenListHandle pen = PenOf(paths);
        pen.Get()->nPen = nPen;
        // Release hands the pen over, so that one handle alone owns it. The first becomes the
        // head; later ones go in after the head's pPrev, the last pen, which keeps them in the
        // order 1, 2, 3 of the text built above.
        if (!whole) *whole.Address() = pen.Release();
        else RingSpliceAfter(whole.Get()->pPrev, pen.Release());
    }
    CleanUp(whole.Get());
    std::string strWhole;
    const PenNode* pPen = whole.Get();
    do {
        PenNode one = *pPen;  // the pen alone, for its text
        // Linking the copy to itself makes a ring of one, so the text stops after this pen, while
        // the drawing's own links stay as they are for the step to pNext.
        one.pNext = one.pPrev = &one;
        strWhole += (pPen != whole.Get() ? " | " : "") + PointsAndBoxes(&one);
        pPen = pPen->pNext;
    } while (pPen != whole.Get());
    EXPECT_EQ(strWhole, strAlone);
}
