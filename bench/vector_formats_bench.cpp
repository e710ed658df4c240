// Speed and memory of the vector readers and the clean-up. Run by hand in a Release
// build: build-bench/bin/bench_vector_formats.
//
// Targets: ReadPlt + Normalize at 150 MB/s or more on 50 MB; OrderPaths on 200,000
// paths of one pen under 1 s; the whole open of that file under 2 s; a DXF drawing of
// 100,000 entities opens in under 1 s; the peak memory of an open stays within twice
// the bytes of the nodes it builds plus the file's size (peakMB, the first run in
// a fresh process, against limitMB); an SVG drawing of 100,000 paths (20 MB) opens in
// under 1 s within three times the file plus the nodes. Times are wall-clock: part of the work runs on
// helper threads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <vector>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_data_dir.h"
#include "cli/json_number.h"
#include "command_run.h"
#include "engine/document/corvexa_doc.h"
#include "engine/document/open_document.h"
#include "engine/document/prompts.h"
#include "engine/formats/dxf/dxf_reader.h"
#include "engine/formats/path_cleanup.h"
#include "engine/formats/pen_walk.h"
#include "engine/formats/plt_reader.h"
#include "engine/model/pen_list.h"
#include "engine/settings/startup.h"
#include "engine/util/file_io.h"
#include "gui/svg_renderer_qt.h"

namespace {

// A plot file of nPaths short polylines of one pen at random places.
std::string MakePlot(size_t nPaths, size_t nPointsPerPath, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pos(0, 400000), step(-300, 300);
    std::string s = "IN;SP1;";
    s.reserve(nPaths * (nPointsPerPath * 12 + 16));
    char buf[32];
    for (size_t i = 0; i < nPaths; ++i) {
        int x = pos(rng), y = pos(rng);
        std::snprintf(buf, sizeof buf, "PU%d,%d;PD", x, y);
        s += buf;
        for (size_t k = 0; k < nPointsPerPath; ++k) {
            x += step(rng);
            y += step(rng);
            std::snprintf(buf, sizeof buf, k ? ",%d,%d" : "%d,%d", x, y);
            s += buf;
        }
        s += ';';
    }
    s += "PU;SP0;";
    return s;
}

// A DXF drawing of n LINE entities in 8 colours.
std::string MakeDxf(size_t n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 1000);
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    char buf[160];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n62\n%zu\n10\n%.4f\n20\n%.4f\n11\n%.4f\n21\n%.4f\n", i % 8 + 1,
                      pos(rng), pos(rng), pos(rng), pos(rng));
        s += buf;
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

const std::string& DataDir() { return BenchDataDir(); }

std::string WriteTemp(const std::string& name, const std::string& bytes) {
    const std::string path = DataDir() + name;
    WriteWholeFile(path, bytes);
    return path;
}

size_t NodeBytes(const PenNode* pHead) {
    size_t n = 0;
    ForEachPath(pHead, [&n](const PenNode*, const PathNode* p) { n += sizeof(PathNode) + RingCount(p->pFirstSeg) * sizeof(SegNode); });
    return n + RingCount(pHead) * sizeof(PenNode);
}

// Resets the peak resident size of the process to the current one.
void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
long StatusBytes(const char* pszKey) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(pszKey, 0) == 0) return std::atol(line.c_str() + std::string(pszKey).size()) * 1024;
    return 0;
}

void BM_ReadPltNormalize(benchmark::State& state) {
    const std::string plot = MakePlot(500000, 8);  // about 50 MB
    for (auto _ : state) {
        CPltReader reader;
        PenListHandle list;
        reader.ReadPltBytes(plot, list.Address());
        double w, h;
        reader.Normalize(list.Get(), 1016, &w, &h);
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        list.Reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plot.size()));
    state.counters["MB"] = static_cast<double>(plot.size()) / 1e6;
}
BENCHMARK(BM_ReadPltNormalize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OrderPaths200k(benchmark::State& state) {
    const std::string plot = MakePlot(200000, 2);
    for (auto _ : state) {
        state.PauseTiming();
        CPltReader reader;
        PenListHandle list;
        reader.ReadPltBytes(plot, list.Address());
        state.ResumeTiming();
        OrderPaths(list.Get());
        state.PauseTiming();
        list.Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OrderPaths200k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Whole opens of the file at path, with the peak memory of the first (in a fresh
// process) against dNodeFactor times the node bytes plus dFileFactor times the file's size.
void MeasureOpen(benchmark::State& state, const std::string& path, double dFileFactor = 1, double dNodeFactor = 2) {
    const double dFile = static_cast<double>(FileSize(path));
    double dPeak = 0, dNodes = 0;
    for (auto _ : state) {
        CCorvexaDoc doc;
        QuietPrompts prompts;
        ResetPeak();
        const long nBase = StatusBytes("VmRSS:");
        OpenDocumentFile(doc, path, prompts);
        state.PauseTiming();
        dPeak = std::max(dPeak, static_cast<double>(StatusBytes("VmHWM:") - nBase));
        dNodes = static_cast<double>(NodeBytes(doc.m_pPenList));
        FreePenList(&doc.m_pPenList);
        state.ResumeTiming();
    }
    state.counters["peakMB"] = dPeak / 1e6;
    state.counters["limitMB"] = (dNodeFactor * dNodes + dFileFactor * dFile) / 1e6;
    state.counters["fileMB"] = dFile / 1e6;
    state.counters["nodesMB"] = dNodes / 1e6;
}

void BM_OpenPlt200k(benchmark::State& state) { MeasureOpen(state, WriteTemp("paths200k.plt", MakePlot(200000, 2))); }
BENCHMARK(BM_OpenPlt200k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenDxf100k(benchmark::State& state) { MeasureOpen(state, WriteTemp("lines100k.dxf", MakeDxf(100000))); }
BENCHMARK(BM_OpenDxf100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// An SVG drawing as Inkscape writes one: nPaths curved outlines of three colours in a
// layer, about 200 bytes each.
std::string MakeSvg(size_t nPaths) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 990);
    std::string s = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="1000mm" height="1000mm" viewBox="0 0 1000 1000">
<g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1">
)";
    const char* const kColors[] = {"#000000", "#ff0000", "#0000ff"};
    char buf[320];
    for (size_t i = 0; i < nPaths; ++i) {
        std::snprintf(buf, sizeof buf,
                      "<path style=\"fill:none;stroke:%s;stroke-width:0.26\" d=\"m %.3f,%.3f c 1.234,0.567 2.345,1.678 "
                      "3.456,2.789 l 1.5,-2.25 c -0.5,1.125 -1.25,2.5 -2.75,3.125 z\" id=\"path%zu\" />\n",
                      kColors[i % 3], pos(rng), pos(rng), i);
        s += buf;
    }
    s += "</g>\n</svg>\n";
    return s;
}

const std::string& Svg100k() {
    static const std::string path = WriteTemp("paths100k.svg", MakeSvg(100000));
    return path;
}

// Target: 100,000 path elements (about 20 MB) open in under 1 s, with a peak within
// three times the file plus the nodes. BM_CommandOpenSvg100k below times the same
// file as a whole `corvexa-cli open` (which also writes the 156 MB of JSON).
void BM_OpenSvg100k(benchmark::State& state) {
    InstallSvgRenderer();
    MeasureOpen(state, Svg100k(), 3, 1);
}
BENCHMARK(BM_OpenSvg100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

// Whole commands of corvexa-cli, each a fresh process as a user runs it (its output to
// /dev/null), on the inputs of the comparison with hp2xx and dime's dxf2vrml
// (docs/formats-vector.md, "Whole commands").
namespace {

double RunCli(const std::vector<std::string>& args) {
    const ProcessRun run = RunProcess(CORVEXA_CLI, args);
    return run.nStatus == 0 ? run.dSeconds : -1;
}

// A DXF drawing of 100,000 lines, 10,000 arcs, 10,000 circles and 20,000 polylines of
// 20 vertices (17.6 MB).
std::string MakeMixedDxf() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 1000), r(1, 30), a(0, 360);
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    char buf[200];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n62\n%d\n10\n%.4f\n20\n%.4f\n11\n%.4f\n21\n%.4f\n", i % 8 + 1,
                      pos(rng), pos(rng), pos(rng), pos(rng));
        s += buf;
    }
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(buf, sizeof buf, "0\nARC\n8\n0\n10\n%.4f\n20\n%.4f\n40\n%.4f\n50\n%.4f\n51\n%.4f\n", pos(rng),
                      pos(rng), r(rng), a(rng), a(rng));
        s += buf;
        std::snprintf(buf, sizeof buf, "0\nCIRCLE\n8\n0\n10\n%.4f\n20\n%.4f\n40\n%.4f\n", pos(rng), pos(rng), r(rng));
        s += buf;
    }
    for (int i = 0; i < 20000; ++i) {
        s += "0\nLWPOLYLINE\n8\n0\n90\n20\n70\n0\n";
        double x = pos(rng), y = pos(rng);
        for (int k = 0; k < 20; ++k) {
            std::snprintf(buf, sizeof buf, "10\n%.4f\n20\n%.4f\n", x, y);
            s += buf;
            x += r(rng) / 10;
            y += r(rng) / 10 - 1.5;
        }
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

void MeasureCommand(benchmark::State& state, const std::vector<std::string>& args) {
    setenv("CORVEXA_HOME", DataDir().c_str(), 1);
    for (auto _ : state) {
        const double s = RunCli(args);
        if (s < 0) {
            state.SkipWithError("corvexa-cli failed");
            return;
        }
        state.SetIterationTime(s);
    }
}

const std::string& Plot560k() {
    static const std::string path = WriteTemp("paths560k.plt", MakePlot(560000, 8));
    return path;
}

}  // namespace

// Doubles as the document JSON writes them: a reduced drawing's coordinates (whole
// plot units divided by the reduction's divisor), through our conversion and the
// JSON library's own, which give the same text.
static std::vector<double> ReducedCoordinates() {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> pos(0, 400000);
    std::vector<double> a(1000000);
    for (double& v : a) v = pos(rng) * (1.0 / 535);
    return a;
}

void BM_JsonDoubles(benchmark::State& state) {
    const std::vector<double> a = ReducedCoordinates();
    char buf[64];
    for (auto _ : state) {
        size_t n = 0;
        if (state.range(0) == 0)
            for (const double v : a) n += static_cast<size_t>(WriteJsonDouble(buf, v) - buf);
        else
            for (const double v : a) n += static_cast<size_t>(nlohmann::detail::to_chars(buf, buf + sizeof buf, v) - buf);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_JsonDoubles)->Arg(0)->Arg(1)->ArgName("library")->Unit(benchmark::kMillisecond);

void BM_CommandOpenPlt560k(benchmark::State& state) {
    MeasureCommand(state, {"open", "--precision", "1016", Plot560k()});
    state.counters["fileMB"] = static_cast<double>(FileSize(Plot560k())) / 1e6;
}
BENCHMARK(BM_CommandOpenPlt560k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_CommandSavePlt560k(benchmark::State& state) {
    MeasureCommand(state, {"save", "--plt", "--precision", "1016", "--target-precision", "1016", Plot560k(),
                           DataDir() + "out560k.plt"});
}
BENCHMARK(BM_CommandSavePlt560k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_CommandOpenDxfMixed(benchmark::State& state) {
    static const std::string path = WriteTemp("mixed.dxf", MakeMixedDxf());
    MeasureCommand(state, {"open", path});
    state.counters["fileMB"] = static_cast<double>(FileSize(path)) / 1e6;
}
BENCHMARK(BM_CommandOpenDxfMixed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_CommandOpenSvg100k(benchmark::State& state) {
    MeasureCommand(state, {"open", Svg100k()});
    state.counters["fileMB"] = static_cast<double>(FileSize(Svg100k())) / 1e6;
}
BENCHMARK(BM_CommandOpenSvg100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
