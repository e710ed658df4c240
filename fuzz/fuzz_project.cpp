// The blocks behind the bitmap of a bitmap project, on arbitrary bytes: what is read
// must be consistent, and writing it and reading it back must give the same lists; a
// project cut short gives a consistent part of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/formats/project_file.h"

namespace {
void Check(const BitmapProjectBlocks& b) {
    size_t nVertices = 0;
    for (int32_t n : b.arrCounts) {
        if (n <= 0) std::abort();
        nVertices += static_cast<size_t>(n);
    }
    if (nVertices > b.arrPoints.size()) std::abort();
    const size_t nBlocks = b.arrRects.size() + b.arrCounts.size();
    for (const BlockGroupPair& p : b.arrPairs)
        if (p.nBlock <= 0 || static_cast<size_t>(p.nBlock) > nBlocks || p.nGroup < 0 || p.nGroup > 255) std::abort();
    if (b.arrPairs.size() > 256 || b.arrRects.size() > 256 || b.arrCounts.size() > 256) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BitmapProjectBlocks blocks;
    if (!ReadBitmapProjectBlocks(data, size, blocks)) {
        // A project cut short: what is whole is read, and it is consistent too.
        size_t nRecords = 0;
        if (size > 0) ReadShortBitmapProjectBlocks(data, size, blocks, nRecords);
        if (nRecords > 256 || nRecords > size / sizeof(ParamRecord)) std::abort();
        Check(blocks);
        return 0;
    }
    Check(blocks);
    std::string out;
    AppendBitmapProjectBlocks(out, blocks.aParams, blocks.arrPairs, blocks.arrRects, blocks.arrCounts,
                              blocks.arrPoints);
    BitmapProjectBlocks again;
    if (!ReadBitmapProjectBlocks(reinterpret_cast<const uint8_t*>(out.data()), out.size(), again)) std::abort();
    if (again.arrPairs.size() != blocks.arrPairs.size() || again.arrRects != blocks.arrRects ||
        again.arrCounts != blocks.arrCounts || again.arrPoints.size() != blocks.arrPoints.size())
        std::abort();
    return 0;
}
