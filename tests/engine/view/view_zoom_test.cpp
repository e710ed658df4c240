// Fit to Window and the zoom about a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"
#include "view_fixtures.h"

namespace {

// The drawing point under client point pt: pens sit 20 pixels off in a vector view.
CDPoint DrawingPointAt(const CViewModel& view, CanvasPoint pt, const ViewPort& vp, bool bVector) {
    const double m = bVector ? kPenMargin : 0.0;
    return CDPoint((pt.x + vp.sx - m) / view.Geometry().Zoom(), (pt.y + vp.sy - m) / view.Geometry().Zoom());
}

}  // namespace

TEST(ViewZoom, FitToWindowFillsTheClientArea) {
    struct Case {
        const char* pszName;
        bool bVector;
        double dW, dH;
        ViewPort vp;
    };
    for (const Case& c : {Case{"wide vector", true, 8000, 2000, {300, 100, 1000, 700}},
                          Case{"tall vector", true, 500, 4000, {0, 0, 1000, 700}},
                          Case{"small picture", false, 100, 50, {0, 0, 800, 600}},
                          Case{"large picture", false, 3000, 2400, {0, 0, 800, 600}}}) {
        CCorvexaDoc doc;
        if (c.bVector) MakeVectorDoc(doc, {{{0, 0}, {c.dW, c.dH}}});
        else MakeBitmapDoc(doc, static_cast<int>(c.dW), static_cast<int>(c.dH));
        CViewModel view(doc);
        view.OnInitialUpdate();
        const ZoomResult r = view.FitToWindow(c.vp);
        EXPECT_TRUE(r.bScroll) << c.pszName;
        EXPECT_EQ(r.nScrollX, 0) << c.pszName;
        EXPECT_EQ(r.nScrollY, 0) << c.pszName;
        const ScrollSizes& s = view.GetScrollSizes();
        // Everything shows, and one side fills the window to the pixel.
        EXPECT_LE(s.nTotalW, c.vp.cw) << c.pszName;
        EXPECT_LE(s.nTotalH, c.vp.ch) << c.pszName;
        EXPECT_TRUE(s.nTotalW >= c.vp.cw - 1 || s.nTotalH >= c.vp.ch - 1) << c.pszName << " " << s.nTotalW << "x" << s.nTotalH;
        if (!c.bVector) {
            EXPECT_EQ(view.Geometry().Image().right, TruncPixel(c.dW * view.Geometry().Zoom())) << c.pszName;
            EXPECT_DOUBLE_EQ(view.Geometry().ScaledW(), c.dW * view.Geometry().Zoom()) << c.pszName;
        }
        // The first fit by halving stays what Restore goes back to.
        view.RestorePicture();
        EXPECT_FLOAT_EQ(view.Geometry().Zoom(), c.bVector ? view.Geometry().FitZoom() : 1.0f) << c.pszName;
    }
}

TEST(ViewZoom, ZoomAboutKeepsThePointUnderThePointer) {
    for (bool bVector : {true, false}) {
        CCorvexaDoc doc;
        if (bVector) MakeVectorDoc(doc, {{{0, 0}, {20000, 15000}}});
        else MakeBitmapDoc(doc, 2000, 1500);
        CViewModel view(doc);
        view.OnInitialUpdate();
        ViewPort vp{0, 0, 800, 600};
        const CanvasPoint pt{500, 350};
        int nChecked = 0;
        for (float fFactor : {8.0f, 1.25f, 1.25f, 3.0f, 0.8f, 0.5f}) {
            const CDPoint before = DrawingPointAt(view, pt, vp, bVector);
            const ZoomResult r = view.ZoomAbout(view.Geometry().Zoom() * fFactor, pt, vp);
            ASSERT_TRUE(r.bChanged);
            ASSERT_TRUE(r.bScroll);
            const int nMaxX = view.GetScrollSizes().nTotalW - vp.cw, nMaxY = view.GetScrollSizes().nTotalH - vp.ch;
            if (r.nScrollX > 0 && r.nScrollY > 0 && r.nScrollX < nMaxX && r.nScrollY < nMaxY) {  // not held at an edge
                ++nChecked;
                vp.sx = r.nScrollX;
                vp.sy = r.nScrollY;
                const CDPoint after = DrawingPointAt(view, pt, vp, bVector);
                EXPECT_NEAR(after.x, before.x, 1.0 / view.Geometry().Zoom()) << bVector << " " << fFactor;
                EXPECT_NEAR(after.y, before.y, 1.0 / view.Geometry().Zoom()) << bVector << " " << fFactor;
            }
            vp.sx = r.nScrollX;
            vp.sy = r.nScrollY;
            EXPECT_LE(vp.sx, std::max(0, view.GetScrollSizes().nTotalW - vp.cw));
        }
        EXPECT_GE(nChecked, 4) << bVector;
    }
}

TEST(ViewZoom, ZoomStaysWithinItsLimits) {
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {1000, 1000}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    const ViewPort vp{0, 0, 800, 600};
    view.ZoomAbout(1e30f, CanvasPoint{10, 10}, vp);
    EXPECT_LE(view.GetScrollSizes().nTotalW, 1000000000);
    EXPECT_GT(view.Geometry().Zoom(), 1000.0f);
    view.ZoomAbout(0.0f, CanvasPoint{10, 10}, vp);
    EXPECT_FLOAT_EQ(view.Geometry().Zoom(), kMinZoom);
    EXPECT_FALSE(view.ZoomAbout(kMinZoom / 2, CanvasPoint{10, 10}, vp).bChanged);
    EXPECT_FALSE(view.ZoomAbout(std::numeric_limits<float>::quiet_NaN(), CanvasPoint{10, 10}, vp).bChanged);
}

TEST(ViewZoom, SelectionsKeepTheirPlaceOnThePens) {
    // A selection rectangle drawn around pen point (100, 100) stays around it.
    CCorvexaDoc doc;
    MakeVectorDoc(doc, {{{0, 0}, {1000, 1000}}});
    CViewModel view(doc);
    view.OnInitialUpdate();
    const double z0 = view.Geometry().Zoom();
    doc.m_arrGroupRects.push_back(CDRect(100 + kPenMargin / z0, 100 + kPenMargin / z0, 200 + kPenMargin / z0, 200 + kPenMargin / z0));
    view.ZoomAbout(view.Geometry().Zoom() * 3.0f, CanvasPoint{0, 0}, ViewPort{0, 0, 800, 600});
    const double z1 = view.Geometry().Zoom();
    EXPECT_NEAR(doc.m_arrGroupRects[0].x1 * z1, 100 * z1 + kPenMargin, 1e-6);
    EXPECT_NEAR(doc.m_arrGroupRects[0].y2 * z1, 200 * z1 + kPenMargin, 1e-6);
}
