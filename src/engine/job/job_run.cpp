#include "engine/job/job_run.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/job/job_pen.h"
#include "engine/job/photo_sweep.h"
#include "engine/job/placement.h"

namespace {

const std::vector<PenColor> kNoColors;
const std::vector<BlockGroupPair> kNoPairs;

// Holds the document's pen list (the job header's first pen, where the finished job
// goes) aside while a run builds the job. However the run ends, the list is left
// whole: Commit hands it the finished job (and frees the list that was there, unless
// it is the drawing the caller keeps); any other way out of the run, a stop or an
// exception, puts the list back as it was.
class PenListAside {
public:
    PenListAside(CCorvexaDoc& doc, const PenNode* pCallersPens)
        : m_doc(doc), m_pSaved(doc.m_pPenList), m_pCallersPens(pCallersPens) {
        m_doc.m_pPenList = nullptr;
    }
    PenListAside(const PenListAside&) = delete;
    PenListAside& operator=(const PenListAside&) = delete;
    ~PenListAside() {
        if (!m_bCommitted) m_doc.m_pPenList = m_pSaved;
    }

    void Commit(PenNode* pJob) {
        m_doc.m_pPenList = pJob;
        m_bCommitted = true;
        if (m_pSaved != m_pCallersPens) FreePenList(&m_pSaved);
    }

private:
    CCorvexaDoc& m_doc;
    PenNode* m_pSaved;
    const PenNode* m_pCallersPens;
    bool m_bCommitted = false;
};

class Run {
public:
    Run(CCorvexaDoc& doc, const JobSource& src, const JobRunOptions& opt, StopFlag pStop, const JobProgress& progress)
        : m_doc(doc), m_opt(opt), m_progress(progress),
          m_colors(src.pPenColors != nullptr ? *src.pPenColors : kNoColors),
          m_pairs(src.pPairs != nullptr ? *src.pPairs : kNoPairs), m_pPens(src.pPens) {
        m_ctx.pDoc = &doc;
        m_ctx.nAnchor = doc.m_nAnchor >= 1 && doc.m_nAnchor <= 9 ? doc.m_nAnchor : 3;
        m_ctx.bInnerToOuter = opt.nPathOrder == kOrderInner;
        m_ctx.pStop = pStop;
    }

    // Builds the job into *ppJob; false when stopped.
    bool Build(PenNode** ppJob) {
        if (m_doc.m_nDocKind == DocKind::Vector) return BuildVector(ppJob);
        if (m_doc.m_nDocKind == DocKind::Bitmap) return BuildBitmap(ppJob);
        return true;
    }

private:
    bool Stopped() const { return IsStopped(m_ctx.pStop); }
    void Report(int nDone, int nTotal) const {
        if (m_progress) m_progress(nDone, nTotal);
    }

    // The drawing pen at position i of the ring (the pen colour table's order).
    PenNode* PenAt(size_t i) const {
        if (m_pPens == nullptr) return nullptr;
        PenNode* p = m_pPens;
        for (size_t k = 0; k < i; ++k) {
            p = p->pNext;
            if (p == m_pPens) return nullptr;
        }
        return p;
    }

    // Every pen of the colour table, stacked by sequence, into *ppStack (empty on
    // entry). The drawing's ring is walked once beside the table; the built pens are
    // put in sequence order at the end, as StackPens one by one would put them (the
    // pens of one built ring share its sequence, so this is a stable sort). Pens
    // built so far are freed when the run leaves here by an exception.
    bool StackAllPens(PenNode** ppStack, int nDoneBefore, int nTotal) {
        std::vector<std::pair<uint32_t, PenListHandle>> built;
        PenNode* pDraw = m_pPens;
        for (size_t i = 0; i < m_colors.size() && pDraw != nullptr && !Stopped(); ++i) {
            PenListHandle job(BuildVectorPen(m_ctx, pDraw, m_colors[i].nOrder));
            if (job) {
                const uint32_t nSequence = job.Get()->nSequence;
                built.emplace_back(nSequence, std::move(job));
            }
            Report(nDoneBefore + static_cast<int>(i) + 1, nTotal);
            pDraw = pDraw->pNext != m_pPens ? pDraw->pNext : nullptr;
        }
        std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [nSeq, job] : built) AppendPenRing(ppStack, job.Release());
        return !Stopped();
    }

    // The one pen entry: the pen of the chosen table record, unless its method is 0.
    bool BuildOnePen(PenNode** ppJob) {
        for (size_t i = 0; i < m_colors.size(); ++i) {
            if (static_cast<int>(m_colors[i].nPen) != m_opt.nEntryPen) continue;
            PenNode* pDraw = PenAt(i);
            if (pDraw != nullptr) *ppJob = BuildVectorPen(m_ctx, pDraw, m_colors[i].nOrder);
            break;
        }
        Report(1, 1);
        return !Stopped();
    }

    bool BuildVector(PenNode** ppJob) {
        if (!m_opt.bEverything) return BuildOnePen(ppJob);
        return StackAllPens(ppJob, 0, static_cast<int>(m_colors.size()));
    }

    bool BuildBitmap(PenNode** ppJob) {
        const PictureRef pic = DocumentPictureRef(m_doc);  // blocks are cut from the document's own pixels
        const std::vector<int> groups = JobGroupList(m_doc);
        const int nPens = m_opt.bIncludeGroups || !m_opt.bEverything ? static_cast<int>(m_colors.size()) : 0;
        const int nTotal = static_cast<int>(groups.size()) + 1 + nPens;
        if (m_opt.bEverything) {
            // The groups first, blanking their blocks in the working copy; then the
            // rest of the picture.
            // Without groups nothing is blanked: the picture pen works from the
            // document's own pixels.
            Picture working = groups.empty() ? Picture() : PictureFromDocument(m_doc);
            // Photo engraving of the whole picture works from its grey levels: they
            // get the groups' blocks blanked too.
            Picture greyWorking;
            if (!groups.empty() && UsesPhotoEngraving(m_doc.m_arrExtras[0].image)) {
                const PictureRef grey = DocumentGreyRef(m_doc);
                greyWorking = working;
                for (int32_t y = 0; y < grey.nHeight; ++y)
                    std::copy(grey.pTop + static_cast<ptrdiff_t>(y) * grey.nStride,
                              grey.pTop + static_cast<ptrdiff_t>(y) * grey.nStride + grey.nWidth,
                              greyWorking.pixels.begin() + static_cast<ptrdiff_t>(y) * grey.nWidth);
                m_ctx.pGreyWorking = &greyWorking;
            }
            struct Unset {
                JobBuildContext& ctx;
                ~Unset() { ctx.pGreyWorking = nullptr; }
            } unset{m_ctx};
            PenListHandle groupPens;
            int nDone = 0;
            for (int g : groups) {
                if (Stopped()) return false;
                AppendPenRing(groupPens.Address(), BuildGroupPen(m_ctx, g, m_pairs, pic, &working, m_opt.bIncludeGroups));
                Report(++nDone, nTotal);
            }
            *ppJob = Stopped() ? nullptr : BuildPicturePen(m_ctx, std::move(working));
            Report(++nDone, nTotal);
            if (m_opt.bIncludeGroups) AppendPenRing(ppJob, groupPens.Release());
            else groupPens.Reset();
            if (Stopped()) return false;
            if (m_opt.bIncludeGroups && !m_colors.empty()) {
                PenListHandle stack;
                const bool bOk = StackAllPens(stack.Address(), nDone, nTotal);
                AppendPenRing(ppJob, stack.Release());
                if (!bOk) return false;
            }
            return !Stopped();
        }
        if (m_opt.nEntryGroup == 0) {  // all groups, then the imported pens
            int nDone = 0;
            for (int g : groups) {
                if (Stopped()) return false;
                AppendPenRing(ppJob, BuildGroupPen(m_ctx, g, m_pairs, pic, nullptr, true));
                Report(++nDone, nTotal);
            }
            PenListHandle stack;
            const bool bOk = StackAllPens(stack.Address(), nDone, nTotal);
            AppendPenRing(ppJob, stack.Release());
            return bOk;
        }
        if (m_opt.nEntryGroup > 0) {
            *ppJob = BuildGroupPen(m_ctx, m_opt.nEntryGroup, m_pairs, pic, nullptr, true);
            Report(1, 1);
            return !Stopped();
        }
        return BuildOnePen(ppJob);
    }

    CCorvexaDoc& m_doc;
    const JobRunOptions& m_opt;
    const JobProgress& m_progress;
    const std::vector<PenColor>& m_colors;
    const std::vector<BlockGroupPair>& m_pairs;
    PenNode* m_pPens;
    JobBuildContext m_ctx;
};

}  // namespace

void SetJobLaser(CCorvexaDoc& doc) {
    doc.m_arrJobLaser.clear();
    bool bAny = false;
    PenNode* pPen = doc.m_pPenList;
    if (pPen != nullptr) {
        do {
            const int nRecord = TakeJobPenRecord(pPen);
            LaserFields laser;
            if (nRecord >= 0 && static_cast<size_t>(nRecord) < doc.m_arrExtras.size())
                laser = doc.m_arrExtras[static_cast<size_t>(nRecord)].laser;
            bAny = bAny || laser.AnySet();
            doc.m_arrJobLaser.push_back(JobPenLaser(laser));
            pPen = pPen->pNext;
        } while (pPen != doc.m_pPenList);
    }
    if (!bAny) doc.m_arrJobLaser.clear();
    doc.m_JobExtension = KS_JobExtension{};
    doc.m_JobExtension.nSize = sizeof(KS_JobExtension);
    doc.m_JobExtension.nPenCount = static_cast<uint32_t>(doc.m_arrJobLaser.size());
    doc.m_JobExtension.pPens = doc.m_arrJobLaser.data();
    doc.m_JobHeader.pExtension = bAny ? &doc.m_JobExtension : nullptr;
}

KS_PenLaser JobPenLaser(const LaserFields& laser) {
    KS_PenLaser out{};
    out.dPower = laser.Power();
    out.dMinPower = laser.MinPower();
    out.dPassDepth = laser.PassDepth();
    out.nPasses = static_cast<uint32_t>(laser.Passes());
    out.bAirAssist = laser.AirAssist() ? 1 : 0;
    out.bConstantPower = laser.Mode() == PowerMode::kConstant ? 1 : 0;
    return out;
}

void SetJobExtent(CCorvexaDoc& doc, PenNode* pDrawing) {
    if (doc.m_nDocKind == DocKind::Bitmap) {
        doc.m_dJobX0 = doc.m_dJobY0 = 0.0;
        doc.m_dJobX1 = doc.m_pBmpInfo ? static_cast<double>(doc.m_pBmpInfo->nWidth) : 0.0;
        doc.m_dJobY1 = doc.m_pBmpInfo ? static_cast<double>(doc.m_pBmpInfo->nHeight) : 0.0;
        return;
    }
    if (doc.m_nDocKind != DocKind::Vector) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GetPenListBounds(pDrawing, &x0, &y0, &x1, &y1);
    doc.m_dJobX0 = x0;
    doc.m_dJobY0 = y0;
    doc.m_dJobX1 = x1;
    doc.m_dJobY1 = y1;
    doc.m_dWidth = x1 + 20;
    doc.m_dHeight = y1 + 20;
}

JobRunStatus RunJob(CCorvexaDoc& doc, const JobSource& source, const JobRunOptions& options, StopFlag pStop,
                    const JobProgress& progress) {
    PenListAside aside(doc, source.pPens);
    JobHeader& header = doc.m_JobHeader;
    header.dWidth = header.dHeight = header.dXOffset = header.dYOffset = 0.0;
    header.pExtension = nullptr;

    Run run(doc, source, options, pStop, progress);
    PenListHandle job;
    if (!run.Build(job.Address()) || IsStopped(pStop)) return JobRunStatus::Stopped;
    aside.Commit(job.Release());

    double sx = 1.0, sy = 1.0;
    if (doc.m_nDocKind == DocKind::Vector) {
        sx = sy = doc.m_dUnitsPerInch / 25.4;
    } else if (doc.m_pBmpInfo) {
        PictureJobScale(doc, &sx, &sy);  // the resolution, or the engraved size
    }
    if (!(sx > 0) || !std::isfinite(sx)) sx = 1.0;  // no resolution: one unit per millimetre
    if (!(sy > 0) || !std::isfinite(sy)) sy = 1.0;
    const int nAnchor = doc.m_nAnchor >= 1 && doc.m_nAnchor <= 9 ? doc.m_nAnchor : 3;
    PlaceJob(header, doc.m_pPenList, nAnchor, doc.m_dJobX0, doc.m_dJobY0, doc.m_dJobX1, doc.m_dJobY1, sx, sy);
    if (options.bMirror && doc.m_pPenList != nullptr) MirrorJob(doc.m_pPenList, 2 * header.dXOffset + header.dWidth);
    SetJobLaser(doc);
    return JobRunStatus::Done;
}
