#include "engine/job/job_build.h"

#include <cmath>

#include "engine/document/corvexa_doc.h"
#include "engine/job/inner_to_outer.h"
#include "engine/job/job_pen.h"
#include "engine/job/path_prep.h"
#include "engine/job/photo_sweep.h"
#include "engine/job/placement.h"
#include "engine/job/raster.h"
#include "engine/job/trace_contours.h"
#include "layout/work_method.h"

namespace {

constexpr double kSlopeLimit = 10.0;
constexpr int kVectorDefaultPrecision = 500;  // lines per inch when a vector pen has none

int TruncToInt(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 2e9) return 2000000000;
    if (v < -2e9) return -2000000000;
    return static_cast<int>(v);
}

void DropIfEmpty(PenNode*& pPen) {
    if (pPen != nullptr && pPen->pFirstPath == nullptr) {
        FreePenList(&pPen);
    }
}

// Compensation, inversion, slope and sweep of a bitmap pen's picture (methods 4, 5);
// the runs become a new path of pPen.
void SweepBitmapBlock(const JobBuildContext& ctx, Picture& pic, const ParamRecord& rec, int32_t ox, int32_t oy, PenNode* pPen) {
    const ParamRecord& rec0 = ctx.pDoc->m_pParams[0];
    const int c = TruncToInt(static_cast<double>(rec0.fRepair) * 0.001 * pic.nPpmX);
    CompensateRaster(pic, c, rec.nMethod, ctx.pStop);
    if (MethodOf(rec.nMethod) == WorkMethod::kPictureFemaleCarve) InvertPicture(pic);
    const int s = TruncToInt(static_cast<double>(pic.nPpmX) * static_cast<double>(rec.fIncline) * 0.001);
    ShadeSlope(pic, s, ctx.pStop);
    SegNode* pRing = nullptr;
    SweepPicture(pic, &pRing, ox, oy, rec.nPrecision, rec.nSweep, s >= 1, ctx.nAnchor, ctx.pStop);
    if (pRing == nullptr) return;
    PathNode* pPath = AppendPath(pPen);
    pPath->pFirstSeg = pRing;
    GetSegRingBounds(pRing, &pPath->dMinX, &pPath->dMinY, &pPath->dMaxX, &pPath->dMaxY);
}

// The compensation distance of traced paths (x 1000, drawing units) and the hit range.
double BitmapCompensation(const CCorvexaDoc& doc, uint32_t nPpmX) {
    return static_cast<double>(doc.m_pParams[0].fRepair) * 1000.0 * 0.001 * nPpmX;
}
int BitmapHitRange(const CCorvexaDoc& doc, uint32_t nPpmX) {
    return TruncToInt(static_cast<double>(doc.m_pParams[0].fHitRange) * 0.001 * nPpmX);
}

}  // namespace

PenNode* BuildVectorPen(const JobBuildContext& ctx, const PenNode* pDrawPen, uint32_t nSequence) {
    const CCorvexaDoc& doc = *ctx.pDoc;
    if (pDrawPen == nullptr || pDrawPen->nPen >= kParamRecordCount) return nullptr;
    const ParamRecord& rec = doc.m_pParams[pDrawPen->nPen];
    const bool bOutline = IsOutline(MethodOf(rec.nMethod));
    const bool bSweep = IsSweep(MethodOf(rec.nMethod));
    if (!bOutline && !bSweep) return nullptr;
    const double dUpi = doc.m_dUnitsPerInch;

    PenNode* pCopy = nullptr;
    CopyPenAppend(pDrawPen, &pCopy);
    RecomputePathBoxes(pCopy);
    ApplyCompensation(pCopy, dUpi * static_cast<double>(rec.fRepair) * 1000.0 / 25.4);

    PenNode* pRing = nullptr;
    if (bSweep && !IsStopped(ctx.pStop)) {
        Picture pic;
        int32_t ox = 0, oy = 0;
        const double dPpm = std::trunc(dUpi * 1000.0 / 25.4);
        const uint32_t nPpm = dPpm > 0 && dPpm < 4e9 ? static_cast<uint32_t>(dPpm) : 0;
        if (FillPen(pCopy, nPpm, &pic, &ox, &oy)) {
            InvertPicture(pic);
            const int s = TruncToInt(dUpi * static_cast<double>(rec.fIncline) / 25.4);
            ShadeSlope(pic, s, ctx.pStop);
            SegNode* pSegs = nullptr;
            SweepPicture(pic, &pSegs, ox, oy, rec.nPrecision == 0 ? kVectorDefaultPrecision : rec.nPrecision, rec.nSweep, s >= 1,
                         ctx.nAnchor, ctx.pStop);
            if (pSegs != nullptr) {
                PenNode* pSweep = AppendPen(&pRing, pDrawPen->nPen);
                FillVectorPenFields(pSweep, rec, pDrawPen->nPen, nSequence, true);
                TagJobPenRecord(pSweep, pDrawPen->nPen);
                PathNode* pPath = AppendPath(pSweep);
                pPath->pFirstSeg = pSegs;
                pPath->dMinX = ox;
                pPath->dMinY = oy;
                pPath->dMaxX = ox + pic.nWidth - 1.0;
                pPath->dMaxY = oy + pic.nHeight - 1.0;
            }
        }
    }
    if (bOutline) {
        FillVectorPenFields(pCopy, rec, pDrawPen->nPen, nSequence, false);
        TagJobPenRecord(pCopy, pDrawPen->nPen);
        if (ctx.bInnerToOuter) OrderInnerToOuter(pCopy, AnchorSortMode(ctx.nAnchor), kSlopeLimit, ctx.pStop);
        if (rec.bHitPoint != 0) MakeHitPoints(TruncToInt(dUpi * static_cast<double>(rec.fHitRange) / 25.4), pCopy);
        DropIfEmpty(pCopy);
        AppendPenRing(&pRing, pCopy);
    } else {
        FreePenList(&pCopy);
    }
    return pRing;
}

bool GetBlockPolygon(const CCorvexaDoc& doc, int32_t nBlock, std::vector<CDPoint>* pPolygon) {
    pPolygon->clear();
    if (nBlock < 1) return false;
    const size_t nRects = doc.m_arrGroupRects.size();
    if (static_cast<size_t>(nBlock) <= nRects) {
        *pPolygon = RectangleBlockPolygon(doc.m_arrGroupRects[static_cast<size_t>(nBlock) - 1]);
        return true;
    }
    const size_t nPoly = static_cast<size_t>(nBlock) - nRects - 1;
    if (nPoly >= doc.m_arrGroupPointCounts.size()) return false;
    size_t nStart = 0;
    for (size_t i = 0; i < nPoly; ++i) nStart += static_cast<size_t>(std::max(0, doc.m_arrGroupPointCounts[i]));
    const size_t n = static_cast<size_t>(std::max(0, doc.m_arrGroupPointCounts[nPoly]));
    if (n < 3 || nStart + n > doc.m_arrGroupPoints.size()) return false;
    pPolygon->assign(doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nStart),
                     doc.m_arrGroupPoints.begin() + static_cast<ptrdiff_t>(nStart + n));
    return true;
}

PenNode* BuildGroupPen(const JobBuildContext& ctx, int nGroup, const std::vector<BlockGroupPair>& pairs, const PictureRef& pic,
                       Picture* pWorking, bool bBuild) {
    const CCorvexaDoc& doc = *ctx.pDoc;
    if (nGroup < 1 || nGroup >= kParamRecordCount) return nullptr;
    const ParamRecord& rec = doc.m_pParams[nGroup];
    const WorkMethod method = MethodOf(rec.nMethod);
    PenNode* pPen = nullptr;
    std::vector<CDPoint> poly;
    for (const BlockGroupPair& pair : pairs) {
        if (pair.nGroup != nGroup) continue;
        if (IsStopped(ctx.pStop)) break;
        if (pPen == nullptr && bBuild) {
            AppendPen(&pPen, 0);
            FillBitmapPenFields(pPen, rec);
            TagJobPenRecord(pPen, nGroup);
        }
        if (!GetBlockPolygon(doc, pair.nBlock, &poly)) continue;
        Picture block;
        int32_t ox = 0, oy = 0;
        const bool bPhoto = bBuild && UsesPhotoEngraving(doc.m_arrExtras[static_cast<size_t>(nGroup)].image);
        if (ctx.pGreyWorking != nullptr || bPhoto) {
            // The grey levels of the block, and the block blanked in the grey working copy.
            Picture greyBlock;
            int32_t gx = 0, gy = 0;
            const PictureRef grey = DocumentGreyRef(doc);
            if (CutBlock(grey, poly, bPhoto ? &greyBlock : nullptr, ctx.pGreyWorking, &gx, &gy, ctx.pStop) && bPhoto) {
                if (!CutBlock(pic, poly, nullptr, pWorking, &ox, &oy, ctx.pStop)) continue;
                PathNode* pLast = pPen->pFirstPath != nullptr ? pPen->pFirstPath->pPrev : nullptr;
                BuildPhotoBlock(doc, nGroup, greyBlock, gx, gy, ctx.nAnchor, pPen, ctx.pStop);
                PathNode* pNew = pLast == nullptr ? pPen->pFirstPath : pLast->pNext;
                if (method == WorkMethod::kPictureOutline && pNew != nullptr && !(pLast != nullptr && pNew == pPen->pFirstPath)) {
                    ApplyCompensationToPaths(pPen, pNew, BitmapCompensation(doc, greyBlock.nPpmX));
                    if (ctx.bInnerToOuter) OrderInnerToOuter(pPen, AnchorSortMode(ctx.nAnchor), kSlopeLimit, ctx.pStop);
                }
                continue;
            }
        }
        if (!CutBlock(pic, poly, bBuild ? &block : nullptr, pWorking, &ox, &oy, ctx.pStop) || !bBuild) continue;
        if (method == WorkMethod::kPictureOutline) {
            PathNode* pLast = pPen->pFirstPath != nullptr ? pPen->pFirstPath->pPrev : nullptr;
            const uint32_t nPpmX = block.nPpmX;
            TraceContours(std::move(block), pPen, ctx.pStop);
            PathNode* pNew = pLast == nullptr ? pPen->pFirstPath : pLast->pNext;
            if (pNew == nullptr || (pLast != nullptr && pNew == pPen->pFirstPath)) continue;  // nothing traced
            TranslatePaths(pPen, pNew, ox, oy);
            ApplyCompensationToPaths(pPen, pNew, BitmapCompensation(doc, nPpmX));
            if (ctx.bInnerToOuter) OrderInnerToOuter(pPen, AnchorSortMode(ctx.nAnchor), kSlopeLimit, ctx.pStop);
        } else if (IsCarve(method)) {
            SweepBitmapBlock(ctx, block, rec, ox, oy, pPen);
        }
    }
    if (pPen != nullptr && method == WorkMethod::kPictureOutline && doc.m_pParams[0].bHitPoint != 0)
        MakeHitPoints(BitmapHitRange(doc, pic.nPpmX), pPen);
    DropIfEmpty(pPen);
    return pPen;
}

PenNode* BuildPicturePen(const JobBuildContext& ctx, Picture&& pic) {
    const CCorvexaDoc& doc = *ctx.pDoc;
    const ParamRecord& rec = doc.m_pParams[0];
    PenNode* pPen = nullptr;
    AppendPen(&pPen, 0);
    FillBitmapPenFields(pPen, rec);
    TagJobPenRecord(pPen, 0);
    const bool bOwn = pic.Empty();  // the document's own picture
    const uint32_t nPpmX = bOwn ? DocumentPictureRef(doc).nPpmX : pic.nPpmX;
    const WorkMethod method = MethodOf(rec.nMethod);
    if (UsesPhotoEngraving(doc.m_arrExtras[0].image) && (method == WorkMethod::kPictureOutline || IsCarve(method))) {
        // From the grey levels (with the groups' blocks blanked when there are groups).
        const PictureRef grey = ctx.pGreyWorking != nullptr && !ctx.pGreyWorking->Empty() ? PictureRef(*ctx.pGreyWorking)
                                                                                          : DocumentGreyRef(doc);
        BuildPhotoBlock(doc, 0, grey, 0, 0, ctx.nAnchor, pPen, ctx.pStop);
        if (method == WorkMethod::kPictureOutline) {
            ApplyCompensation(pPen, BitmapCompensation(doc, nPpmX));
            if (ctx.bInnerToOuter) OrderInnerToOuter(pPen, AnchorSortMode(ctx.nAnchor), kSlopeLimit, ctx.pStop);
            if (rec.bHitPoint != 0) MakeHitPoints(BitmapHitRange(doc, nPpmX), pPen);
        }
    } else if (method == WorkMethod::kPictureOutline) {
        const double dDist = BitmapCompensation(doc, nPpmX);
        if (bOwn) TraceContours(DocumentPictureRef(doc), pPen, ctx.pStop);
        else TraceContours(std::move(pic), pPen, ctx.pStop);
        ApplyCompensation(pPen, dDist);
        if (ctx.bInnerToOuter) OrderInnerToOuter(pPen, AnchorSortMode(ctx.nAnchor), kSlopeLimit, ctx.pStop);
        if (rec.bHitPoint != 0) MakeHitPoints(BitmapHitRange(doc, nPpmX), pPen);
    } else if (IsCarve(method)) {
        if (bOwn) pic = PictureFromDocument(doc);
        SweepBitmapBlock(ctx, pic, rec, 0, 0, pPen);
    }
    DropIfEmpty(pPen);
    return pPen;
}

std::vector<int> JobGroupList(const CCorvexaDoc& doc) {
    std::vector<int> groups;
    for (int i = 1; i <= 255; ++i)
        if (doc.m_pParams[i].nBlockCount > 0) groups.push_back(i);
    return groups;
}
