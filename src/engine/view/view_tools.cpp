// The view's side of the mouse tools: each event goes to the current tool, with
// what every tool shares around it (the capture, the pointer, the import's placement
// click, the end of a drag on the drawing); the tool commands, the context menu's
// opening and the block commands on the context point.
#include <algorithm>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/view/tools/tool_hits.h"
#include "engine/view/view_model.h"
#include "layout/work_method.h"

using namespace view_hits;

void CViewModel::SetScrollSizesExact() {
    m_geo.SetScrollSizesFromZoom(0);
    m_fx.bScrollSizes = true;
}

void CViewModel::GrowExtents(double dRight, double dBottom) {
    if (m_geo.GrowExtents(dRight, dBottom)) m_fx.bScrollSizes = true;
}

void CViewModel::StartAutoScroll() {
    if (!m_bTimerRunning) m_fx.bStartTimer = true;
    m_bTimerRunning = true;
}

void CViewModel::StopAutoScroll() {
    if (m_bTimerRunning) m_fx.bStopTimer = true;
    m_bTimerRunning = false;
}

void CViewModel::RefitImport(const CDRect& rc) {
    if (!m_pens) return;
    PenNode* pPen = m_pens.Get()->pPrev;
    RingUnlink(m_pens.Address(), pPen);
    const double m = m_pDoc->m_nDocKind == DocKind::Vector ? kPenMargin / static_cast<double>(m_geo.Zoom()) : 0.0;
    FitPensToRect(pPen, rc.x1 - m, rc.y1 - m, rc.x2 - m, rc.y2 - m);
    RingAppend(m_pens.Address(), pPen);
}

void CViewModel::SetRect(size_t nIndex, const CDRect& rc) {
    std::vector<CDRect>& rects = m_pDoc->m_arrGroupRects;
    if (nIndex >= rects.size()) return;
    rects[nIndex] = rc;
    if (m_sel.ImportFrame() && nIndex + 1 == rects.size()) RefitImport(rc);
}

void CViewModel::CollectLassoPreview() {
    if (m_sel.ImportFrame() || m_sel.PreviewPens() != nullptr || m_sel.DraggingPivot() || m_sel.LassoCopy().empty())
        return;
    const std::vector<IntPoint> lasso = TruncPoints(m_sel.LassoCopy().data(), m_sel.LassoCopy().size());
    CollectPathsInPolygon(lasso.data(), lasso.size());
    if (!m_sel.Rotating()) return;
    FreePenList(m_sel.RotateBaseAddress());
    if (PenNode* p = m_sel.PreviewPens()) {
        do {
            CopyPenAppend(p, m_sel.RotateBaseAddress());
            p = p->pNext;
        } while (p != m_sel.PreviewPens());
    }
}

void CViewModel::FinishVectorDrag(CanvasPoint pt, const ViewPort& vp, bool bWasDown, ReleaseEdit nEdit) {
    if (m_pDoc->m_nDocKind != DocKind::Vector || !bWasDown || m_sel.ImportFrame()) return;
    m_sel.DropPreview();
    const CDPoint a = ClientToModel(m_ptPress, vp), b = ClientToModel(pt, vp);
    const IntPoint p{TruncPixel(a.x), TruncPixel(a.y)}, q{TruncPixel(b.x), TruncPixel(b.y)};
    if (nEdit == ReleaseEdit::MoveLasso) {
        ApplyMove(true);
        // The copy follows the lasso, so that the next edit takes the moved paths.
        m_sel.LassoCopy() = m_pDoc->m_arrGroupPoints;
    } else if (m_sel.Rotating()) {
        ApplyRotation(p, q);
    } else if (nEdit == ReleaseEdit::MoveRect) {
        ApplyMove(false);
    }
    m_sel.SetLassoBox(CDRect());
}

// ---- The left button and the pointer ----

ViewEffects CViewModel::OnLButtonDown(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    if (nKind != DocKind::Vector && nKind != DocKind::Bitmap) return TakeEffects();
    if (!m_bImportPending) m_fx.bCapture = true;
    ++m_nPressCount;
    m_ptPress = m_ptLast = pt;
    m_bButtonDown = true;
    for (const std::unique_ptr<Tool>& pTool : m_arrTools) pTool->ForgetHold();
    ToolContext ctx(*this);
    m_pTool->Press(ctx, pt, vp);
    return TakeEffects();
}

ViewEffects CViewModel::OnMouseMove(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    if (nKind == DocKind::Vector || nKind == DocKind::Bitmap) {
        ToolContext ctx(*this);
        m_pTool->Move(ctx, pt, vp);
    }
    m_ptLast = pt;
    return TakeEffects();
}

ViewEffects CViewModel::OnLButtonUp(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    const bool bWasDown = m_bButtonDown;
    if (nKind != DocKind::Vector && nKind != DocKind::Bitmap) {
        m_bButtonDown = false;
        m_fx.bReleaseCapture = true;
        return TakeEffects();
    }
    StopAutoScroll();
    m_sel.SetDraggingPivot(false);
    if (m_bImportPending) {
        const CanvasPoint p = ViewGeometry::Logical(pt, vp);
        const ImageRect& rc = m_geo.Image();
        const bool bInside = pt.x >= 0 && pt.y >= 0 && pt.x < vp.cw && pt.y < vp.ch;
        const bool bInImage = nKind != DocKind::Bitmap || InRect(rc.left, rc.top, rc.right, rc.bottom, p);
        if (bWasDown && bInside && bInImage) {
            m_fx.bReleaseCapture = true;
            m_bImportPending = false;
            PlaceImport(ClientToModel(pt, vp));  // makes Adjust rectangle the tool
        }
    } else {
        m_fx.bReleaseCapture = true;
    }
    ToolContext ctx(*this);
    m_pTool->Release(ctx, pt, vp, bWasDown);
    m_bButtonDown = false;
    m_sel.SetRotating(false);
    return TakeEffects();
}

// ---- The right button, the timer and the pointer ----

ViewEffects CViewModel::OnRButtonDown(CanvasPoint pt, const ViewPort& vp) {
    m_fx = ViewEffects{};
    const DocKind nKind = m_pDoc->m_nDocKind;
    if (nKind != DocKind::Vector && nKind != DocKind::Bitmap) return TakeEffects();
    if (!m_pTool->OpensContextMenu(*this)) return TakeEffects();
    SetCurrentTool(ViewTool::Arrow);
    HideRotateBox();
    m_ptContext = ViewGeometry::Logical(pt, vp);
    m_fx.bContextMenu = true;
    return TakeEffects();
}

ViewEffects CViewModel::OnRButtonUp(CanvasPoint, const ViewPort&) {
    m_fx = ViewEffects{};
    ToolContext ctx(*this);
    m_pTool->RightRelease(ctx);
    return TakeEffects();
}

ViewEffects CViewModel::OnTimer(const ViewPort& vp) {
    m_fx = ViewEffects{};
    ToolContext ctx(*this);
    m_pTool->Tick(ctx, vp);
    return TakeEffects();
}

ViewCursor CViewModel::GetCursor(bool bInside) const {
    if (m_bImportPending) return ViewCursor::Place;
    if (!bInside) return ViewCursor::Arrow;
    if (m_sel.DraggingPivot()) return ViewCursor::Pivot;
    if (m_sel.Rotating()) return ViewCursor::Rotate;
    return m_pTool->Cursor(*this);
}

// ---- Commands ----

void Tool::Chosen(ToolContext& ctx) { ctx.Sel().SetRotateBox(CDRect()); }

ViewEffects CViewModel::SelectTool(ViewTool nTool) {
    m_fx = ViewEffects{};
    ToolContext ctx(*this);
    m_arrTools[static_cast<size_t>(nTool)]->Chosen(ctx);
    SetCurrentTool(nTool);
    HideRotateBox();
    return TakeEffects();
}

bool CViewModel::PrepareGroupSelection() {
    CCorvexaDoc& doc = *m_pDoc;
    bool bRepaint = false;
    if (m_sel.ImportFrame()) {
        if (!doc.m_arrGroupRects.empty()) doc.m_arrGroupRects.pop_back();
        ClearImportFrame();
        bRepaint = true;
    }
    const double z = m_geo.Zoom();
    const CanvasPoint c = m_ptContext;
    m_arrGroupList.clear();
    const auto nRects = static_cast<int32_t>(doc.m_arrGroupRects.size());
    for (int32_t i = 0; i < nRects; ++i) {
        if (InRect(Zoomed(doc.m_arrGroupRects[static_cast<size_t>(i)], z), c)) m_arrGroupList.push_back(i + 1);
    }
    size_t nFirst = 0, nCount = 0;
    for (size_t i = 0; PolygonRange(doc, i, nFirst, nCount); ++i) {
        const std::vector<IntPoint> pts = ZoomedPoints(doc.m_arrGroupPoints.data() + nFirst, nCount, z);
        if (CPolygonRegion(pts, FillRule::Alternate).Contains(c.x, c.y))
            m_arrGroupList.push_back(nRects + static_cast<int32_t>(i) + 1);
    }
    m_ptContext = CanvasPoint{0, 0};
    return bRepaint;
}

ViewEffects CViewModel::RemoveBlockAt(CanvasPoint pt, const ViewPort& vp) {
    m_ptContext = ViewGeometry::Logical(pt, vp);
    return RemoveBlock();
}

ViewEffects CViewModel::RemoveBlock() {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    const double z = m_geo.Zoom();
    const CanvasPoint c = m_ptContext;
    const auto nRects0 = static_cast<int32_t>(doc.m_arrGroupRects.size());
    std::vector<int32_t> removed;  // block numbers before the removal
    int32_t nOrig = 0;
    for (size_t i = 0; i < doc.m_arrGroupRects.size(); ++nOrig) {
        if (!InRect(Zoomed(doc.m_arrGroupRects[i], z), c)) {
            ++i;
            continue;
        }
        if (m_sel.ImportFrame() && i + 1 == doc.m_arrGroupRects.size()) ClearImportFrame();
        doc.m_arrGroupRects.erase(doc.m_arrGroupRects.begin() + static_cast<ptrdiff_t>(i));
        removed.push_back(nOrig + 1);
        Repaint();
    }
    nOrig = 0;
    for (size_t i = 0; i < doc.m_arrGroupPointCounts.size(); ++nOrig) {
        size_t nFirst = 0, nCount = 0;
        if (!PolygonRange(doc, i, nFirst, nCount)) break;
        const std::vector<IntPoint> pts = ZoomedPoints(doc.m_arrGroupPoints.data() + nFirst, nCount, z);
        if (!CPolygonRegion(pts, FillRule::Alternate).Contains(c.x, c.y)) {
            ++i;
            continue;
        }
        // Removing the polygon being drawn ends it.
        if (i + 1 == doc.m_arrGroupPointCounts.size() && m_sel.PolyPoints() > 0) m_sel.SetPolyPoints(0);
        doc.m_arrGroupPoints.erase(doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst),
                                   doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nFirst + nCount));
        doc.m_arrGroupPointCounts.erase(doc.m_arrGroupPointCounts.begin() + static_cast<ptrdiff_t>(i));
        removed.push_back(nRects0 + nOrig + 1);
        Repaint();
    }
    if (removed.empty()) return TakeEffects();

    // Assignments of removed blocks go, with their groups' counts; later blocks
    // move down by the removed blocks before them.
    std::vector<BlockGroupPair> kept;
    for (const BlockGroupPair& pair : m_arrPairs) {
        if (std::find(removed.begin(), removed.end(), pair.nBlock) != removed.end()) {
            if (pair.nGroup > 0 && pair.nGroup < kParamRecordCount) {
                ParamRecord& view = m_pParams[pair.nGroup];
                ParamRecord& committed = doc.m_pParams[pair.nGroup];
                if (committed.nBlockCount > 0) --committed.nBlockCount;
                if (view.nBlockCount > 0) --view.nBlockCount;
                if (view.nBlockCount == 0) {
                    view.nMethod = MethodCode(WorkMethod::kPictureFemaleCarve);
                    view.nSweep = 1;
                    view.fIncline = 0.0f;
                    view.nPrecision = 96;
                    view.nDepthMost = 100;
                    view.nDepthLeast = 0;
                    view.fRepair = 0.0f;
                    view.bHitPoint = 1;
                    view.fHitTime = 0.0f;
                    view.fHitRange = 0.0f;
                    view.fSpeed = 0.0f;
                    view.nBlockCount = 0;
                    committed = view;
                }
            }
            continue;
        }
        BlockGroupPair moved = pair;
        for (int32_t n : removed)
            if (n < pair.nBlock) --moved.nBlock;
        kept.push_back(moved);
    }
    m_arrPairs = std::move(kept);
    return TakeEffects();
}
