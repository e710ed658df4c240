// The nearest-path order stated plainly, for tests that hold OrderPaths to it.
#pragma once

struct PenNode;

// Orders the paths of one pen as OrderPaths must: from the first path, each next path
// is the remaining one with an end point nearest to either end of the current path,
// by squared distance, comparing every remaining path at each step (n squared). A
// distance counts only when it is a number below DBL_MAX; ties, and a step where no
// distance counts, take the earliest remaining path in ring order. Paths keep their
// direction.
void OrderPathsByEveryDistance(PenNode* pPen);
