#include "engine/formats/plt_writer.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "engine/document/prompts.h"
#include "engine/formats/pen_walk.h"
#include "engine/model/pen_list.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/util/cores.h"
#include "engine/util/file_io.h"
#include "engine/util/text_buffer.h"

namespace {

constexpr char kHeader[] =
    "IN;\nVS32,1;\nVS32,2;\nVS32,3;\nVS32,4;\nVS32,5;\nVS32,6;\nVS32,7;\nVS32,8;\n"
    "WU0;\nPW0.350,1;\nPW0.350,2;\nPW0.350,3;\nPW0.350,4;\nPW0.350,5;\nPW0.350,6;\nPW0.350,7;\nPW0.350,8;\n";
// sizeof counts the terminating zero, so one is taken off.
static_assert(sizeof kHeader - 1 == kPltHeaderBytes);

// Largest Y of every segment end point, at least 0 (drawing units). The largest
// of a set is the same whatever the order it is taken in (a NaN never counts, and
// only 0 is ever the result among equal values of other bits), so a large drawing
// is measured by several threads, a share of paths each.
double LargestY(const PenNode* pHead) {
    std::vector<const PathNode*> aPaths;
    ForEachPath(pHead, [&aPaths](const PenNode*, const PathNode* p) { aPaths.push_back(p); });
    double dMaxY = 0.0;
    std::mutex m;
    RunInShares(aPaths.size(), SharesFor(aPaths.size(), kParallelPaths, kMaxWalkThreads),
                [&](size_t nBegin, size_t nEnd) {
                    double dShare = 0.0;
                    for (size_t i = nBegin; i < nEnd; ++i) {
                        ForEachSeg(aPaths[i], [&dShare](const SegNode* s) {
                            if (s->y1 > dShare) dShare = s->y1;
                            if (s->y2 > dShare) dShare = s->y2;
                        });
                    }
                    const std::lock_guard lock(m);
                    if (dShare > dMaxY) dMaxY = dShare;
                });
    return dMaxY;
}

// Paths per batch of text a thread writes.
constexpr size_t kBatchPaths = 8192;

// Nothing changes after construction, so the batches of one pen can share a single object. With
// dMaxY 800, 1000 source units and 1016 target units, the point (500, 300) is written as 508 and
// 508.
class PointWriter {
public:
    PointWriter(double dMaxY, int nSource, int nTarget) : m_dMaxY(dMaxY), m_dTarget(nTarget), m_dSource(nSource) {}

    void Write(TextBuffer& out, std::string_view command, double x, double y) const {
        out.Put(command);
        // Multiplying before dividing avoids rounding the ratio first: 500 * 1016 / 1000 is
        // exactly 508, while 1.016 has no exact double.
        out.PutFixed(x * m_dTarget / m_dSource, 8);
        out.Put(' ');
        out.PutFixed((m_dMaxY - y) * m_dTarget / m_dSource, 8);
        out.Put(";\n");
    }

private:
    double m_dMaxY;
    double m_dTarget;
    double m_dSource;
};

void WritePltText(const PenNode* pHead, int nSourceUnits, int nTargetUnits, TextBuffer& out) {
    if (pHead == nullptr) return;
    if (nSourceUnits <= 0 || nTargetUnits <= 0) nSourceUnits = nTargetUnits = 1;
    const PointWriter points(LargestY(pHead), nSourceUnits, nTargetUnits);
    out.Put(kHeader);
    const PenNode* pPen = pHead;
    do {
        out.Put("SP");
        out.PutInt(pPen->nPen);
        out.Put(";\n");
        std::vector<const PathNode*> aPaths;
        if (const PathNode* pFirstPath = pPen->pFirstPath) {
            const PathNode* pPath = pFirstPath;
            do {
                aPaths.push_back(pPath);
                pPath = pPath->pNext;
            } while (pPath != pFirstPath);
        }
        // A large pen is written by several threads; each path's text is its own.
        out.PutInBatches(aPaths.size(), SharesFor(aPaths.size(), kParallelPaths, kMaxWriteThreads), kBatchPaths,
                         [&aPaths, &points](TextBuffer& text, size_t nBegin, size_t nEnd) {
                             for (size_t i = nBegin; i < nEnd; ++i) {
                                 const SegNode* pFirstSeg = aPaths[i]->pFirstSeg;
                                 if (pFirstSeg == nullptr) continue;
                                 text.Put("LT;\n");
                                 points.Write(text, "PU", pFirstSeg->x1, pFirstSeg->y1);
                                 for (const SegNode* s = pFirstSeg->pNext; s != pFirstSeg; s = s->pNext)
                                     points.Write(text, "PD", s->x1, s->y1);
                                 points.Write(text, "PD", pFirstSeg->pPrev->x2, pFirstSeg->pPrev->y2);
                             }
                         });
        pPen = pPen->pNext;
    } while (pPen != pHead);
    out.Put("SP0;");
}

}  // namespace

std::string BuildPltText(const PenNode* pHead, int nSourceUnits, int nTargetUnits) {
    std::string text;
    TextBuffer out([&text](std::string_view block) {
        text.append(block);
        return true;
    });
    WritePltText(pHead, nSourceUnits, nTargetUnits, out);
    // The tail of the text may still sit in the buffer, so it must be flushed before the string is
    // returned.
    out.Flush();
    return text;
}

bool WritePlt(const PenNode* pHead, const std::string& strPath, int nSourceUnits, int nTargetUnits,
              Prompts& prompts) {
    // Written to the file block by block: the whole text never stands in memory.
    AtomicFile file(strPath);
    TextBuffer out([&file](std::string_view block) { return file.Write(block); });
    WritePltText(pHead, nSourceUnits, nTargetUnits, out);
    if (!out.Flush() || !file.Commit()) {
        prompts.ShowMessage(IText(kMessageSegment, kMsgCannotSave));
        return false;
    }
    return true;
}
