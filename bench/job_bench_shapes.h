// Pictures for the job benchmarks: white with ink shapes, reproducible.
#pragma once

#include <random>

#include "engine/job/picture.h"

// Scatters nShapes filled discs and rectangles of size 4..nMaxSize over the picture.
inline void ScatterShapes(Picture& pic, int nShapes, int nMaxSize, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    for (int i = 0; i < nShapes; ++i) {
        const int s = 4 + static_cast<int>(rng() % static_cast<unsigned>(nMaxSize - 3));
        const int x0 = static_cast<int>(rng() % static_cast<unsigned>(pic.nWidth - s));
        const int y0 = static_cast<int>(rng() % static_cast<unsigned>(pic.nHeight - s));
        const bool bDisc = rng() % 2 == 0;
        const double r = s / 2.0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const double dx = x - r + 0.5, dy = y - r + 0.5;
                if (!bDisc || dx * dx + dy * dy <= r * r) pic.At(x0 + x, y0 + y) = 0;
            }
    }
}
