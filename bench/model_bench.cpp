// Copying and freeing a large pen list.
#include <benchmark/benchmark.h>

#include "engine/model/pen_list.h"

namespace {

// One pen holding nPaths paths of nSegs chained segments.
PenListHandle MakeList(int nPaths, int nSegs) {
    PenListHandle list;
    PenNode* pPen = AppendPen(list.Address(), 1);
    for (int p = 0; p < nPaths; ++p) {
        PathNode* pPath = AppendPath(pPen);
        for (int s = 0; s < nSegs; ++s) AppendSeg(pPath, s, p, s + 1, p);
    }
    return list;
}

void BM_CopyAndFree2MSegments(benchmark::State& state) {
    PenListHandle src = MakeList(20000, 100);
    for (auto _ : state) {
        PenNode* pCopy = nullptr;
        CopyPenAppend(src.Get(), &pCopy);
        FreePenList(&pCopy);
    }
    state.counters["segments"] = static_cast<double>(CountSegments(src.Get()));
}
BENCHMARK(BM_CopyAndFree2MSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
