// The rulers' ticks and labels, the view's millimetre scales and the real-size zoom.
#include "engine/view/view_rulers.h"

#include <gtest/gtest.h>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_fixtures.h"
#include "engine/view/view_model.h"

TEST(ViewRulers, LabelStepsAreOneTwoFiveAndLeaveRoom) {
    struct Case {
        double dPixelsPerMm, dLabel, dMinor;
    };
    const Case cases[] = {
        {3.78, 20.0, 2.0},     // real size on a 96 dpi screen: 20 mm labels, 2 mm ticks
        {6.0, 10.0, 1.0},      // exactly 60 pixels apart
        {1.0, 100.0, 10.0},
        {0.2, 500.0, 50.0},
        {100.0, 1.0, 0.1},
        {0.005, 20000.0, 2000.0},
        {60.0, 1.0, 0.1},
        {2.0, 50.0, 5.0},
        {1.5, 50.0, 5.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RulerLabelStep(c.dPixelsPerMm), c.dLabel) << c.dPixelsPerMm;
        EXPECT_DOUBLE_EQ(RulerMinorStep(c.dLabel, c.dPixelsPerMm), c.dMinor) << c.dPixelsPerMm;
        EXPECT_GE(c.dLabel * c.dPixelsPerMm, kRulerLabelGap);
        EXPECT_GE(c.dMinor * c.dPixelsPerMm, kRulerMinorGap);
    }
    EXPECT_EQ(RulerLabelStep(0.0), 0.0);
    EXPECT_EQ(RulerLabelStep(-1.0), 0.0);
}

TEST(ViewRulers, TicksFollowTheScroll) {
    // 4 pixels per mm, the drawing's -3 mm at pixel 0: labels every 20 mm, ticks every 2 mm,
    // a middle tick every 10 mm.
    const std::vector<RulerTick> ticks = RulerTicks(RulerScale{-3.0, 4.0}, 200);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().nPixel, 4);  // -2 mm
    std::vector<std::pair<int, std::string>> labels;
    int nMiddles = 0;
    for (const RulerTick& t : ticks) {
        if (t.kind == TickKind::kLabelled) labels.emplace_back(t.nPixel, t.strLabel);
        if (t.kind == TickKind::kMiddle) ++nMiddles;
        EXPECT_TRUE(t.kind == TickKind::kLabelled || t.strLabel.empty());
    }
    const std::vector<std::pair<int, std::string>> expected = {{12, "0"}, {92, "20"}, {172, "40"}};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(nMiddles, 2);  // 10 and 30 mm
    EXPECT_EQ(ticks.size(), 25u);  // -2 .. 46 mm by 2
    // Small steps keep their decimals, negative values their sign, without the locale.
    const std::vector<RulerTick> fine = RulerTicks(RulerScale{-1.0, 120.0}, 250);
    std::vector<std::string> fineLabels;
    for (const RulerTick& t : fine)
        if (t.kind == TickKind::kLabelled) fineLabels.push_back(t.strLabel);
    EXPECT_EQ(fineLabels, (std::vector<std::string>{"-1.0", "-0.5", "0.0", "0.5", "1.0"}));
    EXPECT_TRUE(RulerTicks(RulerScale{0.0, 0.0}, 100).empty());
    EXPECT_TRUE(RulerTicks(RulerScale{0.0, 4.0}, 0).empty());
    // However far out, a ruler draws a bounded number of ticks.
    EXPECT_LE(RulerTicks(RulerScale{1e12, 4.0}, 100000).size(), 4000u);
}

TEST(ViewRulers, ScalesOfTheViewInMillimetres) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {1016, 508}}});
    doc.m_dUnitsPerInch = 1016;
    CViewModel model(doc);
    model.OnInitialUpdate();
    model.Geometry().SetZoom(0.5f);  // 0.5 px per unit: 20 px per mm
    RulerScale x, y;
    ASSERT_TRUE(ViewRulerScales(model, ViewPort{100, 40, 600, 400}, &x, &y));
    EXPECT_NEAR(x.dPixelsPerMm, 20.0, 1e-9);
    EXPECT_NEAR(y.dPixelsPerMm, 20.0, 1e-9);
    // Pixel 0 is scroll position 100, the pen margin of 20 pixels in: 80 px = 4 mm.
    EXPECT_NEAR(x.dMmAtZero, 4.0, 1e-9);
    EXPECT_NEAR(y.dMmAtZero, 1.0, 1e-9);
    CCorvexaDoc empty;
    CViewModel none(empty);
    EXPECT_FALSE(ViewRulerScales(none, ViewPort{0, 0, 600, 400}, &x, &y));
}

TEST(ViewRulers, RealSizeZoom) {
    // A plot drawing of 1016 units per inch on a 96 ppi screen is at real size at zoom
    // 96 / 1016; a 300 dpi picture at 0.32.
    EXPECT_DOUBLE_EQ(RealSizeZoom(1016.0, 96.0), 96.0 / 1016.0);
    EXPECT_DOUBLE_EQ(RealSizeZoom(300.0, 96.0), 0.32);
    EXPECT_DOUBLE_EQ(RealSizePercent(96.0 / 1016.0, 1016.0, 96.0), 100.0);
    EXPECT_DOUBLE_EQ(RealSizePercent(0.64, 300.0, 96.0), 200.0);
    // Without a resolution, the zoom itself.
    EXPECT_EQ(RealSizeZoom(0.0, 96.0), 0.0);
    EXPECT_DOUBLE_EQ(RealSizePercent(0.5, 0.0, 96.0), 50.0);
    // Screens: the physical resolution in logical pixels, unless it is implausible.
    EXPECT_DOUBLE_EQ(ScreenPixelsPerInch(192.0, 2.0, 96.0), 96.0);
    EXPECT_DOUBLE_EQ(ScreenPixelsPerInch(109.0, 1.0, 96.0), 109.0);
    EXPECT_DOUBLE_EQ(ScreenPixelsPerInch(0.0, 1.0, 120.0), 120.0);   // no monitor size
    EXPECT_DOUBLE_EQ(ScreenPixelsPerInch(5000.0, 1.0, 0.0), 96.0);
}
