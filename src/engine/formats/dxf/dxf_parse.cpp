// The one place that talks to dxflib.
#include "engine/formats/dxf/dxf_parse.h"

#include <charconv>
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

// What dxflib does not report: dimension geometry blocks and line-type groups.
struct Prescan {
    std::map<std::string, std::vector<std::string>> mapDims;  // entity set ("" model) -> blocks
    std::map<std::string, std::pair<bool, std::string>> mapLineTypes;  // complex flag, definition
};

// Walks the group pairs once. False when a code is not a number, a count is beyond
// what the file could hold, or the file does not end with its EOF group.
bool ScanGroups(std::string_view bytes, Prescan& scan) {
    size_t nPos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (nPos >= bytes.size()) return false;
        size_t nEnd = bytes.find('\n', nPos);
        if (nEnd == std::string_view::npos) nEnd = bytes.size();
        line = bytes.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        return true;
    };
    const int64_t nMaxCount = static_cast<int64_t>(bytes.size() / 4 + 16);
    std::string strSection, strEntity, strSet, strLineType;
    bool bEof = false, bSectionName = false;
    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        codeLine = Trim(codeLine);
        if (codeLine.empty() && bEof) continue;
        if (bEof) return false;  // groups after the end
        int nCode = 0;
        const auto res = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), nCode);
        if (res.ec != std::errc() || res.ptr != codeLine.data() + codeLine.size() || nCode < 0 || nCode > 1071)
            return false;
        if (!nextLine(value)) return false;
        value = Trim(value);
        if (nCode == 0) {
            strEntity = std::string(value);
            if (strEntity == "EOF") bEof = true;
            bSectionName = strEntity == "SECTION";
            if (strEntity == "ENDBLK" || strEntity == "ENDSEC") strSet.clear();
            if (strEntity == "DIMENSION") scan.mapDims[strSet].push_back("");
            if (strEntity == "LTYPE") strLineType.clear();
            continue;
        }
        if (nCode == 2 && bSectionName) {
            strSection = std::string(value);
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
    explicit Builder(DxfDrawing& d) : m_d(d), m_pSet(&d.aEntities) {}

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
        m_nPoly = kNoPoly;
        m_nLeader = kNoPoly;
        m_pSet->emplace_back();
        DxfEntity& e = m_pSet->back();
        e.kind = kind;
        e.nColour = attributes.getColor();
        e.nLayer = Intern(attributes.getLayer());
        e.nLineType = Intern(attributes.getLinetype());
        e.bMirror = getExtrusion()->getDirection()[2] < 0;
        return e;
    }
    void AddText(const DL_TextData& d) {
        DxfEntity& e = New(DxfKind::Text);
        e.Extra().strText = d.text;
        e.x1 = d.ipx, e.y1 = d.ipy, e.x2 = d.apx, e.y2 = d.apy;
        e.Extra().dHeight = d.height, e.Extra().dWidth = d.xScaleFactor > 0 ? d.xScaleFactor : 1.0, e.Extra().dAngle = d.angle;
        e.Extra().nAttach = d.hJustification + 16 * d.vJustification;
        e.Extra().nFlags = d.textGenerationFlags;
    }

    uint32_t Intern(const std::string& name) {
        const auto [it, bNew] = m_mapNames.try_emplace(name, static_cast<uint32_t>(m_d.aNames.size()));
        if (bNew) m_d.aNames.push_back(name);
        return it->second;
    }

    DxfDrawing& m_d;
    std::unordered_map<std::string, uint32_t> m_mapNames;  // index of each name in m_d.aNames
    std::vector<DxfEntity>* m_pSet;   // model space or the block being read
    size_t m_nPoly = kNoPoly;         // polyline taking vertices
    size_t m_nLeader = kNoPoly;       // leader taking vertices
    std::vector<double> m_aPendingDashes;
    std::string m_strChunks;          // MTEXT text before its last part
};

}  // namespace

bool ParseDxf(std::string_view bytes, DxfDrawing& drawing) {
    Prescan scan;
    if (!ScanGroups(bytes, scan)) return false;
    try {
        ViewBuf buf(bytes);
        std::istream in(&buf);
        DL_Dxf dxf;
        Builder builder(drawing);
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
