#include "engine/view/path_index.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/view/view_model.h"

void CPathIndex::Collect(const PenNode* pList) {
    m_boxes.clear();
    m_segments.clear();
    m_penFirst.clear();
    m_paths.clear();
    if (pList == nullptr) return;
    const PenNode* pPen = pList;
    do {
        m_penFirst.push_back(m_paths.size());
        if (const PathNode* pPath = pPen->pFirstPath) {
            do {
                m_paths.push_back(pPath);
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != pList);
    m_penFirst.push_back(m_paths.size());
    m_boxes.resize(m_paths.size());
    m_segments.resize(m_paths.size());
    m_hashes.resize(m_paths.size());
}

namespace {

void MixPoint(uint64_t& h, double x, double y) {
    uint64_t bx = 0, by = 0;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    h = (h ^ bx) * 1099511628211ULL;
    h = (h ^ by) * 1099511628211ULL;
}

}  // namespace

void CPathIndex::Measure(size_t nFrom, size_t nTo) {
    for (size_t i = nFrom; i < nTo; ++i) {
        Box b{0.0, 0.0, -1.0, -1.0};  // a path without segments reaches nothing
        uint32_t nSegs = 0;
        uint64_t h = 14695981039346656037ULL;
        if (const SegNode* pFirst = m_paths[i]->pFirstSeg) {
            b = Box{pFirst->x1, pFirst->y1, pFirst->x1, pFirst->y1};
            const SegNode* pSeg = pFirst;
            do {
                ++nSegs;
                MixPoint(h, pSeg->x1, pSeg->y1);
                MixPoint(h, pSeg->x2, pSeg->y2);
                b.x1 = std::min({b.x1, pSeg->x1, pSeg->x2});
                b.y1 = std::min({b.y1, pSeg->y1, pSeg->y2});
                b.x2 = std::max({b.x2, pSeg->x1, pSeg->x2});
                b.y2 = std::max({b.y2, pSeg->y1, pSeg->y2});
                pSeg = pSeg->pNext;
            } while (pSeg != pFirst);
        }
        m_boxes[i] = b;
        m_segments[i] = nSegs;
        m_hashes[i] = h;
    }
}

size_t CPathIndex::PenOfPath(size_t i) const {
    // The last pen whose first path is at or before i.
    const auto it = std::upper_bound(m_penFirst.begin(), m_penFirst.end(), i);
    return static_cast<size_t>(it - m_penFirst.begin()) - 1;
}

bool CPathIndex::ChangedBoxes(const CPathIndex& before, const std::vector<uint64_t>& penLooksBefore,
                              const CPathIndex& after, const std::vector<uint64_t>& penLooksAfter,
                              std::vector<Box>& changed) {
    changed.clear();
    auto look = [](const CPathIndex& index, const std::vector<uint64_t>& looks, size_t i) {
        const size_t k = index.PenOfPath(i);
        return k < looks.size() ? looks[k] : ~uint64_t{0};
    };
    std::unordered_map<const PathNode*, size_t> was;
    was.reserve(before.Paths());
    for (size_t i = 0; i < before.Paths(); ++i) was.emplace(before.m_paths[i], i);
    std::vector<uint8_t> kept(before.Paths(), 0);
    size_t nLastKept = 0;
    bool bAnyKept = false;
    for (size_t j = 0; j < after.Paths(); ++j) {
        const auto it = was.find(after.m_paths[j]);
        const size_t i = it != was.end() ? it->second : before.Paths();
        const bool bSame = i < before.Paths() && kept[i] == 0 && before.m_hashes[i] == after.m_hashes[j] &&
                           before.m_segments[i] == after.m_segments[j] &&
                           look(before, penLooksBefore, i) == look(after, penLooksAfter, j);
        if (!bSame) {
            changed.push_back(after.m_boxes[j]);
            continue;
        }
        // The paths that stayed must keep their order, else what lies over what changes.
        if (bAnyKept && i <= nLastKept) return false;
        kept[i] = 1;
        nLastKept = i;
        bAnyKept = true;
    }
    for (size_t i = 0; i < before.Paths(); ++i)
        if (kept[i] == 0) changed.push_back(before.m_boxes[i]);
    // Boxes of paths without segments reach nothing.
    changed.erase(std::remove_if(changed.begin(), changed.end(), [](const Box& b) { return b.x2 < b.x1; }),
                  changed.end());
    return true;
}

void CPathIndex::Visible(double z, int sx, int sy, int ox, int oy, int w, int h, std::vector<uint8_t>& flags) const {
    flags.resize(m_boxes.size());
    // Pixels are truncations of z p, which never decrease as p grows, so the box's
    // corners give the path's pixel range.
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const Box& b = m_boxes[i];
        if (b.x2 < b.x1) {
            flags[i] = 0;
            continue;
        }
        const int64_t l = int64_t{TruncPixel(z * b.x1)} - sx + ox, r = int64_t{TruncPixel(z * b.x2)} - sx + ox;
        const int64_t t = int64_t{TruncPixel(z * b.y1)} - sy + oy, d = int64_t{TruncPixel(z * b.y2)} - sy + oy;
        flags[i] = r >= -kPathBoxSlack && l < w + kPathBoxSlack && d >= -kPathBoxSlack && t < h + kPathBoxSlack ? 1 : 0;
    }
}
