// The inputs that once cost far more than their size: the path ordering on the
// layouts that defeat a search by fixed cells, the DXF files where it was found, and
// the job of a stitch file made of colour changes. Run by hand in a Release build:
// build-bench/bin/bench_worst_case.
//
// Targets: OrderPaths on 200,000 paths of any layout within 3 times the time of an
// evenly spread one (near n log n); 20,000 pens of a few dozen paths in no more than
// the time of the plain comparison (pens of up to 48 paths are ordered by it, larger
// ones by the tree); each slow-order DXF opens with annotations in under 1 s; the job
// of a DST of 80,000 pens builds in under 0.5 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/formats/order_layouts.h"
#include "engine/formats/path_cleanup.h"
#include "engine/job/job_run.h"
#include "bench_data_dir.h"
#include "engine/util/file_io.h"

namespace {

const std::string& DataDir() { return BenchDataDir(); }

void BM_OrderLayout(benchmark::State& state) {
    const auto layout = static_cast<OrderLayout>(state.range(0));
    const std::vector<SegmentEnds> ends = MakeOrderLayout(layout, 200000);
    for (auto _ : state) {
        state.PauseTiming();
        PenListHandle list = PenOfSegmentEnds(ends);
        state.ResumeTiming();
        OrderPaths(list.Get());
        state.PauseTiming();
        list.Reset();
        state.ResumeTiming();
    }
    state.SetLabel(OrderLayoutName(layout));
}
BENCHMARK(BM_OrderLayout)->DenseRange(0, static_cast<int>(OrderLayout::Count) - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 pens of range(0) paths each, spread at random, ordered pen by pen through
// OrderPaths (range(1) 0) or the plain comparison of every remaining path (1): at 48
// paths OrderPaths is the plain comparison, from 49 on the tree.
void BM_OrderSmallPens(benchmark::State& state) {
    const int nPaths = static_cast<int>(state.range(0));
    const bool bPlain = state.range(1) != 0;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(0, 10000);
    std::vector<std::vector<SegmentEnds>> pens(20000, std::vector<SegmentEnds>(static_cast<size_t>(nPaths)));
    for (auto& pen : pens)
        for (SegmentEnds& e : pen) e = {coord(rng), coord(rng), coord(rng), coord(rng)};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PenListHandle> lists;
        lists.reserve(pens.size());
        for (const auto& pen : pens) lists.push_back(PenOfSegmentEnds(pen));
        state.ResumeTiming();
        for (PenListHandle& list : lists) {
            if (bPlain)
                OrderPathsQuadratic(list.Get());
            else
                OrderPaths(list.Get());
        }
        state.PauseTiming();
        lists.clear();
        state.ResumeTiming();
    }
    state.SetLabel(bPlain ? "plain" : "OrderPaths");
}
BENCHMARK(BM_OrderSmallPens)
    ->ArgsProduct({{8, 48, 49, 96}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Opens with the DXF annotations on, as `corvexa-cli open --dxf-annotations` does.
class AnnotationPrompts : public QuietPrompts {
public:
    void AskDxfOptions(bool& bAnnotations, bool&) override { bAnnotations = true; }
};

void BM_OpenSlowOrderDxf(benchmark::State& state) {
    const std::string path = std::string(CORVEXA_FIXTURES "/dxf/slow-order-") + (state.range(0) == 0 ? "a" : "b") + ".dxf";
    DataDir();
    size_t nPaths = 0;
    for (auto _ : state) {
        CCorvexaDoc doc;
        AnnotationPrompts prompts;
        OpenDocumentFile(doc, path, prompts);
        state.PauseTiming();
        nPaths = 0;
        if (doc.m_pPenList != nullptr) {
            const PenNode* p = doc.m_pPenList;
            do {
                nPaths += RingCount(p->pFirstPath);
                p = p->pNext;
            } while (p != doc.m_pPenList);
        }
        FreePenList(&doc.m_pPenList);
        state.ResumeTiming();
    }
    state.counters["paths"] = static_cast<double>(nPaths);
}
BENCHMARK(BM_OpenSlowOrderDxf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A DST file of nPens colour changes, each after one stitch, so each starts a pen.
std::string ColourChangesDst(int nPens) {
    std::string s = "LA:COLOURS";
    s.resize(512, ' ');
    for (int i = 0; i < nPens; ++i) {
        s += std::string(i % 2 ? "\x80\x00\x03" : "\x01\x00\x03", 3);
        s += std::string("\x00\x00\xC3", 3);
    }
    s += std::string("\x00\x00\xF3", 3);
    return s;
}

void BM_JobOfDstColourChanges(benchmark::State& state) {
    const std::string path = DataDir() + "colours.dst";
    WriteWholeFile(path, ColourChangesDst(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        CCorvexaDoc doc;
        QuietPrompts prompts;
        OpenDocumentFile(doc, path, prompts);
        PenListHandle drawing(doc.m_pPenList);
        doc.m_pPenList = nullptr;
        const std::vector<PenColor> colors = doc.m_arrPenColors;
        SetJobExtent(doc, drawing.Get());
        JobSource source;
        source.pPens = drawing.Get();
        source.pPenColors = &colors;
        state.ResumeTiming();
        RunJob(doc, source, JobRunOptions{});
        state.PauseTiming();
        FreePenList(&doc.m_pPenList);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JobOfDstColourChanges)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
