// Photo engraving on a 10000 x 10000 grey picture: Floyd-Steinberg dithering (serpentine)
// side by side with Pillow's own (Image.convert('1'), Debian's python3-pil) on the same
// picture, and the threshold and grayscale chains. Targets: Floyd-Steinberg in at most
// half Pillow's time; threshold and grayscale under 0.3 s each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/job/image_modes.h"
#include "engine/util/file_io.h"

namespace {

constexpr int32_t kSide = 10000;

// A photo-like picture: smooth shading with fine texture, the same every run.
const Picture& BigGrey() {
    static const Picture pic = [] {
        Picture p;
        p.nWidth = p.nHeight = kSide;
        p.nPpmX = p.nPpmY = 10000;
        p.pixels.resize(static_cast<size_t>(kSide) * kSide);
        uint32_t seed = 12345;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const double v = 128.0 + 90.0 * std::sin(x * 0.0011) * std::cos(y * 0.0007) + ((seed >> 24) & 31) - 16;
                p.pixels[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        return p;
    }();
    return pic;
}

// The picture as a PGM file for Pillow.
std::string BigGreyPgm() {
    const std::string path = "/tmp/corvexa_bench_grey.pgm";
    const std::string_view head = "P5\n10000 10000\n255\n";
    if (FileSize(path) == static_cast<int64_t>(kSide) * kSide + static_cast<int64_t>(head.size())) return path;
    const Picture& p = BigGrey();
    WriteFileAtomically(path, {head, std::string_view(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size())});
    return path;
}

void BM_FloydSteinberg(benchmark::State& state) {
    const Picture& src = BigGrey();
    for (auto _ : state) {
        state.PauseTiming();
        Picture p = src;
        state.ResumeTiming();
        ApplyImageMode(p, ImageMode::kFloyd, 128, 0, 0);
        benchmark::DoNotOptimize(p.pixels.data());
    }
}
BENCHMARK(BM_FloydSteinberg)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pillow's Floyd-Steinberg on the same picture, timed inside Python around the
// conversion alone (the file's decoding is not counted).
void BM_PillowFloydSteinberg(benchmark::State& state) {
    const std::string path = BigGreyPgm();
    const std::string cmd =
        "/usr/bin/python3 -c \"import time; from PIL import Image; im = Image.open('" + path +
        "'); im.load(); t = time.perf_counter(); im.convert('1'); print(time.perf_counter() - t)\" 2>/dev/null";
    for (auto _ : state) {
        FILE* f = ::popen(cmd.c_str(), "r");
        double dSec = -1.0;
        if (f != nullptr) {
            char buf[64] = {};
            if (std::fgets(buf, sizeof buf, f) != nullptr) dSec = std::strtod(buf, nullptr);  // NOLINT: bench only
            ::pclose(f);
        }
        if (dSec < 0.0) {
            state.SkipWithError("python3-pil is not installed");
            return;
        }
        state.SetIterationTime(dSec);
    }
}
BENCHMARK(BM_PillowFloydSteinberg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Chain(benchmark::State& state, ImageMode mode) {
    const Picture& src = BigGrey();
    ImageProcessing proc;
    proc.mode = mode;
    for (auto _ : state) {
        Picture out;
        ProcessImage(src, proc, &out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_Chain, Threshold, ImageMode::kThreshold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Chain, Grayscale, ImageMode::kGrayscale)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
