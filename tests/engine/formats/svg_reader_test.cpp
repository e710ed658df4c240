// SVG drawings opened through the document opener with the QtSvg renderer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "engine/formats/project_file.h"
#include "engine/formats/pen_walk.h"
#include "engine/formats/svg_plan.h"
#include "engine/formats/svg_reader.h"
#include "engine/model/pen_list.h"
#include "engine/params/record_extras.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/interface_msg.h"
#include "engine/text/interface_text.h"
#include "gui/svg_renderer_qt.h"
#include "support/temp_dir.h"

namespace {

constexpr double kMm = 40.0;  // plotter units per millimetre

struct Pt {
    double x, y;
};
struct Outline {
    int nPen;
    bool bClosed;
    std::vector<Pt> pts;  // the start point, then every segment's end point
};

// The outlines of a pen list, in ring order.
std::vector<Outline> Outlines(const PenNode* pHead) {
    std::vector<Outline> out;
    if (pHead == nullptr) return out;
    const PenNode* pPen = pHead;
    do {
        const PathNode* pPath = pPen->pFirstPath;
        do {
            Outline o{pPen->nPen, pPath->bClosed != 0, {}};
            const SegNode* s = pPath->pFirstSeg;
            o.pts.push_back({s->x1, s->y1});
            do {
                o.pts.push_back({s->x2, s->y2});
                s = s->pNext;
            } while (s != pPath->pFirstSeg);
            out.push_back(std::move(o));
            pPath = pPath->pNext;
        } while (pPath != pPen->pFirstPath);
        pPen = pPen->pNext;
    } while (pPen != pHead);
    return out;
}

double SegDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Farthest any vertex of a lies from the segments of b.
double FarthestFrom(const std::vector<Outline>& a, const std::vector<Outline>& b) {
    double worst = 0;
    for (const Outline& oa : a)
        for (const Pt& p : oa.pts) {
            double best = INFINITY;
            for (const Outline& ob : b)
                for (size_t i = 1; i < ob.pts.size(); ++i) best = std::min(best, SegDistance(p, ob.pts[i - 1], ob.pts[i]));
            worst = std::max(worst, best);
        }
    return worst;
}

bool HasVertex(const Outline& o, Pt p, double tol = 0.01) {
    for (const Pt& q : o.pts)
        if (std::abs(q.x - p.x) < tol && std::abs(q.y - p.y) < tol) return true;
    return false;
}

class SvgTest : public ::testing::Test {
protected:
    void SetUp() override { InstallSvgRenderer(); }

    // Opens a fixture of tests/fixtures/svg (or any path) as the program does.
    bool Open(const std::string& strName, CCorvexaDoc& doc) {
        const std::string strPath = strName.front() == '/' ? strName : std::string(CORVEXA_FIXTURES) + "/svg/" + strName;
        return OpenDocumentFile(doc, strPath, m_prompts);
    }

    TempDataDir m_data;
    QuietPrompts m_prompts;
};

TEST(SvgFileName, EndingsWithoutRegardToCase) {
    for (const char* p : {"a.svg", "/x/B.SVG", "c.svgz", "d.SvgZ", ".svg"}) EXPECT_TRUE(IsSvgFileName(p)) << p;
    for (const char* p : {"a.svg.plt", "svg", "b.svgx", "", "c.sv"}) EXPECT_FALSE(IsSvgFileName(p)) << p;
}

TEST(SvgViewportTable, UnitsViewBoxAndAspect) {
    struct {
        const char *w, *h, *vb, *par;
        double a, d, e, f;  // plotter units
    } const kCases[] = {
        {"100mm", "50mm", "0 0 100 50", "", 40, 40, 0, 0},
        {"10cm", "5cm", "0 0 100 50", "", 40, 40, 0, 0},
        {"2in", "1in", "0 0 2 1", "", 1016, 1016, 0, 0},
        {"72pt", "72pt", "0 0 1 1", "", 1016, 1016, 0, 0},
        {"6pc", "6pc", "0 0 1 1", "", 1016, 1016, 0, 0},
        {"96px", "96", "0 0 96 96", "", 1016.0 / 96, 1016.0 / 96, 0, 0},
        {"100mm", "50mm", "", "", 1016.0 / 96, 1016.0 / 96, 0, 0},     // no viewBox: user units are pixels
        {"", "", "10 20 96 48", "", 1016.0 / 96, 1016.0 / 96, -10 * 1016.0 / 96, -20 * 1016.0 / 96},
        {"100mm", "50mm", "0 0 100 100", "none", 40, 20, 0, 0},      // stretched
        {"100mm", "50mm", "0 0 100 100", "", 20, 20, 25 * 40, 0},     // meet, centred
        {"100mm", "50mm", "0 0 100 100", "xMinYMin meet", 20, 20, 0, 0},
        {"100mm", "50mm", "0 0 100 100", "xMidYMid slice", 40, 40, 0, -25 * 40},
        {"100mm", "", "0 0 100 50", "", 40, 40, 0, 0},                // height from the view box
    };
    for (const auto& c : kCases) {
        SvgViewport vp;
        ASSERT_TRUE(SvgRootViewport(c.w, c.h, c.vb, c.par, vp)) << c.w << " " << c.vb;
        EXPECT_NEAR(vp.dA, c.a, 1e-9) << c.w << " " << c.vb << " " << c.par;
        EXPECT_NEAR(vp.dD, c.d, 1e-9) << c.w << " " << c.vb << " " << c.par;
        EXPECT_NEAR(vp.dE, c.e, 1e-9) << c.w << " " << c.vb << " " << c.par;
        EXPECT_NEAR(vp.dF, c.f, 1e-9) << c.w << " " << c.vb << " " << c.par;
    }
    // A size of no length refuses the drawing; one that cannot be read counts as not given.
    SvgViewport vp, absent;
    for (const char* w : {"-5mm", "0", "0mm"}) EXPECT_FALSE(SvgRootViewport(w, "10mm", "0 0 10 10", "", vp)) << w;
    ASSERT_TRUE(SvgRootViewport("", "10mm", "0 0 10 10", "", absent));
    for (const char* w : {"1e400mm", "NaN", "5furlong", "auto"}) {
        ASSERT_TRUE(SvgRootViewport(w, "10mm", "0 0 10 10", "", vp)) << w;
        EXPECT_EQ(vp.dA, absent.dA) << w;
    }
}

TEST_F(SvgTest, RectangleInMillimetres) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("rect_mm.svg", doc));
    EXPECT_EQ(doc.m_nDocKind, DocKind::Vector);
    EXPECT_EQ(doc.m_dUnitsPerInch, 1016);
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 20 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dHeight, 10 * kMm);
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_TRUE(o[0].bClosed);
    ASSERT_EQ(o[0].pts.size(), 5u);
    for (Pt p : {Pt{0, 0}, Pt{800, 0}, Pt{800, 400}, Pt{0, 400}}) EXPECT_TRUE(HasVertex(o[0], p)) << p.x << "," << p.y;
    ASSERT_EQ(doc.m_arrPenColors.size(), 1u);
    EXPECT_EQ(doc.m_arrPenColors[0].crColor, 0u);
}

TEST_F(SvgTest, PathWithEveryCommand) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("path_commands.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_TRUE(o[0].bClosed);
    // The end point of every command, in millimetres; the drawing's box starts at (10, 10).
    const Pt kEnds[] = {{10, 10}, {20, 10}, {30, 10}, {30, 20}, {40, 20}, {50, 20}, {50, 30}, {60, 30}, {70, 30},
                        {90, 30}, {90, 50}, {70, 50}, {50, 50}, {40, 60}, {30, 50}, {20, 40}, {10, 40}};
    for (Pt p : kEnds) EXPECT_TRUE(HasVertex(o[0], {(p.x - 10) * kMm, (p.y - 10) * kMm})) << p.x << "," << p.y;
    // The two arcs run below their chords on circles of 10 mm about (80, 50) and (60, 50).
    int nOnArcs = 0;
    for (const Pt& q : o[0].pts) {
        const double x = q.x / kMm + 10, y = q.y / kMm + 10;
        if (y <= 50.001 || x < 50 || x > 90) continue;
        const double cx = x > 70 ? 80 : 60;
        EXPECT_NEAR(std::hypot(x - cx, y - 50), 10, 0.01) << x << "," << y;
        ++nOnArcs;
    }
    EXPECT_GT(nOnArcs, 20);
    // Curves are cut finely but not wastefully.
    EXPECT_LT(o[0].pts.size(), 400u);
}

TEST_F(SvgTest, NestedGroupTransforms) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("group_transform.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 2u);
    // translate(10,10) scale(2) rotate(90) takes the 5 x 2 rectangle to x 6..10, y 10..20.
    const Outline& r = o[0].pts.size() == 5 && HasVertex(o[0], {240, 400}) ? o[0] : o[1];
    for (Pt p : {Pt{6, 10}, Pt{10, 10}, Pt{10, 20}, Pt{6, 20}}) EXPECT_TRUE(HasVertex(r, {p.x * kMm, p.y * kMm}));
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 10 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dHeight, 20 * kMm);
}

TEST_F(SvgTest, UseOfASymbol) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("use_symbol.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 2u);
    double minX[2];
    for (int i = 0; i < 2; ++i) {
        minX[i] = INFINITY;
        for (const Pt& p : o[static_cast<size_t>(i)].pts) minX[i] = std::min(minX[i], p.x);
    }
    EXPECT_DOUBLE_EQ(std::abs(minX[1] - minX[0]), 20 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 24 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dHeight, 3 * kMm);
}

// A symbol's view box is mapped onto the use's x, y, width and height: stretched
// (preserveAspectRatio none, a use before its symbol), met and centred, after the
// use's own transform; a width of 0 hides the use.
TEST_F(SvgTest, UseOfASymbolWithViewBox) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("symbol_viewbox.svg", doc));
    struct Box {
        int nPen;
        double x0, y0, x1, y1;  // millimetres
    };
    std::vector<Box> boxes;
    for (const Outline& o : Outlines(doc.m_pPenList)) {
        Box b{o.nPen, INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const Pt& p : o.pts) {
            b.x0 = std::min(b.x0, p.x / kMm);
            b.y0 = std::min(b.y0, p.y / kMm);
            b.x1 = std::max(b.x1, p.x / kMm);
            b.y1 = std::max(b.y1, p.y / kMm);
        }
        boxes.push_back(b);
    }
    const Box kExpected[] = {{1, 60, 0, 80, 40}, {2, 0, 0, 20, 20}, {2, 40, 20, 60, 40}};
    ASSERT_EQ(boxes.size(), std::size(kExpected));
    for (const Box& e : kExpected) {
        const bool bFound = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
            return b.nPen == e.nPen && std::abs(b.x0 - e.x0) < 1e-6 && std::abs(b.y0 - e.y0) < 1e-6 &&
                   std::abs(b.x1 - e.x1) < 1e-6 && std::abs(b.y1 - e.y1) < 1e-6;
        });
        EXPECT_TRUE(bFound) << e.x0 << "," << e.y0 << " " << e.x1 << "," << e.y1;
    }
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 80 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dHeight, 40 * kMm);
}

TEST_F(SvgTest, CircleAndEllipseWithinTolerance) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("circle_ellipse.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 2u);
    // Back to millimetres about each centre: circle r 40 at (50, 50), ellipse 30 x 10 at (150, 50).
    struct {
        double cx, cy, rx, ry;
    } const kShapes[] = {{50, 50, 40, 40}, {150, 50, 30, 10}};
    for (size_t k = 0; k < 2; ++k) {
        const Outline& e = o[k];
        EXPECT_TRUE(e.bClosed);
        const auto& s = kShapes[e.nPen - 1];
        auto level = [&](Pt p) {
            const double x = p.x / kMm + 10 - s.cx, y = p.y / kMm + 10 - s.cy;
            return std::hypot(x / s.rx, y / s.ry);
        };
        double worstChord = 0;
        for (size_t i = 0; i < e.pts.size(); ++i) {
            EXPECT_NEAR(level(e.pts[i]), 1.0, 1e-9);
            if (i == 0) continue;
            const Pt m{(e.pts[i - 1].x + e.pts[i].x) / 2, (e.pts[i - 1].y + e.pts[i].y) / 2};
            worstChord = std::max(worstChord, (1.0 - level(m)) * std::min(s.rx, s.ry));
        }
        EXPECT_LE(worstChord, 0.01);   // millimetres
        EXPECT_GT(worstChord, 0.001);  // and not cut far finer than asked
    }
}

TEST_F(SvgTest, StrokeColoursBecomePensInOrder) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("two_colors.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    // Red (stroked, filled yellow), blue by class, green filled only, red again.
    ASSERT_EQ(o.size(), 4u);
    int nPaths[4] = {};
    for (const Outline& e : o) ++nPaths[e.nPen];
    EXPECT_EQ(nPaths[1], 2);
    EXPECT_EQ(nPaths[2], 1);
    EXPECT_EQ(nPaths[3], 1);
    ASSERT_EQ(doc.m_arrPenColors.size(), 3u);
    EXPECT_EQ(doc.m_arrPenColors[0].crColor, MakeColor(255, 0, 0));
    EXPECT_EQ(doc.m_arrPenColors[1].crColor, MakeColor(0, 0, 255));
    EXPECT_EQ(doc.m_arrPenColors[2].crColor, MakeColor(0, 255, 0));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(doc.m_arrPenColors[i].nPen, i + 1);
}

TEST_F(SvgTest, ViewBoxStretchedUnevenly) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("viewbox_stretch.svg", doc));
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 100 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dHeight, 50 * kMm);
    // The circle becomes an ellipse of 50 x 25 mm.
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 2u);
    double w = 0, h = 0;
    for (const Outline& e : o) {
        if (e.pts.size() <= 5) continue;
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (const Pt& p : e.pts) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        w = x1 - x0, h = y1 - y0;
    }
    EXPECT_NEAR(w, 50 * kMm, kSvgTolerance);
    EXPECT_NEAR(h, 25 * kMm, kSvgTolerance);
}

TEST_F(SvgTest, HiddenElementsAndClipGeometryLeftOut) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("hidden.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 20 * kMm);
    EXPECT_DOUBLE_EQ(doc.m_dHeight, 20 * kMm);
}

TEST_F(SvgTest, TextAsOutlines) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open("text.svg", doc));
    const auto o = Outlines(doc.m_pPenList);
    // "I" is one contour, "O" two.
    ASSERT_EQ(o.size(), 3u);
    for (const Outline& e : o) EXPECT_TRUE(e.bClosed);
    // Capitals of a 10 mm font stand about 7.3 mm high.
    EXPECT_NEAR(doc.m_dHeight / kMm, 7.3, 0.5);
}

TEST_F(SvgTest, SameGeometryAsThePlotFileOfTheDrawing) {
    // The plot file is Inkscape's HPGL output of the same drawing (1016 per inch).
    CCorvexaDoc svg, plt;
    ASSERT_TRUE(Open("inkscape-shapes.svg", svg));
    class Precision1016 : public QuietPrompts {
        int AskPrecision(int) override { return 1016; }
    } prompts;
    ASSERT_TRUE(OpenDocumentFile(plt, std::string(CORVEXA_FIXTURES) + "/plt/inkscape-shapes.plt", prompts));
    EXPECT_EQ(svg.m_dUnitsPerInch, plt.m_dUnitsPerInch);
    const auto a = Outlines(svg.m_pPenList), b = Outlines(plt.m_pPenList);
    EXPECT_EQ(a.size(), b.size());
    EXPECT_LT(FarthestFrom(a, b) / kMm, 0.05);
    EXPECT_LT(FarthestFrom(b, a) / kMm, 0.05);
    EXPECT_NEAR(svg.m_dWidth, plt.m_dWidth, 0.05 * kMm);
    EXPECT_NEAR(svg.m_dHeight, plt.m_dHeight, 0.05 * kMm);
}

std::string Gzip(const std::string& s) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, s.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

const char* const kHead = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10mm" height="10mm" viewBox="0 0 10 10">)";

TEST_F(SvgTest, CompressedFileOpens) {
    std::string xml = kHead;
    xml += R"(<rect width="4" height="2" stroke="black" fill="none"/></svg>)";
    CCorvexaDoc doc;
    ASSERT_TRUE(Open(m_data.Write("a.svgz", Gzip(xml)), doc));
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 4 * kMm);
}

TEST_F(SvgTest, BadInputOpensNothingWithAMessage) {
    std::string deepUse = kHead;
    deepUse += R"(<defs><rect id="e0" width="1" height="1" stroke="red"/>)";
    for (int i = 1; i <= 10000; ++i)
        deepUse += "<use id=\"e" + std::to_string(i) + "\" xlink:href=\"#e" + std::to_string(i - 1) + "\"/>";
    deepUse += "</defs><use xlink:href=\"#e10000\"/></svg>";
    std::string deepGroups = kHead;
    for (int i = 0; i < 10000; ++i) deepGroups += "<g>";
    deepGroups += R"(<rect width="1" height="1" stroke="red"/>)";
    for (int i = 0; i < 10000; ++i) deepGroups += "</g>";
    deepGroups += "</svg>";
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">)";
    for (char c = 'b'; c <= 'k'; ++c)
        laughs += std::string("<!ENTITY ") + c + " \"" + [&] {
            std::string s;
            for (int i = 0; i < 10; ++i) s += std::string("&") + static_cast<char>(c - 1) + ";";
            return s;
        }() + "\">";
    laughs += std::string("]>") + kHead + R"(<text x="1" y="5">&k;</text><rect width="1" height="1" stroke="red"/></svg>)";
    const std::string rect = R"(<rect width="5" height="5" stroke="red"/></svg>)";
    const std::string bomb = Gzip(std::string(kSvgMaxXmlBytes + (1 << 20), ' '));
    struct {
        const char* pszName;
        std::string bytes;
        const char* pszMessage;  // the start of what the person is told
    } const kCases[] = {
        {"malformed.svg", std::string(kHead) + "<rect width='5' height='5' stroke='red'></svg>", "File Error!"},
        {"truncated.svg", std::string(kHead) + "<rect width=\"5\" height=\"5\" str", "File Error!"},
        {"laughs.svg", laughs, "File Error!"},
        {"self.svg", std::string(kHead) + R"(<g id="g1"><use xlink:href="#g1"/></g>)" + rect, "File Error!"},
        {"loop.svg", std::string(kHead) + R"(<use id="u1" xlink:href="#u2"/><use id="u2" xlink:href="#u1"/>)" + rect,
         "File Error!"},
        {"deepuse.svg", deepUse, "File Error!"},
        {"deepgroups.svg", deepGroups, "File Error!"},
        {"bomb.svgz", bomb, "File Error!"},
        {"cut.svgz", Gzip(std::string(kHead) + rect).substr(0, 30), "File Error!"},
        {"huge.svg", std::string(kHead) + R"(<rect width="1e30" height="1e30" stroke="red"/><path d="M0 0 L1e38 4" stroke="blue"/></svg>)",
         "File Error!"},
        {"nan.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="NaN" height="10mm"><rect width="NaN" height="5" stroke="red"/></svg>)",
         "empty file!"},
        {"nothing.svg", std::string(kHead) + "<title>nothing</title><desc>at all</desc></svg>", "empty file!"},
        {"empty.svg", "", "File Error!"},
        {"notsvg.svg", "<html><body/></html>", "File Error!"},
        {"binary.svg", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "File Error!"},
    };
    for (const auto& c : kCases) {
        CCorvexaDoc doc;
        m_prompts.m_strLastMessage.clear();
        EXPECT_FALSE(Open(m_data.Write(c.pszName, c.bytes), doc)) << c.pszName;
        EXPECT_EQ(doc.m_nDocKind, DocKind::None) << c.pszName;
        EXPECT_EQ(doc.m_pPenList, nullptr) << c.pszName;
        const std::string strStart = std::string(c.pszMessage) == "empty file!" ? "empty file!" : IText(3, 2);
        EXPECT_EQ(m_prompts.m_strLastMessage.rfind(strStart, 0), 0u) << c.pszName << ": " << m_prompts.m_strLastMessage;
    }
}

TEST_F(SvgTest, FileNamedSvgWithoutXmlGoesToTheOtherReaders) {
    CCorvexaDoc doc;
    ASSERT_TRUE(Open(m_data.Write("plot.svg", "IN;SP1;PU0,0;PD400,0,400,400;SP0;"), doc));
    EXPECT_EQ(doc.m_nDocKind, DocKind::Vector);
    EXPECT_DOUBLE_EQ(doc.m_dWidth, 400);
}

TEST_F(SvgTest, NumbersBeyondTheLibraryLeaveTheirElementOut) {
    const std::string xml = std::string(kHead) +
                            R"(<rect width="1e308" height="1e308" stroke="red"/><rect x="-1e308" y="NaN" width="1" height="1" stroke="red"/>)" +
                            R"(<rect x="2" y="2" width="1" height="2" stroke="red"/></svg>)";
    CCorvexaDoc doc;
    ASSERT_TRUE(Open(m_data.Write("numbers.svg", xml), doc));
    for (const Outline& o : Outlines(doc.m_pPenList))
        for (const Pt& p : o.pts) EXPECT_TRUE(std::isfinite(p.x) && std::abs(p.x) <= 3 * kMm && std::abs(p.y) <= 4 * kMm);
}

// The opener checks only the boxes of an SVG drawing, relying on the reader for the
// rest: every point finite, every path's box that of its segments (here on every
// fixture; the fuzz target checks the same on every seed it replays).
TEST_F(SvgTest, ReaderGivesFinitePointsAndExactBoxes) {
    size_t nRead = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(CORVEXA_FIXTURES) + "/svg")) {
        PenListHandle list;
        std::vector<uint32_t> aColors;
        SvgFailure failure;
        ASSERT_EQ(ReadSvgFile(entry.path().string(), list.Address(), aColors, failure), SvgReadResult::Read)
            << entry.path();
        ++nRead;
        ForEachPath(list.Get(), [&](const PenNode*, const PathNode* p) {
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            EXPECT_TRUE(MeasureSegRing(p->pFirstSeg, &minX, &minY, &maxX, &maxY)) << entry.path();
            EXPECT_EQ(minX, p->dMinX) << entry.path();
            EXPECT_EQ(minY, p->dMinY) << entry.path();
            EXPECT_EQ(maxX, p->dMaxX) << entry.path();
            EXPECT_EQ(maxY, p->dMaxY) << entry.path();
        });
    }
    EXPECT_GE(nRead, 13u);
}

TEST_F(SvgTest, NothingOutsideTheFileIsRead) {
    // An external entity and an image naming local files: neither is read, the rest opens.
    TempDir other;
    const std::string strSecret = other.Write("secret.txt", "XYZ");
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY ext SYSTEM \"file://" + strSecret +
                            "\">]>" + kHead + "<text x=\"1\" y=\"5\">&ext;</text><image width=\"5\" height=\"5\" xlink:href=\"" +
                            strSecret + "\"/><rect width=\"5\" height=\"5\" stroke=\"red\"/></svg>";
    CCorvexaDoc doc;
    ASSERT_TRUE(Open(m_data.Write("ext.svg", xml), doc)) << m_prompts.m_strLastMessage;
    EXPECT_EQ(Outlines(doc.m_pPenList).size(), 1u);
}

TEST(SvgPlan, LargeDocumentsSplitIntoSelfContainedParts) {
    // Parts of a few hundred bytes: each carries the root, the shared style and the open group.
    const std::string head = R"x(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm"><style>.c{stroke:red}</style><g transform="scale(2)">)x";
    std::string xml = head;
    for (int i = 0; i < 40; ++i) xml += "<rect class=\"c\" x=\"" + std::to_string(i) + "\" width=\"1\" height=\"1\"/>";
    xml += "</g></svg>";
    CSvgPlan plan;
    SvgFailure failure;
    ASSERT_TRUE(plan.Plan(xml, 300, failure));
    ASSERT_GT(plan.PartCount(), 3u);
    size_t nRects = 0;
    for (size_t i = 0; i < plan.PartCount(); ++i) {
        const std::string part = plan.PartDocument(i);
        EXPECT_EQ(part.rfind(head, 0), 0u) << part;
        EXPECT_TRUE(part.ends_with("</g></svg>")) << part;
        for (size_t n = part.find("<rect"); n != std::string::npos; n = part.find("<rect", n + 1)) ++nRects;
        CSvgPlan again;
        EXPECT_TRUE(again.Plan(part, 1 << 20, failure)) << part;
    }
    EXPECT_EQ(nRects, 40u);
    // A reference from one part into another keeps the document whole.
    const std::string strRef = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><rect id="r" width="1" height="1"/>)" +
                               std::string(2000, ' ') + R"(<g/><use xlink:href="#r"/></svg>)";
    ASSERT_TRUE(plan.Plan(strRef, 300, failure));
    EXPECT_EQ(plan.PartCount(), 1u);
    EXPECT_EQ(plan.PartDocument(0), strRef);
}

TEST(SvgPlan, UseOfASymbolWithViewBoxIsWrittenAgain) {
    // The use's other attributes survive, escaped again; its x, y, width and height
    // become a matrix after its own transform. A use of anything else stays as it is.
    const std::string xml = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10">)"
                            R"(<symbol id="s" viewBox="0 0 1 1"><rect width="1" height="1"/></symbol><rect id="r"/>)"
                            R"x(<use href="#s" class="a&amp;b" style='font-family:"X"' x="1" y="2" width="4" height="4" transform="rotate(90)"/>)x"
                            R"(<use href="#r" x="3"/></svg>)";
    CSvgPlan plan;
    SvgFailure failure;
    ASSERT_TRUE(plan.Plan(xml, 1 << 20, failure));
    const std::string doc = plan.PartDocument(0);
    EXPECT_NE(doc.find(R"x(<use href="#s" class="a&amp;b" style="font-family:&quot;X&quot;" transform="rotate(90) matrix(4 0 0 4 1 2)"/>)x"),
              std::string::npos) << doc;
    EXPECT_NE(doc.find(R"(<use href="#r" x="3"/>)"), std::string::npos) << doc;
    CSvgPlan again;
    EXPECT_TRUE(again.Plan(doc, 1 << 20, failure)) << doc;
}

TEST_F(SvgTest, SplitDrawingMatchesTheWholeOne) {
    // The same drawing read in parts and in one piece (a reference keeps it whole).
    std::string body;
    for (int i = 0; i < 30000; ++i)
        body += "<path d=\"M" + std::to_string(i % 100) + " " + std::to_string(i / 100) +
                " l0.5 0 q0.2 0.5 0 0.5z\" stroke=\"" + (i % 7 == 0 ? "red" : "black") + "\" fill=\"none\"/>\n";
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100mm" height="300mm" viewBox="0 0 100 300"><g>)";
    CCorvexaDoc split, whole;
    ASSERT_TRUE(Open(m_data.Write("split.svg", head + body + "</g></svg>"), split));
    ASSERT_TRUE(Open(m_data.Write("whole.svg", head + "<rect id=\"r\" width=\"0\" height=\"0\"/>" + body +
                                                   "<use xlink:href=\"#r\"/></g></svg>"),
                     whole));
    const auto a = Outlines(split.m_pPenList), b = Outlines(whole.m_pPenList);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].nPen, b[i].nPen);
        ASSERT_EQ(a[i].pts.size(), b[i].pts.size());
        for (size_t k = 0; k < a[i].pts.size(); ++k) {
            ASSERT_EQ(a[i].pts[k].x, b[i].pts[k].x);
            ASSERT_EQ(a[i].pts[k].y, b[i].pts[k].y);
        }
    }
    // A style sheet at the end of the file reaches every part, the first ones too.
    std::string styled;
    for (int i = 0; i < 30000; ++i)
        styled += "<path class=\"c\" d=\"M" + std::to_string(i % 100) + " " + std::to_string(i / 100) + " l0.5 0.5\"/>\n";
    CCorvexaDoc late;
    ASSERT_TRUE(Open(m_data.Write("late.svg", head + styled + "</g><style>.c { stroke: #0000ff; fill: none }</style></svg>"),
                     late));
    const auto c = Outlines(late.m_pPenList);
    EXPECT_EQ(c.size(), 30000u);
    ASSERT_EQ(late.m_arrPenColors.size(), 1u);
    EXPECT_EQ(late.m_arrPenColors[0].crColor, MakeColor(0, 0, 255));
    EXPECT_EQ(split.m_arrPenColors[0].crColor, MakeColor(255, 0, 0));  // path 0 is red
    EXPECT_EQ(split.m_arrPenColors[1].crColor, MakeColor(0, 0, 0));
}

}  // namespace

// The encodings expat reads are read: ISO-8859-1 and US-ASCII declared, UTF-16 with or
// without its byte-order mark; the drawing is the same as in UTF-8.
TEST_F(SvgTest, EncodingsExpatReadsAreRead) {
    const std::string body = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10">)"
                             "<title>caf\xC3\xA9</title>"
                             R"(<rect x="1" y="1" width="5" height="4" stroke="red" fill="none"/></svg>)";
    auto decl = [](const char* enc) { return std::string("<?xml version=\"1.0\" encoding=\"") + enc + "\"?>\n"; };
    auto latin1 = [](const std::string& utf8) {
        std::string out;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c == 0xC3) out += static_cast<char>(0x40 + static_cast<unsigned char>(utf8[++i]));
            else out += static_cast<char>(c);
        }
        return out;
    };
    auto utf16 = [](const std::string& ascii, bool bBig, bool bBom) {
        std::string out;
        if (bBom) out += bBig ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
        for (size_t i = 0; i < ascii.size(); ++i) {
            unsigned cp = static_cast<unsigned char>(ascii[i]);
            if (cp == 0xC3) cp = 0x40 + static_cast<unsigned char>(ascii[++i]);
            const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
            out += bBig ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    CCorvexaDoc reference;
    ASSERT_TRUE(Open(m_data.Write("utf8.svg", decl("UTF-8") + body), reference));
    const std::vector<Outline> expected = Outlines(reference.m_pPenList);
    ASSERT_EQ(expected.size(), 1u);
    const std::pair<const char*, std::string> cases[] = {
        {"latin1.svg", latin1(decl("ISO-8859-1") + body)},
        {"ascii.svg", decl("US-ASCII") + R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10"><rect x="1" y="1" width="5" height="4" stroke="red" fill="none"/></svg>)"},
        {"utf16le.svg", utf16(decl("UTF-16") + body, false, true)},
        {"utf16be.svg", utf16(decl("UTF-16") + body, true, true)},
        {"utf16be-nobom.svg", utf16(decl("UTF-16") + body, true, false)},
    };
    for (const auto& [name, bytes] : cases) {
        CCorvexaDoc doc;
        m_prompts.m_strLastMessage.clear();
        ASSERT_TRUE(Open(m_data.Write(name, bytes), doc)) << name << ": " << m_prompts.m_strLastMessage;
        const std::vector<Outline> got = Outlines(doc.m_pPenList);
        ASSERT_EQ(got.size(), expected.size()) << name;
        EXPECT_LT(FarthestFrom(got, expected), 1e-9) << name;
    }
    // UTF-16 with an unpaired surrogate is refused, as text that is not readable.
    CCorvexaDoc bad;
    EXPECT_FALSE(Open(m_data.Write("bad16.svg", std::string("\xFF\xFE<\0\x00\xDC", 6)), bad));
}

// A transform with a number the library cannot read leaves its element out, as other
// unreadable numbers do, instead of drawing it untransformed.
TEST_F(SvgTest, UnreadableTransformsLeaveTheirElementOut) {
    const std::string xml = std::string(kHead) +
                            R"x(<rect x="1" y="1" width="5" height="5" stroke="red" transform="scale(NaN)"/>)x"
                            R"x(<g transform="matrix(1 0 0 1 NaN NaN)"><rect x="1" y="1" width="2" height="2" stroke="red"/></g>)x"
                            R"x(<rect x="1" y="1" width="1" height="1" stroke="red" transform="translate(1e400)"/>)x"
                            R"x(<rect x="1" y="1" width="1" height="1" stroke="red" transform="rotate(inf)"/>)x"
                            R"x(<rect x="7" y="7" width="1" height="1" stroke="red" transform="translate(1e-400)"/>)x"
                            R"x(<rect x="2" y="2" width="3" height="1" stroke="red" transform="translate(1 1)"/></svg>)x";
    CCorvexaDoc doc;
    ASSERT_TRUE(Open(m_data.Write("transforms.svg", xml), doc));
    const std::vector<Outline> got = Outlines(doc.m_pPenList);
    ASSERT_EQ(got.size(), 2u);  // the last two: a number too small to hold reads as 0
    for (const Outline& o : got) EXPECT_EQ(o.pts.size(), 5u);
}

// One token spanning many pieces of what expat is given (a comment of 12 MB, an
// attribute of 6 MB) is read; the time it takes is bench_svg's.
TEST_F(SvgTest, HugeTokensAreRead) {
    const std::string rect = R"(<rect x="1" y="1" width="2" height="2" stroke="red"/>)";
    const std::pair<const char*, std::string> cases[] = {
        {"comment.svg", std::string(kHead) + "<!--" + std::string(12 << 20, 'x') + "-->" + rect + "</svg>"},
        {"attribute.svg", std::string(kHead) + R"(<rect x="1" y="1" width="2" height="2" stroke="red" data-x=")" +
                              std::string(6 << 20, 'y') + "\"/></svg>"},
    };
    for (const auto& [name, bytes] : cases) {
        CCorvexaDoc doc;
        ASSERT_TRUE(Open(m_data.Write(name, bytes), doc)) << name << ": " << m_prompts.m_strLastMessage;
        EXPECT_EQ(Outlines(doc.m_pPenList).size(), 1u) << name;
    }
}

// A project made from an SVG records the units its plot text is written in, so that
// it reopens in them without the plot files' precision question; a project of a plot
// file, and one written before, still asks.
TEST_F(SvgTest, AProjectFromAnSvgReopensWithoutThePrecisionQuestion) {
    UpdateInterfaceMsg(g_strInterfaceMsgPath, [](InterfaceMsgRecord& r) { r.Set(InterfaceWord::PltPrecision, 1000); });
    class Asking : public QuietPrompts {
    public:
        int AskPrecision(int nStored) override {
            ++m_nAsked;
            return nStored;
        }
        int m_nAsked = 0;
    };
    CCorvexaDoc svg;
    ASSERT_TRUE(Open("two_colors.svg", svg));
    ASSERT_EQ(svg.m_dUnitsPerInch, 1016);
    ASSERT_FALSE(AnyExtrasSet(svg.m_arrExtras.data(), svg.m_arrExtras.size()));
    const std::string p1 = m_data.File("logo.carve"), p2 = m_data.File("again.carve");
    ASSERT_TRUE(SaveDocumentTo(svg, DocumentSaveSource(svg), p1, SaveType::Project, m_prompts));
    const std::string bytes = m_data.Read("logo.carve");
    std::string json;
    ASSERT_EQ(FindVectorProjectExtras(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), json),
              ExtrasBlock::kFound) << "only the units, in the block";
    EXPECT_EQ(ProjectPlotUnits(json), 1016);

    Asking asking;
    CCorvexaDoc back;
    ASSERT_TRUE(OpenDocumentFile(back, p1, asking));
    EXPECT_EQ(asking.m_nAsked, 0);
    EXPECT_EQ(back.m_dUnitsPerInch, 1016);
    EXPECT_EQ(back.m_dWidth, svg.m_dWidth);
    EXPECT_EQ(back.m_dHeight, svg.m_dHeight);
    EXPECT_EQ(Outlines(back.m_pPenList).size(), Outlines(svg.m_pPenList).size());
    EXPECT_LT(FarthestFrom(Outlines(back.m_pPenList), Outlines(svg.m_pPenList)), 1.0);
    EXPECT_FALSE(AnyExtrasSet(back.m_arrExtras.data(), back.m_arrExtras.size()));
    // Saved again it is the same file, and reopens alike.
    ASSERT_TRUE(SaveDocumentTo(back, DocumentSaveSource(back), p2, SaveType::Project, m_prompts));
    EXPECT_EQ(m_data.Read("again.carve"), bytes);

    // A plot file's project records nothing and asks, as does one written before.
    const std::string plt = m_data.Write("a.plt", "IN;SP1;PU0,0;PD1016,0,1016,1016;SP0;");
    CCorvexaDoc plot;
    ASSERT_TRUE(OpenDocumentFile(plot, plt, asking));
    EXPECT_EQ(asking.m_nAsked, 1);
    plot.m_arrExtras[1].laser.power = 40;  // a block of its own, without the units
    ASSERT_TRUE(SaveDocumentTo(plot, DocumentSaveSource(plot), m_data.File("plot.carve"), SaveType::Project, m_prompts));
    for (const std::string& project : {m_data.File("plot.carve"), std::string(CORVEXA_FIXTURES) + "/plt/project-main.carve"}) {
        SCOPED_TRACE(project);
        Asking again;
        CCorvexaDoc old;
        ASSERT_TRUE(OpenDocumentFile(old, project, again));
        EXPECT_EQ(again.m_nAsked, 1);
        EXPECT_EQ(old.m_dUnitsPerInch, 1000);
    }
}
