// The view benchmarks' drawing: 10 pens of 100 rings of 1000 segments each, one ring
// per cell of a 40 x 25 grid.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/model/pen_list.h"

inline constexpr int kCols = 40;        // 1000 paths of 1000 segments in 40 x 25 cells
inline constexpr double kCell = 500.0;  // plotter units per path cell

// Appends pen nPen's 100 rings (cells (nPen - 1) * 100 ...) to pPen.
inline void AppendPenRings(PenNode* pPen, uint16_t nPen) {
    for (int k = 0; k < 100; ++k) {
        const int nCell = (nPen - 1) * 100 + k;
        const double cx = (nCell % kCols + 0.5) * kCell, cy = (nCell / kCols + 0.5) * kCell;
        PathNode* pPath = AppendPath(pPen);
        double px = cx + 200, py = cy;
        for (int i = 1; i <= 1000; ++i) {
            const double a = 2 * M_PI * i / 1000, r = 200 + 20 * std::sin(a * 9);
            const double x = i == 1000 ? cx + 200 : cx + r * std::cos(a);
            const double y = i == 1000 ? cy : cy + r * std::sin(a);
            AppendSeg(pPath, px, py, x, y);
            px = x;
            py = y;
        }
    }
}
