// The one place that talks to dxflib.
#include "engine/formats/dxf/dxf_parse.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <exception>
#include <istream>
#include <streambuf>
#include <string>
#include <unordered_map>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

std::string DxfKey(const std::string& s) {
    std::string k = s;
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A LINE made only of the groups below, read by our own scan: dxflib's conversion of
// every number through a string stream costs more than the rest of the open. Groups
// it would keep: 8 layer, 6 line type, 62 colour, 10 20 11 21 the end points, 230 the
// extrusion's Z. Groups it keeps that we never look at: 5 100 330 30 31 39 210 220 370.
struct PlainLine {
    std::string_view layer = "0", lineType = "BYLAYER";
    int nColour = 256;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool bMirror = false;
};

// What stands in for a plain LINE in the text dxflib reads: a POINT without numbers on a
// layer no file can name (files holding the byte are read by dxflib alone).
constexpr char kStandInLayer[] = "\x01";
constexpr std::string_view kStandIn = "0\nPOINT\n8\n\x01\n";

// A decimal without exponent or comma, short enough that the string stream and
// from_chars both round it correctly, hence to the same double.
bool PlainReal(std::string_view v, double& d) {
    if (v.empty() || v.size() > 24) return false;
    bool bDigit = false, bDot = false;
    for (size_t k = v[0] == '-' ? 1 : 0; k < v.size(); ++k) {
        if (v[k] >= '0' && v[k] <= '9')
            bDigit = true;
        else if (v[k] == '.' && !bDot)
            bDot = true;
        else
            return false;
    }
    if (!bDigit) return false;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::fixed);
    return res.ec == std::errc() && res.ptr == v.data() + v.size();
}

// A short decimal integer, as strtol reads it.
bool PlainInt(std::string_view v, int& n) {
    if (v.empty() || v.size() > 9) return false;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), n);
    return res.ec == std::errc() && res.ptr == v.data() + v.size();
}

// Takes one group of a LINE; false when the LINE must go to dxflib.
bool TakePlainGroup(PlainLine& l, int nCode, std::string_view value) {
    switch (nCode) {
        // dxflib takes an empty name for a missing one.
        case 8: l.layer = value; return !value.empty() && value.find('\0') == std::string_view::npos;
        case 6: l.lineType = value; return !value.empty() && value.find('\0') == std::string_view::npos;
        case 62: return PlainInt(value, l.nColour);
        case 10: return PlainReal(value, l.x1);
        case 20: return PlainReal(value, l.y1);
        case 11: return PlainReal(value, l.x2);
        case 21: return PlainReal(value, l.y2);
        case 230: {
            double z = 0;
            if (!PlainReal(value, z)) return false;
            l.bMirror = z < 0;
            return true;
        }
        case 5: case 100: case 330: case 30: case 31: case 39: case 210: case 220: case 370:
            return true;
        default:
            return false;
    }
}

// Where a plain LINE's groups lie in the file, from its "0" line to the next "0" line
// (files are far below 4 GiB). Its values are read again when dxflib reaches it.
struct PlainSpan {
    uint32_t nBegin = 0, nEnd = 0;
};

// One trimmed line at nPos, moving nPos past it; false at the end.
bool NextLine(std::string_view bytes, size_t& nPos, std::string_view& line) {
    if (nPos >= bytes.size()) return false;
    size_t nEnd = bytes.find('\n', nPos);
    if (nEnd == std::string_view::npos) nEnd = bytes.size();
    line = bytes.substr(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    return true;
}

// The values of the plain LINE whose groups span [nBegin, nEnd): the one way into the
// drawing of our own scan. It must give what dxflib gives for the same groups, its
// addLine end points with the colour, layer, line type and extrusion its attributes
// hold (ParseDxf with bPlainLines false; the tests compare the two on every DXF
// fixture and fuzz seed).
// PlainReal and PlainInt take only the number forms on which from_chars and dxflib's
// string-stream conversion agree; the scan leaves any other LINE to dxflib.
PlainLine ReadPlainLine(std::string_view bytes, PlainSpan span) {
    PlainLine l;
    size_t nPos = span.nBegin;
    std::string_view codeLine, value;
    NextLine(bytes, nPos, codeLine);  // "0", "LINE"
    NextLine(bytes, nPos, value);
    while (nPos < span.nEnd && NextLine(bytes, nPos, codeLine) && NextLine(bytes, nPos, value)) {
        codeLine = Trim(codeLine);
        int nCode = 0;
        std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), nCode);
        TakePlainGroup(l, nCode, Trim(value));
    }
    return l;
}

// What dxflib does not report: dimension geometry blocks and line-type groups.
struct Prescan {
    std::map<std::string, std::vector<std::string>> mapDims;  // entity set ("" model) -> blocks
    std::map<std::string, std::pair<bool, std::string>> mapLineTypes;  // complex flag, definition
    bool bPlainLines = false;             // collect aPlainLines
    std::vector<PlainSpan> aPlainLines;   // in file order
};

// Group codes whose values are real numbers.
bool IsRealCode(int nCode) {
    return (nCode >= 10 && nCode <= 59) || (nCode >= 110 && nCode <= 149) || (nCode >= 210 && nCode <= 239) ||
           (nCode >= 460 && nCode <= 469) || (nCode >= 1010 && nCode <= 1059);
}

// The longest line dxflib reads: its buffer holds DL_DXF_MAXLINE bytes with the
// terminating zero. A longer line stops its reading without ending the file, and
// the reading never returns.
constexpr size_t kMaxLineBytes = DL_DXF_MAXLINE - 1;

// A real value that names no number: "nan" or "inf" (any case, either sign, any
// tail), which dxflib would read as 0.
bool NamesNoNumber(std::string_view v) {
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
    if (v.size() < 3) return false;
    const std::string head = DxfKey(std::string(v.substr(0, 3)));
    return head == "NAN" || head == "INF";
}

// Walks the group pairs once. False when a line is longer than dxflib reads, a code
// is not a number, a count is beyond what the file could hold, a real value is blank
// or not a number, or the file does not end with its EOF group.
bool ScanGroups(std::string_view bytes, Prescan& scan) {
    size_t nPos = 0;
    bool bTooLong = false;
    auto nextLine = [&](std::string_view& line) {
        if (!NextLine(bytes, nPos, line)) return false;
        bTooLong = bTooLong || line.size() > kMaxLineBytes;
        return !bTooLong;
    };
    const int64_t nMaxCount = static_cast<int64_t>(bytes.size() / 4 + 16);
    std::string_view strSection, strEntity;
    std::string strSet, strLineType;
    bool bEof = false, bSectionName = false;
    std::string_view codeLine, value;
    // The LINE being read, while it stays plain.
    PlainLine line;
    PlainSpan span;
    bool bInLine = false;
    constexpr size_t kLongLine = 256;  // longer lines are left to dxflib, which reads lines up to a limit
    while (true) {
        const size_t nGroupBegin = nPos;
        if (!nextLine(codeLine)) {
            if (bTooLong) return false;
            break;
        }
        bool bLong = codeLine.size() > kLongLine;
        codeLine = Trim(codeLine);
        if (codeLine.empty() && bEof) continue;
        if (bEof) return false;  // groups after the end
        int nCode = 0;
        const auto res = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), nCode);
        if (res.ec != std::errc() || res.ptr != codeLine.data() + codeLine.size() || nCode < 0 || nCode > 1071)
            return false;
        if (!nextLine(value)) return false;
        bLong = bLong || value.size() > kLongLine;
        value = Trim(value);
        // dxflib leaves an empty real value unset and reads whatever the memory held;
        // a drawing with a blank coordinate or size is refused instead.
        if (IsRealCode(nCode) && (value.empty() || NamesNoNumber(value))) return false;
        if (bInLine) bInLine = !bLong && (nCode == 0 || TakePlainGroup(line, nCode, value));
        if (nCode == 0) {
            if (bInLine) {
                span.nEnd = static_cast<uint32_t>(nGroupBegin);
                scan.aPlainLines.push_back(span);
                bInLine = false;
            }
            strEntity = value;
            if (scan.bPlainLines && strEntity == "LINE" && !bLong) {
                line = PlainLine{};
                span.nBegin = static_cast<uint32_t>(nGroupBegin);
                bInLine = true;
            }
            if (strEntity == "EOF") bEof = true;
            bSectionName = strEntity == "SECTION";
            if (strEntity == "ENDBLK" || strEntity == "ENDSEC") strSet.clear();
            if (strEntity == "DIMENSION") scan.mapDims[strSet].push_back("");
            if (strEntity == "LTYPE") strLineType.clear();
            continue;
        }
        if (nCode == 2 && bSectionName) {
            strSection = value;
            bSectionName = false;
            continue;
        }
        if (nCode == 2 && strEntity == "BLOCK") strSet = DxfKey(std::string(value));
        if (nCode == 2 && strEntity == "DIMENSION") scan.mapDims[strSet].back() = DxfKey(std::string(value));
        if (strEntity == "LTYPE" && strSection == "TABLES") {
            if (nCode == 2) {
                strLineType = DxfKey(std::string(value));
                scan.mapLineTypes[strLineType] = {false, ""};
            } else if (!strLineType.empty() && (nCode == 49 || nCode == 74 || nCode == 75 || nCode == 46 ||
                                                nCode == 44 || nCode == 45 || nCode == 50 || nCode == 340)) {
                auto& lt = scan.mapLineTypes[strLineType];
                lt.second += std::to_string(nCode) + "," + std::string(value) + ",";
                if (nCode == 74) {
                    int n74 = 0;
                    std::from_chars(value.data(), value.data() + value.size(), n74);
                    if (n74 > 0) lt.first = true;
                }
            }
        }
        // Counts the parser allocates by.
        const bool bCounted = strEntity == "LWPOLYLINE" || strEntity == "SPLINE" || strEntity == "LEADER" ||
                              strEntity == "HATCH" || strEntity == "MLINE";
        if (bCounted && ((nCode >= 70 && nCode <= 79) || (nCode >= 90 && nCode <= 99))) {
            int64_t n = 0;
            std::from_chars(value.data(), value.data() + value.size(), n);
            if (n > nMaxCount || n < -nMaxCount) return false;
        }
    }
    return bEof;
}

// Reads the file's bytes in place.
class ViewBuf : public std::streambuf {
public:
    explicit ViewBuf(std::string_view bytes) {
        char* p = const_cast<char*>(bytes.data());
        setg(p, p, p + bytes.size());
    }
};

class Builder : public DL_CreationAdapter {
public:
    Builder(DxfDrawing& d, std::string_view bytes, const std::vector<PlainSpan>& aPlainLines)
        : m_d(d), m_pSet(&d.aEntities), m_bytes(bytes), m_aPlainLines(aPlainLines) {}

    void setVariableString(const std::string& key, const std::string& value, int) override {
        if (key == "$ACADVER") m_d.strVersion = value;
        if (key == "$DWGCODEPAGE") m_d.strCodePage = value;
    }
    void addLayer(const DL_LayerData& data) override {
        DxfLayer& l = m_d.mapLayers[DxfKey(data.name)];
        l.nColour = attributes.getColor();
        l.strLineType = attributes.getLinetype();
    }
    void addLinetypeDash(double dLength) override { m_aPendingDashes.push_back(dLength); }
    void addLinetype(const DL_LinetypeData& data) override {
        DxfLineType& lt = m_d.mapLineTypes[DxfKey(data.name)];
        lt.nElements = data.numberOfDashes;
        lt.dTotal = data.patternLength;
        lt.aDashes = std::move(m_aPendingDashes);
        m_aPendingDashes.clear();
    }
    void addBlock(const DL_BlockData& data) override {
        DxfBlock& b = m_d.mapBlocks[DxfKey(data.name)];
        b.dBaseX = data.bpx;
        b.dBaseY = data.bpy;
        m_pSet = &b.aEntities;
        m_nPoly = kNoPoly;
    }
    void endBlock() override {
        m_pSet = &m_d.aEntities;
        m_nPoly = kNoPoly;
    }
    void addPoint(const DL_PointData& d) override {
        if (!m_aPlainLines.empty() && attributes.getLayer() == kStandInLayer) {
            if (m_nPlainLine < m_aPlainLines.size()) AddPlainLine(ReadPlainLine(m_bytes, m_aPlainLines[m_nPlainLine++]));
            return;
        }
        DxfEntity& e = New(DxfKind::Point);
        e.x1 = d.x, e.y1 = d.y;
    }
    void addLine(const DL_LineData& d) override {
        DxfEntity& e = New(DxfKind::Line);
        e.x1 = d.x1, e.y1 = d.y1, e.x2 = d.x2, e.y2 = d.y2;
    }
    void addArc(const DL_ArcData& d) override {
        DxfEntity& e = New(DxfKind::Arc);
        e.x1 = d.cx, e.y1 = d.cy, e.dRadius = d.radius;
        e.dA0 = d.angle1 * kDegToRad, e.dA1 = d.angle2 * kDegToRad;
    }
    void addCircle(const DL_CircleData& d) override {
        DxfEntity& e = New(DxfKind::Circle);
        e.x1 = d.cx, e.y1 = d.cy, e.dRadius = d.radius;
    }
    void addEllipse(const DL_EllipseData& d) override {
        DxfEntity& e = New(DxfKind::Ellipse);
        e.x1 = d.cx, e.y1 = d.cy, e.x2 = d.mx, e.y2 = d.my, e.dRatio = d.ratio;
        e.dA0 = d.angle1, e.dA1 = d.angle2;
    }
    void addPolyline(const DL_PolylineData& d) override {
        // Polygon meshes and polyface meshes are surfaces, not outlines.
        if (d.flags & (16 | 64)) {
            m_nPoly = kSkipPoly;
            return;
        }
        DxfEntity& e = New(DxfKind::Polyline);
        e.bClosed = (d.flags & 1) != 0;
        m_nPoly = m_pSet->size() - 1;
    }
    void addVertex(const DL_VertexData& d) override {
        if (m_nPoly == kNoPoly || m_nPoly == kSkipPoly || m_nPoly >= m_pSet->size()) return;
        (*m_pSet)[m_nPoly].Extra().aVerts.push_back({d.x, d.y, d.bulge});
    }
    void endSequence() override { m_nPoly = kNoPoly; }
    void addInsert(const DL_InsertData& d) override {
        DxfEntity& e = New(DxfKind::Insert);
        e.Extra().strBlock = DxfKey(d.name);
        e.x1 = d.ipx, e.y1 = d.ipy, e.Extra().dSx = d.sx, e.Extra().dSy = d.sy, e.Extra().dAngle = d.angle * kDegToRad;
        e.Extra().nCols = d.cols, e.Extra().nRows = d.rows, e.Extra().dColSp = d.colSp, e.Extra().dRowSp = d.rowSp;
    }
    void addLeader(const DL_LeaderData&) override {
        New(DxfKind::Leader);
        m_nLeader = m_pSet->size() - 1;
    }
    void addLeaderVertex(const DL_LeaderVertexData& d) override {
        if (m_nLeader < m_pSet->size()) (*m_pSet)[m_nLeader].Extra().aVerts.push_back({d.x, d.y, 0});
    }
    void addText(const DL_TextData& d) override { AddText(d); }
    void addAttribute(const DL_AttributeData& d) override { AddText(d); }
    void addMTextChunk(const std::string& text) override { m_strChunks += text; }
    void addMText(const DL_MTextData& d) override {
        DxfEntity& e = New(DxfKind::MText);
        e.Extra().strText = m_strChunks + d.text;
        m_strChunks.clear();
        e.x1 = d.ipx, e.y1 = d.ipy, e.Extra().dHeight = d.height, e.Extra().nAttach = d.attachmentPoint;
        e.Extra().dAngle = (d.dirx != 0 || d.diry != 0) ? std::atan2(d.diry, d.dirx) : d.angle;
        e.Extra().dSpacing = d.lineSpacingFactor > 0 ? d.lineSpacingFactor : 1.0;
    }

private:
    static constexpr size_t kNoPoly = SIZE_MAX, kSkipPoly = SIZE_MAX - 1;

    DxfEntity& New(DxfKind kind) {
        return New(kind, attributes.getColor(), attributes.getLayer(), attributes.getLinetype(),
                   getExtrusion()->getDirection()[2] < 0);
    }
    DxfEntity& New(DxfKind kind, int nColour, std::string_view layer, std::string_view lineType, bool bMirror) {
        m_nPoly = kNoPoly;
        m_nLeader = kNoPoly;
        m_pSet->emplace_back();
        DxfEntity& e = m_pSet->back();
        e.kind = kind;
        e.nColour = nColour;
        e.nLayer = Intern(layer);
        e.nLineType = Intern(lineType);
        e.bMirror = bMirror;
        return e;
    }
    void AddPlainLine(const PlainLine& l) {
        DxfEntity& e = New(DxfKind::Line, l.nColour, l.layer, l.lineType, l.bMirror);
        e.x1 = l.x1, e.y1 = l.y1, e.x2 = l.x2, e.y2 = l.y2;
    }
    void AddText(const DL_TextData& d) {
        DxfEntity& e = New(DxfKind::Text);
        e.Extra().strText = d.text;
        e.x1 = d.ipx, e.y1 = d.ipy, e.x2 = d.apx, e.y2 = d.apy;
        e.Extra().dHeight = d.height, e.Extra().dWidth = d.xScaleFactor > 0 ? d.xScaleFactor : 1.0, e.Extra().dAngle = d.angle;
        e.Extra().nAttach = d.hJustification + 16 * d.vJustification;
        e.Extra().nFlags = d.textGenerationFlags;
    }

    uint32_t Intern(std::string_view name) {
        m_strKey.assign(name);
        const auto [it, bNew] = m_mapNames.try_emplace(m_strKey, static_cast<uint32_t>(m_d.aNames.size()));
        if (bNew) m_d.aNames.push_back(m_strKey);
        return it->second;
    }

    DxfDrawing& m_d;
    std::unordered_map<std::string, uint32_t> m_mapNames;  // index of each name in m_d.aNames
    std::vector<DxfEntity>* m_pSet;   // model space or the block being read
    size_t m_nPoly = kNoPoly;         // polyline taking vertices
    size_t m_nLeader = kNoPoly;       // leader taking vertices
    std::vector<double> m_aPendingDashes;
    std::string m_strChunks;          // MTEXT text before its last part
    std::string_view m_bytes;         // the file
    const std::vector<PlainSpan>& m_aPlainLines;  // what the stand-ins stand for, in order
    size_t m_nPlainLine = 0;          // the next of them
    std::string m_strKey;             // Intern's look-up key
};

}  // namespace

bool ParseDxf(std::string_view bytes, DxfDrawing& drawing, bool bPlainLines) {
    Prescan scan;
    scan.bPlainLines = bPlainLines && bytes.size() < UINT32_MAX && bytes.find(kStandInLayer[0]) == std::string_view::npos;
    if (!ScanGroups(bytes, scan)) return false;
    // dxflib reads the file with a stand-in for every plain LINE.
    std::string strFed;
    if (!scan.aPlainLines.empty()) {
        size_t nSize = bytes.size();
        for (const PlainSpan& l : scan.aPlainLines) nSize = nSize - (l.nEnd - l.nBegin) + kStandIn.size();
        strFed.reserve(nSize);
        size_t nFrom = 0;
        for (const PlainSpan& l : scan.aPlainLines) {
            strFed.append(bytes.substr(nFrom, l.nBegin - nFrom));
            strFed.append(kStandIn);
            nFrom = l.nEnd;
        }
        strFed.append(bytes.substr(nFrom));
    }
    try {
        ViewBuf buf(scan.aPlainLines.empty() ? bytes : std::string_view(strFed));
        std::istream in(&buf);
        DL_Dxf dxf;
        Builder builder(drawing, bytes, scan.aPlainLines);
        if (!dxf.in(in, &builder)) return false;
    } catch (const std::exception&) {
        return false;
    }
    for (auto& [key, lt] : scan.mapLineTypes) {
        DxfLineType& t = drawing.mapLineTypes[key];
        t.bComplex = lt.first;
        t.strDefinition = lt.second;
    }
    for (auto& [set, names] : scan.mapDims) {
        std::vector<DxfEntity>* pSet = set.empty() ? &drawing.aEntities : &drawing.mapBlocks[set].aEntities;
        for (const std::string& name : names) {
            if (name.empty()) continue;
            DxfEntity e;
            e.kind = DxfKind::Dimension;
            e.Extra().strBlock = name;
            pSet->push_back(std::move(e));
        }
    }
    return true;
}
