// The entities of a DXF drawing as our DXF layer holds them between reading and
// conversion: model space, the blocks, the layers and the line types.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class DxfKind : uint8_t {
    Point,      // x1, y1
    Line,       // x1, y1 to x2, y2
    Polyline,   // aVerts with bulges, bClosed (LWPOLYLINE and POLYLINE)
    Arc,        // centre x1, y1, radius dRadius, angles dA0 to dA1 (radians, counter-clockwise)
    Circle,     // centre x1, y1, radius dRadius
    Ellipse,    // centre x1, y1, major axis end x2, y2 (relative), dRatio, parameters dA0 to dA1
    Insert,     // strBlock at x1, y1, scale dSx, dSy, rotation dAngle (radians), array nCols x nRows
    Dimension,  // strBlock: the block holding the dimension's geometry
    Leader,     // aVerts
    Text,       // strText at x1, y1 (alignment point x2, y2), dHeight, dAngle, dWidth factor
    MText,      // strText at x1, y1, dHeight, dAngle, nAttach
};

struct DxfVertex {
    double x = 0, y = 0;  // drawing units (millimetres)
    double bulge = 0;     // tan of a quarter of the included angle to the next vertex
};

// What only some kinds need: block references, text, polylines.
struct DxfExtra {
    int nAttach = 0;               // text justification: h + 16 v (TEXT), attachment 1..9 (MTEXT)
    int nCols = 1, nRows = 1;      // INSERT array
    int nFlags = 0;                // TEXT generation flags (2 backwards, 4 upside down)
    double dSx = 1, dSy = 1, dAngle = 0, dColSp = 0, dRowSp = 0;  // INSERT; dAngle also text
    double dHeight = 0, dWidth = 1, dSpacing = 1;                 // text
    std::string strBlock;          // upper-case block name
    std::string strText;           // raw bytes of the file
    std::vector<DxfVertex> aVerts; // polyline and leader vertices
};

// One entity, kept small: a drawing may hold millions.
struct DxfEntity {
    DxfKind kind = DxfKind::Point;
    bool bMirror = false;          // extrusion (0, 0, -1): mirrored in X
    bool bClosed = false;
    int nColour = 256;             // 0 by block, 256 by layer, else the colour number
    uint32_t nLayer = 0;           // layer name, index into DxfDrawing::aNames
    uint32_t nLineType = 0;        // line type as written ("BYLAYER" by default), index into aNames
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double dRadius = 0, dA0 = 0, dA1 = 0, dRatio = 1;
    std::unique_ptr<DxfExtra> pExtra;

    // The extra fields (defaults when the entity has none).
    const DxfExtra& X() const {
        static const DxfExtra kNone;
        return pExtra ? *pExtra : kNone;
    }
    DxfExtra& Extra() {
        if (!pExtra) pExtra = std::make_unique<DxfExtra>();
        return *pExtra;
    }
};

struct DxfBlock {
    double dBaseX = 0, dBaseY = 0;
    std::vector<DxfEntity> aEntities;
};

struct DxfLineType {
    int nElements = 0;             // group 73
    double dTotal = 0;             // group 40, total pattern length
    std::vector<double> aDashes;   // group 49 values: > 0 dash, < 0 gap, 0 dot
    bool bComplex = false;         // a group 74 greater than 0
    std::string strDefinition;     // the pattern's groups as "code,value,..."
};

struct DxfLayer {
    int nColour = 7;
    std::string strLineType = "CONTINUOUS";
};

struct DxfDrawing {
    std::vector<std::string> aNames{""};          // layer and line-type names as written
    std::string strVersion;        // $ACADVER
    std::string strCodePage;       // $DWGCODEPAGE
    std::vector<DxfEntity> aEntities;             // model space
    std::map<std::string, DxfBlock> mapBlocks;    // by upper-case name
    std::map<std::string, DxfLayer> mapLayers;    // by upper-case name
    std::map<std::string, DxfLineType> mapLineTypes;  // by upper-case name
};

// Upper-case ASCII copy, the key of the maps above.
std::string DxfKey(const std::string& s);
