#include "engine/formats/stitch_reader.h"

#include <cstdlib>
#include <vector>

#include "engine/formats/plt_reader.h"
#include "engine/formats/pen_walk.h"
#include "engine/model/pen_list.h"
#include "engine/util/file_io.h"
#include "layout/number_text.h"

namespace {

constexpr size_t kHeaderBytes = 512;

bool ReadStitchFile(const std::string& strPath, std::string& bytes) {
    return ReadWholeFile(strPath, bytes, kMaxStitchFileBytes);
}

// Needle movement of one DST record, in 0.1 mm steps (X right, Y up).
void DstMove(uint8_t b1, uint8_t b2, uint8_t b3, int& dx, int& dy) {
    dx = dy = 0;
    auto bit = [](uint8_t b, int n) { return (b >> n) & 1; };
    dy += bit(b1, 7) - bit(b1, 6) + 9 * (bit(b1, 5) - bit(b1, 4));
    dx += 9 * (bit(b1, 2) - bit(b1, 3)) + bit(b1, 0) - bit(b1, 1);
    dy += 3 * (bit(b2, 7) - bit(b2, 6)) + 27 * (bit(b2, 5) - bit(b2, 4));
    dx += 27 * (bit(b2, 2) - bit(b2, 3)) + 3 * (bit(b2, 0) - bit(b2, 1));
    dy += 81 * (bit(b3, 5) - bit(b3, 4));
    dx += 81 * (bit(b3, 2) - bit(b3, 3));
}

void Widen(PathNode* p, double x, double y) {
    if (x < p->dMinX) p->dMinX = x;
    if (x > p->dMaxX) p->dMaxX = x;
    if (y < p->dMinY) p->dMinY = y;
    if (y > p->dMaxY) p->dMaxY = y;
}

// Builds the DST pen list: paths gathered per colour, pens made at colour changes.
class DstBuilder {
public:
    ~DstBuilder() {
        FreePenList(&m_pHead);
        if (m_pPending != nullptr) FreePenList(&m_pPending);
        FreePath(m_pPath);
    }

    void StartPath(double x, double y) {
        m_pPath = new PathNode;
        m_pPath->pPrev = m_pPath->pNext = m_pPath;
        m_pPath->dMinX = m_pPath->dMaxX = x;
        m_pPath->dMinY = m_pPath->dMaxY = y;
        AppendSeg(m_pPath, x, y, x, y);
    }
    // The open segment ends at (x, y) and a new one opens there.
    void Step(double x, double y) {
        SegNode* pOpen = m_pPath->pFirstSeg->pPrev;
        pOpen->x2 = x;
        pOpen->y2 = y;
        AppendSeg(m_pPath, x, y, x, y);
        Widen(m_pPath, x, y);
    }
    void DropLastSegs(int n) {
        for (int i = 0; i < n && m_pPath->pFirstSeg != nullptr; ++i) {
            SegNode* pLast = m_pPath->pFirstSeg->pPrev;
            RingUnlink(&m_pPath->pFirstSeg, pLast);
            delete pLast;
        }
    }
    // Finishes the current path by the rule for jumps and the end of the design.
    void FinishPath() {
        PathNode* p = m_pPath;
        m_pPath = nullptr;
        const size_t nSegs = RingCount(p->pFirstSeg);
        const SegNode* f = p->pFirstSeg;
        if (nSegs == 0 || (nSegs < 2 && f->x1 == f->x2 && f->y1 == f->y2)) {
            FreePath(p);
            return;
        }
        const SegNode* l = f->pPrev;
        p->bClosed = (f->x1 == l->x2 && f->y1 == l->y2) ? 1 : 0;
        p->bHitPoint = (nSegs == 1 && f->x1 == f->x2 && f->y1 == f->y2) ? 1 : 0;
        Keep(p);
    }
    // Finishes the current path as it stands, at a colour change.
    void FinishPathAtColour() {
        PathNode* p = m_pPath;
        m_pPath = nullptr;
        const SegNode* f = p->pFirstSeg;
        const SegNode* l = f->pPrev;
        p->bClosed = (f->x1 == l->x2 && f->y1 == l->y2) ? 1 : 0;
        Keep(p);
    }
    void DropPath() {
        FreePath(m_pPath);
        m_pPath = nullptr;
    }
    // The paths gathered since the last colour change become the next pen.
    void MakePen() {
        if (m_pPending == nullptr) return;
        PenNode* pPen = AppendPen(&m_pHead, static_cast<uint16_t>(++m_nPens));
        pPen->pFirstPath = m_pPending->pFirstPath;
        m_pPending->pFirstPath = nullptr;
        FreePenList(&m_pPending);
    }
    bool HasPath() const { return m_pPath != nullptr; }
    PenNode* Release() {
        PenNode* p = m_pHead;
        m_pHead = nullptr;
        return p;
    }

private:
    void Keep(PathNode* p) {
        if (m_pPending == nullptr) {
            m_pPending = new PenNode;
            m_pPending->pPrev = m_pPending->pNext = m_pPending;
        }
        RingAppend(&m_pPending->pFirstPath, p);
    }

    PenNode* m_pHead = nullptr;
    PenNode* m_pPending = nullptr;  // holder of the paths of the colour being read
    PathNode* m_pPath = nullptr;    // path being read
    int m_nPens = 0;
};

}  // namespace

int CStitchReader::ReadDstBytes(std::string_view bytes, PenNode** ppHead) {
    if (bytes.size() < 2 || bytes[0] != 'L' || bytes[1] != 'A') return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    DstBuilder build;
    double x = 0, y = 0;
    bool bPrevJump = false, bNewPath = true;
    size_t i = kHeaderBytes;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint8_t b1 = b[i], b2 = b[i + 1], b3 = b[i + 2];
        if (b1 == 0 && b2 == 0 && b3 == 0xF3) break;
        if (bNewPath) {
            build.StartPath(x, y);
            bNewPath = false;
        }
        int dx, dy;
        DstMove(b1, b2, b3, dx, dy);
        x += 4.0 * dx;
        y += 4.0 * dy;
        build.Step(x, y);
        const bool bJump = (b3 & 0xC0) == 0x80;
        const bool bColour = (b3 & 0xC0) == 0xC0;
        if (bJump) {
            build.DropLastSegs(2);
            build.FinishPath();
            build.StartPath(x, y);
        } else if (bColour) {
            build.FinishPathAtColour();
            build.MakePen();
            bNewPath = true;
        }
        bPrevJump = bJump;
    }
    // The end record, or the end of the file for a design without one.
    if (build.HasPath()) {
        if (bPrevJump) {
            build.DropPath();
        } else {
            build.DropLastSegs(1);
            build.FinishPath();
        }
    }
    build.MakePen();
    *ppHead = build.Release();
    return 1;
}

int CStitchReader::ReadDst(const std::string& strPath, PenNode** ppHead) {
    std::string bytes;
    if (!ReadStitchFile(strPath, bytes)) return 0;
    return ReadDstBytes(bytes, ppHead);
}

int CStitchReader::ReadDsbBytes(std::string_view bytes, PenNode** ppHead) {
    FreePenList(ppHead);
    if (bytes.size() <= kHeaderBytes) return 0;
    const char aCount[4] = {bytes[34], bytes[35], bytes[36], 0};
    const int nColours = ParseNumber<int>(aCount);
    PenListHandle list;
    AppendPen(list.Address(), 1);
    PenNode* pPen = list.Get();
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    double x = 0, y = 0;
    int nNextPen = 2;
    bool bJump = false;
    for (size_t i = kHeaderBytes; i + 3 <= bytes.size(); i += 3) {
        const uint8_t c = b[i], dy = b[i + 1], dx = b[i + 2];
        const int hi = c >> 4, lo = c & 0x0F;
        if (hi == 0xF) break;
        if ((hi != 0x8 && hi != 0xA && hi != 0xC && hi != 0xE) || (lo >= 2 && lo <= 6)) return 0;
        const double px = x, py = y;
        x += (hi == 0x8 || hi == 0xC) ? dx : -static_cast<double>(dx);
        y += (hi == 0x8 || hi == 0xA) ? dy : -static_cast<double>(dy);
        if (lo == 0) {
            if (bJump) {
                bJump = false;
                continue;
            }
            PathNode* pLast = pPen->pFirstPath != nullptr ? pPen->pFirstPath->pPrev : nullptr;
            if (pLast == nullptr || pLast->pFirstSeg == nullptr || pLast->pFirstSeg->pPrev->x2 != px ||
                pLast->pFirstSeg->pPrev->y2 != py)
                pLast = AppendPath(pPen);
            AppendSeg(pLast, px, py, x, y);
        } else if (lo == 1 || lo == 7) {
            bJump = true;
        } else if (lo >= 9) {
            if (nNextPen > nColours) nNextPen = 1;
            PenNode* pTo = FindPen(list.Get(), static_cast<uint16_t>(nNextPen));
            if (pTo == nullptr) pTo = AppendPen(list.Address(), static_cast<uint16_t>(nNextPen));
            pPen = pTo;
            if (dx != 0 || dy != 0)
                AppendSeg(AppendPath(pPen), px, py, x, y);
            else
                bJump = true;
            ++nNextPen;
        }
    }
    // Path boxes from the segments.
    ForEachPath(list.Get(), [](PenNode*, PathNode* q) {
        GetSegRingBounds(q->pFirstSeg, &q->dMinX, &q->dMinY, &q->dMaxX, &q->dMaxY);
    });
    *ppHead = list.Release();
    return 1;
}

int CStitchReader::ReadDsb(const std::string& strPath, PenNode** ppHead) {
    FreePenList(ppHead);
    std::string bytes;
    if (!ReadStitchFile(strPath, bytes)) return 0;
    return ReadDsbBytes(bytes, ppHead);
}

void CStitchReader::NormalizeStitch(PenNode* pHead, double* pWidth, double* pHeight) const {
    NormalizePenList(pHead, m_nOffsetX, m_nOffsetY, pWidth, pHeight);
}
