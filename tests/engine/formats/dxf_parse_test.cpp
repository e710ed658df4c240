// Our own reading of plain LINE, ARC, CIRCLE and LWPOLYLINE entities gives the drawing
// dxflib alone gives.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/formats/dxf/dxf_parse.h"
#include "engine/formats/dxf_test_util.h"
#include "engine/util/file_io.h"

namespace {

// Every field of a drawing, doubles by their bits.
std::string Bits(double d) {
    uint64_t n = 0;
    std::memcpy(&n, &d, sizeof n);
    return std::to_string(n);
}

void Dump(const std::vector<DxfEntity>& aSet, std::string& s) {
    for (const DxfEntity& e : aSet) {
        const DxfExtra& x = e.X();
        s += std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.bMirror) + std::to_string(e.bClosed) +
             " c" + std::to_string(e.nColour) + " l" + std::to_string(e.nLayer) + " t" + std::to_string(e.nLineType);
        for (double d : {e.x1, e.y1, e.x2, e.y2, e.dRadius, e.dA0, e.dA1, e.dRatio, x.dSx, x.dSy, x.dAngle, x.dColSp,
                         x.dRowSp, x.dHeight, x.dWidth, x.dSpacing})
            s += " " + Bits(d);
        s += " " + std::to_string(x.nAttach) + "," + std::to_string(x.nCols) + "," + std::to_string(x.nRows) + "," +
             std::to_string(x.nFlags) + " [" + x.strBlock + "] [" + x.strText + "]";
        for (const DxfVertex& v : x.aVerts) s += " v" + Bits(v.x) + "," + Bits(v.y) + "," + Bits(v.bulge);
        s += "\n";
    }
}

std::string Dump(const DxfDrawing& d) {
    std::string s = "version " + d.strVersion + " codepage " + d.strCodePage + "\nnames";
    for (const std::string& n : d.aNames) s += " [" + n + "]";
    s += "\n";
    Dump(d.aEntities, s);
    for (const auto& [name, b] : d.mapBlocks) {
        s += "block " + name + " " + Bits(b.dBaseX) + " " + Bits(b.dBaseY) + "\n";
        Dump(b.aEntities, s);
    }
    for (const auto& [name, l] : d.mapLayers) s += "layer " + name + " " + std::to_string(l.nColour) + " " + l.strLineType + "\n";
    for (const auto& [name, t] : d.mapLineTypes) {
        s += "ltype " + name + " " + std::to_string(t.nElements) + " " + Bits(t.dTotal) + " " + std::to_string(t.bComplex) +
             " " + t.strDefinition;
        for (double d : t.aDashes) s += " " + Bits(d);
        s += "\n";
    }
    return s;
}

// The drawing as text, or "refused".
std::string Parse(const std::string& bytes, bool bPlainLines) {
    DxfDrawing d;
    return ParseDxf(bytes, d, bPlainLines) ? Dump(d) : "refused";
}

struct Case {
    std::string strName;
    std::string bytes;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.strName; }

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* pszDir : {CORVEXA_FIXTURES "/dxf", CORVEXA_FIXTURES "/fuzz/dxf"}) {
        for (const auto& entry : std::filesystem::directory_iterator(pszDir)) {
            std::string bytes;
            ReadWholeFile(entry.path().string(), bytes);
            cases.push_back({entry.path().filename().string(), bytes});
        }
    }
    const std::string line = DxfLine(1.5, -2.25, 3, 4, 3, "Cut");
    const std::string block = Groups({{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}}) + DxfLine(0, 0, 1, 1, 0, "In") +
                              Groups({{0, "ENDBLK"}});
    const std::string polyline = Groups({{0, "POLYLINE"}, {8, "P"}, {70, "1"}}) + DxfLine(5, 5, 6, 6) +
                                 Groups({{0, "VERTEX"}, {10, "1"}, {20, "2"}, {0, "SEQEND"}});
    const std::string odd =
        Groups({{0, "LINE"}, {8, "0"}, {10, "1e3"}, {20, "1,5"}, {11, " 7 "}, {21, "x"}}) +
        Groups({{0, "LINE"}, {8, "0"}, {10, "0.1000000000000000055511151231257827"}, {20, "-0"}, {11, "."}, {21, "5."}}) +
        Groups({{0, "LINE"}, {8, "0"}, {10, "-0.0"}, {20, "007.50"}, {11, "123456789012345"}, {21, "-1234567890.12345"}}) +
        Groups({{0, "LINE"}, {8, "0"}, {10, "1234567890123456"}, {20, "0.000000000000001"}, {11, "99999999999999.9"},
                {21, "0.30000000000000004"}}) +
        Groups({{0, "LINE"}, {8, "0"}, {62, "+7"}, {10, "1"}, {20, "2"}, {1001, "APP"}, {1000, "data"}}) +
        Groups({{0, "LINE"}, {8, std::string(300, 'L')}, {10, "1"}, {20, "2"}}) +
        Groups({{0, "LINE"}, {8, ""}, {6, ""}, {62, ""}, {10, "3"}, {20, "4"}}) +
        Groups({{0, "LINE"}, {6, "DASHED"}, {62, "-1"}, {10, "-.5"}, {20, "123456789.123456789"}, {210, "0"},
                {220, "0"}, {230, "-1.0"}, {5, "1F"}, {100, "AcDbLine"}, {330, "2"}, {370, "25"}, {39, "2"}});
    cases.push_back({"plain lines", DxfFile(line + line + DxfCircle(0, 0, 1) + line)});
    cases.push_back({"lines in a block", DxfFile(line + Groups({{0, "INSERT"}, {2, "B"}, {10, "1"}, {20, "1"}}), "", block)});
    cases.push_back({"line inside a polyline", DxfFile(polyline + line)});
    cases.push_back({"odd values", DxfFile(odd + line)});
    cases.push_back({"carriage returns", [&] {
                         std::string s;
                         for (char c : DxfFile(line + odd)) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
                         return s;
                     }()});
    cases.push_back({"truncated", DxfFile(line + line).substr(0, 60)});
    cases.push_back({"no EOF", DxfFile(line).substr(0, DxfFile(line).size() - 7)});
    cases.push_back({"stand-in byte", DxfFile(line + DxfLine(0, 0, 1, 1, 1, "\x01"))});
    const std::string arc = Groups({{0, "ARC"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "Arcs"}, {62, "3"}, {100, "AcDbCircle"},
                                    {10, "12.5"}, {20, "-3.25"}, {30, "0"}, {40, "7.75"}, {100, "AcDbArc"}, {50, "350"},
                                    {51, "10.5"}});
    const std::string circle = DxfCircle(-4, 8.5, 2.125, 5);
    auto lwpolyline = [](std::initializer_list<Group> head, std::initializer_list<Group> verts) {
        return Groups({{0, "LWPOLYLINE"}, {8, "P"}}) + Groups(head) + Groups(verts);
    };
    const std::string poly = lwpolyline({{90, "3"}, {70, "1"}, {43, "0"}},
                                        {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {42, "0.5"}, {10, "10"}, {20, "10"}, {42, "-1"}});
    cases.push_back({"plain arcs, circles and polylines", DxfFile(arc + circle + poly + line + poly + arc)});
    cases.push_back({"plain entities in a block", DxfFile(Groups({{0, "INSERT"}, {2, "B"}, {10, "1"}, {20, "1"}}), "",
                                                          Groups({{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}}) + arc +
                                                              poly + circle + Groups({{0, "ENDBLK"}}))});
    // Entities our scan leaves to dxflib, among plain ones.
    const std::vector<std::string> awkward = {
        Groups({{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "1e1"}, {50, "0"}, {51, "90"}}),
        Groups({{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}, {1001, "APP"}, {1040, "2.5"}}),
        Groups({{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "45"}}),
        Groups({{0, "CIRCLE"}, {8, " Cut"}, {10, "1"}, {20, "2"}, {40, "3"}}),
        Groups({{0, "CIRCLE"}, {8, "Cut "}, {6, "\tDASHED"}, {10, "1"}, {20, "2"}, {40, "3"}}),
        Groups({{0, "CIRCLE "}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}}),
        Groups({{0, " LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}),
        Groups({{0, "Line"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}),
        Groups({{0, "LINE"}, {8, "0"}, {10, " 1"}, {20, "2 "}, {11, "3"}, {21, "4"}}),
        Groups({{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "30"}, {51, "60"}, {230, "-1"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}, {10, "3"}, {20, "3"}}),
        lwpolyline({{90, "4"}}, {{10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {42, "1"}, {20, "1"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {20, "1"}, {30, "5"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {20, "1"}, {40, "0.5"}, {41, "0.5"}, {10, "2"}, {20, "2"}, {91, "7"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {20, "1"}, {42, "1"}, {42, "2"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}, {70, "16"}}, {{10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}, {70, "129"}, {38, "2.5"}, {210, "0"}, {220, "0"}, {230, "-1"}},
                   {{10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "0"}}, {}),
        lwpolyline({{90, "-3"}}, {{10, "1"}, {20, "1"}}),
        lwpolyline({{90, "2"}, {90, "2"}}, {{10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}}),
        lwpolyline({{90, "2"}}, {{10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}}) +
            Groups({{0, "VERTEX"}, {10, "7"}, {20, "7"}, {0, "SEQEND"}}),
        Groups({{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {1, "Hi"}}),
        polyline,
    };
    std::string mixed;
    for (const std::string& e : awkward) mixed += e + poly + arc;
    cases.push_back({"awkward entities among plain ones", DxfFile(mixed + circle)});
    for (size_t i = 0; i < awkward.size(); ++i)
        cases.push_back({"awkward entity " + std::to_string(i), DxfFile(line + awkward[i] + circle)});
    // Polylines that take what the one before them left: no vertex count, or vertices
    // before it.
    cases.push_back({"polyline without count", DxfFile(poly + lwpolyline({}, {{10, "5"}, {20, "5"}}) + poly)});
    cases.push_back({"polyline vertex before its count",
                     DxfFile(poly + lwpolyline({{10, "5"}}, {{90, "2"}, {20, "6"}, {10, "7"}, {20, "8"}}) + arc)});
    cases.push_back({"polyline after a mesh", DxfFile(lwpolyline({{90, "2"}, {70, "64"}}, {{10, "1"}, {20, "1"}}) + poly)});
    return cases;
}

class PlainLines : public testing::TestWithParam<Case> {};

TEST_P(PlainLines, SameDrawingAsDxflibAlone) {
    const Case& c = GetParam();
    EXPECT_EQ(Parse(c.bytes, true), Parse(c.bytes, false));
}

INSTANTIATE_TEST_SUITE_P(Dxf, PlainLines, testing::ValuesIn(Cases()));

// A large drawing of every kind our scan reads, in plain and awkward forms, on several
// layers, in model space and in blocks.
TEST(PlainLines, LargeGeneratedDrawing) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-500, 500), r(0.01, 40), a(0, 360), bulge(-2, 2);
    std::uniform_int_distribution<int> pick(0, 99), colour(0, 256), count(1, 12);
    auto num = [&](double d) {
        char buf[40];
        const int k = pick(rng);
        std::snprintf(buf, sizeof buf, k < 80 ? "%.4f" : k < 95 ? "%.15g" : "%.6e", d);
        return std::string(buf);
    };
    const char* layers[] = {"0", "Cut", "Engrave", "cut"};
    auto entity = [&] {
        const int k = pick(rng);
        std::string s;
        auto head = [&](const char* kind) {
            s += Groups({{0, kind}, {8, layers[pick(rng) % 4]}});
            if (pick(rng) < 50) s += Groups({{62, std::to_string(colour(rng))}});
            if (pick(rng) < 10) s += Groups({{6, pick(rng) < 50 ? "DASHED" : "BYBLOCK"}});
            if (pick(rng) < 5) s += Groups({{210, "0"}, {220, "0"}, {230, "-1"}});
        };
        if (k < 40) {
            head("LINE");
            s += Groups({{10, num(pos(rng))}, {20, num(pos(rng))}, {11, num(pos(rng))}, {21, num(pos(rng))}});
        } else if (k < 55) {
            head("ARC");
            s += Groups({{10, num(pos(rng))}, {20, num(pos(rng))}, {40, num(r(rng))}, {50, num(a(rng))}, {51, num(a(rng))}});
        } else if (k < 70) {
            head("CIRCLE");
            s += Groups({{10, num(pos(rng))}, {20, num(pos(rng))}, {40, num(r(rng))}});
        } else {
            head("LWPOLYLINE");
            const int n = count(rng);
            const int m = pick(rng) < 5 ? n + 1 : n;
            s += Groups({{90, std::to_string(n)}, {70, std::to_string(pick(rng) % 2)}});
            for (int i = 0; i < m; ++i) {
                s += Groups({{10, num(pos(rng))}, {20, num(pos(rng))}});
                if (pick(rng) < 30) s += Groups({{42, num(bulge(rng))}});
            }
        }
        return s;
    };
    std::string blocks, model;
    for (int b = 0; b < 5; ++b) {
        blocks += Groups({{0, "BLOCK"}, {2, "B" + std::to_string(b)}, {10, "0"}, {20, "0"}});
        for (int i = 0; i < 200; ++i) blocks += entity();
        blocks += Groups({{0, "ENDBLK"}});
    }
    for (int i = 0; i < 8000; ++i) {
        model += entity();
        if (i % 1000 == 0) model += Groups({{0, "INSERT"}, {2, "B" + std::to_string(i / 2000)}, {10, "5"}, {20, "5"}});
    }
    const std::string bytes = DxfFile(model, "", blocks);
    const std::string fast = Parse(bytes, true);
    EXPECT_GT(fast.size(), 1u << 20);
    EXPECT_EQ(fast, Parse(bytes, false));
}

}  // namespace
