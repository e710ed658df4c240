#include "engine/formats/plt_writer.h"

#include <string_view>

#include "engine/document/prompts.h"
#include "engine/model/pen_list.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"
#include "engine/util/text_buffer.h"

namespace {

constexpr char kHeader[] =
    "IN;\nVS32,1;\nVS32,2;\nVS32,3;\nVS32,4;\nVS32,5;\nVS32,6;\nVS32,7;\nVS32,8;\n"
    "WU0;\nPW0.350,1;\nPW0.350,2;\nPW0.350,3;\nPW0.350,4;\nPW0.350,5;\nPW0.350,6;\nPW0.350,7;\nPW0.350,8;\n";
static_assert(sizeof kHeader - 1 == kPltHeaderBytes);

// Largest Y of every segment end point, at least 0 (drawing units).
double LargestY(const PenNode* pHead) {
    double dMaxY = 0.0;
    const PenNode* pPen = pHead;
    do {
        if (const PathNode* pFirstPath = pPen->pFirstPath) {
            const PathNode* pPath = pFirstPath;
            do {
                if (const SegNode* pFirstSeg = pPath->pFirstSeg) {
                    const SegNode* s = pFirstSeg;
                    do {
                        if (s->y1 > dMaxY) dMaxY = s->y1;
                        if (s->y2 > dMaxY) dMaxY = s->y2;
                        s = s->pNext;
                    } while (s != pFirstSeg);
                }
                pPath = pPath->pNext;
            } while (pPath != pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
    return dMaxY;
}

class PointWriter {
public:
    PointWriter(TextBuffer& out, double dMaxY, int nSource, int nTarget)
        : m_out(out), m_dMaxY(dMaxY), m_dTarget(nTarget), m_dSource(nSource) {}

    void Write(std::string_view command, double x, double y) {
        m_out.Put(command);
        m_out.PutFixed(x * m_dTarget / m_dSource, 8);
        m_out.Put(' ');
        m_out.PutFixed((m_dMaxY - y) * m_dTarget / m_dSource, 8);
        m_out.Put(";\n");
    }

private:
    TextBuffer& m_out;
    double m_dMaxY;
    double m_dTarget;
    double m_dSource;
};

void WritePltText(const PenNode* pHead, int nSourceUnits, int nTargetUnits, TextBuffer& out) {
    if (pHead == nullptr) return;
    if (nSourceUnits <= 0 || nTargetUnits <= 0) nSourceUnits = nTargetUnits = 1;
    PointWriter points(out, LargestY(pHead), nSourceUnits, nTargetUnits);
    out.Put(kHeader);
    const PenNode* pPen = pHead;
    do {
        out.Put("SP");
        out.PutInt(pPen->nPen);
        out.Put(";\n");
        if (const PathNode* pFirstPath = pPen->pFirstPath) {
            const PathNode* pPath = pFirstPath;
            do {
                if (const SegNode* pFirstSeg = pPath->pFirstSeg) {
                    out.Put("LT;\n");
                    points.Write("PU", pFirstSeg->x1, pFirstSeg->y1);
                    for (const SegNode* s = pFirstSeg->pNext; s != pFirstSeg; s = s->pNext) points.Write("PD", s->x1, s->y1);
                    points.Write("PD", pFirstSeg->pPrev->x2, pFirstSeg->pPrev->y2);
                }
                pPath = pPath->pNext;
            } while (pPath != pFirstPath);
        }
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
        prompts.ShowMessage(IText(3, 8));
        return false;
    }
    return true;
}
