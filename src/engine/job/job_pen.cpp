#include "engine/job/job_pen.h"

#include "engine/model/param_record.h"
#include "engine/model/pen_list.h"
#include "layout/work_method.h"

float MetresPerMinuteToMmPerSecond(float fMetresPerMinute) {
    return static_cast<float>(static_cast<double>(fMetresPerMinute) * 100.0 * (1.0 / 6.0));
}

void FillBitmapPenFields(PenNode* pPen, const ParamRecord& rec) {
    pPen->nPen = rec.nNo;
    pPen->nSequence = rec.nSequence;
    const WorkMethod method = MethodOf(rec.nMethod);
    const PenKind kind = IsCarve(method)                             ? PenKind::kRaster
                         : method == WorkMethod::kPictureOutline ? PenKind::kVector
                                                                 : PenKind::kNone;
    pPen->nKind = KindCode(kind);
    pPen->nDirection = rec.nSweep;
    pPen->fSpeedA = pPen->fSpeedB = MetresPerMinuteToMmPerSecond(rec.fSpeed);
    pPen->nDepthMost = rec.nDepthMost;
    pPen->nDepthLeast = rec.nDepthLeast;
    pPen->fHitTime = rec.fHitTime;
}

void FillVectorPenFields(PenNode* pPen, const ParamRecord& rec, uint16_t nPen, uint32_t nSequence, bool bSweep) {
    pPen->nPen = nPen;
    pPen->nSequence = nSequence;
    pPen->nKind = KindCode(bSweep ? PenKind::kRaster : PenKind::kVector);
    pPen->nDirection = rec.nSweep;
    pPen->fSpeedA = pPen->fSpeedB = MetresPerMinuteToMmPerSecond(bSweep ? rec.fCarveSpeed : rec.fOutlineSpeed);
    pPen->nDepthMost = rec.nDepthMost;
    pPen->nDepthLeast = rec.nDepthLeast;
    pPen->fHitTime = rec.fHitTime;
    pPen->nReserved = 0;
    pPen->nExtracted = 0;
}

void TagJobPenRecord(PenNode* pPen, int nRecord) {
    if (pPen != nullptr) pPen->nReserved = static_cast<uint32_t>(nRecord + 1);
}

int TakeJobPenRecord(PenNode* pPen) {
    const int nRecord = static_cast<int>(pPen->nReserved) - 1;
    pPen->nReserved = 0;
    return nRecord;
}

void StackPens(PenNode** ppJob, PenNode* pFirst) {
    if (pFirst == nullptr) return;
    if (*ppJob == nullptr) {
        *ppJob = pFirst;
        return;
    }
    const uint32_t nSeq = pFirst->nSequence;
    PenNode* pHead = *ppJob;
    PenNode* pAfter = nullptr;
    PenNode* p = pHead;
    do {
        if (p->nSequence <= nSeq) pAfter = p;
        p = p->pNext;
    } while (p != pHead);
    if (pAfter == nullptr) {
        RingSpliceAfter(pHead->pPrev, pFirst);
        *ppJob = pFirst;
    } else {
        RingSpliceAfter(pAfter, pFirst);
    }
}

void AppendPenRing(PenNode** ppJob, PenNode* pRing) {
    if (pRing == nullptr) return;
    if (*ppJob == nullptr) {
        *ppJob = pRing;
        return;
    }
    RingSpliceAfter((*ppJob)->pPrev, pRing);
}

void FreeOnePen(PenNode** ppList, PenNode* pPen) {
    RingUnlink(ppList, pPen);
    PenNode* pAlone = pPen;
    FreePenList(&pAlone);
}
