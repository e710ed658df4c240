// The reader of a program's moves (engine/output/job_progress.h) on any text, handed
// over in blocks of every size: it never fails, counts every line once, keeps its
// moves in line order, and the done part of any executed count is drawn in the frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/output/job_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0) return 0;
    const size_t block = 1 + pData[0] % 13;
    const std::string_view text(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    CProgramMoves moves;
    for (size_t at = 0; at < text.size(); at += block) moves.Feed(text.substr(at, block));
    moves.Finish();
    uint64_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    if (!text.empty() && text.back() != '\n') ++lines;
    if (moves.Lines() != lines) std::abort();
    uint64_t last = 0;
    for (const ProgramMove& m : moves.Moves()) {
        if (m.nLine < last || m.nLine == 0 || m.nLine > lines) std::abort();
        last = m.nLine;
    }
    JobPreview preview;
    preview.dMinX = preview.dMinY = -10;
    preview.dMaxX = preview.dMaxY = 10;
    for (int64_t k : {int64_t(0), static_cast<int64_t>(lines / 2), static_cast<int64_t>(lines)}) {
        const size_t done = moves.DoneCount(k);
        if (done > moves.Moves().size()) std::abort();
        const auto px = DonePixelLines(preview, moves, done, 0, 0, 200, 200, 10);
        if (px.size() % 2 != 0 || px.size() > 2 * done) std::abort();
    }
    return 0;
}
