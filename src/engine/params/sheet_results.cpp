#include "engine/params/sheet_results.h"

#include <algorithm>

#include "engine/document/corvexa_doc.h"
#include "engine/params/group_sheet_model.h"
#include "engine/params/laser_fields_model.h"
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

// The working extra fields of record i go into the document's (a minimum power typed
// above the power limited), or back from it.
void CommitExtras(CViewModel& view, int i) {
    std::vector<RecordExtras>& doc = view.Doc().m_arrExtras;
    if (static_cast<size_t>(i) >= doc.size() || static_cast<size_t>(i) >= view.Extras().size()) return;
    RecordExtras& w = view.Extras()[static_cast<size_t>(i)];
    LimitTypedLaserFields(w.laser);
    doc[static_cast<size_t>(i)] = w;
}

void RevertExtras(CViewModel& view, int i) {
    const std::vector<RecordExtras>& doc = view.Doc().m_arrExtras;
    if (static_cast<size_t>(i) >= doc.size() || static_cast<size_t>(i) >= view.Extras().size()) return;
    view.Extras()[static_cast<size_t>(i)] = doc[static_cast<size_t>(i)];
}

}  // namespace

void CommitPenSheet(CViewModel& view, bool bLimit) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.Params();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (const PenColor& pc : view.PenColors()) {
        const int i = RecordOf(pc);
        if (i < 0) continue;
        ParamRecord& w = pWork[i];
        if (bLimit) {
            w.nDepthMost = LimitDepthWord(w.nDepthMost);
            w.nDepthLeast = LimitDepthWord(w.nDepthLeast);
            w.fRepair = LimitRepair(w.fRepair);
        }
        CopyPenFields(pDoc[i], w);
        CommitExtras(view, i);
    }
    // Shared with every other drawing at once; only what this drawing changed.
    if (view.Doc().m_nDocKind == DocKind::Vector) view.Doc().WriteChangesToStore(view.PenColors());
}

void TakeStoreChanges(CViewModel& view) {
    CCorvexaDoc& doc = view.Doc();
    if (doc.m_nDocKind == DocKind::Vector)
        doc.TakeChangesFromStore(view.PenColors(), view.Params(), view.Extras().data());
}

void RevertPenSheet(CViewModel& view, std::vector<PenColor> savedColors) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.Params();
    if (pDoc != nullptr && pWork != nullptr) {
        for (const PenColor& pc : view.PenColors()) {
            const int i = RecordOf(pc);
            if (i >= 0) CopyPenFields(pWork[i], pDoc[i]);
            if (i >= 0) RevertExtras(view, i);
        }
    }
    view.PenColors() = std::move(savedColors);
}

void CommitGroupSheet(CViewModel& view, const std::vector<BlockGroupPair>& sheetPairs) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.Params();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (int g = 1; g <= kGroupMax; ++g) {
        pDoc[g].nBlockCount = pWork[g].nBlockCount;
        if (pWork[g].nBlockCount > 0) {
            pDoc[g] = pWork[g];
            CommitExtras(view, g);
        }
    }
    view.Pairs() = sheetPairs;
}

void RevertGroupSheet(CViewModel& view) {
    ParamRecord* pDoc = view.Doc().m_pParams.get();
    ParamRecord* pWork = view.Params();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (int g = 1; g <= kGroupMax; ++g) {
        pWork[g] = pDoc[g];
        RevertExtras(view, g);
    }
}

std::vector<int> PresetTargets(CViewModel& view, bool* pPicture) {
    std::vector<int> targets;
    CCorvexaDoc& doc = view.Doc();
    *pPicture = doc.m_nDocKind == DocKind::Bitmap;
    if (*pPicture) {
        view.PrepareGroupSelection();
        for (int32_t nBlock : view.GroupList()) {
            for (const BlockGroupPair& pair : view.Pairs()) {
                if (pair.nBlock == nBlock && pair.nGroup > 0 && pair.nGroup <= kGroupMax &&
                    std::find(targets.begin(), targets.end(), pair.nGroup) == targets.end())
                    targets.push_back(pair.nGroup);
            }
        }
        view.GroupList().clear();
        if (targets.empty()) targets.push_back(0);
        return targets;
    }
    for (const PenColor& pc : view.PenColors()) {
        const int i = RecordOf(pc);
        if (i >= 0) targets.push_back(i);
    }
    return targets;
}

void CommitPresetTargets(CViewModel& view, const std::vector<int>& targets) {
    CCorvexaDoc& doc = view.Doc();
    ParamRecord* pDoc = doc.m_pParams.get();
    ParamRecord* pWork = view.Params();
    if (pDoc == nullptr || pWork == nullptr) return;
    for (int r : targets) {
        if (r < 0 || r >= kParamRecordCount) continue;
        if (doc.m_nDocKind == DocKind::Vector) CopyPenFields(pWork[r], pDoc[r]);
        else pWork[r] = pDoc[r];
        if (static_cast<size_t>(r) < view.Extras().size() && static_cast<size_t>(r) < doc.m_arrExtras.size())
            view.Extras()[static_cast<size_t>(r)] = doc.m_arrExtras[static_cast<size_t>(r)];
    }
    if (doc.m_nDocKind == DocKind::Vector) doc.WriteChangesToStore(view.PenColors());
}
