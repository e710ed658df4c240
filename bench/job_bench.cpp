// Speed of the job steps over large pictures and many paths.
#include <benchmark/benchmark.h>

#include "engine/job/inner_to_outer.h"
#include "engine/job/raster.h"
#include "engine/job/trace_contours.h"
#include "engine/model/pen_list.h"
#include "job_bench_shapes.h"

namespace {

void FreeRing(SegNode* pRing) {
    if (pRing == nullptr) return;
    PenNode* pPen = nullptr;
    AppendPen(&pPen, 0);
    AppendPath(pPen)->pFirstSeg = pRing;
    FreePenList(&pPen);
}

// 10000 x 10000 pixels, 20000 shapes up to 60 pixels (a fifth of the picture), swept at one line per pixel row.
void BM_SweepPicture10000(benchmark::State& state) {
    Picture pic = MakeWhitePicture(10000, 10000, 3937, 3937);  // 100 dpi
    ScatterShapes(pic, 20000, 60, 1);
    InvertPicture(pic);  // the shapes are engraved
    size_t nRuns = 0;
    for (auto _ : state) {
        SegNode* pRing = nullptr;
        SweepPicture(pic, &pRing, 0, 0, 100, static_cast<int>(state.range(0)), false, 1);
        nRuns = RingCount(pRing);
        FreeRing(pRing);
    }
    state.counters["runs"] = static_cast<double>(nRuns);
}
BENCHMARK(BM_SweepPicture10000)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

// Slope of width 40 over 5000 x 5000 pixels holding nShapes shapes up to nMaxSize.
void ShadeBench(benchmark::State& state, int nShapes, int nMaxSize, unsigned nSeed, bool bLevelsOnly) {
    Picture base = MakeWhitePicture(5000, 5000, 3937, 3937);
    ScatterShapes(base, nShapes, nMaxSize, nSeed);
    for (auto _ : state) {
        state.PauseTiming();
        Picture pic = base;
        state.ResumeTiming();
        if (bLevelsOnly) ShadeLevels(pic, 40);
        else ShadeSlope(pic, 40);
        benchmark::DoNotOptimize(pic.pixels.data());
    }
}

// 20000 shapes up to 40 pixels: many narrow gaps, whose ridges are lifted.
void BM_ShadeSlope40(benchmark::State& state) { ShadeBench(state, 20000, 40, 2, false); }
BENCHMARK(BM_ShadeSlope40)->Unit(benchmark::kMillisecond)->Iterations(3);

// The levels alone (without the ridge lifting) over the same picture.
void BM_ShadeLevels40(benchmark::State& state) { ShadeBench(state, 20000, 40, 2, true); }
BENCHMARK(BM_ShadeLevels40)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2000 larger shapes: fewer narrow gaps.
void BM_ShadeSlope40Sparse(benchmark::State& state) { ShadeBench(state, 2000, 200, 4, false); }
BENCHMARK(BM_ShadeSlope40Sparse)->Unit(benchmark::kMillisecond)->Iterations(3);

// 5000 x 5000 pixels holding 100000 separate shapes (a grid of 5 x 5 squares and discs).
void BM_TraceContours100k(benchmark::State& state) {
    Picture pic = MakeWhitePicture(5000, 5000, 3937, 3937);
    int n = 0;
    for (int y = 4; y + 8 < 5000 && n < 100000; y += 15)
        for (int x = 4; x + 8 < 5000 && n < 100000; x += 15, ++n)
            for (int dy = 0; dy < 7; ++dy)
                for (int dx = 0; dx < 7; ++dx)
                    if (n % 2 == 0 || (dx - 3) * (dx - 3) + (dy - 3) * (dy - 3) <= 10) pic.At(x + dx, y + dy) = 0;
    size_t nPaths = 0;
    for (auto _ : state) {
        PenNode* pPen = nullptr;
        AppendPen(&pPen, 1);
        TraceContours(pic, pPen);
        nPaths = RingCount(pPen->pFirstPath);
        FreePenList(&pPen);
    }
    state.counters["paths"] = static_cast<double>(nPaths);
}
BENCHMARK(BM_TraceContours100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20000 paths: arg 0 all side by side (the largest sibling lists), arg 1 nested in
// pairs (an outer square around an inner one).
void BM_OrderInnerToOuter20000(benchmark::State& state) {
    const bool bNested = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        PenNode* pPen = nullptr;
        AppendPen(&pPen, 1);
        for (int i = 0; i < 20000; ++i) {
            const int cell = bNested ? i / 2 : i;
            const double x = (cell % 150) * 30.0, y = (cell / 150) * 30.0;
            const double inset = bNested && i % 2 == 1 ? 5 : 0;
            PathNode* p = AppendPath(pPen);
            AppendSeg(p, x + inset, y + inset, x + 20 - inset, y + inset);
            AppendSeg(p, x + 20 - inset, y + inset, x + 20 - inset, y + 20 - inset);
            AppendSeg(p, x + 20 - inset, y + 20 - inset, x + inset, y + inset);
            GetSegRingBounds(p->pFirstSeg, &p->dMinX, &p->dMinY, &p->dMaxX, &p->dMaxY);
        }
        state.ResumeTiming();
        OrderInnerToOuter(pPen, 3, 10.0);
        state.PauseTiming();
        FreePenList(&pPen);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OrderInnerToOuter20000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
