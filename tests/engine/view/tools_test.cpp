// The mouse tools fed with client points, scroll positions and client sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/view/view_commands.h"
#include "tool_harness.h"
#include "view_fixtures.h"

namespace {

// A small vector drawing shown at zoom 1 (path point + 20 = view-model point).
void SmallDrawing(CCorvexaDoc& doc) { MakeVectorDoc(doc, {{{10, 10}, {30, 10}}, {{400, 400}, {420, 400}}}); }

// Coordinates are client pixels; with scroll 0 and zoom 1 they are also the coordinates of the
// rectangle that is made. rc is compared only when bMade is set, so the refusing cases leave it
// empty.
struct RectCase {
    const char* pszName;
    bool bBitmap;
    int x0, y0, x1, y1;  // press and release, client pixels
    bool bMade;
    CDRect rc;           // the rectangle made
};

// GoogleTest finds this overload by argument type and prints the case's name in a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.pszName; }

class RectangleTool : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectangleTool, NormalizesAndKeepsTheMinimum) {
    const RectCase& c = GetParam();
    CCorvexaDoc doc;
    // The picture is 200 x 100, the limit the bitmap cases work against: a release at x 250 or a
    // press at y 120 lies outside it.
    if (c.bBitmap) MakeBitmapDoc(doc, 200, 100);
    else SmallDrawing(doc);
    ToolHarness h(doc);
    h.Tool(ViewTool::Rectangle);
    h.Drag(c.x0, c.y0, c.x1, c.y1);
    // A fatal assertion, because the comparison below indexes element 0 and must not run on an
    // empty list.
    ASSERT_EQ(doc.m_arrGroupRects.size(), c.bMade ? 1u : 0u);
    if (c.bMade) {
        EXPECT_EQ(doc.m_arrGroupRects[0], c.rc);
    }
}

// The first two cases hold the minimum: a width of 9 is refused although the height is 50, while
// 10 x 10 is kept. A bitmap drag that starts or ends outside the picture makes nothing; it is not
// clipped to the edge.
INSTANTIATE_TEST_SUITE_P(
    Tools, RectangleTool,
    ::testing::Values(RectCase{"drag_9x50_makes_nothing", false, 100, 100, 109, 150, false, {}},
                      RectCase{"drag_10x10_makes_one", false, 100, 100, 110, 110, true, {100, 100, 110, 110}},
                      RectCase{"bottom_right_to_top_left", false, 200, 150, 100, 100, true, {100, 100, 200, 150}},
                      RectCase{"bitmap_inside", true, 10, 10, 150, 90, true, {10, 10, 150, 90}},
                      RectCase{"bitmap_release_right_of_the_image", true, 10, 10, 250, 60, false, {}},
                      RectCase{"bitmap_press_below_the_image", true, 10, 120, 50, 20, false, {}}),
    [](const auto& info) { return std::string(info.param.pszName); });

// In a vector view the selection is a single shape, either one rectangle or one lasso, so starting
// one kind has to clear the other.
TEST(Tools, ANewVectorRectangleReplacesTheOldOneAndTheLasso) {
    CCorvexaDoc doc;
    SmallDrawing(doc);
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    // Only the first element names its type. The range deduces std::pair<int, int> from it, and
    // the later braces convert to that.
    for (auto [x, y] : {std::pair{10, 10}, {60, 10}, {60, 60}}) h.Click(x, y);
    h.RightClick(60, 60);
    ASSERT_EQ(doc.m_arrGroupPointCounts.size(), 1u);
    h.Tool(ViewTool::Rectangle);
    h.Drag(100, 100, 150, 150);
    h.Drag(200, 200, 250, 260);
    ASSERT_EQ(doc.m_arrGroupRects.size(), 1u);
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(200, 200, 250, 260));
    EXPECT_TRUE(doc.m_arrGroupPoints.empty());
    // Points and counts are parallel lists: each count says how many entries of the point list
    // belong to one polygon. Clearing one without the other would leave them out of step.
    EXPECT_TRUE(doc.m_arrGroupPointCounts.empty());
    // A new lasso removes the rectangle.
    h.Tool(ViewTool::Line);
    h.Press(10, 10);
    h.Release(10, 10);
    EXPECT_TRUE(doc.m_arrGroupRects.empty());
    // The first press already stores a vertex, so the lasso being drawn is in the document before
    // it is closed.
    EXPECT_EQ(doc.m_arrGroupPoints.size(), 1u);
}

// A press and a hover at the same point can disagree, so each case gives both answers: nPress for
// the handle that is grabbed and hover for the cursor shown before the press.
struct HandleCase {
    const char* pszName;
    int w, h;  // rectangle at (100, 100), pixels
    int x, y;  // press, client pixels
    int nPress;  // handle code of the press
    ViewCursor hover;
};

void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.pszName; }

class HandleHits : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleHits, PressAnswersTheShownHandlesAndHoverAllEight) {
    const HandleCase& c = GetParam();
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 800, 600);
    // The rectangle is put straight into the document, so its size is exactly w x h and the
    // rectangle tool's own rules play no part.
    doc.m_arrGroupRects.emplace_back(100, 100, 100 + c.w, 100 + c.h);
    ToolHarness h(doc);
    h.Tool(ViewTool::AdjustRect);
    // The move comes before the press because the hover cursor is worked out from the last pointer
    // position with no button down.
    h.Move(c.x, c.y);
    EXPECT_EQ(h.view.GetCursor(true), c.hover);
    h.Press(c.x, c.y);
    EXPECT_EQ(h.view.HitHandle(), c.nPress);
    // The index and the handle code go together: -1 when nothing was hit, otherwise the place in
    // the rectangle list, here 0 for the only one.
    EXPECT_EQ(h.view.HitIndex(), c.nPress == kHandleNone ? -1 : 0);
    h.Release(c.x, c.y);
}

// At 21 x 21 a press on the top-right or bottom-left corner moves the rectangle; at 22 x 22 the
// top-right is a handle of its own. At 40 x 25 the top and bottom middles can be grabbed but the
// left and right ones cannot. The right edge is exclusive: the rectangle spans 100 to 140, and x =
// 140 misses it.
INSTANTIATE_TEST_SUITE_P(
    Tools, HandleHits,
    ::testing::Values(HandleCase{"r21_top_left", 21, 21, 101, 101, kHandleTopLeft, ViewCursor::SizeFDiag},
                      HandleCase{"r21_bottom_right", 21, 21, 119, 119, kHandleBottomRight, ViewCursor::SizeFDiag},
                      HandleCase{"r21_top_right_is_interior", 21, 21, 119, 101, kHandleMove, ViewCursor::SizeBDiag},
                      HandleCase{"r21_bottom_left_is_interior", 21, 21, 101, 119, kHandleMove, ViewCursor::SizeBDiag},
                      HandleCase{"r22_top_right", 22, 22, 120, 101, kHandleTopRight, ViewCursor::SizeBDiag},
                      HandleCase{"r40x25_top_edge", 40, 25, 120, 102, kHandleTop, ViewCursor::SizeVer},
                      HandleCase{"r40x25_bottom_edge", 40, 25, 120, 122, kHandleBottom, ViewCursor::SizeVer},
                      HandleCase{"r40x25_left_edge_is_interior", 40, 25, 102, 112, kHandleMove, ViewCursor::SizeHor},
                      HandleCase{"r40x25_right_edge_is_interior", 40, 25, 138, 112, kHandleMove, ViewCursor::SizeHor},
                      HandleCase{"right_edge_is_outside", 40, 25, 140, 112, kHandleNone, ViewCursor::AdjustRect}),
    [](const auto& info) { return std::string(info.param.pszName); });

// The bottom-right corner stays put while the opposite one is dragged. The box starts at 200 x
// 100; pulling the left side 50 to the right leaves a width of 150, so the height becomes 75 and
// the top moves to 200 - 75 = 125, although the pointer never moved vertically.
TEST(Tools, DraggingTheTopLeftCornerKeepsTheAspectRatio) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 800, 600);
    doc.m_arrGroupRects.emplace_back(100, 100, 300, 200);
    ToolHarness h(doc);
    h.Tool(ViewTool::AdjustRect);
    h.Drag(102, 102, 152, 102);
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(150, 125, 300, 200));
}

// During the drag a block may stick out of the picture; the check falls on the release. The block
// then returns to where it was at the press, neither to the last position that fitted (200 to 250)
// nor to the picture's edge.
TEST(Tools, BitmapBlocksDraggedOffThePictureComeBack) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 300, 200);
    doc.m_arrGroupRects.emplace_back(100, 100, 150, 150);
    ToolHarness h(doc);
    h.Tool(ViewTool::AdjustRect);
    h.Press(120, 120);
    h.Move(220, 120);  // right edge 250 still inside
    h.Move(300, 120);  // right edge 330 past the picture
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(280, 100, 330, 150));
    h.Release(300, 120);
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(100, 100, 150, 150));
}

// A refused step still moves the reference point. From the press at 80 to 40 is -40, which would
// put x1 at -10, so nothing moves. The next step is measured from 40, not from 80: 35 - 40 = -5
// gives x1 = 25, where measuring from the press would give -15 and be refused again.
TEST(Tools, AVectorStepIntoNegativeCoordinatesIsRefusedWhole) {
    CCorvexaDoc doc;
    SmallDrawing(doc);
    ToolHarness h(doc);
    h.Tool(ViewTool::Rectangle);
    h.Drag(30, 30, 130, 130);
    h.Tool(ViewTool::AdjustRect);
    h.Press(80, 80);
    h.Move(40, 80);  // x1 would be -10
    EXPECT_EQ(doc.m_arrGroupRects[0].x1, 30);
    h.Move(35, 80);  // 5 to the left: accepted
    EXPECT_EQ(doc.m_arrGroupRects[0].x1, 25);
    h.Release(35, 80);
}

// Points outside the client area after the exit are ignored, including as reference points. The
// return to x = 5 is a step of 10 from -5, so x1 goes from 110 to 120; measured from the later
// point at -50 it would have jumped by 55.
TEST(Tools, PointerExitStopsTheDragAndTheReturnContinuesFromTheExitPoint) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 800, 600);
    doc.m_arrGroupRects.emplace_back(100, 100, 150, 150);
    ToolHarness h(doc, 400, 300);
    h.Tool(ViewTool::AdjustRect);
    h.Press(120, 120);
    h.Move(130, 120);
    h.Move(-5, 120);  // leaves the client area
    h.Move(-50, 300);
    EXPECT_EQ(doc.m_arrGroupRects[0].x1, 110);
    h.Move(5, 120);  // back: step from the exit point (-5, 120)
    EXPECT_EQ(doc.m_arrGroupRects[0].x1, 120);
}

TEST(Tools, BitmapPolygonsNeedThreeVerticesInsideThePicture) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 200, 100);
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    h.Click(10, 10);
    h.Click(50, 10);
    // The polygon being drawn already has its entry in the count list, and the count grows with
    // each vertex.
    EXPECT_EQ(doc.m_arrGroupPointCounts, std::vector<int32_t>{2});
    h.RightClick(50, 10);  // two points: discarded
    EXPECT_TRUE(doc.m_arrGroupPointCounts.empty());
    EXPECT_TRUE(doc.m_arrGroupPoints.empty());
    h.Click(10, 10);
    h.Click(50, 10);
    h.Click(50, 50);
    h.RightClick(50, 50);
    EXPECT_EQ(doc.m_arrGroupPointCounts, std::vector<int32_t>{3});
    h.Click(60, 60);
    h.Click(90, 60);
    // Leaving the picture drops the whole open polygon, both its count entry and its two points.
    // The closed triangle before it keeps its three points.
    h.Click(250, 60);  // outside the picture: the polygon being drawn goes
    EXPECT_EQ(doc.m_arrGroupPointCounts, std::vector<int32_t>{3});
    EXPECT_EQ(doc.m_arrGroupPoints.size(), 3u);
    // Zero means no polygon is open, so the next click would start a new one instead of adding a
    // vertex.
    EXPECT_EQ(h.view.GetSelection().PolyPoints(), 0);
}

// The same right press means two things, decided by whether a polygon is open: it either closes
// the polygon and keeps the Line tool, or opens the menu and switches to Arrow.
TEST(Tools, ARightPressWhileDrawingAPolygonClosesItWithoutTheMenu) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 200, 100);
    ToolHarness h(doc);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {50, 50}}) h.Click(x, y);
    EXPECT_FALSE(h.RightClick(50, 50).bContextMenu);
    EXPECT_EQ(h.view.GetSelection().PolyPoints(), 0);
    EXPECT_EQ(h.view.CurrentTool(), ViewTool::Line);
    // No polygon open: the menu opens and the tool becomes Arrow.
    EXPECT_TRUE(h.RightClick(150, 50).bContextMenu);
    EXPECT_EQ(h.view.CurrentTool(), ViewTool::Arrow);
    // The context point is stored in canvas coordinates. It equals the client point here only
    // because the view is not scrolled or zoomed.
    EXPECT_EQ(h.view.ContextPoint(), (CanvasPoint{150, 50}));
}

// "Lasso closed" outlives a new rectangle and Undo PLT: a right press with the Line
// tool still opens the context menu.
TEST(Tools, AClosedLassoKeepsTheLineToolsMenuAfterARectangleOrUndo) {
    // Both ways of losing the lasso run on a fresh document, since each leaves different selection
    // state behind.
    for (bool bUndo : {false, true}) {
        SCOPED_TRACE(bUndo ? "Undo PLT" : "rectangle");
        CCorvexaDoc doc;
        SmallDrawing(doc);
        ToolHarness h(doc);
        h.Tool(ViewTool::Line);
        // The square from 5 to 100 holds the start of the first path, shown at (30, 30), but not
        // that of the second at (420, 420). The extraction below therefore has one path to take
        // and does not take the whole drawing.
        for (auto [x, y] : {std::pair{5, 5}, {100, 5}, {100, 100}, {5, 100}}) h.Click(x, y);
        h.RightClick(5, 100);
        ASSERT_TRUE(h.view.GetSelection().LassoClosed());
        if (bUndo) {
            // AddPen works at the context point, which has to lie inside the selection; elsewhere
            // it would only show a message and there would be nothing to undo.
            h.view.SetContextPoint(CanvasPoint{50, 50});
            h.view.AddPen();
            ASSERT_NE(h.view.RemovedPens(), nullptr);
            h.view.UndoPlt();
            EXPECT_TRUE(doc.m_arrGroupPoints.empty());
        } else {
            h.Tool(ViewTool::Rectangle);
            h.Drag(200, 200, 250, 260);
            ASSERT_EQ(doc.m_arrGroupRects.size(), 1u);
        }
        h.Tool(ViewTool::Line);
        EXPECT_TRUE(h.RightClick(300, 300).bContextMenu);
        EXPECT_EQ(h.view.CurrentTool(), ViewTool::Arrow);
        // A Line press still starts a new lasso.
        h.Tool(ViewTool::Line);
        h.Click(10, 10);
        EXPECT_EQ(doc.m_arrGroupPoints.size(), 1u);
        // The first vertex of a new lasso clears the closed state, so from here a right press
        // would end the drawing rather than open the menu.
        EXPECT_FALSE(h.view.GetSelection().LassoClosed());
    }
}

TEST(Tools, LassoAutoScrollStartsTicksAndStopsOnTheFirstMoveBack) {
    CCorvexaDoc doc;
    // The first path starts at (310, 110) on the view, inside the lasso, and is the one previewed;
    // the second starts at (720, 520), well outside both the lasso and the 400 x 300 client area.
    MakeVectorDoc(doc, {{{290, 90}, {300, 100}}, {{700, 500}, {710, 500}}});
    ToolHarness h(doc, 400, 300);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{300, 100}, {390, 100}, {390, 150}, {300, 150}}) h.Click(x, y);
    h.RightClick(300, 150);
    h.Tool(ViewTool::AdjustLine);
    h.Move(350, 120);
    EXPECT_EQ(h.view.GetCursor(true), ViewCursor::Move);
    h.Press(350, 120);
    ASSERT_EQ(h.view.HitIndex(), 0);
    ASSERT_NE(h.view.GetSelection().PreviewPens(), nullptr);  // the path inside the lasso
    h.Move(370, 120);  // the box now reaches 410, past the right edge at 400
    EXPECT_TRUE(h.view.AutoScrolling());
    EXPECT_TRUE(h.bTimer);
    EXPECT_EQ(doc.m_arrGroupPoints[0], CDPoint(320, 100));
    // Each tick scrolls by 5 and moves the lasso by the same 5, so it keeps its place under the
    // resting pointer: 320 becomes 325, then 330.
    h.Tick();
    EXPECT_EQ(h.vp.sx, 5);
    EXPECT_EQ(doc.m_arrGroupPoints[0], CDPoint(325, 100));
    h.Tick();
    EXPECT_EQ(h.vp.sx, 10);
    h.Move(375, 120);  // further right: keeps running, the lasso stays with the timer
    EXPECT_TRUE(h.view.AutoScrolling());
    EXPECT_EQ(doc.m_arrGroupPoints[0], CDPoint(330, 100));
    // 372 is still to the right of 370, where the scrolling began. It counts as a move back
    // because it is compared with the latest pointer position, 375.
    h.Move(372, 120);  // the first move back stops it
    EXPECT_FALSE(h.view.AutoScrolling());
    EXPECT_FALSE(h.bTimer);
    h.Release(372, 120);
    EXPECT_FALSE(h.bTimer);
}

TEST(Tools, ARectangleMovedPastTheEdgeScrollsTheViewWithIt) {
    CCorvexaDoc doc;
    SmallDrawing(doc);
    ToolHarness h(doc, 400, 300);
    h.Tool(ViewTool::Rectangle);
    h.Drag(300, 100, 380, 150);
    h.Tool(ViewTool::AdjustRect);
    h.Press(340, 120);
    // The move of 20 puts the right edge at 380 + 20 = 400, equal to the client width. Touching
    // the edge does not scroll; only going past it does.
    h.Move(360, 120);  // right edge at 400: still inside
    EXPECT_FALSE(h.bTimer);
    h.Move(370, 120);  // right edge at 410: sticks out on the right
    EXPECT_TRUE(h.bTimer);
    h.Tick();
    EXPECT_EQ(h.vp.sx, 5);
    // The rectangle stood at 330 to 410 after the move, and the tick added the 5 pixels of scroll
    // to both sides.
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(335, 100, 415, 150));
    EXPECT_GE(h.view.GetScrollSizes().nTotalW, 415);  // the scroll range grew with it
    h.Release(370, 120);
    EXPECT_FALSE(h.bTimer);
}

// Blocks are numbered from 1 across both lists, rectangles first and then polygons, so removing a
// rectangle shifts the numbers of the polygons too.
TEST(Tools, RemoveBlockRenumbersTheLaterAssignments) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 800, 600);
    // Each group gets exactly one block, so losing block 2 empties group 2. An emptied group goes
    // back to default settings, which the method 9 set on the next line makes visible.
    for (int g = 1; g <= 4; ++g) doc.m_pParams[g].nBlockCount = 1;
    doc.m_pParams[2].nMethod = 9;
    ToolHarness h(doc);
    h.Tool(ViewTool::Rectangle);
    h.Drag(10, 10, 60, 60);
    h.Drag(100, 10, 150, 60);
    h.Drag(200, 10, 250, 60);
    h.Tool(ViewTool::Line);
    for (auto [x, y] : {std::pair{10, 100}, {60, 100}, {60, 150}}) h.Click(x, y);
    h.RightClick(60, 150);
    // Blocks 1 to 3 are the rectangles in the order drawn and block 4 is the triangle; each is
    // assigned to the group of the same number.
    h.view.Pairs() = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The previous right click closed the polygon, so this one can open the menu. It also records
    // the point by which RemoveBlock, which takes no argument, finds the second rectangle.
    ASSERT_TRUE(h.RightClick(120, 30).bContextMenu);
    h.view.RemoveBlock();
    ASSERT_EQ(doc.m_arrGroupRects.size(), 2u);
    EXPECT_EQ(doc.m_arrGroupRects[1].x1, 200);
    ASSERT_EQ(h.view.Pairs().size(), 3u);
    EXPECT_EQ(h.view.Pairs()[0].nBlock, 1);
    // Only block numbers close the gap; group numbers stay. {3, 3} becomes {2, 3} and {4, 4}
    // becomes {3, 4}.
    EXPECT_EQ(h.view.Pairs()[1].nBlock, 2);
    EXPECT_EQ(h.view.Pairs()[1].nGroup, 3);
    EXPECT_EQ(h.view.Pairs()[2].nBlock, 3);
    EXPECT_EQ(h.view.Pairs()[2].nGroup, 4);
    // The reset has to reach both the view's records and the document's, or the two would disagree
    // about the group.
    for (const ParamRecord* p : {&h.view.Params()[2], &doc.m_pParams[2]}) {
        EXPECT_EQ(p->nBlockCount, 0);
        EXPECT_EQ(p->nMethod, 5);
        EXPECT_EQ(p->nPrecision, 96);
        EXPECT_EQ(p->nDepthMost, 100);
    }
    // The polygon is removed the same way.
    h.RightClick(55, 110);
    h.view.RemoveBlock();
    EXPECT_TRUE(doc.m_arrGroupPointCounts.empty());
    EXPECT_EQ(h.view.Pairs().size(), 2u);
    // From its key, at the pointer: the first rectangle goes, the other keeps its group.
    h.view.RemoveBlockAt(CanvasPoint{30, 30}, h.vp);
    ASSERT_EQ(doc.m_arrGroupRects.size(), 1u);
    EXPECT_EQ(doc.m_arrGroupRects[0].x1, 200);
    ASSERT_EQ(h.view.Pairs().size(), 1u);
    EXPECT_EQ(h.view.Pairs()[0].nBlock, 1);
    EXPECT_EQ(h.view.Pairs()[0].nGroup, 3);
}

TEST(Tools, ToolCommandsAndTheArrowsLassoFromARectangle) {
    CCorvexaDoc doc;
    SmallDrawing(doc);
    ToolHarness h(doc);
    h.Tool(ViewTool::Rectangle);
    h.Drag(20, 20, 60, 50);
    // Made-up values that no selection here would produce, so finding them again proves that the
    // box was left alone and not worked out anew.
    h.view.GetSelection().SetRotateBox(CDRect(1, 2, 3, 4));
    h.Tool(ViewTool::Arrow);
    EXPECT_TRUE(doc.m_arrGroupRects.empty());
    EXPECT_EQ(doc.m_arrGroupPointCounts, std::vector<int32_t>{4});
    // The lasso takes the rectangle's corners clockwise on screen from the top left, and its copy
    // has to match point for point.
    const std::vector<CDPoint> corners{{20, 20}, {60, 20}, {60, 50}, {20, 50}};
    EXPECT_EQ(doc.m_arrGroupPoints, corners);
    EXPECT_EQ(h.view.GetSelection().LassoCopy(), corners);
    EXPECT_EQ(h.view.GetSelection().RotateBox(), CDRect(1, 2, 3, 4));  // the arrow keeps the box
    h.Tool(ViewTool::ZoomIn);
    EXPECT_EQ(h.view.GetSelection().RotateBox(), CDRect());
}

TEST(Tools, CursorsFollowTheToolAndTheDrags) {
    CCorvexaDoc doc;
    SmallDrawing(doc);
    ToolHarness h(doc);
    const std::pair<ViewTool, ViewCursor> table[] = {
        {ViewTool::Arrow, ViewCursor::Arrow},          {ViewTool::ZoomIn, ViewCursor::ZoomIn},
        {ViewTool::ZoomOut, ViewCursor::ZoomOut},      {ViewTool::Line, ViewCursor::Line},
        {ViewTool::Rectangle, ViewCursor::Rectangle},  {ViewTool::AdjustRect, ViewCursor::AdjustRect},
        {ViewTool::AdjustLine, ViewCursor::AdjustLine}};
    for (const auto& [tool, cursor] : table) {
        h.Tool(tool);
        EXPECT_EQ(h.view.GetCursor(true), cursor);
        EXPECT_EQ(h.view.GetCursor(false), ViewCursor::Arrow);
    }
    // The drag states outrank the tool: AdjustLine is still chosen from the loop, yet the rotate
    // cursor shows. Rotating stays set when the pivot drag is added below, so the pivot outranks
    // it in turn.
    h.view.GetSelection().SetRotating(true);
    EXPECT_EQ(h.view.GetCursor(true), ViewCursor::Rotate);
    h.view.GetSelection().SetDraggingPivot(true);
    EXPECT_EQ(h.view.GetCursor(true), ViewCursor::Pivot);
}

// A document that has been given neither a drawing nor a picture ignores drags, zoom clicks and
// the context menu alike, and no handler may change it.
TEST(Tools, DocumentsOfKindZeroReactToNoTool) {
    CCorvexaDoc doc;
    ToolHarness h(doc);
    h.Tool(ViewTool::Rectangle);
    h.Drag(10, 10, 100, 100);
    h.Tool(ViewTool::ZoomIn);
    h.Drag(10, 10, 10, 10);
    EXPECT_TRUE(doc.m_arrGroupRects.empty());
    EXPECT_EQ(h.view.Geometry().Zoom(), 1.0f);
    EXPECT_FALSE(h.RightClick(5, 5).bContextMenu);
}

TEST(Tools, DegenerateInputNeitherCrashesNorLeavesNaN) {
    CCorvexaDoc doc;
    SmallDrawing(doc);
    ToolHarness h(doc);
    // A lasso of one repeated point and one of collinear points.
    h.Tool(ViewTool::Line);
    for (int i = 0; i < 3; ++i) h.Click(40, 40);
    h.RightClick(40, 40);
    h.Tool(ViewTool::AdjustLine);
    // The press lands on a lasso without area, where bounds have zero width and height; any ratio
    // taken from them would divide by zero.
    h.Drag(40, 40, 80, 80);
    h.Tool(ViewTool::Line);
    for (int x : {10, 50, 90}) h.Click(x, 30);
    h.RightClick(90, 30);
    h.Tool(ViewTool::Arrow);
    h.Drag(50, 30, 60, 40);
    const IntPoint same[4] = {{30, 30}, {30, 30}, {30, 30}, {30, 30}};
    // An outline of one repeated point encloses nothing, so no path is extracted and the result is
    // 0.
    EXPECT_EQ(h.view.ExtractPathsToNewPen(same, 4), 0);
    // Scroll positions near the limits of the scroll range.
    h.vp.sx = h.vp.sy = kPixelLimit - 1000;
    h.Tool(ViewTool::Rectangle);
    h.Drag(10, 10, 500, 400);
    h.Tool(ViewTool::AdjustRect);
    // The rectangle's right side starts 500 beyond the scroll position, which is 1000 below
    // kPixelLimit. A full move of 600 would carry it 100 past the limit.
    h.Drag(100, 100, 700, 500, 8);
    // The harness passes a tick on whether or not the timer runs, so these also cover ticks that
    // arrive after the release.
    for (int i = 0; i < 5; ++i) h.Tick();
    for (const CDRect& rc : doc.m_arrGroupRects)
        for (double v : {rc.x1, rc.y1, rc.x2, rc.y2}) EXPECT_TRUE(std::isfinite(v));
    for (const CDPoint& p : doc.m_arrGroupPoints) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Tools, EnableRulesOfTheViewCommands) {
    CCorvexaDoc vec, bmp, none;
    SmallDrawing(vec);
    MakeBitmapDoc(bmp, 100, 100);
    CViewModel v(vec), b(bmp), n(none);
    v.OnInitialUpdate();
    b.OnInitialUpdate();
    n.OnInitialUpdate();
    // The return value tells whether the id is known at all, and bEnabled whether the command can
    // be used now. A disabled command still has to return true.
    auto enabled = [](const CViewModel& view, int nId) {
        CommandState s;
        EXPECT_TRUE(ViewCommandState(view, nId, s)) << nId;
        return s.bEnabled;
    };
    struct Rule {
        int nId;
        bool bVector, bBitmap, bNone;
    };
    const Rule rules[] = {{kCmdRestorePicture, true, true, true},  {kCmdWholeSettings, true, true, true},
                          {kCmdGroupSettings, false, true, false}, {kCmdCarveOut, true, true, true},
                          {kCmdMachineSetting, true, true, true},  {kCmdAddPen, true, false, false},
                          {kCmdUndoPlot, true, false, false},      {kCmdDeletePlot, true, false, false},
                          {kCmdMachineOperation, true, true, true}, {kCmdImportPlot, true, true, false},
                          {kCmdImportSettings, false, false, false}, {kCmdAdjustLine, false, false, false},
                          {kCmdAdjustSelection, false, false, false}, {kCmdFilePrint, true, true, true},
                          {kCmdRemoveBlock, true, true, true},     {kCmdArrowPointer, true, true, true}};
    for (const Rule& r : rules) {
        EXPECT_EQ(enabled(v, r.nId), r.bVector) << r.nId;
        EXPECT_EQ(enabled(b, r.nId), r.bBitmap) << r.nId;
        EXPECT_EQ(enabled(n, r.nId), r.bNone) << r.nId;
    }
    // Nothing is refreshed between these additions and the checks: the state is worked out from
    // the current lists at each call. The lone count without any points is enough for the line
    // command.
    bmp.m_arrGroupRects.emplace_back(0, 0, 10, 10);
    bmp.m_arrGroupPointCounts.push_back(3);
    b.PenColors().emplace_back();
    EXPECT_TRUE(enabled(b, kCmdAdjustSelection));
    EXPECT_TRUE(enabled(b, kCmdAdjustLine));
    EXPECT_TRUE(enabled(b, kCmdImportSettings));
    CommandState s;
    EXPECT_FALSE(ViewCommandState(v, 57600, s));
    // The context menu carries the same states.
    for (const ContextMenuItem& item : ContextMenuItems(b)) EXPECT_EQ(item.bEnabled, enabled(b, item.nId)) << item.nId;
    EXPECT_EQ(ContextMenuItems(b).size(), 17u);  // menu 136 and Apply material preset
}

// Each tool keeps its own drag; a drag left by choosing another tool ends at the
// next press, whichever tool takes it, and a drag chosen back before any press goes on.
TEST(Tools, ADragLeftForAnotherToolEndsAtTheNextPress) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 400, 300);
    // The held rectangle moves by 10 once and must then stay at 110 to 210 through everything that
    // follows.
    doc.m_arrGroupRects = {CDRect(100, 100, 200, 200)};
    ToolHarness h(doc);
    h.Tool(ViewTool::AdjustRect);
    h.Press(150, 150);
    h.Tool(ViewTool::Rectangle);
    h.Tool(ViewTool::AdjustRect);
    h.Move(160, 150);  // chosen back before any press: the drag goes on
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(110, 100, 210, 200));
    h.Tool(ViewTool::Rectangle);
    // This release goes to the rectangle tool, which has no drag of its own at that moment.
    h.Release(160, 150);
    h.Press(300, 250);  // a press of the rectangle tool ends the held rectangle's drag
    h.Tool(ViewTool::AdjustRect);
    // The index is already -1 before the pointer moves again, so the move and release below find
    // no rectangle to carry along.
    EXPECT_EQ(h.view.HitIndex(), -1);
    h.Move(320, 260);
    h.Release(320, 260);
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(110, 100, 210, 200));
}

}  // namespace
