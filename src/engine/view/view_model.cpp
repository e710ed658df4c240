#include "engine/view/view_model.h"

#include <algorithm>
#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/util/cores.h"
#include "engine/util/shares.h"

CViewModel::CViewModel(CCorvexaDoc& doc) : m_pDoc(&doc), m_pParams(new ParamRecord[kParamRecordCount]()) {
    m_arrTools[static_cast<size_t>(ViewTool::Arrow)] = MakeArrowTool();
    m_arrTools[static_cast<size_t>(ViewTool::ZoomIn)] = MakeZoomTool(true);
    m_arrTools[static_cast<size_t>(ViewTool::ZoomOut)] = MakeZoomTool(false);
    m_arrTools[static_cast<size_t>(ViewTool::Line)] = MakeLineTool();
    m_arrTools[static_cast<size_t>(ViewTool::Rectangle)] = MakeRectangleTool();
    m_arrTools[static_cast<size_t>(ViewTool::AdjustRect)] = MakeAdjustRectTool();
    m_arrTools[static_cast<size_t>(ViewTool::AdjustLine)] = MakeAdjustLineTool();
    m_pTool = m_arrTools[static_cast<size_t>(ViewTool::Arrow)].get();
}

CViewModel::~CViewModel() = default;

void CViewModel::SetCurrentTool(ViewTool nTool) { m_pTool = m_arrTools[static_cast<size_t>(nTool)].get(); }

void CViewModel::OnInitialUpdate() {
    CCorvexaDoc& doc = *m_pDoc;
    m_measured = CPathIndex{};
    m_bMeasured = false;
    m_geo.ResetExtents();
    std::memcpy(m_pParams.get(), doc.m_pParams.get(), kParamBlockBytes);
    if (doc.m_arrExtras.size() == m_arrExtras.size()) m_arrExtras = doc.m_arrExtras;

    if (doc.m_nDocKind == DocKind::Vector) {
        for (PenColor& pc : doc.m_arrPenColors) m_arrPenColors.push_back(std::move(pc));
        doc.m_arrPenColors.clear();
        m_pens.Reset(doc.m_pPenList);
        doc.m_pPenList = nullptr;

        // The paths are measured once, on up to 8 cores; the window's cache takes
        // the measure for its first paint. Extents: the largest path maximum over the
        // drawing, starting from 0 (a path's box is the box of its segment ends, as
        // GetSegRingBounds measures it).
        const unsigned nParts = std::min(8U, UsableCores());
        m_measured.Build(m_pens.Get(), static_cast<int>(nParts), [nParts](const auto& measure) {
            RunShares(nParts, nParts, [&measure](size_t k) { measure(static_cast<int>(k)); });
        });
        m_bMeasured = true;
        double dMaxX = 0.0, dMaxY = 0.0;
        for (size_t i = 0; i < m_measured.Paths(); ++i) {
            if (m_measured.PathSegments(i) == 0) continue;
            const CPathIndex::Box& b = m_measured.PathBox(i);
            if (b.x2 > dMaxX) dMaxX = b.x2;
            if (b.y2 > dMaxY) dMaxY = b.y2;
        }
        m_geo.FitVector(dMaxX, dMaxY);
    } else if (doc.m_nDocKind == DocKind::Bitmap) {
        m_arrGroupList.clear();
        for (const BlockGroupPair& pair : doc.m_arrGroupPairs) m_arrPairs.push_back(pair);
        doc.m_arrGroupPairs.clear();
        const int32_t nW = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nWidth) : 0;
        const int32_t nH = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nHeight) : 0;
        m_geo.StartBitmap(nW, nH);
    }
    m_geo.SetScrollSizesFromZoom();
}

bool CViewModel::TakeMeasuredPaths(CPathIndex& index) {
    if (!m_bMeasured) return false;
    index = std::move(m_measured);
    m_measured = CPathIndex{};
    m_bMeasured = false;
    return true;
}

void CViewModel::RestorePicture() {
    const CCorvexaDoc& doc = *m_pDoc;
    const int32_t nW = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nWidth) : 0;
    const int32_t nH = doc.m_pBmpInfo ? static_cast<int32_t>(doc.m_pBmpInfo->nHeight) : 0;
    m_geo.Restore(doc.m_nDocKind, nW, nH);
}

Prompts& CViewModel::Ask() {
    static QuietPrompts quiet;
    return m_pPrompts != nullptr ? *m_pPrompts : quiet;
}

ViewEffects CViewModel::TakeEffects() {
    ViewEffects fx = m_fx;
    m_fx = ViewEffects{};
    return fx;
}

// ---- What the tools reach ----

CCorvexaDoc& ToolContext::Doc() const { return *m_view.m_pDoc; }
DocKind ToolContext::Kind() const { return m_view.m_pDoc->m_nDocKind; }
ViewGeometry& ToolContext::Geometry() const { return m_view.m_geo; }
Selection& ToolContext::Sel() const { return m_view.m_sel; }
CanvasPoint ToolContext::PressPoint() const { return m_view.m_ptPress; }
CanvasPoint ToolContext::LastPoint() const { return m_view.m_ptLast; }
bool ToolContext::ButtonDown() const { return m_view.m_bButtonDown; }
ViewEffects& ToolContext::Effects() const { return m_view.m_fx; }
std::vector<BlockGroupPair>& ToolContext::Pairs() const { return m_view.m_arrPairs; }
void ToolContext::Repaint(bool bErase) const { m_view.Repaint(bErase); }
void ToolContext::StartAutoScroll() const { m_view.StartAutoScroll(); }
void ToolContext::StopAutoScroll() const { m_view.StopAutoScroll(); }
void ToolContext::GrowExtents(double dRight, double dBottom) const { m_view.GrowExtents(dRight, dBottom); }
void ToolContext::SetRect(size_t nIndex, const CDRect& rc) const { m_view.SetRect(nIndex, rc); }
void ToolContext::CollectPathsInPolygon(const std::vector<IntPoint>& polygon) const {
    m_view.CollectPathsInPolygon(polygon.data(), polygon.size());
}
void ToolContext::CollectLassoPreview() const { m_view.CollectLassoPreview(); }
void ToolContext::FinishVectorDrag(CanvasPoint pt, const ViewPort& vp, bool bWasDown, ReleaseEdit nEdit) const {
    m_view.FinishVectorDrag(pt, vp, bWasDown, nEdit);
}
void ToolContext::ZoomClick(bool bIn, CanvasPoint pt, const ViewPort& vp) const {
    const ZoomResult r = m_view.ZoomClick(bIn, pt, vp);
    if (!r.bChanged) return;
    ViewEffects& fx = m_view.m_fx;
    fx.bScrollSizes = true;
    fx.bScrollTo = r.bScroll;
    fx.nScrollX = r.nScrollX;
    fx.nScrollY = r.nScrollY;
    m_view.Repaint(r.bErase);
}
