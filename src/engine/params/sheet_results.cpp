#include "engine/params/sheet_results.h"

#include "engine/document/corvexa_doc.h"
#include "engine/params/group_sheet_model.h"
#include "engine/params/param_fields.h"
#include "engine/view/view_model.h"

void CopyPenFields(ParamRecord& dst, const ParamRecord& src) {
    dst.nBlockCount = src.nBlockCount;
    dst.fIncline = src.fIncline;
    dst.nSweep = src.nSweep;
    dst.nPrecision = src.nPrecision;
    dst.fOutlineSpeed = src.fOutlineSpeed;
    dst.fCarveSpeed = src.fCarveSpeed;
    dst.nMethod = src.nMethod;
    dst.nDepthMost = src.nDepthMost;
    dst.nDepthLeast = src.nDepthLeast;
    dst.fRepair = src.fRepair;
    dst.bHitPoint = src.bHitPoint;
    dst.fHitTime = src.fHitTime;
    dst.fHitRange = src.fHitRange;
}

namespace {

// The record index of a pen, or -1 for a pen number without a record.
int RecordOf(const PenColor& pc) {
    return pc.nPen < static_cast<uint32_t>(kParamRecordCount) ? static_cast<int>(pc.nPen) : -1;
}

}  // namespace

void CommitPenSheet(CViewModel& view, bool bLimit) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.m_pParams.get();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (const PenColor& pc : view.m_arrPenColors) {
        const int i = RecordOf(pc);
        if (i < 0) continue;
        ParamRecord& w = pWork[i];
        if (bLimit) {
            w.nDepthMost = LimitDepthWord(w.nDepthMost);
            w.nDepthLeast = LimitDepthWord(w.nDepthLeast);
            w.fRepair = LimitRepair(w.fRepair);
        }
        CopyPenFields(pDoc[i], w);
    }
    // Shared with every other drawing at once; only what this drawing changed.
    if (view.Doc().m_nDocKind == DocKind::Vector) view.Doc().WriteChangesToStore(view.m_arrPenColors);
}

void TakeStoreChanges(CViewModel& view) {
    CCorvexaDoc& doc = view.Doc();
    if (doc.m_nDocKind == DocKind::Vector) doc.TakeChangesFromStore(view.m_arrPenColors, view.m_pParams.get());
}

void RevertPenSheet(CViewModel& view, std::vector<PenColor> savedColors) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.m_pParams.get();
    if (pDoc != nullptr && pWork != nullptr) {
        for (const PenColor& pc : view.m_arrPenColors) {
            const int i = RecordOf(pc);
            if (i >= 0) CopyPenFields(pWork[i], pDoc[i]);
        }
    }
    view.m_arrPenColors = std::move(savedColors);
}

void CommitGroupSheet(CViewModel& view, const std::vector<BlockGroupPair>& sheetPairs) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.m_pParams.get();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (int g = 1; g <= kGroupMax; ++g) {
        pDoc[g].nBlockCount = pWork[g].nBlockCount;
        if (pWork[g].nBlockCount > 0) pDoc[g] = pWork[g];
    }
    view.m_arrPairs = sheetPairs;
}

void RevertGroupSheet(CViewModel& view) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.m_pParams.get();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (int g = 1; g <= kGroupMax; ++g) pWork[g] = pDoc[g];
}
