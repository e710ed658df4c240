// Frames of the window's view painted from its cache (CViewRenderer, client
// 1600 x 1000): one scroll step over a drawing of 1,000,000 segments (alone and with
// a lasso holding 100,000 of them) and over a 10000 x 10000 picture; a zoom step
// (the scaled frame, and the sharp one by 1, 4 and 8 threads); the frame after a
// lasso move of 100,000 segments; and the first frame after a 70 MB plot file was
// read (painted in parts: the first frame, the longest later part and the whole).
// Each reports its slowest frame (worst_ms) and the cache's memory (cacheMB).
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "ring_drawing.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/view/view_fixtures.h"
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
        pc.crColor = MakeColor(nPen * 20, 80, 200 - nPen * 10);
        doc.m_arrPenColors.push_back(pc);
        doc.m_pParams[nPen].nMethod = nPen % 3 == 0 ? 9 : 6;
        AppendPenRings(pPen, nPen);
    }
    doc.m_nDocKind = DocKind::Vector;
    doc.m_dUnitsPerInch = 1016;
}

size_t PenSegments(const PenNode* pPen) {
    size_t n = 0;
    if (const PathNode* pPath = pPen->pFirstPath) {
        do {
            n += RingCount(pPath->pFirstSeg);
            pPath = pPath->pNext;
        } while (pPath != pPen->pFirstPath);
    }
    return n;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A drawing zoomed to 4 times its fit, so that it is larger than the client area.
struct DrawingSetup {
    CCorvexaDoc doc;
    CViewModel view{doc};
    ViewPort vp{0, 0, kClientW, kClientH};
    CViewRenderer renderer;
    QImage image{kClientW, kClientH, QImage::Format_RGB32};
    explicit DrawingSetup(float fZoomBy = 4.0f) {
        BuildDrawing(doc);
        view.OnInitialUpdate();
        view.ZoomAbout(view.Geometry().Zoom() * fZoomBy, CanvasPoint{0, 0}, vp);
        view.SetScrollSizesFromZoom();
        renderer.RenderSharp(view, vp);
        renderer.Render(view, vp, image);
    }
};

// Scrolls right by one line step a frame, and back to the left edge at the end.
void PanFrames(benchmark::State& state, CViewModel& view, CViewRenderer& renderer, QImage& image, ViewPort vp) {
    const ScrollSizes& s = view.GetScrollSizes();
    const int nStep = std::max(1, s.nLineW), nMax = std::max(0, s.nTotalW - vp.cw);
    double dWorst = 0;
    for (auto _ : state) {
        vp.sx = vp.sx + nStep > nMax ? 0 : vp.sx + nStep;
        const auto t0 = std::chrono::steady_clock::now();
        renderer.Render(view, vp, image);
        dWorst = std::max(dWorst, Ms(std::chrono::steady_clock::now() - t0));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["worst_ms"] = dWorst;
    state.counters["step_px"] = nStep;
    state.counters["cacheMB"] = static_cast<double>(renderer.Cache().MemoryBytes()) / 1e6;
}

void BM_PanStepMillionSegments(benchmark::State& state) {
    DrawingSetup s;
    PanFrames(state, s.view, s.renderer, s.image, s.vp);
    state.counters["segments"] = static_cast<double>(CountSegments(s.view.PenList()));
}
BENCHMARK(BM_PanStepMillionSegments)->Unit(benchmark::kMillisecond);

void BM_PanStepWithLassoOf100kSegments(benchmark::State& state) {
    DrawingSetup s;
    // A lasso around 10 x 10 cells, dragged by the Adjust Line tool: its preview pens
    // are drawn over every frame.
    const double z = s.view.Geometry().Zoom(), m = kPenMargin / static_cast<double>(z);
    const double x0 = 1 * kCell + m, y0 = 1 * kCell + m, x1 = 11 * kCell + m, y1 = 11 * kCell + m;
    s.doc.m_arrGroupPoints = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    s.doc.m_arrGroupPointCounts = {4};
    s.view.SetCurrentTool(ViewTool::AdjustLine);
    const CanvasPoint p{static_cast<int>(z * (6 * kCell + m)), static_cast<int>(z * (6 * kCell + m))};
    s.view.OnLButtonDown(p, s.vp);
    s.view.OnMouseMove({p.x + 5, p.y + 3}, s.vp);
    PanFrames(state, s.view, s.renderer, s.image, s.vp);
    state.counters["lasso_segments"] = static_cast<double>(CountSegments(s.view.GetSelection().PreviewPens()));
}
BENCHMARK(BM_PanStepWithLassoOf100kSegments)->Unit(benchmark::kMillisecond);

void BM_PanStepHugePictureAtZoom4(benchmark::State& state) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 10000, 10000);
    for (int y = 0; y < 10000; ++y)
        std::memset(doc.m_pBits.get() + static_cast<size_t>(y) * 10000, (y * 7) & 0xFF, 10000);
    CViewModel view(doc);
    view.OnInitialUpdate();
    const ViewPort big{0, 0, kClientW, kClientH};
    view.ZoomClick(true, CanvasPoint{0, 0}, big);
    view.ZoomClick(true, CanvasPoint{0, 0}, big);
    CViewRenderer renderer;
    QImage image(kClientW, kClientH, QImage::Format_RGB32);
    const ViewPort vp{17003, 21001, kClientW, kClientH};
    renderer.Render(view, vp, image);
    PanFrames(state, view, renderer, image, vp);
}
BENCHMARK(BM_PanStepHugePictureAtZoom4)->Unit(benchmark::kMillisecond);

// The sharp frame of a 10000 x 10000 picture after a wheel notch at about its fit.
void BM_ZoomStepSharpHugePicture(benchmark::State& state) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 10000, 10000);
    for (int y = 0; y < 10000; ++y)
        std::memset(doc.m_pBits.get() + static_cast<size_t>(y) * 10000, (y * 7) & 0xFF, 10000);
    CViewModel view(doc);
    view.OnInitialUpdate();
    const ViewPort vp{0, 0, kClientW, kClientH};
    view.FitToWindow(vp);
    const float fBase = view.Geometry().Zoom();
    CViewRenderer renderer;
    QImage image(kClientW, kClientH, QImage::Format_RGB32);
    int i = 0;
    double dWorst = 0;
    for (auto _ : state) {
        view.ZoomAbout(i++ % 2 == 0 ? fBase * 1.25f : fBase, CanvasPoint{800, 500}, vp);
        const auto t0 = std::chrono::steady_clock::now();
        renderer.RenderSharp(view, vp);
        renderer.Render(view, vp, image);
        dWorst = std::max(dWorst, Ms(std::chrono::steady_clock::now() - t0));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["worst_ms"] = dWorst;
    state.counters["zoom"] = view.Geometry().Zoom();
}
BENCHMARK(BM_ZoomStepSharpHugePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel notch in or out about the middle: the frame shows the cache scaled.
void BM_ZoomStepScaledFrame(benchmark::State& state) {
    DrawingSetup s;
    const float fBase = s.view.Geometry().Zoom();
    int i = 0;
    double dWorst = 0;
    for (auto _ : state) {
        const float f = (i++ % 2 == 0) ? fBase * 1.25f : fBase;
        s.view.ZoomAbout(f == fBase ? fBase / 1.25f : f, CanvasPoint{800, 500}, s.vp);
        const auto t0 = std::chrono::steady_clock::now();
        const CacheFrame frame = s.renderer.Render(s.view, s.vp, s.image);
        dWorst = std::max(dWorst, Ms(std::chrono::steady_clock::now() - t0));
        if (frame != CacheFrame::Scaled) state.SkipWithError("not a scaled frame");
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["worst_ms"] = dWorst;
}
BENCHMARK(BM_ZoomStepScaledFrame)->Unit(benchmark::kMillisecond);

// The sharp frame after a wheel notch, by state.range(0) threads.
void BM_ZoomStepSharpFrame(benchmark::State& state) {
    CViewCache::SetThreads(static_cast<int>(state.range(0)));
    DrawingSetup s;
    const float fBase = s.view.Geometry().Zoom();
    int i = 0;
    double dWorst = 0;
    for (auto _ : state) {
        s.view.ZoomAbout(i++ % 2 == 0 ? fBase * 1.25f : fBase, CanvasPoint{800, 500}, s.vp);
        const auto t0 = std::chrono::steady_clock::now();
        s.renderer.RenderSharp(s.view, s.vp);
        s.renderer.Render(s.view, s.vp, s.image);
        dWorst = std::max(dWorst, Ms(std::chrono::steady_clock::now() - t0));
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["worst_ms"] = dWorst;
    state.counters["cacheMB"] = static_cast<double>(s.renderer.Cache().MemoryBytes()) / 1e6;
    CViewCache::SetThreads(CViewCache::kMaxThreads);
}
BENCHMARK(BM_ZoomStepSharpFrame)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame after the release of a lasso drag that moved 100,000 segments (the
// window forgets its cache at every release).
void BM_FrameAfterMoving100kSegments(benchmark::State& state) {
    DrawingSetup s(1.0f);
    const double z = s.view.Geometry().Zoom(), m = kPenMargin / static_cast<double>(z);
    const double x0 = 10 * kCell + m, y0 = 5 * kCell + m, x1 = 20 * kCell + m, y1 = 15 * kCell + m;
    const std::vector<CDPoint> lasso = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const CanvasPoint p{static_cast<int>(z * (15 * kCell + m)), static_cast<int>(z * (10 * kCell + m))};
    double dWorst = 0;
    size_t nMoved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.doc.m_arrGroupPoints = lasso;
        s.doc.m_arrGroupPointCounts = {4};
        s.view.SetCurrentTool(ViewTool::AdjustLine);
        s.view.OnLButtonDown(p, s.vp);
        s.view.OnMouseMove({p.x + 30, p.y + 10}, s.vp);
        s.view.OnLButtonUp({p.x + 30, p.y + 10}, s.vp);
        nMoved = PenSegments(s.view.PenList()->pPrev);
        s.renderer.Invalidate();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        s.renderer.Render(s.view, s.vp, s.image);
        dWorst = std::max(dWorst, Ms(std::chrono::steady_clock::now() - t0));
        benchmark::DoNotOptimize(s.image.constBits());
        state.PauseTiming();
        s.view.UndoPlt();
        s.renderer.Invalidate();
        s.renderer.Render(s.view, s.vp, s.image);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = dWorst;
    state.counters["moved_segments"] = static_cast<double>(nMoved);
}
BENCHMARK(BM_FrameAfterMoving100kSegments)->Unit(benchmark::kMillisecond);

// About 70 MB of plot: 700,000 paths of 8 random steps.
std::string PlotFile() {
    const std::string path = "/tmp/corvexa_bench_70mb.plt";
    if (std::ifstream(path).good()) return path;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pos(0, 400000), step(-300, 300);
    std::string s = "IN;SP1;";
    char buf[32];
    for (int i = 0; i < 700000; ++i) {
        int x = pos(rng), y = pos(rng);
        std::snprintf(buf, sizeof buf, "PU%d,%d;PD", x, y);
        s += buf;
        for (int k = 0; k < 8; ++k) {
            x += step(rng);
            y += step(rng);
            std::snprintf(buf, sizeof buf, k != 0 ? ",%d,%d" : "%d,%d", x, y);
            s += buf;
        }
        s += ';';
    }
    s += "PU;SP0;";
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

// From a plot file read into its document to the first frame in the window.
void BM_FirstFrameAfterReading70MbPlot(benchmark::State& state) {
    const std::string path = PlotFile();
    QuietPrompts prompts;
    double dWorst = 0, dUpdate = 0, dWhole = 0, dLongestPart = 0;
    int nAllParts = 0;
    size_t nSegments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pDoc = std::make_unique<CCorvexaDoc>();
        OpenDocumentFile(*pDoc, path, prompts);
        nSegments = CountSegments(pDoc->m_pPenList);
        auto pView = std::make_unique<CViewModel>(*pDoc);
        CViewRenderer renderer;
        QImage image(kClientW, kClientH, QImage::Format_RGB32);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        pView->OnInitialUpdate();
        renderer.StartDrawing(*pView);
        dUpdate = Ms(std::chrono::steady_clock::now() - t0);
        renderer.Render(*pView, ViewPort{0, 0, kClientW, kClientH}, image);
        dWorst = std::max(dWorst, Ms(std::chrono::steady_clock::now() - t0));
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        // The rest of the parts, as the window paints them one per turn of its loop.
        const auto t1 = std::chrono::steady_clock::now();
        int nParts = 1;
        double dPart = 0;
        for (bool bMore = true; bMore; ++nParts) {
            const auto tp = std::chrono::steady_clock::now();
            bMore = renderer.Continue(*pView);
            renderer.Render(*pView, ViewPort{0, 0, kClientW, kClientH}, image);
            dPart = std::max(dPart, Ms(std::chrono::steady_clock::now() - tp));
        }
        dWhole = Ms(std::chrono::steady_clock::now() - t1) + Ms(t1 - t0);
        dLongestPart = dPart;
        nAllParts = nParts;
        pView.reset();
        pDoc.reset();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = dWorst;
    state.counters["segments"] = static_cast<double>(nSegments);
    state.counters["update_ms"] = dUpdate;
    state.counters["whole_ms"] = dWhole;
    state.counters["longest_later_part_ms"] = dLongestPart;
    state.counters["parts"] = nAllParts;
}
BENCHMARK(BM_FirstFrameAfterReading70MbPlot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
