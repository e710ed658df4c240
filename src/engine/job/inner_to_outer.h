// Orders a pen's paths from the innermost ring outwards.
#pragma once

#include "engine/job/picture.h"

struct PenNode;

// Builds the containment tree of the pen's paths (by their boxes), sorts every
// sibling list by the centres of the boxes in the direction that mode (1..4, from the
// anchor, see AnchorSortMode) asks for, and relinks the paths in post-order, so that
// inner paths come before the paths that contain them. dSlopeLimit bounds the slope
// between two centres for the second sort pass (always 10 in a run). Returns false
// when stopped; the pen then keeps all its paths in some order.
bool OrderInnerToOuter(PenNode* pPen, int nMode, double dSlopeLimit, StopFlag pStop = nullptr);
