// SVG inputs that used to cost far more than their size: one huge token (a comment,
// an attribute) and a small file of many large circles. Each run is a fresh
// corvexa-cli process; the counters give its wall time and peak resident size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench_data_dir.h"
#include "command_run.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = BenchDataDir() + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

std::string Gzip(const std::string& in) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

constexpr const char* kHead = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10">)";
constexpr const char* kRect = R"(<rect x="1" y="1" width="5" height="5" stroke="red" fill="none"/>)";

// One comment of nMiB mebibytes before a rectangle; from 128 MiB on compressed (.svgz).
std::string CommentFile(int nMiB) {
    const std::string xml = std::string(kHead) + "<!--" + std::string(size_t(nMiB) << 20, 'x') + "-->" + kRect + "</svg>";
    if (nMiB >= 128) return WriteFile("comment" + std::to_string(nMiB) + ".svgz", Gzip(xml));
    return WriteFile("comment" + std::to_string(nMiB) + ".svg", xml);
}

std::string AttributeFile(int nMiB) {
    return WriteFile("attribute" + std::to_string(nMiB) + ".svg",
                     std::string(kHead) + R"(<rect x="1" y="1" width="5" height="5" stroke="red" data-x=")" +
                         std::string(size_t(nMiB) << 20, 'y') + "\"/></svg>");
}

// 30,000 circles of radius 400 user units on a 2 m square: a 1.9 MB file whose
// drawing flattens to 8.2 million segments.
const std::string& CirclesFile() {
    static const std::string path = [] {
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> pos(0, 7000);
        std::string xml = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000mm" height="2000mm" viewBox="0 0 7559 7559">)";
        for (int i = 0; i < 30000; ++i)
            xml += "<circle cx=\"" + std::to_string(pos(rng)) + "\" cy=\"" + std::to_string(pos(rng)) +
                   "\" r=\"400\" stroke=\"red\" fill=\"none\"/>\n";
        xml += "</svg>";
        return WriteFile("circles30k.svg", xml);
    }();
    return path;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--data-dir", BenchDataDir()};
    all.insert(all.end(), args.begin(), args.end());
    double peak = 0;
    for (auto _ : state) {
        const ProcessRun run = RunProcess(CORVEXA_CLI, all);
        if (run.nStatus != 0) {
            state.SkipWithError("corvexa-cli failed");
            return;
        }
        state.SetIterationTime(run.dSeconds);
        peak = std::max(peak, run.dPeakMiB);
    }
    state.counters["peakMiB"] = peak;
}

}  // namespace

// `open` of a file whose one comment is state.range(0) MiB long.
void BM_OpenSvgHugeComment(benchmark::State& state) { Measure(state, {"open", CommentFile(static_cast<int>(state.range(0)))}); }
BENCHMARK(BM_OpenSvgHugeComment)->Arg(8)->Arg(64)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// `open` of a file whose one attribute is state.range(0) MiB long.
void BM_OpenSvgHugeAttribute(benchmark::State& state) {
    Measure(state, {"open", AttributeFile(static_cast<int>(state.range(0)))});
}
BENCHMARK(BM_OpenSvgHugeAttribute)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The circles through `open`, `job` and `gcode --estimate` (0, 1, 2).
void BM_SvgCircles30k(benchmark::State& state) {
    static const char* const kCommands[] = {"open", "job", "gcode"};
    std::vector<std::string> args = {kCommands[state.range(0)], CirclesFile()};
    if (state.range(0) == 2) args.push_back("--estimate");
    Measure(state, args);
}
BENCHMARK(BM_SvgCircles30k)->Arg(0)->Arg(1)->Arg(2)->ArgName("command")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
