#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/view/path_index.h"
#include "engine/view/recording_canvas.h"
#include "engine/view/view_fixtures.h"
#include "engine/view/view_model.h"

namespace {

struct AreaCase {
    const char* pszName;
    int sx, sy, w, h;            // the area, scroll pixels
    std::vector<uint8_t> flags;  // paths 1..4: left, middle, long diagonal, lower right; then the empty path
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.pszName; }

class PathIndexArea : public ::testing::TestWithParam<AreaCase> {};

// At zoom 1/2 and a pen margin of 20 pixels.
TEST_P(PathIndexArea, FlagsThePathsThatMayReachIt) {
    const AreaCase& c = GetParam();
    PenNode* pList = nullptr;
    MakePen(&pList, 1, {{0, 0}, {100, 100}});
    MakePen(&pList, 2, {{400, 400}, {500, 420}, {460, 500}});
    MakePen(&pList, 3, {{0, 1000}, {1000, 0}});
    MakePen(&pList, 4, {{1800, 1800}, {1800, 1800}});
    AppendPath(pList->pPrev);
    CPathIndex index;
    index.Build(pList);
    ASSERT_EQ(index.Paths(), 5u);
    std::vector<uint8_t> flags;
    index.Visible(0.5, c.sx, c.sy, 20, 20, c.w, c.h, flags);
    EXPECT_EQ(flags, c.flags);
    FreePenList(&pList);
}

INSTANTIATE_TEST_SUITE_P(
    View, PathIndexArea,
    ::testing::Values(AreaCase{"everything", 0, 0, 1000, 1000, {1, 1, 1, 1, 0}},
                      // Pixels: path 1 20..70, path 2 220..270, the diagonal 20..520, the dot 920.
                      AreaCase{"right_strip", 300, 0, 100, 1000, {0, 0, 1, 0, 0}},
                      // Within two pixels of a path's end still counts.
                      AreaCase{"just_past_path_1", 72, 0, 10, 100, {1, 0, 1, 0, 0}},
                      AreaCase{"clear_of_path_1", 73, 0, 10, 100, {0, 0, 1, 0, 0}},
                      AreaCase{"below_everything", 0, 1000, 2000, 100, {0, 0, 0, 0, 0}},
                      AreaCase{"dot_only", 900, 900, 30, 30, {0, 0, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.pszName); });

// Painting only the flagged paths draws the same into the area as painting all.
TEST(PathIndex, PaintingTheFlaggedPathsDrawsTheSameInTheArea) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {100, 100}}, {{400, 400}, {500, 420}, {460, 500}}, {{0, 1000}, {1000, 0}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    CPathIndex index;
    index.Build(view.PenList());
    const ViewPort vp{200, 0, 200, 300};  // path 1 (pixels 20..70) lies left of it
    std::vector<uint8_t> flags;
    index.Visible(view.Geometry().Zoom(), vp.sx, vp.sy, kPenMargin, kPenMargin, vp.cw, vp.ch, flags);
    RecordingCanvas all, some;
    view.PaintDrawing(all, vp);
    view.PaintDrawing(some, vp, &flags);
    // The left path's line is left out; what remains is the same calls in order.
    auto lines = [](const RecordingCanvas& c) { return c.Of("polyline"); };
    ASSERT_EQ(lines(all).size(), 3u);
    ASSERT_EQ(lines(some).size(), 2u);
    EXPECT_EQ(lines(some)[0].points, lines(all)[1].points);
    EXPECT_EQ(lines(some)[1].points, lines(all)[2].points);
}

}  // namespace

namespace {

// What an edit may have changed on the screen, from the paths' boxes before and after.
TEST(PathIndex, ChangedBoxesAreThoseOfThePathsAnEditTouched) {
    PenNode* pList = nullptr;
    MakePen(&pList, 1, {{0, 0}, {10, 10}});
    MakePen(&pList, 2, {{100, 100}, {110, 120}});
    MakePen(&pList, 3, {{200, 200}, {230, 210}});
    const std::vector<uint64_t> looks = {1, 2, 3};
    CPathIndex before;
    before.Build(pList);
    auto changedAfter = [&](const std::vector<uint64_t>& looksAfter) {
        CPathIndex after;
        after.Build(pList);
        std::vector<CPathIndex::Box> changed;
        const bool bKnown = CPathIndex::ChangedBoxes(before, looks, after, looksAfter, changed);
        std::vector<double> left;  // the boxes' left edges, or -1 when anything may have changed
        if (!bKnown) return std::vector<double>{-1};
        for (const CPathIndex::Box& b : changed) left.push_back(b.x1);
        return left;
    };
    EXPECT_EQ(changedAfter(looks), std::vector<double>{});
    // Pen 2 in another colour.
    EXPECT_EQ(changedAfter({1, 7, 3}), (std::vector<double>{100, 100}));  // after and before
    // Pen 2's path moved by 5: its box before and after.
    SegNode* pSeg = pList->pNext->pFirstPath->pFirstSeg;
    pSeg->x1 += 5;
    pSeg->x2 += 5;
    {
        PenNode* pSecond = pList->pNext;
        PenNode* pRest = pList;
        RingUnlink(&pRest, pSecond);
        RingAppend(&pRest, pSecond);  // painted last now: the others keep their order
        pList = pRest;
    }
    EXPECT_EQ(changedAfter({1, 3, 2}), (std::vector<double>{105, 100}));
    // A path without segments added to pen 1 reaches nothing.
    AppendPath(pList);
    EXPECT_EQ(changedAfter({1, 3, 2}), (std::vector<double>{105, 100}));
    FreePenList(&pList);
}

// A path that stayed as it was but is painted in another place of the order: what
// lies over what may have changed anywhere.
TEST(PathIndex, AReorderedPathMayHaveChangedEverything) {
    PenNode* pList = nullptr;
    MakePen(&pList, 1, {{0, 0}, {10, 10}});
    MakePen(&pList, 2, {{5, 5}, {15, 15}});
    MakePen(&pList, 3, {{8, 0}, {0, 8}});
    CPathIndex before;
    before.Build(pList);
    PenNode* pFirst = pList;
    RingUnlink(&pList, pFirst);
    RingAppend(&pList, pFirst);
    CPathIndex after;
    after.Build(pList);
    std::vector<CPathIndex::Box> changed;
    EXPECT_FALSE(CPathIndex::ChangedBoxes(before, {1, 2, 3}, after, {2, 3, 1}, changed));
    FreePenList(&pList);
}

// The extents the first update fits are those of a walk over every path's segment
// box (GetSegRingBounds), from 0; the paths it measured on its cores go, once, to
// whoever paints first, and equal a fresh measure.
TEST(PathIndex, TheFirstUpdateMeasuresTheExtentsAsAWalkDoes) {
    struct Case {
        const char* pszName;
        int nExtraPaths;  // paths of 3 segments added to pen 1, enough to share the work
        std::vector<std::vector<Pt>> pens;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"left_of_and_above_0", 0, {{{-50, -40}, {-10, -5}}}},
        {"one_pen_per_path", 0, {{{0, 0}, {100, 100}}, {{400, 400}, {500, 420}, {460, 500}}, {{-300, 900}, {80, -7}}}},
        {"a_far_point_inside_a_path", 0, {{{10, 10}, {9000.5, 20}, {30, 7000.25}, {40, 40}}}},
        {"a_point_that_is_not_a_number", 0, {{{10, 10}, {kNaN, 20}, {30, 40}}, {{kNaN, kNaN}, {5000, 6000}}}},
        {"many_paths", 40000, {{{0, 0}, {1, 1}}, {{3, 3}, {2, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CCorvexaDoc doc;
        uint16_t nPen = 0;
        for (const std::vector<Pt>& pts : c.pens) {
            PenNode* pPen = AppendPen(&doc.m_pPenList, ++nPen);
            PathNode* pPath = AppendPath(pPen);
            for (size_t i = 1; i < pts.size(); ++i)
                AppendSeg(pPath, pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second);
        }
        AppendPath(doc.m_pPenList);  // a path without segments counts for nothing
        for (int i = 0; i < c.nExtraPaths; ++i) {
            const double x = static_cast<double>((int64_t{i} * 7919) % 60000), y = static_cast<double>((int64_t{i} * 104729) % 50000);
            PathNode* pPath = AppendPath(doc.m_pPenList);
            AppendSeg(pPath, x, y, x + 3.5, y - 2);
            AppendSeg(pPath, x + 3.5, y - 2, x - 1, y + 4.25);
            AppendSeg(pPath, x - 1, y + 4.25, x, y);
        }
        doc.m_nDocKind = DocKind::Vector;
        doc.m_dUnitsPerInch = 1016;
        double dMaxX = 0.0, dMaxY = 0.0;
        const PenNode* pPen = doc.m_pPenList;
        do {
            const PathNode* pPath = pPen->pFirstPath;
            do {
                if (pPath->pFirstSeg != nullptr) {
                    double x0, y0, x1, y1;
                    GetSegRingBounds(pPath->pFirstSeg, &x0, &y0, &x1, &y1);
                    if (x1 > dMaxX) dMaxX = x1;
                    if (y1 > dMaxY) dMaxY = y1;
                }
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
            pPen = pPen->pNext;
        } while (pPen != doc.m_pPenList);

        CViewModel view(doc);
        view.OnInitialUpdate();
        EXPECT_EQ(view.Geometry().ExtentW(), dMaxX);
        EXPECT_EQ(view.Geometry().ExtentH(), dMaxY);
        CPathIndex measured, fresh;
        ASSERT_TRUE(view.TakeMeasuredPaths(measured));
        EXPECT_FALSE(view.TakeMeasuredPaths(fresh));
        fresh.Build(view.PenList());
        ASSERT_EQ(measured.Paths(), fresh.Paths());
        EXPECT_EQ(measured.Segments(), fresh.Segments());
        for (size_t i = 0; i < fresh.Paths(); ++i)
            ASSERT_EQ(std::memcmp(&measured.PathBox(i), &fresh.PathBox(i), sizeof(CPathIndex::Box)), 0) << i;
        std::vector<CPathIndex::Box> changed;
        EXPECT_TRUE(CPathIndex::ChangedBoxes(fresh, {}, measured, {}, changed));
        EXPECT_TRUE(changed.empty());
    }
}

}  // namespace
