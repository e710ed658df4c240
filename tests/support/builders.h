// Builders for drawings used across the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/model/pen_list.h"

using Pt = std::pair<double, double>;

// Appends to pen a path through the given points (n points, n - 1 chained segments;
// one point gives a zero-length segment). Returns the path.
PathNode* MakePath(PenNode* pPen, std::initializer_list<Pt> points, bool bClosed = false);

// Appends a pen numbered nPen to *ppHead holding one path through points.
PenNode* MakePen(PenNode** ppHead, uint16_t nPen, std::initializer_list<Pt> points, bool bClosed = false);
