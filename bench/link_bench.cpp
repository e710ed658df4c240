// The machine link: writing a program, ordering paths, streaming to the simulator.
#include <atomic>
#include <cstring>
#include <random>

#include <benchmark/benchmark.h>

#include "engine/model/pen_list.h"
#include "link/gcode_writer.h"
#include "link/program_check.h"
#include "link/grbl_session.h"
#include "link/path_order.h"
#include "link/sim_controller.h"

using namespace dravikon;

namespace {

JobHeader Header(PenNode* pens) {
    JobHeader h;
    std::memset(&h, 0, sizeof h);
    h.nRows = h.nColumns = 1;
    h.pFirstPen = pens;
    return h;
}

// nPaths open zig-zag paths of nSegs segments at random places in a 500 mm square.
PenListHandle RandomPaths(int nPaths, int nSegs) {
    PenListHandle list;
    PenNode* pen = AppendPen(list.Address(), 1);
    pen->nKind = 1;
    pen->fSpeedA = 20;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 500);
    for (int p = 0; p < nPaths; ++p) {
        PathNode* path = AppendPath(pen);
        double x = u(rng), y = u(rng);
        for (int s = 0; s < nSegs; ++s) {
            const double nx = x + 0.37, ny = y + ((s & 1) ? 0.21 : -0.21);
            AppendSeg(path, x, y, nx, ny);
            x = nx;
            y = ny;
        }
    }
    return list;
}

void BM_WriteProgram1MSegments(benchmark::State& state) {
    PenListHandle pens = RandomPaths(10000, 100);
    const JobHeader h = Header(pens.Get());
    const MachineProfile profile = DefaultProfile();
    uint64_t bytes = 0;
    for (auto _ : state) {
        Program p;
        std::string err;
        WriteProgram(h, {1, false}, profile, p, err);
        bytes = p.ByteCount();
        benchmark::DoNotOptimize(p.strBody.data());
    }
    state.counters["segments"] = static_cast<double>(CountSegments(pens.Get()));
    state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_WriteProgram1MSegments)->Unit(benchmark::kMillisecond);

// The check before sending over the program of the job above (every line read as
// GRBL reads it).
void BM_CheckBeforeSending1MSegments(benchmark::State& state) {
    PenListHandle pens = RandomPaths(10000, 100);
    const JobHeader h = Header(pens.Get());
    const MachineProfile profile = DefaultProfile();
    Program p;
    std::string err;
    WriteProgram(h, {1, false}, profile, p, err);
    for (auto _ : state) {
        const bool ok = CheckBeforeSending(p, profile, "the program", err);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["lines"] = static_cast<double>(p.LineCount());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.ByteCount()));
}
BENCHMARK(BM_CheckBeforeSending1MSegments)->Unit(benchmark::kMillisecond);

void BM_OrderShortest100kPaths(benchmark::State& state) {
    PenListHandle pens = RandomPaths(100000, 3);
    double travel = 0, drawn = 0;
    for (auto _ : state) {
        auto order = OrderShortest(pens.Get(), 0, 0);
        travel = TravelLength(order, 0, 0);
        benchmark::DoNotOptimize(order.data());
    }
    drawn = TravelLength(PathsAsDrawn(pens.Get()), 0, 0);
    const double greedy = TravelLength(OrderGreedy(pens.Get(), 0, 0), 0, 0);
    state.counters["travel_mm"] = travel;
    state.counters["greedy_mm"] = greedy;
    state.counters["shorter_than_greedy_pct"] = 100.0 * (1.0 - travel / greedy);
    state.counters["as_drawn_mm"] = drawn;
}
BENCHMARK(BM_OrderShortest100kPaths)->Unit(benchmark::kMillisecond);

// The greedy order the search starts from, alone.
void BM_OrderGreedy100kPaths(benchmark::State& state) {
    PenListHandle pens = RandomPaths(100000, 3);
    for (auto _ : state) benchmark::DoNotOptimize(OrderGreedy(pens.Get(), 0, 0).data());
}
BENCHMARK(BM_OrderGreedy100kPaths)->Unit(benchmark::kMillisecond);

// Streams about 40 KB to the simulator at 115200 baud and reports how full the
// receive buffer was kept and the share of the line's byte rate reached.
void BM_StreamToSimulator115200(benchmark::State& state) {
    PenListHandle pens = RandomPaths(200, 8);
    const MachineProfile profile = DefaultProfile();
    Program p;
    std::string err;
    WriteProgram(Header(pens.Get()), {1, false}, profile, p, err);
    StreamStats stats;
    for (auto _ : state) {
        SimController::Options o;
        o.nBaud = 115200;
        GrblSession session(std::make_unique<SimController>(std::make_shared<SimMachine>(), o), profile, "sim");
        if (!session.Connect(err)) state.SkipWithError(err.c_str());
        std::atomic<bool> stop{false};
        std::string msg;
        if (session.Stream(p, stop, [](uint64_t, uint64_t) {}, msg, &stats) != StreamEnd::Finished)
            state.SkipWithError(msg.c_str());
    }
    state.counters["bytes"] = static_cast<double>(stats.nBytes);
    state.counters["buffer_fill"] = stats.dAverageFill;
    state.counters["line_rate_share"] = stats.nBytes / stats.dSeconds / (115200 / 10.0);
}
BENCHMARK(BM_StreamToSimulator115200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
