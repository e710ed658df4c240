// Contour compensation with Clipper's polygon offset.
//
// Joins are mitred: a mitred corner keeps one vertex per input vertex (only a corner
// sharper than the mitre limit is squared into two), so the offset polygon keeps the
// shape and vertex count of the cut, with sharp corners staying sharp. Round joins
// would add arcs of many vertices, and only as many vertices as the path had
// segments are taken back.
#include <cmath>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "engine/job/path_prep.h"
#include "engine/model/pen_list.h"
#include "engine/util/box_of_points.h"

namespace {

constexpr double kMiterLimit = 4.0;
constexpr double kMaxCoordinate = 1e12;  // drawing units; x 1000 stays well inside Clipper's range

bool IsClosed(const PathNode* pPath) {
    const SegNode* pFirst = pPath->pFirstSeg;
    return pFirst != nullptr && pFirst->pPrev->x2 == pFirst->x1 && pFirst->pPrev->y2 == pFirst->y1;
}

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

// Offsets one path; returns false when the path vanished and must be removed.
bool OffsetPath(PathNode* pPath, double dDistance) {
    const size_t n = RingCount(pPath->pFirstSeg);
    if (n < 3 || !IsClosed(pPath)) return true;

    ClipperLib::Path in;
    in.reserve(n + 1);
    SegNode* pFirst = pPath->pFirstSeg;
    auto add = [&](double x, double y) {
        ClipperLib::IntPoint pt(static_cast<ClipperLib::cInt>(std::llround(x * 1000.0)),
                                static_cast<ClipperLib::cInt>(std::llround(y * 1000.0)));
        if (in.empty() || !(in.back() == pt)) in.push_back(pt);
    };
    SegNode* s = pFirst;
    do {
        if (!Usable(s->x1) || !Usable(s->y1) || !Usable(s->x2) || !Usable(s->y2)) return true;
        s = s->pNext;
    } while (s != pFirst);
    add(pFirst->x1, pFirst->y1);
    s = pFirst;
    do {
        add(s->x2, s->y2);
        s = s->pNext;
    } while (s != pFirst);
    if (in.size() > 1 && in.front() == in.back()) in.pop_back();  // Clipper closes rings itself

    ClipperLib::Paths out;
    try {
        ClipperLib::ClipperOffset offset(kMiterLimit);
        offset.AddPath(in, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(out, dDistance);
    } catch (...) {
        return true;  // coordinates out of range: leave the path as it was
    }
    // The offset may split into pieces; keep the largest.
    const ClipperLib::Path* pBest = nullptr;
    double dBestArea = 0.0;
    for (const ClipperLib::Path& p : out) {
        const double a = std::fabs(ClipperLib::Area(p));
        if (p.size() >= 3 && a > dBestArea) {
            dBestArea = a;
            pBest = &p;
        }
    }
    if (pBest == nullptr) return false;

    std::vector<std::pair<double, double>> v;
    v.reserve(pBest->size());
    for (const ClipperLib::IntPoint& p : *pBest) v.emplace_back(static_cast<double>(p.X) / 1000.0, static_cast<double>(p.Y) / 1000.0);
    const size_t c = v.size();
    const size_t nUse = std::min(c, n);  // never more vertices than segments

    // Rewrite segments in place: segment k runs from vertex k to vertex k + 1.
    SegNode* pSeg = pFirst;
    size_t k = 0;
    for (; k + 1 < nUse; ++k) {
        pSeg->x1 = v[k].first;
        pSeg->y1 = v[k].second;
        pSeg->x2 = v[k + 1].first;
        pSeg->y2 = v[k + 1].second;
        pSeg->z1 = pSeg->z2 = 0.0;
        pSeg = pSeg->pNext;
    }
    // Free the segments that are left over.
    while (RingCount(pPath->pFirstSeg) > k) {
        SegNode* pLast = pPath->pFirstSeg->pPrev;
        RingUnlink(&pPath->pFirstSeg, pLast);
        delete pLast;
    }
    SegNode* pTail = pPath->pFirstSeg->pPrev;
    if (pTail->x2 != v[0].first || pTail->y2 != v[0].second) AppendSeg(pPath, pTail->x2, pTail->y2, v[0].first, v[0].second);

    BoxOfPoints<double> box(v[0].first, v[0].second);
    for (size_t i = 0; i < nUse; ++i) box.Add(v[i].first, v[i].second);
    pPath->dMinX = box.minX;
    pPath->dMinY = box.minY;
    pPath->dMaxX = box.maxX;
    pPath->dMaxY = box.maxY;
    return true;
}

}  // namespace

void ApplyCompensationToPaths(PenNode* pPen, PathNode* pFrom, double dDistance) {
    if (dDistance == 0.0 || !std::isfinite(dDistance) || pPen == nullptr || pFrom == nullptr || pPen->pFirstPath == nullptr) return;
    std::vector<PathNode*> paths;
    PathNode* pPath = pFrom;
    do {
        paths.push_back(pPath);
        pPath = pPath->pNext;
    } while (pPath != pPen->pFirstPath);
    for (PathNode* p : paths) {
        if (OffsetPath(p, dDistance)) continue;
        RingUnlink(&pPen->pFirstPath, p);
        FreePath(p);
    }
}

void ApplyCompensation(PenNode* pHead, double dDistance) {
    if (pHead == nullptr || dDistance == 0.0) return;
    PenNode* pPen = pHead;
    do {
        ApplyCompensationToPaths(pPen, pPen->pFirstPath, dDistance);
        pPen = pPen->pNext;
    } while (pPen != pHead);
}
