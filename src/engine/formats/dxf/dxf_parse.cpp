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

// LINE, ARC, CIRCLE and LWPOLYLINE entities of the common plain form are read by our
// own scan: dxflib's conversion of every number through a string stream costs more
// than the rest of the open. Groups dxflib would keep for them: 8 layer, 6 line type,
// 62 colour, 230 the extrusion's Z, and each kind's geometry (below). Groups it keeps
// that we never look at: 5 100 330 30 31 38 39 43 210 220 370.
struct PlainEntity {
    DxfKind kind = DxfKind::Line;
    std::string_view layer = "0", lineType = "BYLAYER";
    int nColour = 256;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // LINE ends, ARC and CIRCLE centre
    double dRadius = 0, dA0 = 0, dA1 = 0;   // ARC and CIRCLE; ARC angles in degrees
    bool bMirror = false;
    // LWPOLYLINE: group 70, group 90 (-1 until read), the vertices begun so far and what
    // the last of them holds (kX, kY, kBulge); the vertices themselves go to pVerts.
    int nFlags = 0, nCount = -1, nVerts = 0, nParts = 0;
    std::vector<DxfVertex>* pVerts = nullptr;
    static constexpr int kX = 1, kY = 2, kBulge = 4;
};

// The kind of entity our scan reads, by the value of its 0 group as dxflib compares it.
bool PlainKind(std::string_view value, DxfKind& kind) {
    if (value == "LINE")
        kind = DxfKind::Line;
    else if (value == "ARC")
        kind = DxfKind::Arc;
    else if (value == "CIRCLE")
        kind = DxfKind::Circle;
    else if (value == "LWPOLYLINE")
        kind = DxfKind::Polyline;
    else
        return false;
    return true;
}

// What stands in for a run of plain entities in the text dxflib reads: a POINT without
// numbers on a layer no file can name (files holding the byte are read by dxflib alone).
constexpr char kStandInLayer[] = "\x01";
constexpr std::string_view kStandIn = "0\nPOINT\n8\n\x01\n";

// Powers of ten held exactly by a double.
constexpr double kExactTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A decimal without exponent or comma, short enough that the string stream and
// from_chars both round it correctly, hence to the same double. Up to 15 digits,
// with digits on both sides of a point, the digits as a whole number and the power
// of ten of the point are exact doubles, and their quotient is the correctly rounded
// value from_chars gives; other forms go through from_chars.
bool PlainReal(std::string_view v, double& d) {
    if (v.empty() || v.size() > 24) return false;
    const bool bMinus = v[0] == '-';
    bool bDot = false;
    uint64_t nDigits = 0;  // the digits read as one whole number (exact up to 15 of them)
    int nCount = 0, nBefore = 0, nAfter = 0;
    for (size_t k = bMinus ? 1 : 0; k < v.size(); ++k) {
        if (v[k] >= '0' && v[k] <= '9') {
            nDigits = nDigits * 10 + static_cast<uint64_t>(v[k] - '0');
            ++nCount;
            ++(bDot ? nAfter : nBefore);
        } else if (v[k] == '.' && !bDot) {
            bDot = true;
        } else {
            return false;
        }
    }
    if (nCount == 0) return false;
    if (nCount <= 15 && nBefore > 0 && (!bDot || nAfter > 0)) {
        const double q = static_cast<double>(nDigits) / kExactTens[nAfter];
        d = bMinus ? -q : q;
        return true;
    }
    const auto res = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::fixed);
    return res.ec == std::errc() && res.ptr == v.data() + v.size();
}

// A short decimal integer, as strtol reads it.
bool PlainInt(std::string_view v, int& n) {
    if (v.empty() || v.size() > 9) return false;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), n);
    return res.ec == std::errc() && res.ptr == v.data() + v.size();
}

// A layer or line-type name as dxflib keeps it: not empty (dxflib takes an empty name
// for a missing one), no zero byte, no blank at either end.
bool PlainName(std::string_view value) {
    return !value.empty() && value.find('\0') == std::string_view::npos && value.front() != ' ' &&
           value.front() != '\t' && value.back() != ' ' && value.back() != '\t';
}

// One vertex group of a LWPOLYLINE: the plain form gives its count (90) first, then
// each vertex as 10, 20 and at most one 42, exactly as many vertices as counted.
bool TakePlainVertexGroup(PlainEntity& e, int nCode, std::string_view value) {
    double d = 0;
    switch (nCode) {
        case 90: return e.nCount < 0 && e.nVerts == 0 && PlainInt(value, e.nCount) && e.nCount > 0;
        case 10:
            if (e.nVerts >= e.nCount || (e.nVerts > 0 && !(e.nParts & PlainEntity::kY)) || !PlainReal(value, d))
                return false;
            ++e.nVerts;
            e.nParts = PlainEntity::kX;
            e.pVerts->push_back({d, 0, 0});
            return true;
        case 20:
            if (e.nParts != PlainEntity::kX || !PlainReal(value, d)) return false;
            e.nParts |= PlainEntity::kY;
            e.pVerts->back().y = d;
            return true;
        case 42:
            if (e.nParts != (PlainEntity::kX | PlainEntity::kY) || !PlainReal(value, d)) return false;
            e.nParts |= PlainEntity::kBulge;
            e.pVerts->back().bulge = d;
            return true;
        case 70: return PlainInt(value, e.nFlags) && (e.nFlags & (16 | 64)) == 0;  // meshes: dxflib's way
        case 38: case 43: return true;
        default: return false;
    }
}

// Takes one group of a plain entity (the value as dxflib reads it); false when the
// entity must go to dxflib. The one way a value enters our scan: what it keeps must be
// what dxflib's callbacks would have given for the same groups (ParseDxf with bPlain
// false, which the tests compare with it on every DXF fixture and fuzz seed).
bool TakePlainGroup(PlainEntity& e, int nCode, std::string_view value) {
    switch (nCode) {
        case 8: e.layer = value; return PlainName(value);
        case 6: e.lineType = value; return PlainName(value);
        case 62: return PlainInt(value, e.nColour);
        case 230: {
            double z = 0;
            if (!PlainReal(value, z)) return false;
            e.bMirror = z < 0;
            return true;
        }
        case 5: case 100: case 330: case 39: case 210: case 220: case 370:
            return true;
        default:
            break;
    }
    switch (e.kind) {
        case DxfKind::Line:
            switch (nCode) {
                case 10: return PlainReal(value, e.x1);
                case 20: return PlainReal(value, e.y1);
                case 11: return PlainReal(value, e.x2);
                case 21: return PlainReal(value, e.y2);
                case 30: case 31: return true;
                default: return false;
            }
        case DxfKind::Arc:
        case DxfKind::Circle:
            switch (nCode) {
                case 10: return PlainReal(value, e.x1);
                case 20: return PlainReal(value, e.y1);
                case 40: return PlainReal(value, e.dRadius);
                case 50: return e.kind == DxfKind::Arc && PlainReal(value, e.dA0);
                case 51: return e.kind == DxfKind::Arc && PlainReal(value, e.dA1);
                case 30: return true;
                default: return false;
            }
        case DxfKind::Polyline: return TakePlainVertexGroup(e, nCode, value);
        default: return false;
    }
}

// Whether an entity whose groups all were plain is complete in the plain form.
bool PlainComplete(const PlainEntity& e) {
    return e.kind != DxfKind::Polyline || (e.nVerts == e.nCount && (e.nParts & PlainEntity::kY));
}

// A stretch of the file, from the "0" line of its first plain entity to the "0" line
// after its last (files are far below 4 GiB), and its entities as dxflib would have
// given them, their names numbered by the scan (PlainNames).
struct PlainRun {
    uint32_t nBegin = 0, nEnd = 0;
    std::vector<DxfEntity> aEntities;
};

// The layer and line-type names of plain entities, numbered in the order the scan met
// them (views into the file).
class PlainNames {
public:
    uint32_t Number(std::string_view name) {
        if (m_nLast < m_aNames.size() && m_aNames[m_nLast] == name) return m_nLast;
        const auto [it, bNew] = m_map.try_emplace(name, static_cast<uint32_t>(m_aNames.size()));
        if (bNew) m_aNames.push_back(name);
        m_nLast = it->second;
        return m_nLast;
    }
    std::string_view Name(uint32_t n) const { return m_aNames[n]; }
    size_t Size() const { return m_aNames.size(); }

private:
    std::vector<std::string_view> m_aNames;
    std::unordered_map<std::string_view, uint32_t> m_map;
    uint32_t m_nLast = UINT32_MAX;
};

// The entity a complete plain entity stands for.
DxfEntity MakePlainEntity(const PlainEntity& p, PlainNames& names) {
    DxfEntity e;
    e.kind = p.kind;
    e.nColour = p.nColour;
    e.nLayer = names.Number(p.layer);
    e.nLineType = names.Number(p.lineType);
    e.bMirror = p.bMirror;
    e.x1 = p.x1, e.y1 = p.y1;
    switch (p.kind) {
        case DxfKind::Line: e.x2 = p.x2, e.y2 = p.y2; break;
        case DxfKind::Arc:
            e.dRadius = p.dRadius;
            e.dA0 = p.dA0 * kDegToRad, e.dA1 = p.dA1 * kDegToRad;
            break;
        case DxfKind::Circle: e.dRadius = p.dRadius; break;
        case DxfKind::Polyline:
            e.bClosed = (p.nFlags & 1) != 0;
            e.Extra().aVerts = *p.pVerts;
            break;
        default: break;
    }
    return e;
}

// One line at nPos, moving nPos past it; false at the end.
bool NextLine(std::string_view bytes, size_t& nPos, std::string_view& line) {
    if (nPos >= bytes.size()) return false;
    size_t nEnd = bytes.find('\n', nPos);
    if (nEnd == std::string_view::npos) nEnd = bytes.size();
    line = bytes.substr(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    return true;
}

// A value line as dxflib keeps it: without its line end.
std::string_view DxflibValue(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// What dxflib does not report: dimension geometry blocks and line-type groups.
struct Prescan {
    std::map<std::string, std::vector<std::string>> mapDims;  // entity set ("" model) -> blocks
    std::map<std::string, std::pair<bool, std::string>> mapLineTypes;  // complex flag, definition
    bool bPlain = false;                  // collect aPlainRuns
    bool bPlainPolylines = true;          // LWPOLYLINE too
    std::vector<PlainRun> aPlainRuns;     // runs of plain entities, in file order
    PlainNames names;                     // their layer and line-type names
    // A LWPOLYLINE left to dxflib takes vertices before its count group or has none:
    // dxflib gives it what the polyline before it left, so no LWPOLYLINE may be read
    // without dxflib.
    bool bPolylineCarry = false;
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
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const char a = upper(v[0]), b = upper(v[1]), c = upper(v[2]);
    return (a == 'N' && b == 'A' && c == 'N') || (a == 'I' && b == 'N' && c == 'F');
}

// A group code as from_chars reads it (the common form of up to four digits read here).
bool ReadCode(std::string_view s, int& n) {
    if (!s.empty() && s.size() <= 4) {
        int v = 0;
        size_t k = 0;
        for (; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k) v = v * 10 + (s[k] - '0');
        if (k == s.size()) {
            n = v;
            return true;
        }
    }
    const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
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
    // The entity being read, while it stays plain.
    PlainEntity plain;
    std::vector<DxfVertex> aVerts;  // its vertices
    uint32_t nPlainBegin = 0;
    bool bInPlain = false;
    // The LWPOLYLINE being read: its count group met, a vertex group before it.
    bool bCount = false, bCarry = false;
    // What the entity's name (strEntity) tells, set as it changes.
    bool bPolyline = false, bLineTypeEntry = false;
    bool bCounted = false;  // its counts are those the parser allocates by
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
        if (!ReadCode(codeLine, nCode) || nCode < 0 || nCode > 1071) return false;
        if (!nextLine(value)) return false;
        bLong = bLong || value.size() > kLongLine;
        const std::string_view rawValue = DxflibValue(value);
        value = Trim(value);
        // dxflib leaves an empty real value unset and reads whatever the memory held;
        // a drawing with a blank coordinate or size is refused instead.
        if (IsRealCode(nCode) && (value.empty() || NamesNoNumber(value))) return false;
        if (bInPlain) bInPlain = !bLong && (nCode == 0 || TakePlainGroup(plain, nCode, rawValue));
        if (bPolyline && nCode != 0) {
            if (nCode == 90) bCount = true;
            if (!bCount && (nCode == 10 || nCode == 20 || nCode == 30 || nCode == 42)) bCarry = true;
        }
        if (nCode == 0) {
            bInPlain = bInPlain && PlainComplete(plain);
            if (bInPlain) {
                const auto nEnd = static_cast<uint32_t>(nGroupBegin);
                if (scan.aPlainRuns.empty() || scan.aPlainRuns.back().nEnd != nPlainBegin)
                    scan.aPlainRuns.push_back({nPlainBegin, nEnd, {}});
                scan.aPlainRuns.back().nEnd = nEnd;
                scan.aPlainRuns.back().aEntities.push_back(MakePlainEntity(plain, scan.names));
            } else if (bPolyline && (bCarry || !bCount)) {
                scan.bPolylineCarry = true;
            }
            bInPlain = false;
            bCount = bCarry = false;
            strEntity = value;
            bPolyline = strEntity == "LWPOLYLINE";
            bLineTypeEntry = strEntity == "LTYPE";
            bCounted = bPolyline || strEntity == "SPLINE" || strEntity == "LEADER" || strEntity == "HATCH" ||
                       strEntity == "MLINE";
            if (scan.bPlain && !bLong && PlainKind(rawValue, plain.kind) &&
                (plain.kind != DxfKind::Polyline || scan.bPlainPolylines)) {
                const DxfKind kind = plain.kind;
                plain = PlainEntity{};
                plain.kind = kind;
                aVerts.clear();
                plain.pVerts = &aVerts;
                nPlainBegin = static_cast<uint32_t>(nGroupBegin);
                bInPlain = true;
            }
            if (strEntity == "EOF") bEof = true;
            bSectionName = strEntity == "SECTION";
            if (strEntity == "ENDBLK" || strEntity == "ENDSEC") strSet.clear();
            if (strEntity == "DIMENSION") scan.mapDims[strSet].push_back("");
            if (bLineTypeEntry) strLineType.clear();
            continue;
        }
        if (nCode == 2 && bSectionName) {
            strSection = value;
            bSectionName = false;
            continue;
        }
        if (nCode == 2 && strEntity == "BLOCK") strSet = DxfKey(std::string(value));
        if (nCode == 2 && strEntity == "DIMENSION") scan.mapDims[strSet].back() = DxfKey(std::string(value));
        if (bLineTypeEntry && strSection == "TABLES") {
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
    Builder(DxfDrawing& d, std::vector<PlainRun>& aPlainRuns, const PlainNames& plainNames)
        : m_d(d), m_pSet(&d.aEntities), m_aPlainRuns(aPlainRuns), m_plainNames(plainNames),
          m_aPlainNumbers(plainNames.Size(), kNoName) {}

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
        if (!m_aPlainRuns.empty() && attributes.getLayer() == kStandInLayer) {
            if (m_nPlainRun < m_aPlainRuns.size()) AddPlainRun(m_aPlainRuns[m_nPlainRun++].aEntities);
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
        AddPolyline(d.flags, attributes.getColor(), attributes.getLayer(), attributes.getLinetype(),
                    getExtrusion()->getDirection()[2] < 0);
    }
    void addVertex(const DL_VertexData& d) override { AddVertex({d.x, d.y, d.bulge}); }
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
    void AddPolyline(int nFlags, int nColour, std::string_view layer, std::string_view lineType, bool bMirror) {
        // Polygon meshes and polyface meshes are surfaces, not outlines.
        if (nFlags & (16 | 64)) {
            m_nPoly = kSkipPoly;
            return;
        }
        DxfEntity& e = New(DxfKind::Polyline, nColour, layer, lineType, bMirror);
        e.bClosed = (nFlags & 1) != 0;
        m_nPoly = m_pSet->size() - 1;
    }
    void AddVertex(const DxfVertex& v) {
        if (m_nPoly == kNoPoly || m_nPoly == kSkipPoly || m_nPoly >= m_pSet->size()) return;
        (*m_pSet)[m_nPoly].Extra().aVerts.push_back(v);
    }
    // The entities of a run of plain ones, each as dxflib would have given it: their
    // names numbered here in the order dxflib would have met them.
    void AddPlainRun(std::vector<DxfEntity>& aRun) {
        if (aRun.empty()) return;
        for (DxfEntity& e : aRun) {
            e.nLayer = PlainNumber(e.nLayer);
            e.nLineType = PlainNumber(e.nLineType);
        }
        if (m_pSet->empty()) {
            m_pSet->swap(aRun);
        } else {
            m_pSet->reserve(m_pSet->size() + aRun.size());
            for (DxfEntity& e : aRun) m_pSet->push_back(std::move(e));
        }
        std::vector<DxfEntity>().swap(aRun);
        // What New and AddPolyline leave after the run's last entity.
        m_nLeader = kNoPoly;
        m_nPoly = m_pSet->back().kind == DxfKind::Polyline ? m_pSet->size() - 1 : kNoPoly;
    }
    uint32_t PlainNumber(uint32_t nScan) {
        if (m_aPlainNumbers[nScan] == kNoName) m_aPlainNumbers[nScan] = Intern(m_plainNames.Name(nScan));
        return m_aPlainNumbers[nScan];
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
    std::vector<PlainRun>& m_aPlainRuns;  // what the stand-ins stand for, in order
    size_t m_nPlainRun = 0;           // the next of them
    const PlainNames& m_plainNames;   // the names the scan numbered
    std::vector<uint32_t> m_aPlainNumbers;  // the number here of each of them
    static constexpr uint32_t kNoName = UINT32_MAX;
    std::string m_strKey;             // Intern's look-up key
};

}  // namespace

bool ParseDxf(std::string_view bytes, DxfDrawing& drawing, bool bPlain) {
    Prescan scan;
    scan.bPlain = bPlain && bytes.size() < UINT32_MAX && bytes.find(kStandInLayer[0]) == std::string_view::npos;
    if (!ScanGroups(bytes, scan)) return false;
    if (scan.bPlain && scan.bPolylineCarry) {
        scan = Prescan{};
        scan.bPlain = true;
        scan.bPlainPolylines = false;
        if (!ScanGroups(bytes, scan)) return false;
    }
    // dxflib reads the file with one stand-in for every run of plain entities.
    std::string strFed;
    if (!scan.aPlainRuns.empty()) {
        size_t nSize = bytes.size();
        for (const PlainRun& r : scan.aPlainRuns) nSize = nSize - (r.nEnd - r.nBegin) + kStandIn.size();
        strFed.reserve(nSize);
        size_t nFrom = 0;
        for (const PlainRun& r : scan.aPlainRuns) {
            strFed.append(bytes.substr(nFrom, r.nBegin - nFrom));
            strFed.append(kStandIn);
            nFrom = r.nEnd;
        }
        strFed.append(bytes.substr(nFrom));
    }
    try {
        ViewBuf buf(scan.aPlainRuns.empty() ? bytes : std::string_view(strFed));
        std::istream in(&buf);
        DL_Dxf dxf;
        Builder builder(drawing, scan.aPlainRuns, scan.names);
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
