// Traces the outlines of the ink (0) of a picture into paths.
#pragma once

#include "engine/job/picture.h"

struct PenNode;

// Appends one path per traced outline to pPen, in picture coordinates (x from the
// left, y from the top, whole pixels). Closed outlines get bClosed 1; single points
// give no path. Returns false when stopped (the paths traced so far stay).
bool TraceContours(const PictureRef& pic, PenNode* pPen, StopFlag pStop = nullptr);

// The same, releasing the picture's pixels once they have been copied into the
// tracer's grid, so that both are not held together for long.
bool TraceContours(Picture&& pic, PenNode* pPen, StopFlag pStop = nullptr);
