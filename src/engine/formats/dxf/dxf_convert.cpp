#include "engine/formats/dxf/dxf_convert.h"

#include <algorithm>
#include <cmath>

#include "engine/formats/dxf/dxf_geometry.h"
#include "engine/formats/dxf/dxf_model.h"
#include "engine/formats/dxf/dxf_text.h"
#include "engine/formats/dxf/text_outline.h"
#include "engine/formats/pen_walk.h"
#include "engine/model/pen_list.h"
#include "engine/util/box_of_points.h"

namespace {

// Nesting of block references followed, and block placements made, before
// expansion stops (a block may insert itself, or many copies of another).
constexpr int kMaxDepth = 16;
constexpr size_t kMaxPlacements = 250'000;

// x' = a x + b y + e, y' = c x + d y + f.
struct Xform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    DxfPoint Apply(double x, double y) const { return {a * x + b * y + e, c * x + d * y + f}; }
    // This transform after inner.
    Xform Then(const Xform& in) const {
        return {a * in.a + b * in.c, a * in.b + b * in.d, c * in.a + d * in.c, c * in.b + d * in.d,
                a * in.e + b * in.f + e, c * in.e + d * in.f + f};
    }
    double Scale() const { return std::max(std::hypot(a, c), std::hypot(b, d)); }
    static Xform Move(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Xform Turn(double r) { return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0}; }
    static Xform Stretch(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// What the entities of a block take from the reference that places them.
struct Context {
    Xform xf;
    int nColour = 0;                      // colour of BYBLOCK entities
    std::string strLineType = "CONTINUOUS";  // line type of BYBLOCK entities
    std::string strLayer = "0";           // layer of entities on layer 0
    int nDepth = 0;
};

class Converter {
public:
    Converter(const DxfDrawing& d, PenNode** ppHead, bool bAnnotations, bool bText, size_t nMaxVertices)
        : m_d(d), m_ppHead(ppHead), m_bAnnotations(bAnnotations), m_bText(bText), m_nMaxVertices(nMaxVertices) {
        for (const std::string& name : d.aNames) {
            const std::string key = DxfKey(name);
            const auto it = d.mapLayers.find(key);
            m_aLayers.push_back(it == d.mapLayers.end() ? nullptr : &it->second);
            m_aKeys.push_back(key);
        }
    }

    void ConvertSet(const std::vector<DxfEntity>& set, const Context& ctx);

private:
    const DxfLayer* LayerOf(const DxfEntity& e, const Context& ctx) const {
        if (m_aKeys[e.nLayer] == "0" && ctx.nDepth > 0) {
            const auto it = m_d.mapLayers.find(DxfKey(ctx.strLayer));
            return it == m_d.mapLayers.end() ? nullptr : &it->second;
        }
        return m_aLayers[e.nLayer];
    }
    int ColourOf(const DxfEntity& e, const Context& ctx) const {
        int c = e.nColour;
        if (c == 0) c = ctx.nColour;
        if (c == 256) {
            const DxfLayer* l = LayerOf(e, ctx);
            c = l != nullptr ? std::abs(l->nColour) : 7;
        }
        if (c < 0) c = -c;
        if (c > 255) c = 7;
        return c;
    }
    std::string LineTypeOf(const DxfEntity& e, const Context& ctx) const {
        const std::string& key = m_aKeys[e.nLineType];
        if (key == "BYBLOCK") return ctx.strLineType;
        if (key == "BYLAYER" || key.empty()) {
            const DxfLayer* l = LayerOf(e, ctx);
            return l != nullptr ? l->strLineType : "CONTINUOUS";
        }
        return m_d.aNames[e.nLineType];
    }
    PenNode* PenFor(int nColour) {
        const uint16_t nPen = static_cast<uint16_t>(nColour == 0 ? 8 : nColour + 1);
        if (m_pLastPen == nullptr || m_pLastPen->nPen != nPen) m_pLastPen = FindOrInsertPen(m_ppHead, nPen);
        return m_pLastPen;
    }
    bool Spend(size_t n) {
        if (m_nVertices + n > m_nMaxVertices) {
            m_nVertices = m_nMaxVertices;  // spent: nothing more is made
            return false;
        }
        m_nVertices += n;
        return true;
    }
    Xform EntityXform(const DxfEntity& e, const Context& ctx) const {
        return e.bMirror ? ctx.xf.Then(Xform::Stretch(-1, 1)) : ctx.xf;
    }
    void AddPoint(double x, double y, int nColour);
    void AddPolyline(DxfPolyline& poly, const Xform& xf, int nColour, const std::string& strLineType);
    const DxfLineStyle& LineStyle(const std::string& strLineType);
    void AddContinuous(const DxfPolyline& poly, int nColour);
    void AddEntity(const DxfEntity& e, const Context& ctx);
    void AddReference(const DxfEntity& e, const Context& ctx);
    void AddText(const DxfEntity& e, const Context& ctx);

    const DxfDrawing& m_d;
    PenNode** m_ppHead;
    bool m_bAnnotations, m_bText;
    std::vector<const DxfLayer*> m_aLayers;  // layer of each name (null: no such layer)
    std::vector<std::string> m_aKeys;        // upper-case form of each name
    PenNode* m_pLastPen = nullptr;
    DxfPolyline m_poly;            // the entity being drawn, its room kept for the next
    std::string m_strStyleName;    // the line type m_style was looked up for
    DxfLineStyle m_style;
    bool m_bStyle = false;         // m_style holds a look-up
    size_t m_nMaxVertices;
    size_t m_nVertices = 0;
    size_t m_nPlacements = 0;
};

void Converter::AddPoint(double x, double y, int nColour) {
    if (!Spend(1)) return;
    PathNode* p = AppendPath(PenFor(nColour));
    p->bClosed = 1;
    p->bHitPoint = 1;
    SegNode* s = AppendSeg(p, x, y, x, y);
    s->wWord2 = s->wWord3 = 255;
    p->dMinX = p->dMaxX = x;
    p->dMinY = p->dMaxY = y;
}

void Converter::AddContinuous(const DxfPolyline& poly, int nColour) {
    const std::vector<DxfPoint>& v = poly.aVerts;
    if (v.empty() || !Spend(v.size())) return;
    PathNode* p = AppendPath(PenFor(nColour));
    p->bClosed = poly.bClosed ? 1 : 0;
    if (v.size() == 1) AppendSeg(p, v[0].x, v[0].y, v[0].x, v[0].y);
    for (size_t i = 1; i < v.size(); ++i) AppendSeg(p, v[i - 1].x, v[i - 1].y, v[i].x, v[i].y);
    if (poly.bClosed && v.size() > 1) AppendSeg(p, v.back().x, v.back().y, v[0].x, v[0].y);
    // The box GetSegRingBounds measures: the segments' ends in order are the vertices
    // in order, each met again after its first time, which changes nothing.
    BoxOfPoints<double> box(v[0].x, v[0].y);
    for (const DxfPoint& pt : v) box.Add(pt.x, pt.y);
    p->dMinX = box.minX, p->dMinY = box.minY, p->dMaxX = box.maxX, p->dMaxY = box.maxY;
}

// FindLineType, looked up again only when the name changes from one entity to the next.
const DxfLineStyle& Converter::LineStyle(const std::string& strLineType) {
    if (!m_bStyle || strLineType != m_strStyleName) {
        m_style = FindLineType(m_d, strLineType);
        m_strStyleName = strLineType;
        m_bStyle = true;
    }
    return m_style;
}

void Converter::AddPolyline(DxfPolyline& poly, const Xform& xf, int nColour, const std::string& strLineType) {
    for (DxfPoint& pt : poly.aVerts) pt = xf.Apply(pt.x, pt.y);
    std::vector<DxfDashPiece> pieces = DashPolyline(poly, LineStyle(strLineType));
    if (pieces.empty() || !Spend(pieces.size())) {
        AddContinuous(poly, nColour);
        return;
    }
    PathNode* pPath = nullptr;
    for (const DxfDashPiece& piece : pieces) {
        if (piece.bDot) {
            m_nVertices -= 1;  // counted above
            AddPoint(piece.x1, piece.y1, nColour);
            pPath = nullptr;
            continue;
        }
        if (pPath == nullptr || pPath->pFirstSeg->pPrev->x2 != piece.x1 || pPath->pFirstSeg->pPrev->y2 != piece.y1)
            pPath = AppendPath(PenFor(nColour));
        SegNode* s = AppendSeg(pPath, piece.x1, piece.y1, piece.x2, piece.y2);
        s->wWord2 = s->wWord3 = 255;
        GetSegRingBounds(pPath->pFirstSeg, &pPath->dMinX, &pPath->dMinY, &pPath->dMaxX, &pPath->dMaxY);
    }
}

void Converter::AddEntity(const DxfEntity& e, const Context& ctx) {
    const Xform xf = EntityXform(e, ctx);
    const int nColour = ColourOf(e, ctx);
    const double dScale = xf.Scale();
    DxfPolyline& poly = m_poly;
    poly.aVerts.clear();
    poly.bClosed = false;
    switch (e.kind) {
        case DxfKind::Point: {
            const DxfPoint p = xf.Apply(e.x1, e.y1);
            AddPoint(p.x, p.y, nColour);
            return;
        }
        case DxfKind::Line:
            poly.aVerts.push_back({e.x1, e.y1});
            poly.aVerts.push_back({e.x2, e.y2});
            break;
        case DxfKind::Polyline:
            poly = FlattenBulgePolyline(e.X().aVerts, e.bClosed, dScale);
            break;
        case DxfKind::Leader:
            for (const DxfVertex& v : e.X().aVerts) poly.aVerts.push_back({v.x, v.y});
            break;
        case DxfKind::Arc:
            FlattenArc(poly, e.x1, e.y1, e.dRadius, e.dA0, e.dA1, kDxfAngularStep, true, e.dRadius * dScale);
            break;
        case DxfKind::Circle:
            FlattenArc(poly, e.x1, e.y1, e.dRadius, 0, 0, kDxfAngularStep, true, e.dRadius * dScale);
            break;
        case DxfKind::Ellipse:
            FlattenEllipse(poly, e.x1, e.y1, e.x2, e.y2, e.dRatio, e.dA0, e.dA1, kDxfAngularStep, true, dScale);
            break;
        default:
            return;
    }
    AddPolyline(poly, xf, nColour, LineTypeOf(e, ctx));
}

void Converter::AddReference(const DxfEntity& e, const Context& ctx) {
    const std::string strName = e.kind == DxfKind::Dimension ? "DIMENSION" : e.X().strBlock;
    if (strName == "HATCH") return;
    if (strName == "DIMENSION" && !m_bAnnotations) return;
    const auto it = m_d.mapBlocks.find(e.X().strBlock);
    if (it == m_d.mapBlocks.end() || ctx.nDepth >= kMaxDepth) return;
    const DxfBlock& block = it->second;
    Context inner;
    inner.nDepth = ctx.nDepth + 1;
    inner.nColour = ColourOf(e, ctx);
    inner.strLineType = LineTypeOf(e, ctx);
    inner.strLayer = (m_aKeys[e.nLayer] == "0" && ctx.nDepth > 0) ? ctx.strLayer : m_d.aNames[e.nLayer];
    if (e.kind == DxfKind::Dimension) {
        if (++m_nPlacements > kMaxPlacements) return;
        inner.xf = ctx.xf;  // the geometry block is drawn where it stands
        ConvertSet(block.aEntities, inner);
        return;
    }
    const int nCols = std::clamp(e.X().nCols, 1, 1000), nRows = std::clamp(e.X().nRows, 1, 1000);
    const Xform base = EntityXform(e, ctx).Then(Xform::Move(e.x1, e.y1)).Then(Xform::Turn(e.X().dAngle));
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            if (m_nVertices >= m_nMaxVertices || ++m_nPlacements > kMaxPlacements) return;
            inner.xf = base.Then(Xform::Move(c * e.X().dColSp, r * e.X().dRowSp))
                           .Then(Xform::Stretch(e.X().dSx, e.X().dSy))
                           .Then(Xform::Move(-block.dBaseX, -block.dBaseY));
            ConvertSet(block.aEntities, inner);
        }
    }
}

void Converter::AddText(const DxfEntity& e, const Context& ctx) {
    TextOutliner* pOutliner = GetTextOutliner();
    if (!m_bText || pOutliner == nullptr || !(e.X().dHeight > 0) || !std::isfinite(e.X().dHeight)) return;
    const std::string strText = DecodeDxfText(e.X().strText, m_d.strVersion, m_d.strCodePage);
    const int nColour = ColourOf(e, ctx);
    const double h = e.X().dHeight;
    std::vector<std::string> lines;
    if (e.kind == DxfKind::MText)
        lines = MTextLines(strText);
    else
        lines = {strText};
    std::vector<TextOutline> outlines;
    double dWidest = 0;
    for (const std::string& line : lines) {
        outlines.push_back(pOutliner->Outline(line, h));
        dWidest = std::max(dWidest, outlines.back().dAdvance);
    }
    const double dPitch = h * 5.0 / 3.0 * e.X().dSpacing;
    for (size_t i = 0; i < outlines.size(); ++i) {
        const TextOutline& o = outlines[i];
        double dx = 0, dy = 0, dStretch = 1;
        DxfPoint anchor{e.x1, e.y1};
        double dAngle = e.X().dAngle;
        if (e.kind == DxfKind::Text) {
            const int hj = e.X().nAttach % 16, vj = e.X().nAttach / 16;
            if (hj != 0 || vj != 0) anchor = {e.x2, e.y2};
            if ((hj == 3 || hj == 5) && o.dAdvance > 0) {  // aligned and fit: between the two points
                anchor = {e.x1, e.y1};
                dAngle = std::atan2(e.y2 - e.y1, e.x2 - e.x1);
                dStretch = std::hypot(e.x2 - e.x1, e.y2 - e.y1) / (o.dAdvance * e.X().dWidth);
            }
            if (hj == 1 || hj == 4) dx = -o.dAdvance * e.X().dWidth / 2;
            if (hj == 2) dx = -o.dAdvance * e.X().dWidth;
            if (vj == 1) dy = h * 0.3;
            if (vj == 2 || hj == 4) dy = -h / 2;
            if (vj == 3) dy = -h;
        } else {
            const int a = std::clamp(e.X().nAttach, 1, 9) - 1;
            const int col = a % 3, row = a / 3;
            const double dBlockHeight = h + dPitch * static_cast<double>(outlines.size() - 1);
            dx = col == 0 ? 0 : col == 1 ? -o.dAdvance / 2 : -o.dAdvance;
            const double dTop = row == 0 ? 0 : row == 1 ? dBlockHeight / 2 : dBlockHeight;
            dy = dTop - h - dPitch * static_cast<double>(i);
        }
        double sx = 1, sy = 1;
        if (e.kind == DxfKind::Text) {
            sx = (e.X().nFlags & 2 ? -1 : 1) * e.X().dWidth * dStretch;
            sy = e.X().nFlags & 4 ? -1 : 1;
        }
        const Xform local =
            Xform::Move(anchor.x, anchor.y).Then(Xform::Turn(dAngle)).Then(Xform::Move(dx, dy)).Then(Xform::Stretch(sx, sy));
        const Xform xf = EntityXform(e, ctx).Then(local);
        for (const OutlinePolyline& ol : o.aPolylines) {
            DxfPolyline poly;
            poly.bClosed = ol.bClosed;
            for (const auto& [x, y] : ol.aPoints) poly.aVerts.push_back(xf.Apply(x, y));
            AddContinuous(poly, nColour);
        }
    }
}

void Converter::ConvertSet(const std::vector<DxfEntity>& set, const Context& ctx) {
    // Families in a fixed order, each in file order.
    static const DxfKind kOrder[][2] = {
        {DxfKind::Point, DxfKind::Point},     {DxfKind::Line, DxfKind::Line},
        {DxfKind::Polyline, DxfKind::Leader}, {DxfKind::Arc, DxfKind::Arc},
        {DxfKind::Circle, DxfKind::Circle},   {DxfKind::Ellipse, DxfKind::Ellipse},
        {DxfKind::Insert, DxfKind::Dimension}, {DxfKind::Text, DxfKind::MText},
    };
    for (const auto& family : kOrder) {
        for (const DxfEntity& e : set) {
            if (e.kind != family[0] && e.kind != family[1]) continue;
            if (m_nVertices >= m_nMaxVertices) return;
            switch (e.kind) {
                case DxfKind::Insert:
                case DxfKind::Dimension: AddReference(e, ctx); break;
                case DxfKind::Text:
                case DxfKind::MText: AddText(e, ctx); break;
                case DxfKind::Leader:
                    if (m_bAnnotations) AddEntity(e, ctx);
                    break;
                default: AddEntity(e, ctx); break;
            }
        }
    }
}

}  // namespace

void ConvertDxfDrawing(const DxfDrawing& drawing, PenNode** ppHead, bool bAnnotations, bool bText,
                       size_t nMaxVertices) {
    Converter conv(drawing, ppHead, bAnnotations, bText, nMaxVertices);
    conv.ConvertSet(drawing.aEntities, Context{});
}
