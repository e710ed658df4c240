/*
 * Turns text or ink lists into small pictures, and flattens the linked rings of pens, paths and
 * segments into vectors that tests can compare in one expression.
 */
#include "engine/job/job_test_util.h"

Picture PictureFromArt(const std::vector<std::string>& art, uint32_t nPpm) {
    // The first row sets the width, so no later row may be longer; a shorter one keeps its tail as
    // background.
    Picture pic = MakeWhitePicture(static_cast<int32_t>(art.empty() ? 0 : art[0].size()), static_cast<int32_t>(art.size()), nPpm, nPpm);
    for (size_t y = 0; y < art.size(); ++y)
        for (size_t x = 0; x < art[y].size(); ++x) {
            const char c = art[y][x];
            pic.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = c == '#' ? 0 : c == '.' ? 255 : static_cast<uint8_t>((c - '0') * 10);
        }
    return pic;
}

Picture PictureWithInk(int w, int h, const std::vector<std::pair<int, int>>& ink, uint32_t nPpm) {
    Picture pic = MakeWhitePicture(w, h, nPpm, nPpm);
    for (auto [x, y] : ink) pic.At(x, y) = 0;
    return pic;
}

std::vector<Seg> SegsOf(const PathNode* pPath) {
    std::vector<Seg> v;
    if (pPath == nullptr || pPath->pFirstSeg == nullptr) return v;
    const SegNode* s = pPath->pFirstSeg;
    // The ring has no null end: the walk stops on returning to the first node, and testing after
    // the step lets a single node linked to itself count once.
    do {
        v.emplace_back(s->x1, s->y1, s->x2, s->y2);
        s = s->pNext;
    } while (s != pPath->pFirstSeg);
    return v;
}

std::vector<const PathNode*> PathsOf(const PenNode* pPen) {
    std::vector<const PathNode*> v;
    if (pPen == nullptr || pPen->pFirstPath == nullptr) return v;
    const PathNode* p = pPen->pFirstPath;
    do {
        v.push_back(p);
        p = p->pNext;
    } while (p != pPen->pFirstPath);
    return v;
}

std::vector<const PenNode*> PensOf(const PenNode* pHead) {
    std::vector<const PenNode*> v;
    if (pHead == nullptr) return v;
    const PenNode* p = pHead;
    do {
        v.push_back(p);
        p = p->pNext;
    } while (p != pHead);
    return v;
}
