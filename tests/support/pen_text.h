// Pen lists written as short text for table-driven tests:
// "1:(0,0)(10,0) (5,5)(6,6) | 2:(1,1)(2,2)" — pens separated by " | ", paths by a
// blank, each path as its first start point followed by every segment's end point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/model/pen_list.h"

inline std::string PointText(double x, double y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.10g,%.10g)", x, y);
    return buf;
}

inline std::string PathText(const PathNode* p) {
    std::string s;
    const SegNode* f = p->pFirstSeg;
    if (f == nullptr) return "()";
    s += PointText(f->x1, f->y1);
    const SegNode* q = f;
    do {
        s += PointText(q->x2, q->y2);
        q = q->pNext;
    } while (q != f);
    return s;
}

inline std::string PenListText(const PenNode* pHead) {
    std::string s;
    if (pHead == nullptr) return s;
    const PenNode* pen = pHead;
    do {
        if (!s.empty()) s += " | ";
        s += std::to_string(pen->nPen) + ":";
        if (const PathNode* first = pen->pFirstPath) {
            const PathNode* p = first;
            bool bFirst = true;
            do {
                if (!bFirst) s += " ";
                bFirst = false;
                s += PathText(p);
                p = p->pNext;
            } while (p != first);
        }
        pen = pen->pNext;
    } while (pen != pHead);
    return s;
}

// Every path box and segment end of a list by the bits of its doubles, a path a line
// after its pen's number: for results that must be the same to the bit.
inline std::string PenListBits(const PenNode* pHead) {
    auto bits = [](double d) {
        uint64_t n = 0;
        std::memcpy(&n, &d, sizeof n);
        return std::to_string(n) + " ";
    };
    std::string s;
    if (pHead == nullptr) return s;
    const PenNode* pen = pHead;
    do {
        if (const PathNode* first = pen->pFirstPath) {
            const PathNode* p = first;
            do {
                s += std::to_string(pen->nPen) + ":" + bits(p->dMinX) + bits(p->dMinY) + bits(p->dMaxX) + bits(p->dMaxY);
                if (const SegNode* f = p->pFirstSeg) {
                    const SegNode* q = f;
                    do {
                        s += bits(q->x1) + bits(q->y1) + bits(q->x2) + bits(q->y2);
                        q = q->pNext;
                    } while (q != f);
                }
                s += "\n";
                p = p->pNext;
            } while (p != first);
        }
        pen = pen->pNext;
    } while (pen != pHead);
    return s;
}
