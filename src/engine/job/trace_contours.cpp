#include "engine/job/trace_contours.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "engine/model/pen_list.h"
#include "engine/util/box_of_points.h"

namespace {

// Grid cells: boundary ink not yet taken (ink with background among its four
// neighbours), taken ink, background, and everything else (ink inside a shape, other
// values), which the tracer never enters. Whether ink has a background neighbour
// never changes while tracing, so it is settled once when the grid is made.
constexpr uint8_t kInk = 0;
constexpr uint8_t kTaken = 1;
constexpr uint8_t kInert = 2;
constexpr uint8_t kBackground = 255;

// Directions 1..8: right, right-down, down, left-down, left, left-up, up, right-up.
constexpr int kDx[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};

int Sign(long v) { return (v > 0) - (v < 0); }

// Direction from a to b by the signs of the differences; 0 for equal points.
int Direction(long ax, long ay, long bx, long by) {
    static constexpr int kBySigns[3][3] = {{6, 7, 8}, {5, 0, 1}, {4, 3, 2}};  // [sy + 1][sx + 1]
    return kBySigns[Sign(by - ay) + 1][Sign(bx - ax) + 1];
}

constexpr int Wrap(int d) { return ((d - 1) % 8 + 8) % 8 + 1; }

// The directions TryFrom tries, by reversal and last direction (0..8).
struct TryOrder {
    int d[2][9][8];
    constexpr TryOrder() : d() {
        for (int nLast = 0; nLast <= 8; ++nLast)
            for (int i = 1; i <= 8; ++i) {
                d[0][nLast][i - 1] = Wrap(nLast - 4 + i);
                d[1][nLast][i - 1] = Wrap(nLast + 4 - i);
            }
    }
};
constexpr TryOrder kTryOrder;

struct Pt {
    long x, y;  // grid cell
};

class Tracer {
public:
    Tracer(std::vector<uint8_t>& grid, long gw) : m_grid(grid), m_gw(gw) {
        for (int d = 0; d <= 8; ++d) m_off[d] = kDy[d] * gw + kDx[d];
    }

    uint8_t Cell(long x, long y) const { return m_grid[static_cast<size_t>(y) * static_cast<size_t>(m_gw) + static_cast<size_t>(x)]; }
    void Mark(long x, long y) { m_grid[static_cast<size_t>(y) * static_cast<size_t>(m_gw) + static_cast<size_t>(x)] = kTaken; }
    bool Background(long x, long y) const { return Cell(x, y) == kBackground; }

    // Ink not yet taken with background among its four neighbours. Border cells are
    // background, so the neighbours of an interior cell are always inside.
    bool Boundary(long x, long y) const { return Cell(x, y) == kInk; }

    // The first neighbour of p in the try order that is a boundary cell, or 0: from
    // the direction three steps before the last one (after it when reversed) round.
    int TryFrom(Pt p, int nLast, bool bReversed) const {
        const int* order = kTryOrder.d[bReversed ? 1 : 0][nLast];
        const uint8_t* pCell = &m_grid[static_cast<size_t>(p.y) * static_cast<size_t>(m_gw) + static_cast<size_t>(p.x)];
        for (int i = 0; i < 8; ++i) {
            const int d = order[i];
            if (pCell[m_off[d]] == kInk) return d;
        }
        return 0;
    }

    // Traces the path starting at s into pts (vertices in order).
    void Trace(Pt s, std::deque<Pt>& pts) {
        pts.clear();
        Mark(s.x, s.y);
        pts.push_back(s);
        // First pass: new points go to the front.
        const bool bRev1 = !Background(s.x, s.y - 1) && !Background(s.x + 1, s.y);
        Pt cur = s;
        int nLast = 0;
        for (;;) {
            int d = TryFrom(cur, nLast, bRev1);
            if (d != 0) {
                const Pt q{cur.x + kDx[d], cur.y + kDy[d]};
                Mark(q.x, q.y);
                PushFront(pts, q);
                nLast = d;
                cur = q;
                continue;
            }
            // Dead end: retry from the point before it when the first segment is one step.
            if (pts.size() >= 2 && std::labs(pts[1].x - pts[0].x) <= 1 && std::labs(pts[1].y - pts[0].y) <= 1) {
                const Pt before = pts[1];
                d = TryFrom(before, nLast, bRev1);
                if (d != 0) {
                    const Pt q{before.x + kDx[d], before.y + kDy[d]};
                    Mark(q.x, q.y);
                    const Pt dead = pts[0];
                    PushFront(pts, q);
                    nLast = Direction(dead.x, dead.y, q.x, q.y);
                    cur = q;
                    continue;
                }
            }
            break;
        }
        // Second pass from a neighbour of the start point, new points at the end.
        int d0 = 0;
        for (int d = 1; d <= 8 && d0 == 0; ++d)
            if (Boundary(s.x + kDx[d], s.y + kDy[d])) d0 = d;
        if (d0 == 0) return;
        Pt q{s.x + kDx[d0], s.y + kDy[d0]};
        Mark(q.x, q.y);
        PushBack(pts, q);
        nLast = d0;
        const bool bRev2 = Background(q.x, q.y - 1) || Background(q.x - 1, q.y);
        cur = q;
        for (;;) {
            const int d = TryFrom(cur, nLast, bRev2);
            if (d == 0) break;
            q = {cur.x + kDx[d], cur.y + kDy[d]};
            Mark(q.x, q.y);
            PushBack(pts, q);
            nLast = d;
            cur = q;
        }
    }

private:
    // Joining: a straight run stays one segment, the point between two segments of
    // the same direction is dropped.
    static void PushFront(std::deque<Pt>& pts, Pt q) {
        if (pts.size() >= 2 && Direction(q.x, q.y, pts[0].x, pts[0].y) == Direction(pts[0].x, pts[0].y, pts[1].x, pts[1].y))
            pts.pop_front();
        pts.push_front(q);
    }
    static void PushBack(std::deque<Pt>& pts, Pt q) {
        const size_t n = pts.size();
        if (n >= 2 && Direction(pts[n - 1].x, pts[n - 1].y, q.x, q.y) == Direction(pts[n - 2].x, pts[n - 2].y, pts[n - 1].x, pts[n - 1].y))
            pts.pop_back();
        pts.push_back(q);
    }

    std::vector<uint8_t>& m_grid;
    long m_gw;
    long m_off[9] = {};  // grid offset of the neighbour in each direction
};

std::vector<uint8_t> MakeGrid(const PictureRef& pic, long gw, long gh) {
    std::vector<uint8_t> grid(static_cast<size_t>(gw) * static_cast<size_t>(gh), kBackground);
    const long w = pic.nWidth, h = pic.nHeight;
    const std::vector<uint8_t> frame(static_cast<size_t>(w) + 2, kBackground);  // the rows beyond the picture
    std::vector<uint8_t> up(static_cast<size_t>(w) + 2), cur(static_cast<size_t>(w) + 2), down(static_cast<size_t>(w) + 2);
    // Row y of the picture with a background cell either side.
    auto load = [&](long y, std::vector<uint8_t>& row) {
        if (y < 0 || y >= h) {
            row = frame;
            return;
        }
        row.front() = row.back() = kBackground;
        std::memcpy(row.data() + 1, pic.pTop + y * pic.nStride, static_cast<size_t>(w));
    };
    load(-1, up);
    load(0, cur);
    for (long y = 0; y < h; ++y) {
        load(y + 1, down);
        const uint8_t* pU = up.data() + 1;
        const uint8_t* pC = cur.data() + 1;
        const uint8_t* pD = down.data() + 1;
        uint8_t* pDst = &grid[static_cast<size_t>(y + 1) * static_cast<size_t>(gw) + 1];
        for (long x = 0; x < w; ++x) {
            const uint8_t v = pC[x];
            // Ink without background among its four neighbours can never be a
            // boundary cell; 1 is the tracer's mark.
            const bool bOpen = (pC[x - 1] == kBackground) | (pC[x + 1] == kBackground) | (pU[x] == kBackground) |
                               (pD[x] == kBackground);
            const bool bInert = v == kTaken || (v == kInk && !bOpen);
            pDst[x] = bInert ? kInert : v;
        }
        std::swap(up, cur);
        std::swap(cur, down);
    }
    return grid;
}

bool TraceGrid(std::vector<uint8_t>& grid, long gw, long gh, PenNode* pPen, StopFlag pStop) {
    Tracer tracer(grid, gw);
    std::deque<Pt> pts;
    for (long gy = 1; gy < gh - 1; ++gy) {
        if (IsStopped(pStop)) return false;
        const uint8_t* pRow = &grid[static_cast<size_t>(gy) * static_cast<size_t>(gw)];
        for (long gx = 1; gx < gw - 1; ++gx) {
            // The next boundary cell of the row (border cells are background).
            const void* pNext = std::memchr(pRow + gx, kInk, static_cast<size_t>(gw - 1 - gx));
            if (pNext == nullptr) break;
            gx = static_cast<const uint8_t*>(pNext) - pRow;
            tracer.Trace({gx, gy}, pts);
            if (pts.size() < 2) continue;  // a single point gives no path
            PathNode* pPath = AppendPath(pPen);
            for (size_t i = 1; i < pts.size(); ++i)
                AppendSeg(pPath, static_cast<double>(pts[i - 1].x - 1), static_cast<double>(pts[i - 1].y - 1),
                          static_cast<double>(pts[i].x - 1), static_cast<double>(pts[i].y - 1));
            const Pt& a = pts.front();
            const Pt& b = pts.back();
            if (std::labs(b.x - a.x) <= 1 && std::labs(b.y - a.y) <= 1) {
                AppendSeg(pPath, static_cast<double>(b.x - 1), static_cast<double>(b.y - 1), static_cast<double>(a.x - 1),
                          static_cast<double>(a.y - 1));
                pPath->bClosed = 1;
            }
            BoxOfPoints<long> box(a.x, a.y);
            for (const Pt& p : pts) box.Add(p.x, p.y);
            pPath->dMinX = static_cast<double>(box.minX - 1);
            pPath->dMinY = static_cast<double>(box.minY - 1);
            pPath->dMaxX = static_cast<double>(box.maxX - 1);
            pPath->dMaxY = static_cast<double>(box.maxY - 1);
        }
    }
    return true;
}

}  // namespace

bool TraceContours(const PictureRef& pic, PenNode* pPen, StopFlag pStop) {
    if (pPen == nullptr || pic.Empty()) return true;
    const long gw = pic.nWidth + 2L, gh = pic.nHeight + 2L;
    std::vector<uint8_t> grid = MakeGrid(pic, gw, gh);
    return TraceGrid(grid, gw, gh, pPen, pStop);
}

bool TraceContours(Picture&& pic, PenNode* pPen, StopFlag pStop) {
    if (pPen == nullptr || pic.Empty()) return true;
    const long gw = pic.nWidth + 2L, gh = pic.nHeight + 2L;
    std::vector<uint8_t> grid = MakeGrid(PictureRef(pic), gw, gh);
    std::vector<uint8_t>().swap(pic.pixels);
    pic.nWidth = pic.nHeight = 0;
    return TraceGrid(grid, gw, gh, pPen, pStop);
}
