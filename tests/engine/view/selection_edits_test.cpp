// Edits of selected paths: the region test, extraction, moves, fits, rotations, and
// the plot commands Add Pen, Delete PLT, Undo PLT and Import plot.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/view/polygon_region.h"
#include "support/temp_dir.h"
#include "tool_harness.h"
#include "view_fixtures.h"

namespace {

// Pen numbers of the ring and of the pen colour table, in order.
std::vector<int> RingPens(const PenNode* pHead) {
    std::vector<int> out;
    if (const PenNode* p = pHead) {
        do {
            out.push_back(p->nPen);
            p = p->pNext;
        } while (p != pHead);
    }
    return out;
}
std::vector<int> TablePens(const CViewModel& v) {
    std::vector<int> out;
    for (const PenColor& pc : v.PenColors()) out.push_back(static_cast<int>(pc.nPen));
    return out;
}
// Start x of every path of the pen, in ring order.
std::vector<double> PathStarts(const PenNode* pPen) {
    std::vector<double> out;
    if (const PathNode* p = pPen->pFirstPath) {
        do {
            out.push_back(p->pFirstSeg->x1);
            p = p->pNext;
        } while (p != pPen->pFirstPath);
    }
    return out;
}

TEST(PolygonRegion, CoversPixelsLikeAWindowRegion) {
    const std::vector<IntPoint> square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const CPolygonRegion r(square, FillRule::Winding);
    struct Case {
        int64_t x, y;
        bool bIn;
    } cases[] = {{10, 10, true}, {19, 19, true}, {20, 15, false}, {15, 20, false}, {9, 15, false}, {15, 9, false}};
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.x, c.y), c.bIn) << c.x << "," << c.y;
    // A star drawn in one stroke: its middle is inside by winding, outside by alternate.
    const std::vector<IntPoint> star{{50, 0}, {80, 100}, {0, 35}, {100, 35}, {20, 100}};
    EXPECT_TRUE(CPolygonRegion(star, FillRule::Winding).Contains(50, 50));
    EXPECT_FALSE(CPolygonRegion(star, FillRule::Alternate).Contains(50, 50));
    EXPECT_TRUE(CPolygonRegion(star, FillRule::Alternate).Contains(50, 20));
    // Degenerate outlines cover nothing.
    for (const std::vector<IntPoint>& pts : {std::vector<IntPoint>{}, {{5, 5}, {6, 6}}, {{5, 5}, {5, 5}, {5, 5}}})
        EXPECT_TRUE(CPolygonRegion(pts, FillRule::Winding).IsEmpty());
    const std::vector<IntPoint> line{{0, 0}, {10, 10}, {20, 20}};
    for (int64_t x : {0, 5, 10, 15}) EXPECT_FALSE(CPolygonRegion(line, FillRule::Winding).Contains(x, 10));
}

TEST(PolygonRegion, ManyEdgesAgreeWithAPlainCrossingCount) {
    // A jagged outline of 400 points against the plain even-odd test of every edge.
    std::vector<IntPoint> pts;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 2.0 * M_PI / 400.0, r = (i % 2 == 0) ? 1000.0 : 700.0 + (i % 7) * 30.0;
        pts.push_back({static_cast<int64_t>(2000 + r * std::cos(a)), static_cast<int64_t>(2000 + r * std::sin(a))});
    }
    const CPolygonRegion region(pts, FillRule::Alternate);
    for (int64_t y = 900; y < 3100; y += 37) {
        for (int64_t x = 900; x < 3100; x += 41) {
            bool bIn = false;
            const double sx = static_cast<double>(x) + 0.5, sy = static_cast<double>(y) + 0.5;
            for (size_t i = 0; i < pts.size(); ++i) {
                const IntPoint& a = pts[i];
                const IntPoint& b = pts[(i + 1) % pts.size()];
                if ((sy < static_cast<double>(a.y)) == (sy < static_cast<double>(b.y))) continue;
                const double cx = static_cast<double>(a.x) + (sy - static_cast<double>(a.y)) *
                                                                 static_cast<double>(b.x - a.x) /
                                                                 static_cast<double>(b.y - a.y);
                if (cx > sx) bIn = !bIn;
            }
            ASSERT_EQ(region.Contains(x, y), bIn) << x << "," << y;
        }
    }
}

TEST(SelectionEdits, ALassoMoveThatEmptiesPenOneResetsItsRecord) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{10, 10}, {30, 10}}, {{10, 40}, {200, 40}}});
    MakePath(doc.m_pPenList, {{10, 20}, {30, 20}});  // a second path of pen 1
    doc.m_pParams[1].nMethod = 9;
    doc.m_pParams[1].fSpeed = 3.0f;
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{25, 25}, {60, 25}, {60, 50}, {25, 50}}) h.Click(x, y);
    h.RightClick(25, 50);
    h.Tool(ViewTool::AdjustLine);
    h.Drag(40, 35, 140, 35);
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{2, 257}));
    EXPECT_EQ(TablePens(h.view), (std::vector<int>{2, 257}));
    const PenNode* pNew = h.view.PenList()->pPrev;
    EXPECT_EQ(pNew->nExtracted, 1u);
    EXPECT_EQ(PathStarts(pNew), (std::vector<double>{110, 110}));
    EXPECT_EQ(pNew->pFirstPath->bHitPoint, -1);
    // The partly enclosed path of pen 2 stayed.
    EXPECT_EQ(PathStarts(h.view.PenList()), (std::vector<double>{10}));
    for (const ParamRecord* p : {&h.view.Params()[1], &doc.m_pParams[1]}) {
        EXPECT_EQ(p->nNo, 1);
        EXPECT_EQ(p->nMethod, 6);
        EXPECT_EQ(p->nSweep, 1);
        EXPECT_EQ(p->nPrecision, 1016);
        EXPECT_EQ(p->bHitPoint, 1u);
        EXPECT_EQ(p->fSpeed, 3.0f);
    }
    ASSERT_NE(h.view.RemovedPens(), nullptr);
    EXPECT_EQ(PathStarts(h.view.RemovedPens()), (std::vector<double>{10, 10}));
    EXPECT_EQ(h.view.RemovedPens()->pFirstPath->bHitPoint, -1);
    // Undo puts both paths back into pen 1 and drops the moved copies.
    h.view.UndoPlt();
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(PathStarts(h.view.PenList()), (std::vector<double>{10, 10}));
}

// A path without segments has no start point outside any selection: the previews,
// the extraction and Delete PLT's whole-drawing test all count it as inside.
TEST(SelectionEdits, APathWithoutSegmentsIsInsideEverySelection) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{10, 10}, {30, 10}}, {{10, 40}, {200, 40}}});
    AppendPath(doc.m_pPenList);  // pen 1's second path has no segment
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{25, 25}, {60, 25}, {60, 50}, {25, 50}}) h.Click(x, y);
    h.RightClick(25, 50);
    const std::vector<IntPoint> lasso = CViewModel::TruncPoints(doc.m_arrGroupPoints.data(), doc.m_arrGroupPoints.size());
    h.view.CollectPathsInPolygon(lasso.data(), lasso.size());
    ASSERT_NE(h.view.GetSelection().PreviewPens(), nullptr);
    EXPECT_EQ(RingCount(h.view.GetSelection().PreviewPens()->pFirstPath), 2u);
    h.view.SetContextPoint(CanvasPoint{40, 35});
    h.view.AddPen();
    EXPECT_EQ(TablePens(h.view), (std::vector<int>{2, 257})) << "pen 1 gave both paths";
    EXPECT_EQ(RingCount(h.view.PenList()->pPrev->pFirstPath), 2u);
    // Delete PLT over a lasso holding pen 2 and the empty path alone: the whole drawing.
    CCorvexaDoc doc2;
    MakeVectorDoc(doc2, {{{10, 10}, {30, 10}}});
    AppendPath(doc2.m_pPenList);
    ToolHarness h2(doc2);
    h2.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{25, 25}, {60, 25}, {60, 50}, {25, 50}}) h2.Click(x, y);
    h2.RightClick(25, 50);
    h2.view.SetContextPoint(CanvasPoint{40, 35});
    h2.view.DeletePlt();
    EXPECT_EQ(h2.prompts.messages, std::vector<std::string>{IText(3, 3)});
}

TEST(SelectionEdits, AMovePastTheLeftEdgeShiftsBackByTheTruncatedAmount) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0.5, 10}, {10, 10}}});
    ToolHarness h(doc);
    h.view.GetSelection().SetFirstRectAtPress(CDRect(15, 25, 40, 40));  // holds the path's start (20.5, 30)
    doc.m_arrGroupRects = {CDRect(11, 25, 36, 40)};  // dragged 4 to the left
    h.view.ApplyMove(false);
    double x0, y0, x1, y1;
    GetPenListBounds(h.view.PenList()->pPrev, &x0, &y0, &x1, &y1);
    EXPECT_DOUBLE_EQ(x0, -0.5);  // -3.5 shifted back by 3
    EXPECT_DOUBLE_EQ(y0, 10);
}

TEST(SelectionEdits, FitPensToRectScalesEachAxisOnItsOwn) {
    PenListHandle pens;
    MakePen(pens.Address(), 1, {{10, 10}, {110, 60}});
    CViewModel::FitPensToRect(pens.Get(), 0, 0, 200, 200);
    const SegNode* s = pens.Get()->pFirstPath->pFirstSeg;
    EXPECT_EQ(std::vector<double>({s->x1, s->y1, s->x2, s->y2}), std::vector<double>({0, 0, 200, 200}));
    // A drawing without height lands on the rectangle's top, not on NaN.
    PenListHandle flat;
    MakePen(flat.Address(), 1, {{0, 5}, {10, 5}});
    CViewModel::FitPensToRect(flat.Get(), 0, 0, 20, 20);
    EXPECT_EQ(flat.Get()->pFirstPath->pFirstSeg->y2, 0.0);
}

TEST(SelectionEdits, RotatePensTurnsAQuarterClockwiseOnScreen) {
    PenListHandle pens;
    MakePen(pens.Address(), 1, {{10, 0}, {20, 0}});
    IntPoint pts[1] = {{30, 0}};
    CViewModel::RotatePens({0, 0}, {10, 0}, {0, 10}, pens.Get(), pts, 1);
    const SegNode* s = pens.Get()->pFirstPath->pFirstSeg;
    EXPECT_NEAR(s->x1, 0, 1e-9);
    EXPECT_NEAR(s->y1, 10, 1e-9);
    EXPECT_NEAR(s->y2, 20, 1e-9);
    EXPECT_EQ(pts[0].y, 30);
    EXPECT_NEAR(pens.Get()->pFirstPath->dMaxY, 20, 1e-9);
    // Rays of no length, or pointing the same way, turn nothing.
    CViewModel::RotatePens({0, 0}, {0, 0}, {0, 10}, pens.Get(), nullptr, 0);
    CViewModel::RotatePens({0, 0}, {5, 5}, {10, 10}, pens.Get(), nullptr, 0);
    EXPECT_NEAR(s->y1, 10, 1e-9);
    // Opposite rays turn half a turn.
    CViewModel::RotatePens({0, 0}, {1, 0}, {-1, 0}, pens.Get(), nullptr, 0);
    EXPECT_NEAR(s->y1, -10, 1e-9);
}

TEST(SelectionEdits, TheArrowToolRotatesTheLassoAndItsPaths) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{100, 100}, {140, 100}}, {{500, 500}, {510, 500}}});
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{110, 110}, {170, 110}, {170, 170}, {110, 170}}) h.Click(x, y);
    h.RightClick(110, 170);
    h.Tool(ViewTool::Arrow);
    h.Click(140, 150);  // inside the lasso: the box shows
    ASSERT_TRUE(h.view.GetSelection().RotateBoxShown());
    EXPECT_EQ(h.view.GetSelection().RotateBox(), CDRect(110, 110, 170, 170));
    EXPECT_EQ(h.view.GetSelection().Pivot(), CDPoint(140, 140));
    h.Move(112, 112);
    EXPECT_EQ(h.view.GetCursor(true), ViewCursor::Rotate);
    h.Press(112, 112);  // the top-left corner
    EXPECT_TRUE(h.view.GetSelection().Rotating());
    ASSERT_NE(h.view.GetSelection().RotateBase(), nullptr);
    h.Move(140, 100);
    h.Move(168, 112);  // a quarter turn clockwise about the pivot
    const SegNode* pPreview = h.view.GetSelection().PreviewPens()->pFirstPath->pFirstSeg;
    EXPECT_NEAR(pPreview->x1, 140, 1e-6);
    EXPECT_NEAR(pPreview->y1, 100, 1e-6);
    h.Release(168, 112);
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{2, 257}));
    const SegNode* s = h.view.PenList()->pPrev->pFirstPath->pFirstSeg;
    EXPECT_NEAR(s->x1, 140, 1e-6);
    EXPECT_NEAR(s->y1, 100, 1e-6);
    EXPECT_NEAR(s->x2, 140, 1e-6);
    EXPECT_NEAR(s->y2, 140, 1e-6);
    EXPECT_EQ(doc.m_arrGroupPoints[0], CDPoint(170, 110));  // the lasso turned with them
    EXPECT_EQ(h.view.GetSelection().LassoCopy(), doc.m_arrGroupPoints);
    EXPECT_EQ(h.view.GetSelection().PreviewPens(), nullptr);
    // Releasing where the ray points as at the press moves the paths into a new pen
    // (257 again: the emptied one left the table) without turning them.
    h.view.GetSelection().SetRotateBoxShown(true);
    h.Press(112, 112);
    h.Release(112, 112);
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{2, 257}));
    EXPECT_EQ(RingCount(h.view.RemovedPens()), 2u);
    EXPECT_NEAR(h.view.PenList()->pPrev->pFirstPath->pFirstSeg->y2, 140, 1e-6);
}

TEST(SelectionEdits, ARotationPastTheTopEdgeMovesEverythingBackIn) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {40, 0}}, {{300, 300}, {310, 300}}});
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{15, 5}, {65, 5}, {65, 25}, {15, 25}}) h.Click(x, y);
    h.RightClick(15, 25);
    h.Tool(ViewTool::Arrow);
    h.Click(40, 15);
    ASSERT_EQ(h.view.GetSelection().Pivot(), CDPoint(40, 15));
    h.Press(16, 6);
    h.Move(49, -9);
    h.Release(49, -9);  // a quarter turn: the lasso's corner goes to y = -10
    double x0, y0, x1, y1;
    GetPenListBounds(h.view.PenList(), &x0, &y0, &x1, &y1);
    EXPECT_GE(x0, 0.0);
    EXPECT_DOUBLE_EQ(y0, 0.0);
    for (const CDPoint& p : doc.m_arrGroupPoints) EXPECT_TRUE(p.x >= 0 && p.y >= 0) << p.x << "," << p.y;
    const CDRect& box = h.view.GetSelection().RotateBox();
    EXPECT_TRUE(h.view.GetSelection().Pivot().x > box.x1 && h.view.GetSelection().Pivot().x < box.x2 && h.view.GetSelection().Pivot().y > box.y1 &&
                h.view.GetSelection().Pivot().y < box.y2);
    EXPECT_EQ(h.view.GetSelection().Pivot(), CDPoint(40, 40));
}

// A drawing of pen 1 (path at y 10) and pen 2 (paths at y 100 and 200).
void ThreePaths(CCorvexaDoc& doc) {
    MakeVectorDoc(doc, {{{10, 10}, {30, 10}}, {{10, 100}, {30, 100}}});
    MakePath(doc.m_pPenList->pNext, {{200, 200}, {220, 200}});
}

// Draws a selection rectangle and right-clicks inside it.
void Select(ToolHarness& h, int x0, int y0, int x1, int y1) {
    h.Tool(ViewTool::Rectangle);
    h.Drag(x0, y0, x1, y1);
    h.RightClick((x0 + x1) / 2, (y0 + y1) / 2);
}

TEST(PlotCommands, DeleteThenUndoRestoresThePathsIntoTheirPens) {
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc);
    Select(h, 20, 20, 60, 130);  // paths at y 10 and 100
    h.view.DeletePlt();
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{2}));
    EXPECT_EQ(TablePens(h.view), (std::vector<int>{2}));
    EXPECT_EQ(PathStarts(h.view.PenList()), (std::vector<double>{200}));
    h.view.UndoPlt();
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(TablePens(h.view), (std::vector<int>{1, 2}));
    EXPECT_EQ(PathStarts(h.view.PenList()), (std::vector<double>{10}));
    EXPECT_EQ(PathStarts(h.view.PenList()->pNext), (std::vector<double>{200, 10}));
    EXPECT_TRUE(doc.m_arrGroupRects.empty());
    h.view.UndoPlt();  // nothing left to undo
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(CountSegments(h.view.PenList()), 3u);
}

TEST(PlotCommands, TwoDeletesUndoneKeepEveryPath) {
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc);
    Select(h, 20, 20, 60, 40);  // the path of pen 1
    h.view.DeletePlt();
    Select(h, 20, 110, 60, 130);  // one path of pen 2
    h.view.DeletePlt();
    EXPECT_EQ(CountSegments(h.view.PenList()), 1u);
    h.view.UndoPlt();
    h.view.UndoPlt();
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(CountSegments(h.view.PenList()), 3u);
}

TEST(PlotCommands, DeleteRefusesASelectionOfTheWholeDrawing) {
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc);
    Select(h, 0, 0, 300, 300);
    h.view.DeletePlt();
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{IText(3, 3)});
    EXPECT_EQ(CountSegments(h.view.PenList()), 3u);
    EXPECT_EQ(h.view.RemovedPens(), nullptr);
}

TEST(PlotCommands, AddPenMessages) {
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc);
    h.RightClick(50, 50);
    h.view.AddPen();  // no selection
    Select(h, 20, 20, 60, 40);
    h.RightClick(200, 200);
    h.view.AddPen();  // the point is outside the selection
    Select(h, 40, 20, 60, 40);  // holds only the end of the path at y 10
    h.view.AddPen();
    EXPECT_EQ(h.prompts.messages, (std::vector<std::string>{IText(3, 7), IText(3, 6), IText(3, 5)}));
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2}));
    h.prompts.messages.clear();
    Select(h, 20, 20, 60, 40);
    h.view.AddPen();
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{IText(3, 4)});
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{2, 257}));
}

TEST(PlotCommands, ExtractionRefusesPastTheLastRecord) {
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc);
    h.view.PenColors().back().nPen = 456;
    Select(h, 20, 110, 60, 130);
    h.view.AddPen();
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{IText(3, 9)});
    EXPECT_EQ(CountSegments(h.view.PenList()), 3u);
    EXPECT_EQ(h.view.RemovedPens(), nullptr);
}

// A plot of two pens: a 1000 x 500 outline and a diagonal.
constexpr const char* kPlot = "IN;SP1;PU0,0;PD1000,0,1000,500,0,500,0,0;SP2;PU0,0;PD1000,500;";

TEST(PlotCommands, ImportsAreNumberedAfterTheDocumentKind) {
    TempDir dir;
    const std::string strPath = dir.Write("part.plt", kPlot);
    for (bool bBitmap : {false, true}) {
        CCorvexaDoc doc;
        if (bBitmap) MakeBitmapDoc(doc, 5000, 5000);
        else ThreePaths(doc);
        ToolHarness h(doc);
        h.prompts.m_strOpenPath = strPath;
        for (int n = 1; n <= 2; ++n) {
            EXPECT_TRUE(h.view.ImportPlot().bCapture);
            EXPECT_EQ(h.prompts.m_strFilter, "PLT (*.plt)|*.plt||");
            EXPECT_EQ(h.view.GetCursor(false), ViewCursor::Place);
            h.Click(100, 50);
            EXPECT_FALSE(h.view.ImportPending());
            EXPECT_TRUE(h.view.GetSelection().ImportFrame());
            EXPECT_EQ(h.view.CurrentTool(), ViewTool::AdjustRect);
            EXPECT_EQ(h.view.PenList()->pPrev->nPen, (bBitmap ? 256 : 356) + n);
            const PenColor& pc = h.view.PenColors().back();
            EXPECT_EQ(pc.nPen, static_cast<uint32_t>((bBitmap ? 256 : 356) + n));
            EXPECT_EQ(pc.crColor, MakeColor(0, 0, 255));
            EXPECT_EQ(pc.strName, IText(5, 8));
            EXPECT_EQ(RingCount(h.view.PenList()->pPrev->pFirstPath), 2u);  // both pens merged
        }
        // The frame follows the placement click; in a vector view it also
        // replaced the earlier frame.
        const double m = bBitmap ? 0.0 : 20.0;
        ASSERT_EQ(doc.m_arrGroupRects.size(), bBitmap ? 2u : 1u);
        EXPECT_EQ(doc.m_arrGroupRects.back(), CDRect(100 + m, 50 + m, 1100 + m, 550 + m));
    }
}

TEST(PlotCommands, AVectorImportFollowsItsFrame) {
    TempDir dir;
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc);
    h.prompts.m_strOpenPath = dir.Write("part.plt", kPlot);
    h.view.ImportPlot();
    h.Click(100, 50);
    ASSERT_EQ(doc.m_arrGroupRects.back(), CDRect(120, 70, 1120, 570));
    EXPECT_GE(h.view.GetScrollSizes().nTotalW, 1120);
    h.Drag(300, 300, 310, 320);  // the frame's interior: the plot moves with it
    EXPECT_EQ(doc.m_arrGroupRects.back(), CDRect(130, 90, 1130, 590));
    double x0, y0, x1, y1;
    PenNode* pImport = h.view.PenList()->pPrev;
    PenNode* pRest = h.view.PenList();
    RingUnlink(&pRest, pImport);
    GetPenListBounds(pImport, &x0, &y0, &x1, &y1);
    RingAppend(h.view.PenListAddress(), pImport);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({110, 70, 1110, 570}));
    // The release moved no paths of the drawing into a pen of their own.
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2, 357}));
    // The arrow command drops the frame; the plot stays an ordinary pen.
    h.Tool(ViewTool::Arrow);
    EXPECT_FALSE(h.view.GetSelection().ImportFrame());
    EXPECT_TRUE(doc.m_arrGroupRects.empty());
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2, 357}));
}

TEST(PlotCommands, AnImportNearAPicturesRightEdgeEndsThere) {
    TempDir dir;
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 400, 300);
    ToolHarness h(doc);
    h.prompts.m_strOpenPath = dir.Write("part.plt", kPlot);
    h.view.ImportPlot();
    h.Click(300, 50);
    EXPECT_EQ(doc.m_arrGroupRects.back(), CDRect(300, 50, 400, 100));
    double x0, y0, x1, y1;
    GetPenListBounds(h.view.PenList(), &x0, &y0, &x1, &y1);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({300, 50, 400, 100}));
    // Moving the frame refits the import into it.
    h.Drag(350, 75, 320, 95);
    GetPenListBounds(h.view.PenList(), &x0, &y0, &x1, &y1);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({270, 70, 370, 120}));
}

TEST(PlotCommands, BadImportsChangeNothing) {
    TempDir dir;
    CCorvexaDoc doc;
    ThreePaths(doc);
    ToolHarness h(doc, 400, 300);
    // A file that does not read.
    h.prompts.m_strOpenPath = dir.Write("bad.plt", "this is no plot");
    h.view.ImportPlot();
    h.Click(500, 50);  // outside the client area: still waiting
    EXPECT_TRUE(h.view.ImportPending());
    EXPECT_FALSE(h.Release(50, 50).bReleaseCapture);  // the button was not down
    EXPECT_TRUE(h.Press(50, 50).bCapture == false);
    EXPECT_TRUE(h.Release(50, 50).bReleaseCapture);
    EXPECT_FALSE(h.view.ImportPending());
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{IText(kToolSegment, 1)});
    EXPECT_EQ(h.view.ImportCount(), 0);
    EXPECT_EQ(RingPens(h.view.PenList()), (std::vector<int>{1, 2}));
    // Cancel in the file dialog.
    h.prompts.m_strOpenPath.clear();
    h.view.ImportPlot();
    EXPECT_FALSE(h.view.ImportPending());
    // The 101st import of a vector view and the 201st of a bitmap view.
    h.prompts.messages.clear();
    h.prompts.m_strOpenPath = dir.Write("part.plt", kPlot);
    h.view.SetImportCount(100);
    h.view.ImportPlot();
    EXPECT_FALSE(h.view.ImportPending());
    CCorvexaDoc bmp;
    MakeBitmapDoc(bmp, 100, 100);
    ToolHarness b(bmp);
    b.prompts.m_strOpenPath = h.prompts.m_strOpenPath;
    b.view.SetImportCount(199);
    b.view.ImportPlot();
    EXPECT_TRUE(b.view.ImportPending());
    b.view.CancelImport();
    b.view.SetImportCount(200);
    b.view.ImportPlot();
    EXPECT_FALSE(b.view.ImportPending());
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{IText(kToolSegment, 0)});
    EXPECT_EQ(b.prompts.messages, std::vector<std::string>{IText(kToolSegment, 0)});
}

}  // namespace
