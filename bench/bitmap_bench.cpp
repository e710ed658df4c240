// Opening a 24-bit 10000 x 10000 bitmap (read and black-and-white conversion) and
// saving it as a bitmap project. Targets: each under 1 s; the open's memory peak under
// three times the file size (counter "peakOverFile").
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/document/open_bitmap.h"
#include "engine/document/prompts.h"
#include "engine/document/save_document.h"
#include "engine/util/file_io.h"
#include "engine/util/little_endian.h"

namespace {

// At 24 bits per pixel this gives 300,000,000 bytes of pixel data, which still fits the 32-bit
// sizes used below.
constexpr uint32_t kSide = 10000;  // pixels

// Writes the picture row by row, so that making it does not raise the memory peak.
std::string MakeBigBitmap() {
    const std::string path = "/tmp/corvexa_bench_24bit.bmp";
    // Bitmap rows are padded to a multiple of four bytes: (240000 + 31) / 32 * 4 = 30000, so at
    // this width there is no padding.
    const uint32_t nStride = (24 * kSide + 31) / 32 * 4;
    const uint32_t nData = nStride * kSide;
    // A file of exactly 300,000,054 bytes is reused by later benchmarks and runs. Only the size is
    // compared, so delete the file after changing the pixel pattern.
    if (FileSize(path) == int64_t{54} + nData) return path;
    FileHandle f;
    if (!f.Open(path, O_WRONLY | O_CREAT | O_TRUNC)) return path;
    uint8_t h[54] = {'B', 'M'};
    PutU32(h + 2, 54 + nData);
    PutU32(h + 10, 54);
    PutU32(h + 14, 40);
    PutU32(h + 18, kSide);
    PutU32(h + 22, kSide);
    PutU16(h + 26, 1);
    PutU16(h + 28, 24);
    PutU32(h + 34, nData);
    f.WriteAt(0, h, sizeof h);
    std::vector<uint8_t> row(nStride);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // The casts keep the low eight bits, so the pattern repeats: x = 100, y = 0 gives 700,
            // stored as 188.
            row[3 * x] = static_cast<uint8_t>(x * 7 + y);
            row[3 * x + 1] = static_cast<uint8_t>(x ^ y);
            row[3 * x + 2] = static_cast<uint8_t>(y * 3);
        }
        // The offset is computed in 64 bits, and each row goes straight to its final place.
        f.WriteAt(54 + int64_t{y} * nStride, row.data(), row.size());
    }
    return path;
}

double MaxRssBytes() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) * 1024.0;
}

void BM_OpenBitmap24Bit10000Square(benchmark::State& state) {
    const std::string path = MakeBigBitmap();
    const double dFile = static_cast<double>(FileSize(path));
    // The peak never falls, so the baseline is read after the file exists and before the first
    // open.
    const double dBefore = MaxRssBytes();
    QuietPrompts prompts;
    for (auto _ : state) {
        // The document dies at the end of each iteration, so two pictures are never held together
        // and the peak stays that of one open.
        CCorvexaDoc doc;
        if (TryOpenBitmap(doc, path, prompts) != BitmapOpenResult::Opened) state.SkipWithError("not opened");
        benchmark::DoNotOptimize(doc.m_pBits.get());
    }
    state.counters["fileMB"] = dFile / 1e6;
    // Growth, not the total: a rise of 600 MB over the 300 MB file reads as 2.
    state.counters["peakOverFile"] = (MaxRssBytes() - dBefore) / dFile;
}
BENCHMARK(BM_OpenBitmap24Bit10000Square)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveBitmapProject10000Square(benchmark::State& state) {
    const std::string path = MakeBigBitmap();
    QuietPrompts prompts;
    // Opened once outside the loop, so only the saving is timed.
    CCorvexaDoc doc;
    if (TryOpenBitmap(doc, path, prompts) != BitmapOpenResult::Opened) state.SkipWithError("not opened");
    const std::string out = "/tmp/corvexa_bench_project.carve";
    for (auto _ : state) {
        if (!SaveDocumentTo(doc, DocumentSaveSource(doc), out, SaveType::Project, prompts))
            state.SkipWithError("not saved");
    }
    state.counters["projectMB"] = static_cast<double>(FileSize(out)) / 1e6;
    std::remove(out.c_str());
}
BENCHMARK(BM_SaveBitmapProject10000Square)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
