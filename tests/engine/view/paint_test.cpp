// The view's painting rules, recorded through a Canvas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"
#include "recording_canvas.h"
#include "view_fixtures.h"

namespace {

struct FillCase {
    const char* pszName;
    uint8_t nMethod;
    bool bClosed;  // the outline ends where it starts
    bool bFilled;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.pszName; }

class PenFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(PenFill, FillsOnlyClosedOutlinesOfTheFillMethods) {
    const FillCase& c = GetParam();
    CCorvexaDoc doc;
    if (c.bClosed) MakeVectorDoc(doc, {{{0, 0}, {100, 0}, {100, 50}, {0, 0}}});
    else MakeVectorDoc(doc, {{{0, 0}, {100, 0}, {100, 50}, {0, 10}}});
    doc.m_pParams[1].nMethod = c.nMethod;
    CViewModel view(doc);
    view.OnInitialUpdate();
    RecordingCanvas canvas;
    view.Paint(canvas, ViewPort{0, 0, 400, 300});
    const auto lines = canvas.Of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.size(), 4u);
    EXPECT_EQ(lines[0].points[0], (CanvasPoint{20, 20}));  // the 20-pixel pen margin
    const auto fills = canvas.Of("fill-polygons");
    ASSERT_EQ(fills.size(), c.bFilled ? 1u : 0u);
    if (c.bFilled) {
        EXPECT_EQ(fills[0].values, (std::vector<int>{1, 3}));  // colour 1, one polygon of three corners
        EXPECT_EQ(fills[0].points[1], (CanvasPoint{120, 20}));
    }
}

INSTANTIATE_TEST_SUITE_P(View, PenFill,
                         ::testing::Values(FillCase{"method_9_closed", 9, true, true},
                                           FillCase{"method_12_closed", 12, true, true},
                                           FillCase{"method_6_closed", 6, true, false},
                                           FillCase{"method_9_open", 9, false, false}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(Paint, ZeroLengthPathIsOnePixel) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {300, 200}}, {{10.6, 7.9}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    RecordingCanvas canvas;
    view.Paint(canvas, ViewPort{3, 2, 400, 300});
    const auto pixels = canvas.Of("pixel");
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].values, (std::vector<int>{10 - 3 + 20, 7 - 2 + 20, 2}));
}

TEST(Paint, AbsurdCoordinatesStayInsideThePixelRange) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{-1e300, -1e300}, {1e300, 5}, {0, 1e300}, {-1e300, -1e300}}});
    doc.m_pParams[1].nMethod = 9;
    CViewModel view(doc);
    view.OnInitialUpdate();
    RecordingCanvas canvas;
    view.Paint(canvas, ViewPort{1000000000, 1000000000, 400, 300});
    for (const CanvasCall& call : canvas.calls)
        for (const CanvasPoint& p : call.points) {
            EXPECT_LT(std::abs(static_cast<long long>(p.x)), 1LL << 31);
            EXPECT_LT(std::abs(static_cast<long long>(p.y)), 1LL << 31);
        }
    EXPECT_EQ(canvas.Of("fill-polygons").size(), 1u);
}

TEST(Paint, PenWithoutColourEntryIsBlack) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {10, 10}}});
    MakePen(&doc.m_pPenList, 5, {{0, 0}, {20, 5}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    RecordingCanvas canvas;
    view.Paint(canvas, ViewPort{0, 0, 400, 300});
    const auto pens = canvas.Of("pen");
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[1].values[0], 0);
}

TEST(Paint, EmptyDocumentOnlyErases) {
    CCorvexaDoc doc;
    CViewModel view(doc);
    view.OnInitialUpdate();
    RecordingCanvas canvas;
    view.Paint(canvas, ViewPort{0, 0, 400, 300});
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].strOp, "fill");
    EXPECT_EQ(canvas.calls[0].values, (std::vector<int>{0, 0, 400, 300, 0xFFFFFF}));
}

struct HandleCase {
    const char* pszName;
    int nW, nH;                          // rectangle size on screen, pixels
    std::vector<CanvasPoint> handles;    // top-left corners of the handles drawn
};
void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.pszName; }

class Handles : public ::testing::TestWithParam<HandleCase> {};

TEST_P(Handles, FollowTheRectangleSize) {
    const HandleCase& c = GetParam();
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {10, 10}}});
    doc.m_arrGroupRects.push_back(CDRect(100, 100, 100 + c.nW, 100 + c.nH));
    CViewModel view(doc);
    view.OnInitialUpdate();
    RecordingCanvas canvas;
    view.DrawBlockRects(canvas, ViewPort{0, 0, 400, 300}, 0, 0);
    std::vector<CanvasPoint> drawn;
    for (const CanvasCall& call : canvas.Of("box")) {
        EXPECT_EQ(call.values[2], 10);
        EXPECT_EQ(call.values[5], 0x00FF00);
        drawn.push_back(CanvasPoint{call.values[0], call.values[1]});
    }
    EXPECT_EQ(drawn, c.handles);
    const auto outline = canvas.Of("polyline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].points.size(), 5u);
    EXPECT_EQ(canvas.Of("pen").back().values, (std::vector<int>{0xFF0000, 1}));  // dotted blue
}

INSTANTIATE_TEST_SUITE_P(
    View, Handles,
    ::testing::Values(HandleCase{"15x15_top_left_only", 15, 15, {{100, 100}}},
                      HandleCase{"20x10_two_corners", 20, 10, {{100, 100}, {110, 100}}},
                      HandleCase{"9x50_none", 9, 50, {}},
                      HandleCase{"22x22_four_corners", 22, 22, {{100, 100}, {112, 112}, {112, 100}, {100, 112}}},
                      HandleCase{"40x40_all_eight", 40, 40,
                                 {{100, 100}, {130, 130}, {130, 100}, {100, 130}, {115, 100}, {115, 130},
                                  {100, 115}, {130, 115}}}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(Paint, PolygonBeingDrawnStaysOpenWithItsRubberSegment) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 200, 200);
    doc.m_arrGroupPoints = {CDPoint(10, 10), CDPoint(50, 10), CDPoint(50, 50), CDPoint(1, 1), CDPoint(5, 1)};
    doc.m_arrGroupPointCounts = {3, 2};
    CViewModel view(doc);
    view.OnInitialUpdate();
    view.SetCurrentTool(ViewTool::Line);
    view.GetSelection().SetPolyPoints(2);
    view.SetPointer(CanvasPoint{}, CanvasPoint{70, 80}, false);
    RecordingCanvas canvas;
    view.DrawBlockPolygons(canvas, ViewPort{0, 0, 300, 300}, 0, 0);
    const auto polys = canvas.Of("polyline");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].points.size(), 4u);  // closed
    EXPECT_EQ(polys[1].points.size(), 2u);  // open
    const auto lines = canvas.Of("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].values, (std::vector<int>{5, 1, 70, 80}));
}

TEST(Paint, RubberBandOnlyWhileTheButtonIsDown) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {10, 10}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    view.SetCurrentTool(ViewTool::Rectangle);
    view.SetPointer(CanvasPoint{5, 6}, CanvasPoint{50, 60}, false);
    RecordingCanvas idle;
    view.DrawToolOverlay(idle, 0, 0);
    EXPECT_TRUE(idle.calls.empty());
    view.SetPointer(CanvasPoint{5, 6}, CanvasPoint{50, 60}, true);
    RecordingCanvas dragging;
    view.DrawToolOverlay(dragging, 0, 0);
    const auto band = dragging.Of("polyline");
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].points[2], (CanvasPoint{50, 60}));
    view.SetCurrentTool(ViewTool::Line);
    RecordingCanvas line;
    view.DrawToolOverlay(line, 0, 0);
    EXPECT_TRUE(line.calls.empty());
}

TEST(Paint, RotationBoxHidesBlocksAndShowsItsMarks) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {10, 10}}});
    doc.m_arrGroupRects.push_back(CDRect(0, 0, 50, 50));
    CViewModel view(doc);
    view.OnInitialUpdate();
    view.GetSelection().SetRotateBoxShown(true);
    view.GetSelection().SetRotateBox(CDRect(10, 20, 110, 220));
    view.GetSelection().SetPivot(CDPoint(60, 120));
    RecordingCanvas canvas;
    view.Paint(canvas, ViewPort{0, 0, 400, 300});
    EXPECT_TRUE(canvas.Of("box").empty());
    const auto marks = canvas.Of("mark");
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[0].values, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(marks[2].values, (std::vector<int>{2, 96, 206}));
    EXPECT_EQ(marks[4].values, (std::vector<int>{4, 53, 113}));
    view.GetSelection().SetRotating(true);
    RecordingCanvas rotating;
    view.Paint(rotating, ViewPort{0, 0, 400, 300});
    EXPECT_EQ(rotating.Of("mark").size(), 1u);
}

struct BitmapCase {
    const char* pszName;
    int nZoomIns;              // zoom clicks from 1.0 (negative: zoom out)
    ViewPort vp;
    std::vector<int> picture;  // source x, y, w, h, destination x, y, w, h
};
void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.pszName; }

class BitmapPaint : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapPaint, StretchesOnlyTheVisibleWholePixels) {
    const BitmapCase& c = GetParam();
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 1000, 800);
    CViewModel view(doc);
    view.OnInitialUpdate();
    for (int i = 0; i < c.nZoomIns; ++i) view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 10000, 10000});
    for (int i = 0; i < -c.nZoomIns; ++i) view.ZoomClick(false, CanvasPoint{0, 0}, ViewPort{0, 0, 10000, 10000});
    RecordingCanvas canvas;
    view.Paint(canvas, c.vp);
    ASSERT_GE(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].values, (std::vector<int>{0, 0, c.vp.cw, c.vp.ch, 0x808080}));
    const auto pic = canvas.Of("picture");
    ASSERT_EQ(pic.size(), 1u);
    EXPECT_EQ(pic[0].values, c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    View, BitmapPaint,
    ::testing::Values(
        // The whole picture fits: right and bottom are the image rectangle's.
        BitmapCase{"zoom_1_whole", 0, {0, 0, 1200, 900}, {0, 0, 999, 799, 0, 0, 999, 799}},
        // Zoom 4 scrolled to (6, 3): the area starts at the whole pixel (4, 0).
        BitmapCase{"zoom_4_scrolled", 2, {6, 3, 401, 301}, {1, 0, 101, 77, -2, -3, 404, 308}},
        // Zoom 1/2: half the pixels, no remainders.
        BitmapCase{"zoom_half", -1, {0, 0, 1200, 900}, {0, 0, 998, 798, 0, 0, 499, 399}}),
    [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace

namespace {

// At a zoom between whole numbers, image pixel i starts at trunc(i zoom) on the scroll
// area whatever the scroll position, so the picture does not shift under the blocks
// as it scrolls.
TEST(View, APictureAtAFractionalZoomKeepsItsPlaceWhileScrolling) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 1000, 800);
    CViewModel view(doc);
    view.OnInitialUpdate();
    view.ZoomAbout(2.5f, CanvasPoint{0, 0}, ViewPort{0, 0, 400, 300});
    ASSERT_FLOAT_EQ(view.Geometry().Zoom(), 2.5f);
    for (const int s : {0, 1, 2, 3, 4, 7, 251, 2490}) {
        RecordingCanvas canvas;
        view.Paint(canvas, ViewPort{s, s / 2, 400, 300});
        const auto pic = canvas.Of("picture");
        ASSERT_EQ(pic.size(), 1u) << s;
        const std::vector<int>& v = pic[0].values;  // source x, y, w, h, destination x, y, w, h
        EXPECT_EQ(v[4], static_cast<int>(v[0] * 2.5) - s) << s;
        EXPECT_EQ(v[5], static_cast<int>(v[1] * 2.5) - s / 2) << s;
        EXPECT_EQ(v[6], static_cast<int>((v[0] + v[2]) * 2.5) - static_cast<int>(v[0] * 2.5)) << s;
        EXPECT_EQ(v[7], static_cast<int>((v[1] + v[3]) * 2.5) - static_cast<int>(v[1] * 2.5)) << s;
        EXPECT_LE(v[4], 0);  // the client area is covered
        EXPECT_GE(v[4] + v[6], std::min(400, 2500 - s));
    }
}

}  // namespace
