#include "engine/view/path_index.h"

#include <algorithm>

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
}

void CPathIndex::Measure(size_t nFrom, size_t nTo) {
    for (size_t i = nFrom; i < nTo; ++i) {
        Box b{0.0, 0.0, -1.0, -1.0};  // a path without segments reaches nothing
        uint32_t nSegs = 0;
        if (const SegNode* pFirst = m_paths[i]->pFirstSeg) {
            b = Box{pFirst->x1, pFirst->y1, pFirst->x1, pFirst->y1};
            const SegNode* pSeg = pFirst;
            do {
                ++nSegs;
                b.x1 = std::min({b.x1, pSeg->x1, pSeg->x2});
                b.y1 = std::min({b.y1, pSeg->y1, pSeg->y2});
                b.x2 = std::max({b.x2, pSeg->x1, pSeg->x2});
                b.y2 = std::max({b.y2, pSeg->y1, pSeg->y2});
                pSeg = pSeg->pNext;
            } while (pSeg != pFirst);
        }
        m_boxes[i] = b;
        m_segments[i] = nSegs;
    }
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
