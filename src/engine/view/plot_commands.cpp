// The view's plot commands: Add Pen, Delete PLT, Undo PLT and the import of a plot
// file into an open drawing with its placement click.
#include <algorithm>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/formats/plt_reader.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/view/view_model.h"

namespace {

// Word at byte 32 of a removed pen whose new pen Delete PLT dropped; its spare word
// keeps the mark Delete PLT cleared on the pen that was then last.
constexpr uint32_t kRemovedByDelete = 2;

// Texts of the tool segment.
enum ToolText : int {
    kTextImportLimit = 0,   // no pen number left for another import
    kTextImportUnread = 1,  // the chosen plot file did not read
};

bool RectHolds(const CDRect& rc, double z, CanvasPoint p) {
    return p.x >= TruncPixel(z * rc.x1) && p.x < TruncPixel(z * rc.x2) && p.y >= TruncPixel(z * rc.y1) &&
           p.y < TruncPixel(z * rc.y2);
}

}  // namespace

int CViewModel::NextImportPen() const {
    const int nBase = m_pDoc->m_nDocKind == DocKind::Bitmap ? kBitmapImportBase : kVectorImportBase;
    return nBase + m_nImportCount + 1;
}

ViewEffects CViewModel::AddPen() {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    if (doc.m_nDocKind != DocKind::Vector) return TakeEffects();
    ClearImportFrame();
    const double z = m_geo.Zoom();
    auto extract = [&](const std::vector<IntPoint>& pts) {
        const bool bLimit = !m_arrPenColors.empty() && m_arrPenColors.back().nPen >= static_cast<uint32_t>(kLastPenNumber);
        if (ExtractPathsToNewPen(pts.data(), pts.size()) == 1) {
            Repaint();
            Ask().ShowMessage(IText(kMessageSegment, kMsgPenAdded));
        } else if (!bLimit) {
            Ask().ShowMessage(IText(kMessageSegment, kMsgNoCompletePath));
        }
    };
    if (!doc.m_arrGroupRects.empty()) {
        if (RectHolds(doc.m_arrGroupRects[0], z, m_ptContext)) extract(RectCorners(doc.m_arrGroupRects[0]));
        else Ask().ShowMessage(IText(kMessageSegment, kMsgClickInside));
    }
    if (!doc.m_arrGroupPoints.empty()) {
        const std::vector<IntPoint> pts = TruncPoints(doc.m_arrGroupPoints.data(), doc.m_arrGroupPoints.size());
        if (CPolygonRegion(pts, FillRule::Winding).Contains(TruncPixel(m_ptContext.x / z), TruncPixel(m_ptContext.y / z)))
            extract(pts);
        else
            Ask().ShowMessage(IText(kMessageSegment, kMsgClickInside));
    }
    if (doc.m_arrGroupRects.empty() && doc.m_arrGroupPoints.empty()) Ask().ShowMessage(IText(kMessageSegment, kMsgSelectArea));
    return TakeEffects();
}

ViewEffects CViewModel::DeletePlt() {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    if (doc.m_nDocKind != DocKind::Vector) return TakeEffects();
    ClearImportFrame();
    const double z = m_geo.Zoom();
    const double dOffset = kPenMargin / z;
    auto remove = [&](const std::vector<IntPoint>& pts) {
        // A selection that holds the whole drawing deletes nothing.
        const CPolygonRegion region(pts, FillRule::Winding);
        bool bAll = true;
        if (PenNode* pPen = m_pens.Get()) {
            do {
                if (PathNode* pPath = pPen->pFirstPath) {
                    do {
                        bAll = PathInside(pPath, region, dOffset);
                        pPath = pPath->pNext;
                    } while (bAll && pPath != pPen->pFirstPath);
                }
                pPen = pPen->pNext;
            } while (bAll && pPen != m_pens.Get());
        }
        if (bAll) {
            Ask().ShowMessage(IText(kMessageSegment, kMsgInvalidOperation));
            return;
        }
        if (ExtractPathsToNewPen(pts.data(), pts.size()) == 0) return;
        // The new pen goes; the taken paths stay in the removed pen for Undo PLT.
        PenNode* pNew = m_pens.Get()->pPrev;
        RingUnlink(m_pens.Address(), pNew);
        FreePenList(&pNew);
        m_arrPenColors.pop_back();
        PenNode* pRemoved = m_removed.Get()->pPrev;
        pRemoved->nExtracted = kRemovedByDelete;
        if (m_pens.Get() != nullptr) {
            PenNode* pLast = m_pens.Get()->pPrev;
            pRemoved->nReserved = pLast->nExtracted;
            pLast->nExtracted = 0;
        }
        Repaint(true);
    };
    if (!doc.m_arrGroupRects.empty() && RectHolds(doc.m_arrGroupRects[0], z, m_ptContext))
        remove(RectCorners(doc.m_arrGroupRects[0]));
    if (!doc.m_arrGroupPoints.empty()) {
        const std::vector<IntPoint> pts = TruncPoints(doc.m_arrGroupPoints.data(), doc.m_arrGroupPoints.size());
        if (CPolygonRegion(pts, FillRule::Winding).Contains(TruncPixel(m_ptContext.x / z), TruncPixel(m_ptContext.y / z)))
            remove(pts);
    }
    return TakeEffects();
}

ViewEffects CViewModel::UndoPlt() {
    m_fx = ViewEffects{};
    CCorvexaDoc& doc = *m_pDoc;
    if (doc.m_nDocKind != DocKind::Vector || m_removed.Get() == nullptr) return TakeEffects();
    m_sel.LassoCopy().clear();
    doc.m_arrGroupPoints.clear();
    doc.m_arrGroupPointCounts.clear();
    doc.m_arrGroupRects.clear();
    m_sel.SetPolyPoints(0);  // "lasso closed" stays, as after a new rectangle
    ClearImportFrame();

    PenNode* pRemoved = m_removed.Get()->pPrev;
    RingUnlink(m_removed.Address(), pRemoved);
    if (m_pens.Get() != nullptr) {
        PenNode* pLast = m_pens.Get()->pPrev;
        if (pRemoved->nExtracted == kRemovedByDelete) {
            pLast->nExtracted = pRemoved->nReserved;
        } else if (pLast->nExtracted == 1) {
            // The extraction's own pen goes; its paths were copies.
            RingUnlink(m_pens.Address(), pLast);
            FreePenList(&pLast);
            if (!m_arrPenColors.empty()) m_arrPenColors.pop_back();
        } else {
            pLast->nExtracted = 1;
        }
    }

    // The pens in ring order, parallel to the pen colour table.
    std::vector<PenNode*> pens;
    if (PenNode* p = m_pens.Get()) {
        do {
            pens.push_back(p);
            p = p->pNext;
        } while (p != m_pens.Get());
    }
    auto makePen = [&](uint32_t t) {
        auto* pPen = new PenNode();
        pPen->pPrev = pPen->pNext = pPen;
        pPen->nExtracted = 1;
        pPen->nPen = t < static_cast<uint32_t>(kParamRecordCount) ? doc.m_pParams[t].nNo : static_cast<uint16_t>(t);
        return pPen;
    };
    auto record = [&](uint32_t t, uint32_t nOrder) {
        PenColor pc;
        pc.crColor = 0;
        pc.nPen = t;
        pc.nOrder = nOrder;
        pc.strName = IText(kPenColorSegment, kPenUnnamed);
        return pc;
    };
    while (PathNode* pPath = pRemoved->pFirstPath) {
        RingUnlink(&pRemoved->pFirstPath, pPath);
        const auto t = static_cast<uint32_t>(-static_cast<int64_t>(pPath->bHitPoint));
        size_t i = 0;
        const size_t nPens = std::min(pens.size(), m_arrPenColors.size());
        for (; i < nPens; ++i)
            if (m_arrPenColors[i].nPen >= t) break;
        if (i < nPens && m_arrPenColors[i].nPen == t) {
            RingAppend(&pens[i]->pFirstPath, pPath);
            continue;
        }
        PenNode* pPen = makePen(t);
        RingAppend(&pPen->pFirstPath, pPath);
        if (i < nPens) {
            // Before the first pen with a greater number.
            PenNode* pBefore = pens[i];
            pPen->pNext = pBefore;
            pPen->pPrev = pBefore->pPrev;
            pBefore->pPrev->pNext = pPen;
            pBefore->pPrev = pPen;
            if (pBefore == m_pens.Get()) *m_pens.Address() = pPen;
            m_arrPenColors.insert(m_arrPenColors.begin() + static_cast<ptrdiff_t>(i), record(t, static_cast<uint32_t>(i)));
            pens.insert(pens.begin() + static_cast<ptrdiff_t>(i), pPen);
        } else {
            const uint32_t nOrder = m_arrPenColors.empty() ? 1 : m_arrPenColors.back().nOrder + 1;
            RingAppend(m_pens.Address(), pPen);
            m_arrPenColors.push_back(record(t, nOrder));
            pens.push_back(pPen);
        }
    }
    delete pRemoved;
    m_sel.SetRotateBoxShown(false);
    Repaint(true);
    return TakeEffects();
}

ViewEffects CViewModel::ImportPlot() {
    m_fx = ViewEffects{};
    if (m_pDoc->m_nDocKind != DocKind::Vector && m_pDoc->m_nDocKind != DocKind::Bitmap) return TakeEffects();
    SetCurrentTool(ViewTool::Arrow);
    HideRotateBox();
    if (NextImportPen() > kLastPenNumber) {
        Ask().ShowMessage(IText(kToolSegment, kTextImportLimit));
        return TakeEffects();
    }
    std::string strPath;
    if (!Ask().AskOpenPath("PLT (*.plt)|*.plt||", strPath)) return TakeEffects();
    m_strImportPath = strPath;
    m_bImportPending = true;
    m_fx.bCapture = true;
    return TakeEffects();
}

void CViewModel::PlaceImport(CDPoint pt) {
    CCorvexaDoc& doc = *m_pDoc;
    const bool bVector = doc.m_nDocKind == DocKind::Vector;
    CPltReader reader;
    reader.SetOffsetX(pt.x);
    reader.SetOffsetY(pt.y);
    PenListHandle pens;
    if (!reader.ReadPlt(m_strImportPath, pens.Address())) {
        Ask().ShowMessage(IText(kToolSegment, kTextImportUnread));
        return;
    }
    if (bVector) doc.m_arrGroupRects.clear();
    ++m_nImportCount;
    m_sel.SetImportFrame(true);
    double dW = 0, dH = 0;
    reader.Normalize(pens.Get(), kImportUnitsPerInch, &dW, &dH);
    double dMinX = pt.x, dMinY = pt.y, dMaxX = pt.x, dMaxY = pt.y;
    GetPenListBounds(pens.Get(), &dMinX, &dMinY, &dMaxX, &dMaxY);

    // All pens of the plot become one.
    PenNode* pHead = pens.Release();
    while (pHead->pNext != pHead) {
        PenNode* pOther = pHead->pNext;
        PenNode* pRest = pHead;
        RingUnlink(&pRest, pOther);
        if (PathNode* pPaths = pOther->pFirstPath) {
            if (pHead->pFirstPath == nullptr) pHead->pFirstPath = pPaths;
            else RingSpliceAfter(pHead->pFirstPath->pPrev, pPaths);
            pOther->pFirstPath = nullptr;
        }
        delete pOther;
    }
    const double z = m_geo.Zoom();
    if (bVector) {
        pHead->nPen = static_cast<uint16_t>(m_nImportCount + kVectorImportBase);
        const double m = kPenMargin / static_cast<double>(z);
        doc.m_arrGroupRects.emplace_back(pt.x + m, pt.y + m, dMaxX + m, dMaxY + m);
        m_geo.GrowForImport(dMaxX, dMaxY);
        m_fx.bScrollSizes = true;
    } else {
        pHead->nPen = static_cast<uint16_t>(m_nImportCount + kBitmapImportBase);
        const double W = doc.m_pBmpInfo ? doc.m_pBmpInfo->nWidth : 0.0;
        const double H = doc.m_pBmpInfo ? doc.m_pBmpInfo->nHeight : 0.0;
        const double w = dMaxX - dMinX, h = dMaxY - dMinY;
        // How much too large the plot is for the room right of and below the point.
        const double a = W > pt.x ? w / (W - pt.x) : 0.0;
        const double b = H > pt.y ? h / (H - pt.y) : 0.0;
        CDRect frame(dMinX, dMinY, dMaxX, dMaxY);
        if (a > b && a > 1.0) frame = CDRect(dMinX, dMinY, W, pt.y + (W - pt.x) * h / w);
        else if (b > a && b > 1.0) frame = CDRect(dMinX, dMinY, pt.x + (H - pt.y) * w / h, H);
        FitPensToRect(pHead, frame.x1, frame.y1, frame.x2, frame.y2);
        doc.m_arrGroupRects.push_back(frame);
    }
    RingAppend(m_pens.Address(), pHead);
    PenColor pc;
    pc.crColor = MakeColor(0, 0, 255);
    pc.nPen = pHead->nPen;
    pc.nOrder = static_cast<uint32_t>(m_arrPenColors.size() + 1);
    pc.strName = IText(kPenColorSegment, kPenUnnamed);
    m_arrPenColors.push_back(std::move(pc));
    SetCurrentTool(ViewTool::AdjustRect);
    Repaint();
}
