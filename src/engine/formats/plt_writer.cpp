#include "engine/formats/plt_writer.h"

#include <cstdio>

#include "engine/document/prompts.h"
#include "engine/model/pen_list.h"
#include "engine/text/interface_text.h"
#include "engine/util/file_io.h"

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
    PointWriter(std::string& out, double dMaxY, int nSource, int nTarget)
        : m_out(out), m_dMaxY(dMaxY), m_dTarget(nTarget), m_dSource(nSource) {}

    void Write(const char* pCommand, double x, double y) {
        char buf[128];
        const int n = std::snprintf(buf, sizeof buf, "%s%.8f %.8f;\n", pCommand, x * m_dTarget / m_dSource,
                                    (m_dMaxY - y) * m_dTarget / m_dSource);
        if (n > 0 && static_cast<size_t>(n) < sizeof buf) {
            m_out.append(buf, static_cast<size_t>(n));
        } else {
            std::string big(static_cast<size_t>(n) + 1, '\0');
            std::snprintf(big.data(), big.size(), "%s%.8f %.8f;\n", pCommand, x * m_dTarget / m_dSource,
                          (m_dMaxY - y) * m_dTarget / m_dSource);
            big.pop_back();
            m_out += big;
        }
    }

private:
    std::string& m_out;
    double m_dMaxY;
    double m_dTarget;
    double m_dSource;
};

}  // namespace

std::string BuildPltText(const PenNode* pHead, int nSourceUnits, int nTargetUnits) {
    std::string out;
    if (pHead == nullptr) return out;
    if (nSourceUnits <= 0 || nTargetUnits <= 0) nSourceUnits = nTargetUnits = 1;
    PointWriter points(out, LargestY(pHead), nSourceUnits, nTargetUnits);
    out += kHeader;
    const PenNode* pPen = pHead;
    do {
        out += "SP" + std::to_string(pPen->nPen) + ";\n";
        if (const PathNode* pFirstPath = pPen->pFirstPath) {
            const PathNode* pPath = pFirstPath;
            do {
                if (const SegNode* pFirstSeg = pPath->pFirstSeg) {
                    out += "LT;\n";
                    points.Write("PU", pFirstSeg->x1, pFirstSeg->y1);
                    for (const SegNode* s = pFirstSeg->pNext; s != pFirstSeg; s = s->pNext) points.Write("PD", s->x1, s->y1);
                    points.Write("PD", pFirstSeg->pPrev->x2, pFirstSeg->pPrev->y2);
                }
                pPath = pPath->pNext;
            } while (pPath != pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
    out += "SP0;";
    return out;
}

bool WritePlt(const PenNode* pHead, const std::string& strPath, int nSourceUnits, int nTargetUnits,
              Prompts& prompts) {
    if (!WriteFileAtomically(strPath, BuildPltText(pHead, nSourceUnits, nTargetUnits))) {
        prompts.ShowMessage(IText(3, 8));
        return false;
    }
    return true;
}
