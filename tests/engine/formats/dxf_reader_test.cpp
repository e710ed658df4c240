/*
 * Checks the way from DXF text to pens and paths. The geometry tests call the flattening functions
 * directly and look at the vertices. The reader tests build a small drawing from groups, open it
 * with OpenDxfBytes and then let ConvertDxf fill a pen list. Expected coordinates are those of the
 * output, where the drawing's left edge lies at x = 0 and y counts downwards from its top edge.
 * Colour n goes to pen n + 1, and colour 0 outside a block to pen 8. The last test covers input
 * that must be refused before any conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/formats/dxf/dxf_geometry.h"
#include "engine/formats/dxf/dxf_reader.h"
#include "engine/formats/dxf/text_outline.h"
#include "engine/formats/dxf_test_util.h"
#include "engine/formats/pen_text.h"
#include "engine/model/pen_list.h"
#include "support/temp_dir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pen list of a DXF text, normalised as ConvertDxf leaves it.
std::string Convert(const std::string& dxf, bool bAnnotations = false, bool bText = false) {
    CDxfReader reader;
    // The text of a filled pen list starts with a pen number, so this word shows up as a plain
    // mismatch when a test expected geometry.
    if (!reader.OpenDxfBytes(dxf)) return "refused";
    PenListHandle list;
    reader.ConvertDxf(list.Address(), bAnnotations, bText);
    return PenListText(list.Get());
}

// Counts dashes as well, because each dash of a dashed line becomes a path of its own.
size_t Paths(const PenNode* pen) { return RingCount(pen->pFirstPath); }

}  // namespace

// The counts pin down that the step depends on the radius: from radius 1 to 10 they go from 88 to
// 181, and from 100 to 1000 from 211 to 700. A fixed angular step would give the same count for
// all four.
TEST(DxfGeometry, CircleVertexCounts) {
    struct {
        double r;
        size_t nVerts;
    } const kCases[] = {{1, 88}, {10, 181}, {100, 211}, {1000, 700}};
    for (const auto& c : kCases) {
        DxfPolyline poly;
        // Equal start and end angles stand for a full turn, not for an empty arc, and set bClosed.
        // CircleAndColours finds the same 181 for radius 10 when it counts segments: one per
        // vertex, as the closing side is a segment too.
        FlattenArc(poly, 0, 0, c.r, 0, 0, kDxfAngularStep);
        EXPECT_EQ(poly.aVerts.size(), c.nVerts) << c.r;
        EXPECT_TRUE(poly.bClosed);
    }
}

TEST(DxfGeometry, ArcRunsCounterClockwise) {
    DxfPolyline poly;
    // A quarter turn about (5,5) with radius 2 starts at (5+2, 5) = (7,5) and ends at (5, 5+2) =
    // (5,7).
    FlattenArc(poly, 5, 5, 2, 0, kPi / 2, kDxfAngularStep);
    // Stops the test here if the arc is too short, since aVerts[1] below must be a point between
    // the two ends.
    ASSERT_GE(poly.aVerts.size(), 3u);
    EXPECT_DOUBLE_EQ(poly.aVerts.front().x, 7);
    EXPECT_DOUBLE_EQ(poly.aVerts.front().y, 5);
    EXPECT_NEAR(poly.aVerts.back().x, 5, 1e-12);
    EXPECT_NEAR(poly.aVerts.back().y, 7, 1e-12);
    EXPECT_GT(poly.aVerts[1].y, 5);  // rising through the first quadrant
    EXPECT_FALSE(poly.bClosed);
    DxfPolyline cw;
    // With the last argument false the angles themselves count clockwise: the end angle of 90
    // degrees lies at y = -1. It is not the long way round to y = 1.
    FlattenArc(cw, 0, 0, 1, 0, kPi / 2, kDxfAngularStep, false);
    EXPECT_NEAR(cw.aVerts.back().y, -1, 1e-12);
}

TEST(DxfGeometry, BulgeOfOneIsAHalfCircle) {
    // Each vertex is x, y and bulge, the bulge being the tangent of a quarter of the arc's angle.
    // A bulge of 1 therefore means 180 degrees, here over the chord from (0,0) to (2,0), so the
    // centre is (1,0) and the radius 1.
    const DxfPolyline poly = FlattenBulgePolyline({{0, 0, 1}, {2, 0, 0}}, false);
    ASSERT_GT(poly.aVerts.size(), 10u);
    for (const DxfPoint& p : poly.aVerts) {
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-9);
        EXPECT_LE(p.y, 1e-9);  // counter-clockwise from (0,0) to (2,0) passes below
    }
    EXPECT_NEAR(poly.aVerts.back().x, 2, 1e-9);
    // A closed polyline's last bulge curves its closing side: two half circles.
    const DxfPolyline circle = FlattenBulgePolyline({{0, 0, 1}, {2, 0, 1}}, true);
    // The second arc runs from (2,0) back to (0,0) and passes above the chord, up to y = 1. Were
    // the closing side drawn straight, the highest y would stay near 0.
    double maxY = -1;
    for (const DxfPoint& p : circle.aVerts) maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 1, 1e-3);
}

TEST(DxfGeometry, EllipseAndNonFiniteInput) {
    DxfPolyline poly;
    // The major half axis is the vector (4,0) and the ratio 0.5, so the minor half axis is 2 and
    // the highest point lies at y = 2.
    FlattenEllipse(poly, 0, 0, 4, 0, 0.5, 0, 2 * kPi, kDxfAngularStep, true);
    double maxY = 0;
    for (const DxfPoint& p : poly.aVerts) maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 2, 1e-3);
    EXPECT_TRUE(poly.bClosed);
    DxfPolyline bad;
    // The four calls share one polyline, so the limit below holds for all their vertices together.
    // What counts is that each call returns and that no infinite, undefined or huge angle or
    // radius turns into an endless or enormous run of steps.
    FlattenArc(bad, 0, 0, 1, 0, HUGE_VAL, kDxfAngularStep);
    FlattenArc(bad, 0, 0, NAN, 0, 1, kDxfAngularStep);
    FlattenArc(bad, 0, 0, 1, 1e300, -1e300, kDxfAngularStep);
    FlattenEllipse(bad, 0, 0, 1e300, 1e300, 1e300, 0, 1e300, kDxfAngularStep, true);
    EXPECT_LT(bad.aVerts.size(), 5000u);
}

TEST(DxfReader, CircleAndColours) {
    const std::string dxf = DxfFile(DxfCircle(10, 10, 10, 3) + DxfLine(0, 0, 5, 0, 0) + DxfLine(0, 1, 5, 1, 1));
    CDxfReader reader;
    ASSERT_TRUE(reader.OpenDxfBytes(dxf));
    PenListHandle list;
    reader.ConvertDxf(list.Address(), false, false);
    // Colour 1 -> pen 2, colour 3 -> pen 4, colour 0 -> pen 8; ascending.
    const PenNode* pen = list.Get();
    // Only the head needs a null check. The pens form a ring, so with too few of them pNext leads
    // back to an earlier pen and the number comparison fails.
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->nPen, 2);
    EXPECT_EQ(pen->pNext->nPen, 4);
    EXPECT_EQ(pen->pNext->pNext->nPen, 8);
    const PathNode* circle = pen->pNext->pFirstPath;
    EXPECT_EQ(circle->bClosed, 1u);
    EXPECT_EQ(RingCount(circle->pFirstSeg), 181u);
    // The vertices only approximate the circle, so its box may miss the diameter of 20 by a
    // little.
    EXPECT_NEAR(circle->dMaxX - circle->dMinX, 20, 0.01);
    EXPECT_NEAR(circle->dMaxY - circle->dMinY, 20, 0.01);
}

TEST(DxfReader, LayerColoursAndLineTypes) {
    const std::string tables =
        Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, "__ __"}, {72, "65"},
                {73, "2"}, {40, "2.0"}, {49, "1.0"}, {74, "0"}, {49, "-1.0"}, {74, "0"},
                {0, "LTYPE"}, {2, "SHAPES"}, {70, "0"}, {72, "65"}, {73, "2"}, {40, "2.0"}, {49, "1.0"},
                {74, "2"}, {49, "-1.0"}, {74, "0"}, {0, "ENDTAB"},
                {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "RED"}, {70, "0"}, {62, "-5"}, {6, "CONTINUOUS"},
                {0, "LAYER"}, {2, "DASH"}, {70, "0"}, {62, "2"}, {6, "dashed"}, {0, "ENDTAB"}});
    // A closed square of side 10 with the dashed type: dashes on all four sides.
    const std::string square =
        Groups({{0, "LWPOLYLINE"}, {8, "0"}, {6, "DASHED"}, {62, "1"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"},
                {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}});
    // Colour 256 means that the line takes the colour of its layer. DxfLine writes no line type
    // group, so that comes from the layer as well.
    const std::string byLayer = DxfLine(0, 20, 4, 20, 256, "RED");
    const std::string layerDashed = DxfLine(0, 30, 8, 30, 256, "DASH");
    const std::string complex =
        Groups({{0, "LINE"}, {8, "0"}, {62, "4"}, {6, "shapes"}, {10, "0"}, {20, "40"}, {11, "8"}, {21, "40"}});
    CDxfReader reader;
    // The line at y = 40 is the top of this drawing, so every y in the results is 40 minus the y
    // written in the DXF text.
    ASSERT_TRUE(reader.OpenDxfBytes(DxfFile(square + byLayer + layerDashed + complex, tables)));
    PenListHandle list;
    reader.ConvertDxf(list.Address(), false, false);
    const PenNode* pen = list.Get();
    ASSERT_EQ(RingCount(pen), 4u);
    // The dashed square: 40 long, pattern 2: half dashes at the start and the end, 19
    // whole ones between, those over a corner bent round it.
    EXPECT_EQ(pen->nPen, 2);
    EXPECT_EQ(Paths(pen), 21u);
    // Counting the first half dash as 0, dash k covers the lengths 2k - 0.5 to 2k + 0.5. Dash 5
    // runs from 9.5 to 10.5 and so bends at the corner after 10: (9.5,0), (10,0), (10,0.5), with y
    // then turned over.
    EXPECT_EQ(PathText(pen->pFirstPath->pNext->pNext->pNext->pNext->pNext), "(9.5,40)(10,40)(10,39.5)");
    const SegNode* s = pen->pFirstPath->pFirstSeg;
    EXPECT_EQ(s->wWord2, 255);
    EXPECT_EQ(pen->pNext->nPen, 3);   // layer DASH colour 2, its dashed type: 5 dashes
    // The line is 8 long: half a dash, three whole ones and another half make 4, and the four gaps
    // the other 4. The layer names its type in small letters, so the match must ignore case.
    EXPECT_EQ(Paths(pen->pNext), 5u);
    EXPECT_EQ(pen->pNext->pNext->nPen, 5);  // complex type drawn continuous
    EXPECT_EQ(Paths(pen->pNext->pNext), 1u);
    // pPrev of the first pen is the last one in the ring. A negative layer colour marks the layer
    // as switched off, yet its line is drawn with the colour's absolute value.
    EXPECT_EQ(pen->pPrev->nPen, 6);   // by layer RED, colour -5 -> 5
}

TEST(DxfReader, AnnotationsHatchAndBlocks) {
    const std::string blocks =
        Groups({{0, "BLOCK"}, {8, "0"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {3, "*D1"}}) +
        DxfLine(0, 0, 1, 0, 5) + Groups({{0, "ENDBLK"}, {8, "0"}}) +
        Groups({{0, "BLOCK"}, {8, "0"}, {2, "PART"}, {70, "0"}, {10, "1"}, {20, "0"}, {3, "PART"}}) +
        DxfLine(1, 0, 2, 0, 0) + Groups({{0, "ENDBLK"}, {8, "0"}}) +
        Groups({{0, "BLOCK"}, {8, "0"}, {2, "SELF"}, {70, "0"}, {10, "0"}, {20, "0"}, {3, "SELF"}}) +
        DxfLine(0, 0, 1, 1, 1) +
        Groups({{0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "1"}, {20, "1"}}) + Groups({{0, "ENDBLK"}, {8, "0"}});
    // Group 2 of a dimension names the block that holds its drawn lines, here a single line of
    // colour 5.
    const std::string dim = Groups({{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "0"}, {20, "0"}, {11, "0"},
                                    {21, "0"}, {70, "0"}, {13, "0"}, {23, "0"}, {14, "1"}, {24, "0"}});
    const std::string hatch = Groups({{0, "HATCH"}, {8, "0"}, {62, "6"}, {10, "0"}, {20, "0"}, {2, "SOLID"},
                                      {70, "1"}, {71, "0"}, {91, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
    // PART (base 1,0) inserted at (10,0), turned 90 degrees, scaled 2, colour 3 by block.
    const std::string insert = Groups({{0, "INSERT"}, {8, "0"}, {62, "3"}, {2, "PART"}, {10, "10"}, {20, "0"},
                                       {41, "2"}, {42, "2"}, {50, "90"}});
    // Each level of SELF draws one line and inserts the block again at (1,1), so the number of
    // paths tells how many levels were followed.
    const std::string self = Groups({{0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "100"}, {20, "0"}});
    // The hatch has no boundary loops and leaves no pen 7 in either result. The line's far end
    // lies 1 from the base point, which the scale makes 2 and the turn moves to (10,2).
    const std::string dxf = DxfFile(dim + hatch + insert, "", blocks);
    // Without annotations: only the insert, its line from (10,0) to (10,2), moved to x = 0.
    EXPECT_EQ(Convert(dxf), "4:(0,2)(0,0)");
    // With them: the dimension's geometry block, where it stands.
    EXPECT_EQ(Convert(dxf, true), "4:(10,2)(10,0) | 6:(0,2)(1,2)");
    // A block that inserts itself stops at the depth limit.
    const std::string selfDxf = DxfFile(self, "", blocks);
    CDxfReader reader;
    ASSERT_TRUE(reader.OpenDxfBytes(selfDxf));
    PenListHandle list;
    reader.ConvertDxf(list.Address(), false, false);
    // One line for each level, so expansion ends after 16 levels.
    EXPECT_EQ(RingCount(list.Get()->pFirstPath), 16u);
}

TEST(DxfReader, ExtrusionMirrorsInX) {
    const std::string arc = Groups({{0, "CIRCLE"}, {8, "0"}, {62, "1"}, {10, "5"}, {20, "0"}, {40, "1"},
                                    {210, "0"}, {220, "0"}, {230, "-1"}});
    const std::string mark = Groups({{0, "POINT"}, {8, "0"}, {62, "1"}, {10, "-10"}, {20, "0"}});
    CDxfReader reader;
    // The extrusion (0,0,-1) turns the x axis round, so the centre written as 5 means -5. Without
    // the mirroring it would come out at 15 instead of 5.
    ASSERT_TRUE(reader.OpenDxfBytes(DxfFile(mark + arc)));
    PenListHandle list;
    reader.ConvertDxf(list.Address(), false, false);
    // The point at x = -10 is the left edge: the circle's centre lands at -5, so 5 from it.
    const PathNode* point = list.Get()->pFirstPath;
    EXPECT_EQ(point->bHitPoint, 1);
    EXPECT_EQ(point->bClosed, 1u);
    const PathNode* circle = point->pNext;
    EXPECT_NEAR((circle->dMinX + circle->dMaxX) / 2, 5, 1e-3);
}

namespace {

// Every glyph a unit square per character, advance 1 per character and height.
class SquareOutliner : public TextOutliner {
public:
    TextOutline Outline(const std::string& strText, double h) override {
        m_strLast = strText;
        TextOutline o;
        // size() counts bytes, so a character that takes two bytes in UTF-8 advances twice.
        o.dAdvance = h * static_cast<double>(strText.size());
        // One square of side h stands for the whole string, whatever its length, which keeps the
        // expected path easy to work out.
        o.aPolylines.push_back({{{0, 0}, {h, 0}, {h, h}, {0, h}}, true});
        return o;
    }
    std::string m_strLast;
};

}  // namespace

TEST(DxfReader, TextThroughTheOutliner) {
    SquareOutliner outliner;
    // The outliner is shared by all readers and lives on this test's stack, so it must be unset
    // before the test ends. The checks in between are EXPECT, which go on after a failure; an
    // ASSERT would return before the reset.
    SetTextOutliner(&outliner);
    const std::string text = Groups({{0, "TEXT"}, {8, "0"}, {62, "1"}, {10, "0"}, {20, "0"}, {40, "2"},
                                     {1, "A\\U+00E9%%d"}});
    const std::string dxf = DxfFile(text + DxfLine(0, -1, 1, -1, 1), "", "",
                                    Groups({{9, "$ACADVER"}, {1, "AC1027"}}));
    EXPECT_EQ(Convert(dxf, false, false), "2:(0,0)(1,0)");
    // The drawing reaches from y = -1 to y = 2, so y becomes 2 - y: the line lands at 3 and the
    // square of side 2 spans 2 to 0. The line comes first although the text precedes it in the
    // file.
    EXPECT_EQ(Convert(dxf, false, true), "2:(0,3)(1,3) (0,2)(2,2)(2,0)(0,0)(0,2)");
    // The outliner receives decoded text: \U+00E9 has become the letter and %%d the degree sign.
    EXPECT_EQ(outliner.m_strLast, "A\u00e9\u00b0");
    SetTextOutliner(nullptr);
}

TEST(DxfReader, RefusesWhatIsNotACompleteDrawing) {
    const std::string good = DxfFile(DxfLine(0, 0, 1, 1));
    // Announces two thousand million vertices but gives one, so the count must not be believed
    // before memory is set aside for it.
    const std::string absurd =
        DxfFile(Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2000000000"}, {70, "0"}, {10, "0"}, {20, "0"}}));
    // Each case breaks one rule, and its name is printed on failure. The binary mark is built with
    // an explicit length of 22, because a string made from the bare literal would lose the zero
    // byte at its end. LongNumber is a plain 1 in value and is refused for its length alone.
    struct {
        const char* pszName;
        std::string bytes;
    } const kCases[] = {
        {"Empty", ""},
        {"Truncated", good.substr(0, good.size() / 2)},
        {"NoEof", good.substr(0, good.rfind("0\nEOF"))},
        {"Garbage", "hello\nworld\n"},
        {"Binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)},
        {"AbsurdCount", absurd},
        {"GroupsAfterEof", good + "0\nLINE\n"},
        {"BlankCoordinate", DxfFile(Groups({{0, "LINE"}, {8, "0"}, {10, ""}, {20, "0"}, {11, "1"}, {21, "1"}}))},
        {"BlankRadius", DxfFile(Groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, " "}}))},
        {"NanRadius", DxfFile(Groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "nan"}}))},
        {"InfCoordinate", DxfFile(Groups({{0, "LINE"}, {8, "0"}, {10, "-INF"}, {20, "0"}, {11, "1"}, {21, "1"}}))},
        {"InfinityPlainLine", DxfFile(Groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "+Infinity"}, {11, "1"}, {21, "1"}}))},
        // dxflib's reading of a line of 1024 bytes or more never returns.
        {"LongComment", Groups({{999, std::string(1024, 'C')}}) + good},
        {"LongLayerName", DxfFile(DxfLine(0, 0, 1, 1, 1, std::string(1500, 'L').c_str()))},
        {"LongNumber", DxfFile(Groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1." + std::string(1100, '0')}}))},
        {"LongLineAfterEof", good + std::string(2000, ' ') + "\n"},
    };
    for (const auto& c : kCases) {
        CDxfReader reader;
        EXPECT_FALSE(reader.OpenDxfBytes(c.bytes)) << c.pszName;
    }
    // One reader opens all the good drawings in turn, so opening again after a success is covered
    // too. Blank lines after EOF are accepted, unlike further groups.
    CDxfReader reader;
    EXPECT_TRUE(reader.OpenDxfBytes(good));
    EXPECT_TRUE(reader.OpenDxfBytes(good + "\n\n"));
    // 1023 characters is the longest line accepted, one less than in the LongComment case.
    EXPECT_TRUE(reader.OpenDxfBytes(Groups({{999, std::string(1023, 'C')}}) + good));
    EXPECT_TRUE(reader.OpenDxfBytes(DxfFile(DxfLine(0, 0, 1, 1, 1, std::string(1023, 'L').c_str()))));
    // The line limit must hold for the entry point that takes a file path as well.
    EXPECT_FALSE(reader.OpenDxf(CORVEXA_FIXTURES "/dxf/long-line.dxf"));
}
