// Our own reading of plain LINE entities gives the drawing dxflib alone gives.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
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
    return cases;
}

class PlainLines : public testing::TestWithParam<Case> {};

TEST_P(PlainLines, SameDrawingAsDxflibAlone) {
    const Case& c = GetParam();
    EXPECT_EQ(Parse(c.bytes, true), Parse(c.bytes, false));
}

INSTANTIATE_TEST_SUITE_P(Dxf, PlainLines, testing::ValuesIn(Cases()));

}  // namespace
