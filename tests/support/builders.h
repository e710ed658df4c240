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

class CCorvexaDoc;

// Makes doc a bitmap document of w x h white pixels at nPpm pixels per metre both
// ways, with the parameter defaults of a freshly opened picture.
void MakeBitmap(CCorvexaDoc& doc, int32_t w, int32_t h, uint32_t nPpm);

// Sets the pixels x0..x1, y0..y1 (inclusive, y from the top) of doc's picture to v.
void FillBitmapRect(CCorvexaDoc& doc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v);
