// Pen lists written as short text for table-driven tests:
// "1:(0,0)(10,0) (5,5)(6,6) | 2:(1,1)(2,2)" — pens separated by " | ", paths by a
// blank, each path as its first start point followed by every segment's end point.
#pragma once

#include <cstdio>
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
