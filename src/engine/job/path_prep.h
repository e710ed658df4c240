// Preparation of vector paths: contour compensation and hit points.
#pragma once

struct PenNode;
struct PathNode;

// Offsets every closed path of at least three segments of the list (an open path is
// never offset). dDistance is 1000 x the compensation in drawing units; positive
// grows a path outwards. Exactly 0 does nothing. A path the offset makes vanish is
// removed from its pen.
void ApplyCompensation(PenNode* pHead, double dDistance);

// The same for the paths of pPen from pFrom to the end of its ring.
void ApplyCompensationToPaths(PenNode* pPen, PathNode* pFrom, double dDistance);

// Replaces every path of the pen whose box is smaller than nRange in both directions
// (whole drawing units) by one dot at the middle of its box. nRange <= 0 does nothing.
void MakeHitPoints(int nRange, PenNode* pPen);
