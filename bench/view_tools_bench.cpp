// Speed of the view's selection tools on a drawing of one million segments: a lasso
// dragged over 100,000 of them (the move with the window's repaint), the release that takes
// them into a pen of their own and moves them, and ExtractPathsToNewPen and Undo PLT
// on their own.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>

#include "ring_drawing.h"
#include "engine/document/corvexa_doc.h"
#include "engine/view/view_model.h"
#include "ui/view/view_renderer.h"

namespace {

constexpr int kClientW = 1600, kClientH = 1000;

// 10 pens of 100 rings each, laid out in a 40 x 25 grid of cells.
void BuildDrawing(CCorvexaDoc& doc) {
    for (uint16_t nPen = 1; nPen <= 10; ++nPen) {
        PenNode* pPen = AppendPen(&doc.m_pPenList, nPen);
        PenColor pc;
        pc.nPen = pc.nOrder = nPen;
        doc.m_arrPenColors.push_back(pc);
        AppendPenRings(pPen, nPen);
    }
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
}

// A drawing in a view with a lasso around 10 x 10 cells (100,000 segments).
struct Setup {
    CCorvexaDoc doc;
    CViewModel view{doc};
    ViewPort vp{0, 0, kClientW, kClientH};
    Setup() {
        BuildDrawing(doc);
        view.OnInitialUpdate();
        const double m = kPenMargin / static_cast<double>(view.Geometry().Zoom());
        const double x0 = 10 * kCell + m, y0 = 5 * kCell + m, x1 = 20 * kCell + m, y1 = 15 * kCell + m;
        doc.m_arrGroupPoints = {{x0, y0}, {(x0 + x1) / 2, y0 - 100}, {x1, y0}, {x1, y1}, {x0, y1}};
        doc.m_arrGroupPointCounts = {5};
        view.SetCurrentTool(ViewTool::AdjustLine);
    }
    // The client point over the lasso's middle.
    CanvasPoint Middle() const {
        const double m = kPenMargin / static_cast<double>(view.Geometry().Zoom());
        return {static_cast<int>(view.Geometry().Zoom() * (15 * kCell + m)), static_cast<int>(view.Geometry().Zoom() * (10 * kCell + m))};
    }
    std::vector<IntPoint> Lasso() const {
        return CViewModel::TruncPoints(doc.m_arrGroupPoints.data(), doc.m_arrGroupPoints.size());
    }
};

void BM_LassoDragMoveWithRepaint(benchmark::State& state) {
    Setup s;
    QImage image(kClientW, kClientH, QImage::Format_RGB32);
    const CanvasPoint p = s.Middle();
    CViewRenderer renderer;  // as the window paints
    s.view.OnLButtonDown(p, s.vp);
    renderer.Render(s.view, s.vp, image);  // the repaint of the press
    int i = 0;
    for (auto _ : state) {
        const int dx = (i++ % 2 == 0) ? 1 : -1;
        s.view.OnMouseMove({p.x + dx, p.y}, s.vp);
        renderer.Render(s.view, s.vp, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["preview_segments"] = static_cast<double>(CountSegments(s.view.GetSelection().PreviewPens()));
    state.counters["zoom"] = s.view.Geometry().Zoom();
}
BENCHMARK(BM_LassoDragMoveWithRepaint)->Unit(benchmark::kMillisecond);

void BM_LassoRelease(benchmark::State& state) {
    Setup s;
    const CanvasPoint p = s.Middle();
    const std::vector<CDPoint> lasso = s.doc.m_arrGroupPoints;
    size_t nTaken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.view.OnLButtonDown(p, s.vp);
        s.view.OnMouseMove({p.x + 30, p.y + 10}, s.vp);
        state.ResumeTiming();
        s.view.OnLButtonUp({p.x + 30, p.y + 10}, s.vp);
        state.PauseTiming();
        PenNode* pNew = s.view.PenList()->pPrev;
        PenNode* pRest = s.view.PenList();
        RingUnlink(&pRest, pNew);
        nTaken = CountSegments(pNew);
        RingAppend(s.view.PenListAddress(), pNew);
        // Undo brings the paths back and drops the lasso; the next drag starts afresh.
        s.view.UndoPlt();
        s.doc.m_arrGroupPoints = lasso;
        s.doc.m_arrGroupPointCounts = {static_cast<int32_t>(lasso.size())};
        s.view.SetCurrentTool(ViewTool::AdjustLine);
        state.ResumeTiming();
    }
    state.counters["moved_segments"] = static_cast<double>(nTaken);
}
BENCHMARK(BM_LassoRelease)->Unit(benchmark::kMillisecond);

void BM_ExtractPathsToNewPen(benchmark::State& state) {
    Setup s;
    const std::vector<IntPoint> lasso = s.Lasso();
    size_t nMoved = 0;
    for (auto _ : state) {
        nMoved += static_cast<size_t>(s.view.ExtractPathsToNewPen(lasso.data(), lasso.size()));
        state.PauseTiming();
        s.view.UndoPlt();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(nMoved);
    state.counters["segments"] = static_cast<double>(CountSegments(s.view.PenList()));
}
BENCHMARK(BM_ExtractPathsToNewPen)->Unit(benchmark::kMillisecond);

void BM_UndoPlt(benchmark::State& state) {
    Setup s;
    const std::vector<IntPoint> lasso = s.Lasso();
    for (auto _ : state) {
        state.PauseTiming();
        s.view.ExtractPathsToNewPen(lasso.data(), lasso.size());
        state.ResumeTiming();
        s.view.UndoPlt();
    }
    state.counters["segments"] = static_cast<double>(CountSegments(s.view.PenList()));
}
BENCHMARK(BM_UndoPlt)->Unit(benchmark::kMillisecond);

}  // namespace
