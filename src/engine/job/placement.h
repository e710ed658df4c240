// The last steps of a job: shifting, placing about the anchor in millimetres,
// mirroring, and making rings circular again.
#pragma once

#include <cstdint>

#include "layout/job_blocks.h"

struct PenNode;
struct PathNode;

// Adds dx, dy to every box corner and segment end of the list.
void TranslatePenList(PenNode* pHead, double dx, double dy);

// Adds dx, dy to the paths of one pen from pFrom up to the end of its ring.
void TranslatePaths(PenNode* pPen, PathNode* pFrom, double dx, double dy);

// Makes every pen, path and segment ring circular and doubly linked again, following
// the forward links (a null forward link ends a level that was opened).
void CloseRings(PenNode* pHead);

// Recomputes the box of every path of the pen from its segments.
void RecomputePathBoxes(PenNode* pPen);

// Places the job about the anchor (1..9, row by row from the top left): converts to
// millimetres with sx, sy drawing units per millimetre relative to the anchor's point
// of the extent (x0, y0)-(x1, y1), negates axes as the anchor asks and stores the
// size and offsets in the header. Nothing happens when the job is empty.
void PlaceJob(JobHeader& header, PenNode* pJob, int nAnchor, double x0, double y0, double x1, double y1, double sx, double sy);

// Mirrors the placed job in x about axis (2 * x offset + width of the header).
void MirrorJob(PenNode* pJob, double dAxis);

// The sort mode of the inner-to-outer order for an anchor: 1, 2 -> 1; 3 -> 2;
// 4, 5, 7, 8 -> 3; 6, 9 -> 4.
int AnchorSortMode(int nAnchor);
