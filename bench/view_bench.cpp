// Painting speed of the view: a vector drawing of one million segments at its fitted
// zoom, and a 10000 x 10000 picture at zoom 4, each into a client-sized QImage.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <cstring>

#include "engine/document/corvexa_doc.h"
#include "engine/view/view_fixtures.h"
#include "engine/view/view_model.h"
#include "ui/view/qt_canvas.h"

namespace {

constexpr int kClientW = 1600, kClientH = 1000;

// 10 pens x 100 closed paths x 1000 segments: wobbly rings across 20000 x 14000 units.
void BuildDrawing(CCorvexaDoc& doc) {
    // Colour channels stay within 0 to 255 for these pen numbers: pen 10 gets 200, 80, 100.
    for (uint16_t nPen = 1; nPen <= 10; ++nPen) {
        PenNode* pPen = AppendPen(&doc.m_pPenList, nPen);
        PenColor pc;
        pc.nPen = nPen;
        pc.crColor = MakeColor(nPen * 20, 80, 200 - nPen * 10);
        doc.m_arrPenColors.push_back(pc);
        // Pens 3, 6 and 9 get method 9 and the other seven get 6, so one paint covers both
        // settings.
        doc.m_pParams[nPen].nMethod = nPen % 3 == 0 ? 9 : 6;
        for (int k = 0; k < 100; ++k) {
            PathNode* pPath = AppendPath(pPen);
            // Ten columns 1900 apart and ten rows only 60 apart, so the rings of a column overlap
            // heavily. For pen 3 and k = 57 the centre is 14300, 3900.
            const double cx = 1000 + (k % 10) * 1900, cy = 1000 + (nPen - 1) * 1300 + (k / 10) * 60;
            double px = cx + 800, py = cy;
            for (int i = 1; i <= 1000; ++i) {
                // The radius swings between 740 and 860, 17 times a turn; y is halved below, which
                // flattens the ring.
                const double a = 2 * M_PI * i / 1000, r = 800 + 60 * std::sin(a * 17);
                // The last point repeats the start exactly, because the sine and cosine of a
                // rounded full turn could leave a tiny gap and the path would not be closed.
                const double x = i == 1000 ? cx + 800 : cx + r * std::cos(a);
                const double y = i == 1000 ? cy : cy + r * std::sin(a) * 0.5;
                AppendSeg(pPath, px, py, x, y);
                px = x;
                py = y;
            }
        }
    }
    doc.m_nDocKind = DocKind::Vector;
}

void BM_PaintMillionSegmentsAtFit(benchmark::State& state) {
    CCorvexaDoc doc;
    BuildDrawing(doc);
    CViewModel view(doc);
    view.OnInitialUpdate();
    QImage image(kClientW, kClientH, QImage::Format_RGB32);
    const ViewPort vp{0, 0, kClientW, kClientH};
    for (auto _ : state) {
        // The canvas is made anew for each frame, so its setup counts in the time.
        QtCanvas canvas(image);
        view.Paint(canvas, vp);
        benchmark::DoNotOptimize(image.constBits());
    }
    // 10 x 100 x 1000 gives 1,000,000 here.
    state.counters["segments"] = static_cast<double>(CountSegments(view.PenList()));
    state.counters["zoom"] = view.Geometry().Zoom();
}
BENCHMARK(BM_PaintMillionSegmentsAtFit)->Unit(benchmark::kMillisecond);

void BM_PaintHugePictureAtZoom4(benchmark::State& state) {
    CCorvexaDoc doc;
    MakeBitmapDoc(doc, 10000, 10000);
    // One byte per pixel, 10000 to a row. Row 37 gets 259 & 0xFF = 3, and neighbouring rows always
    // differ.
    for (int y = 0; y < 10000; ++y) std::memset(doc.m_pBits.get() + static_cast<size_t>(y) * 10000, (y * 7) & 0xFF, 10000);
    CViewModel view(doc);
    view.OnInitialUpdate();
    const ViewPort big{0, 0, kClientW, kClientH};
    view.ZoomClick(true, CanvasPoint{0, 0}, big);
    view.ZoomClick(true, CanvasPoint{0, 0}, big);
    QImage image(kClientW, kClientH, QImage::Format_RGB32);
    // 17003 is 4 x 4250 + 3 and 21001 is 4 x 5250 + 1.
    const ViewPort vp{17003, 21001, kClientW, kClientH};  // somewhere in the middle, off the pixel grid
    for (auto _ : state) {
        QtCanvas canvas(image);
        view.Paint(canvas, vp);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["zoom"] = view.Geometry().Zoom();
}
BENCHMARK(BM_PaintHugePictureAtZoom4)->Unit(benchmark::kMillisecond);

}  // namespace
