// Pictures for the job benchmarks: white with ink shapes, reproducible.
#pragma once

#include <random>

#include "engine/job/picture.h"

// Scatters nShapes filled discs and rectangles of size 4..nMaxSize over a picture of
// w x h pixels, calling ink(x, y) for every ink pixel.
template <typename Ink>
void ScatterShapesWith(int w, int h, int nShapes, int nMaxSize, unsigned nSeed, Ink ink) {
    std::mt19937 rng(nSeed);
    for (int i = 0; i < nShapes; ++i) {
        const int s = 4 + static_cast<int>(rng() % static_cast<unsigned>(nMaxSize - 3));
        const int x0 = static_cast<int>(rng() % static_cast<unsigned>(w - s));
        const int y0 = static_cast<int>(rng() % static_cast<unsigned>(h - s));
        const bool bDisc = rng() % 2 == 0;
        const double r = s / 2.0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const double dx = x - r + 0.5, dy = y - r + 0.5;
                if (!bDisc || dx * dx + dy * dy <= r * r) ink(x0 + x, y0 + y);
            }
    }
}

// The same into a picture.
inline void ScatterShapes(Picture& pic, int nShapes, int nMaxSize, unsigned nSeed) {
    ScatterShapesWith(pic.nWidth, pic.nHeight, nShapes, nMaxSize, nSeed, [&](int x, int y) { pic.At(x, y) = 0; });
}
