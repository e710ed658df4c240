// The box of a run of points: started at the first point, widened by each further one.
// A coordinate replaces a side only when it lies strictly beyond it (std::min and
// std::max: a tie, or a coordinate that is not a number, keeps the side).
#pragma once

#include <algorithm>

template <class T>
struct BoxOfPoints {
    T minX, minY, maxX, maxY;

    BoxOfPoints(T x, T y) : minX(x), minY(y), maxX(x), maxY(y) {}

    void Add(T x, T y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};
