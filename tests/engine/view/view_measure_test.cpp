// Millimetres in the view: the pointer's place, the drawing's size and the pages of a
// print at real size.
#include "engine/view/view_measure.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"
#include "engine/view/view_fixtures.h"

TEST(ViewMeasure, PointerAndSizeInMillimetres) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {1016, 508}}});
    doc.m_dWidth = 1016;
    doc.m_dHeight = 508;
    CViewModel model(doc);
    model.OnInitialUpdate();
    model.Geometry().SetZoom(0.5f);
    CDPoint mm;
    // Pen (1016, 508) lies at 0.5 x 1016 + the pen margin, less the scroll.
    ASSERT_TRUE(PointerInMillimetres(model, CanvasPoint{508 + kPenMargin - 8, 254 + kPenMargin - 4}, ViewPort{8, 4, 600, 400}, &mm));
    EXPECT_NEAR(mm.x, 25.4, 1e-9);
    EXPECT_NEAR(mm.y, 12.7, 1e-9);
    ASSERT_TRUE(DrawingSizeInMillimetres(model.Doc(), &mm));
    EXPECT_NEAR(mm.x, 25.4, 1e-9);
    CCorvexaDoc empty;
    EXPECT_FALSE(DrawingSizeInMillimetres(empty, &mm));
    // The view's size is its extents, whatever an output run did to the document's size.
    doc.m_dWidth = 1036;
    ASSERT_TRUE(ViewDrawingSizeInMillimetres(model, &mm));
    EXPECT_NEAR(mm.x, 25.4, 1e-9);
    EXPECT_NEAR(mm.y, 12.7, 1e-9);
    CViewModel none(empty);
    EXPECT_FALSE(ViewDrawingSizeInMillimetres(none, &mm));
}

TEST(ViewMeasure, PrintTiles) {
    struct Case {
        CDPoint drawing, page;
        size_t nMax;
        size_t nPages;
        CDPoint last;  // the last page's corner
    };
    const Case cases[] = {
        {{100, 50}, {200, 280}, 64, 1, {0, 0}},
        {{200, 280}, {200, 280}, 64, 1, {0, 0}},          // exactly one page
        {{200.005, 280}, {200, 280}, 64, 1, {0, 0}},      // a sliver more: still one
        {{401, 300}, {200, 280}, 64, 6, {400, 280}},      // three across, two down, row by row
        {{1e6, 1e6}, {200, 280}, 64, 64, {63 * 200.0, 0}},  // the first pages of a huge drawing
    };
    for (const Case& c : cases) {
        const std::vector<CDPoint> tiles = PrintTiles(c.drawing, c.page, c.nMax);
        ASSERT_EQ(tiles.size(), c.nPages) << c.drawing.x;
        EXPECT_EQ(tiles.back(), c.last) << c.drawing.x;
    }
    for (const CDPoint& bad : {CDPoint(0, 10), CDPoint(10, -1), CDPoint(std::numeric_limits<double>::infinity(), 5)})
        EXPECT_TRUE(PrintTiles(bad, CDPoint(200, 280), 64).empty());
    EXPECT_TRUE(PrintTiles(CDPoint(10, 10), CDPoint(0, 280), 64).empty());
}
