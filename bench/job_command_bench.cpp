// Whole corvexa-cli commands of picture jobs beside the tools users compare them with
// (docs/job.md, "Whole commands beside potrace"): a fresh process per run, its output to
// /dev/null, on pictures generated here.
//
//   BM_CommandOutlineJob5000  corvexa-cli job of a 5000 x 5000 picture with 10,000
//                             shapes, traced (method 1)
//   BM_PotraceOutline5000     potrace on the same picture as PBM, minimal options
//                             (apt-get install potrace; skipped without it)
//   BM_CommandSlopedRefused   corvexa-cli gcode of a sloped raster whose program would
//                             pass 1 GiB (10000 x 10000 at 600 dpi, MaleCarve,
//                             incline 0.3 mm, precision 2000): refused
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "command_run.h"
#include "bench_data_dir.h"
#include "engine/formats/bmp_file.h"
#include "engine/settings/startup.h"
#include "engine/util/file_io.h"
#include "job_bench_shapes.h"

namespace {

const std::string& DataDir() { return BenchDataDir(); }

// A white w x h picture with nShapes ink shapes, written as an 8-bit BMP (grey
// palette) and as a PBM of the same pixels.
void WritePictureFiles(const std::string& base, int w, int h, int nShapes, uint32_t nPpm) {
    const size_t nPixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::unique_ptr<uint8_t[]> ink(new uint8_t[nPixels]());  // 1 = ink, rows top-down
    ScatterShapesWith(w, h, nShapes, 60, 3, [&](int x, int y) { ink[static_cast<size_t>(y) * w + x] = 1; });

    BmpInfo info;
    info.nWidth = static_cast<uint32_t>(w);
    info.nHeight = static_cast<uint32_t>(h);
    info.nBitCount = 8;
    info.nBytesPerRow = (static_cast<uint32_t>(w) + 3) / 4 * 4;
    info.nDataSize = info.nBytesPerRow * info.nHeight;
    info.nPaletteEntries = 256;
    info.nFileSize = info.nDataSize + 4 * 256 + 54;
    info.nPpmX = info.nPpmY = nPpm;
    uint8_t palette[kPaletteBytes] = {};
    for (int i = 0; i < 256; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
    std::unique_ptr<uint8_t[]> bits(new uint8_t[info.nDataSize]());
    for (int y = 0; y < h; ++y)  // bottom-up
        for (int x = 0; x < w; ++x)
            bits[static_cast<size_t>(h - 1 - y) * info.nBytesPerRow + x] = ink[static_cast<size_t>(y) * w + x] ? 0 : 255;
    std::string bmp;
    AppendBmpBytes(bmp, info, bits.get(), palette);
    WriteWholeFile(base + ".bmp", bmp);

    std::string pbm = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    const size_t nRow = (static_cast<size_t>(w) + 7) / 8;
    for (int y = 0; y < h; ++y) {
        std::string row(nRow, '\0');
        for (int x = 0; x < w; ++x)
            if (ink[static_cast<size_t>(y) * w + x]) row[static_cast<size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
        pbm += row;
    }
    WriteWholeFile(base + ".pbm", pbm);
}

// The same in a child process, returning the path without extension: a child's peak
// resident size starts from its parent's (a spawned process shares the parent's
// memory until it runs its program), so the benchmark itself stays small.
std::string WritePicture(const std::string& name, int w, int h, int nShapes, uint32_t nPpm) {
    const std::string base = DataDir() + name;
    const pid_t pid = fork();
    if (pid == 0) {
        WritePictureFiles(base, w, h, nShapes, nPpm);
        _exit(0);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return base;
}

const std::string& Picture5000() {
    static const std::string base = WritePicture("shapes5000", 5000, 5000, 10000, 3937);
    return base;
}

// Runs the process once per iteration; exit status nExpect counts as success.
void MeasureProcess(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                    int nExpect = 0) {
    double peak = 0;
    for (auto _ : state) {
        const ProcessRun run = RunProcess(program, args);
        if (run.dSeconds < 0 || run.nStatus != nExpect) {
            state.SkipWithError((program + " did not start or failed").c_str());
            return;
        }
        state.SetIterationTime(run.dSeconds);
        peak = std::max(peak, run.dPeakMiB);
    }
    state.counters["peakMiB"] = peak;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    state.counters["floorMiB"] = static_cast<double>(self.ru_maxrss) / 1024.0;  // no child's peak is below this
}

void BM_CommandOutlineJob5000(benchmark::State& state) {
    MeasureProcess(state, CORVEXA_CLI, {"--data-dir", DataDir(), "job", Picture5000() + ".bmp", "--set", "whole.method=1"});
}
BENCHMARK(BM_CommandOutlineJob5000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_PotraceOutline5000(benchmark::State& state) {
    const std::string pbm = Picture5000() + ".pbm";
    if (RunProcess("potrace", {"--version"}).nStatus != 0) {
        state.SkipWithError("potrace is not installed (apt-get install potrace)");
        return;
    }
    MeasureProcess(state, "potrace", {pbm, "-o", "/dev/null"});
}
BENCHMARK(BM_PotraceOutline5000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_CommandSlopedRefused(benchmark::State& state) {
    static const std::string base = WritePicture("shapes10000", 10000, 10000, 20000, 23622);
    MeasureProcess(state, CORVEXA_CLI,
                   {"--data-dir", DataDir(), "gcode", base + ".bmp", "--set", "whole.method=4", "--set",
                    "whole.incline=0.3", "--set", "whole.precision=2000"},
                   1);
}
BENCHMARK(BM_CommandSlopedRefused)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
