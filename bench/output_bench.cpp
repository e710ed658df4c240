// Speed of job output: the running time of a one-million-line program, the job
// preview of one million segments, the copies preview of a 10 x 10 grid of a
// 100 000-segment drawing, and the longest the user-interface thread is kept from
// its events while the output dialog builds a 100-megapixel picture job.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/model/pen_list.h"
#include "engine/output/copies_model.h"
#include "engine/output/job_preview.h"
#include "engine/text/interface_text.h"
#include "link/time_estimate.h"
#include "ui/output/copies_dialog.h"
#include "ui/output/job_preview_widget.h"
#include "ui/output/output_dialog.h"
#include "ui/view/corvexa_view.h"

namespace {

// nPaths paths of nSegs segments each: wobbly rows across 400 x 300 (units as given).
PenNode* MakeSegments(int nPaths, int nSegs, double w, double h) {
    // AppendPen fills in the head of the list. The caller owns the result and releases it with
    // FreePenList.
    PenNode* pList = nullptr;
    PenNode* pen = AppendPen(&pList, 1);
    for (int k = 0; k < nPaths; ++k) {
        PathNode* p = AppendPath(pen);
        const double y0 = h * k / nPaths;
        double px = 0, py = y0;
        for (int i = 1; i <= nSegs; ++i) {
            // The wobble is at most 0.4 of the row spacing, so rows never touch: 1000 rows over a
            // height of 300 lie 0.3 apart and swing 0.12 either way. At i = 0 the sine is 0, which
            // matches the start at (0, y0).
            const double x = w * i / nSegs, y = y0 + std::sin(i * 0.05) * h / nPaths * 0.4;
            AppendSeg(p, px, py, x, y);
            px = x;
            py = y;
        }
    }
    return pList;
}

void BM_EstimateMillionLines(benchmark::State& state) {
    dravikon::Program program;
    // Laser mode, millimetres, absolute positions and dynamic laser power, then a feed of 3000 mm
    // a minute for all the moves that follow.
    program.strHead = "$32=1\nG21 G90\nM4\nG1 F3000\n";
    for (int i = 0; i < 1000000; ++i) {
        const int row = i / 1000, col = i % 1000;
        // Rows run back and forth to avoid long returns: row 0 ends at X 99.9 and row 1 starts at
        // X 100.0. The power changes on every line, so no two neighbouring lines are alike.
        program.strHead += "X" + std::to_string((row % 2 ? 1000 - col : col) * 0.1) + " Y" + std::to_string(row * 0.1) +
                           " S" + std::to_string(i % 1000) + "\n";
    }
    const dravikon::MotionLimits limits;
    for (auto _ : state) {
        const dravikon::ProgramEstimate e = dravikon::EstimateProgram(program, limits);
        benchmark::DoNotOptimize(e.dSeconds);
        state.counters["lines"] = static_cast<double>(e.nLines);
    }
}
BENCHMARK(BM_EstimateMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewMillionSegments(benchmark::State& state) {
    PenNode* job = MakeSegments(1000, 1000, 400, 300);
    QImage image(360, 300, QImage::Format_RGB32);
    for (auto _ : state) {
        // Building, projecting and drawing are timed together, as all three are needed to show a
        // job.
        const JobPreview pv = BuildJobPreview(job, 1, nullptr);
        ProjectedPreview pr;
        ProjectJobPreview(pv, image.width(), image.height(), CJobPreviewWidget::kMargin, pr);
        CJobPreviewWidget::Render(pr, image);
        state.counters["segments"] = static_cast<double>(pv.nSegments);
    }
    FreePenList(&job);
}
BENCHMARK(BM_PreviewMillionSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopiesPreview10x10(benchmark::State& state) {
    PenNode* pens = MakeSegments(100, 1000, 4000, 3000);  // 100 000 segments, 100 x 75 mm at 1016 per inch
    CopiesInput in;
    in.nAnchor = 1;
    in.nRows = in.nColumns = 10;
    in.pPens = pens;
    in.dUnitsPerInch = 1016;
    SetCopiesBox(in);
    CCopiesModel model(in);
    model.Open("", CopiesRect{0, 0, CCopiesFrame::kWidth, CCopiesFrame::kHeight});
    model.m_strSheetWidth = "1200";
    model.m_strSheetHeight = "1000";
    model.m_strStartX = "1200";
    model.Layout();
    // The model is laid out and the frame made once; the loop times only rebuilding and drawing.
    CCopiesFrame frame(model, nullptr);
    QImage image(CCopiesFrame::kWidth, CCopiesFrame::kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        frame.Rebuild();
        frame.Render(image);
    }
    // Reports how many copies were laid out, to compare with the 10 x 10 asked for.
    state.counters["copies"] = static_cast<double>(model.Copies().size());
    FreePenList(&pens);
}
BENCHMARK(BM_CopiesPreview10x10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10000 x 10000 picture at 10 pixels per millimetre with large dark shapes, swept.
void MakePicture(CCorvexaDoc& doc) {
    const int32_t w = 10000, h = 10000;
    doc.m_pBmpInfo = std::make_unique<BmpInfo>();
    BmpInfo& bi = *doc.m_pBmpInfo;
    // The width is a multiple of four, so the rows need no padding bytes.
    bi.nBytesPerRow = w;
    bi.nWidth = w;
    bi.nHeight = h;
    bi.nBitCount = 8;
    bi.nPpmX = bi.nPpmY = 10000;
    bi.nPaletteEntries = 256;
    bi.nDataSize = static_cast<uint32_t>(w) * h;
    // A grey ramp: index i shows as grey i, so pixel 0 is black and 255 is white.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) doc.m_pPalette[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(i);
    doc.m_pBits = std::make_unique<uint8_t[]>(bi.nDataSize);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = doc.m_pBits.get() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - 5000.0, dy = y - 5000.0;
            // The squared radius varies with x between 0.2 and 2.2 times 4.0e6, so the dark area
            // stays within about 2966 pixels of the centre, clear of the edges.
            row[x] = (dx * dx + dy * dy < 4.0e6 * (1.2 + std::sin(x * 0.002))) ? 0 : 255;
        }
    }
    doc.m_nDocKind = DocKind::Bitmap;
    doc.m_dWidth = w;
    doc.m_dHeight = h;
    // 10 pixels per millimetre times 25.4 is 254, which keeps this in step with nPpmX and nPpmY
    // above.
    doc.m_dUnitsPerInch = 254;
    for (int i = 0; i < kParamRecordCount; ++i) {
        doc.m_pParams[i].nNo = static_cast<uint16_t>(i);
        doc.m_pParams[i].nMethod = 4;  // sweep
        doc.m_pParams[i].nSweep = 1;
        doc.m_pParams[i].nPrecision = 254;
    }
}

// Processor time of the calling thread, milliseconds.
double ThreadCpuMs() {
    // This clock stands still while the thread sleeps or waits for a processor, unlike the elapsed
    // timers below.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The user-interface thread's longest gap between two 1 ms timer ticks, and the
// processor time it spent in its longest gap: on a loaded machine a gap can be the
// thread waiting for a processor rather than working.
void BM_UiThreadDuringPictureJob(benchmark::State& state) {
    // Declared before the view, which refers to it, so it is destroyed after it.
    CCorvexaDoc doc;
    MakePicture(doc);
    CCorvexaView view(doc);
    view.OnInitialUpdate();
    QuietPrompts prompts;
    double worstMs = 0, worstCpuMs = 0, runMs = 0, segments = 0;
    for (auto _ : state) {
        COutputDialog dlg(view, prompts);
        dlg.show();
        // The dialog up and painted (fonts loaded) before the run starts.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer clock, run;
        // The tick handler captures these by reference. The timer is declared after them and so is
        // destroyed first.
        double worst = 0, worstAt = 0, worstRunning = 0, worstCpu = 0, cpuAt = ThreadCpuMs();
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double gap = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            const double cpu = ThreadCpuMs();
            // Kept apart from the longest gap, so the two can come from different ticks: gaps of
            // 12 ms with 2 ms of work and 8 ms with 7 ms of work report 12 and 7.
            worstCpu = std::max(worstCpu, cpu - cpuAt);
            cpuAt = cpu;
            // Counts only gaps that end while the run is still going; the overall worst also takes
            // in the finish and the paint after it.
            if (dlg.IsRunning()) worstRunning = std::max(worstRunning, gap);
            if (gap > worst) {
                worst = gap;
                worstAt = static_cast<double>(run.nsecsElapsed()) / 1e6;
            }
            clock.restart();
        });
        // Both widgets are looked up by object name and used straight away, so the names must
        // match those in the dialog.
        auto* process = dlg.findChild<QPushButton*>(QStringLiteral("button1059"));
        auto* status = dlg.findChild<QLabel*>(QStringLiteral("static1097"));
        // The wait below ends only when the dialog has stopped running and its status shows this
        // text.
        const QString finish = QString::fromStdString(IText(14, 16));
        run.start();
        clock.start();  // the click itself runs on this thread too
        cpuAt = ThreadCpuMs();
        process->click();
        // Started after the click, while the clock started before it, so the first gap includes
        // the click: a click that blocks for 40 ms shows as at least 40.
        tick.start();
        while (dlg.IsRunning() || status->text() != finish) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Taken before the extra event rounds, so the closing paint counts towards the gaps but
        // not the run time.
        runMs = static_cast<double>(run.nsecsElapsed()) / 1e6;
        for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);  // the paint after the run
        tick.stop();
        worstMs = std::max(worstMs, worst);
        worstCpuMs = std::max(worstCpuMs, worstCpu);
        state.counters["worst_gap_ended_at_ms"] = worstAt;
        state.counters["worst_gap_while_running_ms"] = worstRunning;
        // Read while the dialog still exists, as it is destroyed at the end of the iteration.
        segments = static_cast<double>(dlg.LastPreview().nSegments);
        dlg.reject();
    }
    state.counters["worst_ui_gap_ms"] = worstMs;
    state.counters["worst_ui_gap_cpu_ms"] = worstCpuMs;
    // The benchmark's own time also holds the 300 ms settling, so this counter is the one to read
    // for the run.
    state.counters["run_ms"] = runMs;
    state.counters["job_segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_UiThreadDuringPictureJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is made, which picks its platform then; the benchmarks then
    // need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt removes the options it knows from argv first, and the benchmark library parses what is
    // left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
