// The view's geometry: first update, fitting, scroll sizes, zoom clicks, restore.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/document/corvexa_doc.h"
#include "engine/document/title.h"
#include "engine/text/interface_text.h"
#include "engine/view/view_model.h"
#include "support/builders.h"
#include "view_fixtures.h"

namespace {

// The expected outcome of one first update. From zoom 1 a vector drawing is halved until it fits
// 810 x 560 pixels, while a bitmap stays at 1 whatever its size.
struct FitCase {
    const char* pszName;
    DocKind nKind;        // document kind
    double dW, dH;        // largest drawing point (vector) or picture size (bitmap)
    float fZoom;          // zoom after the first update
    // Total width and height, then half of each, then a fiftieth of each, all truncated. The total
    // is the scaled drawing plus 40 pixels: 811 x 0.5 gives 405, so 445, then 222 and 8.
    ScrollSizes sizes;    // scroll sizes after it
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of FitCase.
// Failures then show the case's name instead of its raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.pszName; }

class FirstUpdate : public ::testing::TestWithParam<FitCase> {};

TEST_P(FirstUpdate, FitsAndSetsScrollSizes) {
    const FitCase& c = GetParam();
    CCorvexaDoc doc;
    // For DocKind::None neither builder runs, so the view gets a document just as it was
    // constructed.
    if (c.nKind == DocKind::Vector) MakeVectorDoc(doc, {{{0, 0}, {c.dW, c.dH}}});
    if (c.nKind == DocKind::Bitmap) MakeBitmapDoc(doc, static_cast<int>(c.dW), static_cast<int>(c.dH));
    CViewModel view(doc);
    view.OnInitialUpdate();
    EXPECT_FLOAT_EQ(view.Geometry().Zoom(), c.fZoom);
    EXPECT_FLOAT_EQ(view.Geometry().FitZoom(), c.nKind == DocKind::Vector ? c.fZoom : 1.0f);
    EXPECT_EQ(view.GetScrollSizes(), c.sizes);
}

INSTANTIATE_TEST_SUITE_P(
    View, FirstUpdate,
    ::testing::Values(FitCase{"empty_start_document", DocKind::None, 0, 0, 1.0f, {890, 640, 445, 320, 17, 12}},
                      FitCase{"vector_800x500_keeps_zoom_1", DocKind::Vector, 800, 500, 1.0f, {840, 540, 420, 270, 16, 10}},
                      FitCase{"vector_8000x4000_fits_at_1_16", DocKind::Vector, 8000, 4000, 1.0f / 16,
                              {540, 290, 270, 145, 10, 5}},
                      FitCase{"vector_811x561_is_at_the_limit", DocKind::Vector, 810, 560, 1.0f, {850, 600, 425, 300, 17, 12}},
                      FitCase{"vector_811_halves", DocKind::Vector, 811, 560, 0.5f, {445, 320, 222, 160, 8, 6}},
                      FitCase{"bitmap_1000x800", DocKind::Bitmap, 1000, 800, 1.0f, {1040, 840, 520, 420, 20, 16}}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(View, FirstUpdateTakesTheDrawingOver) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {10, 10}}, {{5, 5}, {6, 6}}});
    doc.m_pParams[3].fSpeed = 7.5f;
    // Kept before the update, which empties the document's pointer. Finding the same node in the
    // view afterwards shows that the list was moved, not copied.
    PenNode* pOld = doc.m_pPenList;
    CViewModel view(doc);
    view.OnInitialUpdate();
    EXPECT_EQ(doc.m_pPenList, nullptr);
    EXPECT_EQ(view.PenList(), pOld);
    EXPECT_TRUE(doc.m_arrPenColors.empty());
    ASSERT_EQ(view.PenColors().size(), 2u);
    EXPECT_EQ(view.PenColors()[1].nPen, 2u);
    EXPECT_EQ(view.Params()[3].fSpeed, 7.5f);
    // The extent is the largest coordinate over all pens: the first reaches 10, the second only 6.
    EXPECT_DOUBLE_EQ(view.Geometry().ExtentW(), 10.0);
    EXPECT_DOUBLE_EQ(view.Geometry().ExtentH(), 10.0);
}

TEST(View, BitmapFirstUpdateTakesPairsAndSetsTheImageRectangle) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 1000, 800);
    doc.m_arrGroupPairs.push_back(BlockGroupPair{1, 4});
    CViewModel view(doc);
    view.OnInitialUpdate();
    EXPECT_TRUE(doc.m_arrGroupPairs.empty());
    ASSERT_EQ(view.Pairs().size(), 1u);
    EXPECT_EQ(view.Pairs()[0].nGroup, 4);
    // The first update sets the right and bottom edges to the last pixel, 999 and 799, while the
    // extent stays the full 1000.
    EXPECT_EQ(view.Geometry().Image(), (ImageRect{0, 0, 999, 799}));
    EXPECT_DOUBLE_EQ(view.Geometry().ExtentW(), 1000.0);
    EXPECT_DOUBLE_EQ(view.Geometry().ScaledH(), 800.0);
}

TEST(View, AbsurdExtentsStillFinish) {
    CCorvexaDoc doc;
    // Even at the smallest zoom 1e300 is far outside the range of int, and converting such a
    // double to int is undefined. The halving has to stop at kMinZoom and the total has to be
    // limited before it is converted.
    MakeVectorDoc(doc, {{{0, 0}, {1e300, 1e300}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    EXPECT_GT(view.GetScrollSizes().nTotalW, 0);
    EXPECT_FLOAT_EQ(view.Geometry().Zoom(), kMinZoom);
}

TEST(View, CoordinatesTruncateAndKeepThePenMargin) {
    CCorvexaDoc doc;
    CViewModel view(doc);
    view.Geometry().SetZoom(0.5f);
    // Scaling truncates towards zero before the margin of 20 is added: -3.9 x 0.5 = -1.95 becomes
    // -1, then 19. Adding the margin first would give 18.
    EXPECT_EQ(view.PenPointToLogical(10.9, -3.9), (CanvasPoint{25, 19}));
    const ViewPort vp{30, 40, 500, 400};
    // These conversions leave the pen margin out: 100.9 x 0.5 truncates to 50, less the scroll
    // (30, 40) gives (20, 10). The way back, (20 + 30) / 0.5, yields 100, as the fraction is lost.
    EXPECT_EQ(view.ModelToClient(100.9, 100.9, vp), (CanvasPoint{20, 10}));
    const CDPoint m = view.ClientToModel(CanvasPoint{20, 10}, vp);
    EXPECT_DOUBLE_EQ(m.x, 100.0);
    EXPECT_DOUBLE_EQ(m.y, 100.0);
}

// Zoom clicks on a 1000 x 800 picture, each step from the state the last one left.
struct ZoomStep {
    bool bIn;
    float fZoom;
    ImageRect rc;
    double dScaledW;
};

TEST(View, ZoomClicksOnABitmapMoveTheImageRectangle) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 1000, 800);
    CViewModel view(doc);
    view.OnInitialUpdate();
    // The order matters, because the rectangle depends on the path taken. Going 1, 0.5, 1 ends at
    // 1000 x 800 and not at the 999 x 799 it started from.
    const ZoomStep steps[] = {
        {true, 2.0f, {0, 0, 1998, 1598}, 1000},  // at 1 or above the corner doubles
        {false, 1.0f, {0, 0, 999, 799}, 1000},    // from 2 the corner halves
        {false, 0.5f, {0, 0, 499, 399}, 500},     // from 1 the scaled size halves too
        {true, 1.0f, {0, 0, 1000, 800}, 1000},    // below 1 the rectangle is the scaled size
    };
    const ViewPort vp{0, 0, 4000, 4000};
    for (const ZoomStep& s : steps) {
        const ZoomResult r = view.ZoomClick(s.bIn, CanvasPoint{10, 10}, vp);
        EXPECT_TRUE(r.bChanged);
        EXPECT_FALSE(r.bScroll);  // the window is larger than the picture
        EXPECT_FLOAT_EQ(view.Geometry().Zoom(), s.fZoom);
        EXPECT_EQ(view.Geometry().Image(), s.rc);
        EXPECT_DOUBLE_EQ(view.Geometry().ScaledW(), s.dScaledW);
    }
}

struct ZoomScrollCase {
    const char* pszName;
    DocKind nKind;
    bool bIn;
    // The clicked spot is client plus scroll, (140, 90). A bitmap zoomed in gives 140 x 2 - 100 =
    // 180. A vector view scales only the part past the margin: (140 - 20) x 2 + 20 - 100 = 160.
    // Zooming out may give a negative target, which ZoomClick returns as it is.
    int nScrollX, nScrollY;  // expected scroll target for client (100, 60) at scroll (40, 30)
};
void PrintTo(const ZoomScrollCase& c, std::ostream* os) { *os << c.pszName; }

class ZoomScroll : public ::testing::TestWithParam<ZoomScrollCase> {};

TEST_P(ZoomScroll, KeepsTheClickedPointUnderThePointer) {
    const ZoomScrollCase& c = GetParam();
    CCorvexaDoc doc;
    if (c.nKind == DocKind::Bitmap) MakeBitmapDoc(doc, 2000, 2000);
    else MakeVectorDoc(doc, {{{0, 0}, {800, 500}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    // The bitmap is first brought to zoom 2, so the click under test takes it from 2 to 1. The
    // vector case goes from 1 to 0.5.
    if (c.nKind == DocKind::Bitmap && !c.bIn) view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 100, 100});
    const ZoomResult r = view.ZoomClick(c.bIn, CanvasPoint{100, 60}, ViewPort{40, 30, 300, 200});
    ASSERT_TRUE(r.bScroll);
    EXPECT_EQ(r.nScrollX, c.nScrollX);
    EXPECT_EQ(r.nScrollY, c.nScrollY);
    EXPECT_EQ(r.bErase, !c.bIn);
}

INSTANTIATE_TEST_SUITE_P(View, ZoomScroll,
                         ::testing::Values(ZoomScrollCase{"bitmap_in", DocKind::Bitmap, true, 180, 120},
                                           ZoomScrollCase{"vector_in", DocKind::Vector, true, 160, 100},
                                           ZoomScrollCase{"bitmap_out", DocKind::Bitmap, false, -30, -15},
                                           ZoomScrollCase{"vector_out", DocKind::Vector, false, -20, -5}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(View, ZoomingAVectorDocumentRebasesTheSelectionAndTheLasso) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {800, 500}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    // Selections include the pen margin in drawing units, 20 / zoom. From zoom 1 to 2 that shrinks
    // from 20 to 10, so coordinates lose 10 and stop at 0: 5 becomes 0 and 50 becomes 40.
    doc.m_arrGroupRects.push_back(CDRect(5, 50, 100, 100));
    doc.m_arrGroupPoints.push_back(CDPoint(30, 8));
    view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 300, 200});  // zoom 2: less 10, not below 0
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(0, 40, 90, 90));
    EXPECT_EQ(doc.m_arrGroupPoints[0], CDPoint(20, 0));
    view.ZoomClick(false, CanvasPoint{0, 0}, ViewPort{0, 0, 300, 200});  // zoom 1: plus 10
    // The stop at 0 is not undone: the left edge began at 5 and comes back as 10.
    EXPECT_EQ(doc.m_arrGroupRects[0], CDRect(10, 50, 100, 100));
}

TEST(View, RestorePictureAfterZoomingABitmap) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 1000, 800);
    CViewModel view(doc);
    view.OnInitialUpdate();
    view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 500, 500});
    view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 500, 500});
    view.RestorePicture();
    EXPECT_FLOAT_EQ(view.Geometry().Zoom(), 1.0f);
    // Restoring differs from the first update: the rectangle is the full 1000 x 800, and the
    // scroll total adds 20 pixels instead of 40.
    EXPECT_EQ(view.Geometry().Image(), (ImageRect{0, 0, 1000, 800}));
    EXPECT_EQ(view.GetScrollSizes(), (ScrollSizes{1020, 820, 510, 410, 20, 16}));
}

TEST(View, RestorePictureReturnsAVectorDocumentToItsFit) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {8000, 4000}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 500, 500});
    view.RestorePicture();
    EXPECT_FLOAT_EQ(view.Geometry().Zoom(), 1.0f / 16);
    // 8000 / 16 = 500 plus 20, where the first update gave 540.
    EXPECT_EQ(view.GetScrollSizes().nTotalW, 520);
}

TEST(View, ZoomInStopsBeforeTheScrollAreaOverflows) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 1000, 800);
    CViewModel view(doc);
    view.OnInitialUpdate();
    int nChanged = 0;
    // Adding the bool counts the clicks that changed the zoom. 1000 pixels doubled 22 times no
    // longer fit in an int, so later clicks must be refused well before the 64th.
    for (int i = 0; i < 64; ++i) nChanged += view.ZoomClick(true, CanvasPoint{0, 0}, ViewPort{0, 0, 500, 500}).bChanged;
    EXPECT_LT(nChanged, 64);
    EXPECT_GT(view.GetScrollSizes().nTotalW, 0);
}

struct TitleCase {
    const char* pszIn;
    const char* pszOut;
};

TEST(Title, CorvexPrefixBecomesDoc) {
    theInterfaceText.FillBuiltInTexts();
    // The prefix is matched in any letter case, but only at the start. After a match the rest is
    // put in lower case; without one the title keeps its capitals, as "aCorvex" and "Corv" do.
    const TitleCase cases[] = {
        {"Corvex1", "Doc1"},
        {"CORVEX12", "Doc12"},
        {"corvexSample.CARVE", "Docsample.carve"},
        {"aCorvex", "aCorvex"},
        {"drawing.plt", "drawing.plt"},
        {"Corv", "Corv"},
        {"", ""},
    };
    for (const TitleCase& c : cases) EXPECT_EQ(DocumentTitle(c.pszIn), c.pszOut) << c.pszIn;
}

}  // namespace
