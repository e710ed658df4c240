// Peak memory of whole runs over a 100-megapixel picture, measured as the growth of
// the process's peak resident size over the picture held by the document.
#include <sys/resource.h>

#include <cstring>

#include <benchmark/benchmark.h>

#include "engine/document/corvexa_doc.h"
#include "engine/job/job_run.h"
#include "job_bench_shapes.h"

namespace {

double PeakMiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// arg 0: whole picture FemaleCarve with an incline; arg 1: Outline; arg 2: two big
// groups (FemaleCarve blocks) and the rest MaleCarve.
void BM_RunPeak100MP(benchmark::State& state) {
    const int nCase = static_cast<int>(state.range(0));
    const double dBefore = PeakMiB();
    CCorvexaDoc doc;
    const int w = 10000, h = 10000;
    {
        doc.m_pBmpInfo = std::make_unique<BmpInfo>();
        BmpInfo& bi = *doc.m_pBmpInfo;
        bi.nWidth = w;
        bi.nHeight = h;
        bi.nBytesPerRow = w;
        bi.nBitCount = 8;
        bi.nPpmX = bi.nPpmY = 3937;
        bi.nDataSize = static_cast<uint32_t>(w) * h;
        doc.m_pBits = std::make_unique<uint8_t[]>(bi.nDataSize);
        std::memset(doc.m_pBits.get(), 255, bi.nDataSize);
        ScatterShapesWith(w, h, 20000, 60, 3, [&](int x, int y) { doc.m_pBits[static_cast<size_t>(h - 1 - y) * w + static_cast<size_t>(x)] = 0; });
    }
    doc.m_nDocKind = DocKind::Bitmap;
    doc.m_nAnchor = 1;
    for (int i = 0; i < kParamRecordCount; ++i) {
        doc.m_pParams[i].nNo = static_cast<uint16_t>(i);
        doc.m_pParams[i].nPrecision = 100;
        doc.m_pParams[i].nSweep = 1;
        doc.m_pParams[i].nMethod = 5;
    }
    doc.m_pParams[0].nMethod = nCase == 1 ? 1 : nCase == 2 ? 4 : 5;
    doc.m_pParams[0].fIncline = nCase == 0 ? 2.0f : 0.0f;  // 7 pixels of slope
    std::vector<BlockGroupPair> pairs;
    if (nCase == 2) {
        doc.m_arrGroupRects = {CDRect(0, 0, 5000, 10000), CDRect(5000, 0, 10000, 5000)};
        pairs = {{1, 1}, {2, 2}};
        doc.m_pParams[1].nBlockCount = doc.m_pParams[2].nBlockCount = 1;
        doc.m_pParams[1].fIncline = 1.0f;
    }
    SetJobExtent(doc, nullptr);
    const double dPicture = static_cast<double>(w) * h / (1024.0 * 1024.0);
    const double dWithPicture = PeakMiB();
    size_t nSegs = 0;
    for (auto _ : state) {
        JobSource src;
        src.pPairs = &pairs;
        RunJob(doc, src, JobRunOptions{});
        nSegs = CountSegments(doc.m_pPenList);
        FreePenList(&doc.m_pPenList);
    }
    const double dPeak = PeakMiB();
    state.counters["pictureMiB"] = dPicture;
    state.counters["peakOverPicture"] = (dPeak - dBefore) / dPicture;     // the document's picture and the job included
    state.counters["runOverPicture"] = (dPeak - dWithPicture) / dPicture;  // what the run added
    state.counters["segments"] = static_cast<double>(nSegs);
    state.counters["jobOverPicture"] = static_cast<double>(nSegs) * sizeof(SegNode) / (dPicture * 1024 * 1024);  // the output itself
}
// The peak only grows: run one case per process, e.g.
//   bench_job_memory --benchmark_filter=BM_RunPeak100MP/1
BENCHMARK(BM_RunPeak100MP)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
