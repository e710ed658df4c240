// Raster engraving: cutting out blocks, compensation, slope shading, sweeping a
// picture into runs, and filling a vector pen into a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/job/picture.h"
#include "engine/model/geometry.h"

struct PenNode;
struct SegNode;

// Cuts the block polygon (image pixels, x from the left, y from the top) out of pic:
// clamps its vertices away from the picture's edges, keeps the pixels inside and on
// its outline in *pBlock (the others become 255) and blanks the polygon's inside in
// *pWorking (when given; same size as pic). Returns false, with nothing changed, when
// a vertex lies outside the picture (beyond 0..width, 0..height) or the
// picture is too small to hold a block. *pOriginX/Y get the block's
// top-left pixel.
bool CutBlock(const PictureRef& pic, const std::vector<CDPoint>& polygon, Picture* pBlock, Picture* pWorking,
              int32_t* pOriginX, int32_t* pOriginY, StopFlag pStop = nullptr);

// The four corners of a rectangle block in the order (left, top), (right, top),
// (right, bottom), (left, bottom); CutBlock clamps them.
std::vector<CDPoint> RectangleBlockPolygon(const CDRect& rect);

// Writes slope levels around the ink: a 255 pixel at 8-neighbour distance k (1..n-1)
// from the ink becomes k * (255 / n); then lifts the ridges of narrow parts. Only for
// 0 < n < 255.
bool ShadeSlope(Picture& pic, int nWidth, StopFlag pStop = nullptr);

// The two steps of ShadeSlope: the levels, and the lifting of the ridges (local
// maxima below 150) of a shaded picture.
bool ShadeLevels(Picture& pic, int nWidth, StopFlag pStop = nullptr);
bool LiftRidges(Picture& pic, int nWidth, StopFlag pStop = nullptr);

// Grows (nDistance > 0) or shrinks (< 0) the area that method 4 or 5 will engrave by
// |nDistance| - 1 rings of pixels. 0 does nothing.
void CompensateRaster(Picture& pic, int nDistance, int nMethod, StopFlag pStop = nullptr);

// Sweeps the picture line by line into runs appended to *ppRing: one segment per run
// of non-zero pixels of constant gradient, in machine order. (x0, y0) is the picture's
// origin, nPrecision lines per inch (step = picture dpi / precision), nSweep 0..3,
// bShaded the segments' type, nAnchor 1..9 the start corner. Returns false when stopped.
bool SweepPicture(const Picture& pic, SegNode** ppRing, double x0, double y0, int nPrecision, int nSweep, bool bShaded,
                  int nAnchor, StopFlag pStop = nullptr);

// Paints the closed paths of pPen into a new white picture at one pixel per drawing
// unit (even-odd fill, ink 0); nPpm pixels per metre both ways. The origin is the
// truncated minimum of the paths' box. Returns false (empty picture) when there is
// nothing to fill or the picture would be unreasonably large.
bool FillPen(const PenNode* pPen, uint32_t nPpm, Picture* pOut, int32_t* pOriginX, int32_t* pOriginY);
